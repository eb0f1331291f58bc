// Flames: the wave drawn as yellow dots that burn into a fire rising from the
// middle line (up in the upper half, down in the lower). The picture carries
// over from frame to frame, so each dot leaves a fading trail.
#include <cstring>
#include <initializer_list>

#include "plugins/visuals/Flames/FireBlend.h"
#include "plugins/visuals/common/PixelVisual.h"
#include "plugins/visuals/common/VisualExport.h"
#include "plugins/visuals/common/WaveDots.h"

namespace {

constexpr uint32_t kDotColour = 0x0000FFFFu;  // red and green full in R, G, B order

class FireVisual final : public visual::PixelVisual {
public:
    int Init() override {
        pixelOrder = kPixelOrderRgbx;
        return PixelVisual::Init();
    }
    uint32_t* Render(int, const float* wave) override {
        if (!pixels) return nullptr;
        const int w = width, h = height;
        // Dots first: the border then keeps the edge rows black even where a
        // full-scale value lands on one of them.
        visual::DrawWaveDots(pixels, w, h, wave, visual::RightDots::kEverySecond, kDotColour);
        ClearBorder();
        const int middle = h / 2;
        for (int y = middle - 2; y >= 1; --y) BlendRow(y, Spread::kUp, Spread::kUp);
        for (int j = middle; j >= middle - 2; --j) BlendRow(j, Spread::kUp, Spread::kDown);
        for (int y = middle + 1; y <= h - 3; ++y) BlendRow(y, Spread::kDown, Spread::kDown);
        return pixels;
    }

private:
    enum class Spread { kUp, kDown };

    uint32_t& At(int y, int x) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    void ClearBorder() {
        const int w = width, h = height;
        for (int row : {0, h - 2, h - 1}) std::memset(&At(row, 0), 0, size_t(w) * sizeof(uint32_t));
        for (int y = 0; y < h; ++y) At(y, 0) = At(y, w - 1) = 0;
    }

    // One row in place. Pixels whose x has the row's parity take `same`, the
    // others `other` (the checkerboard that joins the halves). The rows read
    // are never the row written, so each row is one independent sweep.
    void BlendRow(int y, Spread same, Spread other) {
        const size_t w = size_t(width);
        uint32_t* __restrict e = pixels + size_t(y) * w;
        const uint32_t* __restrict above = e - w;
        const uint32_t* __restrict below = e + w;
        const uint32_t* __restrict below2 = e + 2 * w;
        const int last = width - 2;
        if (same == other) {
            if (same == Spread::kUp) {
                for (int x = 1; x <= last; ++x)
                    e[x] = visual::FireBlend(above[x - 1], below[x], above[x + 1], above[x], e[x]);
            } else {
                for (int x = 1; x <= last; ++x)
                    e[x] = visual::FireBlend(below[x - 1], below2[x], below[x + 1], below[x], e[x]);
            }
            return;
        }
        for (int x = 1; x <= last; ++x) {
            if (((x ^ y) & 1) == 0) {
                e[x] = visual::FireBlend(above[x - 1], below[x], above[x + 1], above[x], e[x]);
            } else {
                e[x] = visual::FireBlend(below[x - 1], below2[x], below[x + 1], below[x], e[x]);
            }
        }
    }
};

}  // namespace

RIV_VISUAL_EXPORT VisualFX* GetVisualFX() { return visual::MakeVisual<FireVisual>(); }
