// The configuration screen's amplification and latency steppers in a running
// program: what they show, what they store, what " Save " writes, and what a
// later start with another driver makes of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/config/GConfig.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "layouts/ConfigLayout.h"
#include "tests/screens/program/ProgramRig.h"

namespace {

using rivtest::TempDir;

// The settings file of a laid-out folder with its sound options replaced.
void SetSound(const TempDir& dir, ModeSetting mode, float amplification, int32_t latency) {
    GConfig c;
    const std::string cfg = dir.file("Orvel.cfg"), keys = dir.file("Keyb.cfg");
    ASSERT_EQ(c.LoadAll(cfg.c_str(), keys.c_str()), 0);
    c.MODE = mode;
    c.AMPLIFICATION = amplification;
    c.LATENCY = latency;
    ASSERT_EQ(c.SaveAll(cfg.c_str(), keys.c_str()), 0);
}

struct SoundSettings {
    float amplification;
    int32_t latency;
};

SoundSettings Saved(const TempDir& dir) {
    GConfig c;
    EXPECT_EQ(c.LoadAll(dir.file("Orvel.cfg").c_str(), dir.file("Keyb.cfg").c_str()), 0);
    return {c.AMPLIFICATION, c.LATENCY};
}

// What the child does: open the screen, press one button a number of times,
// report the two fields, press " Save ", quit.
ConfigRegion g_press = ConfigRegion::LatencyUp;
int g_presses = 0;
int g_frame = 0;
constexpr int kFirstPress = 8, kPressFrames = 5;

std::string Field(const std::vector<rivtest::ShownText>& texts, ConfigRegion field) {
    const std::vector<std::string> in = rivtest::TextsIn(texts, kConfigLayout, RegionAt(kConfigLayout, field));
    return in.empty() ? "-" : in.front();
}

void StepAndSave() {
    ++g_frame;
    if (g_frame == 3) {
        m_pScreenManager->OpenScreen(ScreenId::Config);
        rivtest::RecordShownTexts();
    }
    for (int i = 0; i < g_presses; ++i)
        rivtest::ClickRegion(g_frame, kFirstPress + kPressFrames * i, kConfigLayout, RegionAt(kConfigLayout, g_press));
    const int shown = kFirstPress + kPressFrames * g_presses + 2;
    if (g_frame == shown - 1) rivtest::TakeShownTexts();
    if (g_frame == shown) {
        const std::vector<rivtest::ShownText> texts = rivtest::TakeShownTexts();
        std::fprintf(stderr, "shows [%s] [%s] holds %.6f %d\n", Field(texts, ConfigRegion::Amplification).c_str(),
                     Field(texts, ConfigRegion::Latency).c_str(), double(m_pConfig->AMPLIFICATION),
                     int(m_pConfig->LATENCY));
    }
    rivtest::ClickRegion(g_frame, shown + 1, kConfigLayout, RegionAt(kConfigLayout, ConfigRegion::Save));
    if (g_frame == shown + 6) m_pMain->quit = 1;
}

struct StepCase {
    const char* name;
    ModeSetting mode;
    float amplification;
    int32_t latency;
    ConfigRegion press;
    int presses;
    const char* shows;     // the two fields after the presses
    float holds;           // AMPLIFICATION then, within a driver's step
    int32_t saved;         // LATENCY in the saved file
};

constexpr float kDriverStep = 1.0f / 65535.0f;  // Wave Out volume steps

const StepCase kStepCases[] = {
    {"amplification + adds a hundredth", ModeSetting::WaveOut, 0.505f, 100, ConfigRegion::AmplificationUp, 1,
     "[051 %] [100 ms]", 0.515f, 100},
    {"amplification shows whole percent, truncated", ModeSetting::WaveOut, 0.507f, 100,
     ConfigRegion::AmplificationUp, 0, "[050 %] [100 ms]", 0.507f, 100},
    {"amplification + stops at 1.0", ModeSetting::WaveOut, 0.995f, 100, ConfigRegion::AmplificationUp, 1,
     "[100 %] [100 ms]", 1.0f, 100},
    {"amplification - stops at 0", ModeSetting::WaveOut, 0.004f, 100, ConfigRegion::AmplificationDown, 1,
     "[000 %] [100 ms]", 0.0f, 100},
    {"latency + on a sound card", ModeSetting::WaveOut, 0.8f, 100, ConfigRegion::LatencyUp, 3,
     "[080 %] [103 ms]", 0.8f, 103},
    {"latency - stops at 2 ms", ModeSetting::WaveOut, 0.8f, 3, ConfigRegion::LatencyDown, 2, "[080 %] [002 ms]",
     0.8f, 2},
    // The disk writer has a fixed buffer and takes no latency: the setting
    // for the next start stays as it was.
    {"latency - with the disk writer", ModeSetting::DiskWriter, 1.0f, 100, ConfigRegion::LatencyDown, 2,
     "[100 %] [5944 ms]", 1.0f, 100},
    {"latency + with the disk writer", ModeSetting::DiskWriter, 1.0f, 100, ConfigRegion::LatencyUp, 2,
     "[100 %] [5944 ms]", 1.0f, 100},
    {"latency - without sound", ModeSetting::NoSound, 1.0f, 100, ConfigRegion::LatencyDown, 1, "[100 %] [371 ms]",
     1.0f, 100},
};

TEST(ConfigScreen, SteppersShowStoreAndSave) {
    for (const StepCase& c : kStepCases) {
        TempDir dir;
        rivtest::LayOut(dir.path(), rivtest::kAll);
        SetSound(dir, c.mode, c.amplification, c.latency);
        g_press = c.press;
        g_presses = c.presses;
        const rivtest::ChildResult r = rivtest::RunProgramIn(dir, StepAndSave);
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(std::string("shows ") + c.shows), std::string::npos) << c.name << "\n" << r.err;
        const SoundSettings saved = Saved(dir);
        EXPECT_NEAR(saved.amplification, c.holds, 2 * kDriverStep) << c.name;
        EXPECT_EQ(saved.latency, c.saved) << c.name;
    }
}

TEST(ConfigScreen, LatencySavedWithTheDiskWriterServesTheNextSoundCardStart) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    SetSound(dir, ModeSetting::DiskWriter, 1.0f, 100);
    g_press = ConfigRegion::LatencyDown;
    g_presses = 1;
    rivtest::ChildResult r = rivtest::RunProgramIn(dir, StepAndSave);
    EXPECT_EQ(r.code, 0) << r.err;
    // The next start plays through Wave Out with what was saved.
    const SoundSettings saved = Saved(dir);
    SetSound(dir, ModeSetting::WaveOut, saved.amplification, saved.latency);
    g_presses = 0;
    r = rivtest::RunProgramIn(dir, StepAndSave);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("shows [100 %] [100 ms]"), std::string::npos) << r.err;
}

}  // namespace
