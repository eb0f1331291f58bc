/*
 * Wraps one FreeType library and at most one open face. Open must succeed before Glyph, which
 * renders a character with the stored FaceSpec and copies the result into plain arrays, so callers
 * never touch FreeType's own bitmap.
 */
#include "assets/gen/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace art {

struct FontRaster::Impl {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FaceSpec spec;
    ~Impl() {
        // The face belongs to the library and has to be released first.
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

FontRaster::FontRaster() : m_impl(new Impl) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
FontRaster::~FontRaster() = default;

bool FontRaster::Open(const FaceSpec& spec) {
    Impl& m = *m_impl;
    if (m.face) {
        FT_Done_Face(m.face);
        m.face = nullptr;
    }
    if (!m.lib && FT_Init_FreeType(&m.lib) != 0) {
        m_error = "FreeType could not start";
        return false;
    }
    if (FT_New_Face(m.lib, spec.file.c_str(), 0, &m.face) != 0) {
        m.face = nullptr;
        m_error = "cannot read the font " + spec.file;
        return false;
    }
    if (FT_Set_Pixel_Sizes(m.face, 0, FT_UInt(spec.pixelHeight)) != 0) {
        m_error = "the font " + spec.file + " has no usable size";
        return false;
    }
    // FreeType takes 16.16 fixed point: a stretch of 1.5 becomes 98304, and 0x10000 leaves the
    // height at 1.
    FT_Matrix stretch{FT_Fixed(std::lround(spec.xScale * 65536.0)), 0, 0, 0x10000};
    FT_Set_Transform(m.face, &stretch, nullptr);
    m.spec = spec;
    return true;
}

bool FontRaster::Glyph(unsigned codepoint, GlyphBits* out) {
    Impl& m = *m_impl;
    if (!m.face || !out) return false;
    const FT_UInt index = FT_Get_Char_Index(m.face, codepoint);
    // Index 0 is FreeType's answer for a character the font does not have.
    if (index == 0) return false;
    const FT_Int32 flags = m.spec.mono ? (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) : (FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(m.face, index, flags) != 0) return false;
    const FT_GlyphSlot g = m.face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out->width = int(bm.width);
    out->rows = int(bm.rows);
    out->left = g->bitmap_left;
    out->top = g->bitmap_top;
    // Advances are in 1/64 pixel; adding 32 rounds to the nearest, so 416 (6.5 pixels) gives 7.
    out->advance = int((g->advance.x + 32) >> 6);
    out->on.assign(size_t(out->width) * size_t(out->rows), 0);
    out->cover.assign(out->on.size(), 0);
    for (int y = 0; y < out->rows; ++y) {
        const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < out->width; ++x) {
            uint8_t cover;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                cover = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
            else
                cover = row[x];
            out->cover[size_t(y) * out->width + x] = cover;
            // The test for zero keeps blank pixels off even with a threshold of 0.
            out->on[size_t(y) * out->width + x] = cover != 0 && cover >= m.spec.threshold ? 1 : 0;
        }
    }
    return true;
}

}  // namespace art
