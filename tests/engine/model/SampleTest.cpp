/*
 * Checks samples and the reference-counted blocks that hold their values. Values are set first,
 * then FinishData brings loop and volume into range, which is why the Fill helper always does
 * both. Lengths, loop points and selections count single values, so stereo positions are rounded
 * to whole frames of two. A clone has no values of its own and reads those of its source through a
 * link; editing it, giving it data or deleting its source gives it its own. Several tests look at
 * the link count and first-clone pointer directly to see that links are undone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/model/Sample.h"

namespace {

// Copies the values out, so later edits cannot change a result already taken; a sample without
// values gives an empty vector.
std::vector<float> Values(const Sample& s) {
    const float* v = s.GetData();
    return v ? std::vector<float>(v, v + s.GetLength()) : std::vector<float>();
}

std::vector<float> Ramp(int n, int from = 0) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(float(from + i));
    return v;
}

// The ASSERT only leaves this helper, so after a failed copy the calling test carries on.
void Fill(Sample& s, const std::vector<float>& v, int channels = 1) {
    ASSERT_TRUE(s.CopyData(v.data(), uint32_t(v.size()), channels));
    s.FinishData();
}

}  // namespace

TEST(Sample, Defaults) {
    Sample s;
    EXPECT_EQ(s.GetRelativeNote(), 0);
    EXPECT_EQ(s.GetFineTune(), 0);
    EXPECT_EQ(s.GetVolume(), 0);
    EXPECT_EQ(s.GetPanning(), 128);
    EXPECT_EQ(s.GetBits(), 8);
    EXPECT_STREQ(s.GetName(), "");
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetChannels(), 1);
    EXPECT_FALSE(s.IsClone());
}

// Two zeros stand before the values and two guards follow them. For mono these repeat the last
// value, so v[3] and v[4] are 3 and v[5] is 0 again; for stereo they stay 0.
TEST(Sample, MonoGuardsRepeatTheLastValue) {
    Sample s;
    Fill(s, {1, 2, 3});
    const float* v = s.GetData();
    EXPECT_EQ(v[-2], 0.0f);
    EXPECT_EQ(v[-1], 0.0f);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(v[3], 3.0f);
    EXPECT_EQ(v[4], 3.0f);
    EXPECT_EQ(v[5], 0.0f);

    Sample st;
    Fill(st, {1, 2, 3, 4}, 2);
    EXPECT_EQ(st.GetData()[4], 0.0f);
    EXPECT_EQ(st.GetData()[5], 0.0f);
}

TEST(Sample, SetDataTakesOwnershipAndAcceptsItsOwnValues) {
    Sample s;
    // Passing true hands the array to the sample, so there is no delete[] here; a second one would
    // free it twice.
    float* owned = new float[3]{4, 5, 6};
    ASSERT_TRUE(s.SetData(owned, 3, 1, true));  // freed by the sample (ASan checks)
    EXPECT_EQ(Values(s), (std::vector<float>{4, 5, 6}));
    // Re-setting from the sample's own values must not read freed memory.
    ASSERT_TRUE(s.SetData(s.GetData() + 1, 2, 1, false));
    EXPECT_EQ(Values(s), (std::vector<float>{5, 6}));
}

// The loop points are set while there is nothing to loop over, and FinishData must bring both to 0
// as well as switch the loop off.
TEST(Sample, EmptyDataSwitchesTheLoopOff) {
    Sample s;
    s.SetLoopType(kLoopForward);
    s.SetLoopStart(10);
    s.SetLoopEnd(20);
    ASSERT_TRUE(s.SetData(nullptr, 0, 1, false));
    s.FinishData();
    EXPECT_EQ(s.GetLoopType(), kLoopNone);
    EXPECT_EQ(s.GetLoopStart(), 0u);
    EXPECT_EQ(s.GetLoopEnd(), 0u);
}

// For stereo the start is rounded down and the end up, so 3..7 becomes 2..8. Eleven stereo values
// hold only five whole frames, so the end stops at 10. A start beyond the end is pulled down to
// it: 8..3 becomes 3..3, which is empty and therefore off.
TEST(Sample, FinishDataHoldsTheLoopInsideWholeFrames) {
    struct Case {
        uint32_t length;
        int channels;
        uint32_t start, end;
        uint8_t type;
        uint32_t wantStart, wantEnd;
        uint8_t wantType;
    } cases[] = {
        {10, 1, 2, 8, kLoopForward, 2, 8, kLoopForward},      // valid loop kept
        {10, 1, 2, 50, kLoopForward, 2, 10, kLoopForward},    // end held at the length
        {10, 1, 12, 50, kLoopPingPong, 10, 10, kLoopNone},    // cannot exist: off
        {10, 1, 5, 5, kLoopForward, 5, 5, kLoopNone},         // empty loop: off
        {10, 1, 8, 3, kLoopForward, 3, 3, kLoopNone},         // start beyond end
        {10, 1, 0, 9, 7, 0, 9, kLoopNone},                     // unknown loop kind
        {10, 2, 3, 7, kLoopForward, 2, 8, kLoopForward},      // stereo: whole frames
        {11, 2, 0, 11, kLoopForward, 0, 10, kLoopForward},    // odd stereo count
        {10, 2, 0, 0xFFFFFFFF, kLoopForward, 0, 10, kLoopForward},
        {1, 1, 0, 0, kLoopForward, 0, 0, kLoopNone},
    };
    for (const Case& c : cases) {
        Sample s;
        // The points go in before any values exist, so the setters must keep them as given until
        // FinishData knows the length.
        s.SetLoopStart(c.start);
        s.SetLoopEnd(c.end);
        s.SetLoopType(c.type);
        Fill(s, Ramp(int(c.length)), c.channels);
        EXPECT_EQ(s.GetLoopStart(), c.wantStart) << c.length << " " << c.start << ".." << c.end;
        EXPECT_EQ(s.GetLoopEnd(), c.wantEnd) << c.length << " " << c.start << ".." << c.end;
        EXPECT_EQ(s.GetLoopType(), c.wantType) << c.length << " " << c.start << ".." << c.end;
    }
}

TEST(Sample, FinishDataHoldsTheVolume) {
    Sample s;
    // Writing the field directly goes round the limit in SetVolume, so FinishData has to apply the
    // same maximum of 128.
    s.m_nVolume = 200;  // as a reader might store it
    s.FinishData();
    EXPECT_EQ(s.GetVolume(), 128);
    s.SetVolume(255);
    EXPECT_EQ(s.GetVolume(), 128);
}

TEST(Sample, CutRemovesTheSelection) {
    Sample s;
    Fill(s, Ramp(10));
    s.SetLoopType(kLoopForward);
    // The end is exclusive: 2..5 takes values 2, 3 and 4.
    s.SetSelection(2, 5, true);
    // The 99s show that the call really writes both outputs.
    uint32_t count = 99;
    int channels = 99;
    float* cut = s.CutSelection(&count, &channels);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(std::vector<float>(cut, cut + 3), (std::vector<float>{2, 3, 4}));
    delete[] cut;
    EXPECT_EQ(Values(s), (std::vector<float>{0, 1, 5, 6, 7, 8, 9}));
    EXPECT_EQ(s.GetLoopStart(), 0u);
    // After a cut, loop and selection are set to run from 0 to the last index: 7 values remain,
    // hence 6.
    EXPECT_EQ(s.GetLoopEnd(), 6u);
    EXPECT_EQ(s.GetLoopType(), kLoopForward);
    EXPECT_FALSE(s.HasSelection());
    EXPECT_EQ(s.m_nSelStart, 0u);
    EXPECT_EQ(s.m_nSelEnd, 6u);
}

TEST(Sample, EditsWithoutAnActiveSelectionDoNothing) {
    Sample s;
    Fill(s, Ramp(10));
    // The range is valid but the last argument leaves it inactive. Copy and cut must then return
    // null and set both outputs to 0, so a caller does not use stale counts.
    s.SetSelection(2, 5, false);
    uint32_t count = 7;
    int channels = 7;
    EXPECT_EQ(s.CutSelection(&count, &channels), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(channels, 0);
    EXPECT_EQ(s.CopySelection(&count, &channels), nullptr);
    s.CropToSelection();
    s.DeleteSelection();
    float v[2] = {1, 1};
    s.PasteAtSelection(v, 2, 1);
    EXPECT_EQ(Values(s), Ramp(10));
}

TEST(Sample, PasteInsertsBeforeTheSelectionStart) {
    Sample s;
    Fill(s, Ramp(10));
    // An active selection with start equal to end is empty but still marks a place, so the four
    // values go in before index 3.
    s.SetSelection(3, 3, true);
    const float paste[4] = {100, 101, 102, 103};
    s.PasteAtSelection(paste, 4, 1);
    EXPECT_EQ(Values(s), (std::vector<float>{0, 1, 2, 100, 101, 102, 103, 3, 4, 5, 6, 7, 8, 9}));
    // Ten values plus four make 14, so the last index is 13.
    EXPECT_EQ(s.GetLoopEnd(), 13u);
    EXPECT_FALSE(s.HasSelection());
    EXPECT_EQ(s.m_nSelEnd, 13u);
}

TEST(Sample, PastingMonoIntoStereoChangesNothing) {
    Sample s;
    Fill(s, Ramp(8), 2);
    s.SetSelection(2, 2, true);
    const float paste[2] = {1, 2};
    s.PasteAtSelection(paste, 2, 1);
    EXPECT_EQ(Values(s), Ramp(8));
    // A refused paste leaves the selection active, while a paste that succeeds switches it off.
    EXPECT_TRUE(s.HasSelection());
}

TEST(Sample, CropKeepsTheSelection) {
    Sample s;
    Fill(s, Ramp(10));
    s.SetSelection(4, 7, true);
    s.CropToSelection();
    EXPECT_EQ(Values(s), (std::vector<float>{4, 5, 6}));
    EXPECT_FALSE(s.HasSelection());
    EXPECT_EQ(s.m_nSelStart, 0u);
    // Crop leaves the selection end at the largest uint32_t, unlike cut and paste, which set it to
    // the last index.
    EXPECT_EQ(s.m_nSelEnd, 0xFFFFFFFFu);
    EXPECT_EQ(s.GetLoopStart(), 0u);
    EXPECT_EQ(s.GetLoopEnd(), 2u);

    Sample e;
    Fill(e, Ramp(10));
    // Nothing is selected here, and a crop that kept nothing would empty the sample; it has to be
    // left alone.
    e.SetSelection(4, 4, true);
    e.CropToSelection();  // empty selection: nothing
    EXPECT_EQ(e.GetLength(), 10u);
}

TEST(Sample, StereoSelectionEditsKeepWholeFrames) {
    // Frames (0,1) (2,3) (4,5) (6,7) (8,9); a selection 3..6 covers frames 1 and 2.
    struct Case {
        uint32_t selStart, selEnd;
        std::vector<float> afterDelete;
    } cases[] = {
        {3, 6, {0, 1, 6, 7, 8, 9}},
        {2, 4, {0, 1, 4, 5, 6, 7, 8, 9}},
        {1, 1, {2, 3, 4, 5, 6, 7, 8, 9}}, // inside one frame: that frame
        {9, 50, {0, 1, 2, 3, 4, 5, 6, 7}},
        {40, 50, Ramp(10)},               // beyond the values: empty
    };
    // Start rounds down and end rounds up, so 3..6 becomes 2..6 and 1..1 becomes 0..2. An equal
    // start and end can thus remove a whole stereo frame. 9..50 becomes 8..10, and 40..50 has
    // nothing left to remove.
    for (const Case& c : cases) {
        Sample s;
        Fill(s, Ramp(10), 2);
        s.SetSelection(c.selStart, c.selEnd, true);
        s.DeleteSelection();
        EXPECT_EQ(Values(s), c.afterDelete) << c.selStart << ".." << c.selEnd;
        EXPECT_EQ(s.GetLength() % 2, 0u);
        EXPECT_EQ(s.GetChannels(), 2);
    }

    Sample s;
    Fill(s, Ramp(10), 2);
    // 3..5 widens to 2..6, which is why the copy has four values and not two.
    s.SetSelection(3, 5, true);
    uint32_t count = 0;
    int channels = 0;
    float* copy = s.CopySelection(&count, &channels);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(std::vector<float>(copy, copy + 4), (std::vector<float>{2, 3, 4, 5}));
    // Pasting an odd count pastes only whole frames, at a frame boundary.
    s.SetSelection(3, 3, true);
    s.PasteAtSelection(copy, 3, 2);
    delete[] copy;
    // Start 3 drops to 2 and the count of 3 drops to 2, so only the frame (2,3) is inserted, ahead
    // of the one already there.
    EXPECT_EQ(Values(s), (std::vector<float>{0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Values are on the 16-bit scale. Exact for 16 bits means a whole number from -32768 to 32767;
// exact for 8 bits also needs a multiple of 256, such as 32512, which is 127 * 256. No values at
// all count as exact.
TEST(Sample, ExactnessChecks) {
    struct Case {
        std::vector<float> values;
        bool exact8, exact16;
    } cases[] = {
        {{-256, 0, 512}, true, true},
        {{1}, false, true},
        {{32767}, false, true},
        {{32768}, false, false},
        {{0.5f}, false, false},
        {{-32768}, true, true},
        {{32512}, true, true},
        {{-0.5f}, false, false},
        {{std::numeric_limits<float>::quiet_NaN()}, false, false},
        {{std::numeric_limits<float>::infinity()}, false, false},
        {{1e30f}, false, false},
        {{}, true, true},
    };
    for (const Case& c : cases) {
        Sample s;
        Fill(s, c.values);
        // The first value labels a failure; the empty case prints 0, since values[0] does not
        // exist there.
        EXPECT_EQ(s.Is8BitExact(), c.exact8) << (c.values.empty() ? 0 : c.values[0]);
        EXPECT_EQ(s.Is16BitExact(), c.exact16) << (c.values.empty() ? 0 : c.values[0]);
    }
    Sample none;
    EXPECT_TRUE(none.Is8BitExact());
    EXPECT_TRUE(none.Is16BitExact());
}

// The shift is by 32768 with 16-bit wrap-around: 100 becomes 100 - 32768 = -32668, and -32768
// becomes 0. Doing it twice therefore gives the old values back.
TEST(Sample, ToggleSign) {
    Sample s;
    Fill(s, {0, -32768, 32767, 100});
    s.ToggleSign();
    EXPECT_EQ(Values(s), (std::vector<float>{-32768, 0, -1, -32668}));
    s.ToggleSign();
    EXPECT_EQ(Values(s), (std::vector<float>{0, -32768, 32767, 100}));
}

TEST(Sample, CloneCopiesValuesAndSettings) {
    Sample s;
    Fill(s, Ramp(6), 2);
    s.SetRelativeNote(-3);
    s.SetFineTune(12);
    s.SetVolume(40);
    s.SetPanning(20);
    s.SetBits(16);
    s.SetName("kick");
    s.SetLoopStart(2);
    s.SetLoopEnd(4);
    s.SetLoopType(kLoopPingPong);
    // In stereo 1..3 is not on frame boundaries, yet the copy must show it unchanged: the
    // selection is stored as given and rounded only when an edit uses it.
    s.SetSelection(1, 3, true);
    Sample* c = s.Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->GetData(), s.GetData());
    EXPECT_EQ(Values(*c), Ramp(6));
    EXPECT_EQ(c->GetChannels(), 2);
    EXPECT_EQ(c->GetRelativeNote(), -3);
    EXPECT_EQ(c->GetFineTune(), 12);
    EXPECT_EQ(c->GetVolume(), 40);
    EXPECT_EQ(c->GetPanning(), 20);
    EXPECT_EQ(c->GetBits(), 16);
    EXPECT_STREQ(c->GetName(), "kick");
    EXPECT_EQ(c->GetLoopStart(), 2u);
    EXPECT_EQ(c->GetLoopEnd(), 4u);
    EXPECT_EQ(c->GetLoopType(), kLoopPingPong);
    EXPECT_EQ(c->m_nSelStart, 1u);
    EXPECT_EQ(c->m_nSelEnd, 3u);
    EXPECT_TRUE(c->HasSelection());
    // Clone returns a new sample owned by the caller.
    delete c;
}

// Longer names are cut to 255 characters, and null is taken as the empty name.
TEST(Sample, NamesKeepAtMost255Characters) {
    Sample s;
    std::string longName(300, 'x');
    s.SetName(longName.c_str());
    EXPECT_EQ(std::string(s.GetName()), std::string(255, 'x'));
    s.SetName(nullptr);
    EXPECT_STREQ(s.GetName(), "");
}

TEST(SampleClone, CloneReadsTheSourceValuesAndKeepsItsOwnLoop) {
    Sample source;
    Fill(source, Ramp(10, 1));
    Sample clone;
    clone.SetLoopStart(1);
    clone.SetLoopEnd(4);
    clone.SetLoopType(kLoopForward);
    clone.SetCloneLink(&source, 3, 7);
    EXPECT_TRUE(clone.IsClone());
    EXPECT_EQ(clone.GetCloneSourceInstrument(), 3);
    EXPECT_EQ(clone.GetCloneSourceSample(), 7);
    // The same pointer shows that linking copies nothing, and the source counts one link.
    EXPECT_EQ(clone.GetData(), source.GetData());
    EXPECT_EQ(clone.GetLength(), 10u);
    EXPECT_EQ(source.m_pData->m_nRefCount, 1u);
    clone.FinishData();
    EXPECT_EQ(clone.GetLoopEnd(), 4u);
    EXPECT_EQ(clone.GetLoopType(), kLoopForward);

    // New values on the source are seen by the clone.
    Fill(source, Ramp(4, 50));
    // The source now has a new block, so the clone must look it up through the link and not keep
    // an old pointer.
    EXPECT_EQ(Values(clone), Ramp(4, 50));

    // A clone that gets data of its own stops being one.
    Fill(clone, {9, 9});
    EXPECT_FALSE(clone.IsClone());
    // Getting its own data also takes the clone off the source's count, and the source keeps its
    // values.
    EXPECT_EQ(source.m_pData->m_nRefCount, 0u);
    EXPECT_EQ(Values(source), Ramp(4, 50));
}

// Clone on a linked sample copies the values it reads, not the link, so the result does not depend
// on the source.
TEST(SampleClone, CloningACloneGivesAnOrdinarySample) {
    Sample source;
    Fill(source, Ramp(5));
    Sample clone;
    clone.SetCloneLink(&source, 0, 0);
    Sample* copy = clone.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsClone());
    EXPECT_NE(copy->GetData(), source.GetData());
    EXPECT_EQ(Values(*copy), Ramp(5));
    delete copy;
}

// Deleting a source passes its block to its direct clones, which stop being clones and share it. A
// clone of a clone keeps its link and finds the values through the sample it points to.
TEST(SampleClone, DeletingTheSourceKeepsTheCloneSounding) {
    Sample* source = new Sample;
    Fill(*source, Ramp(8, 3));
    Sample a, b;
    a.SetCloneLink(source, 0, 0);
    b.SetCloneLink(source, 0, 0);
    Sample c;                    // a clone of a clone
    c.SetCloneLink(&a, 1, 0);
    EXPECT_EQ(source->m_pData->m_nRefCount, 2u);
    EXPECT_EQ(a.m_pData->m_nRefCount, 0u);   // links to clones are not counted
    EXPECT_EQ(c.GetData(), source->GetData());
    delete source;
    // ASan would report a read of freed memory here if the clones still pointed there.
    EXPECT_EQ(Values(a), Ramp(8, 3));
    EXPECT_EQ(Values(b), Ramp(8, 3));
    EXPECT_EQ(Values(c), Ramp(8, 3));
    EXPECT_FALSE(a.IsClone());
    EXPECT_FALSE(b.IsClone());
    EXPECT_TRUE(c.IsClone());  // still linked to a, which now has the values
    EXPECT_EQ(a.GetData(), b.GetData());  // shared, not copied

    // Editing one of them leaves the other alone.
    a.SetSelection(0, 2, true);
    a.DeleteSelection();
    // Editing a gives it a block of its own: 3..10 without the first two values is 5..10. b keeps
    // the shared block, and c follows a.
    EXPECT_EQ(Values(a), Ramp(6, 5));
    EXPECT_EQ(Values(b), Ramp(8, 3));
    EXPECT_EQ(Values(c), Ramp(6, 5));
}

// The clone's destructor must take it out of the source's list; otherwise the source would keep a
// pointer to a destroyed sample.
TEST(SampleClone, DeletingACloneUnlinksIt) {
    Sample source;
    Fill(source, Ramp(4));
    {
        Sample clone;
        clone.SetCloneLink(&source, 0, 0);
        EXPECT_EQ(source.m_pData->m_nRefCount, 1u);
    }
    EXPECT_EQ(source.m_pData->m_nRefCount, 0u);
    EXPECT_EQ(source.m_pData->m_pFirstClone, nullptr);
}

TEST(SampleClone, APlayingVoiceKeepsItsBlock) {
    Sample* s = new Sample;
    Fill(*s, Ramp(16));
    // This reference, not the sample, keeps the block and the values pointer alive after delete s.
    // It is then the only one left, so GetRefs is 1 and the Release below frees the block.
    SampleBlock* held = s->AcquireBlock();
    ASSERT_NE(held, nullptr);
    const float* values = held->GetValues();
    delete s;
    float sum = 0;
    for (uint32_t i = 0; i < held->GetCount(); ++i) sum += values[i];
    // The values 0 to 15 add up to 120.
    EXPECT_EQ(sum, 120.0f);
    EXPECT_EQ(held->GetRefs(), 1u);
    held->Release();

    Sample none;
    EXPECT_EQ(none.AcquireBlock(), nullptr);
}

TEST(SampleClone, LinksThatWouldLoopAreRefused) {
    Sample a, b;
    Fill(a, Ramp(3));
    b.SetCloneLink(&a, 0, 0);
    // Looking up values through such a ring would never end, so the link is left without a source.
    // a still counts as a clone but has lost its own values, and b, which reads through a, is
    // empty too.
    a.SetCloneLink(&b, 0, 1);  // a -> b -> a
    EXPECT_TRUE(a.IsClone());
    EXPECT_EQ(a.m_pData->m_pSource, nullptr);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetLength(), 0u);
    a.SetCloneLink(&a, 0, 0);   // itself
    EXPECT_EQ(a.m_pData->m_pSource, nullptr);
    // FinishData must also cope with clones that reach no values.
    a.FinishData();
    b.FinishData();
}

TEST(SampleClone, EditingACloneMakesItsOwnData) {
    Sample source;
    Fill(source, Ramp(10));
    Sample clone;
    clone.SetCloneLink(&source, 0, 0);
    clone.SetSelection(0, 5, true);
    // An edit first gives the clone its own copy of the values and drops the link, so the source
    // must stay whole and its count go back to 0.
    clone.CropToSelection();
    EXPECT_FALSE(clone.IsClone());
    EXPECT_EQ(Values(clone), Ramp(5));
    EXPECT_EQ(Values(source), Ramp(10));
    EXPECT_EQ(source.m_pData->m_nRefCount, 0u);

    Sample clone2;
    clone2.SetCloneLink(&source, 0, 0);
    clone2.ToggleSign();
    EXPECT_FALSE(clone2.IsClone());
    EXPECT_EQ(Values(source), Ramp(10));
}

TEST(SampleBlock, GuardsAreZeroAndHugeCountsFail) {
    SampleBlock* b = SampleBlock::Create(4);
    ASSERT_NE(b, nullptr);
    // Two guards lie before the four values and six after them, which is the same margin the
    // stress test reads.
    for (int i = -2; i < 10; ++i) EXPECT_EQ(b->GetValues()[i], 0.0f);
    b->Release();
    // Adding the guards to this count would overflow 32 bits, so Create must return null and not a
    // block that is too small.
    EXPECT_EQ(SampleBlock::Create(0xFFFFFFFFu), nullptr);
}

TEST(Sample, AllocDataGivesZeroedOwnValues) {
    Sample s;
    // The count is in values, so 6 with two channels means three frames. The returned pointer is
    // written to directly, and FinishData comes after the writing.
    float* v = s.AllocData(6, 2);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], 0.0f);
    v[5] = 7;
    s.FinishData();
    EXPECT_EQ(s.GetChannels(), 2);
    EXPECT_EQ(s.GetLength(), 6u);
    EXPECT_EQ(s.GetData()[5], 7.0f);
}
