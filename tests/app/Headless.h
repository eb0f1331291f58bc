#pragma once
// The app tests draw into software buffers; SDL runs without a display.
#include <cstdlib>
#include <memory>

#include "platform/display/Display.h"

namespace rivtest {
inline bool UseHeadlessVideo() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("RIV_NO_MESSAGE_BOX", "1", 0);
    return true;
}
inline const bool kHeadless = UseHeadlessVideo();

// A hidden 800 x 600 window for a display to live on.
inline std::unique_ptr<plat::Window> HiddenWindow(const char* title) {
    plat::Window::Options opt;
    opt.visible = false;
    return plat::Window::Create(title, 800, 600, opt);
}
}  // namespace rivtest
