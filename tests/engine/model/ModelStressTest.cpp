// Random edit sequences over a small song: whatever the order of edits, clone links
// and deletions, every sample stays readable (ASan) and keeps its loop inside its
// values; and the values the render thread reads while the main thread edits arrive
// whole (TSan).
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "engine/model/Song.h"

namespace {

// Sixteen slots in all, so random picks keep landing on the same samples and edits, links and
// deletions get to meet.
constexpr int kInstr = 4;
constexpr int kSamples = 4;

// The ASSERT in here leaves only this function, so the caller has to look at HasFailure itself to
// stop the run.
void CheckSample(const Sample& s) {
    const float* v = s.GetData();
    uint32_t length = s.GetLength();
    if (!v) {
        EXPECT_EQ(length, 0u);
        return;
    }
    // AcquireBlock adds a reference, so it has to be matched by Release or the block would never
    // be freed.
    SampleBlock* block = s.AcquireBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_LE(length, block->GetCount());
    block->Release();
    // Every value and the guards around them are readable.
    volatile float sum = 0;
    // Length is cast to int because i starts at -2: compared as unsigned, -2 would be huge and the
    // loop would end before its first read. For length 3 it reads v[-2] to v[8]. The volatile sum
    // keeps the reads from being optimised away.
    for (int i = -2; i < int(length) + 6; ++i) sum = sum + v[i];
    uint32_t ch = uint32_t(s.GetChannels());
    EXPECT_LE(s.GetLoopType(), kLoopPingPong);
    EXPECT_LE(s.GetLoopStart(), s.GetLoopEnd());
    EXPECT_LE(s.GetLoopEnd(), length);
    // Loop points count values, not frames, so a stereo loop may start at 2 or 4 but not at 3.
    EXPECT_EQ(s.GetLoopStart() % ch, 0u);
    if (s.GetLoopType() != kLoopNone) {
        EXPECT_LT(s.GetLoopStart(), s.GetLoopEnd());
    }
}

}  // namespace

// The fixed seed lets a failing step be reached again with the same build. Another compiler may
// give another sequence, because the order in which several pick() arguments of one call are
// evaluated is left open.
TEST(ModelStress, RandomEditsKeepEverySampleSafe) {
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    Song song;
    // Every instrument slot is filled first because the steps below use GetInstrument(i) without a
    // null check.
    for (int i = 0; i < kInstr; ++i) song.SetInstrument(uint16_t(i), new Instrument);

    for (int step = 0; step < 4000; ++step) {
        int i = pick(kInstr), s = pick(kSamples);
        Instrument* inst = song.GetInstrument(i);
        Sample* sample = inst->GetSample(s);
        // Of the twelve values, 2 and 3 share the selection edits, 4 and 5 share the clone links,
        // and 11 goes to default.
        switch (pick(12)) {
        case 0: {  // new values
            if (!sample) {
                sample = new Sample;
                inst->SetSample(s, sample, true);
            }
            int channels = 1 + pick(2);
            // Lengths run from 0 to 39, so empty samples and odd counts with two channels both
            // occur.
            std::vector<float> v(size_t(pick(40)));
            for (float& x : v) x = float(pick(65536) - 32768);
            sample->CopyData(v.data(), uint32_t(v.size()), channels);
            sample->FinishData();
            break;
        }
        case 1:  // loop points from anywhere
            if (sample) {
                sample->SetLoopStart(uint32_t(pick(60)));
                // Points up to 59 can lie beyond the values, start may exceed end, and one time in
                // ten the end is the largest uint32_t. The setters take all of it; FinishData has
                // to bring it into range.
                sample->SetLoopEnd(pick(10) == 0 ? 0xFFFFFFFFu : uint32_t(pick(60)));
                sample->SetLoopType(uint8_t(pick(4)));
                sample->FinishData();
            }
            break;
        case 2:
        case 3: {  // a selection edit
            if (!sample) break;
            // Start and end are picked separately, so the selection may be reversed, empty or
            // beyond the values, and one in five is inactive.
            sample->SetSelection(uint32_t(pick(50)), uint32_t(pick(50)), pick(5) != 0);
            uint32_t n = 0;
            int ch = 0;
            switch (pick(6)) {
            case 0: sample->CropToSelection(); break;
            // The cut values belong to the caller. With nothing cut the result is null, which
            // delete[] accepts.
            case 1: delete[] sample->CutSelection(&n, &ch); break;
            case 2: {
                float* copy = sample->CopySelection(&n, &ch);
                if (copy) sample->PasteAtSelection(copy, n, ch);
                delete[] copy;
                break;
            }
            case 3: sample->DeleteSelection(); break;
            case 4: sample->ToggleSign(); break;
            default: {
                // Five values are an odd count, so with two channels the last frame is incomplete;
                // the channel count may also differ from the sample's.
                float v[5] = {1, 2, 3, 4, 5};
                sample->PasteAtSelection(v, 5, 1 + pick(2));
                break;
            }
            }
            break;
        }
        case 4:
        case 5: {  // make it a clone of some other slot, present or not
            if (!sample) {
                sample = new Sample;
                inst->SetSample(s, sample, true);
            }
            sample->SetCloneLink(nullptr, 0, 0);
            // The picks include 4, one past the last slot filled here, so some links name a source
            // that does not exist.
            song.LinkSampleClone(uint8_t(i), uint8_t(s), uint8_t(pick(kInstr + 1)), uint8_t(pick(kSamples + 1)));
            break;
        }
        case 6:  // delete the sample
            // SetSample hands back the sample it replaces, and the caller deletes it. Clones of it
            // in other slots must survive this, which the pass over all slots checks.
            delete inst->SetSample(s, nullptr, true);
            break;
        case 7:  // replace the sample by a copy of another
            if (Sample* other = song.GetInstrument(pick(kInstr))->GetSample(pick(kSamples))) {
                // The copy is made before the old sample is deleted, since other may be the very
                // sample in this slot.
                Sample* copy = other->Clone();
                delete inst->SetSample(s, copy, pick(2) == 0);
            }
            break;
        case 8:
            song.SwapSamples(uint16_t(i), uint16_t(s), uint16_t(pick(kInstr)), uint16_t(pick(kSamples)));
            break;
        case 9:  // replace a whole instrument by its copy, or by a new one
            // One time in three a copy goes in; otherwise one in six, or one in nine overall, a
            // new instrument does. The remaining picks change nothing, so samples live long enough
            // to be edited.
            if (pick(3) == 0) {
                Instrument* copy = inst->Clone();
                song.SetInstrument(uint16_t(i), copy);
            } else if (pick(6) == 0) {
                song.SetInstrument(uint16_t(i), new Instrument);
            }
            break;
        case 10:
            song.SwapInstruments(uint16_t(i), uint16_t(pick(kInstr)));
            break;
        default:
            song.Validate();
            break;
        }
        // All slots are checked, not just the edited one: shortening a source also shortens what
        // its clones read, and their loops must be brought back inside by FinishData before the
        // check.
        for (int a = 0; a < kInstr; ++a) {
            for (int b = 0; b < kSamples; ++b) {
                if (Sample* x = song.GetInstrument(a)->GetSample(b)) {
                    x->FinishData();
                    CheckSample(*x);
                }
            }
        }
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "at step " << step;
            return;
        }
    }
}

TEST(ModelStress, ValuesReachTheRenderThreadWhole) {
    Song song;
    song.SetPatternPosLength(4);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread render([&] {
        while (!stop.load()) {
            uint32_t bpm = song.GetBpm();
            // The two values differ in both 16-bit halves, so a mixed read such as 0x01FF007D is
            // counted. The first read may come before the first SetBpm, so a new song must already
            // report 125.
            if (bpm != 125 && bpm != 0x01FF01FF) bad.fetch_add(1);
            // The length was set to 4 before this thread started, so this reads entry 4, the one
            // the main thread writes.
            int p = song.GetPatternPosIndex(int(song.GetPatternPosLength() % 256));
            if (p != 0 && p != 0xAB) bad.fetch_add(1);
            (void)song.GetTempo();
            (void)song.GetNumChannels();
            (void)song.GetMasterVolume();
        }
    });
    for (int i = 0; i < 20000; ++i) {
        song.SetBpm(i % 2 ? 0x01FF01FF : 125);
        song.SetPatternPosIndex(4, i % 2 ? 0xAB : 0);
        song.SetTempo(uint32_t(i % 31 + 1));
        song.SetNumChannels(i % 64);
        song.SetMasterVolume(float(i % 3));
    }
    // The loop in the thread ends only on this flag, so it is set before join; bad is final after
    // join.
    stop.store(true);
    render.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(ModelStress, CellsReachTheSequencerWhole) {
    Pattern pattern;
    PatternCell* cell = pattern.GetCell(3, 7);
    PatternCell a, b;
    b.note = 60;
    b.instrument = 2;
    b.volume = 0x8065;
    b.effect = 0x0F;
    b.param = 0x80;
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread sequencer([&] {
        while (!stop.load()) {
            PatternCell c = ReadCell(cell);
            // An empty cell has volume 129 (0x0081) and b has 0x8065, so a mix of their bytes,
            // 0x8081 or 0x0065, matches neither.
            if (c.volume != a.volume && c.volume != b.volume) bad.fetch_add(1);
        }
    });
    // The last i is 19999, which is odd, so the cell ends up holding b.
    for (int i = 0; i < 20000; ++i) WriteCell(cell, i % 2 ? b : a);
    stop.store(true);
    sequencer.join();
    EXPECT_EQ(bad.load(), 0);
    PatternCell last = ReadCell(cell);
    EXPECT_EQ(last.note, b.note);
    EXPECT_EQ(last.param, b.param);
    EXPECT_TRUE(ReadCell(nullptr).IsEmpty());
    WriteCell(nullptr, b);
}

// The reference is taken before the thread starts and given back inside it. Deleting the sample
// may fall before, during or after the summing, and 256 values of 3 must still add up to 768.
TEST(ModelStress, AVoiceOnAnotherThreadOutlivesTheSample) {
    for (int round = 0; round < 50; ++round) {
        Sample* s = new Sample;
        std::vector<float> v(256, 3.0f);
        s->CopyData(v.data(), uint32_t(v.size()), 1);
        s->FinishData();
        SampleBlock* held = s->AcquireBlock();
        std::thread voice([held] {
            float sum = 0;
            for (uint32_t i = 0; i < held->GetCount(); ++i) sum += held->GetValues()[i];
            EXPECT_EQ(sum, 768.0f);
            held->Release();
        });
        delete s;
        voice.join();
    }
}
