/*
 * Checks the song model: the limits its setters and Validate apply, the slot tables that hold
 * patterns, instruments, synths and effects, and the links between cloned samples. Tests put
 * out-of-range values in through setters or straight into the m_ fields, call Validate and read
 * back the corrected values. Objects go in as bare new pointers and belong to the song from then
 * on, even when a slot is refused, so part of the ownership checking rests on a leak checker
 * rather than on EXPECT lines. The clone tests need a marked target in its slot before they link
 * it by instrument and sample number. The plugin tests delete a heap song at a chosen moment and
 * compare counts of live or destroyed objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/model/Song.h"
#include "FakePlugins.h"

using modeltest::FakeHosts;
using modeltest::FakePluginTest;

namespace {

// The caller owns the result until it hands it to an instrument slot. FinishData comes after
// CopyData, once the values are in place.
Sample* MakeSample(std::vector<float> v) {
    Sample* s = new Sample;
    s->CopyData(v.data(), uint32_t(v.size()), 1);
    s->FinishData();
    return s;
}

// A sample marked as a clone (linked to nothing yet), as a loader leaves it.
Sample* MakeCloneMark() {
    Sample* s = new Sample;
    s->SetCloneLink(nullptr, 0, 0);
    return s;
}

// The sample goes to the new instrument, and the instrument stays with the caller until
// SetInstrument gives it to a song.
Instrument* InstrumentWith(int slot, Sample* s) {
    Instrument* inst = new Instrument;
    inst->SetSample(slot, s, true);
    return inst;
}

}  // namespace

// A new song starts with an order list of length 0, and Validate raises it to 1. The other
// defaults already lie within their limits and must come through unchanged.
TEST(Song, FreshSongValidated) {
    Song song;
    EXPECT_EQ(song.GetBpm(), 125u);
    EXPECT_EQ(song.GetTempo(), 6u);
    EXPECT_EQ(song.GetPatternPosLength(), 0u);
    song.Validate();
    EXPECT_EQ(song.GetBpm(), 125u);
    EXPECT_EQ(song.GetTempo(), 6u);
    EXPECT_EQ(song.GetPatternPosLength(), 1u);
    EXPECT_EQ(song.GetPatternPosRestart(), 0u);
    EXPECT_EQ(song.GetNumChannels(), 0);
    EXPECT_FLOAT_EQ(song.GetMasterVolume(), 1.0f);
    EXPECT_STREQ(song.GetTitle(), "");
    EXPECT_EQ(song.GetComments(), nullptr);
}

TEST(Song, ValidateClampsTempoAndOrderList) {
    // The restart position is limited to the last entry of the already corrected length. With
    // length 900 and restart 900, the length becomes 256 first and the restart then becomes 255;
    // with length 3, a restart of 5 becomes 2.
    struct Case {
        uint32_t bpm, tempo, length, restart;
        int channels;
        uint32_t wantBpm, wantTempo, wantLength, wantRestart;
        int wantChannels;
    } cases[] = {
        {20, 6, 3, 0, 10, 32, 6, 3, 0, 10},
        {300, 6, 3, 0, 10, 255, 6, 3, 0, 10},
        {125, 0, 3, 0, 10, 125, 1, 3, 0, 10},
        {125, 40, 3, 0, 10, 125, 31, 3, 0, 10},
        {125, 6, 0, 0, 10, 125, 6, 1, 0, 10},
        {125, 6, 3, 5, 10, 125, 6, 3, 2, 10},
        {125, 6, 900, 900, 10, 125, 6, 256, 255, 10},
        {125, 6, 3, 3, 1, 125, 6, 3, 2, 1},      // a stored 0 or 1 channels stands
        {125, 6, 3, 1, 0, 125, 6, 3, 1, 0},
        {125, 6, 3, 1, -4, 125, 6, 3, 1, 0},
        {125, 6, 3, 1, 99, 125, 6, 3, 1, 64},
    };
    for (const Case& c : cases) {
        Song song;
        song.SetBpm(c.bpm);
        song.SetTempo(c.tempo);
        song.SetPatternPosLength(c.length);
        song.SetPatternPosRestart(c.restart);
        // The field is written directly because SetNumChannels has limits of its own: it would
        // turn 1 into 2, and the cases with 0, 1, -4 and 99 would not reach Validate as written.
        song.m_nNumChannels = c.channels;
        song.Validate();
        EXPECT_EQ(song.GetBpm(), c.wantBpm);
        EXPECT_EQ(song.GetTempo(), c.wantTempo);
        EXPECT_EQ(song.GetPatternPosLength(), c.wantLength);
        EXPECT_EQ(song.GetPatternPosRestart(), c.wantRestart);
        EXPECT_EQ(song.GetNumChannels(), c.wantChannels);
    }
}

TEST(Song, SettersStoreAsTheySay) {
    Song song;
    song.SetBpm(20);            // stored unchanged until Validate
    EXPECT_EQ(song.GetBpm(), 20u);
    // The setter holds the count within 2 to 64, a narrower range than Validate, which lets 0 and
    // 1 stand.
    song.SetNumChannels(1);
    EXPECT_EQ(song.GetNumChannels(), 2);
    song.SetNumChannels(100);
    EXPECT_EQ(song.GetNumChannels(), 64);
    song.SetNumChannels(10);
    EXPECT_EQ(song.GetNumChannels(), 10);

    // Both texts are 300 characters long so that they overrun their limits, which differ by one:
    // the title keeps 254 characters and the info keeps 255.
    std::string title(300, 't');
    song.SetTitle(title.c_str());
    EXPECT_EQ(std::string(song.GetTitle()).size(), 254u);
    song.SetTitle("short");
    EXPECT_STREQ(song.GetTitle(), "short");
    std::string info(300, 'i');
    song.SetInfo(info.c_str());
    EXPECT_EQ(std::string(song.GetInfo()).size(), 255u);

    // SetComments takes over the buffer, so it has to come from new[]. Six bytes cover the five
    // letters of hello and the terminator.
    char* comments = new char[6];
    std::memcpy(comments, "hello", 6);
    song.SetComments(comments);
    EXPECT_STREQ(song.GetComments(), "hello");
    char* other = new char[3];
    std::memcpy(other, "hi", 3);
    song.SetComments(other);   // the first is freed (ASan checks for a leak)
    EXPECT_STREQ(song.GetComments(), "hi");

    uint8_t list[256];
    // Entry i holds 255 - i, so an entry differs from its own index and a read from the wrong
    // place shows up. The values beyond both ends must read as 0.
    for (int i = 0; i < 256; ++i) list[i] = uint8_t(255 - i);
    song.SetPatternList(list);
    EXPECT_EQ(song.GetPatternPosIndex(0), 255);
    EXPECT_EQ(song.GetPatternPosIndex(255), 0);
    EXPECT_EQ(song.GetPatternPosIndex(256), 0);
    EXPECT_EQ(song.GetPatternPosIndex(-1), 0);
    song.SetPatternPosIndex(7, 42);
    EXPECT_EQ(song.GetPatternPosIndex(7), 42);
    song.SetPatternPosIndex(300, 1);   // outside: ignored
    // 300 & 0xFF is 44, the entry a wrapped index would hit. It must still hold 211, which proves
    // that the write was dropped and not folded back into the list.
    EXPECT_EQ(song.m_aPatternList[300 & 0xFF], 255 - (300 & 0xFF));

    song.SetEffectPath(2, "fx/echo.so");
    EXPECT_STREQ(song.GetEffectPath(2), "fx/echo.so");
    song.SetEffectPath(2, "fx/chorus.so");
    EXPECT_STREQ(song.GetEffectPath(2), "fx/chorus.so");
    // A null path clears the slot, after which the getter returns null rather than an empty text.
    song.SetEffectPath(2, nullptr);
    EXPECT_EQ(song.GetEffectPath(2), nullptr);
    song.SetEffectPath(9, "fx/master.so");   // freed by the destructor
    song.SetEffectPath(10, "fx/none.so");
    EXPECT_EQ(song.GetEffectPath(10), nullptr);
}

TEST(Song, SlotTablesRefusePastCapacity) {
    Song song;
    // ASSERT stops at the first wrong index, since the checks for a full table below mean nothing
    // unless all 256 slots are taken.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(song.AddPattern(new Pattern), i);
    EXPECT_EQ(song.AddPattern(new Pattern), -1);   // deleted, not leaked
    EXPECT_EQ(song.GetNumPatterns(), 256);
    EXPECT_EQ(song.AddPattern(nullptr), -1);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(song.AddInstrument(new Instrument), i);
    EXPECT_EQ(song.AddInstrument(new Instrument), -1);
    EXPECT_EQ(song.GetNumInstruments(), 128);
    EXPECT_EQ(song.CountInstruments(), 128);

    EXPECT_EQ(song.GetPattern(256), nullptr);
    EXPECT_EQ(song.GetPattern(-1), nullptr);
    EXPECT_EQ(song.GetInstrument(128), nullptr);
    EXPECT_EQ(song.GetInstrument(-1), nullptr);
    // The test keeps no pointer to these two objects, so the setter has to free what it refuses or
    // they would leak.
    EXPECT_FALSE(song.SetPattern(256, new Pattern));
    EXPECT_FALSE(song.SetInstrument(128, new Instrument));
    EXPECT_EQ(song.GetSynth(128), nullptr);
    EXPECT_EQ(song.GetEffectRoute(8), nullptr);
    EXPECT_EQ(song.GetSubGroup(4), nullptr);
    EXPECT_EQ(song.GetLoadedEffect(10), nullptr);
    // Index 0 is in range here. The result is null because m_pEffectSlots has not been linked to
    // an array yet.
    EXPECT_EQ(song.GetEffectSlot(0), nullptr);
}

TEST(Song, AddSkipsSlotsFilledDirectly) {
    Song song;
    Pattern* placed = new Pattern;
    song.SetPattern(1, placed);
    // Adding takes the lowest free slot, not the one after the highest used: with slot 1 occupied,
    // the first pattern lands in 0 and the next one in 2.
    EXPECT_EQ(song.AddPattern(new Pattern), 0);
    EXPECT_EQ(song.AddPattern(new Pattern), 2);
    EXPECT_EQ(song.GetPattern(1), placed);
    song.SetInstrument(0, new Instrument);
    EXPECT_EQ(song.AddInstrument(new Instrument), 1);
    // Replacing a slot frees the old object; the same object again is kept.
    song.SetPattern(1, new Pattern);
    // The setter has to compare before it frees. Deleting the old object first would leave the
    // slot pointing at the very pattern that was just destroyed.
    song.SetPattern(1, song.GetPattern(1));
    EXPECT_NE(song.GetPattern(1), nullptr);
    song.SetPattern(1, nullptr);
    EXPECT_EQ(song.GetPattern(1), nullptr);
}

TEST(Song, SwapInstrumentsAndSamples) {
    Song song;
    // The samples hold 1 and 2, so the first value tells which one sits where after a swap. The
    // pointers a and b stay usable throughout because swaps move objects between slots without
    // recreating them.
    Instrument* a = InstrumentWith(0, MakeSample({1}));
    Instrument* b = InstrumentWith(3, MakeSample({2}));
    song.SetInstrument(0, a);
    song.SetInstrument(5, b);
    song.SwapSamples(0, 0, 5, 3);
    EXPECT_EQ(a->GetSample(0)->GetData()[0], 2.0f);
    EXPECT_EQ(b->GetSample(3)->GetData()[0], 1.0f);
    song.SwapSamples(0, 0, 6, 0);    // instrument 6 missing: nothing
    song.SwapSamples(0, 300, 5, 3);  // outside the slots: nothing
    EXPECT_EQ(a->GetSample(0)->GetData()[0], 2.0f);
    // The flag is set by hand, so the refusal is tested without loading a synth. Samples keep the
    // places the first swap gave them.
    b->m_bHasSynth = 1;              // one of them carries a synth: nothing
    song.SwapSamples(0, 0, 5, 3);
    EXPECT_EQ(a->GetSample(0)->GetData()[0], 2.0f);
    song.SwapInstruments(0, 5);
    EXPECT_EQ(song.GetInstrument(0), b);
    EXPECT_EQ(song.GetInstrument(5), a);
    // Swapping with an empty slot amounts to a move: b goes to slot 9 and slot 0 becomes null.
    song.SwapInstruments(0, 9);
    EXPECT_EQ(song.GetInstrument(9), b);
    EXPECT_EQ(song.GetInstrument(0), nullptr);
    song.SwapInstruments(0, 200);    // outside: nothing
    EXPECT_EQ(song.GetInstrument(9), b);
    // After the moves the instruments sit in slots 5 and 9 with one sample each. The counts cover
    // occupied slots, not the highest index.
    EXPECT_EQ(song.CountInstruments(), 2);
    EXPECT_EQ(song.CountSamples(), 2);
}

TEST(Song, RoutingDefaults) {
    Song song;
    struct Case {
        // Route r leads to the slots r + 1 to r + 4 as far as 7, and the places left over hold -1.
        // Route 4 therefore gets 5, 6, 7 and -1, and route 7 has no target at all.
        int route;
        int targets[4];
    } cases[] = {{0, {1, 2, 3, 4}}, {3, {4, 5, 6, 7}}, {4, {5, 6, 7, -1}}, {6, {7, -1, -1, -1}}, {7, {-1, -1, -1, -1}}};
    for (const Case& c : cases) {
        const EffectRoute* r = song.GetEffectRoute(c.route);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(r->target[k], c.targets[k]) << c.route << "/" << k;
            EXPECT_FLOAT_EQ(r->level[k], 1.0f);
            EXPECT_EQ(r->on[k], 0);
        }
    }
    for (int g = 0; g < 4; ++g) {
        const SubGroup* sg = song.GetSubGroup(g);
        EXPECT_EQ(sg->on, 0);
        EXPECT_FLOAT_EQ(sg->volume, 1.0f);
        EXPECT_FLOAT_EQ(sg->pan, 0.5f);
        EXPECT_EQ(sg->flag2, 0);
        for (int k = 0; k < 4; ++k) {
            // Send k of a group points at target k by default, which is also the value Validate
            // restores for a bad target.
            EXPECT_EQ(sg->sendTarget[k], k);
            EXPECT_FLOAT_EQ(sg->sendLevel[k], 1.0f);
        }
    }
}

TEST(Song, ValidateClampsRoutingAndValidatesEverything) {
    Song song;
    // The highest valid target is 9, so 10 and -7 both turn into -1 (no target) while 9 stays. Bad
    // targets are dropped, not moved to the nearest valid one.
    song.m_aEffectRouting[1].target[0] = 10;
    song.m_aEffectRouting[1].target[1] = -7;
    song.m_aEffectRouting[1].target[2] = 9;
    // NaN fails every ordered comparison, so a plain minimum and maximum check can let it through.
    // Non-finite levels and volumes must return to their default of 1.
    song.m_aEffectRouting[2].level[3] = std::numeric_limits<float>::quiet_NaN();
    song.m_aSubGroups[2].flag2 = 99;
    song.m_aSubGroups[2].sendTarget[1] = 40;
    song.m_aSubGroups[3].volume = std::numeric_limits<float>::infinity();
    song.m_fMasterVolume = std::numeric_limits<float>::quiet_NaN();
    song.m_nNumInstruments = 500;
    // The pattern count ends up as 0, yet the pattern in slot 0 must still be corrected.
    // Validation therefore has to go by the occupied slots and not by the count.
    song.m_nNumPatterns = -3;
    Instrument* inst = new Instrument;
    inst->m_nOutputGroup = 31;
    song.SetInstrument(4, inst);
    Pattern* p = new Pattern;
    p->m_nNumRows = 1000;
    song.SetPattern(0, p);

    song.Validate();

    EXPECT_EQ(song.m_aEffectRouting[1].target[0], -1);
    EXPECT_EQ(song.m_aEffectRouting[1].target[1], -1);
    EXPECT_EQ(song.m_aEffectRouting[1].target[2], 9);
    EXPECT_FLOAT_EQ(song.m_aEffectRouting[2].level[3], 1.0f);
    EXPECT_EQ(song.m_aSubGroups[2].flag2, 15);
    EXPECT_EQ(song.m_aSubGroups[2].sendTarget[1], 1);
    EXPECT_FLOAT_EQ(song.m_aSubGroups[3].volume, 1.0f);
    EXPECT_FLOAT_EQ(song.GetMasterVolume(), 1.0f);
    EXPECT_EQ(song.GetNumInstruments(), 128);
    EXPECT_EQ(song.GetNumPatterns(), 0);
    EXPECT_EQ(inst->GetOutputGroup(), 15);
    EXPECT_EQ(p->GetNumRows(), 256);
    // The new row count must reach the tracks as well as the pattern. Track 63 is the last one, so
    // it shows that the whole set was covered.
    EXPECT_EQ(p->m_pTracks[63].m_nNumRows, 256);
}

// The song member owns what the helpers put into it, so a returned Sample pointer is good until
// its slot is filled again or its instrument is removed.
class SongClones : public ::testing::Test {
protected:
    // Instrument i, sample s holds a sample whose first value is 100 i + s.
    Sample* Put(int i, int s, Sample* sample) {
        if (!song.GetInstrument(i)) song.SetInstrument(uint16_t(i), new Instrument);
        // SetSample hands back the sample it displaced, and the helper deletes it. This lets a
        // test fill the same slot repeatedly, as the loop over missing sources does with (1, 1).
        delete song.GetInstrument(i)->SetSample(s, sample, true);
        return sample;
    }
    Sample* PutValues(int i, int s) {
        // Each setting is derived from i and s, so a copied value reveals its source: slot (0, 3)
        // gives relative note 3, fine tune 0, volume 13 and panning 20.
        Sample* sample = MakeSample({float(100 * i + s), 1, 2, 3, 4, 5, 6, 7});
        sample->SetRelativeNote(int8_t(i + s));
        sample->SetFineTune(int8_t(-i));
        sample->SetVolume(uint8_t(10 + s));
        sample->SetPanning(uint8_t(20 + i));
        sample->SetLoopStart(2);
        sample->SetLoopEnd(6);
        sample->SetLoopType(kLoopPingPong);
        return Put(i, s, sample);
    }
    Song song;
};

TEST_F(SongClones, LinkingFollowsACloneSourceOneStep) {
    Sample* origin = PutValues(0, 3);
    Sample* middle = Put(5, 1, MakeCloneMark());
    song.LinkSampleClone(5, 1, 0, 3);
    ASSERT_EQ(middle->GetData(), origin->GetData());
    Sample* target = Put(2, 0, MakeCloneMark());
    // The source (5, 1) is itself a clone, so the link must go to the sample behind it. A clone
    // then refers to real data and not to another clone.
    song.LinkSampleClone(2, 0, 5, 1);
    EXPECT_EQ(target->GetData(), origin->GetData());
    EXPECT_EQ(target->m_pData->m_pSource, origin->m_pData);
    // The id packs the instrument in the high byte and the sample in the low byte: instrument 0
    // and sample 3 give 0x0003. It names the origin, not the middle slot 0x0501.
    EXPECT_EQ(target->m_pData->m_nCloneId, 0x0003u);
    EXPECT_EQ(target->GetRelativeNote(), 3);
    EXPECT_EQ(target->GetFineTune(), 0);
    EXPECT_EQ(target->GetVolume(), 13);
    EXPECT_EQ(target->GetPanning(), 20);
    EXPECT_EQ(target->GetLoopStart(), 2u);
    EXPECT_EQ(target->GetLoopEnd(), 6u);
    EXPECT_EQ(target->GetLoopType(), kLoopPingPong);
    // Two clones now refer to the origin directly, middle and target, which makes the count 2.
    EXPECT_EQ(origin->m_pData->m_nRefCount, 2u);
}

TEST_F(SongClones, NothingHappensWithoutAClonableTarget) {
    Sample* source = PutValues(1, 0);
    Sample* plain = PutValues(2, 0);
    song.LinkSampleClone(2, 0, 1, 0);            // not marked as a clone
    EXPECT_FALSE(plain->IsClone());
    EXPECT_EQ(plain->GetData()[0], 200.0f);
    Sample* mark = Put(3, 0, MakeCloneMark());
    song.LinkSampleClone(3, 0, 3, 0);            // the same slot
    EXPECT_EQ(mark->m_pData->m_pSource, nullptr);
    song.LinkSampleClone(3, 1, 1, 0);            // no such target sample
    song.LinkSampleClone(9, 0, 1, 0);            // no such target instrument
    // None of the four refused links may leave a count behind, or the source would seem to be in
    // use by a clone.
    EXPECT_EQ(source->m_pData->m_nRefCount, 0u);
}

TEST_F(SongClones, AMissingSourceLinksToNothing) {
    struct Case {
        // The wanted id is instrument x 256 + sample, so (7, 2) gives 0x0702. It is kept even
        // though the slot is empty or lies outside the range.
        int srcInstr, srcSample;
        uint32_t wantId;
    } cases[] = {{7, 2, 0x0702}, {0, 15, 0x000F}, {127, 255, 0x7FFF}};
    for (const Case& c : cases) {
        Sample* target = Put(1, 1, MakeCloneMark());
        target->SetVolume(55);
        song.LinkSampleClone(1, 1, uint8_t(c.srcInstr), uint8_t(c.srcSample));
        EXPECT_TRUE(target->IsClone());
        EXPECT_EQ(target->m_pData->m_pSource, nullptr);
        EXPECT_EQ(target->m_pData->m_nCloneId, c.wantId);
        EXPECT_EQ(target->GetData(), nullptr);
        EXPECT_EQ(target->GetLength(), 0u);
        EXPECT_EQ(target->GetVolume(), 55);   // nothing copied from a missing source
    }
    // The source is a clone whose own source is missing: linked to nothing with that id.
    Sample* dangling = Put(4, 0, MakeCloneMark());
    // Instrument 6 does not exist, so this clone keeps the id 0x0606 without a source. The next
    // link must pass on that id and not 0x0400, the place of the clone in between.
    song.LinkSampleClone(4, 0, 6, 6);
    Sample* target = Put(1, 2, MakeCloneMark());
    song.LinkSampleClone(1, 2, 4, 0);
    EXPECT_EQ(dangling->m_pData->m_nCloneId, 0x0606u);
    EXPECT_EQ(target->m_pData->m_pSource, nullptr);
    EXPECT_EQ(target->m_pData->m_nCloneId, 0x0606u);
    song.Validate();   // validating instruments with such clones is safe
}

TEST_F(SongClones, ASourceThatLinksBackIsNotFollowedIntoALoop) {
    PutValues(0, 0);
    Sample* a = Put(1, 0, MakeCloneMark());
    Sample* b = Put(2, 0, MakeCloneMark());
    song.LinkSampleClone(1, 0, 0, 0);          // a -> origin
    song.LinkSampleClone(2, 0, 1, 0);          // b -> origin (one step through a)
    // The link is set by hand because LinkSampleClone would step past b to the origin, and the
    // circle could not be built through it.
    a->SetCloneLink(b, 2, 0);                  // a -> b
    // b's id now points at instrument 0; relink b to a, which points at b.
    song.LinkSampleClone(2, 0, 1, 0);          // one step: a's source id is (2, 0) = b itself
    // Reading both lengths has to come to an end. Following a to b and back to a would run
    // forever, so a length of 0 shows that the circle was cut.
    EXPECT_EQ(b->GetLength(), 0u);
    EXPECT_EQ(a->GetLength(), 0u);
    song.Validate();
}

TEST_F(SongClones, DeletingTheSourceInstrumentKeepsClonesPlaying) {
    Sample* origin = PutValues(0, 0);
    Sample* target = Put(1, 0, MakeCloneMark());
    song.LinkSampleClone(1, 0, 0, 0);
    // The voice has its own hold on the block, apart from the clone sample. It must be given back
    // with Release at the end or the block would leak.
    SampleBlock* voice = target->AcquireBlock();   // a voice still playing the clone
    ASSERT_EQ(voice->GetValues(), origin->GetData());
    // From here on origin points at a destroyed sample and must not be read. The values are
    // therefore checked against literal numbers: 100 x 0 + 0 first, and 7 last.
    song.SetInstrument(0, nullptr);
    ASSERT_NE(target->GetData(), nullptr);
    EXPECT_EQ(target->GetData()[0], 0.0f);
    EXPECT_EQ(target->GetData()[7], 7.0f);
    EXPECT_EQ(target->GetLength(), 8u);
    EXPECT_EQ(target->GetLoopType(), kLoopPingPong);
    EXPECT_EQ(voice->GetValues()[5], 5.0f);
    song.SetInstrument(1, nullptr);
    EXPECT_EQ(voice->GetValues()[6], 6.0f);   // still there for the voice
    voice->Release();
}

class SongPlugins : public FakePluginTest {};

// The song lives on the heap so that its destructor runs before the final counts. The first count
// of 2 is b.so and d.so; own.so, held by an instrument, makes it 3.
TEST_F(SongPlugins, SongFreesItsSynthsAndWaitingEffects) {
    Song* song = new Song;
    EXPECT_TRUE(song->SetSynth(0, FakeHosts::MakeSynth("a.so")));
    EXPECT_TRUE(song->SetSynth(127, FakeHosts::MakeSynth("b.so")));
    EXPECT_FALSE(song->SetSynth(128, FakeHosts::MakeSynth("c.so")));   // refused and freed
    song->SetSynth(0, FakeHosts::MakeSynth("d.so"));                   // a.so freed
    EXPECT_EQ(FakeHosts::LiveSynths().size(), 2u);
    song->SetSynth(0, song->GetSynth(0));                              // the same: kept
    EXPECT_EQ(FakeHosts::LiveSynths().size(), 2u);
    Instrument* inst = new Instrument;
    inst->LoadSynth("own.so", 44100);
    song->SetInstrument(3, inst);
    EXPECT_EQ(FakeHosts::LiveSynths().size(), 3u);

    song->SetLoadedEffect(1, FakeHosts::MakeEffect("echo.so"));
    song->SetLoadedEffect(2, FakeHosts::MakeEffect("chorus.so"));
    // Taking an effect empties its slot and passes ownership to the caller, so the song must not
    // free it and the test has to destroy it at the end.
    MultiFx* handed = song->TakeLoadedEffect(2);
    EXPECT_EQ(song->GetLoadedEffect(2), nullptr);
    EXPECT_FALSE(song->SetLoadedEffect(10, FakeHosts::MakeEffect("bad.so")));
    delete song;
    EXPECT_TRUE(FakeHosts::LiveSynths().empty());
    EXPECT_EQ(FakeHosts::LiveEffects().size(), 1u);   // the handed-over one stays
    FakeHosts::DestroyEffect(handed);
}

TEST_F(SongPlugins, EffectSlotsAreReachedThroughTheLink) {
    Song song;
    MultiFx* slots[10] = {};
    slots[4] = FakeHosts::MakeEffect("x.so");
    EXPECT_EQ(song.GetEffectSlot(4), nullptr);
    // The song borrows this array and does not own it. The array goes out of scope before the song
    // does, and the effect is destroyed by the test, so the song's destructor must not reach
    // through the link.
    song.m_pEffectSlots = slots;
    EXPECT_EQ(song.GetEffectSlot(4), slots[4]);
    EXPECT_EQ(song.GetEffectSlot(10), nullptr);
    FakeHosts::DestroyEffect(slots[4]);
}

TEST(SongHosted, ASongReleasesItsPluginsThroughTheEngineHosts) {
    using modeltest::CountingEffect;
    using modeltest::CountingSynth;
    using modeltest::Counts;
    // The counts are shared by the whole program, so they have to start from zero here for the
    // exact numbers below to hold.
    Counts::Reset();
    Song* song = new Song;
    song->SetSynth(3, new CountingSynth);
    Instrument* inst = new Instrument;
    inst->SetSynth(new CountingSynth);
    song->SetInstrument(0, inst);
    song->SetLoadedEffect(1, new CountingEffect);
    song->SetLoadedEffect(2, new CountingEffect);
    MultiFx* handed = song->TakeLoadedEffect(2);
    delete song;
    // One synth came from slot 3 of the song and the other from the instrument. The effect that
    // was taken out is deleted after these checks, so it does not add to the effect counts.
    EXPECT_EQ(Counts::SynthsGone(), 2);
    EXPECT_EQ(Counts::EffectsUnloaded(), 1);
    EXPECT_EQ(Counts::EffectsGone(), 1);
    delete handed;
}
