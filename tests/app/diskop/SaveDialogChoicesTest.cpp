// The save dialog's choices: the rate ladder stops at its ends, MIDI and 24
// bits cannot be chosen.
#include <gtest/gtest.h>

#include "app/diskop/DiskOp.h"
#include "app/diskop/SaveDialog.h"
#include "app/gui/Widgets.h"

namespace {

TEST(SaveDialogChoices, RateLadderStopsAtItsEnds) {
    // Each step moves to the neighbouring rate and holds at 8000 and 192000. A rate that is not on
    // the ladder, such as 32000, is returned unchanged.
    const struct { uint32_t rate; bool up; uint32_t next; } cases[] = {
        {8000, false, 8000}, {8000, true, 11025}, {44100, true, 48000}, {44100, false, 22050},
        {192000, true, 192000}, {192000, false, 96000}, {32000, true, 32000},
    };
    for (const auto& c : cases) EXPECT_EQ(StepRenderRate(c.rate, c.up), c.next) << c.rate << (c.up ? " up" : " down");
}

TEST(SaveDialogChoices, MidiAndTwentyFourBitsAreRefused) {
    SaveDialogChoices& c = SaveChoices();
    // The reference is to the dialog's shared choices, so the copy below is needed to put them
    // back at the end for other tests.
    const SaveDialogChoices before = c;
    WidgetParams p;
    p.data0 = kFormatXm;
    SaveFormatButton(&p);
    EXPECT_EQ(c.format, kFormatXm);
    p.data0 = kFormatMidi;
    SaveFormatButton(&p);
    EXPECT_EQ(c.format, kFormatXm);
    // A valid value goes first, so the refused 24 has a known 8 to leave standing.
    p.data0 = 8;
    BitsButton(&p);
    EXPECT_EQ(c.renderBits, 8u);
    p.data0 = 24;
    BitsButton(&p);
    EXPECT_EQ(c.renderBits, 8u);
    StemsButton(&p);
    EXPECT_EQ(c.separateFiles, 1);
    StemsButton(&p);
    EXPECT_EQ(c.separateFiles, 0);
    c = before;
}

}  // namespace
