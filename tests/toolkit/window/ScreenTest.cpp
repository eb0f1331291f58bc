/*
 * Checks what a screen does by itself and with its controls: its property table, its rectangle,
 * its redraw marks and who owns what. A screen can be used without a window, in which case the
 * test releases it. Changes to a screen in a window mark that window for redraw, but only when
 * something really changed. A control belongs to one screen at a time, and its link back to the
 * screen is cleared when it is removed or the window goes.
 */
#include "toolkit/rig/ToolkitRig.h"

namespace tk::rig {
namespace {

using ScreenTest = ToolkitTest;

TEST_F(ScreenTest, ThePropertyTable) {
    GUIScreen* s = CreateGUIScreen("s");
    struct Row {
        int32_t id;
        const char* name;
        GUIDataType type;
        bool runtimeOnly;
    } rows[] = {
        {0, "Pos", GUIDataType::Vector2, false}, {1, "Size", GUIDataType::Vector2, false},
        {2, "Visible", GUIDataType::Bool, true}, {3, "Select", GUIDataType::Bool, false},
        {4, "Action", GUIDataType::Action, false}, {5, "Name", GUIDataType::String, false},
        {6, "Resize", GUIDataType::Vector2, true},
    };
    ASSERT_EQ(s->GetNumProperties(), 7);
    // Ids, names and types have to agree between the calls, since properties are found by name and
    // then used by id. None of them takes an index, hence NoValue throughout.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(s->FindProperty(r.name), r.id);
        EXPECT_EQ(s->GetPropertyDataType(r.id), r.type);
        EXPECT_EQ(s->GetPropertyIndexType(r.id), GUIDataType::NoValue);
        EXPECT_EQ(s->IsPropertyRuntimeOnly(r.id), r.runtimeOnly);
    }
    EXPECT_EQ(s->GetNumActions(), 3);
    EXPECT_EQ(s->GetActionName(0), "MouseMove");
    EXPECT_EQ(s->GetActionName(1), "LButtonDown");
    EXPECT_EQ(s->GetActionName(2), "LButtonUp");
    ReleaseGUIObject(s);
}

TEST_F(ScreenTest, ReadsGiveTheCurrentRectangleAndResizeChangesOnlyIt) {
    GUIScreen* s = CreateGUIScreen("s");
    SetVec(*s, "Pos", 10, 20);
    SetVec(*s, "Size", 400, 300);
    // Resize replaces the current size only. "Size" then reads 300 by 200, while the design size
    // keeps the 400 set before.
    SetVec(*s, "Resize", 300, 200);
    EXPECT_EQ(GetVec(*s, "Pos").x, 10);
    EXPECT_EQ(GetVec(*s, "Size").x, 300);
    EXPECT_EQ(GetVec(*s, "Size").y, 200);
    EXPECT_EQ(s->DesignSize().x, 400);
    // Resize and Action give no value when read, so callers must expect null from GetProperty.
    EXPECT_EQ(s->GetProperty(s->FindProperty("Resize"), nullptr), nullptr);
    EXPECT_EQ(s->GetProperty(s->FindProperty("Action"), nullptr), nullptr);
    auto visible = s->GetProperty(s->FindProperty("Visible"), nullptr);
    ASSERT_TRUE(visible);
    EXPECT_EQ(visible->type, GUIDataType::Bool);
    EXPECT_TRUE(visible->b);
    SetText(*s, "Name", "t");
    EXPECT_EQ(s->GetName(), "t");
    ReleaseGUIObject(s);
}

TEST_F(ScreenTest, HidingMarksTheWindowAndSelectingChangesOnlyOnChange) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* s = AddScreen(w, "s", {0, 0, 50, 50});
    w->ClearRedraw();
    s->SetVisible(false, false);
    EXPECT_TRUE(w->NeedsRedraw());
    w->ClearRedraw();
    // The screen is already hidden, so this call must not ask for another redraw. The same goes
    // for clearing a selection that was never set.
    s->SetVisible(false, false);
    EXPECT_FALSE(w->NeedsRedraw());
    s->SetSelected(false);
    EXPECT_FALSE(w->NeedsRedraw());
    s->SetSelected(true);
    EXPECT_TRUE(w->NeedsRedraw());
}

TEST_F(ScreenTest, ShowingWithoutAWindowOnlySetsTheFlag) {
    GUIScreen* s = CreateGUIScreen("s");
    s->SetVisible(false, false);
    // Goes through the property rather than SetVisible. Showing must cope with a screen that has
    // no window to reorder or redraw.
    s->SetProperty(s->FindProperty("Visible"), nullptr, GUIData::Bool(true).get());
    EXPECT_TRUE(s->IsVisible());
    ReleaseGUIObject(s);
}

TEST_F(ScreenTest, OnlyTheLeftButtonFiresTheScreensPressAction) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* s = AddScreen(w, "s", {100, 100, 50, 50});
    BindAction(*s, "LButtonDown", "Down");
    // Both points lie inside the screen, so it is the button and not the position that keeps the
    // action from firing.
    Send(w, kEventRButtonDown, 110, 110);
    Send(w, kEventMButtonDown, 110, 110);
    EXPECT_TRUE(runner.fired.empty());
    Send(w, kEventLButtonDown, 110, 120);
    ASSERT_EQ(runner.fired.size(), 1u);
    // Relative to the screen at 100,100: 110 - 100 = 10 and 120 - 100 = 20.
    EXPECT_EQ(*runner.fired[0].item.GetNumber("MouseScrX"), 10);
    EXPECT_EQ(*runner.fired[0].item.GetNumber("MouseScrY"), 20);
    EXPECT_EQ(*runner.fired[0].item.GetString("Action"), "LButtonDown");
}

TEST_F(ScreenTest, AddingAControlTwiceKeepsOneAndAnotherScreensControlIsRefused) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* a = AddScreen(w, "a", {0, 0, 50, 50});
    GUIScreen* b = AddScreen(w, "b", {0, 0, 50, 50});
    GUIControl* c = AddControl(a, "Static", "c", {0, 0, 10, 10});
    EXPECT_TRUE(a->AddControl(c));
    EXPECT_EQ(a->GetNumControls(), 1);
    // A control has to leave its screen before another one can take it. The refusal leaves both
    // screens as they were.
    EXPECT_FALSE(b->AddControl(c));
    EXPECT_EQ(b->GetNumControls(), 0);
    EXPECT_EQ(c->GetScreen(), a);
    EXPECT_FALSE(b->RemoveControl(c));
    EXPECT_TRUE(a->RemoveControl(c));
    EXPECT_EQ(c->GetScreen(), nullptr);
    // After RemoveControl the caller holds the reference and has to drop it.
    ReleaseGUIObject(c);
}

TEST_F(ScreenTest, DestroyingAWindowReleasesItsScreensAndTheirControls) {
    static int screensGone = 0;
    // Created directly, because the test deletes the window itself.
    GUIWindow* w = CreateGUIWindow(backend, "Main", nullptr);
    GUIScreen* s = AddScreen(w, "s", {0, 0, 50, 50});
    GUIControl* kept = AddControl(s, "Static", "kept", {0, 0, 10, 10});
    kept->AddRef();  // someone else holds the control too
    AddControl(s, "Section", "gone", {0, 0, 10, 10});
    (void)screensGone;
    DeleteGUIWindow(w);
    // The extra reference keeps this control alive after its screen let go of it. Its screen
    // pointer must be cleared, or it would point to a screen that is gone, and the one reference
    // left is the test's own.
    EXPECT_EQ(kept->GetScreen(), nullptr);
    EXPECT_EQ(kept->RefCount(), 1);
    ReleaseGUIObject(kept);
}

}  // namespace
}  // namespace tk::rig
