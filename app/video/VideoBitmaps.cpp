// Pictures from the pack archives into surfaces of the display's depth.
#include "app/video/Video.h"

#include "engine/core/ImageLoader.h"
#include "engine/core/Log.h"

// Table slots are handed out in rising order. A full table returns -1 and touches no record, while
// a picture that can't be read still uses up a slot. The pixels pass through m_scratch, which the
// next read overwrites, so they are converted before this returns.
int32_t GVideo::LoadPicture(PackFile* pack, const char* name, bool invertAlpha, uint32_t columnStep) {
    const int32_t i = m_surfaceCount;
    if (i >= kMaxSurfaces) {
        LogPrintf("error loading tga: %s", name ? name : "");
        return -1;  // table full: an index that draws nothing
    }
    SurfaceRecord& rec = m_surfaces[i];
    const uint32_t step = columnStep > 1 ? columnStep : 1;
    rec.name = name ? name : "";
    rec.pack = pack;
    // Steps 0 and 1 both mean full width and are stored as 0, which ReloadSurface turns back into
    // 1.
    rec.columnStep = columnStep > 1 ? int32_t(columnStep) : 0;
    rec.keyed = false;
    int32_t w = 0, h = 0, bits = 0;
    if (!name || ReadImageKeyed(pack, name, &w, &h, m_scratch.get(), kScratchBytes, &bits, invertAlpha ? 1 : 0) != 0) {
        // The index is still taken, so the pictures after it keep theirs; it draws nothing.
        LogPrintf("error loading tga: %s", name ? name : "");
        ReleaseSurface(i);
        rec.width = rec.height = 0;
        m_surfaceCount = i + 1;
        return i;
    }
    rec.keyed = bits == 32;
    // The division rounds down: 101 columns at step 2 give a surface 50 wide. A picture narrower
    // than the step gives width 0, for which CreateSurface makes no surface.
    CreateSurface(i, w / int32_t(step), h);
    SurfaceLockInfo info;
    LockSurface(i, &info);
    if (info.pixels) {
        ConvertPicture(info, m_scratch.get(), w, h, rec.keyed, step);
        UnlockSurface(i);
    }
    rec.width = w / int32_t(step);
    rec.height = h;
    m_surfaceCount = i + 1;
    return i;
}

int32_t GVideo::LoadBitmap(PackFile* pack, const char* name, bool invertAlpha) {
    return LoadPicture(pack, name, invertAlpha, 0);
}

int32_t GVideo::LoadBitmapDecimated(PackFile* pack, const char* name, uint32_t columnStep) {
    return LoadPicture(pack, name, false, columnStep);
}

uint32_t GVideo::ColourFromBitmap(PackFile* pack, const char* name) {
    int32_t w = 0, h = 0;
    if (!name || ReadImage(pack, name, &w, &h, m_scratch.get(), kScratchBytes) != 0 || w < 1 || h < 1) {
        LogPrintf("error loading tga: %s", name ? name : "");
        return 0;
    }
    const uint8_t* p = m_scratch.get();
    // The first pixel alone decides the colour, and its bytes are passed in reverse, third byte
    // first.
    return PackColour(p[2], p[1], p[0]);
}

void GVideoDDraw::ReloadSurface(SurfaceRecord* rec) {
    if (!rec || rec->name.empty() || !rec->surface || !rec->pack) return;
    int32_t w = 0, h = 0, bits = 0;
    // The read comes before the lock, so a failed read leaves the surface's pixels as they were.
    if (ReadImageKeyed(rec->pack, rec->name.c_str(), &w, &h, m_scratch.get(), kScratchBytes, &bits, 0) != 0) return;
    plat::Surface& s = *rec->surface;
    uint8_t* px = nullptr;
    int pitch = 0;
    if (s.Lock(&px, &pitch) != plat::BlitResult::Ok) return;
    SurfaceLockInfo info;
    info.pixels = px;
    info.pitch = pitch;
    info.width = s.Width();
    info.height = s.Height();
    FillLockFormat(&info);
    info.bitsPerPixel = uint32_t(s.BitsPerPixel());
    ConvertPicture(info, m_scratch.get(), w, h, bits == 32, rec->columnStep > 1 ? uint32_t(rec->columnStep) : 1);
    s.Unlock();
}
