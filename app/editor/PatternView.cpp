/*
 * Picks the layout for a channel count and folds the cursor onto a column that layout draws.
 */
#include "app/editor/PatternView.h"

int AutoVisibleChannels(int songChannels) {
    // The last layout is left out of the loop: 24 channels give 24, while 25 or 40 fall through to
    // 32.
    for (int i = 0; i + 1 < kPatternLayoutCount; ++i)
        if (songChannels <= kPatternChannelsSettings[i]) return kPatternChannelsSettings[i];
    return kPatternChannelsSettings[kPatternLayoutCount - 1];
}

int VisibleChannelsFor(int setting, int songChannels) {
    return setting == kPatternChannelsAuto ? AutoVisibleChannels(songChannels) : setting;
}

int CursorColumnIn(int view, bool wideLayout, int column) {
    if (!wideLayout && (column == 3 || column == 4)) column = 2;
    // The fold above must come first: in a 24-channel view column 3 has become 2 and stays there,
    // where this test alone would send it to 0.
    if ((view > 16 && column > 2) || view > 24) column = 0;
    return column;
}
