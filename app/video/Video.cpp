/*
 * Holds the parts of the video device that need no display calls: colour packing, picture
 * conversion, software lines and mouse scaling. SetPixelFormat must come first, since packing,
 * conversion and line drawing take their channel layout or pixel size from it. Lines go to the
 * buffer last given to SetLockedBuffer and are dropped while there is none. Creating the surface
 * itself is left to the derived class through CreateSurface.
 */
#include "app/video/Video.h"

#include <cstdlib>
#include <cstring>

namespace {
uint32_t CountBits(uint32_t m) {
    uint32_t n = 0;
    for (; m; m &= m - 1) ++n;
    return n;
}

uint32_t LowestBit(uint32_t m) {
    for (uint32_t i = 0; i < 32; ++i)
        if (m & (1u << i)) return i;
    return 0;
}

inline void StorePixel(uint8_t* p, uint32_t bpp, uint32_t v) {
    switch (bpp) {
    case 16: { uint16_t s = uint16_t(v); std::memcpy(p, &s, 2); break; }
    case 24: p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); break;
    default: std::memcpy(p, &v, 4); break;
    }
}
}  // namespace

GVideo::GVideo()
    : m_scratch(new uint8_t[kScratchBytes]()), m_surfaces(new SurfaceRecord[kMaxSurfaces]) {}

GVideo::~GVideo() = default;

// Derives each channel's packing from its mask: 0xF800 has 5 bits, so its loss is 3 and its shift
// 11. An empty mask gives a loss of 8, which makes ChannelPacking add nothing.
void GVideo::SetPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t bitsPerPixel) {
    m_redBits = CountBits(redMask);
    m_redShift = LowestBit(redMask);
    m_redLoss = 8 - m_redBits;
    m_greenBits = CountBits(greenMask);
    m_greenShift = LowestBit(greenMask);
    m_greenLoss = 8 - m_greenBits;
    m_blueBits = CountBits(blueMask);
    m_blueShift = LowestBit(blueMask);
    m_blueLoss = 8 - m_blueBits;
    m_bitsPerPixel = bitsPerPixel;
}

void GVideo::FillLockFormat(SurfaceLockInfo* out) const {
    out->redBits = m_redBits;
    out->redLoss = 8 - m_redBits;
    out->redShift = m_redShift;
    out->greenBits = m_greenBits;
    out->greenLoss = 8 - m_greenBits;
    out->greenShift = m_greenShift;
    out->blueBits = m_blueBits;
    out->blueLoss = 8 - m_blueBits;
    out->blueShift = m_blueShift;
    out->bitsPerPixel = m_bitsPerPixel;
}

uint32_t GVideo::PackColour(uint8_t r, uint8_t g, uint8_t b) const {
    return ChannelPacking(m_redLoss, m_redShift).Pack(r) | ChannelPacking(m_greenLoss, m_greenShift).Pack(g) |
           ChannelPacking(m_blueLoss, m_blueShift).Pack(b);
}

uint32_t GVideo::PackColourKeyed(uint8_t r, uint8_t g, uint8_t b) const {
    const uint32_t v = PackColour(r, g, b);
    // A dark colour can lose all its bits and turn into the transparent key. In a 5-6-5 format (4,
    // 2, 1) packs to 0, so the lowest bit of each channel is set instead, giving 0x0821; true
    // black stays 0.
    if (v == 0 && (r | g | b) != 0) return (1u << m_redShift) | (1u << m_greenShift) | (1u << m_blueShift);
    return v;
}

void GVideo::ConvertPicture(const SurfaceLockInfo& lock, const uint8_t* bgr, int srcWidth, int srcHeight,
                            bool keyed, uint32_t columnStep) const {
    if (!lock.pixels || !bgr || srcWidth <= 0 || srcHeight <= 0) return;
    const uint32_t step = columnStep > 1 ? columnStep : 1;
    // Only whole steps count: 800 columns with a step of 4 give 200, read from columns 0, 4, 8 and
    // so on.
    int cols = srcWidth / int(step);
    int rows = srcHeight;
    // Never past the surface, whatever size the picture has.
    if (cols > lock.width) cols = lock.width;
    if (rows > lock.height) rows = lock.height;
    const uint32_t bytes = lock.bitsPerPixel / 8;
    for (int r = 0; r < rows; ++r) {
        uint8_t* dst = lock.pixels + size_t(r) * size_t(lock.pitch);
        const uint8_t* src = bgr + size_t(r) * size_t(srcWidth) * 3;
        for (int k = 0; k < cols; ++k, dst += bytes) {
            const uint8_t* p = src + size_t(k) * step * 3;
            const uint32_t v = keyed ? PackColourKeyed(p[2], p[1], p[0]) : PackColour(p[2], p[1], p[0]);
            StorePixel(dst, lock.bitsPerPixel, v);
        }
    }
}

int32_t GVideo::CreateBlankSurface(int width, int height) {
    const int32_t i = m_surfaceCount;
    if (i >= kMaxSurfaces) return -1;  // table full: an index that draws nothing
    CreateSurface(i, width, height);
    m_surfaces[i].name.clear();
    m_surfaces[i].pack = nullptr;
    m_surfaces[i].keyed = false;
    m_surfaces[i].columnStep = 0;
    m_surfaceCount = i + 1;
    return i;
}

void GVideo::SetLockedBuffer(uint8_t* pixels, int32_t pitchBytes, int32_t width, int32_t height) {
    m_lockedPixels = pixels;
    m_lockedPitch = pitchBytes;
    m_lockedPitch16 = pitchBytes / 2;
    m_lockedPitch32 = pitchBytes / 4;
    // A null buffer also zeroes the bounds, so the clipping test in DrawLine would reject every
    // pixel.
    m_lockedWidth = pixels ? width : 0;
    m_lockedHeight = pixels ? height : 0;
}

void GVideo::DrawLine(int x0, int y0, int x1, int y1, uint32_t colour) {
    if (!m_lockedPixels) return;
    const uint32_t bpp = m_bitsPerPixel;
    const uint32_t bytes = bpp / 8;
    auto plot = [&](int x, int y, uint32_t v) {
        // Clipped to the locked buffer.
        if (x < 0 || y < 0 || x >= m_lockedWidth || y >= m_lockedHeight) return;
        StorePixel(m_lockedPixels + size_t(y) * size_t(m_lockedPitch) + size_t(x) * bytes, bpp, v);
    };
    // An integer error term decides when the shorter axis moves; major and minor refer to x and y,
    // so one loop serves both slopes. From (0,0) to (4,2) the error starts at -4 and the pixels
    // are (0,0), (1,1), (2,1), (3,2). The end point is left out, so a line of zero length draws
    // nothing.
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int x = x0, y = y0;
    const bool xMajor = dx >= dy;
    int& major = xMajor ? x : y;
    int& minor = xMajor ? y : x;
    const int majorDist = xMajor ? dx : dy, minorDist = xMajor ? dy : dx;
    const int majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
    int error = -majorDist;
    for (int n = 0; n < majorDist; ++n) {
        error += 2 * minorDist;
        plot(x + 2, y + 1, 0);
        plot(x, y, colour);
        while (error >= 0) {
            minor += minorStep;
            error -= 2 * majorDist;
        }
        major += majorStep;
    }
}

void GVideo::DrawPolyline(const int32_t points[][2], int n, uint32_t colour) {
    if (!points) return;
    // Each segment omits its end point, which the next one draws as its start; the last point of
    // an open line stays undrawn.
    for (int k = 0; k + 1 < n; ++k) DrawLine(points[k][0], points[k][1], points[k + 1][0], points[k + 1][1], colour);
}

void GVideo::DrawRect(const int32_t rect[4], uint32_t colour) {
    const int32_t top = rect[0], bottom = rect[1], left = rect[2], right = rect[3];
    // The first corner is repeated to close the outline.
    const int32_t pts[5][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    DrawPolyline(pts, 5, colour);
}

// With a letter-box 1440 wide starting at 240, client x 960 becomes (960 - 240) / 1440 * 800 =
// 400. Nothing is clamped: x 0, on the left bar, gives -133, so callers must expect positions
// outside the picture. A client size of zero returns the position unscaled.
void GVideo::MapClientToPicture(int cx, int cy, int clientWidth, int clientHeight, int* x, int* y) const {
    double ox = 0, oy = 0, w = clientWidth, h = clientHeight;
    if (m_letterbox.Width() > 0 && m_letterbox.Height() > 0) {
        ox = m_letterbox.left;
        oy = m_letterbox.top;
        w = m_letterbox.Width();
        h = m_letterbox.Height();
    }
    *x = w > 0 ? int((cx - ox) / w * kScreenWidth) : cx;
    *y = h > 0 ? int((cy - oy) / h * kScreenHeight) : cy;
}
