// The instrument screens' per-frame work: the sample editor's 800 columns of
// a 10-million-value stereo sample (sampled by index, target at most 2 ms a
// frame with the drawing), the instrument editor's 96 key labels and two
// envelope panels (target at most 1 ms), and a Copy of a 6-million-value
// selection, which allocates the clipboard once.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/model/Instrument.h"
#include "screens/instrument/EnvelopePanel.h"
#include "screens/instrument/PianoKeys.h"
#include "screens/instrument/SampleView.h"

namespace {

void BM_SampleEditorColumns(benchmark::State& state) {
    Sample s;
    const uint32_t count = 10000000;
    float* v = s.AllocData(count, 2);
    for (uint32_t i = 0; v && i < count; i += 997) v[i] = float(i % 30000);
    s.FinishData();
    static int32_t left[kWaveColumns][2], right[kWaveColumns][2];
    for (auto _ : state) {
        benchmark::DoNotOptimize(WavePoints(s.GetData(), s.GetLength(), 2, left, right));
        benchmark::DoNotOptimize(ColumnOfValue(s.GetLength() - 1, s.GetLength(), 2));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SampleEditorColumns);

void BM_InstrumentEditorLabelsAndEnvelopes(benchmark::State& state) {
    Instrument ins;
    ins.ResetKeyMap();
    for (int n = 0; n < 96; n += 3) ins.AddZoneSample(n, 2, 0, 127);
    char text[8];
    for (auto _ : state) {
        int total = 0;
        for (const PianoKey& k : PianoKeys()) {
            const int layers = ins.GetZoneLayerCount(k.note, 127);
            for (int l = 0; l < (layers < 1 ? 1 : layers); ++l) {
                std::snprintf(text, sizeof text, "%02X", unsigned(ins.GetZoneSample(k.note, l, 127)) & 0xFFu);
                total += text[0];
            }
        }
        for (int kind : {kEnvVolume, kEnvPanning}) {
            const Envelope* e = ins.GetEnvelope(kind, 0);
            for (int i = 0; i < e->GetPointCount(); ++i) total += EnvelopePointPixel(e->points[i], 273).y;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_InstrumentEditorLabelsAndEnvelopes);

void BM_CopySixMillionValues(benchmark::State& state) {
    Sample s;
    const uint32_t count = 6000000;
    s.AllocData(count, 1);
    s.FinishData();
    s.SetSelection(0, count, true);
    for (auto _ : state) {
        uint32_t n = 0;
        int channels = 0;
        TheSampleClipboard().Clear();
        TheSampleClipboard().Adopt(s.CopySelection(&n, &channels), n, channels);
        benchmark::DoNotOptimize(TheSampleClipboard().Values());
    }
    TheSampleClipboard().Clear();
}
BENCHMARK(BM_CopySixMillionValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
