/*
 * Builds a 256-entry lookup table at compile time and runs each byte of the text through it.
 */
#include "engine/core/Crc32.h"

namespace {

constexpr uint32_t MakeCrcEntry(uint32_t i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    return c;
}

struct CrcTable {
    uint32_t v[256];
    constexpr CrcTable() : v() {
        for (uint32_t i = 0; i < 256; ++i) v[i] = MakeCrcEntry(i);
    }
};

constexpr CrcTable kCrcTable;
// 128 has only its top bit set: seven shifts bring it to 1, and the eighth leaves just the
// polynomial.
static_assert(kCrcTable.v[128] == 0xEDB88320u);

}  // namespace

uint32_t StringCrc32(const char* text) {
    uint32_t crc = 0xFFFFFFFFu;
    if (!text) return crc;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        crc = (crc >> 8) ^ kCrcTable.v[(crc & 0xFF) ^ *p];
    return crc;
}
