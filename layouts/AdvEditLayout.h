/*
 * Builds at compile time the table of rectangles, kinds and captions that describes the advanced
 * edit screen. AdvEditRegion names the fixed slots, and its last name marks where the computed
 * transpose buttons begin; TransposeRegion turns a range, a set and a step into an index among
 * them. MakeAdvEditRegions fills the fixed slots one by one and the grid in a loop, and
 * kAdvEditLayout points at the finished table.
 */
#pragma once
// The layout of the advanced edit screen (window coordinates): the
// transposition grid of four ranges by two note sets, the remap buttons, the
// block interpolation, the instrument and sample operations and " Exit", the
// wells of the numbers the screen shows and the labels that name each group.
#include <array>

#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// The values are indices into kAdvEditRegions. FirstTranspose must stay last, since a name after
// it would share its index with a grid button. A new name also needs its own entry in
// MakeAdvEditRegions, or its slot stays zeroed.
enum class AdvEditRegion : uint8_t {
    Exit,
    RemapTrack,
    RemapSong,
    RemapPattern,
    RemapBlock,
    Interpolate,
    CopyInstrument,
    ExchangeInstruments,
    DeleteInstrument,
    CopySample,
    ExchangeSamples,
    DeleteSample,
    RemapSourceValue,
    RemapCurrentValue,
    SourceInstrumentValue,
    CurrentInstrumentValue,
    SourceSampleValue,
    CurrentSampleValue,
    TransposeLabel,
    CurrentInstrumentColumnLabel,
    AllNotesColumnLabel,
    TrackRowLabel,
    PatternRowLabel,
    SongRowLabel,
    BlockRowLabel,
    RemapLabel,
    RemapSourceLabel,
    RemapCurrentLabel,
    InterpolateLabel,
    SourceInstrumentLabel,
    SourceSampleLabel,
    CurrentInstrumentLabel,
    CurrentSampleLabel,
    FirstTranspose,  // kTransposeRanges x kTransposeSets x kTransposeSteps follow
};

// The grid: rows are ranges, columns the note sets, each with four steps.
enum class TransposeRange : uint8_t { Track, Pattern, Song, Block };
enum class TransposeSet : uint8_t { CurrentInstrument, AllNotes };
enum class TransposeStep : uint8_t { Up, Down, OctaveUp, OctaveDown };
// These must equal the number of names in the three enums above; nothing checks it, and both the
// index arithmetic and the table size rest on them.
inline constexpr size_t kTransposeRanges = 4, kTransposeSets = 2, kTransposeSteps = 4;

// Steps vary fastest, then sets, then ranges. Song, AllNotes, OctaveUp gives (2 * 2 + 1) * 4 + 2 =
// 22 past FirstTranspose, which is 33, so slot 55. Arguments are not range checked.
constexpr size_t TransposeRegion(TransposeRange range, TransposeSet set, TransposeStep step) {
    return size_t(AdvEditRegion::FirstTranspose) + (size_t(range) * kTransposeSets + size_t(set)) * kTransposeSteps +
           size_t(step);
}

// FirstTranspose is itself the first grid slot, not an extra one: 33 fixed regions plus 4 * 2 * 4
// buttons make 65.
inline constexpr size_t kAdvEditRegionCount =
    size_t(AdvEditRegion::FirstTranspose) + kTransposeRanges * kTransposeSets * kTransposeSteps;

constexpr std::array<LayoutRegion, kAdvEditRegionCount> MakeAdvEditRegions() {
    std::array<LayoutRegion, kAdvEditRegionCount> t{};
    // Each entry gives x, y, width, height, kind and caption. Assigning by name keeps the table
    // right when the fixed names are reordered.
    t[size_t(AdvEditRegion::Exit)] = {442, 223, 73, 20, RegionKind::Button, "Exit"};
    t[size_t(AdvEditRegion::RemapTrack)] = {6, 165, 65, 20, RegionKind::Button, "Track"};
    t[size_t(AdvEditRegion::RemapSong)] = {6, 187, 65, 20, RegionKind::Button, "Song"};
    t[size_t(AdvEditRegion::RemapPattern)] = {76, 165, 65, 20, RegionKind::Button, "Pattern"};
    t[size_t(AdvEditRegion::RemapBlock)] = {76, 187, 65, 20, RegionKind::Button, "Block"};
    t[size_t(AdvEditRegion::Interpolate)] = {163, 185, 24, 16, RegionKind::Button, "~"};
    t[size_t(AdvEditRegion::CopyInstrument)] = {350, 38, 65, 20, RegionKind::Button, "Copy ins."};
    t[size_t(AdvEditRegion::ExchangeInstruments)] = {350, 60, 65, 20, RegionKind::Button, "Xchg. ins."};
    t[size_t(AdvEditRegion::DeleteInstrument)] = {350, 82, 65, 20, RegionKind::Button, "Del. ins."};
    t[size_t(AdvEditRegion::CopySample)] = {416, 38, 65, 20, RegionKind::Button, "Copy smp."};
    t[size_t(AdvEditRegion::ExchangeSamples)] = {416, 60, 65, 20, RegionKind::Button, "Xchg. smp."};
    t[size_t(AdvEditRegion::DeleteSample)] = {416, 82, 65, 20, RegionKind::Button, "Del. smp."};
    // Wells of the numbers the screen draws (4 pixels right of and 2 below the corner).
    t[size_t(AdvEditRegion::RemapSourceValue)] = {98, 128, 24, 16, RegionKind::TextField, ""};
    t[size_t(AdvEditRegion::RemapCurrentValue)] = {98, 146, 24, 16, RegionKind::TextField, ""};
    t[size_t(AdvEditRegion::SourceInstrumentValue)] = {416, 4, 24, 14, RegionKind::TextField, ""};
    t[size_t(AdvEditRegion::CurrentInstrumentValue)] = {416, 18, 24, 14, RegionKind::TextField, ""};
    t[size_t(AdvEditRegion::SourceSampleValue)] = {476, 4, 24, 14, RegionKind::TextField, ""};
    t[size_t(AdvEditRegion::CurrentSampleValue)] = {476, 18, 24, 14, RegionKind::TextField, ""};
    t[size_t(AdvEditRegion::TransposeLabel)] = {6, 2, 80, 13, RegionKind::Label, "Transpose"};
    // The column labels start at x 72 and 207, the same 135 pixels apart as the two button columns
    // computed below, so labels and buttons have to move together.
    t[size_t(AdvEditRegion::CurrentInstrumentColumnLabel)] = {72, 15, 130, 15, RegionKind::Label, "Current instrument"};
    t[size_t(AdvEditRegion::AllNotesColumnLabel)] = {207, 15, 128, 15, RegionKind::Label, "All notes"};
    // The row labels start at y 30 and step by 18, matching the y formula of the grid. Their order
    // must follow TransposeRange, or a label would stand beside another range's buttons.
    t[size_t(AdvEditRegion::TrackRowLabel)] = {6, 30, 64, 16, RegionKind::Label, "Track"};
    t[size_t(AdvEditRegion::PatternRowLabel)] = {6, 48, 64, 16, RegionKind::Label, "Pattern"};
    t[size_t(AdvEditRegion::SongRowLabel)] = {6, 66, 64, 16, RegionKind::Label, "Song"};
    t[size_t(AdvEditRegion::BlockRowLabel)] = {6, 84, 64, 16, RegionKind::Label, "Block"};
    t[size_t(AdvEditRegion::RemapLabel)] = {6, 107, 135, 18, RegionKind::Label, "Remap instrument"};
    t[size_t(AdvEditRegion::RemapSourceLabel)] = {6, 128, 90, 16, RegionKind::Label, "From source"};
    t[size_t(AdvEditRegion::RemapCurrentLabel)] = {6, 146, 90, 16, RegionKind::Label, "To current"};
    t[size_t(AdvEditRegion::InterpolateLabel)] = {190, 185, 172, 16, RegionKind::Label, "Interpolate block effect"};
    // Labels and wells on these two lines adjoin without gaps: 337 + 79 = 416 for the instrument
    // well, 416 + 24 = 440 for the sample label, 440 + 36 = 476 for the sample well. Widening one
    // means shifting those to its right.
    t[size_t(AdvEditRegion::SourceInstrumentLabel)] = {337, 4, 79, 14, RegionKind::Label, "Src. ins."};
    t[size_t(AdvEditRegion::SourceSampleLabel)] = {440, 4, 36, 14, RegionKind::Label, "smp."};
    t[size_t(AdvEditRegion::CurrentInstrumentLabel)] = {337, 18, 79, 14, RegionKind::Label, "Cur. ins."};
    t[size_t(AdvEditRegion::CurrentSampleLabel)] = {440, 18, 36, 14, RegionKind::Label, "smp."};
    struct StepCell {
        int16_t x, w;
        const char* caption;
    };
    // Positions are those of the left column. The order must follow TransposeStep, because the
    // same k picks both the caption and the slot.
    constexpr StepCell kSteps[kTransposeSteps] = {{72, 24, "up"}, {95, 24, "dn"}, {119, 40, "12up"}, {160, 40, "12dn"}};
    // Fills every slot from FirstTranspose to the end. The last one, Block, AllNotes, OctaveDown,
    // lands in slot 64 at x 160 + 135 = 295 and y 30 + 18 * 3 = 84.
    for (size_t r = 0; r < kTransposeRanges; ++r)
        for (size_t c = 0; c < kTransposeSets; ++c)
            for (size_t k = 0; k < kTransposeSteps; ++k)
                t[TransposeRegion(TransposeRange(r), TransposeSet(c), TransposeStep(k))] = {
                    int16_t(kSteps[k].x + 135 * int(c)), int16_t(30 + 18 * int(r)), kSteps[k].w, 16, RegionKind::Button,
                    kSteps[k].caption};
    return t;
}

// The layout below keeps only a pointer to this data and a count, so the table has to be an object
// with static lifetime, not a temporary.
inline constexpr std::array<LayoutRegion, kAdvEditRegionCount> kAdvEditRegions = MakeAdvEditRegions();

inline constexpr ScreenLayout kAdvEditLayout = {"AdvEdit", kBgAdvEdit, 0, 0, 519, kTopH, kAdvEditRegions.data(), kAdvEditRegions.size(), int16_t(AdvEditRegion::Exit)};
