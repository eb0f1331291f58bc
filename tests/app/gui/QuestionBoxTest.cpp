// The question box: opened, drawn modally, answered by its buttons and by keys.
#include "GuiRig.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/SkinBitmaps.h"
#include "engine/import/Importers.h"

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

// A question asked while one is shown replaces it; the box stays up.
TEST_F(Questions, AskingAgainWhileShownKeepsTheBoxShown) {
    AskQuit();
    AskQuit();
    EXPECT_TRUE(manager->IsVisible(ScreenId::Dialog));
    EXPECT_TRUE(editor.dialogOpen);
}

TEST_F(Questions, QuitByKeyEndsWithTheBoxShown) {
    AskQuit();
    AnswerQuestionByKey(true);
    EXPECT_TRUE(editor.quit);
    EXPECT_FALSE(editor.dialogOpen);
}

// What the loaders say at its longest (names as long as a message gives
// them, numbers at their largest): each lies in the box whole.
TEST(QuestionText, EveryLoadMessageFitsTheBoxWhole) {
    const std::string name = LoadMessageName("a sample whose name goes on and on.wav");
    EXPECT_EQ(LoadMessageName("kick                  "), "kick");   // an XM name's padding
    const std::string file = LoadMessageName("the song I worked on all night, final (2).ovm");
    const std::string texts[] = {
        "Sample \"" + name + "\" skipped: 4294967295 values do not fit in the chunk",
        "Sample \"" + name + "\" skipped: its compressed data cannot be decoded",
        "Sample \"" + name + "\": compressed data cut short",
        file + ": ends early or is damaged; only part of it was loaded",
        file + ": not an instrument the player can load",
        "Track record skipped: track 4294967295, rows 4294967295..4294967295",
        "Envelope skipped: kind 4294967295, index 4294967295, 4294967295 points",
        "Damaged data in the mixer settings",
        "Effect 10 fx_fault_create.so left unloaded: it faulted",
        "MOD: the file ends early; the missing data were filled with silence",
        "XM: only the first 256 of 4294967295 patterns were loaded",
        "XM instrument 128: sample data cut short by the end of the file",
        "  NEW Chunks Found!!",
    };
    for (const std::string& text : texts) {
        bool whole = false;
        const std::vector<std::string> lines = QuestionLines(text.c_str(), &whole);
        EXPECT_TRUE(whole) << text;
        EXPECT_LE(lines.size(), kQuestionLines) << text;
        std::string joined;
        for (const std::string& l : lines) joined += (joined.empty() ? "" : " ") + l;
        EXPECT_EQ(joined, text) << text;
    }
}

TEST(QuestionText, WhatDoesNotFitIsShortenedKeepingItsEnds) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"one line keeps the blanks that centre it", "       Overwrite file??", {"       Overwrite file??"}},
        {"a path keeps its start and its file name",
         "Can't load effect C:\\Tracker\\Plugins\\Effects\\Delays\\TwinRepeat.dll",
         {"Can't load effect", "C:\\Track...ays\\TwinRepeat.dll"}},
        {"more than the lines ends the last one after a whole word",
         "XM: effects this player does not have were left out: E3x E4x E5x E6x E7x E8x E9x EFx K L P T X Y Z",
         {"XM: effects this player does", "not have were left out: E3x", "E4x E5x E6x E7x E8x E9x ..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool whole = true;
        EXPECT_EQ(QuestionLines(c.text.c_str(), &whole), c.lines);
        EXPECT_EQ(whole, c.lines.size() == 1);
    }
}

}  // namespace
}  // namespace rivtest
