// A WAV render saved from the save dialog of a running program ends at the
// song's end: the mixed file and every stem hold exactly the frames up to the
// tick where the song would begin again, and its empty last rows are silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "layouts/DiskOpLayout.h"
#include "layouts/SaveLayout.h"
#include "tests/app/shell/ShellRig.h"
#include "tests/engine/player/PlayerHarness.h"

namespace {

using rivtest::TempDir;

// Two patterns of 64 rows at 134 BPM and 4 ticks a row. A tick is
// trunc(44100 / (134 x 0.4)) = 822 frames; the first row begins one row after
// play, so the 128 rows end where the first would begin again.
constexpr uint64_t kRowFrames = 4 * 822;
constexpr uint64_t kSongEndFrame = (1 + 128) * kRowFrames;
// The last note (second pattern, row 0) has died out long before these rows.
constexpr uint64_t kSilentTailFrames = 48 * kRowFrames;

int g_frame = 0;

Song* TwoPatternSong() {
    Song* s = playertest::MakeSong(4, 64);
    s->SetInstrument(0, playertest::MakeInstrument(100, false));
    s->SetBpm(134);
    s->SetTempo(4);
    s->SetPattern(1, new Pattern());
    s->SetPatternPosLength(2);
    s->SetPatternPosIndex(1, 1);
    // The first row sounds, so a file that runs past the end would hear it.
    playertest::SetCell(s, 0, 0, 0, playertest::C4, 1);
    playertest::SetCell(s, 0, 1, 32, playertest::C4, 1);
    playertest::SetCell(s, 1, 0, 0, playertest::C4, 1);
    return s;
}

// The disk-op's Save opens the dialog; WAV (and the stems switch) are chosen, then Save.
void RenderAs(int start, const char* name, bool stems) {
    if (g_frame == start) std::strcpy(m_pMain->songFileName, name);
    rivtest::ClickRegion(g_frame, start + 1, kDiskOpLayout, RegionAt(kDiskOpLayout, DiskOpRegion::Save));
    rivtest::ClickRegion(g_frame, start + 5, kSaveLayout, RegionAt(kSaveLayout, SaveRegion::WavToggle));
    if (stems) rivtest::ClickRegion(g_frame, start + 9, kSaveLayout, RegionAt(kSaveLayout, SaveRegion::SeparateFiles));
    rivtest::ClickRegion(g_frame, start + 13, kSaveLayout, RegionAt(kSaveLayout, SaveRegion::Save));
}

void RenderMixAndStems() {
    ++g_frame;
    if (g_frame == 3) m_pMain->SetPendingSong(TwoPatternSong(), "tune", false);
    if (g_frame == 6) m_pScreenManager->OpenScreen(ScreenId::DiskOp);
    RenderAs(10, "mix", false);
    RenderAs(40, "part", true);
    if (g_frame == 70) m_pMain->quit = 1;
}

struct WavData {
    uint64_t frames = 0;
    std::vector<int16_t> values;
};

WavData ReadWav16(const std::string& path) {
    const std::vector<uint8_t> b = rivtest::ReadFileBytes(path);
    WavData w;
    if (b.size() < 44) return w;
    for (size_t i = 44; i + 1 < b.size(); i += 2) w.values.push_back(int16_t(b[i] | b[i + 1] << 8));
    w.frames = w.values.size() / 2;
    return w;
}

bool SilentFrom(const WavData& w, uint64_t frame) {
    for (size_t i = size_t(2 * frame); i < w.values.size(); ++i)
        if (w.values[i] != 0) return false;
    return true;
}

TEST(RenderEnd, MixAndStemsEndSilentAtTheSongsEnd) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r =
        rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(RenderMixAndStems); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("Can't"), std::string::npos) << r.err;

    const WavData mix = ReadWav16(dir.file("mix.wav"));
    EXPECT_EQ(mix.frames, kSongEndFrame) << "the mix ends where the first row would begin again";
    size_t sounding = 0;
    for (int16_t v : mix.values) sounding += v != 0;
    EXPECT_GT(sounding, 1000u) << "the notes are heard";
    EXPECT_TRUE(SilentFrom(mix, kSongEndFrame - kSilentTailFrames)) << "the empty last rows stay silent";

    for (const char* stem : {"part_SubGroup01.wav", "part_SubGroup02.wav", "part_SubGroup03.wav",
                             "part_SubGroup04.wav", "part_Instr001.wav"}) {
        const WavData w = ReadWav16(dir.file(stem));
        EXPECT_EQ(w.frames, kSongEndFrame) << stem;
        EXPECT_TRUE(SilentFrom(w, kSongEndFrame - kSilentTailFrames)) << stem;
    }
    EXPECT_GT(ReadWav16(dir.file("part_Instr001.wav")).values.size(), 0u);
}

}  // namespace
