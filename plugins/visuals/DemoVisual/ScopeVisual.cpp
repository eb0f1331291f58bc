// DemoVisual: an oscilloscope; each picture holds only this frame's wave dots.
#include <algorithm>

#include "plugins/visuals/common/PixelVisual.h"
#include "plugins/visuals/common/VisualExport.h"
#include "plugins/visuals/common/WaveDots.h"

namespace {

constexpr uint32_t kDotColour = 0xFFFFFFFFu;

class ScopeVisual final : public visual::PixelVisual {
public:
    uint32_t* Render(int, const float* wave) override {
        if (!pixels) return nullptr;
        // The buffer persists between calls, so without the clear earlier dots would stay in the
        // picture.
        std::fill_n(pixels, size_t(width) * size_t(height), 0u);
        // Draws nothing for a null wave or a picture under 3 columns or 4 rows; the frame is then
        // all zero.
        visual::DrawWaveDots(pixels, width, height, wave, visual::RightDots::kFirstHalf, kDotColour);
        return pixels;
    }
};

}  // namespace

RIV_VISUAL_EXPORT VisualFX* GetVisualFX() { return visual::MakeVisual<ScopeVisual>(); }
