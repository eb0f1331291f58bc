#include "platform/dialog/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

Uint32 IconFlag(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Information: break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

}  // namespace

bool ShowMessageBox(const std::string& caption, const std::string& text, BoxButtons buttons, BoxIcon icon) {
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    bool headless = std::getenv("RIV_NO_MESSAGE_BOX") != nullptr ||
                    (drv && (std::string(drv) == "dummy" || std::string(drv) == "offscreen")) ||
                    (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
    if (headless) return buttons == BoxButtons::Ok;
    if (buttons == BoxButtons::Ok) {
        SDL_ShowSimpleMessageBox(IconFlag(icon), caption.c_str(), text.c_str(), nullptr);
        return true;
    }
    const SDL_MessageBoxButtonData btns[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData data{IconFlag(icon), nullptr, caption.c_str(), text.c_str(), 2, btns, nullptr};
    int id = 0;
    if (SDL_ShowMessageBox(&data, &id) != 0) return false;
    return id == 1;
}

}  // namespace plat
