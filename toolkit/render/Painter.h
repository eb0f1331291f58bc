#pragma once
// Painters draw a control or a screen with a window's renderer in the
// theme's colours. Each control owns the painter of its kind.
#include <cstdint>
#include <memory>

#include "engine/core/Sync.h"
#include "toolkit/render/Renderer.h"
#include "toolkit/render/Theme.h"

namespace tk {

class GUIControl;
class GUIScreen;

struct PaintContext {
    GUIRenderer& renderer;
    const GUITheme& theme;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
};

class GUIPainter {
public:
    virtual ~GUIPainter() = default;
    // Clips to the control's part of the screen; offX/offY keep the part of the
    // control that lies left of or above the screen.
    void SetClip(const GUIControl& control, const GUIScreen& screen, PaintContext& ctx);
    virtual void Draw(const GUIControl& control, const GUIScreen& screen, PaintContext& ctx);
    int32_t OffX() const { return m_offX; }
    int32_t OffY() const { return m_offY; }

protected:
    // The control's rectangle in clip coordinates.
    Rect Local(const GUIControl& control) const;
    // A rectangle of the control's own coordinates in clip coordinates.
    Rect Moved(const Rect& r) const { return Rect{r.x + m_offX, r.y + m_offY, r.w, r.h}; }
    int32_t m_offX = 0;
    int32_t m_offY = 0;
};

class GUIScreenPainter {
public:
    void SetClip(const GUIScreen& screen, PaintContext& ctx);
    void Draw(const GUIScreen& screen, PaintContext& ctx);
    void ResetClip(PaintContext& ctx);
};

// The painter of the control's kind (the base painter for other type names).
std::unique_ptr<GUIPainter> CreatePainter(const GUIControl& control);

}  // namespace tk
