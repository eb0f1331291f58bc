#include "screens/mix/MixerMeters.h"

#include <algorithm>
#include <cmath>

#include "engine/mixer/MixChannel.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "screens/mix/MixerControls.h"

namespace {

// Bar geometry at the screen's origin.
constexpr int16_t kStripBarWidth = 10, kBusBarWidth = 7;
constexpr int16_t kMasterLeftX = 762, kMasterRightX = 776, kMasterBottom = 335;
constexpr int16_t kBusLeftX = 604, kBusRightX = 612, kBusStep = 18;
constexpr int16_t kUpperBusBottom = 288, kLowerBusBottom = 337;
constexpr int kBusesPerRow = 8;
constexpr int16_t kChannelLeftX = 14, kChannelRightX = 30, kChannelBottom = 335;
constexpr int16_t kGroupLeftX = 414, kGroupRightX = 430;  // effect strips and sub-groups
constexpr int16_t kEffectBottom = 159, kSubGroupBottom = 335;

float Peak(float shown, float value, float gain) { return std::max(shown, std::fabs(value * gain)); }

StereoPeak Larger(StereoPeak a, StereoPeak b) { return {std::max(a.left, b.left), std::max(a.right, b.right)}; }

// The strip's pan and volume as the two sides' gains.
StereoPeak SideGains(float volume, float pan, float scale) {
    return {(1.0f - pan) * volume * scale, pan * volume * scale};
}

// Every sounding channel of one set (track or virtual) that plays an
// instrument of the shown block adds to its strip's peak.
template <typename BufferOf>
void ChannelSetPeaks(const SndEngine& engine, MixChannel* const* channels, int count, BufferOf bufferOf, int points,
                     int firstSlot, const StereoPeak (&gains)[kChannelStrips], StereoPeak (&peaks)[kChannelStrips]) {
    if (!channels) return;
    for (int i = 0; i < count; ++i) {
        const MixChannel* ch = channels[i];
        if (!ch || !engine.IsMixChannelSounding(ch)) continue;
        const int k = int(ch->m_nInstrument) - firstSlot;
        if (k < 0 || k >= kChannelStrips) continue;
        peaks[k] = Larger(peaks[k], SamplePeak(bufferOf(i), true, points, engine.m_nSampleRate, gains[k].left,
                                               gains[k].right));
    }
}

}  // namespace

StereoPeak SamplePeak(const float* block, bool stereo, int points, int32_t sampleRate, float gainL, float gainR) {
    StereoPeak peak;
    if (!block) return peak;
    for (int j = 0; j < points; ++j) {
        const uint32_t f = MeterFrame(uint32_t(j), sampleRate);
        if (f >= kRenderMaxFrames) break;
        const float left = stereo ? block[2 * f] : block[f];
        const float right = stereo ? block[2 * f + 1] : block[f];
        peak.left = Peak(peak.left, left, gainL);
        peak.right = Peak(peak.right, right, gainR);
    }
    peak.left = std::min(peak.left, kMeterPeakMax);
    peak.right = std::min(peak.right, kMeterPeakMax);
    return peak;
}

int MeterBarHeight(float level, int full) {
    if (!(level > 0.0f)) return 0;
    if (level >= kMeterPeakMax) return full;
    return std::clamp(int(std::trunc(level)) * full / int(kMeterPeakMax), 0, full);
}

MixerMeters::MixerMeters() {
    std::fill(std::begin(m_left), std::end(m_left), kMeterStartLevel);
    std::fill(std::begin(m_right), std::end(m_right), kMeterStartLevel);
    for (int g = 0; g < kSubGroupStrips; ++g) m_shown[IndexOf(MixerStripKind::SubGroup, g)] = true;
}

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
        m_shown[index] = false;
        if (!song) continue;
        if (synths) {
            if (Synth* s = song->GetSynth(firstSlot + k)) {
                const StereoPeak g = SideGains(s->m_fVolume, s->m_fPan, kSynthMeterScale);
                Feed(index, SamplePeak(s->m_afOutput, s->IsStereoOut(), kStripMeterPoints, rate, g.left, g.right));
            }
        } else if (const Instrument* ins = song->GetInstrument(firstSlot + k)) {
            gains[k] = SideGains(ins->m_filter.volume, ins->m_fPan, kChannelMeterScale);
            m_shown[index] = true;
        }
    }
    if (!synths && song) {
        StereoPeak peaks[kChannelStrips];
        const int tracks = std::min(engine.GetTrackChannelCount(), kMaxTrackChannels);
        const int virtuals = std::min(engine.GetVirtualChannelCount(), kMaxVirtualChannels);
        ChannelSetPeaks(engine, engine.m_pTrackChannels, tracks,
                        [&](int i) { return engine.GetTrackChannelBuffer(i); }, kStripMeterPoints, firstSlot, gains,
                        peaks);
        ChannelSetPeaks(engine, engine.m_pVirtualChannels, virtuals,
                        [&](int i) { return engine.GetVirtualChannelBuffer(i); }, kVirtualMeterPoints, firstSlot,
                        gains, peaks);
        for (int k = 0; k < kChannelStrips; ++k) {
            const int index = IndexOf(MixerStripKind::Channel, k);
            if (m_shown[index]) Feed(index, peaks[k]);
        }
    }
    for (int i = 0; i < kEffectStrips; ++i) {
        const int index = IndexOf(MixerStripKind::Effect, i);
        m_shown[index] = false;
        MultiFx* fx = engine.GetEffect(i);
        if (!fx) continue;
        const StereoPeak g = SideGains(fx->m_fVolume, fx->m_fPan, kEffectMeterScale);
        Feed(index, SamplePeak(engine.GetEffectSendBuffer(i), fx->IsStereoOut(), kStripMeterPoints, rate, g.left,
                               g.right));
    }
    const uint32_t active = engine.GetActiveSubGroups();
    for (int g = 0; g < kSubGroupStrips; ++g) {
        StereoPeak peak;
        if (song && (active & (1u << g)) != 0) {
            const float gain = song->m_aSubGroups[g].volume * kSubGroupMeterScale;
            peak = SamplePeak(engine.GetSubGroupBuffer(g), true, kStripMeterPoints, rate, gain, gain);
        }
        Feed(IndexOf(MixerStripKind::SubGroup, g), peak);
    }
}

MeterBarList MeterBars(const MixerMeters& meters, const BusLevelTable& buses) {
    MeterBarList list;
    auto add = [&](int16_t x, int16_t bottom, int16_t width, float level, int full) {
        list.bars[list.count++] = {x, bottom, width, int16_t(MeterBarHeight(level, full))};
    };
    add(kMasterLeftX, kMasterBottom, kStripBarWidth, buses.Left(0), kStripMeterHeight);
    add(kMasterRightX, kMasterBottom, kStripBarWidth, buses.Right(0), kStripMeterHeight);
    for (int b = 0; b < kBusMeters; ++b) {
        const int16_t step = int16_t(kBusStep * (b % kBusesPerRow));
        const int16_t bottom = b < kBusesPerRow ? kUpperBusBottom : kLowerBusBottom;
        add(int16_t(kBusLeftX + step), bottom, kBusBarWidth, buses.Left(b), kBusMeterHeight);
        add(int16_t(kBusRightX + step), bottom, kBusBarWidth, buses.Right(b), kBusMeterHeight);
    }
    struct Row {
        MixerStripKind kind;
        int strips;
        int16_t leftX, rightX, bottom;
    };
    const Row rows[] = {
        {MixerStripKind::Channel, kChannelStrips, kChannelLeftX, kChannelRightX, kChannelBottom},
        {MixerStripKind::Effect, kEffectStrips, kGroupLeftX, kGroupRightX, kEffectBottom},
        {MixerStripKind::SubGroup, kSubGroupStrips, kGroupLeftX, kGroupRightX, kSubGroupBottom},
    };
    for (const Row& r : rows) {
        for (int s = 0; s < r.strips; ++s) {
            if (!meters.Shown(r.kind, s)) continue;
            const int16_t step = int16_t(kStripStep * s);
            add(int16_t(r.leftX + step), r.bottom, kStripBarWidth, meters.Left(r.kind, s), kStripMeterHeight);
            add(int16_t(r.rightX + step), r.bottom, kStripBarWidth, meters.Right(r.kind, s), kStripMeterHeight);
        }
    }
    return list;
}
