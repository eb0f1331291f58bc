#pragma once
// The layout of the effect slot screen, which the song synth screen shares:
// the plug-in's parameter list (fourteen rows of a step down, a slider and a
// step up), its scroll controls, the editor and stereo indicators, "Delete",
// " Exit " and the corner the synth screen shows lit.
#include <array>

#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class MultiFxRegion : uint8_t {
    Delete,
    Exit,
    SynthCorner,  // lit while the synth screen is shown
    EditorLamp,   // lit when the plug-in has its own editor window
    Edit,
    StereoIn,
    StereoOut,
    ScrollUp,
    ScrollDown,
    ScrollBar,
    FirstParamRow,  // kParamRows rows of ParamRowPart follow
};

// The parts of one parameter row, in table order.
enum class ParamRowPart : uint8_t { Decrement, Slider, Increment };

inline constexpr int kParamRows = 14;
inline constexpr size_t kParamRowParts = 3;
// Screen lines of the parameter rows: row r's text at y = kParamRowY + kParamRowStep r (relative).
inline constexpr int16_t kParamRowY = 63;
inline constexpr int16_t kParamRowStep = 20;

// The region index of a part of parameter row r.
constexpr size_t ParamRowRegion(int row, ParamRowPart part) {
    return size_t(MultiFxRegion::FirstParamRow) + size_t(row) * kParamRowParts + size_t(part);
}

inline constexpr size_t kMultiFxRegionCount = ParamRowRegion(kParamRows, ParamRowPart::Decrement);

constexpr std::array<LayoutRegion, kMultiFxRegionCount> MakeMultiFxRegions() {
    std::array<LayoutRegion, kMultiFxRegionCount> t{};
    t[size_t(MultiFxRegion::Delete)] = {445, 38, TextW(8), 20, RegionKind::Button, "Delete"};
    t[size_t(MultiFxRegion::Exit)] = {725, 327, TextW(8), 20, RegionKind::Button, "Exit"};
    t[size_t(MultiFxRegion::SynthCorner)] = {0, 0, 200, 20, RegionKind::Label, ""};
    t[size_t(MultiFxRegion::EditorLamp)] = {423, 4, ButtonW(1), 16, RegionKind::Toggle, ""};
    t[size_t(MultiFxRegion::Edit)] = {444, 4, TextW(8), 20, RegionKind::Button, "Edit"};
    t[size_t(MultiFxRegion::StereoIn)] = {284, 2, ButtonW(5), 16, RegionKind::Toggle, "St.In"};
    t[size_t(MultiFxRegion::StereoOut)] = {284, 17, ButtonW(5), 16, RegionKind::Toggle, "St.Out"};
    t[size_t(MultiFxRegion::ScrollUp)] = {520, 58, ButtonW(1), 16, RegionKind::Button, "^"};
    t[size_t(MultiFxRegion::ScrollDown)] = {520, 329, ButtonW(1), 16, RegionKind::Button, "v"};
    t[size_t(MultiFxRegion::ScrollBar)] = {521, 75, 14, 253, RegionKind::ScrollBar, ""};
    for (int r = 0; r < kParamRows; ++r) {
        const int16_t y = int16_t(kParamRowY + kParamRowStep * r);
        t[ParamRowRegion(r, ParamRowPart::Decrement)] = {371, int16_t(y - 2), ButtonW(1), 16, RegionKind::Button, "-"};
        t[ParamRowRegion(r, ParamRowPart::Slider)] = {386, int16_t(y - 1), 105, 14, RegionKind::Slider, ""};
        t[ParamRowRegion(r, ParamRowPart::Increment)] = {491, int16_t(y - 2), ButtonW(1), 16, RegionKind::Button, "+"};
    }
    return t;
}

inline constexpr std::array<LayoutRegion, kMultiFxRegionCount> kMultiFxRegions = MakeMultiFxRegions();

inline constexpr ScreenLayout kMultiFxLayout = {"MultiFX", kBgMultiFx, 0, kEditY, 800, kEditH, kMultiFxRegions.data(), kMultiFxRegions.size(), int16_t(MultiFxRegion::Exit)};
