/*
 * Stores pixels in padded rows and copies, scales or fills rectangles of them at 16, 24 or 32
 * bits. Blt makes all its checks before the first write, so a refused blit leaves the target
 * untouched, then puts the row pointers and sizes into a BlitRows. From there the key flag and the
 * pixel size select a template instance, which copies row by row when the sizes match and
 * otherwise picks pixels through a column table. Nothing converts between depths, so both surfaces
 * of a blit must have the same one.
 */
#include "platform/display/Surface.h"

#include <emmintrin.h>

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
    // A 24-bit surface 3 pixels wide has 9 bytes of pixels per row and a pitch of (9 + 3) & ~3 =
    // 12, so row addresses must come from the pitch and not from the width.
    m_pixels.assign(size_t(m_pitch) * size_t(m_height), 0);
}

// Goes through memcpy because a pixel address need not be aligned for its integer type. The 3-byte
// case touches exactly its own bytes and so cannot run past the last pixel of a buffer.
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
    // On a lost surface the caller's pointer and pitch are left unset, so the result has to be
    // checked before they are used.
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

// The target rectangle takes its size from the source one, so Blt never scales here, and a
// position that pushes it over an edge gives InvalidRect.
BlitResult BltFast(Surface& dst, int x, int y, const Surface& src, const PixelRect& srcRect, bool keyed) {
    PixelRect d{x, y, x + srcRect.Width(), y + srcRect.Height()};
    return Blt(dst, &d, src, &srcRect, keyed);
}

namespace {

// Copies n pixels of Bytes bytes; with Keyed, source pixels of 0 leave the
// target as it was. Whole registers of pixels where the depth allows: the
// target keeps its own value under a key, so writing it back changes nothing.
template <int Bytes, bool Keyed>
void CopyPixels(uint8_t* d, const uint8_t* s, int n) {
    if constexpr (!Keyed) {
        // memcpy needs areas that do not overlap; Blt ensures this by copying the source first
        // when both surfaces are the same.
        std::memcpy(d, s, size_t(n) * Bytes);
    } else if constexpr (Bytes == 3) {
        for (int c = 0; c < n; ++c, s += 3, d += 3)
            if (s[0] | s[1] | s[2]) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
    } else {
        constexpr int kLane = 16 / Bytes;
        const __m128i zero = _mm_setzero_si128();
        int c = 0;
        for (; c + kLane <= n; c += kLane) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size_t(c) * Bytes));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + size_t(c) * Bytes));
            // Each lane becomes all ones where the source pixel is 0 and selects the target there.
            // The whole value is compared, so at 32 bits 0xFF000000 is copied although its colour
            // bits are black.
            const __m128i key = Bytes == 2 ? _mm_cmpeq_epi16(sv, zero) : _mm_cmpeq_epi32(sv, zero);
            const __m128i out = _mm_or_si128(_mm_and_si128(key, dv), _mm_andnot_si128(key, sv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + size_t(c) * Bytes), out);
        }
        // Pixels that do not fill a register go one by one, so nothing beyond n is read or
        // written: 21 pixels at 16 bits are two registers of 8 and 5 single ones.
        for (; c < n; ++c) {
            const uint32_t v = ReadPixel(s + size_t(c) * Bytes, Bytes);
            if (v != 0) WritePixel(d + size_t(c) * Bytes, Bytes, v);
        }
    }
}

// Pixels of a source row picked by the column table (scaled blits).
template <int Bytes, bool Keyed>
void PickPixels(uint8_t* d, const uint8_t* srow, const int* columns, int n) {
    for (int c = 0; c < n; ++c, d += Bytes) {
        const uint32_t v = ReadPixel(srow + size_t(columns[c]) * Bytes, Bytes);
        if (Keyed && v == 0) continue;
        WritePixel(d, Bytes, v);
    }
}

struct BlitRows {
    const uint8_t* src;  // first source pixel
    int srcPitch;
    uint8_t* dst;        // first target pixel
    int dstPitch;
    int sw, sh, dw, dh;
};

template <int Bytes, bool Keyed>
void BlitRowsOf(const BlitRows& b) {
    if (b.sw == b.dw && b.sh == b.dh) {
        for (int r = 0; r < b.dh; ++r)
            CopyPixels<Bytes, Keyed>(b.dst + size_t(r) * b.dstPitch, b.src + size_t(r) * b.srcPitch, b.dw);
        return;
    }
    // Nearest pixel: target column c takes source column c * sw / dw, row likewise.
    thread_local std::vector<int> columns;
    // The table is kept per thread, so later scaled blits can reuse its memory; every entry in use
    // is rewritten below.
    columns.resize(size_t(b.dw));
    // Scaling 3 columns to 5 gives source columns 0, 0, 1, 1, 2. As c stays below dw the result
    // stays below sw, and the 64-bit product cannot overflow.
    for (int c = 0; c < b.dw; ++c) columns[size_t(c)] = int(int64_t(c) * b.sw / b.dw);
    for (int r = 0; r < b.dh; ++r) {
        const int sr = int(int64_t(r) * b.sh / b.dh);
        PickPixels<Bytes, Keyed>(b.dst + size_t(r) * b.dstPitch, b.src + size_t(sr) * b.srcPitch, columns.data(), b.dw);
    }
}

template <bool Keyed>
void BlitRowsAtDepth(const BlitRows& b, int bytes) {
    switch (bytes) {
    case 2: BlitRowsOf<2, Keyed>(b); break;
    case 3: BlitRowsOf<3, Keyed>(b); break;
    default: BlitRowsOf<4, Keyed>(b); break;
    }
}

}  // namespace

BlitResult Blt(Surface& dst, const PixelRect* dstRect, const Surface& src, const PixelRect* srcRect, bool keyed) {
    if (dst.IsLost() || src.IsLost()) return BlitResult::SurfaceLost;
    if (dst.BitsPerPixel() != src.BitsPerPixel()) return BlitResult::InvalidParams;
    const PixelRect s = srcRect ? *srcRect : PixelRect{0, 0, src.Width(), src.Height()};
    const PixelRect d = dstRect ? *dstRect : PixelRect{0, 0, dst.Width(), dst.Height()};
    // The whole-surface defaults are checked too, so a surface of zero width or height gives
    // InvalidRect and the code below has at least one row and column.
    if (!RectInside(s, src) || !RectInside(d, dst)) return BlitResult::InvalidRect;

    const int bytes = dst.BytesPerPixel();
    const int sw = s.Width(), sh = s.Height();
    // A copy of the source when it is the target, so overlapping areas read old pixels.
    std::vector<uint8_t> copy;
    const uint8_t* sp = src.Pixels() + size_t(s.top) * src.Pitch() + size_t(s.left) * bytes;
    int spitch = src.Pitch();
    // The copy holds only the source rectangle, without padding, so both the start pointer and the
    // pitch have to switch to it.
    if (&src == &dst) {
        copy.resize(size_t(sw) * sh * bytes);
        for (int r = 0; r < sh; ++r)
            std::memcpy(copy.data() + size_t(r) * sw * bytes, sp + size_t(r) * spitch, size_t(sw) * bytes);
        sp = copy.data();
        spitch = sw * bytes;
    }
    const BlitRows rows{sp, spitch, dst.Pixels() + size_t(d.top) * dst.Pitch() + size_t(d.left) * bytes, dst.Pitch(),
                        sw, sh, d.Width(), d.Height()};
    if (keyed) BlitRowsAtDepth<true>(rows, bytes);
    else BlitRowsAtDepth<false>(rows, bytes);
    return BlitResult::Ok;
}

BlitResult ColorFill(Surface& dst, const PixelRect* rect, uint32_t pixel) {
    if (dst.IsLost()) return BlitResult::SurfaceLost;
    const PixelRect d = rect ? *rect : PixelRect{0, 0, dst.Width(), dst.Height()};
    if (!RectInside(d, dst)) return BlitResult::InvalidRect;
    const int bytes = dst.BytesPerPixel();
    for (int r = d.top; r < d.bottom; ++r) {
        uint8_t* p = dst.Pixels() + size_t(r) * dst.Pitch() + size_t(d.left) * bytes;
        const size_t n = size_t(d.Width());
        if (bytes == 4) {
            for (size_t c = 0; c < n; ++c) std::memcpy(p + 4 * c, &pixel, 4);
        } else if (bytes == 2) {
            // Only the low 16 bits of the value count at this depth.
            const uint16_t v = uint16_t(pixel);
            for (size_t c = 0; c < n; ++c) std::memcpy(p + 2 * c, &v, 2);
        } else {
            for (size_t c = 0; c < n; ++c, p += bytes) WritePixel(p, bytes, pixel);
        }
    }
    return BlitResult::Ok;
}

}  // namespace plat
