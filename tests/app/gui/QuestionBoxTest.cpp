// The question box: opened, drawn modally, answered by its buttons and by keys.
#include "GuiRig.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/SkinBitmaps.h"

namespace rivtest {
namespace {

class Questions : public GuiRig {
protected:
    void SetUp() override {
        GuiRig::SetUp();
        StartGraphics();
        GetDialogState() = DialogState();
    }
    // Centres of the box's buttons.
    static constexpr int kYesX = kDialogX + 48 + 32, kNoX = kDialogX + 145 + 32, kButtonY = kDialogY + 61 + 10;
};

TEST_F(Questions, QuitAnsweredYesByTheButton) {
    AskQuit();
    EXPECT_TRUE(editor.dialogOpen);
    EXPECT_TRUE(manager->IsVisible(ScreenId::Dialog));
    EXPECT_EQ(GetDialogState().dialogBitmap, 25u);
    EXPECT_EQ(GetDialogState().noCallback, ToggleDialog);
    Frame();  // the box is drawn and its buttons registered
    EXPECT_EQ(Back(kDialogX + 1, kDialogY + 1), Packed(SkinColourOf(25)));
    // The text's first glyph lies at (x + 4, y + 28) in the default font colour.
    EXPECT_EQ(Back(kDialogX + 4, kDialogY + 28), GetSkinColours().fontColour2);
    Mouse(kYesX, kButtonY, true, false);
    Frame();
    Frame();  // held: lit from the pressed picture placed at the box
    EXPECT_EQ(Back(kYesX, kButtonY), Packed(SkinColourOf(26)));
    EXPECT_FALSE(editor.quit);
    Mouse(kYesX, kButtonY, false, false);
    Frame();
    EXPECT_TRUE(editor.quit);
}

TEST_F(Questions, NoButtonClosesTheBox) {
    OpenQuestion(kDeleteInstrumentQuestion, ConfirmDeleteInstrument);
    Frame();
    Click(kNoX, kButtonY);
    EXPECT_FALSE(manager->IsVisible(ScreenId::Dialog));
    EXPECT_TRUE(std::find(editor.log.begin(), editor.log.end(), "RequestDeleteInstrument") == editor.log.end());
}

TEST_F(Questions, ClicksOutsideTheBoxDoNothing) {
    AskQuit();
    Frame();
    Click(0, 0);  // not even the corner quit region exists
    Click(kDialogX - 20, kDialogY - 20);
    EXPECT_TRUE(manager->IsVisible(ScreenId::Dialog));
    EXPECT_FALSE(editor.quit);
}

TEST_F(Questions, DeleteQuestionsAnsweredByButtonsAndKeys) {
    struct Case {
        const char* text;
        WidgetCallback yes;
        const char* request;
    } cases[] = {
        {kDeleteInstrumentQuestion, ConfirmDeleteInstrument, "RequestDeleteInstrument"},
        {kDeleteSampleQuestion, ConfirmDeleteSample, "RequestDeleteSample"},
        {kDeleteSynthQuestion, ConfirmDeleteSynth, "DeleteCurrentSynth"},
        {kDeleteEffectQuestion, ConfirmDeleteEffect, "DeleteCurrentEffect"},
    };
    for (const Case& c : cases) {
        // By the button: the yes operation closes the box itself.
        editor.log.clear();
        OpenQuestion(c.text, c.yes);
        EXPECT_STREQ(GetDialogState().questionText, c.text);
        Frame();
        Click(kYesX, kButtonY);
        EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), c.request), editor.log.end()) << c.text;
        EXPECT_FALSE(manager->IsVisible(ScreenId::Dialog)) << c.text;
        editor.dialogOpen = false;
        // By the key: the same, and the callbacks and the open flag are cleared.
        editor.log.clear();
        OpenQuestion(c.text, c.yes);
        AnswerQuestionByKey(true);
        EXPECT_EQ(editor.log, (std::vector<std::string>{c.request})) << c.text;
        EXPECT_FALSE(manager->IsVisible(ScreenId::Dialog)) << c.text;
        EXPECT_FALSE(editor.dialogOpen);
        EXPECT_EQ(GetDialogState().yesCallback, nullptr);
        EXPECT_EQ(GetDialogState().noCallback, nullptr);
        // N answers no.
        editor.log.clear();
        OpenQuestion(c.text, c.yes);
        AnswerQuestionByKey(false);
        EXPECT_TRUE(editor.log.empty()) << c.text;
        EXPECT_FALSE(manager->IsVisible(ScreenId::Dialog)) << c.text;
    }
}

TEST_F(Questions, AskingAgainWhileShownTogglesTheBoxOff) {
    AskQuit();
    AskQuit();
    EXPECT_FALSE(manager->IsVisible(ScreenId::Dialog));
    EXPECT_TRUE(editor.dialogOpen);
}

TEST_F(Questions, QuitByKeyEndsWithTheBoxShown) {
    AskQuit();
    AnswerQuestionByKey(true);
    EXPECT_TRUE(editor.quit);
    EXPECT_FALSE(editor.dialogOpen);
}

}  // namespace
}  // namespace rivtest
