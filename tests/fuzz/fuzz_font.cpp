// Skin fonts: the first byte picks one of the six skin font cells, the rest is
// the font picture. GFont::Load reads it and builds the glyph cells for each
// pixel format; every glyph is then drawn inside the frame and across its edges
// into a frame of exactly the locked size.
#include <vector>

#include "FuzzSupport.h"
#include "app/video/Font.h"

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const FontSpec& spec = FontSpecOf(FontId(data[0] % kFontCount));
    const std::string path = FuzzWriteTemp(data + 1, size - 1, ".tga");
    static GFont font;
    uint8_t glyphs[256];
    for (int g = 0; g < 256; ++g) glyphs[g] = uint8_t(g);
    for (uint32_t bits : {16u, 24u, 32u}) {
        const int32_t pitch = kFrameWidth * int32_t(bits / 8);
        if (font.Load(bits, pitch, nullptr, path.c_str(), spec.cellWidth, spec.advance) != 0) return 0;
        std::vector<uint8_t> frame(size_t(pitch) * kFrameHeight);
        font.SetTarget(frame.data(), kFrameWidth, kFrameHeight);
        const int cell = spec.cellWidth;
        const struct {
            int x, y;
        } at[] = {{0, 0}, {-cell / 2, -8}, {kFrameWidth - cell / 2, kFrameHeight - 8}, {-cell, kFrameHeight - 16},
                  {kFrameWidth - 256 * spec.advance, 300}};
        for (const auto& p : at) font.BlitGlyphs(p.x, p.y, glyphs, 256, 0xFFFFFFu);
    }
    return 0;
}
