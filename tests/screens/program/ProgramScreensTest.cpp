// The screens inside the running program, started as its entry starts it:
// a column button opens the mixer's placeholder and lights, a second press
// brings the pattern editor back, and the Quit button asks first.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/editor/GMain.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/video/Video.h"
#include "layouts/OpLeftLayout.h"
#include "layouts/OpRightLayout.h"
#include "tests/screens/program/ProgramRig.h"

namespace {

// Counts hook calls in the child, one per frame; each step and click below is scheduled against
// it.
int g_frame = 0;
// Colour at the centre of the Mixer button while the mixer is still closed. Report calls the
// button lit when the pixel differs from this, so it has to be sampled before the first click.
uint32_t g_unlit = 0;

template <typename RegionName>
void Centre(const ScreenLayout& l, RegionName name, int* x, int* y) {
    const LayoutRegion& r = RegionAt(l, name);
    *x = l.originX + r.x + r.w / 2;
    *y = l.originY + r.y + r.h / 2;
}

// Gives 0 when the video object is of another type or has no back buffer. Both samples would then
// be equal and the button would read as unlit, failing the "lit 1" expectation.
uint32_t PixelAt(int x, int y) {
    auto* video = dynamic_cast<GVideoDDraw*>(m_pVideo);
    return video && video->BackBuffer() ? video->BackBuffer()->GetPixel(x, y) : 0;
}

void Report(const char* what) {
    int mx = 0, my = 0;
    Centre(kOpLeftLayout, OpLeftRegion::Mixer, &mx, &my);
    const char* q = GetDialogState().questionText;
    std::fprintf(stderr, "%s mixer %d pattern %d lit %d dialog %d question [%s]\n", what,
                 int(m_pScreenManager->IsVisible(ScreenId::Mixer)), int(m_pScreenManager->IsVisible(ScreenId::Pattern)),
                 int(PixelAt(mx, my) != g_unlit), int(m_pScreenManager->IsVisible(ScreenId::Dialog)), q ? q : "");
}

// Presses at frame n and releases at n + 2.
void ClickAt(int start, int x, int y) { rivtest::ClickAt(g_frame, start, x, y); }

// ClickAt is called on every frame, outside any frame test, because it picks out its own press and
// release frames. Each report comes six frames after its press, for example press at 10, release
// at 12, report at 16.
void DriveTheColumns() {
    ++g_frame;
    int mx = 0, my = 0, qx = 0, qy = 0;
    Centre(kOpLeftLayout, OpLeftRegion::Mixer, &mx, &my);
    Centre(kOpRightLayout, OpRightRegion::Quit, &qx, &qy);
    if (g_frame == 8) g_unlit = PixelAt(mx, my);
    ClickAt(10, mx, my);
    if (g_frame == 16) Report("opened");
    ClickAt(20, mx, my);
    if (g_frame == 26) Report("closed");
    ClickAt(30, qx, qy);
    if (g_frame == 36) Report("quit");
    // The Quit button has only raised the question by now, so the hook ends the run itself.
    if (g_frame == 40) m_pMain->quit = 1;
}

TEST(ProgramScreens, ColumnButtonsOpenLightAndCloseTheMixerAndQuitAsks) {
    rivtest::TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r = rivtest::RunProgramIn(dir, DriveTheColumns);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("opened mixer 1 pattern 0 lit 1 dialog 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("closed mixer 0 pattern 1 lit 0 dialog 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("quit mixer 0 pattern 1 lit 0 dialog 1 question [           Gotta go??]"), std::string::npos)
        << r.err;
}

}  // namespace
