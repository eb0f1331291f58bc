#include "app/config/EngineSettings.h"

int PatternChannelsForSetting(int32_t setting) {
    static constexpr int kChannels[6] = {4, 8, 16, 24, 32, 0};
    return (setting >= 0 && setting < 6) ? kChannels[setting] : 0;
}

int EngineInterpolationForSetting(int32_t setting) {
    if (setting == 0) return 1;
    if (setting == 2) return 3;
    return 2;
}

PatternViewSetting PatternViewForSetting(int32_t setting, int cursorColumn) {
    PatternViewSetting v;
    v.channels = PatternChannelsForSetting(setting);
    v.wideLayout = v.channels <= 8;
    v.cursorColumn = cursorColumn;
    if (!v.wideLayout && (v.cursorColumn == 3 || v.cursorColumn == 4)) v.cursorColumn = 2;
    if ((v.channels > 16 && v.cursorColumn > 2) || v.channels > 24) v.cursorColumn = 0;
    return v;
}
