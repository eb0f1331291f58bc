// The save dialog in a running program: opened from the disk-op screen's
// Save, its format, bits and rate buttons choose, and its Save writes the
// song as .ovm, .xm, .mod or a WAV render; Cancel writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "layouts/DiskOpLayout.h"
#include "layouts/SaveLayout.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;

int g_frame = 0;

void Click(int start, const ScreenLayout& layout, const LayoutRegion& r) {
    const int x = layout.originX + r.x + r.w / 2, y = layout.originY + r.y + r.h / 2;
    if (g_frame == start) m_pInput->SetMouseState(x, y, true, false);
    if (g_frame == start + 2) m_pInput->SetMouseState(x, y, false, false);
}

// One save: the disk-op's Save opens the dialog, a format is chosen, then Save (or Cancel).
void SaveAs(int start, const char* name, SaveRegion format, SaveRegion button) {
    if (g_frame == start) std::strcpy(m_pMain->songFileName, name);
    Click(start + 1, kDiskOpLayout, RegionAt(kDiskOpLayout, DiskOpRegion::Save));
    if (g_frame == start + 5)
        std::fprintf(stderr, "%s dialog %d kind %d\n", name, m_pScreenManager->IsVisible(ScreenId::Dialog),
                     int(GetDialogState().dialogKind));
    Click(start + 6, kSaveLayout, RegionAt(kSaveLayout, format));
    Click(start + 10, kSaveLayout, RegionAt(kSaveLayout, button));
}

void SaveEachFormat() {
    ++g_frame;
    if (g_frame == 3) m_pScreenManager->OpenScreen(ScreenId::DiskOp);
    SaveAs(10, "tune", SaveRegion::XmToggle, SaveRegion::Save);
    SaveAs(30, "tune", SaveRegion::ModToggle, SaveRegion::Save);
    SaveAs(50, "tune", SaveRegion::SongToggle, SaveRegion::Save);
    if (g_frame == 69) SaveChoices().renderRate = 8000;
    Click(70, kSaveLayout, RegionAt(kSaveLayout, SaveRegion::RateDown));  // no dialog: nothing happens
    SaveAs(80, "tune", SaveRegion::WavToggle, SaveRegion::Save);
    SaveAs(100, "other", SaveRegion::XmToggle, SaveRegion::Cancel);
    if (g_frame == 118) {
        const SaveDialogChoices& c = SaveChoices();
        std::fprintf(stderr, "format %d bits %u rate %u dialog %d\n", int(c.format), unsigned(c.renderBits),
                     unsigned(c.renderRate), m_pScreenManager->IsVisible(ScreenId::Dialog));
    }
    if (g_frame == 120) m_pMain->quit = 1;
}

TEST(SaveDialog, SavesEachFormatFromTheDiskOpScreen) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] {
        SetExitPause(0);
        SetFrameHook(SaveEachFormat);
        return WinMain(nullptr, nullptr, "", 1);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("tune dialog 1 kind 3\n"), std::string::npos) << r.err;
    for (const char* name : {"tune.xm", "tune.mod", "tune.ovm", "tune.wav"}) {
        EXPECT_TRUE(rivtest::Exists(dir.file(name))) << name << "\n" << r.err;
        EXPECT_GT(rivtest::ReadFileBytes(dir.file(name)).size(), 16u) << name;
    }
    EXPECT_FALSE(rivtest::Exists(dir.file("other.xm")));
    EXPECT_FALSE(rivtest::Exists(dir.file("tune")));  // the render leaves no file under its base name
    EXPECT_NE(r.err.find("format 1 bits 16 rate 8000 dialog 0\n"), std::string::npos) << r.err;
}

}  // namespace
