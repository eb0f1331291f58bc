#pragma once
// The fire's blend of five packed pixels: each of the two low colour bytes
// becomes the average of (the mean of A, B, C and E) and D; the third byte
// becomes 0. The masks drop the lowest bit of the byte-1 sum before the shift
// and let the bits of its quarter that lie below the byte join byte 0.
#include <cstdint>

namespace visual {

constexpr uint32_t kFireByte1 = 0xFF00u;
constexpr uint32_t kFireByte0 = 0x00FFu;
constexpr uint32_t kFireByte1Keep = 0x1FEE0u;
constexpr uint32_t kFireByte0Keep = 0x1FEu;

constexpr uint32_t FireBlend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
    const uint32_t hi = ((((a & kFireByte1) + (b & kFireByte1) + (c & kFireByte1) + (e & kFireByte1)) >> 2) +
                         (d & kFireByte1)) & kFireByte1Keep;
    const uint32_t lo = ((((a & kFireByte0) + (b & kFireByte0) + (c & kFireByte0) + (e & kFireByte0)) >> 2) +
                         (d & kFireByte0)) & kFireByte0Keep;
    return (hi | lo) >> 1;
}

}  // namespace visual
