// Cut, copy and paste of a track, a pattern and a block of the current pattern.
#include <algorithm>
#include <cstdlib>

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"

namespace {

// The clipboard holds at most 64 x 256 cells, whatever the corners say.
int ClipChannels(int n) { return std::min(n, kPatternTracks); }
// Caps the count from above only; CopyBlock, CutBlock and PasteBlock keep the unclipped size in
// blockRows and apply this at each loop.
int ClipRows(int n) { return std::min(n, kPatternMaxRows); }

}  // namespace

void GMain::CopyTrack() {
    // Cleared before the pattern is looked at, so a copy with no current pattern leaves an empty
    // clipboard, not the track from an earlier copy.
    trackClipboard.Clear();
    if (PatternTrack* track = curPattern ? curPattern->GetTrack(cursorChannel) : nullptr) track->CopyTo(&trackClipboard);
}

void GMain::CutTrack() {
    // The copy has to come first, because the loop below overwrites the same cells with default
    // ones.
    CopyTrack();
    PatternTrack* track = curPattern ? curPattern->GetTrack(cursorChannel) : nullptr;
    if (!track) return;
    for (int r = 0; r < track->GetNumRows(); ++r) WriteCell(track->GetCell(r), PatternCell());
}

void GMain::PasteTrack() {
    // This can replace curPattern with a newly made pattern, so it must run before curPattern is
    // read. Otherwise the paste would go into the shared empty pattern.
    EnsureCurrentPattern();
    if (PatternTrack* track = curPattern ? curPattern->GetTrack(cursorChannel) : nullptr) trackClipboard.CopyTo(track);
}

void GMain::CopyPattern() {
    patternClipboard.Clear();
    if (curPattern) curPattern->CopyTo(&patternClipboard);
}

void GMain::CutPattern() {
    CopyPattern();
    if (!curPattern) return;
    for (int t = 0; t < kPatternTracks; ++t) {
        for (int r = 0; r < curPattern->GetNumRows(); ++r) WriteCell(curPattern->GetCell(t, r), PatternCell());
    }
}

void GMain::PastePattern() {
    EnsureCurrentPattern();
    if (curPattern) patternClipboard.CopyTo(curPattern);
}

void GMain::CopyBlock() {
    if (!selectionActive) return;
    // Both corners belong to the block and may be dragged in either order: channels 5 to 3 give a
    // width of abs(3 - 5) + 1 = 3, starting at channel 3.
    blockChannels = std::abs(selEndChannel - selStartChannel) + 1;
    blockRows = std::abs(selEndRow - selStartRow) + 1;
    const int c0 = std::min(selStartChannel, selEndChannel);
    const int r0 = std::min(selStartRow, selEndRow);
    if (!curPattern) return;
    for (int i = 0; i < ClipChannels(blockChannels); ++i) {
        for (int j = 0; j < ClipRows(blockRows); ++j) {
            PatternCell* source = curPattern->GetCell(c0 + i, r0 + j);
            PatternCell* target = blockClipboard.GetCell(i, j);
            if (!source || !target) continue;
            *target = ReadCell(source);
        }
    }
}

void GMain::CutBlock() {
    CopyBlock();
    // CopyBlock returns silently without a selection and then leaves blockChannels and blockRows
    // from an earlier copy. This second test keeps those old sizes from clearing cells.
    if (!selectionActive || !curPattern) return;
    const int c0 = std::min(selStartChannel, selEndChannel);
    const int r0 = std::min(selStartRow, selEndRow);
    for (int i = 0; i < ClipChannels(blockChannels); ++i) {
        for (int j = 0; j < ClipRows(blockRows); ++j) {
            if (PatternCell* cell = curPattern->GetCell(c0 + i, r0 + j)) WriteCell(cell, PatternCell());
        }
    }
}

void GMain::PasteBlock() {
    EnsureCurrentPattern();
    if (!curPattern) return;
    for (int i = 0; i < ClipChannels(blockChannels); ++i) {
        for (int j = 0; j < ClipRows(blockRows); ++j) {
            // The block's top left cell lands on the cursor, and its size comes from the last
            // copy, so no selection is needed here.
            PatternCell* target = curPattern->GetCell(cursorChannel + i, int(cursorRow) + j);
            const PatternCell* source = blockClipboard.GetCell(i, j);
            if (target && source) WriteCell(target, *source);
        }
    }
}
