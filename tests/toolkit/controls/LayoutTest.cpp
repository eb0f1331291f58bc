/*
 * Exercises control layout, links, captions and flags through the property calls that toolkit code
 * uses. A test builds a control, usually on a screen inside a window, writes properties by name,
 * then reads back through GetProperty, GetRect or the redraw marks. In the layout tests the links
 * are written first and the screen's "Resize" last, because the resize is what moves the linked
 * edges. Controls that never join a screen are released by the test itself.
 */
#include "toolkit/rig/ToolkitRig.h"

namespace tk::rig {
namespace {

using LayoutTest = ToolkitTest;

TEST_F(LayoutTest, ANewControlsDefaults) {
    GUIControl* c = CreateControl("Static", "label");
    ASSERT_NE(c, nullptr);
    struct Row {
        const char* prop;
        std::string text;
    } texts[] = {
        {"Caption", "label"}, {"Name", "label"}, {"Type", "Static"}, {"LinkTopEdge", "Top"},
        {"LinkBottomEdge", "Top"}, {"LinkLeftEdge", "Left"}, {"LinkRightEdge", "Left"}, {"LinkTopCtrl", ""},
        {"LinkBottomCtrl", ""}, {"LinkLeftCtrl", ""}, {"LinkRightCtrl", ""},
    };
    for (const Row& r : texts) {
        SCOPED_TRACE(r.prop);
        // The value is asserted before use, because GetProperty can return null, as "Action" does
        // further down.
        auto v = c->GetProperty(c->FindProperty(r.prop), nullptr);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->text, r.text);
    }
    EXPECT_EQ(GetVec(*c, "Pos").x, 0);
    EXPECT_EQ(GetVec(*c, "Size").y, 0);
    EXPECT_TRUE(c->GetProperty(c->FindProperty("Visible"), nullptr)->b);
    EXPECT_FALSE(c->GetProperty(c->FindProperty("Select"), nullptr)->b);
    EXPECT_FALSE(c->GetProperty(c->FindProperty("Lock"), nullptr)->b);
    EXPECT_EQ(c->GetProperty(c->FindProperty("Action"), nullptr), nullptr);
    // This is the total for a plain Static, so a property added to or dropped from that type
    // changes the number and has to be matched here.
    EXPECT_EQ(c->GetNumProperties(), 17);
    EXPECT_EQ(c->GetNumActions(), 1);
    EXPECT_EQ(c->GetActionName(0), "MouseMove");
    // Writing "Type" reports success yet leaves the type as it was, so a true result does not
    // prove that a value changed.
    EXPECT_TRUE(SetText(*c, "Type", "Button"));
    EXPECT_EQ(c->GetTypeName(), "Static");
    ReleaseGUIObject(c);
    // Type names match by exact case, and a name that does not match gives null, so these two
    // calls leave nothing to release.
    EXPECT_EQ(CreateControl("static", "x"), nullptr);
    EXPECT_EQ(CreateControl("Nope", "x"), nullptr);
}

TEST_F(LayoutTest, LinksFollowTheScreenAndOtherControls) {
    // The screen starts at 400 by 300, and a linked edge keeps its distance to the screen edge it
    // follows. Widening to 450 moves a right-linked side from 110 to 160, so the width goes from
    // 100 to 150 while the left stays at 10. In the last row the right side moves by -200 to -90,
    // left of x 10, and the width becomes 0 instead of -100.
    struct Case {
        const char* name;
        const char* leftEdge;
        const char* rightEdge;
        const char* topEdge;
        const char* bottomEdge;
        Point resize;
        Rect expect;
    } cases[] = {
        {"anchored top-left", "Left", "Left", "Top", "Top", {450, 350}, {10, 20, 100, 40}},
        {"right side follows the right edge", "Left", "Right", "Top", "Top", {450, 300}, {10, 20, 150, 40}},
        {"both sides follow the right edge", "Right", "Right", "Top", "Top", {450, 300}, {60, 20, 100, 40}},
        {"bottom follows the bottom edge", "Left", "Left", "Top", "Bottom", {400, 330}, {10, 20, 100, 70}},
        {"moves down with the bottom", "Left", "Left", "Bottom", "Bottom", {400, 330}, {10, 50, 100, 40}},
        {"shrinking below zero gives 0", "Left", "Right", "Top", "Bottom", {200, 100}, {10, 20, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GUIWindow* w = MakeWindow("Main");
        GUIScreen* s = AddScreen(w, "s", {0, 0, 400, 300});
        GUIControl* c = AddControl(s, "Section", "c", {10, 20, 100, 40});
        EXPECT_TRUE(SetText(*c, "LinkLeftEdge", k.leftEdge));
        EXPECT_TRUE(SetText(*c, "LinkRightEdge", k.rightEdge));
        EXPECT_TRUE(SetText(*c, "LinkTopEdge", k.topEdge));
        EXPECT_TRUE(SetText(*c, "LinkBottomEdge", k.bottomEdge));
        SetVec(*s, "Resize", k.resize.x, k.resize.y);
        const Rect& r = c->GetRect();
        EXPECT_EQ(r.x, k.expect.x);
        EXPECT_EQ(r.y, k.expect.y);
        EXPECT_EQ(r.w, k.expect.w);
        EXPECT_EQ(r.h, k.expect.h);
        // The designed position stays what was written.
        EXPECT_EQ(c->DesignPos().x, 10);
    }
}

TEST_F(LayoutTest, AControlFollowsAnotherControlsMovedEdge) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* s = AddScreen(w, "s", {0, 0, 400, 300});
    // The panel's bottom follows the screen, so growing from 300 to 350 takes it from 100 to 150.
    // Both horizontal edges of "below" follow that bottom, so it moves by the same 50, from 110 to
    // 160, and keeps its height of 20 and the gap of 10.
    GUIControl* panel = AddControl(s, "Section", "panel", {0, 0, 200, 100});
    GUIControl* below = AddControl(s, "Static", "below", {0, 110, 200, 20});
    SetText(*panel, "LinkRightEdge", "Right");
    SetText(*panel, "LinkBottomEdge", "Bottom");
    EXPECT_TRUE(SetText(*below, "LinkTopCtrl", "panel"));
    EXPECT_TRUE(SetText(*below, "LinkTopEdge", "Bottom"));
    EXPECT_TRUE(SetText(*below, "LinkBottomCtrl", "panel"));
    EXPECT_TRUE(SetText(*below, "LinkBottomEdge", "Bottom"));
    SetVec(*s, "Resize", 450, 350);
    EXPECT_EQ(panel->GetRect().h, 150);
    EXPECT_EQ(below->GetRect().y, 160);
    EXPECT_EQ(below->GetRect().h, 20);
    // Reading "Pos" gives the laid-out position; the design stays.
    EXPECT_EQ(GetVec(*below, "Pos").y, 160);
    EXPECT_EQ(below->DesignPos().y, 110);
}

TEST_F(LayoutTest, LinkNamesAndEdgesAreChecked) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* s = AddScreen(w, "s", {0, 0, 400, 300});
    GUIControl* a = AddControl(s, "Static", "a", {0, 0, 10, 10});
    AddControl(s, "Static", "b", {0, 0, 10, 10});
    // The rows run in order on one control. A link target must be another control on the screen,
    // so the control's own name and an unknown name are refused, while an empty name is accepted.
    // An edge must suit its axis and match in case: "Left" fails for a top edge and "right" fails
    // for "Right".
    struct Case {
        const char* prop;
        const char* value;
        bool ok;
    } cases[] = {
        {"LinkTopCtrl", "a", false}, {"LinkTopCtrl", "nobody", false}, {"LinkTopCtrl", "b", true},
        {"LinkTopCtrl", "", true}, {"LinkTopEdge", "Left", false}, {"LinkLeftEdge", "Bottom", false},
        {"LinkRightEdge", "right", false}, {"LinkBottomEdge", "Bottom", true}, {"LinkRightEdge", "Right", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prop) + " " + c.value);
        EXPECT_EQ(SetText(*a, c.prop, c.value), c.ok);
    }
    // The refused "Left" has left the earlier value in place.
    EXPECT_EQ(a->GetProperty(a->FindProperty("LinkTopEdge"), nullptr)->text, "Top");
    // Without a screen there are no siblings to check a name against, so an arbitrary link name is
    // accepted.
    GUIControl* free = CreateControl("Static", "free");
    EXPECT_TRUE(SetText(*free, "LinkTopCtrl", "anything"));
    ReleaseGUIObject(free);
}

TEST_F(LayoutTest, CaptionsAsShown) {
    GUIControl* c = CreateControl("Static", "label");
    // The placeholder depends on how far up the control is attached: first no screen, then a
    // screen without a window. The real caption appears once both are there.
    EXPECT_EQ(c->GetDisplayCaption(), "NotAssignedToScreen");
    GUIScreen* s = CreateGUIScreen("s");
    s->AddControl(c);
    EXPECT_EQ(c->GetDisplayCaption(), "NotAssignedToWindow");
    GUIWindow* w = MakeWindow("Main");
    w->AddScreen(s, false);
    EXPECT_EQ(c->GetDisplayCaption(), "label");
    // On an attached control an empty caption is shown as empty and does not fall back to the name
    // or a placeholder.
    SetText(*c, "Caption", "");
    EXPECT_EQ(c->GetDisplayCaption(), "");
    // Declared before the manager that gets its address, so it is destroyed after that manager.
    struct Upper : CaptionTranslator {
        std::string Translate(const std::string& t) override { return "<" + t + ">"; }
    } upper;
    GUIManager manager(std::make_unique<FakeBackend>());
    manager.SetCaptionTranslator(&upper);
    manager.AddWindow(w);
    SetText(*c, "Caption", "hi");
    EXPECT_EQ(c->GetDisplayCaption(), "<hi>");
    // Takes the window out before the local manager is destroyed at the end of the scope.
    manager.RemoveWindow(w);
}

TEST_F(LayoutTest, VisibilityAndLockMarkAsTheyShould) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* s = AddScreen(w, "s", {0, 0, 400, 300});
    GUIControl* c = AddControl(s, "Section", "c", {0, 0, 10, 10});
    // Clears marks left by building the page, so that the next check shows the effect of the one
    // write that follows.
    w->ClearRedraw();
    c->SetProperty(c->FindProperty("Visible"), nullptr, GUIData::Bool(false).get());
    EXPECT_TRUE(s->NeedsRedraw());
    EXPECT_FALSE(c->IsVisible());
    w->ClearRedraw();
    // Locking changes the flag without marking the window, unlike hiding the control above.
    c->SetProperty(c->FindProperty("Lock"), nullptr, GUIData::Bool(true).get());
    EXPECT_TRUE(c->IsLocked());
    EXPECT_FALSE(w->NeedsRedraw());
}

}  // namespace
}  // namespace tk::rig
