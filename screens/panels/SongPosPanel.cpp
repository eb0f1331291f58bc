/*
 * Draws the grid of track cells, two rows of columns sharing a fixed width, with mutes, record
 * marks, note lamps and scopes, and two clocks below the editor's click handling. SongPosGeometry
 * turns the channel count into column edges, and DrawBackground, DrawOverlay and Update each build
 * it anew, so a changed count shows at the next call. Update registers a click region per cell; a
 * click comes back through TrackClickCallback to ApplyTrackClick, which changes the mutes and
 * record marks that the drawing methods read. Solo state lives in one shared TrackSolo.
 */
#include "screens/panels/SongPosPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/config/GConfig.h"
#include "app/editor/GMain.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/mixer/MixChannel.h"
#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "platform/timer/Timer.h"
#include "screens/BlockFrames.h"
#include "screens/ScreenContext.h"

namespace {

// Skin pictures of the cells.
enum SongPosBitmap : uint32_t {
    kBmRecordMark = 66,
    kBmRecordMarkNext = 67,
    kBmNoteLamp = 68,
    kBmNoteLampHeld = 69,
    kBmSeparator = 72,
    kBmMuteCoverBase = 82,  // + columns: the cover piece for that column count
};

// The held event comes in addition to the presses; ApplyTrackClick acts only when a button is
// newly down, so a held pair doesn't repeat the solo.
constexpr uint32_t kTrackEvents = kEventLeftPress | kEventRightPress | kEventBothPress | kEventBothHeld;
constexpr int kWholeMarkBelow = 22;
constexpr int kCornerMarkBelow = 44;
constexpr int kCornerW = 6, kCornerH = 5;
constexpr int kStdNumbersUpTo = 32;
constexpr int kScopeSpan = 425;   // reference frames of the scopes, twice
// For j below d, j * (425 / d) stays under 425, so the highest frame asked for is 212.
static_assert(kScopeSpan / 2 < int(kShownTrackReferenceFrames), "the scopes read published frames");
constexpr float kScopeScale = 0.000949436f;

// Screen rows of one cell. The two cells need separate tables because the number sits 58 pixels
// lower in the bottom cell, while cover, lamp and marks sit 55 lower.
struct CellRows {
    int number, cover, lamp, markWhole, markRaised, centre;
};
constexpr CellRows kTopCell = {135, 137, 182, 183, 177, SongPosGeometry::kTopCentre};
constexpr CellRows kBottomCell = {193, 192, 237, 238, 232, SongPosGeometry::kBottomCentre};

const MixChannel* TrackChannel(SndPlayer& player, int track) { return player.GetEngine().GetTrackChannel(track); }

// The song's channel count; none while the player has no song.
int SongChannels(const Song* song) { return song ? song->GetNumChannels() : 0; }

}  // namespace

SongPosGeometry::SongPosGeometry(int channels) {
    // Each column holds two tracks, so an odd count drops its last channel: 5 channels give 4
    // tracks in 2 columns. A negative count gives none.
    tracks = std::max(channels, 0) & ~1;
    columns = tracks / 2;
    // The column width is kept in 1/65536 pixel so that rounding doesn't add up from column to
    // column.
    if (columns > 0) m_step = int32_t(kWidth * 65536 / columns);
}

// Neighbouring columns share their edge, since X2(k) is X1(k + 1), and widths may differ by a
// pixel. The step is rounded down, so with three columns and a width not divisible by three, X1(3)
// lies one pixel short of the full width.
int SongPosGeometry::X1(int k) const { return int(int64_t(k) * m_step / 65536) + kLeft; }
int SongPosGeometry::X2(int k) const { return X1(k + 1); }

// Narrower cells get a smaller mark: 20 tracks use the whole picture, 22 to 42 its corner, 44 and
// more the corner placed higher and further left.
RecordMarkStyle RecordMarkStyleFor(int tracks) {
    if (tracks < kWholeMarkBelow) return RecordMarkStyle::Whole;
    if (tracks < kCornerMarkBelow) return RecordMarkStyle::Corner;
    return RecordMarkStyle::RaisedCorner;
}

int ScopeFrame(int j, int d, int32_t rate) {
    if (d <= 0) return 0;
    // The division by d comes first, so the stride is a whole number of half frames. With d = 100
    // it is 4, and j = 99 reads frame 198; a cell wider than 425 pixels would get stride 0 and
    // show a single frame.
    return BlockFrameAt(j * (kScopeSpan / d) / 2, rate);
}

int ScopeOffset(const ShownBlock* block, int j, int d, int32_t rate) {
    if (!block) return 0;
    const size_t f = size_t(ScopeFrame(j, d, rate));
    // Left and right are summed, not averaged. A sum of 10000 gives 9.49, which rounds to 9 before
    // the clamp keeps the trace within its cell.
    const long v = std::lround((block->At(2 * f) + block->At(2 * f + 1)) * kScopeScale);
    return int(std::clamp<long>(v, -kScopeLimit, kScopeLimit));
}

void TrackSolo::Apply(SndPlayer& player, int track) {
    for (int t = 0; t < kPatternTracks; ++t)
        if (t != track) player.SetTrackMuted(t, m_nextMutes);
    // One flag serves all tracks, so successive calls alternate between muting and unmuting the
    // others, even when the second click is on another track.
    m_nextMutes = !m_nextMutes;
    player.SetTrackMuted(track, false);
}

void ApplyTrackClick(GMain& main, SndPlayer& player, TrackSolo& solo, int track, const TrackClick& c) {
    if (track < 0 || track >= kPatternTracks) return;
    // Tested first because the pair normally arrives as two presses. A left press on an audible
    // track mutes it at once; the right press that follows then solos it, and Apply ends by
    // unmuting that track, which undoes the first step.
    const bool both = (c.rightNew && c.leftHeld) || (c.leftNew && c.rightHeld);
    if (both) {
        solo.Apply(player, track);
    } else if (c.rightNew && !c.leftHeld) {
        main.SetChannelRecordMark(track, main.recordMarks[track] == 0);
    } else if (c.leftNew && !c.rightHeld) {
        player.SetTrackMuted(track, !player.IsTrackMuted(track));
    }
}

void SongClock::Update(uint32_t now, bool playing, uint32_t playStart, bool hostSynced, bool resynced) {
    // Unsigned subtraction stays right when the millisecond timer wraps. While stopped, the last
    // playing time stays on display.
    if (playing) m_seconds = (now - playStart) / 1000;
    if (hostSynced) {
        if (resynced) {
            m_desyncEnd = now + kDesyncMs;
            m_desyncShown = true;
        }
        // The signed difference survives a timer wrap. The flag is cleared at expiry because the
        // old end time would otherwise look like the future again once the timer had moved on by
        // half its range.
        if (m_desyncShown && int32_t(m_desyncEnd - now) <= 0) m_desyncShown = false;
        std::snprintf(m_text, sizeof m_text, "%s", m_desyncShown ? "     DESYNC!!" : "");
        return;
    }
    // For example, 3725 seconds print as 01:02:05.
    std::snprintf(m_text, sizeof m_text, "     %02u:%02u:%02u", unsigned(m_seconds / 3600 % 99),
                  unsigned(m_seconds / 60 % 60), unsigned(m_seconds % 60));
}

TrackSolo& SongPosSolo() {
    // A single instance keeps the mute/unmute alternation common to all callers.
    static TrackSolo solo;
    return solo;
}

GSongPosCellsPanel::GSongPosCellsPanel() {
    for (int t = 0; t < kPatternTracks; ++t) {
        // The track number travels with the region's params, and TrackClickCallback reads it back
        // from data0.
        m_cellParams[t].data0 = uint32_t(t);
        m_cellParams[t].flags = kTrackEvents;
    }
}

int GSongPosCellsPanel::TrackClickCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return 0;
    const TrackClick click = {p->leftJustHeld != 0, p->rightJustHeld != 0, p->leftHeld != 0, p->rightHeld != 0};
    ApplyTrackClick(*ctx.editor, *ctx.player, SongPosSolo(), int(p->data0), click);
    return 0;
}

void GSongPosCellsPanel::DrawBackground() {
    const ScreenContext ctx = Context();
    if (!ctx.video || !ctx.player || !ctx.editor) return;
    SndPlayer& player = *ctx.player;
    GMain& main = *ctx.editor;
    const SongPosGeometry g(SongChannels(player.GetSong()));
    if (g.columns == 0) return;
    GVideo& video = *ctx.video;
    const RecordMarkStyle markStyle = RecordMarkStyleFor(g.tracks);
    const int nextRecord = main.GetNextRecordChannel();
    // The cover must match the column width, so there is a picture per column count: 16 tracks
    // make 8 columns and use picture 90.
    const uint32_t cover = GetSkinBitmap(kBmMuteCoverBase + uint32_t(g.columns), false);
    for (int k = 0; k < g.columns; ++k) {
        const int x1 = g.X1(k);
        if (k > 0) video.DrawSurface(x1 - 1, 134, int(GetSkinBitmap(kBmSeparator, false)));
        for (int bottom = 0; bottom < 2; ++bottom) {
            const CellRows& row = bottom ? kBottomCell : kTopCell;
            const int t = g.TrackAt(k, bottom != 0);
            if (player.IsTrackMuted(t)) {
                video.DrawSurface(x1 + 1, row.cover, int(cover));
                // A muted cell shows only its cover, with no record mark or lamp, though the mark
                // itself stays set.
                continue;
            }
            if (main.recordMarks[t]) {
                const int mark = int(GetSkinBitmap(t == nextRecord ? kBmRecordMarkNext : kBmRecordMark, false));
                switch (markStyle) {
                case RecordMarkStyle::Whole: video.DrawSurface(x1 + 9, row.markWhole, mark); break;
                case RecordMarkStyle::Corner: video.DrawSurfacePart(x1 + 9, row.markWhole, kCornerW, kCornerH, mark, true); break;
                case RecordMarkStyle::RaisedCorner:
                    video.DrawSurfacePart(x1 + 2, row.markRaised, kCornerW, kCornerH, mark, true);
                    break;
                }
            }
            const MixChannel* ch = TrackChannel(player, t);
            const bool held = ch && ch->m_bMidiNoteOn;
            video.DrawSurface(x1 + 1, row.lamp, int(GetSkinBitmap(held ? kBmNoteLampHeld : kBmNoteLamp, false)));
        }
    }
}

void GSongPosCellsPanel::DrawOverlay() {
    const ScreenContext ctx = Context();
    if (!ctx.video || !ctx.player) return;
    SndPlayer& player = *ctx.player;
    const Song* song = player.GetSong();
    const SongPosGeometry g(SongChannels(song));
    if (g.columns == 0) return;
    const SndEngine& engine = player.GetEngine();
    const uint32_t lines = GetSkinColours().linesColour;
    const bool instrumentColours = ctx.config && ctx.config->HasFlag(GConfig::SHOW_INSTR_COLORS);
    // Large enough for a single column, whose scope has one point for each pixel of the full
    // width.
    int32_t points[SongPosGeometry::kWidth + 2][2];
    for (int k = 0; k < g.columns; ++k) {
        const int x1 = g.X1(k), x2 = g.X2(k), d = x2 - x1;
        for (int bottom = 0; bottom < 2; ++bottom) {
            const int t = g.TrackAt(k, bottom != 0);
            const int centre = bottom ? SongPosGeometry::kBottomCentre : SongPosGeometry::kTopCentre;
            if (player.IsTrackMuted(t)) continue;
            uint32_t colour = lines;
            // The song can't be null here: without one the channel count is 0 and the method has
            // already returned.
            const Instrument* ins = instrumentColours ? song->GetInstrument(player.GetTrackInstrument(t)) : nullptr;
            if (ins) {
                const uint32_t c = ins->m_nColour;
                colour = ctx.video->PackColour(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
            }
            if (!player.IsTrackSounding(t) || d <= 0) {
                const int32_t flat[2][2] = {{x1, centre}, {x2 - 1, centre}};
                // A silent track gets a flat line in the skin's colour, even when instrument
                // colours are on.
                ctx.video->DrawPolyline(flat, 2, lines);
                continue;
            }
            const ShownBlock* block = engine.Shown().TrackChannel(t);
            for (int j = 0; j < d; ++j) {
                points[j][0] = x1 + j;
                points[j][1] = centre + ScopeOffset(block, j, d, engine.m_nSampleRate);
            }
            ctx.video->DrawPolyline(points, d, colour);
        }
    }
}

void GSongPosCellsPanel::Update() {
    const ScreenContext ctx = Context();
    if (!ctx.player || !ctx.editor) return;
    SndPlayer& player = *ctx.player;
    SndEngine& engine = player.GetEngine();
    const SongPosGeometry g(SongChannels(player.GetSong()));
    GWidgets& widgets = Widgets();
    // Beyond 32 tracks the cells are too narrow for the standard digits.
    GFont& numbers = GetFont(g.tracks <= kStdNumbersUpTo ? FontId::Std : FontId::Mini);
    for (int k = 0; k < g.columns; ++k) {
        const int x1 = g.X1(k), x2 = g.X2(k);
        for (int bottom = 0; bottom < 2; ++bottom) {
            const int t = g.TrackAt(k, bottom != 0);
            const CellRows& row = bottom ? kBottomCell : kTopCell;
            // Regions are added only in widget mode 0; the track numbers are drawn in every mode.
            if (widgets.Mode() == 0) {
                widgets.AddRegion(x1, bottom ? SongPosGeometry::kMiddleY : SongPosGeometry::kTopY, x2,
                                  bottom ? SongPosGeometry::kBottomY : SongPosGeometry::kMiddleY, TrackClickCallback,
                                  nullptr, &m_cellParams[t]);
            }
            char text[8];
            std::snprintf(text, sizeof text, "%i", t);
            const MixChannel* ch = engine.GetTrackChannel(t);
            const bool sounding = player.IsTrackSounding(t);
            // A number goes dark when its track plays a muted instrument, or when it is silent
            // while the editor is in solo.
            const bool dark = (sounding && ch && ch->m_bInstrumentMuted) || (!sounding && ctx.editor->IsSolo());
            if (dark)
                numbers.DrawTextColour(x1, row.number, 0, text);
            else
                numbers.DrawText(x1, row.number, text);
        }
    }
    // Having no song doesn't end Update early: the cell loop just runs zero times and both clocks
    // are still drawn.
    const bool synced = engine.IsHostSynced();
    // The && leaves a resync report untaken while the engine isn't synced to a host.
    m_clock.Update(plat::TimeGetTime(), player.IsPlaying(), player.GetPlayStartTime(), synced,
                   synced && SndEngine::TakeHostResynced());
    GFont& std = GetFont(FontId::Std);
    std.DrawText(233, 113, m_clock.Text());
    const std::time_t wall = std::time(nullptr);
    std::tm local{};
    localtime_r(&wall, &local);
    char day[24];
    std::snprintf(day, sizeof day, " %02i:%02i:%02i", local.tm_hour, local.tm_min, local.tm_sec);
    std.DrawText(-2, 113, day);
}
