#pragma once
// The pattern view's shape: which of the five layouts a channel count is
// shown in, and which cursor columns that layout has. The editor state, the
// settings and the configuration screen take the view through this one rule.

// The visible-channel setting: 4, 8, 16, 24 or 32 channels, or automatic
// (the layout that holds the song's channels).
constexpr int kPatternChannelsAuto = 0;
// The settings in the order of PATTERN_CHANNELS 0..5: the five layouts,
// smallest first, then automatic.
constexpr int kPatternLayoutCount = 5;
constexpr int kPatternChannelsSettings[kPatternLayoutCount + 1] = {4, 8, 16, 24, 32, kPatternChannelsAuto};

// The track editor shows its one track in the 8-track layout whatever the
// pattern view is.
constexpr int kTrackEditorChannels = 8;

// The layout for a song of songChannels channels: 4, 8, 16, 24, else 32.
int AutoVisibleChannels(int songChannels);
// The channels in view under a setting: the setting itself, or for automatic
// the layout for the song's channels.
int VisibleChannelsFor(int setting, int songChannels);

// The channels the cursor moves in: the view's, or the track editor's.
inline int CursorViewSize(bool trackEditorLayout, int visible) {
    return trackEditorLayout ? kTrackEditorChannels : visible;
}

// Whether a view of `visible` channels is the wide layout, all eight cursor
// columns drawn (at most 8 channels).
inline bool IsWideLayout(int visible) { return visible <= 8; }

// The column a cursor on `column` is moved to so that it stands on a field
// the layout draws: without the wide layout the volume digits (3, 4) fold
// onto 2; in a view of more than 16 channels only columns 0-2 exist, of more
// than 24 only column 0. `view` is the count the cursor moves in.
int CursorColumnIn(int view, bool wideLayout, int column);
