#include "toolkit/controls/GUIControl.h"
#include "toolkit/render/Painter.h"

namespace tk {

std::unique_ptr<GUIPainter> CreatePainter(const GUIControl&) { return std::make_unique<GUIPainter>(); }

}  // namespace tk
