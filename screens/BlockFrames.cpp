#include "screens/BlockFrames.h"

#include <algorithm>

#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"

static_assert(kBlockFrames == int(kRenderMaxFrames) && kBlockFrames == kChannelBufferFrames,
              "the screens read whole blocks of the render");

namespace {
// Positions count frames of the reference rate the render publishes for.
constexpr float kPerReferenceFrame = 1.0f / float(kShownReferenceRate);
}  // namespace

int BlockFrameAt(int i, int32_t rate) {
    return std::clamp(int(float(i) * float(rate) * kPerReferenceFrame), 0, kBlockFrames - 1);
}
