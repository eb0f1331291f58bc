/*
 * Draws the song's order, tempo and pattern values and turns button presses into bounded edits of
 * them. Update registers one region per kButtons entry; its parameter block carries the action
 * number, which ActionCallback hands to ApplyInfoChanAction. Row changes go on to ChangeRows,
 * which holds the audio while track arrays are replaced and then pulls the cursor back inside the
 * pattern. The background and overlay only read: the CPU load for the bar and the published block
 * of bus 0 for the scopes.
 */
#include "screens/panels/ChannelInfoPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "app/editor/GMain.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/drivers/CpuMeter.h"
#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "screens/BlockFrames.h"
#include "screens/ScreenContext.h"
#include "screens/info/CpuTable.h"

namespace {

constexpr uint32_t kDivider = 73;  // lineV2
constexpr uint32_t kSteppingEvents = kEventLeftPress | kEventLeftHeld | kEventRightHeld;
constexpr uint32_t kScrollEvents = kEventLeftHeld | kEventRightHeld | kEventHeldOutsideCalls;
constexpr int kOrderLines = 5;
constexpr int kCpuBarW = 56, kCpuBarH = 12;

// Master scopes: 108 and 109 points every third reference frame.
constexpr int kScopeStep = 425 / 108;
// The integer division 425 / 108 gives a step of 3, so 109 points span 3 * 109 = 327 reference
// frames, the figure the assertion below checks.
constexpr int kMostScopePoints = 109;
static_assert(kScopeStep * kMostScopePoints <= int(kShownReferenceFrames), "the scopes read published frames");
constexpr int kScopeCentre = 22;
constexpr float kScopeScale = 22.0f / 32768.0f;

struct ButtonAction {
    InfoChanRegion region;
    InfoChanAction action;
};
constexpr ButtonAction kButtons[] = {
    {InfoChanRegion::OrderPrevious, InfoChanAction::OrderPrevious},
    {InfoChanRegion::OrderNext, InfoChanAction::OrderNext},
    {InfoChanRegion::EntryUp, InfoChanAction::EntryUp},
    {InfoChanRegion::EntryDown, InfoChanAction::EntryDown},
    {InfoChanRegion::Insert, InfoChanAction::Insert},
    {InfoChanRegion::Delete, InfoChanAction::Delete},
    {InfoChanRegion::LengthUp, InfoChanAction::LengthUp},
    {InfoChanRegion::LengthDown, InfoChanAction::LengthDown},
    {InfoChanRegion::RestartUp, InfoChanAction::RestartUp},
    {InfoChanRegion::RestartDown, InfoChanAction::RestartDown},
    {InfoChanRegion::BpmUp, InfoChanAction::BpmUp},
    {InfoChanRegion::BpmDown, InfoChanAction::BpmDown},
    {InfoChanRegion::TempoUp, InfoChanAction::TempoUp},
    {InfoChanRegion::TempoDown, InfoChanAction::TempoDown},
    {InfoChanRegion::StepUp, InfoChanAction::StepUp},
    {InfoChanRegion::StepDown, InfoChanAction::StepDown},
    {InfoChanRegion::PatternUp, InfoChanAction::PatternUp},
    {InfoChanRegion::PatternDown, InfoChanAction::PatternDown},
    {InfoChanRegion::RowsUp, InfoChanAction::RowsUp},
    {InfoChanRegion::RowsDown, InfoChanAction::RowsDown},
    {InfoChanRegion::Expand, InfoChanAction::Expand},
    {InfoChanRegion::Shrink, InfoChanAction::Shrink},
};
// The count catches a forgotten action but not one listed twice; a duplicate would leave another
// action without a button.
static_assert(std::size(kButtons) == size_t(kInfoChanActionCount), "one button per action");

// These four act once per click. The other buttons get the stepping events and so repeat while
// held, which would insert, delete or resize again and again here.
bool ActsOnRelease(InfoChanAction a) {
    return a == InfoChanAction::Insert || a == InfoChanAction::Delete || a == InfoChanAction::Expand ||
           a == InfoChanAction::Shrink;
}

// Replaces every track of the pattern with `rows` cells, cell r taken from
// old row source(r) (or empty); nothing changes when memory runs out.
template <typename Source>
bool RebuildRows(Pattern& pattern, int rows, Source source) {
    // All the new arrays are allocated before any track is touched, so a failure halfway can free
    // what was made and leave the pattern as it was.
    PatternCell* made[kPatternTracks] = {};
    for (int t = 0; t < kPatternTracks; ++t) {
        made[t] = new (std::nothrow) PatternCell[size_t(rows)];
        if (!made[t]) {
            for (int u = 0; u < t; ++u) delete[] made[u];
            return false;
        }
    }
    for (int t = 0; t < kPatternTracks; ++t) {
        PatternTrack& track = pattern.m_pTracks[t];
        for (int r = 0; r < rows; ++r) {
            const int from = source(r);
            // The test uses the track's own row count, not the pattern's, so a shorter track or
            // one without cells leaves its new cells as constructed.
            if (from >= 0 && from < track.m_nNumRows && track.m_pCells) made[t][r] = track.m_pCells[from];
        }
        // The old cells go only after the copy. The render may still be reading them, so the
        // caller must hold the audio.
        delete[] track.m_pCells;
        track.m_pCells = made[t];
        track.m_nNumRows = rows;
    }
    // The pattern's count changes last, to the same value every track has just received.
    pattern.m_nNumRows = rows;
    return true;
}

// The current pattern made real, with the cursor row kept inside it after a change.
Pattern* RealPattern(GMain& main) {
    main.EnsureCurrentPattern();
    return main.GetCurPattern();
}

// Example: a pattern shrunk from 64 to 32 rows with the cursor on row 40 moves the play row to 31,
// the last one left.
void KeepCursorInside(GMain& main, SndPlayer& player, const Pattern& pattern) {
    if (main.GetCursorRow() >= pattern.GetNumRows()) player.SetPlayPosRow(pattern.GetNumRows() - 1);
}

void ChangeRows(GMain& main, SndPlayer& player, InfoChanAction action) {
    // The pattern is made real first, because a resize needs an object to work on; the result is
    // still tested for null.
    Pattern* pattern = RealPattern(main);
    if (!pattern) return;
    // The hold is a local of the whole function, so it covers both the array replacement and the
    // cursor correction, and it ends on every return path.
    SndPlayer::AudioHold hold(player);
    const int rows = pattern->GetNumRows();
    switch (action) {
    case InfoChanAction::RowsUp:
        if (rows < kPatternMaxRows) pattern->SetNumRows(rows + 1);
        break;
    case InfoChanAction::RowsDown:
        // The last row is never removed, so KeepCursorInside cannot compute row -1 from this step.
        if (rows >= 2) pattern->SetNumRows(rows - 1);
        break;
    case InfoChanAction::Expand: ExpandPatternRows(*pattern); break;
    case InfoChanAction::Shrink: ShrinkPatternRows(*pattern); break;
    default: return;
    }
    KeepCursorInside(main, player, *pattern);
}

int ActionCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    // The range test comes before the cast, so a stray data0 never becomes an InfoChanAction
    // outside the enum.
    if (ctx.editor && ctx.player && p->data0 < uint32_t(kInfoChanActionCount))
        ApplyInfoChanAction(*ctx.editor, *ctx.player, InfoChanAction(p->data0));
    return 0;
}

int ScrollCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (ctx.editor && ctx.player) ScrollOrderList(*ctx.editor, *ctx.player, p->fracY);
    return 0;
}

}  // namespace

bool ExpandPatternRows(Pattern& pattern) {
    const int rows = pattern.GetNumRows();
    // The limit is tested before anything is allocated: with a maximum of 256, 128 rows may
    // double, while 129 would need 258 and are refused.
    if (rows * 2 > kPatternMaxRows) return false;
    // New row 6 takes old row 3; new row 7 gets -1, which RebuildRows treats as having no source.
    return RebuildRows(pattern, rows * 2, [](int r) { return r % 2 == 0 ? r / 2 : -1; });
}

bool ShrinkPatternRows(Pattern& pattern) {
    // The division rounds down: 64 rows become 32, 65 also become 32 taken from rows 0 to 62, and
    // 1 becomes 0, which is refused.
    const int rows = pattern.GetNumRows() / 2;
    if (rows <= 0) return false;
    return RebuildRows(pattern, rows, [](int r) { return 2 * r; });
}

bool IsPatternReused(const SndPlayer& player, int number) {
    const uint32_t length = player.GetPatternPosLength();
    // The search ends at the second hit, so a number that is used often does not cost a full pass
    // over the order list.
    int hits = 0;
    for (uint32_t i = 0; i < length; ++i)
        if (player.GetPatternPosIndex(int32_t(i)) == number && ++hits == 2) return true;
    return false;
}

float CpuLoadPercent(const SndPlayer& player) {
    CpuMeter* meter = player.GetEngine().GetCpuMeter();
    // Without a meter the load reads 0 and the bar stays dark.
    return meter ? std::clamp(MixStagesPercent(*meter), 0.0f, 100.0f) : 0.0f;
}

// Applies one step at once. The song must exist, since it is dereferenced without a test. The
// length and restart values are read before the switch, so a case that changes the length has to
// read it again.
void ApplyInfoChanAction(GMain& main, SndPlayer& player, InfoChanAction action) {
    Song& song = *player.GetSong();
    const uint32_t length = player.GetPatternPosLength();
    const uint32_t restart = player.GetPatternPosRestart();
    switch (action) {
    case InfoChanAction::OrderPrevious:
        main.PrevSongPosition();
        // A new order position starts at its first row; otherwise the old row would carry over
        // into a pattern that may be shorter.
        player.SetPlayPosRow(0);
        return;
    case InfoChanAction::OrderNext:
        main.NextSongPosition();
        player.SetPlayPosRow(0);
        return;
    case InfoChanAction::EntryUp:
    case InfoChanAction::EntryDown: {
        const int32_t now = player.GetCurrentPatternIndex();
        const bool up = action == InfoChanAction::EntryUp;
        // Pattern numbers are stored in 8 bits, so the step is refused at 255 and 0; without the
        // test 255 + 1 would wrap to 0.
        if (up ? now < 255 : now > 0) player.SetPatternPosIndex(int32_t(main.GetCurOrderIndex()), uint8_t(now + (up ? 1 : -1)));
        return;
    }
    case InfoChanAction::Insert: main.InsertOrderEntry(); return;
    case InfoChanAction::Delete:
        main.DeleteOrderEntry();
        // Deleting the last entry can leave the current index equal to the new length, so the
        // position moves back to the entry that is now last.
        if (main.GetCurOrderIndex() >= player.GetPatternPosLength())
            main.JumpToSongPosition(int(player.GetPatternPosLength()) - 1);
        return;
    case InfoChanAction::LengthUp:
        if (length < kSongLengthMax) player.SetPatternPosLength(length + 1);
        return;
    case InfoChanAction::LengthDown: {
        if (length > 1) player.SetPatternPosLength(length - 1);
        // The length is read again after the step, and both the position and the restart are
        // pulled below it. With length 5, position 4 and restart 4, the new length is 4 and both
        // become 3.
        const uint32_t now = player.GetPatternPosLength();
        if (main.GetCurOrderIndex() + 1 > now) main.JumpToSongPosition(int(now) - 1);
        if (player.GetPatternPosRestart() >= now) player.SetPatternPosRestart(now - 1);
        return;
    }
    case InfoChanAction::RestartUp:
        // The restart must name a used entry: with length 5 it stops at 4. Adding before comparing
        // also keeps a length of 0 from wrapping.
        if (restart + 1 < length) player.SetPatternPosRestart(restart + 1);
        return;
    case InfoChanAction::RestartDown:
        if (restart > 0) player.SetPatternPosRestart(restart - 1);
        return;
    case InfoChanAction::BpmUp:
        if (song.GetBpm() < uint32_t(kBpmMax)) player.SetBpm(uint16_t(song.GetBpm() + 1));
        return;
    case InfoChanAction::BpmDown:
        if (song.GetBpm() > uint32_t(kBpmMin)) player.SetBpm(uint16_t(song.GetBpm() - 1));
        return;
    case InfoChanAction::TempoUp:
        if (song.GetTempo() < uint32_t(kTempoMax)) player.SetTempo(uint8_t(song.GetTempo() + 1));
        return;
    case InfoChanAction::TempoDown:
        if (song.GetTempo() >= 1) player.SetTempo(uint8_t(song.GetTempo() - 1));
        return;
    case InfoChanAction::StepUp: main.IncCursorAdd(); return;
    case InfoChanAction::StepDown: main.DecCursorAdd(); return;
    case InfoChanAction::PatternUp: main.NextPatternNumber(); return;
    case InfoChanAction::PatternDown: main.PrevPatternNumber(); return;
    case InfoChanAction::RowsUp:
    case InfoChanAction::RowsDown:
    case InfoChanAction::Expand:
    case InfoChanAction::Shrink: ChangeRows(main, player, action); return;
    }
}

void ScrollOrderList(GMain& main, SndPlayer& player, float fraction) {
    // The bar spans the entries 0 to length - 1: with 11 entries a fraction of 0.5 gives entry 5.
    // An empty order list gives 0 rather than -1.
    const int last = std::max(int(player.GetPatternPosLength()) - 1, 0);
    const int p = int(float(last) * fraction);
    // A held bar calls this again and again. Acting only on a changed position keeps the play row
    // from being thrown back to 0 while the pointer rests.
    if (p != player.GetPatternListPos()) {
        main.SetSongPosition(p);
        player.SetPlayPosRow(0);
    }
}

GChannelInfoLayoutPanel::GChannelInfoLayoutPanel() {
    for (const ButtonAction& b : kButtons) {
        // Blocks are indexed by action, not by place in kButtons, so the table may be reordered
        // freely as long as Update uses the same index.
        WidgetParams& p = m_actionParams[size_t(b.action)];
        p.data0 = uint32_t(b.action);
        p.flags = ActsOnRelease(b.action) ? kEventRelease : kSteppingEvents;
    }
    m_scrollParams.flags = kScrollEvents;
}

void GChannelInfoLayoutPanel::DrawBackground() {
    DrawLayoutBackground();
    const ScreenContext ctx = Context();
    if (!ctx.video) return;
    ctx.video->DrawSurface(231, 0, int(GetSkinBitmap(kDivider, false)));
    if (!ctx.player || pressedBitmap < 0) return;
    const LayoutRegion& bar = RegionAt(kInfoChanLayout, InfoChanRegion::CpuBar);
    // The bar is lit by copying the left part of the pressed picture: a load of 50 percent gives
    // 50 * 56 * 0.01 = 28 pixels, and a load too small for one pixel draws nothing.
    const int w = int(CpuLoadPercent(*ctx.player) * kCpuBarW * 0.01f);
    if (w > 0) ctx.video->DrawSurfaceArea(bar.x, bar.y, originX, originY, w, kCpuBarH, pressedBitmap, false);
}

void GChannelInfoLayoutPanel::DrawOverlay() {
    const ScreenContext ctx = Context();
    if (!ctx.video || !ctx.player) return;
    const SndEngine& engine = ctx.player->GetEngine();
    const ShownBlock* bus = engine.Shown().OutputBus(0);
    // Before a block has been published there is nothing to trace, so the scopes are left out.
    if (!bus) return;
    const uint32_t lines = GetSkinColours().linesColour;
    const struct {
        int x, count, channel;
    } scopes[2] = {{123, 108, 0}, {233, 109, 1}};
    int32_t points[kMostScopePoints][2];
    for (const auto& s : scopes) {
        for (int j = 0; j < s.count; ++j) {
            // Points are chosen in reference frames and mapped to the engine's rate. The block is
            // interleaved, so frame f has its left sample at 2 * f and its right one at 2 * f + 1.
            const size_t f = size_t(BlockFrameAt(j * kScopeStep, engine.m_nSampleRate));
            const int v = int(std::lround(bus->At(2 * f + size_t(s.channel)) * kScopeScale));
            points[j][0] = s.x + j;
            // A full swing around 22 would reach 0 and 44; the clamp keeps the line within 1 to
            // 41.
            points[j][1] = std::clamp(kScopeCentre + v, 1, 41);
        }
        ctx.video->DrawPolyline(points, s.count, lines);
    }
}

void GChannelInfoLayoutPanel::Update() {
    const ScreenContext ctx = Context();
    // Without an origin or a pressed picture the panel is not ready to be placed, so no region is
    // registered for this frame.
    if (!ctx.editor || !ctx.player || originX < 0 || pressedBitmap < 0) return;
    GMain& main = *ctx.editor;
    SndPlayer& player = *ctx.player;
    const LayoutRegion& scroll = RegionAt(kInfoChanLayout, InfoChanRegion::OrderScroll);
    Widgets().AddScrollBar(scroll.x, scroll.y, scroll.x + scroll.w, scroll.y + scroll.h,
                           int(player.GetPatternPosLength()), 0, int(main.GetCurOrderIndex()), ScrollCallback, 0,
                           &m_scrollParams, pressedBitmap, originX, originY, 0);
    for (const ButtonAction& b : kButtons)
        AddLayoutRegion(RegionAt(kInfoChanLayout, b.region), ActionCallback, &m_actionParams[size_t(b.action)]);
    DrawTexts(main, player);
}

void GChannelInfoLayoutPanel::DrawTexts(GMain& main, SndPlayer& player) {
    GFont& font = GetFont(FontId::Std);
    const SkinColours& colours = GetSkinColours();
    Song& song = *player.GetSong();
    char text[32];
    const int current = int(main.GetCurOrderIndex());
    const int length = int(player.GetPatternPosLength());
    for (int i = 0; i < kOrderLines; ++i) {
        // The current entry sits on the middle line with two before and two after. At entry 0 the
        // first two lines stay blank.
        const int entry = current - 2 + i;
        if (entry < 0 || entry >= length) continue;
        const int y = 6 + 13 * i;
        std::snprintf(text, sizeof text, " %02X", unsigned(entry));
        font.DrawTextColour(4, y, i == 2 ? colours.fontColour2 : colours.fontColour3, text);
        // The pattern number is a second text at the same x. Its leading spaces carry it past the
        // entry number, so each of the two can have its own colour.
        const int number = player.GetPatternPosIndex(entry);
        std::snprintf(text, sizeof text, "    %02X ", unsigned(number));
        font.DrawTextColour(4, y, IsPatternReused(player, number) ? colours.fontColour2 : colours.fontColour3, text);
    }
    std::snprintf(text, sizeof text, "       %02X", unsigned(player.GetPatternPosLength()));
    font.DrawText(8, 77, text);
    std::snprintf(text, sizeof text, "       %02X", unsigned(player.GetPatternPosRestart()));
    font.DrawText(8, 93, text);
    std::snprintf(text, sizeof text, "    %03i", int(song.GetBpm()));
    font.DrawText(126, 53, text);
    std::snprintf(text, sizeof text, "     %02i", int(song.GetTempo()));
    font.DrawText(126, 72, text);
    std::snprintf(text, sizeof text, "     %02i", int(main.cursorAdd));
    font.DrawText(126, 92, text);
    std::snprintf(text, sizeof text, "     %02X", unsigned(player.GetCurrentPatternIndex()));
    font.DrawText(238, 50, text);
    const Pattern* pattern = main.GetCurPattern();
    // A position without a pattern object shows 000 rows; drawing does not create one.
    std::snprintf(text, sizeof text, "    %03X", unsigned(pattern ? pattern->GetNumRows() : 0));
    font.DrawText(238, 70, text);
    font.DrawText(123, 4, "L0");
    font.DrawText(235, 4, "R0");
}
