#pragma once
// Skin bitmaps by id: loaded from the current skin (or the data archive) on
// first use and cached as surface indices of the video device; and the skin's
// text and line colours.
#include <cstdint>

#include "layouts/SkinBitmapTable.h"

// Surface index of bitmap id, loading it on first use (through the loading
// screen's step when withLoadingStep is set); 0 when the id has no picture.
uint32_t GetSkinBitmap(uint32_t id, bool withLoadingStep);

// The cached surface of id without loading (0 when not loaded).
uint32_t CachedSkinBitmap(uint32_t id);
// Graphics start: the cache and the kept records are forgotten (the video
// device numbers its surfaces from 0 again).
void ClearSkinBitmapCache();
// Releases the surface of every cached bitmap and forgets it; with keepRecords
// the surface records stay reserved, so that a skin change loads each picture
// again into the record it had instead of taking new ones.
void ReleaseSkinBitmaps(bool keepRecords);
// A skin change: every loaded picture is read again from the new skin into its
// own record, the colours are read again and the piano keyboard is redrawn
// on the next frame.
void ReloadSkinBitmaps();

struct SkinColours {
    uint32_t fontColour1 = 0;
    uint32_t fontColour2 = 0;
    uint32_t fontColour3 = 0;
    uint32_t linesColour = 0;
    uint32_t selectionColour = 0;
};
SkinColours& GetSkinColours();
// Reads the five colours from the skin (first pixel of each picture).
void LoadColours();

// The auxiliary surfaces made at every graphics start (-1 before).
extern int32_t visualSurface;
extern int32_t gameSurface;
