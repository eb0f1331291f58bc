#pragma once
// The one export of a visual library (listed in visualfx.map), and the
// objects it makes. The host never deletes a visual; the library keeps each
// one it made and frees them all when it is unloaded.
#include <memory>
#include <new>
#include <vector>

#include "app/plugins/VisualPlugin.h"

#define RIV_VISUAL_EXPORT extern "C" __attribute__((visibility("default")))

RIV_VISUAL_EXPORT VisualFX* GetVisualFX();

namespace visual {

// A new Visual kept by the library, or null when memory runs out.
template <class Visual>
VisualFX* MakeVisual() {
    static std::vector<std::unique_ptr<Visual>> made;
    std::unique_ptr<Visual> object(new (std::nothrow) Visual());
    if (!object) return nullptr;
    try {
        made.push_back(std::move(object));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return made.back().get();
}

}  // namespace visual
