#pragma once
// Image loaders tried in turn, and the TGA loader (uncompressed 24- and 32-bit
// true-colour images into 3-byte pixels in blue-green-red order, rows top to
// bottom, black as the transparent colour).
#include <cstddef>
#include <cstdint>
#include <vector>

class PackFile;

struct ImageRequest {
    PackFile* pack = nullptr;   // null: name is a plain file path
    const char* name = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    uint8_t* buffer = nullptr;
    size_t capacity = 0;        // bytes the buffer holds; a larger picture is refused
    uint8_t mask = 0;
};

class ImageLoader {
public:
    ImageLoader();
    // 0 when this loader has read the image.
    virtual uint32_t Load(ImageRequest& request);

protected:
    ~ImageLoader() = default;  // loaders live for the whole run
};

class TgaImageLoader : public ImageLoader {
public:
    uint32_t Load(ImageRequest& request) override;
};

// Reader results.
enum : uint32_t {
    kTgaOk = 0,
    kTgaCannotOpen = 1,
    kTgaWrongType = 2,
    kTgaWrongDepth = 3,
    kTgaBadSize = 4,     // width or height 0 or below, or larger than the buffer
    kTgaTruncated = 5,   // pixel data ends early
};

uint32_t RunImageLoaders(ImageRequest& request);
uint32_t ReadImage(PackFile* pack, const char* name, int32_t* width, int32_t* height, uint8_t* buffer, size_t capacity);
uint32_t ReadImageKeyed(PackFile* pack, const char* name, int32_t* width, int32_t* height, uint8_t* buffer,
                        size_t capacity, int32_t* bits, uint8_t mask);

// Reads the header only: size and depth of a TGA image. 0 on success.
uint32_t ProbeTga(PackFile* pack, const char* name, int32_t* width, int32_t* height, int32_t* bits);

// Convenience: probes, sizes the buffer and reads through the loaders. 0 on success.
uint32_t LoadImagePixels(PackFile* pack, const char* name, std::vector<uint8_t>& pixels, int32_t* width,
                         int32_t* height, int32_t* bits = nullptr, uint8_t mask = 0);

uint32_t LoadTga24(PackFile* pack, const char* name, int32_t* width, int32_t* height, uint8_t* buffer,
                   size_t capacity, int32_t* bits);
uint32_t LoadTga32(PackFile* pack, const char* name, int32_t* width, int32_t* height, uint8_t* buffer,
                   size_t capacity, int32_t* bits, uint8_t mask);

// The loader registry: at most 256 loaders.
constexpr int kMaxImageLoaders = 256;
int GetImageLoaderCount();
