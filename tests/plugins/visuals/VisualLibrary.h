#pragma once
// A visual library loaded the way the tracker loads it, and fed like the
// frame renderer feeds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/plugins/PluginHost.h"
#include "bench/visual/VisualFeed.h"

namespace vistest {

// The visual of the library at path, initialised (null when it failed).
inline VisualFX* Load(const char* path) {
    VisualFX* fx = nullptr;
    if (LoadVisualFxInto(path, &fx) != 0) return nullptr;
    return fx;
}

// A wave of kVisualWaveValues values, left then right.
struct Wave {
    std::vector<float> values = std::vector<float>(kVisualWaveValues, 0.0f);
    float* data() { return values.data(); }
    float& left(int i) { return values[size_t(i)]; }
    float& right(int i) { return values[size_t(i + kVisualWaveValues / 2)]; }
};

inline uint32_t Pixel(const uint32_t* pixels, int x, int y) { return pixels[size_t(y) * kVisualWidth + size_t(x)]; }

}  // namespace vistest
