#include "platform/display/Surface.h"

#include <cstring>

namespace plat {

bool MasksForDepth(int bitsPerPixel, PixelMasks* out) {
    switch (bitsPerPixel) {
    case 16: *out = {0xF800u, 0x07E0u, 0x001Fu}; return true;
    case 24:
    case 32: *out = {0xFF0000u, 0x00FF00u, 0x0000FFu}; return true;
    default: return false;
    }
}

Surface::Surface(int width, int height, int bitsPerPixel)
    : m_width(width > 0 ? width : 0),
      m_height(height > 0 ? height : 0),
      m_bpp(bitsPerPixel == 16 || bitsPerPixel == 24 ? bitsPerPixel : 32) {
    // Rows are padded to 4 bytes like display memory.
    m_pitch = (m_width * (m_bpp / 8) + 3) & ~3;
    m_pixels.assign(size_t(m_pitch) * size_t(m_height), 0);
}

static inline uint32_t ReadPixel(const uint8_t* p, int bytes) {
    switch (bytes) {
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    }
}

static inline void WritePixel(uint8_t* p, int bytes, uint32_t v) {
    switch (bytes) {
    case 2: { uint16_t s = uint16_t(v); std::memcpy(p, &s, 2); break; }
    case 3: p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); break;
    default: std::memcpy(p, &v, 4); break;
    }
}

uint32_t Surface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return ReadPixel(m_pixels.data() + size_t(y) * m_pitch + size_t(x) * BytesPerPixel(), BytesPerPixel());
}

void Surface::SetPixel(int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    WritePixel(m_pixels.data() + size_t(y) * m_pitch + size_t(x) * BytesPerPixel(), BytesPerPixel(), value);
}

BlitResult Surface::Lock(uint8_t** pixels, int* pitch) {
    if (m_lost) return BlitResult::SurfaceLost;
    m_locked = true;
    *pixels = m_pixels.data();
    *pitch = m_pitch;
    return BlitResult::Ok;
}

static bool RectInside(const PixelRect& r, const Surface& s) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= s.Width() && r.bottom <= s.Height();
}

BlitResult BltFast(Surface& dst, int x, int y, const Surface& src, const PixelRect& srcRect, bool keyed) {
    PixelRect d{x, y, x + srcRect.Width(), y + srcRect.Height()};
    return Blt(dst, &d, src, &srcRect, keyed);
}

BlitResult Blt(Surface& dst, const PixelRect* dstRect, const Surface& src, const PixelRect* srcRect, bool keyed) {
    if (dst.IsLost() || src.IsLost()) return BlitResult::SurfaceLost;
    if (dst.BitsPerPixel() != src.BitsPerPixel()) return BlitResult::InvalidParams;
    const PixelRect s = srcRect ? *srcRect : PixelRect{0, 0, src.Width(), src.Height()};
    const PixelRect d = dstRect ? *dstRect : PixelRect{0, 0, dst.Width(), dst.Height()};
    if (!RectInside(s, src) || !RectInside(d, dst)) return BlitResult::InvalidRect;

    const int bytes = dst.BytesPerPixel();
    const int sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
    // A copy of the source when it is the target, so overlapping areas read old pixels.
    std::vector<uint8_t> copy;
    const uint8_t* sp = src.Pixels();
    int spitch = src.Pitch();
    int sx0 = s.left, sy0 = s.top;
    if (&src == &dst) {
        copy.resize(size_t(sw) * sh * bytes);
        for (int r = 0; r < sh; ++r)
            std::memcpy(copy.data() + size_t(r) * sw * bytes,
                        src.Pixels() + size_t(s.top + r) * spitch + size_t(s.left) * bytes, size_t(sw) * bytes);
        sp = copy.data();
        spitch = sw * bytes;
        sx0 = sy0 = 0;
    }
    const bool same = sw == dw && sh == dh;
    for (int r = 0; r < dh; ++r) {
        const int sr = same ? r : int(int64_t(r) * sh / dh);
        const uint8_t* srow = sp + size_t(sy0 + sr) * spitch + size_t(sx0) * bytes;
        uint8_t* drow = dst.Pixels() + size_t(d.top + r) * dst.Pitch() + size_t(d.left) * bytes;
        if (same && !keyed) {
            std::memcpy(drow, srow, size_t(dw) * bytes);
            continue;
        }
        for (int c = 0; c < dw; ++c) {
            const int sc = same ? c : int(int64_t(c) * sw / dw);
            const uint32_t v = ReadPixel(srow + size_t(sc) * bytes, bytes);
            if (keyed && v == 0) continue;
            WritePixel(drow + size_t(c) * bytes, bytes, v);
        }
    }
    return BlitResult::Ok;
}

BlitResult ColorFill(Surface& dst, const PixelRect* rect, uint32_t pixel) {
    if (dst.IsLost()) return BlitResult::SurfaceLost;
    const PixelRect d = rect ? *rect : PixelRect{0, 0, dst.Width(), dst.Height()};
    if (!RectInside(d, dst)) return BlitResult::InvalidRect;
    const int bytes = dst.BytesPerPixel();
    for (int r = d.top; r < d.bottom; ++r) {
        uint8_t* p = dst.Pixels() + size_t(r) * dst.Pitch() + size_t(d.left) * bytes;
        for (int c = d.left; c < d.right; ++c, p += bytes) WritePixel(p, bytes, pixel);
    }
    return BlitResult::Ok;
}

}  // namespace plat
