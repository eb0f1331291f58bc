/*
 * Checks the Instrument: its samples, the key zones that choose among them, envelopes, settings,
 * cloning and the synth it may own. Many tests write public fields directly to get values that the
 * setters would refuse, then call Validate and compare. Samples and synths are raw pointers that
 * the instrument owns once they are handed over, so the tests also follow who frees what. Synth
 * tests use either the FakePluginTest fixture or, without it, the default plug-in links.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/model/Instrument.h"
#include "FakePlugins.h"
#include "support/TestSupport.h"

using modeltest::FakeHosts;
using modeltest::FakePluginTest;

namespace {

// The sample belongs to the caller until an instrument takes it through SetSample or AddSample.
Sample* MakeSample(std::vector<float> v, int8_t relNote = 0) {
    Sample* s = new Sample;
    s->CopyData(v.data(), uint32_t(v.size()), 1);
    s->SetRelativeNote(relNote);
    s->FinishData();
    return s;
}

}  // namespace

TEST(Instrument, Defaults) {
    Instrument inst;
    EXPECT_STREQ(inst.GetName(), "");
    EXPECT_EQ(inst.GetNumSamples(), 0);
    EXPECT_EQ(inst.GetSynth(), nullptr);
    EXPECT_TRUE(inst.IsGroupOutputOn());
    EXPECT_EQ(inst.GetOutputGroup(), 0);
    EXPECT_FLOAT_EQ(inst.m_fPan, 0.5f);
    // The map starts as identity, and each send likewise targets its own index. Validate falls
    // back to these same values for entries out of range.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(inst.GetEffectMap(i), uint32_t(i));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(inst.GetSend(i)->on, 0);
        EXPECT_FLOAT_EQ(inst.GetSend(i)->level, 1.0f);
        EXPECT_EQ(inst.GetSend(i)->target, i);
    }
    EXPECT_EQ(inst.GetMidiSettings()[kMidiVolume], 127);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inst.GetMidiSettings()[kMidiControllerMap + i], 0xFF);
    EXPECT_FLOAT_EQ(inst.m_aEq[0].frequency, 32.0f);
    EXPECT_FLOAT_EQ(inst.m_aEq[1].frequency, 2540.0f);
    EXPECT_FLOAT_EQ(inst.m_aEq[2].frequency, 13500.0f);
    EXPECT_EQ(inst.m_nColour, 0xE0E0E0u);
    EXPECT_FLOAT_EQ(inst.m_filter.cutoff, 5000.0f);
    EXPECT_EQ(inst.m_filter.type, 1u);
    EXPECT_FLOAT_EQ(inst.m_filter.lfoRate, 50.0f);
    EXPECT_FLOAT_EQ(inst.m_filter.volume, 1.0f);
    // A new instrument has no zones, so no key finds a sample until ResetKeyMap or a zone call.
    EXPECT_EQ(inst.GetZoneCount(60), 0);
    for (int k = 0; k < 4; ++k) {
        for (int e = 0; e < 8; ++e) EXPECT_FALSE(inst.GetEnvelope(k, e)->IsEnabled());
    }
}

TEST(Instrument, KeyMapLookups) {
    Instrument inst;
    // Gives a key one zone over velocities 0 to 127 with sample 0 as its single layer, so layer 1
    // already finds nothing.
    inst.ResetKeyMap();
    EXPECT_EQ(inst.GetZoneSample(60, 0, 100), 0);
    EXPECT_EQ(inst.GetZoneSample(60, 1, 100), -1);
    EXPECT_EQ(inst.GetZoneLayerCount(60, 100), 1);
    EXPECT_EQ(inst.GetZoneCount(0), 1);
    EXPECT_EQ(inst.GetZoneCount(127), 1);

    // A note or velocity outside 0 to 127, or a negative layer, finds -1 instead of being clamped.
    // The last row shows that the edge values themselves are valid.
    struct Case {
        int note, layer, value, want;
    } cases[] = {{-1, 0, 64, -1}, {128, 0, 64, -1}, {60, -1, 64, -1}, {60, 0, 128, -1}, {60, 0, -1, -1}, {127, 0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(inst.GetZoneSample(c.note, c.layer, c.value), c.want) << c.note;
    EXPECT_EQ(inst.GetZoneLayerCount(200, 10), 0);
    EXPECT_EQ(inst.GetZoneCount(-3), 0);
    EXPECT_EQ(inst.GetZone(60, 1), nullptr);
    EXPECT_EQ(inst.GetZone(60, -1), nullptr);
    EXPECT_EQ(inst.FindOrAddZone(128, 0, 127), nullptr);
}

TEST(Instrument, ZonesStaySortedAndFindByVelocity) {
    Instrument inst;
    // Added with the higher range first, so the order checked below comes from sorting by the low
    // bound. Both bounds are inclusive: 63 and 64 fall in different zones.
    inst.SetZone(40, 3, 64, 127);
    inst.SetZone(40, 1, 0, 63);
    ASSERT_EQ(inst.GetZoneCount(40), 2);
    EXPECT_EQ(inst.GetZone(40, 0)->m_nLow, 0);
    EXPECT_EQ(inst.GetZone(40, 1)->m_nLow, 64);
    EXPECT_EQ(inst.GetZoneSample(40, 0, 64), 3);
    EXPECT_EQ(inst.GetZoneSample(40, 0, 63), 1);
    // The same range again is the same zone.
    inst.SetZone(40, 5, 0, 63);
    // SetZone on an existing range replaces its sample; AddZoneSample is the call that adds a
    // layer.
    EXPECT_EQ(inst.GetZoneCount(40), 2);
    EXPECT_EQ(inst.GetZoneSample(40, 0, 10), 5);
    // A zone in the middle is inserted in order.
    inst.SetZone(40, 7, 30, 40);
    EXPECT_EQ(inst.GetZone(40, 1)->m_nLow, 30);
    // First zone holding the value wins.
    EXPECT_EQ(inst.GetZoneSample(40, 0, 35), 5);
    inst.ClearZones(40);
    EXPECT_EQ(inst.GetZoneCount(40), 0);
    EXPECT_EQ(inst.GetZoneSample(40, 0, 35), -1);
}

TEST(Instrument, LayersStopAtFour) {
    Instrument inst;
    // The fifth sample is dropped and the first four keep their order.
    for (int s = 0; s < 5; ++s) inst.AddZoneSample(10, s, 0, 127);
    EXPECT_EQ(inst.GetZoneLayerCount(10, 50), 4);
    for (int l = 0; l < 4; ++l) EXPECT_EQ(inst.GetZoneSample(10, l, 50), l);
    EXPECT_EQ(inst.GetZoneSample(10, 4, 50), -1);
    // A layer count written beyond four is never read past the layers.
    inst.GetZone(10, 0)->m_nNumLayers = 9;
    EXPECT_EQ(inst.GetZoneLayerCount(10, 50), 4);
    EXPECT_EQ(inst.GetZoneSample(10, 6, 50), -1);
    // Lookups already limit the count as they read it; Validate also corrects the stored value.
    inst.Validate();
    EXPECT_EQ(inst.GetZone(10, 0)->m_nNumLayers, 4);
}

TEST(Instrument, ZoneLayersBuildWhatAddingThemOneByOneBuilds) {
    struct Case {
        const char* what;
        std::vector<ZoneLayer> layers;
    } cases[] = {
        {"one range, five layers", {{0, 0, 127}, {1, 0, 127}, {2, 0, 127}, {3, 0, 127}, {4, 0, 127}}},
        {"ranges out of order", {{0, 64, 127}, {1, 0, 63}, {2, 32, 95}, {3, 0, 63}}},
        {"equal lows, different highs", {{0, 10, 20}, {1, 10, 30}, {2, 10, 40}, {3, 10, 30}}},
        {"empty", {}},
    };
    std::vector<ZoneLayer> many;
    // Since 37 is odd, the lows run through all 128 values before repeating: i = 4 gives 20 to 24.
    // A low that comes round again 128 entries later gets a different width unless 127 cuts it
    // off, so equal lows with unequal highs occur here as well.
    for (int i = 0; i < 300; ++i) many.push_back({i % 16, (i * 37) % 128, std::min(127, (i * 37) % 128 + i % 9)});
    for (const Case& c : cases) {
        const std::vector<ZoneLayer>* sets[] = {&c.layers, &many};
        for (const std::vector<ZoneLayer>* layers : sets) {
            // AddZoneSample calls serve as the reference, and SetZoneLayers must give the same
            // zones, bounds and layer order in one go.
            Instrument one, batch;
            for (const ZoneLayer& l : *layers) one.AddZoneSample(5, l.sample, l.low, l.high);
            batch.SetZoneLayers(5, layers->data(), layers->size());
            ASSERT_EQ(batch.GetZoneCount(5), one.GetZoneCount(5)) << c.what;
            for (int k = 0; k < one.GetZoneCount(5); ++k) {
                const KeyZone* a = one.GetZone(5, k);
                const KeyZone* b = batch.GetZone(5, k);
                EXPECT_EQ(b->m_nLow, a->m_nLow) << c.what << " zone " << k;
                EXPECT_EQ(b->m_nHigh, a->m_nHigh) << c.what << " zone " << k;
                // Has to stop the test on a mismatch, because the loop below reads both zones by
                // this count.
                ASSERT_EQ(b->m_nNumLayers, a->m_nNumLayers) << c.what << " zone " << k;
                for (int j = 0; j < a->m_nNumLayers; ++j) EXPECT_EQ(b->m_aSamples[j], a->m_aSamples[j]);
            }
        }
    }
}

// Disabled envelopes are passed over and the turn goes back to 2 after 5. With none enabled the
// index simply counts on and wraps after 7.
TEST(Instrument, EnvelopeRoundRobin) {
    Instrument inst;
    inst.GetEnvelope(kEnvVolume, 2)->SetEnabled(true);
    inst.GetEnvelope(kEnvVolume, 5)->SetEnabled(true);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(inst.NextVolumeEnvelope());
    EXPECT_EQ(got, (std::vector<int>{2, 5, 2, 5, 2}));

    // None enabled: 0, 1, 2 ... (each disabled, so no envelope).
    got.clear();
    for (int i = 0; i < 10; ++i) got.push_back(inst.NextPanEnvelope());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1}));
    // Each kind has its own counter.
    EXPECT_EQ(inst.NextCutoffEnvelope(), 0);
    EXPECT_EQ(inst.NextResonanceEnvelope(), 0);
    // A counter written out of range still picks an envelope of the kind.
    inst.m_aEnvRoundRobin[kEnvVolume] = 1000;
    int next = inst.NextVolumeEnvelope();
    EXPECT_TRUE(next == 2 || next == 5);
    // An unknown kind yields index 0, while GetEnvelope returns null for a bad kind or index.
    EXPECT_EQ(inst.NextEnvelope(9), 0);
    EXPECT_EQ(inst.GetEnvelope(4, 0), nullptr);
    EXPECT_EQ(inst.GetEnvelope(0, 8), nullptr);
}

// SetSample hands the replaced sample back, and the caller has to delete it.
TEST(Instrument, SetSampleReplacesAndReturnsTheOldSample) {
    Instrument inst;
    EXPECT_EQ(inst.SetSample(3, nullptr, false), nullptr);
    Sample* first = MakeSample({1, 2}, 7);
    EXPECT_EQ(inst.SetSample(3, first, false), nullptr);
    EXPECT_EQ(first->GetVolume(), 128);
    Sample* second = MakeSample({3}, -2);
    second->SetVolume(10);
    // Without raw, the new sample takes over the relative note of the one it replaces, 7 instead
    // of -2, and its volume goes to 128.
    Sample* old = inst.SetSample(3, second, false);
    EXPECT_EQ(old, first);
    EXPECT_EQ(second->GetRelativeNote(), 7);
    EXPECT_EQ(second->GetVolume(), 128);
    delete old;
    // Raw keeps the sample as it is; null with raw removes.
    Sample* third = MakeSample({4}, 5);
    third->SetVolume(9);
    old = inst.SetSample(3, third, true);
    EXPECT_EQ(old, second);
    EXPECT_EQ(third->GetRelativeNote(), 5);
    EXPECT_EQ(third->GetVolume(), 9);
    delete old;
    old = inst.SetSample(3, nullptr, true);
    EXPECT_EQ(old, third);
    delete old;
    EXPECT_EQ(inst.GetSample(3), nullptr);
    // The same sample again returns nothing to free.
    Sample* same = MakeSample({1});
    inst.SetSample(4, same, true);
    // Returning the sample here would lead the caller to delete what the slot still holds.
    EXPECT_EQ(inst.SetSample(4, same, false), nullptr);
    EXPECT_EQ(inst.GetSample(4), same);
    // Outside the slots the sample is not kept (and not leaked).
    EXPECT_EQ(inst.SetSample(256, MakeSample({1}), false), nullptr);
    EXPECT_EQ(inst.SetSample(-1, MakeSample({1}), true), nullptr);
    EXPECT_EQ(inst.GetSample(256), nullptr);
    EXPECT_EQ(inst.GetSample(-1), nullptr);
}

// Fifteen adds fill slots 0 and 2 to 15, and the last two are refused. The count still ends at 16,
// because it takes in the skipped slot 1.
TEST(Instrument, AddSampleStopsAtSixteen) {
    Instrument inst;
    inst.SetSample(1, MakeSample({5}), true);   // placed directly, not counted
    std::vector<int> used;
    for (int i = 0; i < 17; ++i) used.push_back(inst.AddSample(MakeSample({float(i)})));
    EXPECT_EQ(used[0], 0);
    EXPECT_EQ(used[1], 2);  // slot 1 is skipped, its sample kept
    EXPECT_EQ(used[14], 15);
    EXPECT_EQ(used[15], -1);
    EXPECT_EQ(used[16], -1);
    EXPECT_EQ(inst.GetSample(1)->GetData()[0], 5.0f);
    EXPECT_EQ(inst.GetNumSamples(), 16);
    EXPECT_EQ(inst.AddSample(nullptr), -1);
}

// Numbers out of range are mostly moved to the nearest limit, such as a fade-out of 5000 to 4095.
// A reference such as effect map entry 99 goes back to its own index instead, and values that are
// not finite go back to their defaults.
TEST(Instrument, ValidateClampsWhatTheEngineIndexesWith) {
    Instrument inst;
    inst.m_nFadeOut = 5000;
    inst.m_nNumSamples = 20;
    inst.m_nOutputGroup = 200;
    inst.m_midi[kMidiChannel] = 40;
    inst.m_midi[kMidiPort] = 250;
    inst.m_midi[kMidiSynthSlot] = 130;
    inst.m_midi[kMidiProgram] = 200;
    inst.m_midi[kMidiControllerMap + 3] = 0x90;
    inst.m_midi[kMidiControllerMap + 4] = 7;
    inst.m_aEffectMap[4] = 99;
    inst.m_aEffectMap[5] = 20;
    inst.m_aSends[2].target = 77;
    // NaN compares false with both limits, so an ordinary range check would let it through.
    inst.m_aSends[3].level = std::numeric_limits<float>::quiet_NaN();
    inst.m_nNewNoteAction = 9;
    inst.m_aEnvRoundRobin[1] = 12;
    inst.m_aEditedEnv[2] = 8;
    inst.m_fPan = 3.0f;
    inst.m_nTranspose = 100000;
    inst.m_aEq[1].frequency = -5.0f;
    inst.m_aEq[2].gain = std::numeric_limits<float>::infinity();
    inst.m_filter.type = 20;
    inst.m_filter.lfoKind = 9;
    // Phases wrap at 360 rather than being clamped: 725 less 720 leaves 5.
    inst.m_filter.lfoPhase = 725.0f;
    inst.m_filter.cutoff = std::numeric_limits<float>::quiet_NaN();
    inst.m_bHasSynth = 1;       // with no synth loaded
    Sample* loud = MakeSample({1, 2, 3});
    // Written to the field, and the sample is then set raw, because SetSample without raw would
    // put the volume at 128 before Validate could.
    loud->m_nVolume = 250;
    loud->SetLoopType(kLoopForward);
    loud->SetLoopEnd(900);
    inst.SetSample(0, loud, true);
    Sample* far = MakeSample({1, 2, 3, 4});
    // The loop starts at 50, past the four frames of data, so there is nothing to shorten and the
    // loop is switched off. The sample above starts inside its data and only has its end cut from
    // 900 to 3.
    far->SetLoopType(kLoopForward);
    far->SetLoopStart(50);
    far->SetLoopEnd(60);
    inst.SetSample(200, far, true);   // outside the first 16, still reachable by a zone
    inst.GetEnvelope(kEnvCutoff, 7)->SetNumPoints(40);

    inst.Validate();

    EXPECT_EQ(inst.m_nFadeOut, 4095);
    EXPECT_EQ(inst.m_nNumSamples, 16u);
    EXPECT_EQ(inst.m_nOutputGroup, 15);
    EXPECT_EQ(inst.m_midi[kMidiChannel], 15);
    EXPECT_EQ(inst.m_midi[kMidiPort], 127);
    EXPECT_EQ(inst.m_midi[kMidiSynthSlot], 127);
    EXPECT_EQ(inst.m_midi[kMidiProgram], 127);
    EXPECT_EQ(inst.m_midi[kMidiControllerMap + 3], 0xFF);
    EXPECT_EQ(inst.m_midi[kMidiControllerMap + 4], 7);
    EXPECT_EQ(inst.m_aEffectMap[4], 4u);
    EXPECT_EQ(inst.m_aEffectMap[5], 20u);
    EXPECT_EQ(inst.m_aSends[2].target, 2);
    EXPECT_FLOAT_EQ(inst.m_aSends[3].level, 1.0f);
    EXPECT_EQ(inst.m_nNewNoteAction, 1u);
    // Only the bound matters: any index below 8 is a valid place to go on from.
    EXPECT_LT(inst.m_aEnvRoundRobin[1], 8u);
    EXPECT_EQ(inst.m_aEditedEnv[2], 0u);
    EXPECT_FLOAT_EQ(inst.m_fPan, 1.0f);
    EXPECT_EQ(inst.m_nTranspose, 127);
    EXPECT_FLOAT_EQ(inst.m_aEq[1].frequency, 2540.0f);
    EXPECT_FLOAT_EQ(inst.m_aEq[2].gain, 0.0f);
    EXPECT_EQ(inst.m_filter.type, 8u);
    EXPECT_EQ(inst.m_filter.lfoKind, 0u);
    EXPECT_FLOAT_EQ(inst.m_filter.lfoPhase, 5.0f);
    EXPECT_FLOAT_EQ(inst.m_filter.cutoff, 5000.0f);
    EXPECT_EQ(inst.m_bHasSynth, 0u);
    EXPECT_EQ(loud->GetVolume(), 128);
    EXPECT_EQ(loud->GetLoopEnd(), 3u);
    EXPECT_EQ(far->GetLoopType(), kLoopNone);
    EXPECT_EQ(inst.GetEnvelope(kEnvCutoff, 7)->GetPointCount(), 12);
}

// Finite rates are held between 1 and 100, with both ends allowed. NaN and infinity have no
// sensible nearest limit and become the default of 50.
TEST(Instrument, ValidateHoldsTheLfoRate) {
    struct Case {
        float rate, want;
    } cases[] = {{50, 50}, {0, 1}, {-3, 1}, {1000, 100}, {std::numeric_limits<float>::quiet_NaN(), 50},
                 {std::numeric_limits<float>::infinity(), 50}, {1, 1}, {100, 100}};
    for (const Case& c : cases) {
        Instrument inst;
        inst.m_filter.lfoRate = c.rate;
        inst.Validate();
        EXPECT_FLOAT_EQ(inst.m_filter.lfoRate, c.want) << c.rate;
    }
}

TEST(Instrument, SettersKeepTheirRanges) {
    Instrument inst;
    std::string longName(400, 'n');
    inst.SetName(longName.c_str());
    // A longer name is cut to 255 characters.
    EXPECT_EQ(std::string(inst.GetName()).size(), 255u);
    inst.SetOutputGroup(40);
    EXPECT_EQ(inst.GetOutputGroup(), 15);
    inst.SetOutputGroup(3);
    EXPECT_EQ(inst.GetOutputGroup(), 3);
    inst.SetFadeOut(9000);
    EXPECT_EQ(inst.GetFadeOut(), 4095);
    inst.SetEffectMap(3, 12);
    EXPECT_EQ(inst.GetEffectMap(3), 12u);
    // The highest valid target is 20, so 21 sets the entry back to its own index.
    inst.SetEffectMap(3, 21);
    EXPECT_EQ(inst.GetEffectMap(3), 3u);
    inst.SetEffectMap(21, 5);   // outside the table: ignored
    EXPECT_EQ(inst.GetEffectMap(21), 21u);
    EXPECT_EQ(inst.GetSend(16), nullptr);
    EXPECT_EQ(inst.GetSend(-1), nullptr);
    // The option flag and the new note action are two names for one value, so either setter shows
    // through the other getter.
    inst.SetOptionFlag(1);
    EXPECT_EQ(inst.GetNewNoteAction(), 1u);
    inst.SetNewNoteAction(0);
    EXPECT_EQ(inst.GetOptionFlag(), 0u);
    // The bank takes two neighbouring bytes, low byte first.
    inst.SetMidiBank(0x1234);
    EXPECT_EQ(inst.GetMidiSettings()[kMidiBank], 0x34);
    EXPECT_EQ(inst.GetMidiSettings()[kMidiBank + 1], 0x12);
    EXPECT_EQ(inst.GetMidiBank(), 0x1234);
}

TEST(Instrument, CloneCopiesWhatPlaysAndResetsTheRest) {
    Instrument inst;
    inst.SetName("lead");
    inst.SetSample(0, MakeSample({1, 2, 3}, 4), false);
    inst.SetSample(2, MakeSample({9, 8}), false);
    // Set after the sample is in its slot, since SetSample without raw resets the volume. The
    // clone is expected at 128 again, not 30.
    inst.GetSample(2)->SetVolume(30);
    inst.ResetKeyMap();
    // Key 60 gets two zones of its own with sample 2 as the first layer and 0 as the second, while
    // key 61 keeps the zone from ResetKeyMap. Between them they show that zones, layers and layer
    // order are copied.
    inst.ClearZones(60);
    inst.SetZone(60, 2, 100, 127);
    inst.AddZoneSample(60, 0, 100, 127);
    inst.SetZone(60, 1, 0, 99);
    inst.m_aFixedPitch[61] = 1;
    inst.m_nFadeOut = 300;
    inst.SetEffectMap(1, 2);
    inst.m_aSends[4].on = 1;
    inst.m_aSends[4].level = 0.25f;
    inst.m_aSends[4].target = 9;
    inst.m_midi[kMidiOn] = 1;
    inst.m_midi[kMidiControllerMap] = 74;
    inst.m_nNewNoteAction = 1;
    inst.m_filter.on = 1;
    inst.m_filter.cutoff = 1234.0f;
    inst.GetEnvelope(kEnvPanning, 3)->SetEnabled(true);
    inst.m_fPan = 0.2f;
    inst.m_nTranspose = 5;
    inst.m_bMuted = 1;
    inst.m_nColour = 0x123456;

    Instrument* c = inst.Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetName(), "lead");
    ASSERT_NE(c->GetSample(0), nullptr);
    ASSERT_NE(c->GetSample(2), nullptr);
    EXPECT_NE(c->GetSample(0), inst.GetSample(0));
    // The clone has its own copy of the data, so either instrument can be deleted first.
    EXPECT_NE(c->GetSample(0)->GetData(), inst.GetSample(0)->GetData());
    EXPECT_EQ(c->GetSample(0)->GetRelativeNote(), 4);
    EXPECT_EQ(c->GetSample(2)->GetVolume(), 128);
    EXPECT_EQ(c->GetZoneSample(60, 0, 110), 2);
    EXPECT_EQ(c->GetZoneSample(60, 1, 110), 0);
    EXPECT_EQ(c->GetZoneSample(60, 0, 50), 1);
    EXPECT_EQ(c->GetZoneSample(61, 0, 50), 0);
    EXPECT_EQ(c->GetZoneCount(60), 2);
    EXPECT_EQ(c->m_aFixedPitch[61], 1);
    EXPECT_EQ(c->GetFadeOut(), 300);
    EXPECT_EQ(c->GetEffectMap(1), 2u);
    EXPECT_EQ(c->m_aSends[4].on, 1);
    EXPECT_FLOAT_EQ(c->m_aSends[4].level, 0.25f);
    // A send's switch and level are copied, but its target returns to its own index, 4 instead of
    // 9.
    EXPECT_EQ(c->m_aSends[4].target, 4);
    EXPECT_EQ(c->m_midi[kMidiOn], 1);
    EXPECT_EQ(c->m_midi[kMidiControllerMap], 74);
    EXPECT_EQ(c->GetNewNoteAction(), 1u);
    EXPECT_FLOAT_EQ(c->m_filter.cutoff, 1234.0f);
    EXPECT_TRUE(c->GetEnvelope(kEnvPanning, 3)->IsEnabled());
    // From here on the values differ from the source on purpose: pan, transpose, mute and colour
    // start again at their defaults.
    EXPECT_FLOAT_EQ(c->m_fPan, 0.5f);
    EXPECT_EQ(c->m_nTranspose, 0);
    EXPECT_EQ(c->m_bMuted, 0);
    EXPECT_EQ(c->m_nColour, 0xE0E0E0u);
    EXPECT_EQ(c->GetSynth(), nullptr);
    delete c;
}

// Gives these tests the fake plug-in links and the leak check under a name of their own.
class InstrumentSynth : public FakePluginTest {};

// LoadSynth returns 0 on success and 1 on failure, and the old synth goes in either case. One
// living synth after the second load proves that the first was destroyed.
TEST_F(InstrumentSynth, LoadSynthAndFreeItWithTheInstrument) {
    Instrument* inst = new Instrument;
    EXPECT_EQ(inst->LoadSynth("synths/pad.so", 44100), 0);
    ASSERT_NE(inst->GetSynth(), nullptr);
    EXPECT_EQ(FakeHosts::Of(inst->GetSynth())->path, "synths/pad.so");
    EXPECT_EQ(inst->m_bHasSynth, 1u);
    EXPECT_TRUE(inst->HasSynth());
    // Loading another deletes the first.
    EXPECT_EQ(inst->LoadSynth("synths/lead.so", 44100), 0);
    EXPECT_EQ(FakeHosts::LiveSynths().size(), 1u);
    // A failed load leaves no synth.
    EXPECT_EQ(inst->LoadSynth("synths/missing.so", 44100), 1);
    EXPECT_EQ(inst->GetSynth(), nullptr);
    EXPECT_EQ(inst->m_bHasSynth, 0u);
    EXPECT_EQ(FakeHosts::LiveSynths().size(), 0u);
    EXPECT_EQ(inst->LoadSynth(nullptr, 44100), 1);
    inst->LoadSynth("synths/pad.so", 44100);
    Instrument* clone = inst->Clone();
    // A synth has one owner; a clone sharing the pointer would destroy it a second time.
    EXPECT_EQ(clone->GetSynth(), nullptr);
    delete clone;
    delete inst;   // the fixture checks that the synth went with it
}

// Runs without the fixture, so the default links try to load a file that does not exist and must
// fail cleanly.
TEST(InstrumentSynthHosted, AMissingPluginLoadsNoSynth) {
    rivtest::TempDir dir;
    Instrument inst;
    EXPECT_EQ(inst.LoadSynth(dir.file("absent.so").c_str(), 44100), 1);
    EXPECT_EQ(inst.GetSynth(), nullptr);
    EXPECT_EQ(inst.m_bHasSynth, 0u);
}

TEST(InstrumentSynthHosted, TheInstrumentDeletesItsOwnSynth) {
    modeltest::Counts::Reset();
    Instrument* inst = new Instrument;
    // SetSynth takes ownership: the second call deletes the first synth, and deleting the
    // instrument deletes the second.
    inst->SetSynth(new modeltest::CountingSynth);
    EXPECT_TRUE(inst->HasSynth());
    inst->SetSynth(new modeltest::CountingSynth);
    EXPECT_EQ(modeltest::Counts::SynthsGone(), 1);
    delete inst;
    EXPECT_EQ(modeltest::Counts::SynthsGone(), 2);
}

TEST(Instrument, DeletingAnInstrumentKeepsClonesOfItsSamples) {
    Instrument* a = new Instrument;
    a->SetSample(0, MakeSample({1, 2, 3, 4}), false);
    Instrument b;
    Sample* clone = new Sample;
    b.SetSample(0, clone, false);
    // Links the empty sample in b to the data of a's sample, so both show the same pointer and no
    // copy is made. Deleting a first is the order that matters here, as the data must outlive the
    // sample it came from.
    clone->SetCloneLink(a->GetSample(0), 0, 0);
    EXPECT_EQ(clone->GetData(), a->GetSample(0)->GetData());
    delete a;
    // Stops the test here, since the next line reads through the pointer.
    ASSERT_NE(clone->GetData(), nullptr);
    EXPECT_EQ(clone->GetData()[3], 4.0f);
    EXPECT_EQ(clone->GetLength(), 4u);
}
