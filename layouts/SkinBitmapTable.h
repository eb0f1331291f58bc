#pragma once
// Which picture each skin bitmap id names: the entry of the skin (or data)
// archive, and how it is read. The skin generator and the graphics start-up
// both read this table.
#include <cstdint>
#include <string>

constexpr uint32_t kSkinBitmapIds = 512;

struct SkinBitmapEntry {
    std::string name;          // archive entry, empty when the id has no picture
    bool fromDataPack = false; // read from the data archive instead of the skin
    int decimateStep = 0;      // > 0: read keeping every n-th column
};

// The entry of bitmap id; an id without picture (or >= 512) has an empty name.
SkinBitmapEntry GetSkinBitmapEntry(uint32_t id);

// Knob frame sets: 64 frames each, ids 195, 259 and 323 onwards.
constexpr uint32_t kKnobFrames = 64;
constexpr uint32_t kKnobSetRed = 195;
constexpr uint32_t kKnobSetGreen = 259;
constexpr uint32_t kKnobSetBlue = 323;

// Screen backgrounds: odd ids 1 .. 41 are the normal pictures, the id after each
// the pressed twin.
constexpr int kBackgroundPairs = 21;
const char* GetBackgroundBaseName(int pair);  // "InfoChan", "OpLeft", ...; null outside 0..20
