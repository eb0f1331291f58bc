#pragma once
// The colours (ARGB) and bevel strength the painters draw with.
#include <cstdint>

namespace tk {

struct GUITheme {
    uint32_t sectionFill = 0xFF2A3440;
    uint32_t selectedFill = 0xFF3C5A78;
    uint32_t panelFill = 0xFF4A5866;
    uint32_t borderColour = 0xFF9AA8B8;
    uint32_t highlightFill = 0xFF607890;
    uint32_t textColour = 0xFFF0F0F0;
    uint32_t accentColour = 0xFF40C8F0;
    float bevel = 0.35f;
};

}  // namespace tk
