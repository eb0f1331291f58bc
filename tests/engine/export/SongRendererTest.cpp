/*
 * Renders small songs to WAV files and checks their length, their samples, the reason the render
 * ended and the files it leaves. RenderRig joins a player to its engine, the song builders supply
 * the music, and SongRenderer::Render takes the player, a base path and options, returning 0 or 1
 * and filling a RenderReport. Expected lengths rest on the rig's rate of 44100: at 125 BPM a tick
 * is 44100 / (125 * 0.4) = 882 frames, and a row of 6 ticks is 5292. With default options the
 * result is one 16-bit stereo mix named after the base path plus ".wav".
 */
#include "engine/export/SongRenderer.h"

#include "engine/files/SongSaver.h"
#include "engine/player/PlayerFrameLink.h"
#include "support/TestSupport.h"
#include "tests/engine/player/PlayerHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/fs/Fs.h"

namespace {

using playertest::C4;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// The player and its engine, joined, with channels and no device.
struct RenderRig {
    SndPlayer player;
    PlayerFrameLink link{player};
    SndEngine& engine = player.GetEngine();
    explicit RenderRig(Song* song) {
        engine.SetSampleRate(44100);
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        engine.ResetAllChannels();
        player.SetSampleRate(44100);
        player.SetSong(song);
    }
};

Song* OneNoteSong() {
    Song* s = playertest::MakeSong(4, 64);
    // The arguments are pattern, channel, row, note and instrument, as the other cells in these
    // tests show. Instrument numbers in cells count from 1, while GetInstrument counts from 0.
    playertest::SetCell(s, 0, 0, 0, C4, 1);
    return s;
}

// Silent for its first 32 rows; its second position plays notes that the
// instrument's new-note action hands to virtual channels, fading slowly.
Song* LateNoteSong() {
    Song* s = playertest::MakeSong(4, 64);
    playertest::SetCell(s, 0, 0, 32, C4, 1);
    Pattern* busy = new Pattern();
    busy->SetNumRows(16);
    s->SetPattern(1, busy);
    s->SetPatternPosLength(2);
    s->SetPatternPosIndex(1, 1);
    // Eight notes, two rows apart on one channel, so that a new note arrives while the one before
    // it still sounds and the new-note action has something to hand over.
    for (int row = 0; row < 16; row += 2) playertest::SetCell(s, 1, 0, row, uint8_t(C4 + row), 1);
    Instrument* ins = s->GetInstrument(0);
    ins->SetNewNoteAction(1);
    ins->SetFadeOut(1);
    // A volume envelope keeps a handed-over note sounding while it fades.
    for (int e = 0; e < kEnvelopesPerKind; ++e) ins->GetEnvelope(kEnvVolume, e)->SetEnabled(true);
    return s;
}

// Plays the song's second position for a while as the live audio would.
void PlayLive(RenderRig& rig) {
    rig.player.JumpToPatternListPos(1);
    rig.player.Play(0);
    // 30 * 1024 = 30720 frames are about 35 ticks of 882. Notes come every 12 ticks, so more than
    // one of them has started by the end.
    for (int block = 0; block < 30; ++block) rig.engine.Render(1024);
}

std::vector<uint8_t> RenderBytes(RenderRig& rig, const rivtest::TempDir& dir, const char* name) {
    // Checked with EXPECT because gtest's ASSERT macros can't be used in a function that returns a
    // value. Render gets the name without its extension and adds ".wav" itself.
    EXPECT_EQ(SongRenderer::Render(rig.player, dir.file(name).c_str(), RenderOptions()), 0);
    return rivtest::ReadFileBytes(dir.file(std::string(name) + ".wav"));
}

bool Exists(const std::string& p) {
    FILE* f = std::fopen(p.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

}  // namespace

// The total is 338688 frames of song plus 5292 of lead, 343980 in all, and the report, the file's
// length and both header sizes must agree on it.
TEST(SongRenderer, MixLengthFollowsTheSongAndTheHeaderItsSize) {
    rivtest::TempDir dir;
    RenderRig rig(OneNoteSong());
    RenderReport report;
    RenderOptions opt;
    ASSERT_EQ(SongRenderer::Render(rig.player, dir.file("song").c_str(), opt, &report), 0);
    EXPECT_EQ(report.end, RenderReport::End::SongEnd);
    auto b = rivtest::ReadFileBytes(dir.file("song.wav"));
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(U32(b, 40), b.size() - 44) << "data size matches the file";
    EXPECT_EQ(U32(b, 4), b.size() - 8) << "riff size matches the file";
    const uint64_t frames = (b.size() - 44) / 4;
    EXPECT_EQ(frames, report.frames);
    // 64 rows x 6 ticks of 882 frames after the play's own first tempo of
    // ticks; the file ends where the first row would begin again.
    const uint64_t song = 64 * 6 * 882, lead = 6 * 882;
    EXPECT_EQ(frames, song + lead);
    EXPECT_FALSE(rig.player.IsPlaying()) << "left stopped";
}

// Renders the same song twice, once by hand in blocks of 1024 and once through SongRenderer, each
// on a new rig so that no state carries over. Only the first 40960 frames are compared; the file
// goes on to the end of the song.
TEST(SongRenderer, MatchesTheLiveRenderBlockForBlock) {
    rivtest::TempDir dir;
    std::vector<int16_t> live;
    {
        RenderRig rig(OneNoteSong());
        rig.player.JumpToPatternListPos(0);
        rig.player.Play(0);
        for (int block = 0; block < 40; ++block) {
            rig.engine.Render(1024);
            const float* bus = rig.engine.GetOutputBus(0);
            // Clamped first, because casting a float outside the range of int16_t is undefined,
            // and then cut toward zero just as the file's samples are.
            for (int i = 0; i < 2048; ++i) live.push_back(int16_t(std::max(-32768.0f, std::min(32767.0f, bus[i]))));
        }
    }
    RenderRig rig(OneNoteSong());
    RenderOptions opt;
    ASSERT_EQ(SongRenderer::Render(rig.player, dir.file("m").c_str(), opt), 0);
    auto b = rivtest::ReadFileBytes(dir.file("m.wav"));
    ASSERT_GE(b.size(), 44 + live.size() * 2);
    // Mismatches are counted instead of checked one by one, so a failure gives one number and not
    // thousands of messages. The count of nonzero samples is needed because two silent outputs
    // would agree as well.
    size_t differ = 0, sounding = 0;
    for (size_t i = 0; i < live.size(); ++i) {
        int16_t v = int16_t(b[44 + 2 * i] | b[44 + 2 * i + 1] << 8);
        if (v != live[i]) ++differ;
        if (v != 0) ++sounding;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(sounding, 1000u) << "the note is heard";
}

// A render must not depend on what the player did earlier. A fresh rig gives the reference bytes,
// and each case then disturbs another rig before rendering an equal song. The long silent opening
// matters: a virtual channel left sounding would be heard there.
TEST(SongRenderer, StartsFromSilenceWhateverPlayedBefore) {
    rivtest::TempDir dir;
    std::vector<uint8_t> fresh;
    {
        RenderRig rig(LateNoteSong());
        fresh = RenderBytes(rig, dir, "fresh");
    }
    ASSERT_GT(fresh.size(), 44u + 4 * 44100u);
    // The first 32 rows (32 x 6 ticks of 882 frames) are silent in a fresh render.
    for (size_t i = 44; i < 44 + 4 * 30 * 6 * 882; ++i) ASSERT_EQ(fresh[i], 0) << "byte " << i;

    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas convert to because they capture nothing. It
        // also lets the loop below recognise the first case by comparing pointers.
        void (*before)(RenderRig&);
    } cases[] = {
        {"after live playback", [](RenderRig& rig) { PlayLive(rig); }},
        {"after a song change with no tick between",
         [](RenderRig& rig) {
             PlayLive(rig);
             rig.player.SetSong(LateNoteSong());
         }},
        {"after a song change while stopped",
         [](RenderRig& rig) {
             PlayLive(rig);
             rig.player.Stop(0, 0);
             rig.player.SetSong(LateNoteSong());
         }},
    };
    for (const Case& c : cases) {
        RenderRig rig(LateNoteSong());
        c.before(rig);
        // Shows that playing live really left virtual channels sounding; otherwise equal files
        // would prove nothing. It is asserted for the first case only, as the others go on to
        // change the song.
        bool virtualSounds = false;
        for (int i = 0; i < rig.engine.GetVirtualChannelCount(); ++i)
            virtualSounds |= rig.engine.GetVirtualChannel(i)->m_bSounding != 0;
        if (c.before == cases[0].before) {
            EXPECT_TRUE(virtualSounds) << "the live notes reach virtual channels";
        }
        // The changed songs come from the same builder, so the one reference serves every case,
        // header included.
        EXPECT_EQ(RenderBytes(rig, dir, "after"), fresh) << c.what;
    }
}

// A song that jumps back forever must still give a finished file: Render returns 0 and the report
// says Revisit with a message. Running off the end of the order list is told apart from this and
// reported as SongEnd.
TEST(SongRenderer, LoopingSongsEnd) {
    struct Case {
        const char* what;
        int length;
        int jumpRow;
        uint8_t jumpTo;
    } cases[] = {
        {"jump back to an earlier position", 2, 10, 0},
        {"jump to the position itself", 1, 10, 0},
        {"a row that jumps to itself", 1, 0, 0},
    };
    for (const Case& c : cases) {
        rivtest::TempDir dir;
        Song* s = OneNoteSong();
        s->SetPatternPosLength(uint32_t(c.length));  // every position plays pattern 0
        // Only the last position jumps, mid-pattern, so the order list never wraps.
        Pattern* last = new Pattern();
        s->SetPattern(1, last);
        s->SetPatternPosIndex(uint16_t(c.length - 1), 1);
        // Effect 0x0B jumps to the position in its parameter. With a length of 2, position 0 plays
        // pattern 0, then position 1 reaches row 10 and returns to position 0. With a length of 1
        // the only position plays this pattern and jumps to itself.
        playertest::SetCell(s, 1, 1, c.jumpRow, kNoteEmpty, 0, kVolumeEmpty, 0x0B, c.jumpTo);
        RenderRig rig(s);
        RenderReport report;
        EXPECT_EQ(SongRenderer::Render(rig.player, dir.file("loop").c_str(), RenderOptions(), &report), 0) << c.what;
        EXPECT_EQ(report.end, RenderReport::End::Revisit) << c.what;
        EXPECT_FALSE(report.message.empty());
        EXPECT_LT(report.frames, uint64_t(44100) * 300) << c.what << ": stops at the loop, not at the time limit";
    }
}

// A pattern loop goes back over rows already played, yet the song does end, so a render that took
// any repeated row for an endless loop would stop early. The fast cases add rows so short that one
// block holds several.
TEST(SongRenderer, PatternLoopsAndFastRowsAreNotEndlessLoops) {
    struct Case {
        const char* what;
        uint8_t tempo;
        uint16_t bpm;
        bool loop;
    } cases[] = {
        {"a pattern loop plays its repeats, then the song ends", 6, 125, true},
        {"rows of one tick at 255 BPM, several in a block", 1, 255, false},
        {"a pattern loop at one tick a row", 1, 255, true},
    };
    for (const Case& c : cases) {
        rivtest::TempDir dir;
        Song* s = OneNoteSong();
        s->SetTempo(c.tempo);
        s->SetBpm(c.bpm);
        if (c.loop) {
            // Effect 0x0E with 0x60 marks where the loop starts, at row 4, and with 0x63 at row 8
            // asks for three repeats.
            playertest::SetCell(s, 0, 1, 4, kNoteEmpty, 0, kVolumeEmpty, 0x0E, 0x60);
            playertest::SetCell(s, 0, 1, 8, kNoteEmpty, 0, kVolumeEmpty, 0x0E, 0x63);
        }
        RenderRig rig(s);
        RenderReport report;
        ASSERT_EQ(SongRenderer::Render(rig.player, dir.file("l").c_str(), RenderOptions(), &report), 0) << c.what;
        EXPECT_EQ(report.end, RenderReport::End::SongEnd) << c.what;
        // At 255 BPM a tick is 44100 / 102, cut to 432 frames, so with one tick a row a block of
        // 1024 spans more than two rows.
        const uint64_t rowFrames = uint64_t(c.tempo) * uint64_t(44100 / (c.bpm * 0.4));
        // Three repeats counted at four rows each give 64 + 12 = 76. This is a lower bound, which
        // is why the check below is "at least".
        const uint64_t rows = 64 + (c.loop ? 3 * 4 : 0);
        EXPECT_GE(report.frames, rows * rowFrames) << c.what << ": every row and repeat is rendered";
    }
}

TEST(SongRenderer, EveryRevisitIsFoundWhateverTheBlock) {
    // 255 BPM and one tick a row: the first position's last row jumps back to its
    // own row 3, inside a block; the render stops at the first return.
    rivtest::TempDir dir;
    Song* s = OneNoteSong();
    s->SetTempo(1);
    s->SetBpm(255);
    s->SetPatternPosLength(2);
    s->SetPattern(1, new Pattern());
    s->SetPatternPosIndex(0, 1);
    // Two effects on the same row act together: 0x0B picks position 0 and 0x0D picks row 3 there.
    // They sit on separate channels because a cell holds one effect.
    playertest::SetCell(s, 1, 1, 63, kNoteEmpty, 0, kVolumeEmpty, 0x0B, 0);
    playertest::SetCell(s, 1, 2, 63, kNoteEmpty, 0, kVolumeEmpty, 0x0D, 0x03);
    RenderRig rig(s);
    RenderReport report;
    ASSERT_EQ(SongRenderer::Render(rig.player, dir.file("r").c_str(), RenderOptions(), &report), 0);
    EXPECT_EQ(report.end, RenderReport::End::Revisit);
    const uint64_t rowFrames = uint64_t(44100 / (255 * 0.4));
    // With rows of 432 frames the limit is 66 * 432 + 2048 = 30560. A second pass over rows 3 to
    // 63 would add 61 * 432 = 26352 to the first 27648 and go well past it.
    EXPECT_LE(report.frames, (64 + 2) * rowFrames + 2 * 1024) << "no second pass";
}

TEST(SongRenderer, StemsOfAKnownRouting) {
    rivtest::TempDir dir;
    Song* s = OneNoteSong();
    Instrument* ins = s->GetInstrument(0);
    ins->SetGroupOutputOn(true);
    // Output groups count from 0 here and from 1 in file names, so group 2 becomes Master03.
    ins->SetOutputGroup(2);
    RenderRig rig(s);
    RenderOptions opt;
    opt.stems = 1;
    RenderReport report;
    ASSERT_EQ(SongRenderer::Render(rig.player, dir.file("st").c_str(), opt, &report), 0);
    EXPECT_TRUE(Exists(dir.file("st_Master03.wav")));
    EXPECT_FALSE(Exists(dir.file("st_Master01.wav")));
    for (const char* n : {"st_SubGroup01.wav", "st_SubGroup02.wav", "st_SubGroup03.wav", "st_SubGroup04.wav",
                          "st_Instr001.wav"})
        EXPECT_TRUE(Exists(dir.file(n))) << n;
    EXPECT_FALSE(Exists(dir.file("st_Instr002.wav")));
    EXPECT_FALSE(Exists(dir.file("st_Effect01.wav")));
    EXPECT_FALSE(Exists(dir.file("st.wav")));
    // One master, four sub-groups and one instrument. The sub-groups get files although the test
    // routes nothing to them, while the unused Master01 gets none.
    EXPECT_EQ(report.files, 6);
    // The instrument's stem carries the note.
    auto b = rivtest::ReadFileBytes(dir.file("st_Instr001.wav"));
    size_t sounding = 0;
    // A sample counts as sounding when either of its two bytes is nonzero.
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        if (b[i] || b[i + 1]) ++sounding;
    EXPECT_GT(sounding, 1000u);
}

// Each file of a render replaces its old one only when written whole: on a
// full disk every file that was there stays, none is half written, and the
// report names the first that failed with the system's reason.
TEST(SongRenderer, ARenderThatRunsOutOfRoomKeepsEveryOldFile) {
    rivtest::TempDir dir;
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (bool stems : {false, true}) {
        SCOPED_TRACE(stems ? "stems" : "mix");
        RenderRig rig(OneNoteSong());
        RenderOptions opt;
        opt.stems = stems ? 1 : 0;
        const std::string base = dir.file(stems ? "st" : "mx");
        // Files tells beforehand which paths Render will write, and in what order; the check on
        // failedFile below relies on the first entry being the first to fail.
        const std::vector<RenderFile> files = SongRenderer::Files(rig.player, base.c_str(), opt);
        ASSERT_GE(files.size(), stems ? 5u : 1u) << "the sub-groups and the instrument, or the mix";
        for (const RenderFile& f : files) ASSERT_TRUE(rivtest::WriteFileBytes(f.path, old));
        RenderReport report;
        int result = 0;
        // The mix of this song takes about 1.4 MB, far over 64 KiB, so the write fails with EFBIG,
        // the system's error for passing the file-size limit.
        ASSERT_TRUE(rivtest::WithFileSizeLimit(64 * 1024, [&] {
            result = SongRenderer::Render(rig.player, base.c_str(), opt, &report);
        }));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(report.failedFile, files[0].path);
        EXPECT_EQ(report.error, EFBIG);
        EXPECT_EQ(report.files, 0);
        for (const RenderFile& f : files) EXPECT_EQ(rivtest::ReadFileBytes(f.path), old) << f.path;
    }
    // Temporary names begin with a dot, so only such names are listed. The folder entries "." and
    // ".." match too and are dropped next.
    std::vector<plat::DirMatch> left = plat::ListDir(dir.path() + "/.*");
    left.erase(std::remove_if(left.begin(), left.end(), [](const plat::DirMatch& m) { return m.isDirectory; }),
               left.end());
    EXPECT_TRUE(left.empty()) << "no temporary file is left";
}

// A mix that can't be created gives 1 and End::NoFile, and the same rig then renders normally.
// SaveFile is handed the full name with its extension, and the file appears under exactly that
// name, without a second ".wav".
TEST(SongRenderer, UncreatableMixFailsAndTheDispatcherRendersKindSix) {
    RenderRig rig(OneNoteSong());
    RenderReport report;
    EXPECT_EQ(SongRenderer::Render(rig.player, "/nonexistent/dir/x", RenderOptions(), &report), 1);
    EXPECT_EQ(report.end, RenderReport::End::NoFile);

    rivtest::TempDir dir;
    SongSaveOptions options;
    options.player = &rig.player;
    options.renderBits = 8;
    EXPECT_EQ(SongSaver().SaveFile(dir.file("tune.wav").c_str(), kSaveRender, rig.player.GetSong(), &options), 0);
    auto b = rivtest::ReadFileBytes(dir.file("tune.wav"));
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(b[34], 8) << "8-bit render";
    // The first sample is silent because the lead of one row comes before the first note.
    EXPECT_EQ(b[44], 128) << "8-bit silence is 128";
}
