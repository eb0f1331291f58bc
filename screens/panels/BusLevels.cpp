/*
 * Turns the published output blocks into meter levels that fall smoothly. Measure finds each bus's
 * absolute peak and passes it to Feed, which folds it into the table through SmoothLevel;
 * BusLevels hands out that same static table as const. The fall is counted in calls, not in time,
 * so a second Measure in one frame would make the meters drop faster.
 */
#include "screens/panels/BusLevels.h"

#include <algorithm>
#include <cmath>

#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "screens/BlockFrames.h"

namespace {
constexpr int kPeakPoints = 400;
static_assert(kPeakPoints <= int(kShownReferenceFrames), "the meters read published frames");
constexpr float kMeterScale = 0.0153582f;  // 32768 -> about 500
constexpr float kFall = 0.95f;
}  // namespace

float SmoothLevel(float stored, float level) {
    if (level > stored) return level;
    return stored * kFall + level * (1.0f - kFall);
}

void BusLevelTable::Feed(int bus, float left, float right) {
    if (bus < 0 || bus >= kBusMeters) return;
    m_left[bus] = SmoothLevel(m_left[bus], left);
    m_right[bus] = SmoothLevel(m_right[bus], right);
}

void BusLevelTable::Measure(const SndEngine& engine) {
    for (int b = 0; b < kBusMeters; ++b) {
        const ShownBlock* bus = engine.Shown().OutputBus(b);
        float left = 0.0f, right = 0.0f;
        // A bus without a published block feeds zeros, so its meter falls instead of freezing.
        if (bus) {
            for (int j = 0; j < kPeakPoints; ++j) {
                const size_t f = size_t(BlockFrameAt(j, engine.m_nSampleRate));
                left = std::max(left, std::fabs(bus->At(2 * f)));
                right = std::max(right, std::fabs(bus->At(2 * f + 1)));
            }
        }
        Feed(b, left * kMeterScale, right * kMeterScale);
    }
}

void BusLevelTable::Clear() { *this = BusLevelTable(); }

BusLevelTable& MeasuredBusLevels() {
    static BusLevelTable table;
    return table;
}

const BusLevelTable& BusLevels() { return MeasuredBusLevels(); }
