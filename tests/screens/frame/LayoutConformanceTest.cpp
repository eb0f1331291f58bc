// Every region an installed screen registers is a region of its layout: the
// skin pictures are drawn from the layouts, so a region anywhere else would
// answer the mouse where the picture shows nothing.
#include <string>

#include "ScreensRig.h"
#include "app/diskop/DiskOpScreen.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/Screen.h"
#include "app/gui/ScreenRegistry.h"
#include "app/gui/Widgets.h"
#include "app/diskop/DiskOp.h"
#include "layouts/DialogLayout.h"
#include "layouts/SaveLayout.h"
#include "layouts/ZapLayout.h"

namespace rivtest {
namespace {

bool InLayout(const ScreenLayout& l, const int* r) {
    for (size_t i = 0; i < l.regionCount; ++i) {
        const LayoutRegion& g = l.regions[i];
        const int left = l.originX + g.x, top = l.originY + g.y;
        if (r[0] == left && r[1] == top && r[2] == left + g.w && r[3] == top + g.h) return true;
    }
    return false;
}

std::string Rect(const int* r) {
    return "{" + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ", " + std::to_string(r[2]) + ", " +
           std::to_string(r[3]) + "}";
}

class LayoutConformance : public ScreensRig {
protected:
    // The regions of one registration pass of screen s.
    void ExpectConforms(GScreen& s, const ScreenLayout& layout, const char* what) {
        GWidgets& w = Widgets();
        w.Reset();
        s.DrawBackground();
        w.SetMode(0);
        s.Update();
        for (int i = 0; i < w.RegionCount(); ++i)
            EXPECT_TRUE(InLayout(layout, w.RegionRect(i))) << what << " registers " << Rect(w.RegionRect(i))
                                                           << ", which its layout \"" << layout.name << "\" lacks";
    }
    void ExpectDialogConforms(const ScreenLayout& layout, const char* what) {
        GWidgets& w = Widgets();
        w.Reset();
        w.SetMode(0);
        UpdateDialog();
        EXPECT_GT(w.RegionCount(), 0) << what;
        for (int i = 0; i < w.RegionCount(); ++i)
            EXPECT_TRUE(InLayout(layout, w.RegionRect(i))) << what << " registers " << Rect(w.RegionRect(i));
    }
};

TEST_F(LayoutConformance, EveryInstalledScreenRegistersOnlyItsLayoutsRegions) {
    manager->SetScreen(ScreenId::DiskOp, new GDiskOpBrowserScreen());
    Start();
    size_t count = 0;
    const ScreenRow* rows = GetScreenRows(&count);
    for (size_t i = 0; i < count; ++i) {
        const ScreenRow& row = rows[i];
        GScreen* s = manager->Screen(row.id);
        ASSERT_NE(s, nullptr) << i;
        if (!row.layout) continue;
        // A song wider than every view, so the pattern editor shows its scroll bar too.
        CurrentSong().SetNumChannels(40);
        main->ProcessPending();
        ExpectConforms(*s, *row.layout, row.layout->name);
    }
}

TEST_F(LayoutConformance, EveryDialogKindRegistersItsLayoutsRegions) {
    Start();
    OpenQuestion(kQuitQuestion, ConfirmQuit);
    ExpectDialogConforms(kDialogLayout, "question box");
    CloseDialog();
    links->EditorHostLink()->OpenZapDialog();
    ExpectDialogConforms(kZapLayout, "clearing dialog");
    CloseDialog();
    OpenSaveDialog();
    ExpectDialogConforms(kSaveLayout, "save dialog");
    CloseDialog();
}

}  // namespace
}  // namespace rivtest
