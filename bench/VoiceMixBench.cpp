// Voice-frames per second of the mixing loops: 64 voices (one per track
// channel), 1,024-frame pieces, for each interpolation, mono and stereo,
// looped and not, on the SSE2 loops and on the AVX2 loops (where the
// processor has them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/SimdLevel.h"
#include "engine/mixer/SndEngine.h"

namespace {

constexpr int kVoices = 64;
constexpr uint32_t kPiece = 1024;
constexpr uint32_t kSampleFrames = 200000;

// The voices hold raw pointers into block, so the sample memory has to stay in place for as long
// as pieces are rendered.
struct Setup {
    SndEngine engine;
    std::unique_ptr<float[]> block;
    std::vector<float> out = std::vector<float>(2 * kChannelBufferFrames);
    uint8_t fading[kVoices] = {};
    int channels;

    Setup(int32_t interp, bool stereo, bool looped) : channels(stereo ? 2 : 1) {
        const uint32_t count = kSampleFrames * uint32_t(channels);
        // The zeroed block has eight spare values: the sample starts two values in, which leaves
        // two zeros before it and six after it.
        block.reset(new float[count + 8]());
        float* v = block.get() + 2;
        for (uint32_t i = 0; i < count; ++i) v[i] = 16000.0f * std::sin(0.001f * float(i)) + float(i % 97);
        engine.CreateTrackChannels(kVoices);
        engine.CreateVirtualChannels(kVoices);
        engine.SetInterpolation(interp);
        float sends[8] = {};
        for (int i = 0; i < kVoices; ++i) {
            // Short loops so the loop points are met often; unlooped voices restart each piece.
            uint32_t ls = uint32_t(channels) * (1000 + 37 * uint32_t(i));
            // Both points are scaled by the channel count, so a stereo loop starts and ends on
            // whole frames. Mono voice 63 loops from 1000 + 37 * 63 = 3331 to 3331 + 3000 + 11 *
            // 63 = 7024, far inside the sample. The differing lengths keep the voices from
            // wrapping together.
            uint32_t le = ls + uint32_t(channels) * (3000 + 11 * uint32_t(i));
            // The end, loop end and loop start are passed as pointers into the sample, not as
            // offsets. When looped, odd voices use loop type 2 and even ones type 1, so one run
            // covers both.
            engine.StartNote(i, v, v + count, v + le, v + ls, 100, looped ? (i % 2 ? 2 : 1) : 0,
                             uint8_t(channels), 0, 0, 60, 1.0f, 1.0f, 0, sends, 0, 0.0f, 0.95f, 0,
                             uint32_t(40 + i % 24), int8_t(i * 3), 0, 0, nullptr);
            engine.SetTrackVoicePan(i, uint8_t(i * 4), 0);
            engine.UpdateChannel(engine.GetTrackChannel(i));
        }
    }

    void Piece(bool looped) {
        for (int i = 0; i < kVoices; ++i) {
            MixChannel* ch = engine.GetTrackChannel(i);
            // Without this rewind a one-shot voice would reach the end of its sample after enough
            // pieces, and later iterations would time voices that have nothing left to mix. Looped
            // voices carry their position on from piece to piece.
            if (!looped) ch->m_voices[0].m_pPos = ch->m_voices[0].m_pStart;
            engine.RenderChannel(out.data(), ch, i, fading, kPiece);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
};

void BM_VoiceMix(benchmark::State& state) {
    const int32_t interp = int32_t(state.range(0));
    const bool stereo = state.range(1) != 0;
    const bool looped = state.range(2) != 0;
    const SimdLevel level = state.range(3) != 0 ? SimdLevel::kAvx2 : SimdLevel::kSse2;
    // This compares with what the processor offers, not with the level now in force, and relies on
    // the levels being numbered in ascending order.
    if (uint8_t(level) > uint8_t(GetCpuSimdLevel())) {
        state.SkipWithError("the processor has no AVX2");
        return;
    }
    const SimdLevel saved = GetSimdLevel();
    // The level is set before Setup is built, so that preparing the voices and mixing them both
    // run under it; the saved level is put back once the loop ends.
    SetSimdLevel(level);
    Setup s(interp, stereo, looped);
    for (auto _ : state) s.Piece(looped);
    SetSimdLevel(saved);
    // One iteration counts 64 * 1,024 = 65,536 voice-frames, and kIsRate divides the total by the
    // elapsed time.
    state.counters["voice_frames/s"] =
        benchmark::Counter(double(state.iterations()) * kVoices * kPiece, benchmark::Counter::kIsRate);
    // Indexed by the interpolation constant itself, so the order must follow those values; the
    // empty entry fills index 0.
    static const char* names[] = {"", "none", "linear", "cubic"};
    char label[64];
    std::snprintf(label, sizeof label, "%s %s %s %s", names[interp], stereo ? "stereo" : "mono",
                  looped ? "looped" : "one-shot", level == SimdLevel::kAvx2 ? "avx2" : "sse2");
    state.SetLabel(label);
}

BENCHMARK(BM_VoiceMix)
    ->ArgNames({"interp", "stereo", "looped", "avx2"})
    ->ArgsProduct({{kInterpNone, kInterpLinear, kInterpCubic}, {0, 1}, {0, 1}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
