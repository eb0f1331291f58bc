// Every region a screen registers is a region of that screen's layout, so
// the picture the generator drew from the layout is where the mouse acts.
// The placeholders and the disk-op screen the program installs are walked.
#include <gtest/gtest.h>

#include <string>

#include "app/diskop/DiskOpScreen.h"
#include "app/gui/ScreenRegistry.h"
#include "app/gui/Widgets.h"
#include "tests/app/gui/GuiRig.h"

namespace rivtest {
namespace {

class LayoutConformance : public GuiRig {
protected:
    // The regions the screen registered in one frame that its layout does not hold.
    std::string StrayRegions(ScreenId id, int* registered) {
        GLayoutScreen* screen = dynamic_cast<GLayoutScreen*>(manager->Screen(id));
        if (!screen || !screen->Layout()) return "";
        for (int k = 0; k < kScreenCount; ++k) manager->screens[k]->visible = k == SlotOf(id);
        manager->DrawFrame();
        manager->DrawFrame();
        const ScreenLayout& l = *screen->Layout();
        std::string stray;
        *registered = 0;
        GWidgets& w = Widgets();
        for (int i = 0; i < w.RegionCount(); ++i) {
            const int* r = w.RegionRect(i);
            if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0) continue;  // the corner's quit region
            ++*registered;
            bool found = false;
            for (size_t k = 0; k < l.regionCount && !found; ++k) {
                const LayoutRegion& g = l.regions[k];
                found = r[0] == l.originX + g.x && r[1] == l.originY + g.y && r[2] == l.originX + g.x + g.w &&
                        r[3] == l.originY + g.y + g.h;
            }
            if (!found)
                stray += std::string(l.name) + " (" + std::to_string(r[0]) + "," + std::to_string(r[1]) + ")-(" +
                         std::to_string(r[2]) + "," + std::to_string(r[3]) + ") ";
        }
        return stray;
    }
};

TEST_F(LayoutConformance, EveryScreenRegistersOnlyRegionsOfItsLayout) {
    StartGraphics();
    size_t n = 0;
    const ScreenRow* rows = GetScreenRows(&n);
    for (size_t i = 0; i < n; ++i) {
        int registered = 0;
        EXPECT_EQ(StrayRegions(rows[i].id, &registered), "") << SlotOf(rows[i].id);
    }
}

TEST_F(LayoutConformance, TheDiskOpScreenRegistersItsButtonsListAndScrollBarFromItsLayout) {
    manager->SetScreen(ScreenId::DiskOp, new GDiskOpBrowserScreen());
    StartGraphics();
    int registered = 0;
    EXPECT_EQ(StrayRegions(ScreenId::DiskOp, &registered), "");
    // Nine kinds, five actions, folder up, all files, two drives, the two
    // scroll buttons, the scroll bar and the list (the rig has no editor
    // state, so the name field shows "DISABLED" and registers nothing).
    EXPECT_EQ(registered, 9 + 5 + 2 + 2 + 2 + 1 + 1);
}

}  // namespace
}  // namespace rivtest
