#pragma once
// Software pixel surfaces in the display's format and the blits between them,
// with the rules of the hardware blitter they stand in for: a rectangle that
// leaves its surface refuses the whole blit, nothing is clipped.
#include <cstdint>
#include <vector>

namespace plat {

// Rectangle with exclusive right and bottom edges.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// Channel masks of the three formats: 16 bits RGB565, 24 bits 3 bytes in the
// order B, G, R (the value 0xRRGGBB stored low byte first), 32 bits XRGB8888.
struct PixelMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};
// False for a depth other than 16, 24 or 32.
bool MasksForDepth(int bitsPerPixel, PixelMasks* out);

enum class BlitResult {
    Ok,
    InvalidRect,   // a rectangle leaves its surface, is empty or inverted
    InvalidParams, // the surfaces differ in depth
    SurfaceLost,   // one of the surfaces is lost
};

class Surface {
public:
    // Contents start black. Depths other than 16, 24, 32 are taken as 32.
    Surface(int width, int height, int bitsPerPixel);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bpp; }
    int BytesPerPixel() const { return m_bpp / 8; }
    int Pitch() const { return m_pitch; }
    uint8_t* Pixels() { return m_pixels.data(); }
    const uint8_t* Pixels() const { return m_pixels.data(); }

    // Packed pixel at (x, y); 0 outside the surface.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);

    // A lost surface refuses locks and blits until it is restored.
    bool IsLost() const { return m_lost; }
    void MarkLost() { m_lost = true; }
    void Restore() { m_lost = false; }

    // Pixels and pitch, or SurfaceLost. Locks do not nest; Unlock ends one.
    BlitResult Lock(uint8_t** pixels, int* pitch);
    void Unlock() { m_locked = false; }
    bool IsLocked() const { return m_locked; }

private:
    int m_width;
    int m_height;
    int m_bpp;
    int m_pitch;
    bool m_lost = false;
    bool m_locked = false;
    std::vector<uint8_t> m_pixels;
};

// Copy of srcRect of src to (x, y) of dst; with keyed, source pixels equal to
// 0 (black) are skipped.
BlitResult BltFast(Surface& dst, int x, int y, const Surface& src, const PixelRect& srcRect, bool keyed);

// Scaled copy (nearest pixel) of srcRect of src into dstRect of dst; null
// rectangles mean the whole surface. src and dst may be the same surface.
BlitResult Blt(Surface& dst, const PixelRect* dstRect, const Surface& src, const PixelRect* srcRect, bool keyed);

// Fills rect (null: the whole surface) with the packed value.
BlitResult ColorFill(Surface& dst, const PixelRect* rect, uint32_t pixel);

}  // namespace plat
