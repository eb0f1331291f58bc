/*
 * Turns skin bitmap ids into surface indices of the video device, loading a picture when it is
 * first asked for, and reads the skin's colours. Two tables run side by side: g_cache holds the
 * surface in use now, g_record the record an id was given, which outlives a release that keeps
 * records. A skin change notes which ids are loaded, releases their surfaces with the records
 * kept, then asks for each of them again, so that the new picture goes into the old record.
 */
#include "app/gui/SkinBitmaps.h"

#include "app/config/SkinArchive.h"
#include "app/gui/ScreenManager.h"
#include "app/video/Video.h"
#include "engine/core/ImageLoader.h"
#include "engine/core/Log.h"

int32_t visualSurface = -1;
int32_t gameSurface = -1;

namespace {

uint32_t g_cache[kSkinBitmapIds];     // surface index, 0 = not loaded
int32_t g_record[kSkinBitmapIds];     // record kept across a skin change, -1 = none
bool g_recordsCleared = false;

// Zeroed statics would make g_record claim record 0 for every id, so the -1 values must be in
// place before the tables are used. The functions that touch the tables call this themselves.
void EnsureCleared() {
    if (g_recordsCleared) return;
    for (uint32_t i = 0; i < kSkinBitmapIds; ++i) {
        g_cache[i] = 0;
        g_record[i] = -1;
    }
    g_recordsCleared = true;
}

PackFile* PackFor(uint32_t id, const SkinBitmapEntry& e) {
    PackFile* const data = Shell().DataPack();
    return e.fromDataPack ? data : SelectSkinPack(int(id));
}

// Reads the picture again into record i (a skin change): the record keeps its
// index, its surface is made at the new picture's size.
bool ReloadIntoRecord(int32_t i, PackFile* pack, const SkinBitmapEntry& e) {
    GVideo* const video = Shell().Video();
    SurfaceRecord* rec = video->Record(i);
    // The only false result: the caller then loads the picture as a new surface. A picture that
    // cannot be read still returns true.
    if (!rec) return false;
    rec->name = e.name;
    rec->pack = pack;
    rec->columnStep = e.decimateStep > 1 ? e.decimateStep : 0;
    int32_t w = 0, h = 0, bits = 0;
    if (!pack || ReadImageKeyed(pack, e.name.c_str(), &w, &h, video->Scratch(), GVideo::kScratchBytes, &bits, 0) != 0) {
        LogPrintf("error loading tga: %s", e.name.c_str());
        video->ReleaseSurface(i);
        rec->width = rec->height = 0;
        return true;  // the index stays taken; it draws nothing
    }
    const int step = e.decimateStep > 1 ? e.decimateStep : 1;
    rec->keyed = bits == 32;
    // The step divides the width alone: a 256 by 32 picture with step 4 gets a surface of 64 by
    // 32.
    video->CreateSurface(i, w / step, h);
    video->ReloadSurface(rec);
    rec->width = w / step;
    rec->height = h;
    return true;
}

}  // namespace

uint32_t CachedSkinBitmap(uint32_t id) {
    EnsureCleared();
    return id < kSkinBitmapIds ? g_cache[id] : 0;
}

uint32_t GetSkinBitmap(uint32_t id, bool withLoadingStep) {
    GVideo* const video = Shell().Video();
    GScreenManager* const manager = Shell().Manager();
    EnsureCleared();
    if (id >= kSkinBitmapIds) return 0;
    if (g_cache[id]) return g_cache[id];
    const SkinBitmapEntry e = GetSkinBitmapEntry(id);
    if (e.name.empty() || !video) return 0;
    PackFile* pack = PackFor(id, e);
    int32_t index = -1;
    // An id with a record but no cached surface was released with its record kept. Reusing the
    // record gives back the same index as before.
    if (g_record[id] >= 0 && ReloadIntoRecord(g_record[id], pack, e)) {
        index = g_record[id];
    } else if (e.decimateStep > 0) {
        index = video->LoadBitmapDecimated(pack, e.name.c_str(), uint32_t(e.decimateStep));
    } else if (withLoadingStep && manager) {
        index = int32_t(manager->LoadBitmapWithStep(pack, e.name.c_str()));
    } else {
        index = video->LoadBitmap(pack, e.name.c_str(), false);
    }
    // Index 0 cannot be handed out, since 0 means not loaded in g_cache and no picture to the
    // callers.
    if (index <= 0) return 0;  // table full (or the start-up order was not followed)
    g_cache[id] = uint32_t(index);
    g_record[id] = index;
    return uint32_t(index);
}

void ClearSkinBitmapCache() {
    // Dropping the flag makes EnsureCleared fill both tables again. No surface is released here,
    // unlike in ReleaseSkinBitmaps.
    g_recordsCleared = false;
    EnsureCleared();
}

void ReleaseSkinBitmaps(bool keepRecords) {
    GVideo* const video = Shell().Video();
    EnsureCleared();
    for (uint32_t id = 0; id < kSkinBitmapIds; ++id) {
        if (g_cache[id] && video) video->ReleaseSurface(int(g_cache[id]));
        g_cache[id] = 0;
        if (!keepRecords) g_record[id] = -1;
    }
}

void ReloadSkinBitmaps() {
    GVideo* const video = Shell().Video();
    if (!video) return;
    EnsureCleared();
    uint32_t loaded[kSkinBitmapIds];
    // The release below zeroes g_cache, so the loaded ids have to be noted first.
    for (uint32_t id = 0; id < kSkinBitmapIds; ++id) loaded[id] = g_cache[id];
    ReleaseSkinBitmaps(true);
    for (uint32_t id = 0; id < kSkinBitmapIds; ++id)
        if (loaded[id]) GetSkinBitmap(id, false);
    video->graphicsReloaded = true;
    LoadColours();
}

SkinColours& GetSkinColours() {
    static SkinColours colours;
    return colours;
}

void LoadColours() {
    GVideo* const video = Shell().Video();
    if (!video) return;
    PackFile* pack = SelectSkinPack(0);
    SkinColours& c = GetSkinColours();
    c.fontColour1 = video->ColourFromBitmap(pack, "skin\\Colors\\font1.tga");
    c.fontColour2 = video->ColourFromBitmap(pack, "skin\\Colors\\font2.tga");
    c.fontColour3 = video->ColourFromBitmap(pack, "skin\\Colors\\font3.tga");
    c.linesColour = video->ColourFromBitmap(pack, "skin\\Colors\\lines.tga");
    c.selectionColour = video->ColourFromBitmap(pack, "skin\\Colors\\Selection.tga");
}
