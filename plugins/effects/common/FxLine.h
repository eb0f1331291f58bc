#pragma once
// A library's delay line with its write index. Each effect library holds one,
// shared by every object it creates.
#include <array>
#include <cstddef>
#include <cstdint>

template <int32_t Length>
struct FxLine {
    static constexpr int32_t kLength = Length;

    std::array<float, size_t(Length)> data{};
    int32_t write = 0;

    void Clear() {
        data.fill(0.0f);
        write = 0;
    }
    float& operator[](int32_t i) { return data[size_t(i)]; }
};
