// Fonts read from the skin archive.
#include <memory>
#include <new>

#include "app/video/Font.h"
#include "engine/core/ImageLoader.h"
#include "engine/core/Log.h"

int GFont::Load(uint32_t bitsPerPixel, int32_t pitchBytes, PackFile* pack, const char* name, uint8_t cellWidth,
                uint8_t advancePixels) {
    // The nothrow form gives null when memory runs out, so that case takes the same error path as
    // an unreadable picture.
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[kImageBytes]);
    int32_t w = 0, h = 0;
    if (!image || !name || ReadImage(pack, name, &w, &h, image.get(), kImageBytes) != 0) {
        LogPrintf("error loading fonts bitmap %s\n", name ? name : "");
        return 1;
    }
    Build(bitsPerPixel, pitchBytes, image.get(), w, h, cellWidth, advancePixels);
    return 0;
}

int LoadSkinFonts(uint32_t bitsPerPixel, int32_t pitchBytes, PackFile* pack) {
    int failed = 0;
    for (int i = 0; i < kFontCount; ++i) {
        const FontSpec& spec = FontSpecOf(FontId(i));
        // Load returns 1 on failure, so the sum counts the failed fonts: two unreadable pictures
        // give 2, and the remaining fonts are still loaded.
        failed += GetFont(FontId(i)).Load(bitsPerPixel, pitchBytes, pack, spec.file, spec.cellWidth, spec.advance);
    }
    return failed;
}
