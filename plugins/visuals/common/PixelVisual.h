#pragma once
// A visual that draws into a picture of its own: Init makes it (cleared,
// width x height), Release and the end of the visual free it.
#include <cstddef>
#include <cstdint>
#include <new>

#include "app/plugins/VisualPlugin.h"

namespace visual {

class PixelVisual : public VisualFX {
public:
    int Init() override {
        delete[] pixels;
        pixels = new (std::nothrow) uint32_t[size_t(width) * size_t(height)]();
        return pixels ? 0 : 1;  // without pixels the host gives the visual up
    }
    void Release() override {
        delete[] pixels;
        pixels = nullptr;
    }
    void Reserved(int) override {}

protected:
    ~PixelVisual() { delete[] pixels; }
};

}  // namespace visual
