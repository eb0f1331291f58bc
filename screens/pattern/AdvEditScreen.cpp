/*
 * Each Update registers the screen's click regions again and draws the six instrument and sample
 * numbers. A region's meaning travels in its own WidgetParams entry: Update fills the data fields,
 * and on release the callback reads them back and calls the matching GMain operation. The
 * callbacks hold no state, so everything they act on comes from those fields and the editor in the
 * screen context.
 */
#include "screens/pattern/AdvEditScreen.h"

#include <cstdio>

#include "app/editor/GMain.h"
#include "app/video/Font.h"
#include "screens/ScreenContext.h"

namespace {

// The regions other than the grid and " Exit", in the order they are registered.
constexpr AdvEditRegion kOpRegions[] = {
    AdvEditRegion::RemapTrack, AdvEditRegion::RemapPattern, AdvEditRegion::RemapSong, AdvEditRegion::RemapBlock,
    AdvEditRegion::Interpolate,
    AdvEditRegion::CopyInstrument, AdvEditRegion::ExchangeInstruments, AdvEditRegion::DeleteInstrument,
    AdvEditRegion::CopySample, AdvEditRegion::ExchangeSamples, AdvEditRegion::DeleteSample,
};

// Indexed by the range number Update stores in data0, so the order has to follow TransposeRange.
constexpr TransposeScope kRangeScopes[kTransposeRanges] = {TransposeScope::Track, TransposeScope::Pattern,
                                                           TransposeScope::Song, TransposeScope::Block};
// Indexed by TransposeStep; Update adds kOctave, so data2 carries 13, 11, 24 and 0 here.
constexpr int kStepSemitones[kTransposeSteps] = {+1, -1, +12, -12};
constexpr int kOctave = 12;
// Where a number sits in its well.
constexpr int kNumberInsetX = 4, kNumberInsetY = 2;

// One callback serves all of kOpRegions, telling them apart by the region number in data0. A
// region added to that table without a case here falls to the default and does nothing.
int OpCallback(WidgetParams* p) {
    GMain* m = Context().editor;
    if (!m) return 0;
    switch (AdvEditRegion(p->data0)) {
    case AdvEditRegion::RemapTrack: m->RemapInstrument(TransposeScope::Track); break;
    case AdvEditRegion::RemapPattern: m->RemapInstrument(TransposeScope::Pattern); break;
    case AdvEditRegion::RemapSong: m->RemapInstrument(TransposeScope::Song); break;
    case AdvEditRegion::RemapBlock: m->RemapInstrument(TransposeScope::Block); break;
    case AdvEditRegion::Interpolate: m->InterpolateBlockEffect(); break;
    case AdvEditRegion::CopyInstrument: m->CopyInstrument(); break;
    case AdvEditRegion::ExchangeInstruments: m->ExchangeInstruments(); break;
    case AdvEditRegion::DeleteInstrument: m->DeleteInstrument(); break;
    case AdvEditRegion::CopySample: m->CopySample(); break;
    case AdvEditRegion::ExchangeSamples: m->ExchangeSamples(); break;
    case AdvEditRegion::DeleteSample: m->DeleteSample(); break;
    default: break;
    }
    return 0;
}

// data0 the range, data1 the note set, data2 the step's semitones + an octave.
int TransposeCallback(WidgetParams* p) {
    // The modulo keeps the table index in range, and taking kOctave off again restores the sign: a
    // data2 of 11 becomes -1 semitone.
    if (GMain* m = Context().editor)
        m->Transpose(kRangeScopes[p->data0 % kTransposeRanges], TransposeSet(p->data1) == TransposeSet::CurrentInstrument,
                     int(p->data2) - kOctave);
    return 0;
}

// A number "%02X" inside its well.
void DrawNumber(GFont& font, AdvEditRegion well, uint32_t n) {
    const LayoutRegion& r = RegionAt(kAdvEditLayout, well);
    char text[8];
    // Only the low byte is printed, so the text is two digits at most: 300 shows as 2C.
    std::snprintf(text, sizeof text, "%02X", unsigned(n & 0xFF));
    font.DrawText(r.x + kNumberInsetX, r.y + kNumberInsetY, text);
}

}  // namespace

void GAdvEditPanelScreen::Update() {
    for (size_t r = 0; r < kTransposeRanges; ++r)
        for (size_t c = 0; c < kTransposeSets; ++c)
            for (size_t k = 0; k < kTransposeSteps; ++k) {
                // The same index picks the layout region and its params entry. The entries are
                // members because the registered pointer is used after Update has returned.
                const size_t i = TransposeRegion(TransposeRange(r), TransposeSet(c), TransposeStep(k));
                m_params[i].data0 = uint32_t(r);
                m_params[i].data1 = uint32_t(c);
                // data2 is unsigned, so the step is shifted by an octave to keep -12 from going
                // below zero.
                m_params[i].data2 = uint32_t(kStepSemitones[k] + kOctave);
                m_params[i].flags = kEventRelease;
                AddLayoutRegion(kAdvEditLayout.regions[i], TransposeCallback, &m_params[i]);
            }
    for (const AdvEditRegion region : kOpRegions) {
        WidgetParams& p = m_params[size_t(region)];
        p.data0 = uint32_t(region);
        p.flags = kEventRelease;
        AddLayoutRegion(RegionAt(kAdvEditLayout, region), OpCallback, &p);
    }
    DrawNumbers();
    AddExitRegion();
}

void GAdvEditPanelScreen::DrawNumbers() {
    const GMain* m = Context().editor;
    if (!m) return;
    GFont& font = GetFont(FontId::Std);
    // Both instrument numbers appear twice, once beside the remap buttons and once beside the copy
    // buttons.
    DrawNumber(font, AdvEditRegion::RemapSourceValue, m->GetSourceInstrument());
    DrawNumber(font, AdvEditRegion::RemapCurrentValue, m->GetCurInstrument());
    DrawNumber(font, AdvEditRegion::SourceInstrumentValue, m->GetSourceInstrument());
    DrawNumber(font, AdvEditRegion::CurrentInstrumentValue, m->GetCurInstrument());
    DrawNumber(font, AdvEditRegion::SourceSampleValue, m->GetSourceSample());
    DrawNumber(font, AdvEditRegion::CurrentSampleValue, m->GetCurSample());
}
