#include "screens/pattern/AdvEditScreen.h"

#include <cstdio>

#include "app/editor/GMain.h"
#include "app/video/Font.h"
#include "screens/ScreenContext.h"

namespace {

// The operation of a region other than the grid and " Exit".
enum class AdvEditOp : uint32_t {
    RemapTrack,
    RemapPattern,
    RemapSong,
    RemapBlock,
    Interpolate,
    CopyInstrument,
    ExchangeInstruments,
    DeleteInstrument,
    CopySample,
    ExchangeSamples,
    DeleteSample,
};

struct OpButton {
    AdvEditRegion region;
    AdvEditOp op;
};
constexpr OpButton kOpButtons[] = {
    {AdvEditRegion::RemapTrack, AdvEditOp::RemapTrack},
    {AdvEditRegion::RemapPattern, AdvEditOp::RemapPattern},
    {AdvEditRegion::RemapSong, AdvEditOp::RemapSong},
    {AdvEditRegion::RemapBlock, AdvEditOp::RemapBlock},
    {AdvEditRegion::Interpolate, AdvEditOp::Interpolate},
    {AdvEditRegion::CopyInstrument, AdvEditOp::CopyInstrument},
    {AdvEditRegion::ExchangeInstruments, AdvEditOp::ExchangeInstruments},
    {AdvEditRegion::DeleteInstrument, AdvEditOp::DeleteInstrument},
    {AdvEditRegion::CopySample, AdvEditOp::CopySample},
    {AdvEditRegion::ExchangeSamples, AdvEditOp::ExchangeSamples},
    {AdvEditRegion::DeleteSample, AdvEditOp::DeleteSample},
};

constexpr TransposeScope kRangeScopes[kTransposeRanges] = {TransposeScope::Track, TransposeScope::Pattern,
                                                           TransposeScope::Song, TransposeScope::Block};
constexpr int kStepSemitones[kTransposeSteps] = {+1, -1, +12, -12};
constexpr int kOctave = 12;

int OpCallback(WidgetParams* p) {
    GMain* m = Context().editor;
    if (!m) return 0;
    switch (AdvEditOp(p->data0)) {
    case AdvEditOp::RemapTrack: m->RemapInstrument(TransposeScope::Track); break;
    case AdvEditOp::RemapPattern: m->RemapInstrument(TransposeScope::Pattern); break;
    case AdvEditOp::RemapSong: m->RemapInstrument(TransposeScope::Song); break;
    case AdvEditOp::RemapBlock: m->RemapInstrument(TransposeScope::Block); break;
    case AdvEditOp::Interpolate: m->InterpolateBlockEffect(); break;
    case AdvEditOp::CopyInstrument: m->CopyInstrument(); break;
    case AdvEditOp::ExchangeInstruments: m->ExchangeInstruments(); break;
    case AdvEditOp::DeleteInstrument: m->DeleteInstrument(); break;
    case AdvEditOp::CopySample: m->CopySample(); break;
    case AdvEditOp::ExchangeSamples: m->ExchangeSamples(); break;
    case AdvEditOp::DeleteSample: m->DeleteSample(); break;
    }
    return 0;
}

// data0 the range, data1 the note set, data2 the step's semitones + an octave.
int TransposeCallback(WidgetParams* p) {
    if (GMain* m = Context().editor)
        m->Transpose(kRangeScopes[p->data0 % kTransposeRanges], TransposeSet(p->data1) == TransposeSet::CurrentInstrument,
                     int(p->data2) - kOctave);
    return 0;
}

void DrawNumber(GFont& font, int x, int y, const char* format, uint32_t n) {
    char text[32];
    std::snprintf(text, sizeof text, format, unsigned(n & 0xFF));
    font.DrawText(x, y, text);
}

}  // namespace

void GAdvEditPanelScreen::Update() {
    for (size_t r = 0; r < kTransposeRanges; ++r)
        for (size_t c = 0; c < kTransposeSets; ++c)
            for (size_t k = 0; k < kTransposeSteps; ++k) {
                const size_t i = TransposeRegion(TransposeRange(r), TransposeSet(c), TransposeStep(k));
                m_params[i].data0 = uint32_t(r);
                m_params[i].data1 = uint32_t(c);
                m_params[i].data2 = uint32_t(kStepSemitones[k] + kOctave);
                m_params[i].flags = kEventRelease;
                AddLayoutRegion(kAdvEditLayout.regions[i], TransposeCallback, &m_params[i]);
            }
    for (const OpButton& b : kOpButtons) {
        WidgetParams& p = m_params[size_t(b.region)];
        p.data0 = uint32_t(b.op);
        p.flags = kEventRelease;
        AddLayoutRegion(RegionAt(kAdvEditLayout, b.region), OpCallback, &p);
    }
    DrawNumbers();
    AddExitRegion();
}

void GAdvEditPanelScreen::DrawNumbers() {
    const GMain* m = Context().editor;
    if (!m) return;
    GFont& font = GetFont(FontId::Std);
    DrawNumber(font, 6, 130, "            %02X", m->GetSourceInstrument());
    DrawNumber(font, 6, 148, "            %02X", m->GetCurInstrument());
    DrawNumber(font, 420, 6, "%02X", m->GetSourceInstrument());
    DrawNumber(font, 420, 20, "%02X", m->GetCurInstrument());
    DrawNumber(font, 480, 6, "%02X", m->GetSourceSample());
    DrawNumber(font, 480, 20, "%02X", m->GetCurSample());
}
