// Right clicks on the instrument list panel of a running program: without
// Ctrl the row is selected and its instrument made and named; with Ctrl held
// the row is not selected and the current instrument is made and named.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/shell/AppGlobals.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/InsListLayout.h"
#include "tests/screens/program/ProgramRig.h"

namespace {

using rivtest::TempDir;

constexpr int kCurrent = 3;      // the current instrument before the click
constexpr int kClickedRow = 5;   // instrument 6 of block 0
bool g_ctrl = false;
int g_frame = 0;

// Which of the first eight slots hold an instrument, as "3 6".
std::string Made(const Song& song) {
    std::string out;
    for (int i = 0; i < 8; ++i)
        if (song.GetInstrument(i)) out += (out.empty() ? "" : " ") + std::to_string(i + 1);
    return out.empty() ? "none" : out;
}

int NameEdited(const Song& song) {
    for (int i = 0; i < 8; ++i)
        if (const Instrument* ins = song.GetInstrument(i))
            if (EditedText() == ins->m_szName) return i + 1;
    return 0;
}

void RightClickARow() {
    ++g_frame;
    GMain& main = *m_pMain;
    if (g_frame == 3) main.curInstrumentNext = kCurrent;
    if (g_frame == 5 && g_ctrl) rivtest::PushKey(SDL_SCANCODE_LCTRL, true);
    const LayoutRegion& list = RegionAt(kInsListLayout, InsListRegion::ListArea);
    const int rowY = kInsListLayout.originY + list.y + 15 * kClickedRow + 7;
    rivtest::ClickAt(g_frame, 8, kInsListLayout.originX + list.x + 40, rowY, true);
    if (g_frame == 13) {
        const Song& song = *m_pSndPlayer->GetSong();
        std::fprintf(stderr, "current %u made %s naming %d\n", unsigned(main.GetCurInstrument()), Made(song).c_str(),
                     NameEdited(song));
    }
    if (g_frame == 14 && g_ctrl) rivtest::PushKey(SDL_SCANCODE_LCTRL, false);
    if (g_frame == 16) main.quit = 1;
}

TEST(InsListClick, RightClickMakesAndNamesTheCurrentInstrument) {
    struct Case {
        const char* name;
        bool ctrl;
        const char* expected;
    };
    const Case cases[] = {
        {"right click", false, "current 6 made 6 naming 6"},
        {"Ctrl + right click", true, "current 3 made 3 naming 3"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        rivtest::LayOut(dir.path(), rivtest::kAll);
        g_ctrl = c.ctrl;
        const rivtest::ChildResult r = rivtest::RunProgramIn(dir, RightClickARow);
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.name << "\n" << r.err;
    }
}

}  // namespace
