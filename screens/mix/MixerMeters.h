#pragma once
// The mixer's level meters: every frame the channel strips, effect strips and
// sub-groups sample the engine's last blocks into smoothed peaks on the
// 0..500 meter scale; bars are those levels (and the output buses' table)
// scaled to the meters' heights. The blocks are those the render published.
#include <cstdint>

#include "layouts/MixerLayout.h"
#include "screens/panels/BusLevels.h"

class ShownBlock;
class SndEngine;
class Song;

inline constexpr int kStripMeterPoints = 200;    // per source, whatever the rate
inline constexpr int kVirtualMeterPoints = 400;  // virtual (fading) channels
inline constexpr float kMeterPeakMax = 500.0f;
inline constexpr float kMeterStartLevel = 50.0f;

// Scales from each source's block to the meter scale.
inline constexpr float kChannelMeterScale = 0.0614326f;
inline constexpr float kSynthMeterScale = 2013.02f;
inline constexpr float kEffectMeterScale = 1006.51f;
inline constexpr float kSubGroupMeterScale = 0.0307163f;

struct StereoPeak {
    float left = 0.0f;
    float right = 0.0f;
};

// The largest magnitudes of points sampling points of a block, times gainL and
// gainR, each at most 500. A stereo block holds interleaved frames; a mono
// block one value per frame, read for both sides. Frames past the block's
// 2,048 are not read.
StereoPeak SamplePeak(const ShownBlock* block, bool stereo, int points, int32_t sampleRate, float gainL, float gainR);

// A bar's height in pixels for a level on the meter scale: trunc(level) of 500
// of full, within 0..full.
int MeterBarHeight(float level, int full);

// The displayed levels of the 8 channel strips, 8 effect strips and 4 sub-groups.
class MixerMeters {
public:
    MixerMeters();

    // One frame's peaks into the levels. Channel strip k stands for
    // instrument (or, with synths, song synth) slot firstSlot + k; a strip
    // without its instrument, synth or effect keeps its levels.
    void Measure(const SndEngine& engine, const Song* song, bool synths, int firstSlot);

    float Left(MixerStripKind kind, int strip) const;
    float Right(MixerStripKind kind, int strip) const;
    // Whether the strip had a source at the last Measure (sub-groups always).
    bool Shown(MixerStripKind kind, int strip) const;

private:
    static constexpr int kMeteredStrips = kChannelStrips + kEffectStrips + kSubGroupStrips;
    static int IndexOf(MixerStripKind kind, int strip);
    void Feed(int index, StereoPeak peak);

    float m_left[kMeteredStrips];
    float m_right[kMeteredStrips];
    bool m_shown[kMeteredStrips] = {};
};

// One bar: the piece of the pressed picture width x height whose bottom edge
// is at bottom, at the screen's origin.
struct MeterBar {
    int16_t x, bottom, width, height;
};

// The frame's bars in drawing order: master (bus 0), the 16 buses, the shown
// channel strips, the occupied effect slots, the sub-groups; left then right.
// They stand where the mixer's layout has its meters.
struct MeterBarList {
    MeterBar bars[kMixerTableRegions - kMixerRegionCount];
    int count = 0;
};
MeterBarList MeterBars(const MixerMeters& meters, const BusLevelTable& buses);
