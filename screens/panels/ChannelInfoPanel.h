#pragma once
// The channel information panel: the order list and its steppers, song
// length and restart, BPM, speed and cursor step, the current pattern's
// number and rows, the CPU bar and the master scopes.
#include <cstdint>

#include "app/gui/EditorScreens.h"
#include "layouts/InfoChanLayout.h"

class GMain;
class Pattern;
class SndPlayer;

// What each button of the panel does.
enum class InfoChanAction : uint8_t {
    OrderPrevious,
    OrderNext,
    EntryUp,
    EntryDown,
    Insert,
    Delete,
    LengthUp,
    LengthDown,
    RestartUp,
    RestartDown,
    BpmUp,
    BpmDown,
    TempoUp,
    TempoDown,
    StepUp,
    StepDown,
    PatternUp,
    PatternDown,
    RowsUp,
    RowsDown,
    Expand,
    Shrink,
};
constexpr int kInfoChanActionCount = int(InfoChanAction::Shrink) + 1;

constexpr int kBpmMin = 32, kBpmMax = 255;
constexpr int kTempoMax = 31;
constexpr uint32_t kSongLengthMax = 255;

// One press of a button; every step refuses at its limit. The row changes
// replace track arrays, so they run with the audio held.
void ApplyInfoChanAction(GMain& main, SndPlayer& player, InfoChanAction action);
// The order-list scroll bar at y fraction f.
void ScrollOrderList(GMain& main, SndPlayer& player, float fraction);

// Every track's rows doubled (row r to 2 r) while the result fits 256 rows;
// false when nothing changed.
bool ExpandPatternRows(Pattern& pattern);
// Every track keeps its even rows; a 1-row pattern stays.
bool ShrinkPatternRows(Pattern& pattern);
// Whether pattern number occurs twice among the used order entries.
bool IsPatternReused(const SndPlayer& player, int number);

// The CPU bar's load: the CPU scan's total of the mix, within 0..100.
float CpuLoadPercent(const SndPlayer& player);

class GChannelInfoLayoutPanel : public GChannelInfoPanel {
public:
    GChannelInfoLayoutPanel();
    void DrawBackground() override;
    void DrawOverlay() override;
    void Update() override;

private:
    void DrawTexts(GMain& main, SndPlayer& player);

    WidgetParams m_actionParams[kInfoChanActionCount];
    WidgetParams m_scrollParams;
};
