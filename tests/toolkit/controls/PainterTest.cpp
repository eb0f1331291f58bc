/*
 * Checks what painters, screens and windows send to the renderer by recording the draw calls
 * instead of making pixels. Most tests add a control to a 640 by 480 screen, run its painter
 * through Paint into a fresh recorder and filter the result with Only, so that colours, rectangles
 * and order compare exactly. The later tests go through the window's Paint or the manager's Update
 * and read the backend's recorder, which also shows whether a pass ran at all. Calls are picked by
 * index, so a painter that draws its parts in another order breaks the expectations.
 */
#include "toolkit/controls/BasicControls.h"
#include "toolkit/controls/ListTable.h"
#include "toolkit/rig/ToolkitRig.h"

namespace tk::rig {
namespace {

class PainterTest : public ToolkitTest {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it is called by hand, and before the
        // rig's helpers are used.
        ToolkitTest::SetUp();
        win = MakeWindow("Main");
        screen = AddScreen(win, "Page", {0, 0, 640, 480});
    }
    // The cast is unchecked, so T has to be the class that the type string creates. The type
    // string also serves as the control's name, and a null caption leaves the caption as
    // AddControl set it.
    template <class T = GUIControl>
    T* Add(const char* type, Rect r, const char* caption = nullptr) {
        GUIControl* c = AddControl(screen, type, type, r);
        if (caption) SetText(*c, "Caption", caption);
        return static_cast<T*>(c);
    }
    // What one control's painter draws.
    std::vector<DrawOp> Paint(GUIControl* c) {
        RecordingRenderer rec;
        PaintContext ctx{rec, theme, 640, 480};
        c->PrepareCaption();
        // SetClip has to run before Draw, because the painter keeps an offset from it that shifts
        // what Draw emits for a partly hidden control.
        c->Painter()->SetClip(*c, *screen, ctx);
        c->Painter()->Draw(*c, *screen, ctx);
        return rec.ops;
    }
    // Keeps the recorded order, which is what lets the tests address panels and texts by index.
    static std::vector<DrawOp> Only(const std::vector<DrawOp>& ops, Op op) {
        std::vector<DrawOp> out;
        for (const DrawOp& d : ops)
            if (d.op == op) out.push_back(d);
        return out;
    }
    static void ExpectRect(const Rect& r, int x, int y, int w, int h) {
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.y, y);
        EXPECT_EQ(r.w, w);
        EXPECT_EQ(r.h, h);
    }
    GUITheme theme;
    GUIWindow* win = nullptr;
    GUIScreen* screen = nullptr;
};

// The fixed font: 7 pixels a character, line height 5.
constexpr int kAdvance = 7;
constexpr int kLine = 5;

TEST_F(PainterTest, ButtonCaptionByState) {
    auto* b = Add<GUIButton>("Button", {200, 100, 100, 20}, "ABCD");
    // Four characters take 28 pixels, so the centred text starts at (100 - 28) / 2 = 36 across.
    // Down it is (20 - 5) / 2 = 7 by integer division.
    const int cx = (100 - 4 * kAdvance) / 2, cy = (20 - kLine) / 2;
    // A press keeps its sunken panel while the pointer is away, but the caption moves by 2 and 1
    // pixels only while the pointer is over the button.
    struct Case {
        const char* name;
        bool select, press, hover;
        uint32_t fill;
        float bevel;
        int texture;
        Point text;
        uint32_t textColour;
        bool outline;
    } cases[] = {
        {"idle", false, false, false, 0xFFFFFFFF, 0.0f, int(TextureSlot::Background), {cx, cy}, 0xFFE0E0E0, true},
        {"selected", true, false, false, theme.highlightFill, theme.bevel, int(TextureSlot::Default2), {cx, cy},
         theme.textColour, false},
        {"pressed, pointer away", false, true, false, theme.panelFill, -theme.bevel, int(TextureSlot::Default2),
         {cx, cy}, theme.textColour, false},
        {"pressed, pointer over", false, true, true, theme.panelFill, -theme.bevel, int(TextureSlot::Default2),
         {cx + 2, cy + 1}, theme.textColour, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b->SetProperty(b->FindProperty("Select"), nullptr, GUIData::Bool(c.select).get());
        // One button serves all rows, so the press and hover of the row before are dropped here,
        // and "Select" is written again each time.
        b->ResetState();
        if (c.press) {
            // The press lands inside the button, which spans 200 to 300 by 100 to 120. The move
            // that follows decides whether the pointer counts as over it.
            Send(win, kEventLButtonDown, 210, 110);
            if (!c.hover) Send(win, kEventMouseMove, 10, 10);
            else Send(win, kEventMouseMove, 210, 110);
        }
        const auto ops = Paint(b);
        const auto clip = Only(ops, Op::Clip);
        ASSERT_EQ(clip.size(), 1u);
        ExpectRect(clip[0].rect, 200, 100, 100, 20);
        const auto panels = Only(ops, Op::Panel);
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(panels[0].colour, c.fill);
        EXPECT_EQ(panels[0].bevel, c.bevel);
        EXPECT_EQ(panels[0].texture, c.texture);
        const auto text = Only(ops, Op::Text);
        ASSERT_EQ(text.size(), 1u);
        // Text positions count from the clip's corner: the button stands at 200, 100, yet its
        // caption is expected at 36, 7.
        EXPECT_EQ(text[0].a.x, c.text.x);
        EXPECT_EQ(text[0].a.y, c.text.y);
        EXPECT_EQ(text[0].colour, c.textColour);
        EXPECT_EQ(text[0].outline, c.outline);
        // Releases well outside the button, so the press has ended before the next row starts.
        Send(win, kEventLButtonUp, 500, 500);
    }
}

TEST_F(PainterTest, AControlLeftOfItsScreenIsClippedAndShifted) {
    GUIScreen* inner = AddScreen(win, "inner", {100, 50, 300, 200});
    // In window terms the control runs from 100 - 30 = 70 to 150, and the screen begins at 100.
    // The clip is therefore 50 wide from x 100, with y at 50 + 10 = 60. The panel keeps its full
    // width of 80 and is drawn from -30, so the visible part shows the right 50 pixels of the
    // control and is not squeezed.
    GUIControl* s = AddControl(inner, "Section", "s", {-30, 10, 80, 20});
    RecordingRenderer rec;
    PaintContext ctx{rec, theme, 640, 480};
    s->Painter()->SetClip(*s, *inner, ctx);
    s->Painter()->Draw(*s, *inner, ctx);
    ExpectRect(rec.Of(Op::Clip)[0].rect, 100, 60, 50, 20);
    EXPECT_EQ(s->Painter()->OffX(), -30);
    ExpectRect(rec.Of(Op::Panel)[0].rect, -30, 0, 80, 20);
    EXPECT_TRUE(rec.Of(Op::Text).empty());  // a Section draws no caption
}

TEST_F(PainterTest, StaticAndEditTexts) {
    auto* st = Add("Static", {0, 0, 100, 20}, "Hi");
    auto ops = Paint(st);
    EXPECT_EQ(Only(ops, Op::Panel)[0].colour, 0x60000000u);
    EXPECT_EQ(Only(ops, Op::Text)[0].a.x, 4);
    EXPECT_EQ(Only(ops, Op::Text)[0].a.y, (20 - kLine) / 2);
    EXPECT_EQ(Only(ops, Op::Text)[0].colour, 0xFFFFFFFFu);

    auto* e = Add<GUIEdit>("Edit", {0, 30, 100, 20}, "abc");
    // This write carries no value. After it the painter emits "_" as a second text right behind
    // the content, at 4 + 3 * 7 = 25.
    e->SetProperty(e->FindProperty("Edit"), nullptr, nullptr);
    ops = Paint(e);
    const auto text = Only(ops, Op::Text);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0].text, "abc");
    EXPECT_EQ(text[1].text, "_");
    EXPECT_EQ(text[1].a.x, 4 + 3 * kAdvance);
    EXPECT_EQ(Only(ops, Op::Panel)[0].colour, 0xFF000000u);
}

TEST_F(PainterTest, ListShowsTheNewestLinesFromTheBottom) {
    auto* l = Add<GUIList>("List", {0, 0, 100, 100});
    for (int i = 0; i < 10; ++i) SetText(*l, "AddText", "line" + std::to_string(i));
    const auto text = Only(Paint(l), Op::Text);
    // Drawing goes from the newest line upwards, so index 0 is the bottom line. Only six of the
    // ten lines are drawn, line9 to line4, and line0 to line3 are left out.
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(text[0].text, "line9");
    EXPECT_EQ(text[0].a.y, 83);
    EXPECT_EQ(text[0].a.x, 0);
    EXPECT_EQ(text[5].text, "line4");
}

TEST_F(PainterTest, TableCellsInNormalView) {
    auto* t = Add<GUITable>("Table", {0, 0, 400, 140});
    // One column and three rows; cells and the cursor are addressed as column, then row.
    SetVec(*t, "TableSize", 1, 3);
    for (int r = 0; r < 3; ++r)
        t->SetProperty(t->FindProperty("CellText"), GUIData::Vector2(0, r).get(), GUIData::String("r" + std::to_string(r)).get());
    t->SetProperty(t->FindProperty("RowSelected"), nullptr, GUIData::Int(1).get());
    SetVec(*t, "CursorPos", 0, 2);
    const auto ops = Paint(t);
    const auto panels = Only(ops, Op::Panel);
    const auto text = Only(ops, Op::Text);
    // The frame, three cells, and the cursor cell's box; no scroll bar (all rows fit).
    ASSERT_EQ(panels.size(), 5u);
    // Index 0 is the frame, 1 to 3 are the cells of rows 0 to 2, and 4 is the cursor's box over
    // row 2. Row 1 is the selected one, so its cell is white with black text.
    EXPECT_EQ(panels[1].colour, 0xFF000000u);
    EXPECT_EQ(panels[1].texture, int(TextureSlot::Default3));
    EXPECT_EQ(panels[2].colour, 0xFFFFFFFFu);
    EXPECT_EQ(panels[4].colour, 0xFF000000u);
    EXPECT_EQ(panels[4].border, theme.accentColour);
    // Rows are 14 pixels high, so row 2 starts at 2 * 14 = 28.
    ExpectRect(panels[4].rect, 0, 28, 200, 14);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(text[1].colour, 0xFF000000u);
    EXPECT_EQ(text[2].colour, theme.accentColour);
    EXPECT_EQ(text[1].a.y, 14 + (14 - kLine) / 2);
}

TEST_F(PainterTest, TableScrollBarOnlyWhenRowsDoNotFit) {
    auto* t = Add<GUITable>("Table", {0, 0, 400, 140});
    SetVec(*t, "TableSize", 1, 11);
    const auto panels = Only(Paint(t), Op::Panel);
    // At 14 pixels a row, 140 pixels hold ten rows, so the eleventh brings up the bar. That makes
    // one frame, ten cells and three bar parts, the bar parts coming last.
    ASSERT_EQ(panels.size(), 1u + 10u + 3u);
    ExpectRect(panels[11].rect, 380, 0, 20, 20);
    ExpectRect(panels[12].rect, 380, 120, 20, 20);
    // The bar takes the right 20 pixels, from 400 - 20 = 380. Its end pieces take 20 each at top
    // and bottom, which leaves 140 - 40 = 100 for the middle.
    ExpectRect(panels[13].rect, 380, 20, 20, 100);
}

TEST_F(PainterTest, CheckBoxBoxAndCaption) {
    auto* c = Add<GUICheckBox>("CheckBox", {0, 0, 100, 20}, "On");
    auto ops = Paint(c);
    // The box is a square as high as the control less one pixel on each side: 20 - 2 = 18.
    ExpectRect(Only(ops, Op::Panel)[0].rect, 1, 1, 18, 18);
    EXPECT_EQ(Only(ops, Op::Text)[0].a.x, 28);
    EXPECT_EQ(Only(ops, Op::Panel)[0].colour, 0xFFFFFFFFu);
    c->SetProperty(c->FindProperty("Checked"), nullptr, GUIData::Bool(true).get());
    ops = Paint(c);
    EXPECT_EQ(Only(ops, Op::Panel)[0].colour, theme.accentColour);
    // The negative bevel is the sunken look, the same sign as a pressed button.
    EXPECT_EQ(Only(ops, Op::Panel)[0].bevel, -theme.bevel);
}

TEST_F(PainterTest, SliderParts) {
    auto* s = Add<GUISlider>("Slider", {0, 0, 200, 20});
    s->SetProperty(s->FindProperty("Value"), nullptr, GUIData::Float(50).get());
    const auto panels = Only(Paint(s), Op::Panel);
    ASSERT_EQ(panels.size(), 5u);
    EXPECT_EQ(panels[0].bevel, 1.0f);
    // The order is the back panel, right end, left end, track and handle. The ends take 20 pixels
    // each, leaving 160 for the track, and at 50 the 20-pixel handle starts at 90, which puts its
    // middle at 100, the centre of the control.
    ExpectRect(panels[1].rect, 180, 0, 20, 20);
    ExpectRect(panels[2].rect, 0, 0, 20, 20);
    ExpectRect(panels[3].rect, 20, 0, 160, 20);
    ExpectRect(panels[4].rect, 90, 0, 20, 20);
    EXPECT_EQ(panels[4].colour, 0xFFFFFFFFu);
}

TEST_F(PainterTest, OscilTraceAndCross) {
    auto* o = Add<GUIOscil>("Oscil", {0, 0, 102, 42});
    std::vector<float> samples(1000);
    // The two halves sit at the extremes, so the ends of the trace show the scaling. Inside a
    // one-pixel margin the middle is y 20 and the reach is 20, so 1.0 lands at 40 and -1.0 at 0:
    // larger samples go down.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = i < 500 ? 1.0f : -1.0f;
    o->SetProperty(o->FindProperty("Data"), nullptr, GUIData::FloatArray(samples.data(), 1000).get());
    auto lines = Only(Paint(o), Op::Line);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front().a.x, 1);
    EXPECT_EQ(lines.front().a.y, 20);
    EXPECT_EQ(lines.front().b.x, 2);
    EXPECT_EQ(lines.front().b.y, 40);
    EXPECT_EQ(lines.back().b.x, 101);
    EXPECT_EQ(lines.back().b.y, 0);
    EXPECT_EQ(lines.front().colour, theme.accentColour);

    // An empty array is accepted and brings the trace back to the middle line.
    o->SetProperty(o->FindProperty("Data"), nullptr, GUIData::FloatArray(nullptr, 0).get());
    lines = Only(Paint(o), Op::Line);
    EXPECT_EQ(lines.back().b.y, 20);

    o->SetProperty(o->FindProperty("Enabled"), nullptr, GUIData::Bool(false).get());
    lines = Only(Paint(o), Op::Line);
    // When disabled, the two diagonals replace the trace, so no other lines are recorded.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].b.x, 102);
    EXPECT_EQ(lines[0].b.y, 42);
    EXPECT_EQ(lines[1].a.x, 102);
    EXPECT_EQ(lines[1].b.y, 42);
}

TEST_F(PainterTest, ScreenPanelAndTheWindowPass) {
    // The lastRenderer field belongs to the window made last, which here is the one from SetUp.
    RecordingRenderer& rec = *backend.lastRenderer;
    AddControl(screen, "Button", "b", {10, 10, 50, 20});
    rec.ops.clear();
    win->Paint();
    ASSERT_GE(rec.ops.size(), 6u);
    EXPECT_EQ(rec.ops[0].op, Op::Begin);
    EXPECT_EQ(rec.ops[1].op, Op::Clear);
    // The first panel is the translucent wash over the window, and the screen's own grey panel
    // comes after it at index 4.
    EXPECT_EQ(rec.ops[2].op, Op::Panel);
    EXPECT_EQ(rec.ops[2].colour, 0xB0000000u);
    EXPECT_EQ(rec.ops[4].op, Op::Panel);
    EXPECT_EQ(rec.ops[4].colour, 0xFF808080u);
    EXPECT_EQ(rec.ops.back().op, Op::End);
    EXPECT_FALSE(win->NeedsRedraw());
    // Nothing marked: no call at all.
    rec.ops.clear();
    win->Paint();
    EXPECT_TRUE(rec.ops.empty());
    screen->SetSelected(true);
    win->Paint();
    // Index 0 is the wash again, so 1 is the screen's panel. Selecting the screen must mark the
    // window, as Paint would otherwise record nothing.
    EXPECT_EQ(rec.Of(Op::Panel)[1].colour, theme.selectedFill);
}

TEST_F(PainterTest, TheManagerRedrawsOnlyMarkedWindows) {
    GUIManager manager(std::make_unique<FakeBackend>());
    GUIWindow* other = MakeWindow("Other");
    // Taken right after MakeWindow, while the newest renderer is still the one of "Other".
    RecordingRenderer& otherRec = *backend.lastRenderer;
    manager.AddWindow(win);
    manager.AddWindow(other);
    // The first pass uses up the marks that both windows carry from being set up, so the second
    // pass answers only to the move of the screen.
    manager.Update();
    otherRec.ops.clear();
    SetVec(*screen, "Pos", 1, 1);
    manager.Update();
    EXPECT_TRUE(otherRec.ops.empty());
    EXPECT_FALSE(win->NeedsRedraw());
    manager.RemoveWindow(win);
    manager.RemoveWindow(other);
}

TEST_F(PainterTest, ACaptionHookThatTakesControlsAwayDuringThePassIsSafe) {
    struct Remover : CaptionTranslator {
        std::string Translate(const std::string& text) override {
            // The hook runs while the pass is asking for captions. A victim is released only after
            // the screen reports it removed, and the pointer is then cleared so that later
            // captions do not repeat the removal.
            if (victim && screen->RemoveControl(victim)) {
                ReleaseGUIObject(victim);
                victim = nullptr;
            }
            if (killScreen && window->RemoveScreen(killScreen)) {
                ReleaseGUIObject(killScreen);
                killScreen = nullptr;
            }
            return text;
        }
        // These stay null until the page is complete, so captions asked for earlier pass through
        // unchanged.
        GUIScreen* screen = nullptr;
        GUIWindow* window = nullptr;
        GUIControl* victim = nullptr;
        GUIScreen* killScreen = nullptr;
    } hook;
    GUIManager manager(std::make_unique<FakeBackend>());
    manager.SetCaptionTranslator(&hook);
    manager.AddWindow(win);
    GUIScreen* second = AddScreen(win, "second", {0, 0, 100, 100});
    AddControl(second, "Static", "there", {0, 0, 10, 10});
    AddControl(screen, "Static", "first", {0, 0, 10, 10});
    hook.screen = screen;
    hook.window = win;
    hook.victim = AddControl(screen, "Static", "victim", {0, 0, 10, 10});
    hook.killScreen = second;
    RecordingRenderer& rec = *backend.lastRenderer;
    rec.ops.clear();
    manager.Update();
    EXPECT_EQ(hook.victim, nullptr);
    EXPECT_EQ(hook.killScreen, nullptr);
    // One screen and one static remain to be drawn.
    EXPECT_EQ(rec.Of(Op::Text).size(), 1u);
    manager.RemoveWindow(win);
}

}  // namespace
}  // namespace tk::rig
