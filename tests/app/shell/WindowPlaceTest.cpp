// The main window opens centred on its display and wholly on it, as the X
// server places it (run on a display when one is given, else skipped).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/editor/GMain.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/shell/Window.h"
#include "platform/display/Display.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;

// Counts hook calls within one run of the program, so the steps below happen at fixed calls and in
// a fixed order.
int g_frame = 0;

void ReportPlace() {
    ++g_frame;
    // Measuring waits for the twentieth call, which gives the X server and window manager time to
    // place the window. The quit comes two calls later, after the report is written.
    if (g_frame == 20) {
        SDL_Window* w = m_pWindow->GetHandle()->Sdl();
        // SDL answers position queries from what it last heard in events, so they are pumped
        // first.
        SDL_PumpEvents();
        int x = 0, y = 0, cw = 0, ch = 0;
        SDL_GetWindowPosition(w, &x, &y);
        SDL_GetWindowSize(w, &cw, &ch);
        SDL_Rect b;
        SDL_GetDisplayUsableBounds(0, &b);
        // The parent test parses this line from stderr with the same format, so both must change
        // together.
        std::fprintf(stderr, "window %d %d %d %d display %d %d %d %d\n", x, y, cw, ch, b.x, b.y, b.w, b.h);
    }
    if (g_frame == 22) m_pMain->quit = 1;
}

TEST(WindowPlace, OpensCentredAndWhollyOnTheDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {{"SDL_VIDEODRIVER", "x11"}}, [] {
        SetExitPause(0);
        SetFrameHook(ReportPlace);
        return WinMain(nullptr, nullptr, "", 1);
    });
    ASSERT_EQ(r.code, 0) << r.err;
    int x = 0, y = 0, w = 0, h = 0, bx = 0, by = 0, bw = 0, bh = 0;
    const size_t at = r.err.find("window ");
    ASSERT_NE(at, std::string::npos) << r.err;
    ASSERT_EQ(std::sscanf(r.err.c_str() + at, "window %d %d %d %d display %d %d %d %d", &x, &y, &w, &h, &bx, &by, &bw,
                          &bh), 8) << r.err;
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // A display smaller than the window cannot hold it whole, so placement is judged only when it
    // fits.
    if (bw >= w && bh >= h) {
        EXPECT_GE(x, bx);
        EXPECT_GE(y, by);
        EXPECT_LE(x + w, bx + bw);
        EXPECT_LE(y + h, by + bh);
        // With usable bounds of 1920 x 1080 at (0, 0) the centre position is (560, 240), so x may
        // lie from 520 to 600.
        EXPECT_LE(std::abs(x - (bx + (bw - w) / 2)), 40) << r.err;
        EXPECT_LE(std::abs(y - (by + (bh - h) / 2)), 40) << r.err;
    }
}

}  // namespace
