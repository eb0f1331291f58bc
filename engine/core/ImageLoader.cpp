/*
 * Reads TGA pictures from a plain file or a pack entry into 3-byte pixels. LoadImagePixels probes
 * the header, sizes the buffer and calls ReadImageKeyed, which packs its arguments into an
 * ImageRequest for RunImageLoaders. That asks the registered loaders in order until one returns 0.
 * Each probe or load attempt builds its own Source and so starts again from the first header byte.
 * Loaders register themselves on construction and are not removed, so they must outlive all image
 * reading.
 */
#include "engine/core/ImageLoader.h"

#include "engine/core/FileStream.h"
#include "engine/core/PackFile.h"

#include <cstring>
#include <memory>

namespace {

// Both are zero-initialised before any constructor runs, so a global loader in another source file
// can register during start-up whatever the order.
ImageLoader* g_loaders[kMaxImageLoaders];
int g_loaderCount = 0;

// One source of bytes: a plain file or the selected pack entry.
class Source {
public:
    // On failure, or for a null name, ok() stays false; it must be checked before read(), which
    // uses m_file without a test.
    Source(PackFile* pack, const char* name) : m_pack(pack) {
        if (!name) return;
        if (pack) {
            m_ok = pack->Select(name);
        } else {
            m_file = FileOpen(name, "rb");
            m_ok = m_file != nullptr;
        }
    }
    // Only the plain file is owned here; the pack belongs to the caller.
    ~Source() {
        if (m_file) {
            m_file->Close();
            delete m_file;
        }
    }
    bool ok() const { return m_ok; }
    bool read(void* p, uint32_t n) {
        if (n == 0) return true;
        if (m_pack) return m_pack->Read(p, n);
        return m_file->Read(p, n, 1) == 1;
    }
    // Skips by reading into a scratch buffer, which works alike for files and pack entries: 600
    // bytes go as 256, 256 and 88.
    bool skip(uint32_t n) {
        uint8_t tmp[256];
        while (n > 0) {
            uint32_t k = n < sizeof tmp ? n : uint32_t(sizeof tmp);
            if (!read(tmp, k)) return false;
            n -= k;
        }
        return true;
    }
    bool fromPack() const { return m_pack != nullptr; }
    // Bytes of the whole image source (the file or the selected entry).
    uint64_t size() const {
        // An unknown size becomes 0, which makes ProbeTga refuse the image.
        if (m_pack) return m_pack->SelectedSize();
        int64_t n = m_file ? m_file->Size() : -1;
        return n > 0 ? uint64_t(n) : 0;
    }

private:
    PackFile* m_pack;
    FileStream* m_file = nullptr;
    bool m_ok = false;
};

struct TgaHeader {
    uint8_t idLength;
    uint8_t type;
    int32_t width;
    int32_t height;
    uint8_t depth;
    uint8_t descriptor;
};

bool ReadHeader(Source& src, TgaHeader& h) {
    uint8_t b[18];
    if (!src.read(b, 18)) return false;
    h.idLength = b[0];
    h.type = b[2];
    // Little-endian: bytes 0x40 0x01 give 320. Values from 0x8000 up turn negative and are caught
    // by the size checks.
    h.width = int16_t(uint16_t(b[12] | b[13] << 8));
    h.height = int16_t(uint16_t(b[14] | b[15] << 8));
    h.depth = b[16];
    h.descriptor = b[17];
    return true;
}

// Opens, reads and checks the header; the pixel data follows in src.
uint32_t OpenTga(Source& src, TgaHeader& h, int depth) {
    if (!src.ok()) return kTgaCannotOpen;
    if (!ReadHeader(src, h)) return kTgaCannotOpen;
    if (h.type != 2) return kTgaWrongType;
    if (h.depth != depth) return kTgaWrongDepth;
    if (h.width <= 0 || h.height <= 0) return kTgaBadSize;
    // The id field lies between the header and the pixels.
    if (!src.skip(h.idLength)) return kTgaTruncated;
    return kTgaOk;
}

// Always 3 bytes a pixel, since 32-bit images lose their alpha on output. 64-bit arithmetic is
// needed: 32767 x 32767 x 3 exceeds a signed 32-bit value.
bool Fits(const TgaHeader& h, size_t capacity) { return uint64_t(h.width) * uint64_t(h.height) * 3 <= capacity; }

// Buffer row for the n-th stored row: bottom-up unless the descriptor says top-down.
int32_t TargetRow(const TgaHeader& h, int32_t n) { return (h.descriptor & 0x20) ? n : h.height - 1 - n; }

TgaImageLoader g_tgaLoader;

}  // namespace

ImageLoader::ImageLoader() {
    // Once the table is full, further loaders are left out silently.
    if (g_loaderCount < kMaxImageLoaders) g_loaders[g_loaderCount++] = this;
}

uint32_t ImageLoader::Load(ImageRequest&) { return 1; }

int GetImageLoaderCount() { return g_loaderCount; }

uint32_t LoadTga24(PackFile* pack, const char* name, int32_t* width, int32_t* height, uint8_t* buffer,
                   size_t capacity, int32_t* bits) {
    Source src(pack, name);
    TgaHeader h;
    if (uint32_t r = OpenTga(src, h, 24)) return r;
    // Checked before the first pixel is written; the row offsets below rely on it.
    if (!buffer || !Fits(h, capacity)) return kTgaBadSize;
    // Set before the pixels are read, so a truncated image still reports its size.
    if (width) *width = h.width;
    if (height) *height = h.height;
    const uint32_t rowBytes = uint32_t(h.width) * 3;
    for (int32_t n = 0; n < h.height; ++n) {
        if (!src.read(buffer + size_t(TargetRow(h, n)) * rowBytes, rowBytes)) return kTgaTruncated;
    }
    if (bits) *bits = 24;
    return kTgaOk;
}

uint32_t LoadTga32(PackFile* pack, const char* name, int32_t* width, int32_t* height, uint8_t* buffer,
                   size_t capacity, int32_t* bits, uint8_t mask) {
    Source src(pack, name);
    TgaHeader h;
    if (uint32_t r = OpenTga(src, h, 32)) return r;
    if (!buffer || !Fits(h, capacity)) return kTgaBadSize;
    if (width) *width = h.width;
    if (height) *height = h.height;
    const bool packed = src.fromPack();
    std::vector<uint8_t> row(size_t(h.width) * 4);
    for (int32_t n = 0; n < h.height; ++n) {
        if (!src.read(row.data(), uint32_t(row.size()))) return kTgaTruncated;
        uint8_t* out = buffer + size_t(TargetRow(h, n)) * size_t(h.width) * 3;
        for (int32_t x = 0; x < h.width; ++x) {
            const uint8_t* px = &row[size_t(x) * 4];
            uint8_t c0 = px[0], c1 = px[1], c2 = px[2], a = px[3];
            if (packed) {
                // Black is the transparent colour, so real black is first raised to 1, 1, 1; only
                // then are pixels cleared by alpha. An opaque black pixel thus stays visible.
                if (c0 == 0 && c1 == 0 && c2 == 0) c0 = c1 = c2 = 1;
                // A non-zero mask reverses the meaning of alpha: 255 is transparent with it and
                // opaque without. 128 is opaque either way.
                bool transparent = mask ? a > 128 : a < 128;
                if (transparent) c0 = c1 = c2 = 0;
            } else if (a < 128) {
                // Plain files get no such lift: opaque black stays 0 and counts as transparent.
                c0 = c1 = c2 = 0;
            }
            out[x * 3 + 0] = c0;
            out[x * 3 + 1] = c1;
            out[x * 3 + 2] = c2;
        }
    }
    if (bits) *bits = 32;
    return kTgaOk;
}

uint32_t TgaImageLoader::Load(ImageRequest& r) {
    // A 32-bit image is turned down here by its depth, before any output is touched, and is then
    // opened afresh by LoadTga32.
    if (LoadTga24(r.pack, r.name, &r.width, &r.height, r.buffer, r.capacity, &r.bits) == 0) return 0;
    if (LoadTga32(r.pack, r.name, &r.width, &r.height, r.buffer, r.capacity, &r.bits, r.mask) == 0) return 0;
    return 1;
}

uint32_t RunImageLoaders(ImageRequest& request) {
    for (int i = 0; i < g_loaderCount; ++i)
        if (g_loaders[i]->Load(request) == 0) return 0;
    return 1;
}

uint32_t ReadImage(PackFile* pack, const char* name, int32_t* width, int32_t* height, uint8_t* buffer,
                   size_t capacity) {
    return ReadImageKeyed(pack, name, width, height, buffer, capacity, nullptr, 0);
}

uint32_t ReadImageKeyed(PackFile* pack, const char* name, int32_t* width, int32_t* height, uint8_t* buffer,
                        size_t capacity, int32_t* bits, uint8_t mask) {
    ImageRequest r;
    r.pack = pack;
    r.name = name;
    r.buffer = buffer;
    r.capacity = capacity;
    r.mask = mask;
    uint32_t res = RunImageLoaders(r);
    // The caller's outputs change only on success; a failed attempt may have altered just the
    // request.
    if (res == 0) {
        if (width) *width = r.width;
        if (height) *height = r.height;
        if (bits) *bits = r.bits;
    }
    return res;
}

uint32_t ProbeTga(PackFile* pack, const char* name, int32_t* width, int32_t* height, int32_t* bits) {
    Source src(pack, name);
    TgaHeader h;
    if (!src.ok() || !ReadHeader(src, h)) return kTgaCannotOpen;
    if (h.type != 2) return kTgaWrongType;
    if (h.depth != 24 && h.depth != 32) return kTgaWrongDepth;
    if (h.width <= 0 || h.height <= 0) return kTgaBadSize;
    // A header that promises more pixels than the source holds is refused
    // before anyone allocates for it.
    uint64_t need = 18 + uint64_t(h.idLength) + uint64_t(h.width) * uint64_t(h.height) * (h.depth / 8);
    // A 10 x 10 image of 24 bits without an id field needs 18 + 300 = 318 bytes.
    if (need > src.size()) return kTgaTruncated;
    if (width) *width = h.width;
    if (height) *height = h.height;
    if (bits) *bits = h.depth;
    return kTgaOk;
}

uint32_t LoadImagePixels(PackFile* pack, const char* name, std::vector<uint8_t>& pixels, int32_t* width,
                         int32_t* height, int32_t* bits, uint8_t mask) {
    int32_t w = 0, h = 0, b = 0;
    // Any probe failure becomes 1, and pixels keeps its old content.
    if (ProbeTga(pack, name, &w, &h, &b) != 0) return 1;
    pixels.assign(size_t(w) * size_t(h) * 3, 0);
    return ReadImageKeyed(pack, name, width, height, pixels.data(), pixels.size(), bits, mask);
}
