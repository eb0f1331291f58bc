#pragma once
// How the sound and pattern-view settings translate into what the engine and
// the pattern editor take when the settings are applied.
#include <cstdint>

// PATTERN_CHANNELS 0..5 -> 4, 8, 16, 24, 32 visible channels, 0 automatic
// (also for any other value).
int PatternChannelsForSetting(int32_t setting);

// INTERPOLATION 0 (none) -> 1, 2 (cubic) -> 3, linear and anything else -> 2.
int EngineInterpolationForSetting(int32_t setting);
