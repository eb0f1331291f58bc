#pragma once
// The one description of a screen's picture that both the screen code and the
// skin generator read: where the background goes, how large it is, and every
// region the screen registers with its kind and caption. Captions are part of
// the skin pictures (the label a widget call gets is never drawn), so the
// generator draws each background and its pressed twin from this.
//
// Each screen's layout lives in its own header (layouts/<Screen>Layout.h) with
// an enum naming its regions in table order. Region coordinates are relative
// to the screen's origin.
#include <cstddef>
#include <cstdint>
#include <iterator>

enum class RegionKind : uint8_t {
    Button,     // a push button; lit while pressed
    Toggle,     // an on/off button; lit while on
    TextField,  // an editable text or number field
    Slider,     // a slider track (the knob picture moves along it)
    Knob,       // a rotary knob drawn from the 64-frame sets
    ScrollBar,  // a scroll bar track
    Label,      // a caption with no action
    Panel,      // a framed area the screen draws into (lists, pattern, scopes)
};

struct LayoutRegion {
    int16_t x, y, w, h;        // relative to the screen's origin
    RegionKind kind;
    const char* caption;       // drawn into the picture; may be empty
};

// A layout without an exit button.
constexpr int16_t kNoRegion = -1;

struct ScreenLayout {
    const char* name;          // background base name ("Pattern", "InsList", ...)
    uint32_t backgroundId;     // skin bitmap id of the normal picture (pressed = id + 1)
    int16_t originX, originY;  // where the screen draws its background
    int16_t width, height;     // size of the background picture
    const LayoutRegion* regions;
    size_t regionCount;
    int16_t exitRegion;        // the region that closes the screen, or kNoRegion
};

// The region a screen's enum names.
template <typename RegionName>
constexpr const LayoutRegion& RegionAt(const ScreenLayout& layout, RegionName name) {
    return layout.regions[size_t(name)];
}

// Sizes the widget calls give their regions: a button of n characters is
// 8 n + 8 wide and 16 high, a text region 8 n + 9 wide and 20 high.
constexpr int16_t TextW(int chars) { return int16_t(8 * chars + 9); }
constexpr int16_t ButtonW(int chars) { return int16_t(8 * chars + 8); }

// The top panels end at y = 248; the editor area runs from there to the bottom.
constexpr int16_t kTopH = 248;
constexpr int16_t kEditY = 248;
constexpr int16_t kEditH = 600 - 248;

// Rows of the two button columns: 88 x 16 at y = 22 + 17 k.
constexpr int16_t ColumnRow(int k) { return int16_t(22 + 17 * k); }

// Every screen layout the program knows, in a fixed order.
const ScreenLayout* const* GetScreenLayouts(size_t* count);
// False only for the load/save notice, which has no pressed picture.
bool HasPressedTwin(const ScreenLayout& layout);
// The layout whose normal or pressed background is bitmap id; null when none.
const ScreenLayout* FindScreenLayout(uint32_t backgroundId);
