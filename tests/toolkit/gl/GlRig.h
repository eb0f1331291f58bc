#pragma once
// An X display for the OpenGL tests: one hidden GL window with the toolkit's
// renderer, and the read-back of what a frame drew.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/glwindow/GlWindow.h"
#include "toolkit/render/GLRenderer.h"

namespace tk::gltest {

struct Pixel {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Pixel&) const = default;
};

class GlRig : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Pixels of the back buffer, rows top to bottom; written to
    // $RIV_TEST_SHOT_DIR/<shot>.tga when that is set.
    std::vector<Pixel> ReadBack(const std::string& shot);
    Pixel At(const std::vector<Pixel>& px, int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }

    int width = 160, height = 120;
    std::unique_ptr<plat::GlWindow> window;
    std::unique_ptr<GLRenderer> renderer;
    std::string oldDir;
};

}  // namespace tk::gltest
