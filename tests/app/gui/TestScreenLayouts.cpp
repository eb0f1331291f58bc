// Screen layouts for the GUI tests while the program's own registry is not
// in this build: each background at a fixed place with an " Exit " region.
#include "app/gui/ScreenLayout.h"

namespace {

const LayoutRegion kExit[] = {
    {4, 30, 65, 20, RegionKind::Button, " Exit "},
};

struct Place {
    uint32_t id;
    int16_t x, y;
};
// Where the tests' pictures lie (the top panels and the editor area apart).
const Place kPlaces[] = {
    {1, 0, 0},     {3, 343, 0},   {5, 431, 0},   {7, 519, 0},   {9, 0, 0},     {11, 0, 248},  {13, 0, 248},
    {15, 0, 0},    {17, 0, 248},  {19, 0, 0},    {21, 0, 248},  {23, 0, 0},    {27, 0, 0},    {29, 0, 0},
    {31, 0, 0},    {33, 0, 0},    {35, 0, 248},  {37, 0, 248},  {39, 0, 0},    {41, 0, 248},  {60, 542, 248},
};
constexpr size_t kCount = sizeof kPlaces / sizeof *kPlaces;

ScreenLayout g_layouts[kCount];
const ScreenLayout* g_pointers[kCount];

void Build() {
    static bool built = false;
    if (built) return;
    for (size_t i = 0; i < kCount; ++i) {
        ScreenLayout& l = g_layouts[i];
        l.name = "test";
        l.backgroundId = kPlaces[i].id;
        l.originX = kPlaces[i].x;
        l.originY = kPlaces[i].y;
        l.width = 120;
        l.height = 60;
        const bool panel = kPlaces[i].id <= 7 && kPlaces[i].id != 0;  // panels have no Exit
        l.regions = panel ? nullptr : kExit;
        l.regionCount = panel ? 0 : 1;
        g_pointers[i] = &l;
    }
    built = true;
}

}  // namespace

const ScreenLayout* const* GetScreenLayouts(size_t* count) {
    Build();
    if (count) *count = kCount;
    return g_pointers;
}

const ScreenLayout* FindScreenLayout(uint32_t backgroundId) {
    Build();
    for (size_t i = 0; i < kCount; ++i)
        if (g_layouts[i].backgroundId == backgroundId || g_layouts[i].backgroundId + 1 == backgroundId)
            return &g_layouts[i];
    return nullptr;
}
