// The graphics start-up and every screen with the program's own default skin
// and data archive, as the build lays them out in the run folder.
#include <sys/stat.h>

#include "GuiRig.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"

namespace rivtest {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class DefaultSkin : public GuiRig {
protected:
    // Missing files skip the test, so a build without a generated skin does not fail here.
    // GTEST_SKIP returns from SetUp before either pack is made, and the later TearDown then only
    // resets two null pointers.
    void SetUp() override {
        GuiRig::SetUp();
        const std::string skin = std::string(RIV_RUN_DIR) + "/Skins/Default.ovs";
        const std::string data = std::string(RIV_RUN_DIR) + "/Orvel.dat";
        if (!Exists(skin) || !Exists(data)) GTEST_SKIP() << "no generated skin in " << RIV_RUN_DIR;
        m_skin = std::make_unique<PackFile>(skin.c_str());
        m_data = std::make_unique<PackFile>(data.c_str());
        ASSERT_TRUE(m_skin->IsOpen());
        ASSERT_TRUE(m_data->IsOpen());
        // The rig gets plain pointers; m_skin and m_data keep ownership, so both must outlive
        // whatever the rig does with the packs.
        m_pDefaultSkinPack = m_skin.get();
        m_pDataPack = m_data.get();
    }
    void TearDown() override {
        // The rig is torn down first, while the packs behind its plain pointers still exist.
        // Resetting them earlier would leave those pointers dangling during the rig's own
        // clean-up.
        GuiRig::TearDown();
        m_skin.reset();
        m_data.reset();
    }
    std::unique_ptr<PackFile> m_skin, m_data;
};

TEST_F(DefaultSkin, EveryScreenFindsItsPictures) {
    StartGraphics();
    EXPECT_GT(video->Record(manager->loadingBitmap)->width, 0);
    EXPECT_GT(video->Record(manager->progressBitmap)->width, 0);
    EXPECT_GT(GetFont(FontId::Std).GlyphOf('A').runCount, 0);
    for (int i = 0; i < kScreenCount; ++i) {
        auto* screen = dynamic_cast<GLayoutScreen*>(manager->screens[i]);
        if (!screen) continue;
        // With one screen visible at a time, a frame exercises that screen's pictures alone, and a
        // failure message names the layout at fault.
        for (int k = 0; k < kScreenCount; ++k) manager->screens[k]->visible = k == i;
        manager->DrawFrame();
        const ScreenLayout* l = screen->Layout();
        ASSERT_NE(l, nullptr) << i;
        const SurfaceRecord* bg = video->Record(int(GetSkinBitmap(screen->BackgroundId(), false)));
        ASSERT_NE(bg, nullptr);
        EXPECT_NE(bg->surface, nullptr) << l->name;
        // Region coordinates come from the layout, so a background of another size would put the
        // drawn buttons away from their clickable areas.
        EXPECT_EQ(bg->width, l->width) << l->name;
        EXPECT_EQ(bg->height, l->height) << l->name;
        const SurfaceRecord* pressed = video->Record(screen->pressedBitmap);
        ASSERT_NE(pressed, nullptr) << l->name;
        EXPECT_NE(pressed->surface, nullptr) << l->name;
    }
    // The question box and its pressed twin.
    AskQuit();
    Frame();
    EXPECT_NE(video->Record(int(GetSkinBitmap(25, false)))->surface, nullptr);
    EXPECT_NE(video->Record(int(GetSkinBitmap(26, false)))->surface, nullptr);
    EXPECT_EQ(Widgets().RegionCount(), 2);
}

}  // namespace
}  // namespace rivtest
