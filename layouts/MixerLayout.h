#pragma once
// The layout of the mixer: the master fader and the mode switches, then the
// repeated strips generated into the one table (eight channel strips, eight
// effect strips, four sub-groups), each strip's controls in MixerStripPart order.
#include <array>

#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class MixerRegion : uint8_t {
    Master,
    ModeInstruments,
    ModeSynths,
    FirstStrip,  // the strips follow
};

enum class MixerStripPart : uint8_t { Volume, Pan, Switch };
enum class MixerStripKind : uint8_t { Channel, Effect, SubGroup };

inline constexpr size_t kMixerStripParts = 3;
inline constexpr int kChannelStrips = 8, kEffectStrips = 8, kSubGroupStrips = 4;
inline constexpr int kStripStep = 50;
inline constexpr int16_t kEffectStripX = 416;

constexpr size_t MixerStripRegion(MixerStripKind kind, int strip, MixerStripPart part) {
    const size_t before = kind == MixerStripKind::Channel ? 0
                          : kind == MixerStripKind::Effect ? size_t(kChannelStrips)
                                                           : size_t(kChannelStrips + kEffectStrips);
    return size_t(MixerRegion::FirstStrip) + (before + size_t(strip)) * kMixerStripParts + size_t(part);
}

inline constexpr size_t kMixerRegionCount =
    size_t(MixerRegion::FirstStrip) + size_t(kChannelStrips + kEffectStrips + kSubGroupStrips) * kMixerStripParts;

// The level meters follow the controls in the table, each a bar of its full
// height: the master's two, the 16 output buses' (left and right), then those
// of the channel strips, effect strips and sub-groups.
enum class MixerMeterRow : uint8_t { Master, Bus, Channel, Effect, SubGroup };
inline constexpr int kMixerBusMeters = 16;
inline constexpr int16_t kStripMeterHeight = 70, kBusMeterHeight = 32;

constexpr size_t MixerMeterRegion(MixerMeterRow row, int index, bool right) {
    const size_t before = row == MixerMeterRow::Master  ? 0
                          : row == MixerMeterRow::Bus     ? 1
                          : row == MixerMeterRow::Channel ? size_t(1 + kMixerBusMeters)
                          : row == MixerMeterRow::Effect  ? size_t(1 + kMixerBusMeters + kChannelStrips)
                                                          : size_t(1 + kMixerBusMeters + kChannelStrips + kEffectStrips);
    return kMixerRegionCount + 2 * (before + size_t(index)) + (right ? 1 : 0);
}

inline constexpr size_t kMixerTableRegions =
    kMixerRegionCount + 2 * size_t(1 + kMixerBusMeters + kChannelStrips + kEffectStrips + kSubGroupStrips);

constexpr void AddMixerMeters(std::array<LayoutRegion, kMixerTableRegions>& t) {
    auto bar = [&](MixerMeterRow row, int index, int16_t left, int16_t right, int16_t bottom, int16_t width,
                   int16_t full) {
        t[MixerMeterRegion(row, index, false)] = {left, int16_t(bottom - full), width, full, RegionKind::Meter, ""};
        t[MixerMeterRegion(row, index, true)] = {right, int16_t(bottom - full), width, full, RegionKind::Meter, ""};
    };
    bar(MixerMeterRow::Master, 0, 762, 776, 335, 10, kStripMeterHeight);
    for (int b = 0; b < kMixerBusMeters; ++b) {
        const int16_t x = int16_t(604 + 18 * (b % 8));
        bar(MixerMeterRow::Bus, b, x, int16_t(x + 8), b < 8 ? 288 : 337, 7, kBusMeterHeight);
    }
    for (int k = 0; k < kChannelStrips; ++k)
        bar(MixerMeterRow::Channel, k, int16_t(14 + kStripStep * k), int16_t(30 + kStripStep * k), 335, 10, kStripMeterHeight);
    for (int i = 0; i < kEffectStrips; ++i)
        bar(MixerMeterRow::Effect, i, int16_t(414 + kStripStep * i), int16_t(430 + kStripStep * i), 159, 10, kStripMeterHeight);
    for (int g = 0; g < kSubGroupStrips; ++g)
        bar(MixerMeterRow::SubGroup, g, int16_t(414 + kStripStep * g), int16_t(430 + kStripStep * g), 335, 10, kStripMeterHeight);
}

constexpr std::array<LayoutRegion, kMixerTableRegions> MakeMixerRegions() {
    std::array<LayoutRegion, kMixerTableRegions> t{};
    t[size_t(MixerRegion::Master)] = {765, 261, 20, 84, RegionKind::ScrollBar, ""};
    t[size_t(MixerRegion::ModeInstruments)] = {390, 4, 10, 36, RegionKind::Toggle, ""};
    t[size_t(MixerRegion::ModeSynths)] = {390, 41, 10, 36, RegionKind::Toggle, ""};
    for (int k = 0; k < kChannelStrips; ++k) {
        const int16_t x = int16_t(kStripStep * k);
        t[MixerStripRegion(MixerStripKind::Channel, k, MixerStripPart::Volume)] = {int16_t(x + 16), 251, 20, 84, RegionKind::ScrollBar, ""};
        t[MixerStripRegion(MixerStripKind::Channel, k, MixerStripPart::Pan)] = {int16_t(x + 17), 233, 16, 16, RegionKind::Knob, ""};
        t[MixerStripRegion(MixerStripKind::Channel, k, MixerStripPart::Switch)] = {x, 249, 16, 16, RegionKind::Toggle, "M"};
    }
    for (int i = 0; i < kEffectStrips; ++i) {
        const int16_t x = int16_t(kEffectStripX + kStripStep * i);
        t[MixerStripRegion(MixerStripKind::Effect, i, MixerStripPart::Volume)] = {x, 85, 20, 74, RegionKind::ScrollBar, ""};
        t[MixerStripRegion(MixerStripKind::Effect, i, MixerStripPart::Pan)] = {int16_t(x + 1), 66, 16, 16, RegionKind::Knob, ""};
        t[MixerStripRegion(MixerStripKind::Effect, i, MixerStripPart::Switch)] = {int16_t(x - 16), 96, 11, 9, RegionKind::Toggle, ""};
    }
    for (int g = 0; g < kSubGroupStrips; ++g) {
        const int16_t x = int16_t(kEffectStripX + kStripStep * g);
        t[MixerStripRegion(MixerStripKind::SubGroup, g, MixerStripPart::Volume)] = {x, 261, 20, 74, RegionKind::ScrollBar, ""};
        t[MixerStripRegion(MixerStripKind::SubGroup, g, MixerStripPart::Pan)] = {int16_t(x + 1), 242, 16, 16, RegionKind::Knob, ""};
        t[MixerStripRegion(MixerStripKind::SubGroup, g, MixerStripPart::Switch)] = {int16_t(x - 16), 271, 11, 9, RegionKind::Toggle, ""};
    }
    AddMixerMeters(t);
    return t;
}

inline constexpr std::array<LayoutRegion, kMixerTableRegions> kMixerRegions = MakeMixerRegions();

inline constexpr ScreenLayout kMixerLayout = {"Mixer", kBgMixer, 0, kEditY, 800, kEditH, kMixerRegions.data(), kMixerRegions.size(), kNoRegion};
