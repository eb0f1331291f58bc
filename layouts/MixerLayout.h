#pragma once
// The layout of the mixer: the master fader and the mode switches, then the
// repeated strips generated into the one table (eight channel strips, eight
// effect strips, four sub-groups). A strip's regions follow MixerStripPart
// order; a part of several rows (sends, routes, equaliser bands) takes one
// region per row, and a part a strip kind lacks takes none.
#include <array>

#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class MixerRegion : uint8_t {
    Master,
    ModeInstruments,
    ModeSynths,
    FirstStrip,  // the strips follow
};

enum class MixerStripPart : uint8_t {
    Volume,
    Pan,
    Switch,         // channel and effect strips: mute (effects: Ctrl steps the bus); sub-groups: on (Ctrl steps the bus)
    SendLevel,      // channel sends, effect routes, sub-group sends
    SendOn,
    SendTarget,     // effect routes and sub-group sends: the destination
    SendPad,        // channel sends: the plate under the label
    EqFrequency,    // channel strips: one row per band, the highest first
    EqOn,
    EqGain,
    SubGroupRoute,  // channel strips
    GroupOutput,    // channel strips: group output on; Ctrl steps the bus
    Marker,         // channel strips: lit on the current instrument or synth
};
enum class MixerStripKind : uint8_t { Channel, Effect, SubGroup };

inline constexpr size_t kMixerStripParts = size_t(MixerStripPart::Marker) + 1;
inline constexpr int kChannelStrips = 8, kEffectStrips = 8, kSubGroupStrips = 4;
inline constexpr int kStripSends = 8;       // sends a channel strip shows
inline constexpr int kStripRoutes = 4;      // routes of an effect strip, sends of a sub-group
inline constexpr int kStripEqRows = 3;
inline constexpr int kStripSubGroups = 4;
inline constexpr int kStripStep = 50;
inline constexpr int16_t kEffectStripX = 416;

// Rows of a part on a strip of kind; 0 when the kind has no such part.
constexpr int MixerPartRows(MixerStripKind kind, MixerStripPart part) {
    switch (part) {
    case MixerStripPart::Volume:
    case MixerStripPart::Pan:
    case MixerStripPart::Switch: return 1;
    case MixerStripPart::SendLevel:
    case MixerStripPart::SendOn: return kind == MixerStripKind::Channel ? kStripSends : kStripRoutes;
    case MixerStripPart::SendTarget: return kind == MixerStripKind::Channel ? 0 : kStripRoutes;
    case MixerStripPart::SendPad: return kind == MixerStripKind::Channel ? kStripSends : 0;
    case MixerStripPart::EqFrequency:
    case MixerStripPart::EqOn:
    case MixerStripPart::EqGain: return kind == MixerStripKind::Channel ? kStripEqRows : 0;
    case MixerStripPart::SubGroupRoute: return kind == MixerStripKind::Channel ? kStripSubGroups : 0;
    case MixerStripPart::GroupOutput:
    case MixerStripPart::Marker: return kind == MixerStripKind::Channel ? 1 : 0;
    }
    return 0;
}

// Where each part's first row lies in a strip of each kind, worked out once.
inline constexpr auto kMixerPartOffsets = [] {
    std::array<std::array<uint16_t, kMixerStripParts + 1>, 3> offsets{};
    for (size_t k = 0; k < offsets.size(); ++k)
        for (size_t p = 0; p < kMixerStripParts; ++p)
            offsets[k][p + 1] = uint16_t(offsets[k][p] + MixerPartRows(MixerStripKind(k), MixerStripPart(p)));
    return offsets;
}();

constexpr size_t MixerPartOffset(MixerStripKind kind, MixerStripPart part) {
    return kMixerPartOffsets[size_t(kind)][size_t(part)];
}

constexpr size_t MixerStripSize(MixerStripKind kind) {
    return MixerPartOffset(kind, MixerStripPart::Marker) + size_t(MixerPartRows(kind, MixerStripPart::Marker));
}

constexpr size_t MixerStripRegion(MixerStripKind kind, int strip, MixerStripPart part, int row = 0) {
    const size_t channels = size_t(kChannelStrips) * MixerStripSize(MixerStripKind::Channel);
    const size_t effects = size_t(kEffectStrips) * MixerStripSize(MixerStripKind::Effect);
    const size_t before = kind == MixerStripKind::Channel ? 0 : kind == MixerStripKind::Effect ? channels : channels + effects;
    return size_t(MixerRegion::FirstStrip) + before + size_t(strip) * MixerStripSize(kind) + MixerPartOffset(kind, part) +
           size_t(row);
}

inline constexpr size_t kMixerRegionCount =
    size_t(MixerRegion::FirstStrip) + size_t(kChannelStrips) * MixerStripSize(MixerStripKind::Channel) +
    size_t(kEffectStrips) * MixerStripSize(MixerStripKind::Effect) +
    size_t(kSubGroupStrips) * MixerStripSize(MixerStripKind::SubGroup);

// Switches and knobs are 16 x 16; small switches and value plates 11 x 9.
inline constexpr int16_t kMixerControl = 16;
inline constexpr int16_t kMixerSmallW = 11, kMixerSmallH = 9;
inline constexpr int16_t kSendPitch = 15, kEqPitch = 30, kRoutePitch = 10;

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
    t[size_t(MixerRegion::ModeInstruments)] = {390, 252, 10, 36, RegionKind::Toggle, ""};
    t[size_t(MixerRegion::ModeSynths)] = {390, 289, 10, 36, RegionKind::Toggle, ""};
    constexpr int16_t c = kMixerControl, sw = kMixerSmallW, sh = kMixerSmallH;
    using K = MixerStripKind;
    using P = MixerStripPart;
    for (int k = 0; k < kChannelStrips; ++k) {
        const int16_t x = int16_t(kStripStep * k);
        auto at = [&](P part, int row = 0) -> LayoutRegion& { return t[MixerStripRegion(K::Channel, k, part, row)]; };
        at(P::Volume) = {int16_t(x + 16), 251, 20, 84, RegionKind::ScrollBar, ""};
        at(P::Pan) = {int16_t(x + 17), 233, c, c, RegionKind::Knob, ""};
        at(P::Switch) = {x, 249, c, c, RegionKind::Toggle, "M"};
        for (int r = 0; r < kStripSends; ++r) {
            const int16_t y = int16_t(kSendPitch * r + 11);
            at(P::SendLevel, r) = {int16_t(x + 29), y, c, c, RegionKind::Knob, ""};
            at(P::SendOn, r) = {int16_t(x + 13), y, c, c, RegionKind::Toggle, ""};
            at(P::SendPad, r) = {int16_t(x + 2), int16_t(y + 2), sw, sh, RegionKind::Panel, ""};
        }
        for (int j = 0; j < kStripEqRows; ++j) {
            const int16_t y = int16_t(132 + kEqPitch * j);
            at(P::EqFrequency, j) = {int16_t(x + 6), y, c, c, RegionKind::Knob, ""};
            at(P::EqOn, j) = {int16_t(x + 25), y, c, c, RegionKind::Toggle, ""};
            at(P::EqGain, j) = {int16_t(x + 27), int16_t(y + 15), c, c, RegionKind::Knob, ""};
        }
        for (int g = 0; g < kStripSubGroups; ++g)
            at(P::SubGroupRoute, g) = {x, int16_t(291 + kRoutePitch * g), sw, sh, RegionKind::Toggle, ""};
        at(P::GroupOutput) = {x, 271, sw, sh, RegionKind::Toggle, ""};
        at(P::Marker) = {x, 335, 48, c, RegionKind::Lamp, ""};
    }
    for (int i = 0; i < kEffectStrips; ++i) {
        const int16_t x = int16_t(kEffectStripX + kStripStep * i);
        auto at = [&](P part, int row = 0) -> LayoutRegion& { return t[MixerStripRegion(K::Effect, i, part, row)]; };
        at(P::Volume) = {x, 85, 20, 74, RegionKind::ScrollBar, ""};
        at(P::Pan) = {int16_t(x + 1), 66, c, c, RegionKind::Knob, ""};
        at(P::Switch) = {int16_t(x - 16), 96, sw, sh, RegionKind::Toggle, ""};
        for (int r = 0; r < kStripRoutes; ++r) {
            const int16_t y = int16_t(kSendPitch * r + 3);
            at(P::SendLevel, r) = {int16_t(x + 13), y, c, c, RegionKind::Knob, ""};
            at(P::SendOn, r) = {int16_t(x - 3), y, c, c, RegionKind::Toggle, ""};
            at(P::SendTarget, r) = {int16_t(x - 14), int16_t(y + 3), sw, sh, RegionKind::TextField, ""};
        }
    }
    for (int g = 0; g < kSubGroupStrips; ++g) {
        const int16_t x = int16_t(kEffectStripX + kStripStep * g);
        auto at = [&](P part, int row = 0) -> LayoutRegion& { return t[MixerStripRegion(K::SubGroup, g, part, row)]; };
        at(P::Volume) = {x, 261, 20, 74, RegionKind::ScrollBar, ""};
        at(P::Pan) = {int16_t(x + 1), 242, c, c, RegionKind::Knob, ""};
        at(P::Switch) = {int16_t(x - 16), 271, sw, sh, RegionKind::Toggle, ""};
        for (int r = 0; r < kStripRoutes; ++r) {
            const int16_t y = int16_t(179 + kSendPitch * r);
            at(P::SendLevel, r) = {int16_t(x + 13), y, c, c, RegionKind::Knob, ""};
            at(P::SendOn, r) = {int16_t(x - 3), y, c, c, RegionKind::Toggle, ""};
            at(P::SendTarget, r) = {int16_t(x - 14), int16_t(y + 3), sw, sh, RegionKind::TextField, ""};
        }
    }
    AddMixerMeters(t);
    return t;
}

inline constexpr std::array<LayoutRegion, kMixerTableRegions> kMixerRegions = MakeMixerRegions();

inline constexpr ScreenLayout kMixerLayout = {"Mixer", kBgMixer, 0, kEditY, 800, kEditH, kMixerRegions.data(), kMixerRegions.size(), kNoRegion};
