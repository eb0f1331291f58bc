#pragma once
// The colours of the default look: one dark slate theme with an amber accent
// for everything lit, cyan for lines and markers.
#include "assets/gen/Canvas.h"

namespace art::theme {

// Panels.
constexpr Colour kBaseTop = Rgb(38, 42, 51);
constexpr Colour kBaseBottom = Rgb(27, 30, 37);
constexpr Colour kEdgeLight = Rgb(70, 77, 92);
constexpr Colour kEdgeDark = Rgb(12, 13, 17);
// Sunken areas the screens draw into.
constexpr Colour kWell = Rgb(17, 19, 24);
constexpr Colour kWellTop = Rgb(9, 10, 13);
constexpr Colour kWellBottom = Rgb(52, 57, 69);
// The pressed-state picture outside buttons: a clear blue highlight.
constexpr Colour kLitBaseTop = Rgb(48, 74, 118);
constexpr Colour kLitBaseBottom = Rgb(38, 60, 98);
constexpr Colour kLitWell = Rgb(42, 76, 128);
// Buttons.
constexpr Colour kFaceTop = Rgb(62, 69, 84);
constexpr Colour kFaceBottom = Rgb(44, 49, 60);
constexpr Colour kFaceLight = Rgb(96, 105, 124);
constexpr Colour kFaceDark = Rgb(17, 19, 24);
constexpr Colour kCaption = Rgb(214, 220, 232);
// Lit buttons: amber.
constexpr Colour kLitTop = Rgb(255, 190, 84);
constexpr Colour kLitBottom = Rgb(232, 142, 30);
constexpr Colour kLitLight = Rgb(255, 228, 170);
constexpr Colour kLitDark = Rgb(128, 70, 8);
constexpr Colour kLitCaption = Rgb(34, 22, 6);
// Text colours of the skin and accents.
constexpr Colour kFont1 = Rgb(150, 222, 168);  // song comments
constexpr Colour kFont2 = Rgb(255, 192, 96);   // highlight, titles, the fonts' default
constexpr Colour kFont3 = Rgb(200, 208, 224);  // normal text
constexpr Colour kLines = Rgb(92, 204, 236);   // scopes and lines
constexpr Colour kSelection = Rgb(100, 152, 232);
constexpr Colour kAccent = Rgb(92, 204, 236);
constexpr Colour kRecord = Rgb(226, 58, 52);

}  // namespace art::theme
