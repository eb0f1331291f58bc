#include "screens/BlockFrames.h"

#include <algorithm>

#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"

static_assert(kBlockFrames == int(kRenderMaxFrames) && kBlockFrames == kChannelBufferFrames,
              "the screens read whole blocks of the render");

namespace {
constexpr float kPerReferenceFrame = 1.0f / 44100.0f;
static_assert(kShownReferenceRate == 44100, "the render publishes the frames of the same reference");
}  // namespace

int BlockFrameAt(int i, int32_t rate) {
    return std::clamp(int(float(i) * float(rate) * kPerReferenceFrame), 0, kBlockFrames - 1);
}
