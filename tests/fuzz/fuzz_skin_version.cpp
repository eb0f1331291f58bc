// The skin version marker: the version of a skin archive from the name its
// directory starts with (after the entry count), and each marker tested on its
// own on the same open file, the empty one and one longer than a name included.
#include <cstring>

#include "FuzzSupport.h"
#include "app/config/SkinArchive.h"
#include "engine/core/FileStream.h"

namespace {

constexpr size_t kCountBytes = 4;

struct Marker {
    const char* text;
    int32_t version;   // -1: no version
};
// The versions' markers in the order they are tested, then others.
const Marker kMarkers[] = {{"skin\\Version076w", kSkinVersion076},
                           {"skin\\Version078", kSkinVersion078},
                           {"skin\\Version081", kSkinVersion081},
                           {"", -1},
                           {"skin\\Version08", -1},
                           {"skin\\Version081 and a name longer than any entry's name can be, longer than 64 bytes", -1}};

bool StartsWith(const uint8_t* data, size_t size, const char* marker) {
    const size_t n = std::strlen(marker);
    return size >= kCountBytes + n && std::memcmp(data + kCountBytes, marker, n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzWriteTemp(data, size, ".ovs");
    int32_t expected = -1;
    for (const Marker& m : kMarkers) {
        if (m.version != -1 && StartsWith(data, size, m.text)) {
            expected = m.version;
            break;
        }
    }
    if (GetSkinVersion(path.c_str()) != expected) __builtin_trap();
    FileStream* file = FileOpen(path.c_str(), "rb");
    if (!file) return 0;
    for (const Marker& m : kMarkers) {
        // A marker longer than 64 bytes is refused before any read.
        const bool fits = std::strlen(m.text) <= 64;
        if (HasSkinMarker(file, m.text) != (fits && StartsWith(data, size, m.text))) __builtin_trap();
    }
    FileClose(file);
    delete file;
    return 0;
}
