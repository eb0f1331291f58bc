#pragma once
// Small numeric helpers shared by the effect libraries.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fxdsp {

// Zero when the float's exponent bits are all zero (0 or denormal), so a decaying
// line never runs into denormal arithmetic.
inline float FlushDenormal(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) == 0 ? 0.0f : x;
}

// Integer conversions of positions and lengths that come from parameter values,
// which hosts and song files do not range-check: a value that is not a number or
// lies far outside any line gives 0 instead of an undefined conversion. Every
// caller reduces the result to its line afterwards.
constexpr double kIndexRange = 1.0e9;

inline int32_t FloorIndex(double pos) {
    return pos > -kIndexRange && pos < kIndexRange ? int32_t(std::floor(pos)) : 0;
}

inline int32_t TruncIndex(double v) {
    return v > -kIndexRange && v < kIndexRange ? int32_t(v) : 0;
}

}  // namespace fxdsp
