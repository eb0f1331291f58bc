/*
 * Opens a real GL window on the X display, puts a GLRenderer on it and turns the back buffer into
 * pixels that tests can compare. Without a display the tests are skipped.
 */
#include "toolkit/gl/GlRig.h"

#include <GL/gl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/core/TgaWriter.h"

namespace tk::gltest {

void GlRig::SetUp() {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for the OpenGL tests";
    // SDL reads this when its video starts, so it is set before the window is created.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) oldDir = cwd;
    ASSERT_EQ(chdir(RIV_RUN_DIR), 0);
    std::string error;
    window = plat::GlWindow::Create("gl test", width, height, {}, &error);
    ASSERT_TRUE(window) << error;
    window->Show(true);
    renderer = GLRenderer::Create(*window, &error);
    ASSERT_TRUE(renderer) << error;
}

void GlRig::TearDown() {
    // The renderer goes first, while the window it was created on still exists.
    renderer.reset();
    window.reset();
    if (!oldDir.empty()) (void)chdir(oldDir.c_str());
}

std::vector<Pixel> GlRig::ReadBack(const std::string& shot) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // The buffer has no padding between rows, whereas GL's default would align them to four bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<Pixel> px(size_t(width) * size_t(height));
    std::vector<uint8_t> bgr(px.size() * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // GL returns the bottom row first, so y 0 is taken from row 119 of 120.
            const uint8_t* s = &rgb[(size_t(height - 1 - y) * width + x) * 3];
            px[size_t(y) * width + x] = Pixel{s[0], s[1], s[2]};
            uint8_t* d = &bgr[(size_t(y) * width + x) * 3];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    if (const char* dir = std::getenv("RIV_TEST_SHOT_DIR")) WriteTga(std::string(dir) + "/" + shot + ".tga", width, height, 24, bgr);
    return px;
}

}  // namespace tk::gltest
