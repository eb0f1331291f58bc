/*
 * Encodes the whole image in memory and then writes it in one call. EncodeTga answers bad
 * arguments with an empty vector, which WriteTga turns into false before it creates a file.
 */
#include "engine/core/TgaWriter.h"

#include "engine/core/FileStream.h"

std::vector<uint8_t> EncodeTga(int width, int height, int bits, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    const int bpp = bits / 8;
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF || (bits != 24 && bits != 32) ||
        pixels.size() != size_t(width) * size_t(height) * size_t(bpp))
        return out;
    out.assign(18, 0);
    // Type 2 is uncompressed true colour; the fields left at zero mean no ID, no colour map and an
    // origin of 0, 0.
    out[2] = 2;
    // Sizes are stored low byte first: a width of 300 becomes 2C 01.
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = uint8_t(bits);
    out[17] = bits == 32 ? 8 : 0;  // alpha bits; origin bottom left
    const size_t row = size_t(width) * size_t(bpp);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* p = pixels.data() + size_t(y) * row;
        out.insert(out.end(), p, p + row);
    }
    return out;
}

bool WriteTga(const std::string& path, int width, int height, int bits, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes = EncodeTga(width, height, bits, pixels);
    if (bytes.empty()) return false;
    FileStream* s = FileOpen(path.c_str(), "wb");
    if (!s) return false;
    bool ok = s->Write(bytes.data(), 1, bytes.size()) == bytes.size();
    // Closing can still fail on buffered data, so its result counts too.
    ok = s->Close() == 0 && ok;
    delete s;
    return ok;
}
