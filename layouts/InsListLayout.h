#pragma once
// The layout of the instrument list panel: eight list rows with their mute
// buttons, five sample rows with their scroll, the transport and mode
// toggles, the bank and block buttons, the song title, the activity lamps
// and the effect-slot and master meters.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class InsListRegion : uint8_t {
    ListArea,
    ListStrip,
    Mute0,
    Mute1,
    Mute2,
    Mute3,
    Mute4,
    Mute5,
    Mute6,
    Mute7,
    SampleArea,
    SampleStrip,
    SampleUp,
    SampleScroll,
    SampleDown,
    Play,
    Rec,
    Solo,
    SoloChannel,
    Panic,
    Colors,
    WindowMode,
    SynthLamp,
    MidiInLamp,
    MidiOutLamp,
    FxLamp0,
    FxMeter0,
    FxLamp1,
    FxMeter1,
    FxLamp2,
    FxMeter2,
    FxLamp3,
    FxMeter3,
    FxLamp4,
    FxMeter4,
    FxLamp5,
    FxMeter5,
    FxLamp6,
    FxMeter6,
    FxLamp7,
    FxMeter7,
    FxLamp8,
    FxMeter8,
    FxLamp9,
    FxMeter9,
    Bank,
    Block0,
    Block1,
    Block2,
    Block3,
    Block4,
    Block5,
    Block6,
    Block7,
    Title,
    MasterLeft,
    MasterRight,
};

inline constexpr LayoutRegion kInsListRegions[] = {
    {31, 4, 170, 118, RegionKind::Panel, ""},  // ListArea
    {0, 4, 26, 118, RegionKind::Panel, ""},  // ListStrip
    {212, 4, ButtonW(1), 16, RegionKind::Toggle, "M"},  // Mute0
    {212, 19, ButtonW(1), 16, RegionKind::Toggle, "M"},  // Mute1
    {212, 34, ButtonW(1), 16, RegionKind::Toggle, "M"},  // Mute2
    {212, 49, ButtonW(1), 16, RegionKind::Toggle, "M"},  // Mute3
    {212, 64, ButtonW(1), 16, RegionKind::Toggle, "M"},  // Mute4
    {212, 79, ButtonW(1), 16, RegionKind::Toggle, "M"},  // Mute5
    {212, 94, ButtonW(1), 16, RegionKind::Toggle, "M"},  // Mute6
    {212, 109, ButtonW(1), 16, RegionKind::Toggle, "M"},  // Mute7
    {31, 130, 165, 73, RegionKind::Panel, ""},  // SampleArea
    {0, 130, 26, 73, RegionKind::Panel, ""},  // SampleStrip
    {213, 131, ButtonW(1), 14, RegionKind::Button, "-"},  // SampleUp
    {213, 145, 16, 45, RegionKind::ScrollBar, ""},  // SampleScroll
    {213, 190, ButtonW(1), 14, RegionKind::Button, "+"},  // SampleDown
    {232, 2, ButtonW(5), 16, RegionKind::Toggle, "Play"},  // Play
    {232, 17, ButtonW(5), 16, RegionKind::Toggle, "Rec"},  // Rec
    {232, 32, ButtonW(5), 16, RegionKind::Toggle, "Solo"},  // Solo
    {232, 47, ButtonW(5), 16, RegionKind::Toggle, "S.Ch"},  // SoloChannel
    {232, 63, ButtonW(5), 16, RegionKind::Button, "Panic"},  // Panic
    {232, 78, ButtonW(5), 16, RegionKind::Toggle, "Color"},  // Colors
    {232, 93, ButtonW(5), 16, RegionKind::Button, "Wind"},  // WindowMode
    {228, 108, 50, 10, RegionKind::Lamp, "Synth"},  // SynthLamp
    {228, 120, 50, 10, RegionKind::Lamp, "In"},  // MidiInLamp
    {228, 131, 50, 10, RegionKind::Lamp, "Out"},  // MidiOutLamp
    {230, 144, 10, 7, RegionKind::Lamp, ""},  // FxLamp0
    {240, 144, 39, 7, RegionKind::Meter, ""},  // FxMeter0
    {230, 151, 10, 7, RegionKind::Lamp, ""},  // FxLamp1
    {240, 151, 39, 7, RegionKind::Meter, ""},  // FxMeter1
    {230, 158, 10, 7, RegionKind::Lamp, ""},  // FxLamp2
    {240, 158, 39, 7, RegionKind::Meter, ""},  // FxMeter2
    {230, 165, 10, 7, RegionKind::Lamp, ""},  // FxLamp3
    {240, 165, 39, 7, RegionKind::Meter, ""},  // FxMeter3
    {230, 172, 10, 7, RegionKind::Lamp, ""},  // FxLamp4
    {240, 172, 39, 7, RegionKind::Meter, ""},  // FxMeter4
    {230, 179, 10, 7, RegionKind::Lamp, ""},  // FxLamp5
    {240, 179, 39, 7, RegionKind::Meter, ""},  // FxMeter5
    {230, 186, 10, 7, RegionKind::Lamp, ""},  // FxLamp6
    {240, 186, 39, 7, RegionKind::Meter, ""},  // FxMeter6
    {230, 193, 10, 7, RegionKind::Lamp, ""},  // FxLamp7
    {240, 193, 39, 7, RegionKind::Meter, ""},  // FxMeter7
    {230, 203, 10, 7, RegionKind::Lamp, ""},  // FxLamp8
    {240, 203, 39, 7, RegionKind::Meter, ""},  // FxMeter8
    {230, 210, 10, 7, RegionKind::Lamp, ""},  // FxLamp9
    {240, 210, 39, 7, RegionKind::Meter, ""},  // FxMeter9
    {5, 210, ButtonW(6), 16, RegionKind::Button, "Bank"},  // Bank
    {61, 210, ButtonW(1), 16, RegionKind::Toggle, "1"},  // Block0
    {78, 210, ButtonW(1), 16, RegionKind::Toggle, "2"},  // Block1
    {95, 210, ButtonW(1), 16, RegionKind::Toggle, "3"},  // Block2
    {112, 210, ButtonW(1), 16, RegionKind::Toggle, "4"},  // Block3
    {129, 210, ButtonW(1), 16, RegionKind::Toggle, "5"},  // Block4
    {146, 210, ButtonW(1), 16, RegionKind::Toggle, "6"},  // Block5
    {163, 210, ButtonW(1), 16, RegionKind::Toggle, "7"},  // Block6
    {180, 210, ButtonW(1), 16, RegionKind::Toggle, "8"},  // Block7
    {4, 228, 225, 18, RegionKind::TextField, ""},  // Title
    {230, 221, 50, 11, RegionKind::Meter, ""},  // MasterLeft
    {230, 233, 50, 11, RegionKind::Meter, ""},  // MasterRight
};
static_assert(std::size(kInsListRegions) == size_t(InsListRegion::MasterRight) + 1, "one region per name");

// Regions of the eight rows and of the numbered rows of a kind.
constexpr InsListRegion MuteRegion(int k) { return InsListRegion(int(InsListRegion::Mute0) + k); }
constexpr InsListRegion BlockRegion(int b) { return InsListRegion(int(InsListRegion::Block0) + b); }
constexpr InsListRegion FxLampRegion(int s) { return InsListRegion(int(InsListRegion::FxLamp0) + 2 * s); }
constexpr InsListRegion FxMeterRegion(int s) { return InsListRegion(int(InsListRegion::FxMeter0) + 2 * s); }

inline constexpr ScreenLayout kInsListLayout = {"InsList", kBgInsList, 519, 0, 281, kTopH, kInsListRegions, std::size(kInsListRegions), kNoRegion};
