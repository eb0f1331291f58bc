#pragma once
// The app tests draw into software buffers; SDL runs without a display.
#include <cstdlib>

namespace rivtest {
inline bool UseHeadlessVideo() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("RIV_NO_MESSAGE_BOX", "1", 0);
    return true;
}
inline const bool kHeadless = UseHeadlessVideo();
}  // namespace rivtest
