/*
 * Turns stored setting numbers into the values the engine and pattern view take, with unlisted
 * numbers falling back to a default.
 */
#include "app/config/EngineSettings.h"

#include <iterator>

#include "app/editor/PatternView.h"

int PatternChannelsForSetting(int32_t setting) {
    const bool listed = setting >= 0 && setting < int32_t(std::size(kPatternChannelsSettings));
    return listed ? kPatternChannelsSettings[setting] : kPatternChannelsAuto;
}

int EngineInterpolationForSetting(int32_t setting) {
    if (setting == 0) return 1;
    if (setting == 2) return 3;
    return 2;
}
