/*
 * Sends mouse, wheel, key and character events to a window with one screen and checks how the
 * controls on it respond. Input goes in through the window, properties are written through
 * FindProperty and SetProperty, and the results are read from the control's state and from the
 * events the runner collected. A test usually binds action names first, since the runner's list is
 * what shows whether an event fired. The table tests reuse the same window and screen and add
 * access to cells by column and row.
 */
#include "toolkit/controls/BasicControls.h"
#include "toolkit/controls/ListTable.h"
#include "toolkit/rig/ToolkitRig.h"

namespace tk::rig {
namespace {

class ControlEventsTest : public ToolkitTest {
protected:
    // The base class goes first, because the window and the screen are made with its helpers.
    void SetUp() override {
        ToolkitTest::SetUp();
        win = MakeWindow("Main");
        screen = AddScreen(win, "Page", {0, 0, 640, 480});
    }
    template <class T>
    T* Add(const char* type, const char* name, Rect r) {
        // The cast is unchecked: T must be the class that the type string creates.
        return static_cast<T*>(AddControl(screen, type, name, r));
    }
    void Char(int32_t c) { win->DispatchEvent(kEventChar, GUIData::Int(c).get()); }
    void Wheel(int x, int y, float notches) { win->DispatchEvent(kEventWheel, GUIData::PointFloat(x, y, notches).get()); }
    void Click(int x, int y) {
        Send(win, kEventLButtonDown, x, y);
        Send(win, kEventLButtonUp, x, y);
    }
    // Gives the control's event, such as "ButtonDown", where runner.Names() gives the name bound
    // to it, such as "Down". An event without an Action would be dereferenced as null.
    std::vector<std::string> Actions() const {
        std::vector<std::string> out;
        for (const Fired& f : runner.fired) out.push_back(*f.item.GetString("Action"));
        return out;
    }
    GUIWindow* win = nullptr;
    GUIScreen* screen = nullptr;
};

TEST_F(ControlEventsTest, ButtonPressAndReleaseTable) {
    // The button covers x 10 to 110 and y 10 to 30, so (20, 20) and (25, 25) hit it and (300, 300)
    // misses. Only a press that began inside lets the release fire, as ButtonUp inside or
    // ButtonUpOut outside.
    struct Case {
        const char* name;
        Point down, up;
        bool press;
        std::vector<std::string> actions;
    } cases[] = {
        {"click inside", {20, 20}, {25, 25}, true, {"ButtonDown", "ButtonUp"}},
        {"released outside", {20, 20}, {300, 300}, true, {"ButtonDown", "ButtonUpOut"}},
        {"pressed outside", {300, 300}, {20, 20}, true, {}},
        {"release without press", {0, 0}, {20, 20}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one runner, so the events of the case before must go.
        runner.fired.clear();
        auto* b = Add<GUIButton>("Button", "ok", {10, 10, 100, 20});
        BindAction(*b, "ButtonDown", "Down");
        BindAction(*b, "ButtonUp", "Up");
        BindAction(*b, "ButtonUpOut", "Out");
        if (c.press) Send(win, kEventLButtonDown, c.down.x, c.down.y);
        Send(win, kEventLButtonUp, c.up.x, c.up.y);
        EXPECT_EQ(Actions(), c.actions);
        EXPECT_FALSE(b->IsPressed());
        // Taken off the screen, the button is the test's to release; left there, it would lie
        // under the next case's button and take the same clicks.
        screen->RemoveControl(b);
        ReleaseGUIObject(b);
    }
}

TEST_F(ControlEventsTest, ButtonItemsCarryTheControlScreenWindowAndPointer) {
    auto* b = Add<GUIButton>("Button", "ok", {10, 10, 100, 20});
    BindAction(*b, "ButtonDown", "Down");
    Send(win, kEventLButtonDown, 15, 17);
    // An assertion that stops the test, as the next line indexes the first event.
    ASSERT_EQ(runner.fired.size(), 1u);
    const GUIEventItem& item = runner.fired[0].item;
    EXPECT_EQ(*item.GetString("Type"), "GUIItem");
    EXPECT_EQ(*item.GetString("SubType"), "Button");
    EXPECT_EQ(*item.GetString("Name"), "ok");
    EXPECT_EQ(*item.GetString("Screen"), "Page");
    EXPECT_EQ(*item.GetString("Window"), "Main");
    EXPECT_EQ(*item.GetNumber("MouseScrX"), 15);
    // Relative to the button's corner at (10, 10): 15 - 10 = 5 and 17 - 10 = 7.
    EXPECT_EQ(*item.GetNumber("MouseBtnX"), 5);
    EXPECT_EQ(*item.GetNumber("MouseBtnY"), 7);
}

TEST_F(ControlEventsTest, LockedAndDetachedButtonsFireNothing) {
    auto* b = Add<GUIButton>("Button", "ok", {10, 10, 100, 20});
    BindAction(*b, "ButtonUp", "Up");
    Send(win, kEventLButtonDown, 20, 20);
    EXPECT_TRUE(b->IsPressed());
    // Locking in the middle of a press drops the press at once, without waiting for the release.
    b->SetProperty(b->FindProperty("Lock"), nullptr, GUIData::Bool(true).get());
    EXPECT_FALSE(b->IsPressed());
    Click(20, 20);
    EXPECT_TRUE(runner.fired.empty());
    b->SetProperty(b->FindProperty("Lock"), nullptr, GUIData::Bool(false).get());
    screen->RemoveControl(b);
    GUIScreen& page = *screen;
    // The button is off the screen, so the window would no longer pass it events; they are handed
    // to it directly to show that it ignores them itself.
    b->OnEvent(page, kEventLButtonDown, GUIData::Vector2(20, 20).get());
    b->OnEvent(page, kEventLButtonUp, GUIData::Vector2(20, 20).get());
    EXPECT_TRUE(runner.fired.empty());
    ReleaseGUIObject(b);
}

TEST_F(ControlEventsTest, HoverOfAnUnselectedButtonNeverMarksIt) {
    auto* b = Add<GUIButton>("Button", "ok", {10, 10, 100, 20});
    // Clears the mark left by adding the button, so that only the pointer moves can set it again.
    win->ClearRedraw();
    Send(win, kEventMouseMove, 20, 20);
    Send(win, kEventMouseMove, 300, 20);
    EXPECT_FALSE(b->NeedsRedraw());
    b->SetProperty(b->FindProperty("Select"), nullptr, GUIData::Bool(true).get());
    // Cleared again, so that the mark checked below comes from the hover and not from writing
    // Select.
    win->ClearRedraw();
    Send(win, kEventMouseMove, 20, 20);
    EXPECT_TRUE(b->NeedsRedraw());
}

TEST_F(ControlEventsTest, HidingTheScreenDropsTheButtonsPress) {
    auto* b = Add<GUIButton>("Button", "ok", {10, 10, 100, 20});
    Send(win, kEventLButtonDown, 20, 20);
    // No button release is sent: hiding the screen must end the press by itself.
    screen->SetVisible(false, false);
    EXPECT_FALSE(b->IsPressed());
}

TEST_F(ControlEventsTest, EditTypingBackspaceAndEnter) {
    auto* e = Add<GUIEdit>("Edit", "field", {10, 10, 100, 20});
    SetText(*e, "Caption", "");
    BindAction(*e, "EndEdit", "Done");
    win->SetEventAction(kEventKeyDown, "WindowKey");
    // A click inside the field is what starts edit mode; characters typed before it would not
    // count as editing.
    Click(20, 20);
    EXPECT_TRUE(e->IsInEditMode());
    Char('a');
    Char('b');
    // Tab (9) and Escape (27) add no text but 0xE9 does, so the caption holds three characters
    // here and two backspaces leave "a".
    Char(9);
    Char(27);
    Char(0xE9);
    Key(win, kEventKeyDown, kKeyBack);
    Key(win, kEventKeyDown, kKeyBack);
    EXPECT_EQ(e->GetCaption(), "a");
    Key(win, kEventKeyDown, kKeyEnter);
    EXPECT_FALSE(e->IsInEditMode());
    // The window's key action keeps firing while an Edit edits.
    EXPECT_EQ(runner.Names(), (std::vector<std::string>{"WindowKey", "WindowKey", "WindowKey", "Done"}));
    // Edit mode is over, so Backspace no longer reaches the caption.
    Key(win, kEventKeyDown, kKeyBack);
    EXPECT_EQ(e->GetCaption(), "a");
}

TEST_F(ControlEventsTest, EditEndsOnAnyClickAndLockingEndsWithoutFiring) {
    auto* e = Add<GUIEdit>("Edit", "field", {10, 10, 100, 20});
    BindAction(*e, "EndEdit", "Done");
    Click(20, 20);
    // A right press far outside the field ends the edit too, and it fires EndEdit as Enter does.
    Send(win, kEventRButtonDown, 400, 400);
    EXPECT_FALSE(e->IsInEditMode());
    EXPECT_EQ(runner.Names(), std::vector<std::string>{"Done"});
    // Writing Edit starts edit mode without a click, even with a null value.
    e->SetProperty(e->FindProperty("Edit"), nullptr, nullptr);
    EXPECT_TRUE(e->IsInEditMode());
    e->SetProperty(e->FindProperty("Lock"), nullptr, GUIData::Bool(true).get());
    EXPECT_FALSE(e->IsInEditMode());
    // Still the one event from the click: the lock ended the second edit silently.
    EXPECT_EQ(runner.fired.size(), 1u);
}

TEST_F(ControlEventsTest, TypedHighBytesReachTheEditUnsigned) {
    auto* e = Add<GUIEdit>("Edit", "field", {10, 10, 100, 20});
    SetText(*e, "Caption", "");
    Click(20, 20);
    plat::GlEvent text;
    text.kind = plat::GlEventKind::Text;
    text.windowId = backend.lastNative->Id();
    // UTF-8 for U+00E9 and U+20AC. The caption stores one byte for each, E9 and 80, the codes
    // these characters have in Windows-1252. Both lie above 127, so a signed char on the way would
    // turn them negative.
    text.text = "\xC3\xA9\xE2\x82\xAC";
    DispatchGlEvent(text);
    EXPECT_EQ(e->GetCaption(), "\xE9\x80");
}

TEST_F(ControlEventsTest, CheckBoxTogglesOnEveryPressInside) {
    auto* c = Add<GUICheckBox>("CheckBox", "opt", {10, 10, 100, 20});
    BindAction(*c, "EndChecked", "Toggled");
    Send(win, kEventLButtonDown, 20, 20);
    EXPECT_TRUE(c->IsChecked());
    // The right button toggles as the left one does, and on the press, without a release in
    // between.
    Send(win, kEventRButtonDown, 20, 20);
    EXPECT_FALSE(c->IsChecked());
    Send(win, kEventLButtonDown, 300, 20);
    EXPECT_EQ(runner.Names(), (std::vector<std::string>{"Toggled", "Toggled"}));
    // Unlike a button's events, the check box's event carries no pointer position.
    EXPECT_FALSE(runner.fired[0].item.Has("MouseScrX"));
    c->SetProperty(c->FindProperty("Checked"), nullptr, GUIData::Bool(true).get());
    // Setting the property from code changes the state but fires nothing, so the count stays at
    // the two presses.
    EXPECT_EQ(runner.fired.size(), 2u);
    EXPECT_TRUE(c->GetProperty(c->FindProperty("Checked"), nullptr)->b);
}

TEST_F(ControlEventsTest, SliderPartsAndClicks) {
    auto* s = Add<GUISlider>("Slider", "vol", {0, 0, 200, 20});
    s->SetProperty(s->FindProperty("Value"), nullptr, GUIData::Float(50).get());
    // At 200 by 20 the end buttons and the thumb are each 20 long. The track is 200 - 2 * 20 =
    // 160, the thumb can travel 160 - 20 = 140, and value 50 of 0 to 100 puts it at 20 + 140 * 0.5
    // = 90.
    const GUISlider::Parts p = s->ComputeParts();
    EXPECT_EQ(p.t, 20);
    EXPECT_EQ(p.decrease.x, 0);
    EXPECT_EQ(p.increase.x, 180);
    EXPECT_EQ(p.track.x, 20);
    EXPECT_EQ(p.track.w, 160);
    EXPECT_EQ(p.travel, 140);
    EXPECT_EQ(p.thumb.x, 90);

    BindAction(*s, "NewValue", "Changed");
    s->SetProperty(s->FindProperty("Value"), nullptr, GUIData::Float(100).get());
    // x 190 lies on the increase button. The value is already at its maximum and stays there, yet
    // NewValue still fires.
    Send(win, kEventLButtonDown, 190, 10);
    EXPECT_EQ(s->Value(), 100.0f);
    ASSERT_EQ(runner.fired.size(), 1u);
    EXPECT_EQ(*runner.fired[0].item.GetNumber("Value"), 100.0);
    Send(win, kEventLButtonUp, 190, 10);
    // x 5 lies on the decrease button, which takes off 1.
    Send(win, kEventLButtonDown, 5, 10);
    EXPECT_EQ(s->Value(), 99.0f);
    Send(win, kEventLButtonUp, 5, 10);
    // Two notches up from 99 stop at the maximum of 100.
    Wheel(100, 10, 2.0f);
    EXPECT_EQ(s->Value(), 100.0f);
    // The pointer is below the slider, so the wheel leaves it alone.
    Wheel(100, 300, -5.0f);
    EXPECT_EQ(s->Value(), 100.0f);
}

TEST_F(ControlEventsTest, SliderRangeWritesClampWithoutFiring) {
    auto* s = Add<GUISlider>("Slider", "vol", {0, 0, 200, 20});
    BindAction(*s, "NewValue", "Changed");
    auto set = [&](const char* prop, float v) { s->SetProperty(s->FindProperty(prop), nullptr, GUIData::Float(v).get()); };
    auto get = [&](const char* prop) { return s->GetProperty(s->FindProperty(prop), nullptr)->f; };
    set("Value", -5);
    EXPECT_EQ(get("Value"), 0.0f);
    set("MinValue", 20);
    set("MaxValue", 10);
    // A maximum of 10 below the minimum of 20 is raised to 20, and the value is pulled into the
    // range that remains.
    EXPECT_EQ(get("MaxValue"), 20.0f);
    EXPECT_EQ(get("Value"), 20.0f);
    EXPECT_TRUE(runner.fired.empty());
    set("MaxValue", 20.5f);
    // The range is now 20 to 20.5. Even one this narrow must put its minimum at the start of the
    // track, x 20.
    EXPECT_EQ(s->ComputeParts().thumb.x, 20);
}

TEST_F(ControlEventsTest, SliderDragsFromTheTruncatedStartAndPastTheEdge) {
    auto* s = Add<GUISlider>("Slider", "vol", {0, 0, 200, 20});
    s->SetProperty(s->FindProperty("Value"), nullptr, GUIData::Float(12.7f).get());
    // Grabs the thumb 5 pixels in from its left edge.
    const int thumbX = s->ComputeParts().thumb.x + 5;
    Send(win, kEventLButtonDown, thumbX, 10);
    Send(win, kEventMouseMove, thumbX + 14, 10);
    // 14 of 140 pixels of travel is a tenth of the range, so 10. The drag counts from 12, the
    // whole part of 12.7, which gives 22 and not 22.7.
    EXPECT_FLOAT_EQ(s->Value(), 22.0f);
    // Dragged far to the left of the window: the minimum, not the maximum.
    Send(win, kEventMouseMove, -30000, 10);
    EXPECT_EQ(s->Value(), 0.0f);
    Send(win, kEventLButtonUp, -30000, 10);
    // After the release the drag is over, and moving the pointer changes nothing.
    Send(win, kEventMouseMove, thumbX + 50, 10);
    EXPECT_EQ(s->Value(), 0.0f);
}

TEST_F(ControlEventsTest, OscilClicksAndItsArrayStaysAlive) {
    auto* o = Add<GUIOscil>("Oscil", "scope", {0, 0, 100, 40});
    BindAction(*o, "ButtonDown", "Down");
    BindAction(*o, "ButtonUp", "Up");
    // Clicks must still fire with Enabled set to false.
    o->SetProperty(o->FindProperty("Enabled"), nullptr, GUIData::Bool(false).get());
    Click(10, 10);
    EXPECT_EQ(runner.Names(), (std::vector<std::string>{"Down", "Up"}));
    // A source whose storage can move: assign may reallocate, so a control that kept the old
    // pointer or count would read stale memory.
    struct Growing : GUIFloatSource {
        const float* Data() const override { return v.data(); }
        int32_t Count() const override { return int32_t(v.size()); }
        std::vector<float> v = std::vector<float>(64, 0.5f);
    };
    auto samples = std::make_shared<Growing>();
    // Watches the lifetime of the array without owning it.
    std::weak_ptr<Growing> watch = samples;
    o->SetProperty(o->FindProperty("Data"), nullptr, GUIData::FloatArray(samples).get());
    EXPECT_EQ(o->Count(), 64);
    // New storage behind the same array is what the control reads next.
    samples->v.assign(4096, -0.25f);
    EXPECT_EQ(o->Count(), 4096);
    EXPECT_EQ(o->Data()[4095], -0.25f);
    // The test gives up its own reference, so the control's is what keeps the array alive.
    samples.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(o->GetProperty(o->FindProperty("Data"), nullptr), nullptr);
    // Writing an empty array makes the control let go of the one before.
    o->SetProperty(o->FindProperty("Data"), nullptr, GUIData::FloatArray(nullptr, 0).get());
    EXPECT_TRUE(watch.expired());
}

TEST_F(ControlEventsTest, ListKeepsTheNewestLines) {
    auto* l = Add<GUIList>("List", "log", {0, 0, 100, 100});
    EXPECT_EQ(l->GetNumActions(), 1);
    auto add = [&](const char* t) { SetText(*l, "AddText", t); };
    auto setMax = [&](int n) { l->SetProperty(l->FindProperty("MaxLines"), nullptr, GUIData::Int(n).get()); };
    setMax(3);
    for (const char* t : {"1", "2", "3", "4", "5"}) add(t);
    EXPECT_EQ(std::vector<std::string>(l->Lines().begin(), l->Lines().end()), (std::vector<std::string>{"3", "4", "5"}));
    // Writing MaxLines, even with the same value, trims the list to one line below it, so three
    // lines become two.
    setMax(3);
    EXPECT_EQ(l->Lines().size(), 2u);
    setMax(0);
    EXPECT_TRUE(l->Lines().empty());
    add("x");
    EXPECT_TRUE(l->Lines().empty());
    setMax(-4);
    add("y");
    EXPECT_TRUE(l->Lines().empty());
    // A negative limit keeps no lines, as 0 does, but reads back as it was written.
    EXPECT_EQ(l->GetProperty(l->FindProperty("MaxLines"), nullptr)->i, -4);
    Click(10, 10);
    EXPECT_TRUE(runner.fired.empty());
}

// Table helpers on top of the same window and screen. Cells are addressed as (column, row), and
// the Set helpers return whether the write was accepted. The default size of 400 by 140 shows ten
// rows of 14 pixels, and columns are 200 wide until ColSize changes them.
class TableTest : public ControlEventsTest {
protected:
    GUITable* MakeTable(int cols, int rows, Rect r = {0, 0, 400, 140}) {
        auto* t = Add<GUITable>("Table", "grid", r);
        SetVec(*t, "TableSize", cols, rows);
        return t;
    }
    bool SetCell(GUITable* t, const char* prop, int c, int r, const std::string& text) {
        return t->SetProperty(t->FindProperty(prop), GUIData::Vector2(c, r).get(), GUIData::String(text).get());
    }
    // Null for a cell outside the grid, so callers compare with nullptr or stay inside.
    std::unique_ptr<GUIData> GetCell(GUITable* t, const char* prop, int c, int r) {
        return t->GetProperty(t->FindProperty(prop), GUIData::Vector2(c, r).get());
    }
    bool SetInt(GUITable* t, const char* prop, int v) {
        return t->SetProperty(t->FindProperty(prop), nullptr, GUIData::Int(v).get());
    }
    int GetInt(GUITable* t, const char* prop) { return t->GetProperty(t->FindProperty(prop), nullptr)->i; }
};

TEST_F(TableTest, ANewTableAndItsSizeWrites) {
    auto* t = Add<GUITable>("Table", "grid", {0, 0, 400, 140});
    EXPECT_EQ(t->Cols(), 1);
    EXPECT_EQ(t->Rows(), 1);
    EXPECT_EQ(t->ColWidth(0), 200);
    EXPECT_EQ(t->RowHeight(), 14);
    EXPECT_EQ(t->Cursor().x, -1);
    EXPECT_EQ(t->GetProperty(t->FindProperty("ViewMode"), nullptr), nullptr);
    SetCell(t, "CellText", 0, 0, "keep");
    SetVec(*t, "TableSize", 3, 2);
    EXPECT_EQ(GetCell(t, "CellText", 0, 0)->text, "keep");
    // ColSize is indexed by column: column 2 becomes 50 wide.
    t->SetProperty(t->FindProperty("ColSize"), GUIData::Int(2).get(), GUIData::Int(50).get());
    // Growing the grid keeps the width set for column 2 and gives new columns the default of 200.
    SetVec(*t, "TableSize", 5, 2);
    EXPECT_EQ(t->ColWidth(2), 50);
    EXPECT_EQ(t->ColWidth(4), 200);
    // Zero columns are refused, and the refused write leaves the old size in place.
    EXPECT_FALSE(t->SetProperty(t->FindProperty("TableSize"), nullptr, GUIData::Vector2(0, 5).get()));
    EXPECT_EQ(t->Cols(), 5);
    // A grid no script could fill is refused.
    EXPECT_FALSE(t->SetProperty(t->FindProperty("TableSize"), nullptr, GUIData::Vector2(100000, 100000).get()));
    EXPECT_EQ(t->Rows(), 2);
    // The cell at (0, 0) survives the shrink with its text; the one at (1, 0) is gone.
    SetVec(*t, "TableSize", 1, 1);
    EXPECT_EQ(GetCell(t, "CellText", 0, 0)->text, "keep");
    EXPECT_EQ(GetCell(t, "CellText", 1, 0), nullptr);
}

TEST_F(TableTest, IndexedWritesOutsideTheGridFail) {
    auto* t = MakeTable(2, 5);
    struct Case {
        const char* prop;
        int c, r;
        bool ok;
    } cases[] = {
        {"CellText", -1, 0, false}, {"CellText", 2, 0, false}, {"CellText", 1, 4, true}, {"CellText", 0, 5, false},
        {"CellUserData", 1, 1, true}, {"CellUserData", 0, -1, false},
    };
    // The grid has columns 0 to 1 and rows 0 to 4, so (1, 4) is the last cell and (2, 0) and (0,
    // 5) are each one step past it. Reads must accept and refuse the same cells as writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prop) + " " + std::to_string(c.c) + "," + std::to_string(c.r));
        EXPECT_EQ(SetCell(t, c.prop, c.c, c.r, "x"), c.ok);
        EXPECT_EQ(GetCell(t, c.prop, c.c, c.r) != nullptr, c.ok);
    }
    EXPECT_FALSE(SetInt(t, "RowSelected", 7));
    // The refused row leaves -1, which means no row is selected.
    EXPECT_EQ(GetInt(t, "RowSelected"), -1);
    EXPECT_TRUE(SetInt(t, "RowSelected", 3));
    EXPECT_EQ(GetInt(t, "RowSelected"), 3);
    EXPECT_FALSE(SetText(*t, "ViewMode", "pattern"));
}

TEST_F(TableTest, ALeftClickSelectsTheRowAndFiresPerColumn) {
    auto* t = MakeTable(4, 10);
    for (int c = 0; c < 4; ++c) t->SetProperty(t->FindProperty("ColSize"), GUIData::Int(c).get(), GUIData::Int(50).get());
    BindAction(*t, "CellSelected", "Picked");
    // y is 31, and 31 / 14 = 2, so the press lands in row 2.
    Send(win, kEventLButtonDown, 10, 2 * 14 + 3);
    // One press fires an event for each of the four columns, not just the one under the pointer;
    // the release fires four more, up to index 7.
    ASSERT_EQ(runner.fired.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(*runner.fired[size_t(c)].item.GetNumber("Column"), c);
        EXPECT_EQ(*runner.fired[size_t(c)].item.GetNumber("Row"), 2);
        EXPECT_EQ(*runner.fired[size_t(c)].item.GetString("MouseButtonUp"), "false");
    }
    Send(win, kEventLButtonUp, 10, 2 * 14 + 3);
    ASSERT_EQ(runner.fired.size(), 8u);
    EXPECT_EQ(*runner.fired[7].item.GetString("MouseButtonUp"), "true");
    EXPECT_EQ(GetInt(t, "RowSelected"), 2);
}

// A locked table ignores the press and the drag but selects on the release.
TEST_F(TableTest, ALockedTableSelectsOnTheLeftButtonsRelease) {
    auto* t = MakeTable(2, 10);
    BindAction(*t, "CellSelected", "Picked");
    t->SetProperty(t->FindProperty("Lock"), nullptr, GUIData::Bool(true).get());
    Send(win, kEventLButtonDown, 10, 3 * 14 + 3);
    Send(win, kEventMouseMove, 10, 4 * 14 + 3);
    EXPECT_TRUE(runner.fired.empty());
    EXPECT_EQ(GetInt(t, "RowSelected"), -1);
    Send(win, kEventLButtonUp, 10, 3 * 14 + 3);
    ASSERT_EQ(runner.fired.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(*runner.fired[size_t(c)].item.GetNumber("Column"), c);
        EXPECT_EQ(*runner.fired[size_t(c)].item.GetNumber("Row"), 3);
        EXPECT_EQ(*runner.fired[size_t(c)].item.GetString("MouseButtonUp"), "true");
    }
    EXPECT_EQ(GetInt(t, "RowSelected"), 3);
}

TEST_F(TableTest, TheScrollColumnTakesClicksEvenWhenAllRowsFit) {
    auto* t = MakeTable(2, 3);
    BindAction(*t, "CellSelected", "Picked");
    // x 390 is in the scroll strip at the right edge. Without the strip this would hit column 1 of
    // row 2, although three rows need no scrolling.
    Click(390, 30);
    EXPECT_TRUE(runner.fired.empty());
    EXPECT_EQ(GetInt(t, "RowSelected"), -1);
}

TEST_F(TableTest, RightClickEditsACellAndEnterReportsIt) {
    auto* t = MakeTable(2, 5);
    SetCell(t, "CellText", 1, 2, "ab");
    SetInt(t, "RowSelected", 1);
    BindAction(*t, "EndEdit", "Edited");
    win->SetEventAction(kEventKeyDown, "WindowKey");
    // x 250 is in column 1, which spans 200 to 400, and y 29 is in row 2. The right press also
    // clears the selected row.
    Send(win, kEventRButtonDown, 250, 2 * 14 + 1);
    EXPECT_TRUE(t->IsEditing());
    EXPECT_EQ(GetInt(t, "RowSelected"), -1);
    // The text goes from "ab" to "abc", back to "a" after two backspaces, and then to "az".
    Char('c');
    Key(win, kEventKeyDown, kKeyBack);
    Key(win, kEventKeyDown, kKeyBack);
    Char('z');
    Key(win, kEventKeyDown, kKeyEnter);
    EXPECT_EQ(GetCell(t, "CellText", 1, 2)->text, "az");
    // WindowKey is absent: the cell's edit holds the window's key action back, even for the Enter
    // that ends it.
    ASSERT_EQ(runner.Names(), std::vector<std::string>{"Edited"});
    EXPECT_EQ(*runner.fired[0].item.GetNumber("Column"), 1);
    EXPECT_EQ(*runner.fired[0].item.GetNumber("Row"), 2);
}

TEST_F(TableTest, ShrinkingPastTheEditedCellEndsTheEdit) {
    auto* t = MakeTable(3, 5);
    BindAction(*t, "EndEdit", "Edited");
    // Opens the cell at column 1, row 4, which the resize to 1 by 1 then removes.
    Send(win, kEventRButtonDown, 250, 4 * 14 + 1);
    ASSERT_TRUE(t->IsEditing());
    SetVec(*t, "TableSize", 1, 1);
    EXPECT_FALSE(t->IsEditing());
    // With the edit gone, typing and Enter must neither touch a cell nor fire EndEdit.
    Char('x');
    Key(win, kEventKeyDown, kKeyEnter);
    EXPECT_TRUE(runner.fired.empty());
}

TEST_F(TableTest, NormalScrollingClampsAndMovesTheCursor) {
    auto* t = MakeTable(1, 100);
    SetInt(t, "ScrollPos", 95);
    // Ten of the 100 rows are visible, so the last scroll position is 100 - 10 = 90.
    EXPECT_EQ(GetInt(t, "ScrollPos"), 90);
    SetVec(*t, "CursorPos", 0, 95);
    // Bound after the cursor is placed, so the count below covers the wheel alone.
    BindAction(*t, "CursorChanged", "Moved");
    Wheel(10, 10, 1.0f);
    EXPECT_EQ(GetInt(t, "ScrollPos"), 89);
    // The cursor moves up with the scroll, from 95 to 94, although row 95 would still be in view.
    EXPECT_EQ(t->Cursor().y, 94);
    ASSERT_EQ(runner.fired.size(), 1u);
    EXPECT_EQ(*runner.fired[0].item.GetNumber("Row"), 94);
    // The top of the scroll strip goes one row up, from 89 to 88.
    Send(win, kEventLButtonDown, 390, 5);
    EXPECT_EQ(GetInt(t, "ScrollPos"), 88);
    // Three presses at the bottom of the strip go to 89, then 90, and the third stays at the
    // limit.
    Send(win, kEventLButtonDown, 390, 135);
    Send(win, kEventLButtonDown, 390, 135);
    Send(win, kEventLButtonDown, 390, 135);
    EXPECT_EQ(GetInt(t, "ScrollPos"), 90);
}

TEST_F(TableTest, PatternViewFollowsTheCursor) {
    struct Case {
        int cursorRow;
        // From scroll position 50, cursor row 54 changes nothing, while rows 55 and 45 both set
        // the position 4 past the cursor, to 59 and 49.
        int scroll;
    } cases[] = {{54, 50}, {55, 59}, {45, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursorRow);
        // A new table for each case, so that no scroll position carries over from the case before.
        auto* t = MakeTable(1, 100);
        SetText(*t, "ViewMode", "Pattern");
        SetInt(t, "ScrollPos", 50);
        SetVec(*t, "CursorPos", 0, c.cursorRow);
        EXPECT_EQ(GetInt(t, "ScrollPos"), c.scroll);
        screen->RemoveControl(t);
        ReleaseGUIObject(t);
    }
}

TEST_F(TableTest, WhileACellIsEditedTheWindowKeyActionWaits) {
    auto* t = MakeTable(2, 5);
    win->SetEventAction(kEventKeyDown, "WindowKey");
    Send(win, kEventRButtonDown, 10, 1);
    Key(win, kEventKeyDown, kKeyA);
    EXPECT_TRUE(runner.fired.empty());
    // The action is held back, but the window still records the key as down.
    EXPECT_TRUE(win->IsKeyDown(kKeyA));
    // Locking the table ends the hold on the action, and the same key then fires it.
    t->SetProperty(t->FindProperty("Lock"), nullptr, GUIData::Bool(true).get());
    Key(win, kEventKeyDown, kKeyA);
    EXPECT_EQ(runner.Names(), std::vector<std::string>{"WindowKey"});
}

}  // namespace
}  // namespace tk::rig
