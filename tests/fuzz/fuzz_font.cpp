// Skin fonts: the first byte picks one of the six skin font cells, the rest is
// the font picture. GFont::Load reads it and builds the glyph cells for each
// pixel format; every glyph is then drawn into a small frame of exactly the
// locked size, inside it and across its edges, and must light the pixels of its
// cell that lie in the frame and no others. A row of all glyphs is drawn too.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "app/video/Font.h"

namespace {

constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 40;
constexpr uint32_t kLit = 0xFFFFFFFFu;

uint8_t* PixelAt(std::vector<uint8_t>& frame, int bytes, int x, int y) {
    return frame.data() + (size_t(y) * kFrameWidth + size_t(x)) * size_t(bytes);
}

// The frame is clear before and after: each pixel the glyph should light is
// checked and cleared, then nothing else may be left.
void CheckGlyph(GFont& font, std::vector<uint8_t>& frame, const std::vector<uint8_t>& clear, int bytes, uint8_t g,
                int x, int y) {
    font.BlitGlyphs(x, y, &g, 1, kLit);
    const GFont::Glyph& glyph = font.GlyphOf(g);
    for (int k = 0; k < glyph.runCount; ++k) {
        const int px = x + glyph.column[k], py = y + glyph.row[k];
        if (px < 0 || py < 0 || px >= kFrameWidth || py >= kFrameHeight) continue;
        uint8_t* p = PixelAt(frame, bytes, px, py);
        if (std::memcmp(p, clear.data(), size_t(bytes)) == 0) __builtin_trap();
        std::memset(p, 0, size_t(bytes));
    }
    if (std::memcmp(frame.data(), clear.data(), frame.size()) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const FontSpec& spec = FontSpecOf(FontId(data[0] % kFontCount));
    const std::string path = FuzzWriteTemp(data + 1, size - 1, ".tga");
    static GFont font;
    uint8_t glyphs[256];
    for (int g = 0; g < 256; ++g) glyphs[g] = uint8_t(g);
    const int cell = spec.cellWidth;
    // Inside, over the top-left corner, over the bottom-right corner.
    const struct {
        int x, y;
    } at[] = {{2, 4}, {-cell / 2, -9}, {kFrameWidth - cell / 2, kFrameHeight - 7}};
    for (uint32_t bits : {16u, 24u, 32u}) {
        const int bytes = int(bits / 8);
        if (font.Load(bits, kFrameWidth * bytes, nullptr, path.c_str(), spec.cellWidth, spec.advance) != 0) return 0;
        std::vector<uint8_t> frame(size_t(kFrameWidth) * kFrameHeight * size_t(bytes));
        const std::vector<uint8_t> clear(frame.size());
        font.SetTarget(frame.data(), kFrameWidth, kFrameHeight);
        for (int g = 0; g < 256; ++g) {
            if (font.GlyphOf(uint8_t(g)).runCount == 0) continue;
            for (const auto& p : at) CheckGlyph(font, frame, clear, bytes, uint8_t(g), p.x, p.y);
        }
        font.BlitGlyphs(-cell, kFrameHeight / 2, glyphs, 256, kLit);
    }
    return 0;
}
