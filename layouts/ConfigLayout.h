#pragma once
// The layout of the configuration screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Each setting's value is drawn in its field (4 right, 2 down), left of its
// "+" / "-" pair; the four editing flags are switches at x 652.
enum class ConfigRegion : uint8_t {
    DriverLabel,
    Driver,
    AmplificationLabel,
    Amplification,
    AmplificationUp,
    AmplificationDown,
    LatencyLabel,
    Latency,
    LatencyUp,
    LatencyDown,
    InterpolationLabel,
    Interpolation,
    InterpolationUp,
    InterpolationDown,
    MidiInLabel,
    MidiIn,
    MidiInUp,
    MidiInDown,
    MidiOutPortLabel,
    MidiOutPort,
    MidiOutPortUp,
    MidiOutPortDown,
    MidiOutDelayLabel,
    MidiOutDelay,
    MidiOutDelayUp,
    MidiOutDelayDown,
    ChannelsLabel,
    Channels,
    ChannelsNext,
    ChannelsPrevious,
    NumberModeLabel,
    NumberHex,
    NumberDec,
    KeyRateLabel,
    KeyRate,
    KeyRateUp,
    KeyRateDown,
    KeyDelayLabel,
    KeyDelay,
    KeyDelayUp,
    KeyDelayDown,
    MouseRateLabel,
    MouseRate,
    MouseRateUp,
    MouseRateDown,
    MouseDelayLabel,
    MouseDelay,
    MouseDelayUp,
    MouseDelayDown,
    MultichannelRecord,
    MultichannelRecordLabel,
    MultichannelEdit,
    MultichannelEditLabel,
    RecordVelocity,
    RecordVelocityLabel,
    AutoTuneSample,
    AutoTuneSampleLabel,
    SkinLabel,
    Skin,
    Save,
    Exit,
};

inline constexpr LayoutRegion kConfigRegions[] = {
    {6, 2, 112, 12, RegionKind::Label, "Output"},  // DriverLabel
    {120, 0, 152, 13, RegionKind::TextField, ""},  // Driver
    {6, 21, 112, 16, RegionKind::Label, "Amplification"},  // AmplificationLabel
    {161, 19, 64, 13, RegionKind::TextField, ""},  // Amplification
    {229, 21, ButtonW(1), 16, RegionKind::Button, "+"},  // AmplificationUp
    {247, 21, ButtonW(1), 16, RegionKind::Button, "-"},  // AmplificationDown
    {6, 41, 112, 16, RegionKind::Label, "Latency"},  // LatencyLabel
    {161, 39, 64, 13, RegionKind::TextField, ""},  // Latency
    {229, 41, ButtonW(1), 16, RegionKind::Button, "+"},  // LatencyUp
    {247, 41, ButtonW(1), 16, RegionKind::Button, "-"},  // LatencyDown
    {6, 61, 112, 16, RegionKind::Label, "Interpolation"},  // InterpolationLabel
    {161, 59, 64, 13, RegionKind::TextField, ""},  // Interpolation
    {229, 61, ButtonW(1), 16, RegionKind::Button, "+"},  // InterpolationUp
    {247, 61, ButtonW(1), 16, RegionKind::Button, "-"},  // InterpolationDown
    {6, 89, 112, 16, RegionKind::Label, "MIDI in"},  // MidiInLabel
    {120, 87, 208, 13, RegionKind::TextField, ""},  // MidiIn
    {332, 88, ButtonW(1), 16, RegionKind::Button, "+"},  // MidiInUp
    {350, 88, ButtonW(1), 16, RegionKind::Button, "-"},  // MidiInDown
    {6, 110, 112, 16, RegionKind::Label, "MIDI out"},  // MidiOutPortLabel
    {120, 108, 208, 13, RegionKind::TextField, ""},  // MidiOutPort
    {332, 109, ButtonW(1), 16, RegionKind::Button, "+"},  // MidiOutPortUp
    {350, 109, ButtonW(1), 16, RegionKind::Button, "-"},  // MidiOutPortDown
    {6, 131, 112, 16, RegionKind::Label, "MIDI out delay"},  // MidiOutDelayLabel
    {161, 129, 64, 13, RegionKind::TextField, ""},  // MidiOutDelay
    {229, 131, ButtonW(1), 16, RegionKind::Button, "+"},  // MidiOutDelayUp
    {247, 131, ButtonW(1), 16, RegionKind::Button, "-"},  // MidiOutDelayDown
    {280, 21, 70, 16, RegionKind::Label, "Channels"},  // ChannelsLabel
    {351, 19, 52, 13, RegionKind::TextField, ""},  // Channels
    {408, 21, ButtonW(1), 16, RegionKind::Button, "+"},  // ChannelsNext
    {426, 21, ButtonW(1), 16, RegionKind::Button, "-"},  // ChannelsPrevious
    {280, 41, 96, 16, RegionKind::Label, "Numbers"},  // NumberModeLabel
    {381, 41, ButtonW(3), 16, RegionKind::Toggle, "Hex"},  // NumberHex
    {415, 41, ButtonW(3), 16, RegionKind::Toggle, "Dec"},  // NumberDec
    {460, 3, 120, 16, RegionKind::Label, "Key rate"},  // KeyRateLabel
    {581, 1, 24, 13, RegionKind::TextField, ""},  // KeyRate
    {608, 2, ButtonW(1), 16, RegionKind::Button, "+"},  // KeyRateUp
    {626, 2, ButtonW(1), 16, RegionKind::Button, "-"},  // KeyRateDown
    {460, 23, 120, 16, RegionKind::Label, "Key delay"},  // KeyDelayLabel
    {581, 21, 24, 13, RegionKind::TextField, ""},  // KeyDelay
    {608, 22, ButtonW(1), 16, RegionKind::Button, "+"},  // KeyDelayUp
    {626, 22, ButtonW(1), 16, RegionKind::Button, "-"},  // KeyDelayDown
    {460, 46, 120, 16, RegionKind::Label, "Mouse rate"},  // MouseRateLabel
    {581, 44, 24, 13, RegionKind::TextField, ""},  // MouseRate
    {608, 45, ButtonW(1), 16, RegionKind::Button, "+"},  // MouseRateUp
    {626, 45, ButtonW(1), 16, RegionKind::Button, "-"},  // MouseRateDown
    {460, 66, 120, 16, RegionKind::Label, "Mouse delay"},  // MouseDelayLabel
    {581, 64, 24, 13, RegionKind::TextField, ""},  // MouseDelay
    {608, 65, ButtonW(1), 16, RegionKind::Button, "+"},  // MouseDelayUp
    {626, 65, ButtonW(1), 16, RegionKind::Button, "-"},  // MouseDelayDown
    {652, 4, ButtonW(1), 16, RegionKind::Toggle, ""},  // MultichannelRecord
    {671, 4, 124, 16, RegionKind::Label, "Multi record"},  // MultichannelRecordLabel
    {652, 24, ButtonW(1), 16, RegionKind::Toggle, ""},  // MultichannelEdit
    {671, 24, 124, 16, RegionKind::Label, "Multi edit"},  // MultichannelEditLabel
    {652, 44, ButtonW(1), 16, RegionKind::Toggle, ""},  // RecordVelocity
    {671, 44, 124, 16, RegionKind::Label, "Rec velocity"},  // RecordVelocityLabel
    {652, 104, ButtonW(1), 16, RegionKind::Toggle, ""},  // AutoTuneSample
    {671, 104, 124, 16, RegionKind::Label, "Auto tune"},  // AutoTuneSampleLabel
    {6, 153, 112, 16, RegionKind::Label, "Skin"},  // SkinLabel
    {120, 151, 208, 13, RegionKind::TextField, ""},  // Skin
    {718, 198, TextW(8), 20, RegionKind::Button, "Save"},  // Save
    {718, 223, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kConfigRegions) == size_t(ConfigRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kConfigLayout = {"Config", kBgConfig, 0, 0, 800, kTopH, kConfigRegions, std::size(kConfigRegions), int16_t(ConfigRegion::Exit)};
