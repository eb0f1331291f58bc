#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/mixer/BlockFilter.h"
#include "engine/mixer/MixChannel.h"
#include "support/TestSupport.h"

namespace {

struct Rig {
    std::vector<std::unique_ptr<MixChannel>> channels;
    std::vector<std::vector<float>> block;   // per channel, interleaved stereo
    uint32_t seed = 7;

    float Random(float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    }

    // Channel c gets kind kindOf(c), its own parameters, and for some channels EQ bands.
    template <class KindOf>
    Rig(int count, uint32_t frames, KindOf kindOf, bool bands) {
        for (int c = 0; c < count; ++c) {
            auto ch = std::make_unique<MixChannel>();
            ch->SelectFilter(kindOf(c));
            ch->m_bFilterOn = 1;
            const float p1 = Random(40.0f, 9000.0f), p2 = Random(0.05f, 0.98f);
            for (ChannelFilter* f : {ch->m_pFilterL, ch->m_pFilterR}) {
                f->SetParam1(p1);
                f->SetParam2(p2 * (f == ch->m_pFilterL ? 1.0f : 0.9f));
                f->Reset();
            }
            for (int b = 0; b < kNumEqBands && bands; ++b) {
                ChannelEqBand& band = ch->m_eq[b];
                band.m_bOn = (c + b) % 3 != 0;
                for (PeakingEq* eq : {&band.m_left, &band.m_right}) {
                    eq->m_fGain = Random(-15.0f, 15.0f);
                    eq->m_fFrequency = Random(60.0f, 12000.0f);
                    eq->Update();
                }
            }
            std::vector<float> values(2 * frames);
            for (uint32_t t = 0; t < frames; ++t) {
                values[2 * t] = 12000.0f * std::sin(0.013f * float(t * (c + 1))) + Random(-900.0f, 900.0f);
                values[2 * t + 1] = Random(-20000.0f, 20000.0f);
            }
            channels.push_back(std::move(ch));
            block.push_back(std::move(values));
        }
    }

    // The channels' copies filtered one side at a time by the filters' own Process.
    static void Reference(std::vector<std::unique_ptr<MixChannel>>& chs, std::vector<std::vector<float>>& data,
                          uint32_t frames) {
        for (size_t c = 0; c < chs.size(); ++c) {
            MixChannel& ch = *chs[c];
            float* buf = data[c].data();
            for (ChannelEqBand& band : ch.m_eq) {
                if (!band.m_bOn) continue;
                band.m_left.Process(buf, int32_t(frames));
                band.m_right.Process(buf + 1, int32_t(frames));
            }
            ch.m_pFilterL->Process(buf, int32_t(frames));
            ch.m_pFilterR->Process(buf + 1, int32_t(frames));
        }
    }
};

// Two rigs built alike: one filtered by blocks, the other by each filter's
// Process; the values must agree piece after piece (the states carry on).
void ExpectBlocksMatchProcess(Rig& blocks, Rig& scalar, uint32_t frames, const char* what) {
    for (int piece = 0; piece < 3; ++piece) {
        std::vector<FilterTarget> targets;
        for (size_t c = 0; c < blocks.channels.size(); ++c)
            targets.push_back({blocks.channels[c].get(), blocks.block[c].data()});
        FilterChannelBlocks(targets.data(), int(targets.size()), frames);
        Rig::Reference(scalar.channels, scalar.block, frames);
        for (size_t c = 0; c < blocks.block.size(); ++c)
            for (size_t i = 0; i < blocks.block[c].size(); ++i) {
                const float want = scalar.block[c][i], got = blocks.block[c][i];
                ASSERT_NEAR(got, want, 1e-6 * std::max(1.0f, std::fabs(want)))
                    << what << ", piece " << piece << ", channel " << c << ", value " << i;
            }
    }
}

}  // namespace

// Each of the nine kinds alone, for channel counts that fill the lanes, leave
// them part empty and interleave two groups, with both instruction sets.
TEST(BlockFilter, EachKindMatchesItsProcess) {
    const int counts[] = {1, 2, 3, 5, 8, 9, 17};
    rivtest::ForEachSimdLevel([&](SimdLevel level) {
        for (uint32_t kind = 0; kind < kFilterKindCount; ++kind)
            for (int count : counts) {
                auto kindOf = [kind](int) { return kind; };
                Rig blocks(count, 257, kindOf, false), scalar(count, 257, kindOf, false);
                std::string what = "kind " + std::to_string(kind) + ", " + std::to_string(count) +
                                   " channels, level " + std::to_string(int(level));
                ExpectBlocksMatchProcess(blocks, scalar, 257, what.c_str());
            }
    });
}

// Kinds mixed in one piece, some channels with EQ bands first, one with its filter off.
TEST(BlockFilter, BandsThenFiltersOfMixedKinds) {
    rivtest::ForEachSimdLevel([&](SimdLevel) {
        auto kindOf = [](int c) { return uint32_t(c % kFilterKindCount); };
        Rig blocks(23, 300, kindOf, true), scalar(23, 300, kindOf, true);
        blocks.channels[4]->m_bFilterOn = 0;
        scalar.channels[4]->m_bFilterOn = 0;
        scalar.channels[4]->SelectFilter(kFilterNone);   // Process of kind 0: nothing
        ExpectBlocksMatchProcess(blocks, scalar, 300, "mixed kinds with bands");
    });
}
