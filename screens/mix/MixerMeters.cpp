/*
 * Measures the mixer's strip levels from the blocks the engine publishes and turns them into bars.
 * Measure samples each source at the meter points, scales the peaks by the strip's pan and volume,
 * and passes them to Feed, which smooths them into the stored levels. MeterBars then combines
 * those levels with the separate bus levels and the layout's regions. Because the fall is applied
 * per Feed, the speed of the meters depends on how often Measure is called.
 */
#include "screens/mix/MixerMeters.h"

#include <algorithm>
#include <cmath>

#include "engine/mixer/MixChannel.h"
#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "screens/mix/MixerControls.h"

namespace {

static_assert(kMixerBusMeters == kBusMeters, "a meter per output bus");
// At the reference rate point j reads frame j, so point counts can be compared directly with
// published frame counts.
static_assert(kMeterRate == kShownReferenceRate && kStripMeterPoints <= int(kShownTrackReferenceFrames) &&
                  kVirtualMeterPoints <= int(kShownReferenceFrames),
              "the meters read published frames");

// The absolute value lets negative swings count as much as positive ones.
float Peak(float shown, float value, float gain) { return std::max(shown, std::fabs(value * gain)); }

StereoPeak Larger(StereoPeak a, StereoPeak b) { return {std::max(a.left, b.left), std::max(a.right, b.right)}; }

// The strip's pan and volume as the two sides' gains.
StereoPeak SideGains(float volume, float pan, float scale) {
    // With volume 2, pan 0.25 and scale 1 the sides are 1.5 and 0.5.
    return {(1.0f - pan) * volume * scale, pan * volume * scale};
}

// Every sounding channel of one set (track or virtual) that plays an
// instrument of the shown block adds to its strip's peak.
template <typename ChannelOf, typename BufferOf>
void ChannelSetPeaks(const SndEngine& engine, ChannelOf channelOf, int count, BufferOf bufferOf, int points,
                     int firstSlot, const StereoPeak (&gains)[kChannelStrips], StereoPeak (&peaks)[kChannelStrips]) {
    for (int i = 0; i < count; ++i) {
        const MixChannel* ch = channelOf(i);
        if (!ch || !engine.IsMixChannelSounding(ch)) continue;
        // Turns the channel's instrument into a strip of the shown block: instrument 10 with
        // firstSlot 8 is strip 2. Instruments outside the block are skipped.
        const int k = int(ch->m_nInstrument) - firstSlot;
        if (k < 0 || k >= kChannelStrips) continue;
        // Several channels on one instrument are not summed; the strip takes the loudest value of
        // each side.
        peaks[k] = Larger(peaks[k], SamplePeak(bufferOf(i), true, points, engine.m_nSampleRate, gains[k].left,
                                               gains[k].right));
    }
}

// The frames the meter points fall on at one sample rate (MeterFrame of
// each point), worked out again only when the rate changes.
const uint32_t* MeterFramesAt(int32_t sampleRate) {
    // One table serves all calls and has no lock, so calls must come from one thread. The starting
    // rate of -1 makes the first call at a real rate fill it.
    static int32_t rate = -1;
    static uint32_t frames[kVirtualMeterPoints];
    if (sampleRate != rate) {
        for (int j = 0; j < kVirtualMeterPoints; ++j) frames[j] = MeterFrame(uint32_t(j), sampleRate);
        rate = sampleRate;
    }
    return frames;
}

}  // namespace

// Returns the highest scaled magnitude per side over the meter points. A mono block feeds both
// sides from the same value, so the sides differ by gain alone. A null block gives the default
// peak.
StereoPeak SamplePeak(const ShownBlock* block, bool stereo, int points, int32_t sampleRate, float gainL, float gainR) {
    StereoPeak peak;
    if (!block) return peak;
    const uint32_t* frames = MeterFramesAt(sampleRate);
    for (int j = 0; j < points; ++j) {
        // The table covers the first kVirtualMeterPoints points; a larger request works out the
        // rest directly.
        const size_t f = j < kVirtualMeterPoints ? frames[j] : MeterFrame(uint32_t(j), sampleRate);
        // Frame numbers do not fall as j grows, so once one is past the block the later ones are
        // too, and stopping loses nothing.
        if (f >= kRenderMaxFrames) break;
        const float left = block->At(stereo ? 2 * f : f);
        const float right = block->At(stereo ? 2 * f + 1 : f);
        peak.left = Peak(peak.left, left, gainL);
        peak.right = Peak(peak.right, right, gainR);
    }
    // Capped before smoothing, otherwise one very loud value would hold the meter at full for many
    // calls while it falls by 5% a time.
    peak.left = std::min(peak.left, kMeterPeakMax);
    peak.right = std::min(peak.right, kMeterPeakMax);
    return peak;
}

int MeterBarHeight(float level, int full) {
    // Written as a negation so that NaN gives an empty bar too.
    if (!(level > 0.0f)) return 0;
    if (level >= kMeterPeakMax) return full;
    // The fraction is dropped before scaling, so a level below 1 has no height. Levels at or above
    // the maximum have returned already, which keeps the cast in range.
    return std::clamp(int(std::trunc(level)) * full / int(kMeterPeakMax), 0, full);
}

MixerMeters::MixerMeters() {
    std::fill(std::begin(m_left), std::end(m_left), kMeterStartLevel);
    std::fill(std::begin(m_right), std::end(m_right), kMeterStartLevel);
    // Sub-groups are visible before the first Measure; channels and effects get their flag there,
    // depending on what exists.
    for (int g = 0; g < kSubGroupStrips; ++g) m_shown[IndexOf(MixerStripKind::SubGroup, g)] = true;
}

// All three kinds share the same arrays: channels first, then effects, then sub-groups. A strip
// outside its kind's range gives -1, which the public readers turn into level 0 or not shown.
int MixerMeters::IndexOf(MixerStripKind kind, int strip) {
    switch (kind) {
    case MixerStripKind::Channel: return strip >= 0 && strip < kChannelStrips ? strip : -1;
    case MixerStripKind::Effect: return strip >= 0 && strip < kEffectStrips ? kChannelStrips + strip : -1;
    case MixerStripKind::SubGroup:
        return strip >= 0 && strip < kSubGroupStrips ? kChannelStrips + kEffectStrips + strip : -1;
    }
    return -1;
}

float MixerMeters::Left(MixerStripKind kind, int strip) const {
    const int i = IndexOf(kind, strip);
    return i < 0 ? 0.0f : m_left[i];
}

float MixerMeters::Right(MixerStripKind kind, int strip) const {
    const int i = IndexOf(kind, strip);
    return i < 0 ? 0.0f : m_right[i];
}

bool MixerMeters::Shown(MixerStripKind kind, int strip) const {
    const int i = IndexOf(kind, strip);
    return i >= 0 && m_shown[i];
}

// Does not check index, so it must come from IndexOf with a valid strip. One call is one smoothing
// step; feeding a strip twice in a Measure would make it fall twice as fast.
void MixerMeters::Feed(int index, StereoPeak peak) {
    m_shown[index] = true;
    m_left[index] = SmoothMeterLevel(m_left[index], peak.left);
    m_right[index] = SmoothMeterLevel(m_right[index], peak.right);
}

void MixerMeters::Measure(const SndEngine& engine, const Song* song, bool synths, int firstSlot) {
    const int32_t rate = engine.m_nSampleRate;
    StereoPeak gains[kChannelStrips];
    for (int k = 0; k < kChannelStrips; ++k) {
        const int index = IndexOf(MixerStripKind::Channel, k);
        // Only the flag is cleared. A hidden strip keeps its last level and resumes from there
        // when it is fed again.
        m_shown[index] = false;
        if (!song) continue;
        if (synths) {
            if (Synth* s = song->GetSynth(firstSlot + k)) {
                const StereoPeak g = SideGains(s->m_fVolume, s->m_fPan, kSynthMeterScale);
                // A synth has a single output block, so it can be fed at once; instrument strips
                // must wait until their channels have been scanned.
                Feed(index, SamplePeak(&s->m_shownOutput, s->IsStereoOut(), kStripMeterPoints, rate, g.left, g.right));
            }
        } else if (const Instrument* ins = song->GetInstrument(firstSlot + k)) {
            gains[k] = SideGains(ins->m_filter.volume, ins->m_fPan, kChannelMeterScale);
            m_shown[index] = true;
        }
    }
    if (!synths && song) {
        // Gathers the peaks of both channel sets first, so that each strip is fed once with the
        // larger of the two.
        StereoPeak peaks[kChannelStrips];
        const int tracks = std::min(engine.GetTrackChannelCount(), kMaxTrackChannels);
        const int virtuals = std::min(engine.GetVirtualChannelCount(), kMaxVirtualChannels);
        ChannelSetPeaks(engine, [&](int i) { return engine.GetTrackChannel(i); }, tracks,
                        [&](int i) { return engine.Shown().TrackChannel(i); }, kStripMeterPoints, firstSlot, gains,
                        peaks);
        ChannelSetPeaks(engine, [&](int i) { return engine.GetVirtualChannel(i); }, virtuals,
                        [&](int i) { return engine.Shown().VirtualChannel(i); }, kVirtualMeterPoints, firstSlot,
                        gains, peaks);
        for (int k = 0; k < kChannelStrips; ++k) {
            const int index = IndexOf(MixerStripKind::Channel, k);
            // Strips without a sounding channel are fed as well, which is what lets their meters
            // fall.
            if (m_shown[index]) Feed(index, peaks[k]);
        }
    }
    // Effects are measured even without a song, as they come from the engine.
    for (int i = 0; i < kEffectStrips; ++i) {
        const int index = IndexOf(MixerStripKind::Effect, i);
        m_shown[index] = false;
        MultiFx* fx = engine.GetEffect(i);
        if (!fx) continue;
        const StereoPeak g = SideGains(fx->m_fVolume, fx->m_fPan, kEffectMeterScale);
        Feed(index, SamplePeak(engine.Shown().EffectInput(i), fx->IsStereoOut(), kStripMeterPoints, rate, g.left,
                               g.right));
    }
    // Read once, so the whole loop works from the same set of bits; bit g stands for sub-group g.
    const uint32_t active = engine.Shown().ActiveSubGroups();
    for (int g = 0; g < kSubGroupStrips; ++g) {
        StereoPeak peak;
        if (song && (active & (1u << g)) != 0) {
            // The render has already scaled a group that is on by its volume.
            const SubGroup& group = song->m_aSubGroups[g];
            // Avoids applying the volume twice: at volume 0.5 a group that is on uses 1.0 and one
            // that is off uses 0.5, each times the meter scale.
            const float gain = (group.on ? 1.0f : group.volume.Load()) * kSubGroupMeterScale;
            peak = SamplePeak(engine.Shown().SubGroup(g), true, kStripMeterPoints, rate, gain, gain);
        }
        Feed(IndexOf(MixerStripKind::SubGroup, g), peak);
    }
}

// Builds the list from left and right pairs: master, buses, then the shown strips. The count is
// not checked against the array, so bars must have room for two entries per master, bus and strip.
MeterBarList MeterBars(const MixerMeters& meters, const BusLevelTable& buses) {
    MeterBarList list;
    auto add = [&](MixerMeterRow row, int index, float left, float right) {
        for (const bool side : {false, true}) {
            const LayoutRegion& r = kMixerLayout.regions[MixerMeterRegion(row, index, side)];
            // The bar's y is the region's lower edge: y 100 and height 60 give 160.
            list.bars[list.count++] = {r.x, int16_t(r.y + r.h), r.w,
                                       int16_t(MeterBarHeight(side ? right : left, r.h))};
        }
    };
    // The master pair reads bus 0, so it shows the same levels as the first bus pair.
    add(MixerMeterRow::Master, 0, buses.Left(0), buses.Right(0));
    for (int b = 0; b < kBusMeters; ++b) add(MixerMeterRow::Bus, b, buses.Left(b), buses.Right(b));
    struct Row {
        MixerMeterRow row;
        MixerStripKind kind;
        int strips;
    };
    const Row rows[] = {
        {MixerMeterRow::Channel, MixerStripKind::Channel, kChannelStrips},
        {MixerMeterRow::Effect, MixerStripKind::Effect, kEffectStrips},
        {MixerMeterRow::SubGroup, MixerStripKind::SubGroup, kSubGroupStrips},
    };
    // Hidden strips add no entry, so a position in the list does not identify a strip.
    for (const Row& r : rows)
        for (int s = 0; s < r.strips; ++s)
            if (meters.Shown(r.kind, s)) add(r.row, s, meters.Left(r.kind, s), meters.Right(r.kind, s));
    return list;
}
