// The sample editor's rules without a window: the column mapping of short and
// long samples (exact in 64 bits), the mouse selection and its anchor, the
// loop buttons and markers, the clipboard, and the audio bracket around the
// destructive edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "screens/instrument/SampleView.h"

namespace rivtest {
namespace {

// Builds a sample of count values in total, so a stereo one has count / 2 frames. The values are a
// ramp that repeats every 100: index 0 and index 100 both hold value. A null result from AllocData
// skips the fill. The caller takes the pointer, to wrap or to hand to an instrument.
Sample* MakeSample(uint32_t count, int channels, float value = 0.0f) {
    auto* s = new Sample;
    float* v = s->AllocData(count, channels);
    for (uint32_t i = 0; v && i < count; ++i) v[i] = value + float(i % 100);
    s->FinishData();
    return s;
}

TEST(SampleColumns, ShortSamplesDrawOneValueOrFramePerColumnLongOnesAreScaled) {
    // The index counts values, not frames: in the short stereo case value 1599 is the right half
    // of frame 799, hence column 799.
    struct Case {
        const char* what;
        uint32_t length;
        int channels;
        bool isShort;
        uint64_t index;
        int column;
    };
    // The long cases agree with index * 799 / length, rounded down: 800 * 799 / 801 = 798.002
    // gives 798, and 3,000,000 * 799 / 6,000,000 = 399.5 gives 399. For ten million values the
    // product is 7,989,999,201, which needs more than 32 bits.
    const Case cases[] = {
        {"800 mono values are short", 800, 1, true, 799, 799},
        {"801 mono values are long", 801, 1, false, 800, 798},
        {"1,600 stereo values are short", 1600, 2, true, 1599, 799},
        {"1,601 stereo values are long", 1601, 2, false, 1600, 798},
        {"a long sample beyond 32-bit products", 10000000, 1, false, 9999999, 798},
        {"the middle of 6 million values", 6000000, 2, false, 3000000, 399},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShortSample(c.length, c.channels), c.isShort) << c.what;
        EXPECT_EQ(ColumnOfValue(c.index, c.length, c.channels), c.column) << c.what;
    }
}

TEST(SampleColumns, MousePositionsAreExactForLongSamples) {
    // 6,000,000 * 799 is 4,794,000,000, above the 32-bit limit of 4,294,967,295, so the product
    // has to be formed in 64 bits before the division.
    EXPECT_EQ(SelectionPosition(799, 6000000, 1), 6000000u) << "the last column reaches the end";
    EXPECT_EQ(SelectionPosition(400, 10000000, 1), uint32_t(uint64_t(10000000) * 400 / 799));
    EXPECT_EQ(SelectionPosition(400, 10000001, 2) % 2, 0u) << "stereo positions are even";
    // Column 900 is held to 799 first; unheld, 801 * 900 / 799 would give 902, past the sample's
    // end.
    EXPECT_EQ(SelectionPosition(900, 801, 1), 801u) << "x past the panel counts as its last column";
    EXPECT_EQ(SelectionPosition(-5, 801, 1), 0u);
    EXPECT_EQ(SelectionPosition(700, 500, 1), 499u) << "short mono: the last value";
    EXPECT_EQ(SelectionPosition(700, 1000, 2), 998u) << "short stereo: the last frame";
    EXPECT_EQ(SelectionPosition(10, 0, 1), 0u) << "an empty sample";
    // A loop position may equal the length, 500 here, where a selection position on the same
    // sample stops at 499. In stereo, column 300 is frame 300, which starts at value 600.
    EXPECT_EQ(LoopPosition(700, 500, 1), 500u);
    EXPECT_EQ(LoopPosition(300, 1000, 2), 600u);
}

TEST(SampleColumns, WaveformPointsStayInsideThePanel) {
    EXPECT_EQ(WaveY(0.0f, kMonoCentre), kMonoCentre);
    // Positive values are drawn downwards, towards a larger y. Values use the 16-bit range though
    // they are floats, so full scale moves the point 65 rows from the centre; anything wilder is
    // held to the panel's edge.
    EXPECT_EQ(WaveY(32767.0f, kMonoCentre), kMonoCentre + 65);
    EXPECT_EQ(WaveY(1.0e9f, kMonoCentre), kWaveBottom);
    EXPECT_EQ(WaveY(-1.0e9f, kLeftCentre), kWaveTop);
}

TEST(SampleSelection, TheAnchorHoldsInBothDirectionsAndTheRightButtonClears) {
    Sample s;
    uint32_t anchor = 0;
    // The three flags are the first step of a press, the left button and the right button. The
    // caller keeps the anchor between steps: the press stores 500 there, and the later drag steps
    // select between it and the current position.
    SelectionStep(s, anchor, 500, true, true, false);
    SelectionStep(s, anchor, 700, false, true, false);
    EXPECT_TRUE(s.HasSelection());
    EXPECT_EQ(s.m_nSelStart, 500u);
    EXPECT_EQ(s.m_nSelEnd, 700u);
    // The anchor is still 500, so it now becomes the selection's end. Had the drag moved it to
    // 700, this step would select 200 to 700.
    SelectionStep(s, anchor, 200, false, true, false);
    EXPECT_EQ(s.m_nSelStart, 200u) << "dragging right to left selects [p, anchor]";
    EXPECT_EQ(s.m_nSelEnd, 500u);
    SelectionStep(s, anchor, 300, true, false, true);
    EXPECT_FALSE(s.HasSelection()) << "a right click clears";
    SelectionStep(s, anchor, 300, true, true, false);
    // The right button wins although the left one is still held, so the selection is cleared
    // instead of being extended.
    SelectionStep(s, anchor, 300, false, true, true);
    EXPECT_FALSE(s.HasSelection()) << "the right button during a drag clears";
}

TEST(SampleLoop, StereoPointsStayEvenAndStartNeverPassesEnd) {
    // Twenty stereo values make ten frames, so the length is 20 and each valid loop point is an
    // even number below or at it.
    std::unique_ptr<Sample> s(MakeSample(20, 2));
    s->SetLoopType(kLoopForward);
    s->SetLoopStart(4);
    s->SetLoopEnd(8);
    // Ten steps are more than the distance from 4 to 8, so the surplus ones must leave the start
    // where it meets the end.
    for (int i = 0; i < 10; ++i) StepLoop(*s, LoopStep::StartUp);
    EXPECT_EQ(s->GetLoopStart(), 8u) << "start stops at the end";
    for (int i = 0; i < 10; ++i) StepLoop(*s, LoopStep::EndDown);
    EXPECT_EQ(s->GetLoopEnd(), 8u) << "end stops at the start";
    // Two frames are four values, and the end may move while end + 4 is below 20. At 16 the sum is
    // exactly 20, so further steps do nothing.
    for (int i = 0; i < 20; ++i) StepLoop(*s, LoopStep::EndUp);
    EXPECT_EQ(s->GetLoopEnd(), 16u) << "end + 2 frames stays below the length";
    s->SetLoopStart(3);  // odd, as a file may hold it
    StepLoop(*s, LoopStep::StartDown);
    EXPECT_EQ(s->GetLoopStart() % 2, 0u);
    // Column 799 lies far beyond the ten frames, so the unrestricted position would pass the loop
    // end at 16.
    SetLoopStartFromColumn(*s, 799);
    EXPECT_LE(s->GetLoopStart(), s->GetLoopEnd()) << "a marker drag keeps start at or below end";
    SetLoopEndFromColumn(*s, 0);
    EXPECT_GE(s->GetLoopEnd(), s->GetLoopStart());
    EXPECT_EQ(s->GetLoopEnd() % 2, 0u);
}

// Logs the bracket and what happened inside it.
class SpyAudio : public SampleEditAudio {
public:
    void SetAudioRunning(bool on) override { log += on ? "on;" : "off;"; }
    // The number conversion prints both arguments without a separator, so "stop 11;" means keep 1
    // and cut 1, not eleven.
    void PostStop(uint8_t keep, uint32_t cut) override { log += "stop " + std::to_string(keep) + std::to_string(cut) + ";"; }
    // Releases are counted apart from the log, which keeps the bracket's text short even when 64
    // tracks are released inside it.
    void ReleaseTrack(int) override { ++released; }
    std::string log;
    int released = 0;
};

// One instrument in slot 0 holds a mono sample in sample slot 0 and a stereo one in sample slot 1.
// Both have 1000 values but start from 1.0 and 5.0, so pasted data can be told apart.
struct Slots {
    Song song;
    Sample* a;
    Sample* b;
    Slots() {
        auto* ins = new Instrument;
        a = MakeSample(1000, 1, 1.0f);
        b = MakeSample(1000, 2, 5.0f);
        ins->SetSample(0, a, true);
        ins->SetSample(1, b, true);
        song.SetInstrument(0, ins);
    }
    // Names the sample slot from the pointer: a gives 0 and anything else gives 1. Samples added
    // later to other slots therefore need a target written out by hand.
    SampleEditTarget On(Sample* s) { return {s, true, &song, 0, s == a ? 0 : 1, 0, 0}; }
};

TEST(SampleEdits, EachDestructiveButtonRunsInsideTheAudioBracket) {
    const SampleButton bracketed[] = {SampleButton::Delete, SampleButton::Crop,    SampleButton::Cut,
                                      SampleButton::Copy,   SampleButton::Paste,   SampleButton::Convert,
                                      SampleButton::ConvertWords};
    for (SampleButton b : bracketed) {
        // Each button gets fresh samples and a fresh log, because an edit such as Delete or
        // Convert changes what the next button would find.
        Slots slots;
        SpyAudio audio;
        RunSampleButton(b, slots.On(slots.a), audio);
        EXPECT_EQ(audio.log, "off;stop 11;on;") << int(b);
    }
    Slots slots;
    SpyAudio audio;
    RunSampleButton(SampleButton::SelectAll, slots.On(slots.a), audio);
    RunSampleButton(SampleButton::Deselect, slots.On(slots.a), audio);
    EXPECT_EQ(audio.log, "") << "selection buttons leave the audio running";
    SampleEditTarget none{nullptr, true, &slots.song, 0, 5, 0, 0};
    RunSampleButton(SampleButton::Delete, none, audio);
    EXPECT_EQ(audio.log, "") << "no sample, no bracket";
    // Convert runs the bracket even with a null sample, unlike Delete just above, so the null
    // check cannot simply be moved in front of every button.
    RunSampleButton(SampleButton::Convert, none, audio);
    EXPECT_EQ(audio.log, "off;stop 11;on;") << "Conv. always cuts the voices";
}

TEST(SampleEdits, TheClipboardCarriesARangeToAnotherSampleOfTheSameChannels) {
    Slots slots;
    SpyAudio audio;
    auto* other = MakeSample(10, 1, 50.0f);
    slots.song.GetInstrument(0)->SetSample(2, other, true);
    // The end is exclusive: 100 to 150 is 50 values, leaving 950 of the 1000.
    slots.a->SetSelection(100, 150, true);
    RunSampleButton(SampleButton::Cut, slots.On(slots.a), audio);
    EXPECT_EQ(slots.a->GetLength(), 950u);
    EXPECT_FALSE(slots.a->HasSelection()) << "Cut clears the selection";
    ASSERT_EQ(TheSampleClipboard().Count(), 50u);
    // An empty selection marks the insertion point. Pasting 50 values there replaces nothing, so
    // the length goes from 10 to 60.
    other->SetSelection(5, 5, true);
    RunSampleButton(SampleButton::Paste, {other, true, &slots.song, 0, 2, 0, 0}, audio);
    EXPECT_EQ(other->GetLength(), 60u);
    // Value 100 of the source is 1 + 100 % 100 = 1, which is what must now stand at index 5.
    EXPECT_EQ(other->GetData()[5], 1.0f + 100.0f - 100.0f) << "the cut values sit at the selection start";
    slots.b->SetSelection(0, 0, true);
    RunSampleButton(SampleButton::Paste, slots.On(slots.b), audio);
    EXPECT_EQ(slots.b->GetLength(), 1000u) << "a mono range is not pasted into a stereo sample";
    slots.b->SetSelection(0, 10, true);
    RunSampleButton(SampleButton::Copy, slots.On(slots.b), audio);
    EXPECT_EQ(TheSampleClipboard().Channels(), 2);
    slots.a->SetSelection(0, 0, true);
    RunSampleButton(SampleButton::Paste, slots.On(slots.a), audio);
    EXPECT_EQ(slots.a->GetLength(), 950u) << "stereo into mono is refused";
    EXPECT_EQ(slots.b->GetLength(), 1000u) << "Copy leaves the sample";
    // The clipboard outlives the samples and is shared between tests, so it is emptied before
    // leaving.
    TheSampleClipboard().Clear();
}

TEST(SampleEdits, ASixMillionValueSampleSelectedAtItsEndCopiesTheWholeTail) {
    Slots slots;
    SpyAudio audio;
    auto* big = MakeSample(6000000, 1);
    slots.song.GetInstrument(0)->SetSample(3, big, true);
    uint32_t anchor = 0;
    // Column 400 maps to 2,400,000,000 / 799, rounded down to 3,003,754. With the end at 6,000,000
    // the copy must hold 2,996,246 values.
    SelectionStep(*big, anchor, SelectionPosition(400, big->GetLength(), 1), true, true, false);
    SelectionStep(*big, anchor, SelectionPosition(799, big->GetLength(), 1), false, true, false);
    EXPECT_EQ(big->m_nSelEnd, 6000000u) << "the last column is the sample's end, no 32-bit wrap";
    EXPECT_EQ(big->m_nSelStart, uint32_t(uint64_t(6000000) * 400 / 799));
    RunSampleButton(SampleButton::Copy, {big, true, &slots.song, 0, 3, 0, 0}, audio);
    EXPECT_EQ(TheSampleClipboard().Count(), 6000000u - big->m_nSelStart);
    TheSampleClipboard().Clear();
}

TEST(SampleEdits, DoCloneLinksOnlyAClone) {
    Slots slots;
    SpyAudio audio;
    RunSampleButton(SampleButton::DoClone, slots.On(slots.a), audio);
    EXPECT_EQ(audio.log, "") << "not a clone: nothing";
    // A null source still marks the sample as a clone; the real source is looked up when DoClone
    // runs.
    slots.b->SetCloneLink(nullptr, 0, 0);
    ASSERT_TRUE(slots.b->IsClone());
    RunSampleButton(SampleButton::DoClone, slots.On(slots.b), audio);
    // No stop is posted here, unlike the other edits: the tracks are released one by one between
    // switching the audio off and on.
    EXPECT_EQ(audio.log, "off;on;");
    EXPECT_EQ(audio.released, 64) << "every track released first";
    EXPECT_EQ(slots.b->GetLength(), slots.a->GetLength()) << "linked to instrument 1's sample 0";
}

}  // namespace
}  // namespace rivtest
