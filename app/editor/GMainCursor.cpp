// Pattern cursor, view, block selection and the multichannel record target.
#include <algorithm>

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/editor/PatternLayout.h"
#include "app/editor/PatternView.h"

namespace {

// The result is the number of channels the cursor code treats as visible. It also decides how many
// columns a channel has in CursorRight and CursorLeft.
int ViewSize(const GMain& m, int visible) { return CursorViewSize(m.trackEditorLayout != 0, visible); }

}  // namespace

// --- rows: the player's row ---

void GMain::CursorUp() { RowUpWrapping(); }

void GMain::RowUpWrapping() {
    const int rows = PatternRows();
    const int row = m_player->GetPlayPosRow();
    // Row 0 wraps to the last row. A row beyond the end is pulled back as well: with 64 rows, row
    // 80 becomes min(79, 63) = 63.
    m_player->SetPlayPosRow(row <= 0 ? rows - 1 : std::min(row - 1, rows - 1));
}

void GMain::CursorDown() {
    const int rows = PatternRows();
    const int row = m_player->GetPlayPosRow();
    m_player->SetPlayPosRow(row + 1 >= rows ? 0 : row + 1);
    cursorRow = uint16_t(m_player->GetPlayPosRow());
}

void GMain::CursorUpOrExtend(bool alt) {
    // With alt held the cursor stays where it is and the step is just counted. DragBlock passes
    // false to move at once.
    if (alt) ++rowsUpQueued;
    else CursorUp();
}

void GMain::CursorDownOrExtend(bool alt) {
    if (alt) ++rowsDownQueued;
    else CursorDown();
}

void GMain::CursorUpBy(int n) {
    for (int i = 0; i < n; ++i) {
        const int row = m_player->GetPlayPosRow();
        // Stops at row 0 instead of wrapping as CursorUp does: 16 steps up from row 5 end on row
        // 0.
        if (row > 0) m_player->SetPlayPosRow(row - 1);
    }
}

void GMain::CursorDownBy(int n) {
    const int rows = PatternRows();
    for (int i = 0; i < n; ++i) {
        const int row = m_player->GetPlayPosRow();
        if (row < rows - 1) m_player->SetPlayPosRow(row + 1);
    }
}

void GMain::AdvanceCursor(uint32_t n) {
    // Stepping through CursorDown makes the move wrap: in a 64-row pattern, 4 steps from row 62
    // pass 63, 0 and 1 and end on row 2.
    for (uint32_t i = 0; i < n; ++i) CursorDown();
}

void GMain::GotoRow(int n) {
    const int rows = PatternRows();
    m_player->SetPlayPosRow(n >= rows - 1 ? rows - 1 : std::max(n, 0));
}

// --- columns and channels ---

void GMain::CursorRight() {
    // The more channels are in view, the fewer columns each has: one from 25 channels up, columns
    // 0 to 2 from 17 to 24, and columns 0 to 7 below that.
    const int v = ViewSize(*this, visibleChannelsNext);
    if (v >= 25) {
        NextChannel();
    } else if (v >= 17) {
        if (cursorColumnNext + 1 > 2) NextChannel();
        else ++cursorColumnNext;
    } else if (cursorColumnNext >= 7) {
        NextChannel();
    } else {
        ++cursorColumnNext;
        // Without the wide layout the two volume columns, 3 and 4, are skipped, so column 2 steps
        // straight to 5. CursorLeft does the reverse.
        if (!wideLayoutNext && cursorColumnNext == 3) cursorColumnNext = 5;
    }
}

void GMain::CursorLeft() {
    const int v = ViewSize(*this, visibleChannelsNext);
    if (v >= 25) {
        cursorColumnNext = 0;
        PrevChannel(false);
    } else if (v >= 17) {
        if (cursorColumnNext <= 0) {
            PrevChannel(false);
            // Set after PrevChannel, which resets the column to 0; the cursor should enter the
            // previous channel at its right end.
            cursorColumnNext = 2;
        } else {
            --cursorColumnNext;
        }
    } else if (cursorColumnNext <= 0) {
        PrevChannel(false);
        cursorColumnNext = 7;
    } else {
        --cursorColumnNext;
        if (!wideLayoutNext && cursorColumnNext == 4) cursorColumnNext = 2;
    }
}

void GMain::NextChannel() {
    const int channels = SongChannels();
    const int v = ViewSize(*this, visibleChannelsNext);
    if (cursorChannelNext >= channels - 1) {
        cursorChannelNext = 0;
        cursorColumnNext = 0;
        firstChannelNext = 0;
        return;
    }
    // The cursor is on the last visible channel, so the view moves along by one. With 8 visible,
    // first 0 and cursor 7, the new first is 7 - 8 + 2 = 1 and the cursor goes to 8.
    if (cursorChannelNext == firstChannelNext + v - 1) firstChannelNext = cursorChannelNext - v + 2;
    ++cursorChannelNext;
    cursorColumnNext = 0;
}

void GMain::PrevChannel(bool toTrackStart) {
    if (toTrackStart && cursorColumnNext > 0) {
        cursorColumnNext = 0;
        return;
    }
    const int channels = SongChannels();
    const int v = ViewSize(*this, visibleChannelsNext);
    cursorColumnNext = 0;
    if (cursorChannelNext <= 0) {
        cursorChannelNext = channels - 1;
        // Wrapping left shows the last channels: 20 channels with 8 visible start the view at 12.
        // A song narrower than the view starts at 0.
        firstChannelNext = std::max(0, channels - v);
        return;
    }
    --cursorChannelNext;
    if (cursorChannelNext < firstChannelNext) firstChannelNext = cursorChannelNext;
}

void GMain::GotoChannel(int n) {
    const int v = ViewSize(*this, visibleChannelsNext);
    cursorChannelNext = n;
    // Scrolls just far enough to make n the last visible channel: with 8 visible, going to channel
    // 10 from a view starting at 0 starts it at 3.
    if (n > firstChannelNext + v - 1) firstChannelNext = std::max(0, n - v + 1);
    else if (n < firstChannelNext) firstChannelNext = n;
}

void GMain::ClampViewToChannels(int channels) {
    const int v = ViewSize(*this, visibleChannelsNext);
    if (firstChannelNext + v > channels) firstChannelNext = std::max(0, channels - v);
    if (cursorChannelNext > channels - 1) cursorChannelNext = channels - 1;
}

void GMain::ScrollChannelsRight() {
    ++firstChannelNext;
    // At the right end the clamp takes back the step made above, so the view does not run past the
    // song's last channel.
    ClampViewToChannels(SongChannels());
}

void GMain::ScrollChannelsLeft() {
    const int v = ViewSize(*this, visibleChannelsNext);
    if (firstChannelNext > 0) --firstChannelNext;
    if (cursorChannelNext >= firstChannelNext + v) cursorChannelNext = firstChannelNext + v - 1;
}

void GMain::SetChannelScroll(int n) {
    const int v = ViewSize(*this, visibleChannelsNext);
    firstChannelNext = n;
    ClampViewToChannels(SongChannels());
    if (cursorChannelNext >= firstChannelNext + v) cursorChannelNext = firstChannelNext + v - 1;
}

void GMain::SetVisibleChannelCount(int n) {
    visibleChannelsNext = n;
    wideLayoutNext = IsWideLayout(n) ? 1 : 0;
    // The column is refitted last because it depends on the new wideLayoutNext; a column the new
    // layout lacks must not stay selected.
    cursorColumnNext = CursorColumnIn(ViewSize(*this, n), wideLayoutNext != 0, cursorColumnNext);
}

int GMain::ChannelAtX(int x) const {
    const int v = ViewSize(*this, visibleChannels);
    const int width = TrackWidthForMouse(v);
    if (width == 0) return 0;
    // Left of the tracks the result is one channel outside the view, and -1 when the view starts
    // at 0, so callers clamp it. Right of the tracks it stays on the last visible channel.
    if (x < kTracksLeftX) return firstChannel - 1;
    return firstChannel + std::min((x - kTracksLeftX) / width, v - 1);
}

// --- block selection ---

void GMain::BeginBlockDrag(int x, int y) {
    // The cursor row sits 13 rows down in the view: with cursorRow 20, a click 15 row heights down
    // selects 15 + 20 - 13 = 22.
    const int r = std::max(0, y / kRowHeight + int(cursorRow) - 13);
    const int c = std::max(0, ChannelAtX(x));
    dragStartXNext = dragXNext = x;
    dragStartYNext = dragYNext = y;
    selStartChannelNext = selEndChannelNext = selStartChannel = selEndChannel = c;
    selStartRowNext = selEndRowNext = selStartRow = selEndRow = r;
    selectionActiveNext = 1;
}

void GMain::DragBlock(int x, int y, bool autoScroll) {
    dragXNext = x;
    dragYNext = y;
    selEndChannelNext = std::max(0, ChannelAtX(x));
    selEndRowNext = std::max(0, y / kRowHeight + int(cursorRow) - 13);

    // While the song plays the player moves the row itself, so the drag scrolls rows only when it
    // is stopped.
    if (!m_player->IsPlaying()) {
        const int rows = PatternRows();
        const int lo = std::max(0, int(cursorRow) - 13);
        const int hi = std::min(rows - 1, int(cursorRow) + 13);
        if (autoScroll && selEndRowNext <= lo && cursorRow > 0) CursorUpOrExtend(false);
        else if (autoScroll && selEndRowNext >= hi && int(cursorRow) < rows - 1) CursorDown();
    }

    const int v = ViewSize(*this, visibleChannels);
    if (TrackWidthForMouse(v) == 0) return;
    // Slows sideways scrolling: once the counter is set to 10, the next nine calls return here and
    // the tenth may move a channel.
    if (--m_dragScrollCounter >= 1) return;
    m_dragScrollCounter = 10;
    const int channels = SongChannels();
    const int lastInView = std::min(firstChannel + v - 1, channels - 1);
    if (autoScroll && selEndChannelNext <= firstChannel && firstChannel >= 1) PrevChannel(false);
    else if (autoScroll && selEndChannelNext >= lastInView && lastInView < channels - 1) NextChannel();
}

// --- multichannel record target ---

void GMain::SetChannelRecordMark(int channel, bool on) {
    if (channel < 0 || channel >= kPatternTracks) return;
    recordMarks[channel] = on ? 1 : 0;
    if (on) recordChannel = channel;
    // A newly marked channel becomes the target at once, but this moves on if it is muted or past
    // the song's channels. Unmarking the current target also moves on.
    RefreshRecordChannel();
}

int GMain::GetNextRecordChannel() {
    RefreshRecordChannel();
    return recordChannel;
}

void GMain::RefreshRecordChannel() {
    // A target of -1 becomes 0 so that it can index recordMarks below, and so that a channel
    // marked or unmuted since is found again.
    if (recordChannel < 0) recordChannel = 0;
    const int channels = SongChannels();
    if (recordChannel >= channels || recordChannel >= kPatternTracks || !recordMarks[recordChannel] ||
        m_player->IsTrackMuted(recordChannel))
        AdvanceRecordChannel();
}

void GMain::AdvanceRecordChannel() {
    const int channels = std::min(SongChannels(), kPatternTracks);
    const int from = recordChannel < 0 ? 0 : recordChannel;
    auto usable = [&](int ch) { return recordMarks[ch] && !m_player->IsTrackMuted(ch); };
    for (int ch = from + 1; ch < channels; ++ch) {
        if (usable(ch)) {
            recordChannel = ch;
            return;
        }
    }
    // The second pass starts over at 0 and includes the old target. With channels 2, 5 and 9
    // marked, the target goes 5, 9, 2, and a single marked channel follows itself.
    for (int ch = 0; ch < channels; ++ch) {
        if (usable(ch)) {
            recordChannel = ch;
            return;
        }
    }
    // No channel is usable; WriteNote takes -1 as the sign to write at the cursor channel.
    recordChannel = -1;
}
