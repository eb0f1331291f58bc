/*
 * Draws toolkit windows with the real OpenGL backend and checks the resulting colours. SetUp
 * creates a manager, a 320 by 240 window and one screen filling it; tests place controls with Add,
 * and Shoot runs one pass and stores its pixels for At, Near and CountNear. Textures and the font
 * affect the exact values, so the checks use tolerances and counts of matching pixels. Each Shoot
 * replaces the pixels of the one before, so a test that compares two states has to copy what it
 * needs in between.
 */
#include <GL/gl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/core/TgaWriter.h"
#include "toolkit/controls/BasicControls.h"
#include "toolkit/controls/ListTable.h"
#include "toolkit/render/GLRenderer.h"
#include "toolkit/rig/ToolkitRig.h"
#include "toolkit/window/GUIManager.h"

namespace tk {
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Toolkit windows drawn by OpenGL, read back from the window after the pass.
class PainterPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for the OpenGL tests";
        // Has to be set before CreateGLBackend and the window, since SDL picks its video driver
        // when it starts.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) oldDir = cwd;
        ASSERT_EQ(chdir(RIV_RUN_DIR), 0);
        manager = std::make_unique<GUIManager>(CreateGLBackend());
        win = CreateGUIWindow(manager->Backend(), "Shot", nullptr);
        ASSERT_NE(win, nullptr);
        win->SetSize(Point{kW, kH});
        win->SetVisible(true);
        manager->AddWindow(win);
        // Let the X server map and size the window before the shots.
        for (int i = 0; i < 10; ++i) {
            // Update draws only marked windows, so each turn marks the window again to get a real
            // pass.
            win->MarkRedraw();
            manager->Update();
            manager->Wait(30);
        }
        screen = CreateGUIScreen("Page");
        rig::SetVec(*screen, "Size", kW, kH);
        win->AddScreen(screen, false);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, so the window may still be null. It
        // is deleted before the manager whose backend it was created with.
        if (win) DeleteGUIWindow(win);
        manager.reset();
        if (!oldDir.empty()) (void)chdir(oldDir.c_str());
    }
    // The type string doubles as the name. The default empty caption is written too, so no name
    // shows up as text and disturbs the counts of white pixels.
    GUIControl* Add(const char* type, Rect r, const char* caption = "") {
        GUIControl* c = CreateControl(type, type);
        rig::SetVec(*c, "Pos", r.x, r.y);
        rig::SetVec(*c, "Size", r.w, r.h);
        rig::SetText(*c, "Caption", caption);
        screen->AddControl(c);
        return c;
    }
    // Draws the window and reads what it shows.
    void Shoot(const std::string& name) {
        std::vector<uint8_t> rgb;
        // The renderer is given the address of a local vector, so the pointer is taken back right
        // after the pass, before the vector goes out of scope.
        static_cast<GLRenderer*>(win->GetRenderer())->SetFrameCopy(&rgb);
        win->MarkRedraw();
        manager->Update();
        static_cast<GLRenderer*>(win->GetRenderer())->SetFrameCopy(nullptr);
        // The size also proves that the pass did run and filled the copy.
        ASSERT_EQ(rgb.size(), size_t(kW) * kH * 3);
        pixels.assign(size_t(kW) * kH, Rgb{});
        std::vector<uint8_t> bgr(rgb.size());
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The rows of the copy are taken top first, so they need no flipping here.
                const uint8_t* s = &rgb[(size_t(y) * kW + x) * 3];
                pixels[size_t(y) * kW + x] = Rgb{s[0], s[1], s[2]};
                uint8_t* d = &bgr[(size_t(y) * kW + x) * 3];
                // The TGA writer gets its bytes in the order blue, green, red.
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        if (const char* dir = std::getenv("RIV_TEST_SHOT_DIR")) WriteTga(std::string(dir) + "/" + name + ".tga", kW, kH, 24, bgr);
    }
    Rgb At(int x, int y) const { return pixels[size_t(y) * kW + x]; }
    // Compares each channel on its own and ignores alpha. For 0xFF808080 and the default
    // tolerance, a channel passes from 116 to 140.
    static bool Near(Rgb p, uint32_t argb, int tolerance = 12) {
        return std::abs(p.r - int((argb >> 16) & 255)) <= tolerance && std::abs(p.g - int((argb >> 8) & 255)) <= tolerance &&
               std::abs(p.b - int(argb & 255)) <= tolerance;
    }
    // The rectangle must lie inside the window, since At does no range check.
    int CountNear(Rect r, uint32_t argb, int tolerance = 12) const {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += Near(At(x, y), argb, tolerance);
        return n;
    }

    static constexpr int kW = 320, kH = 240;
    std::unique_ptr<GUIManager> manager;
    GUIWindow* win = nullptr;
    GUIScreen* screen = nullptr;
    std::vector<Rgb> pixels;
    std::string oldDir;
};

TEST_F(PainterPixelTest, PanelsFillTheirRectanglesInTheirColours) {
    const GUITheme& theme = manager->Theme();
    Add("Section", {20, 20, 60, 40});
    auto* box = static_cast<GUICheckBox*>(Add("CheckBox", {100, 20, 20, 20}));
    box->SetProperty(box->FindProperty("Checked"), nullptr, GUIData::Bool(true).get());
    Add("Slider", {20, 100, 200, 20});
    Shoot("painter_panels");
    // The section's middle carries its fill (tinted texture) and differs from the screen's grey.
    EXPECT_FALSE(Near(At(50, 40), 0xFF808080, 4));
    // The checked box is filled with the accent colour, tinted by its texture.
    const Rgb mid = At(110, 30);
    EXPECT_GT(mid.b, mid.r);
    // The slider's track is black.
    EXPECT_TRUE(Near(At(120, 110), 0xFF000000, 8));
    (void)theme;
}

TEST_F(PainterPixelTest, CaptionsPutInkInsideTheirControls) {
    Add("Static", {20, 20, 200, 30}, "Hello there");
    Add("Edit", {20, 80, 200, 30}, "typed");
    Shoot("painter_text");
    // The limits ask only for some bright pixels, which leaves the shapes of the letters free. The
    // last rectangle lies to the right of both controls, which end at x 220, and catches text that
    // spills out.
    EXPECT_GT(CountNear({20, 20, 200, 30}, 0xFFFFFFFF, 40), 20);
    EXPECT_GT(CountNear({20, 80, 200, 30}, 0xFFFFFFFF, 40), 10);
    EXPECT_EQ(CountNear({230, 20, 80, 100}, 0xFFFFFFFF, 40), 0);
}

TEST_F(PainterPixelTest, ButtonsShowTheBackgroundPictureOrTheirPressedPanel) {
    auto* b = Add("Button", {40, 40, 120, 30}, "Press");
    Shoot("painter_button_idle");
    // A point near the corner, away from the centred caption, so it shows the panel and not a
    // letter.
    const Rgb idle = At(45, 45);
    // The event goes straight to the control, at a point inside its 40 to 160 by 40 to 70 area.
    b->OnEvent(*screen, kEventLButtonDown, GUIData::Vector2(50, 50).get());
    Shoot("painter_button_pressed");
    const Rgb pressed = At(45, 45);
    EXPECT_TRUE(idle.r != pressed.r || idle.g != pressed.g || idle.b != pressed.b);
    EXPECT_TRUE(Near(pressed, manager->Theme().panelFill, 60));
}

TEST_F(PainterPixelTest, TheOscilDrawsItsTraceAndTheCrossWhenDisabled) {
    auto* o = Add("Oscil", {10, 10, 102, 42});
    std::vector<float> samples(1000, 0.0f);
    o->SetProperty(o->FindProperty("Data"), nullptr, GUIData::FloatArray(samples.data(), 1000).get());
    Shoot("painter_oscil");
    const uint32_t accent = manager->Theme().accentColour;
    // Zero samples give a flat line in the middle, at 10 + 20 = 30, inside the band from 28 to 32.
    // The band above it, from 14 to 23, must stay free of the accent colour.
    EXPECT_GT(CountNear({12, 10 + 18, 99, 5}, accent, 40), 80);
    EXPECT_EQ(CountNear({12, 14, 99, 10}, accent, 40), 0);
    o->SetProperty(o->FindProperty("Enabled"), nullptr, GUIData::Bool(false).get());
    Shoot("painter_oscil_off");
    EXPECT_GT(CountNear({10, 10, 102, 42}, accent, 40), 100);
}

TEST_F(PainterPixelTest, TableCellsAndListLines) {
    auto* t = Add("Table", {10, 10, 200, 100});
    rig::SetVec(*t, "TableSize", 1, 3);
    t->SetProperty(t->FindProperty("RowSelected"), nullptr, GUIData::Int(1).get());
    auto* l = Add("List", {10, 130, 200, 100});
    rig::SetText(*l, "AddText", "log line");
    Shoot("painter_table_list");
    // Row 1 is selected and therefore white. It starts at 10 + 14 = 24, and the 150 by 12 area
    // inside it holds 1800 pixels, of which more than 1000 must match.
    EXPECT_GT(CountNear({12, 10 + 15, 150, 12}, 0xFFFFFFFF, 30), 1000);
    EXPECT_TRUE(Near(At(100, 10 + 3), 0xFF000000, 8));
    // The newest line of a list 100 pixels high sits at 83, so its ink is looked for in the last
    // 17 rows.
    EXPECT_GT(CountNear({10, 130 + 83, 200, 17}, 0xFFFFFFFF, 40), 10);
}

}  // namespace
}  // namespace tk
