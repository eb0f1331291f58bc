#pragma once
// The song position panel: one cell per song track across the upper left of
// the frame (number, live scope, mute cover, record mark, note lamp), the
// play clock and the time of day above. It has no picture of its own and
// draws over the panels below it.
#include <cstdint>

#include "app/gui/EditorScreens.h"

class GMain;
class ShownBlock;
class SndPlayer;

// Where the cells of a song of `channels` tracks lie: `columns` columns of two
// cells (tracks k and columns + k); none for fewer than two tracks.
struct SongPosGeometry {
    static constexpr int kLeft = 1;
    static constexpr int kWidth = 341;
    static constexpr int kTopY = 133;
    static constexpr int kMiddleY = 191;
    static constexpr int kBottomY = 249;
    static constexpr int kTopCentre = 163;
    static constexpr int kBottomCentre = 219;

    explicit SongPosGeometry(int channels);
    int tracks = 0;   // the largest even count not above the channels
    int columns = 0;  // tracks / 2
    // Column k spans x1 .. x2 (x2 is the next column's x1).
    int X1(int k) const;
    int X2(int k) const;
    int TrackAt(int k, bool bottom) const { return bottom ? columns + k : k; }

private:
    int32_t m_step = 0;  // 16.16 fixed point width of one column
};

// How the record mark shows for a track count.
enum class RecordMarkStyle { Whole, Corner, RaisedCorner };
RecordMarkStyle RecordMarkStyleFor(int tracks);

// The scope's y offset of point j of d from a track's last block at rate Hz:
// about 212 frames at 44.1 kHz whatever d, limited to +-23.
constexpr int kScopeLimit = 23;
int ScopeFrame(int j, int d, int32_t rate);
int ScopeOffset(const ShownBlock* block, int j, int d, int32_t rate);

// What both mouse buttons on a cell do: every other track's mute flag
// becomes the solo state and the state flips, so the next solo restores.
class TrackSolo {
public:
    void Apply(SndPlayer& player, int track);
    bool NextMutes() const { return m_nextMutes; }

private:
    bool m_nextMutes = true;
};

// A press on track c's cell: right alone toggles its record mark, left alone
// its mute flag, both together solo it.
struct TrackClick {
    bool leftNew, rightNew, leftHeld, rightHeld;
};
void ApplyTrackClick(GMain& main, SndPlayer& player, TrackSolo& solo, int track, const TrackClick& click);

// The clock text above the cells: the seconds of play (kept while stopped),
// or "DESYNC!!" for two seconds after the host position had to be sought.
class SongClock {
public:
    static constexpr uint32_t kDesyncMs = 2000;
    // One frame: playing with its start time, host sync and a resync seen now.
    void Update(uint32_t now, bool playing, uint32_t playStart, bool hostSynced, bool resynced);
    const char* Text() const { return m_text; }
    uint32_t Seconds() const { return m_seconds; }

private:
    uint32_t m_seconds = 0;
    uint32_t m_desyncEnd = 0;
    bool m_desyncShown = false;
    char m_text[32] = {};
};

class GSongPosCellsPanel : public GSongPosPanel {
public:
    GSongPosCellsPanel();
    void DrawBackground() override;
    void DrawOverlay() override;
    void Update() override;

    static int TrackClickCallback(WidgetParams* params);

private:
    WidgetParams m_cellParams[64];
    SongClock m_clock;
};

// The panel's solo state (one per program, as the cells are).
TrackSolo& SongPosSolo();
