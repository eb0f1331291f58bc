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
// which hosts and song files do not range-check: values beyond +-1e9 saturate and
// a value that is not a number gives 0, instead of an undefined conversion. Every
// caller reduces the result to its line afterwards.
constexpr double kIndexRange = 1.0e9;

inline double Saturate(double v) {
    if (!(v == v)) return 0.0;
    return v < -kIndexRange ? -kIndexRange : (v > kIndexRange ? kIndexRange : v);
}

inline int32_t FloorIndex(double pos) { return int32_t(std::floor(Saturate(pos))); }

inline int32_t TruncIndex(double v) { return int32_t(Saturate(v)); }

}  // namespace fxdsp
