// The rig itself: the program's screens are installed, the editor state is
// real, the text recorder sees what the fonts draw and nothing when it is off.
#include <cstdlib>
#include <fstream>

#include "ScreensRig.h"
#include "app/gui/EditorScreens.h"
#include "app/gui/ScreenRegistry.h"
#include "engine/mixer/SndEngine.h"

namespace rivtest {
namespace {

using ScreensRigTest = ScreensRig;

TEST_F(ScreensRigTest, StartsWithTheEditorAreaTheColumnsAndASilentPlayer) {
    Start();
    EXPECT_TRUE(manager->IsVisible(ScreenId::Pattern));
    EXPECT_TRUE(manager->IsVisible(ScreenId::Transport));
    EXPECT_TRUE(manager->IsVisible(ScreenId::Menu));
    EXPECT_EQ(main->GetCurPattern(), sndPlayer->GetCurrentPattern());
    EXPECT_FALSE(sndPlayer->IsPlaying());
    Render(4096);  // by hand: the driver takes nothing, the engine still runs
}

TEST_F(ScreensRigTest, TheRecorderIsOffUnlessInstalled) {
    Start();
    GFont::SetTextRecorder(nullptr);
    int calls = 0;
    static int* s_calls = nullptr;
    s_calls = &calls;
    GetFont(FontId::Std).DrawText(10, 10, "nobody sees this");
    EXPECT_EQ(calls, 0);
    GFont::SetTextRecorder([](const GFont&, int, int, const char*, size_t, uint32_t) { ++*s_calls; });
    GetFont(FontId::Std).DrawText(10, 10, "seen");
    EXPECT_EQ(calls, 1);
    GetFont(FontId::Std).SetDisabled(true);
    GetFont(FontId::Std).DrawText(10, 10, "disabled fonts draw and record nothing");
    GetFont(FontId::Std).SetDisabled(false);
    EXPECT_EQ(calls, 1);
}

TEST_F(ScreensRigTest, ShotsGoWhereTheVariableSays) {
    Start();
    TempDir dir;
    setenv("RIV_TEST_SHOT_DIR", dir.path().c_str(), 1);
    Shot("frame");
    unsetenv("RIV_TEST_SHOT_DIR");
    std::ifstream in(dir.file("frame.tga"), std::ios::binary);
    in.seekg(0, std::ios::end);
    EXPECT_EQ(size_t(in.tellg()), size_t(18 + 800 * 600 * 3));
}

}  // namespace
}  // namespace rivtest
