// A song with every field the file holds, saved and loaded again; instrument
// files likewise.
#include "SongFileTestUtil.h"

#include <cmath>
#include <limits>

using namespace songtest;

namespace {

// Builds count values from a sine that peaks at 20,000, shaped so that each kind suits one way of
// storing samples. Kind 3 divides and multiplies as int, which cuts toward zero to a multiple of
// 256: 1000 becomes 768 and -1000 becomes -768. The default kind doubles the wave, and even 64
// values reach its peak near 40,000 (at i = 51), past what 16 bits hold.
std::vector<float> Values(uint32_t count, int kind) {
    std::vector<float> v(count);
    for (uint32_t i = 0; i < count; ++i) {
        double s = std::sin(0.031 * i) * 20000.0;
        switch (kind) {
            case 1: v[i] = float(s) + 0.25f; break;                          // fractions
            case 2: v[i] = float(int(s)); break;                             // 16-bit exact
            case 3: v[i] = float((int(s) / 256) * 256); break;               // 8-bit exact
            default: v[i] = float(s * 2.0); break;                           // beyond 16 bits
        }
    }
    return v;
}

// count is the number of single values over all channels, so 600 values in two channels make 300
// frames. The new sample belongs to the caller, who has to hand it on or delete it.
Sample* MakeSample(const char* name, uint32_t count, int channels, int kind) {
    Sample* s = new Sample;
    std::vector<float> v = Values(count, kind);
    s->CopyData(v.data(), count, channels);
    s->SetName(name);
    s->SetVolume(100);
    s->SetPanning(40);
    s->SetFineTune(-17);
    s->SetRelativeNote(5);
    // This setting must come back from the file, but it does not choose how the data is stored:
    // kind 1 says 16 here, yet SampleFormatsFollowTheValues expects its values to be saved as
    // floats.
    s->SetBits(kind == 3 ? 8 : 16);
    s->SetLoopType(kLoopPingPong);
    // The loop points scale with the channel count and so fall on a frame boundary: 10 to 90 in
    // mono, 20 to 180 in stereo.
    s->SetLoopStart(uint32_t(channels) * 10);
    s->SetLoopEnd(uint32_t(channels) * 90);
    s->FinishData();
    return s;
}

// Fills an instrument by small formulas of seed, so that one loaded into the wrong slot does not
// match. ExpectSameInstrument is the counterpart: a field set here is not tested until it is
// compared there. An empty synthPath leaves the instrument without a synth.
Instrument* MakeInstrument(int seed, const std::string& synthPath) {
    Instrument* ins = new Instrument;
    ins->SetName(("Instrument " + std::to_string(seed)).c_str());
    // Cleared first, so that the map holds just the zones built in the loop below.
    ins->ClearKeyMap();
    for (int n = 0; n < kKeyZoneNotes; ++n) {
        // The range 0 to 63 gets sample 0, 1 or 2 in turn, and 64 to 127 gets sample 2. Each fifth
        // note adds sample 0 on that same upper range, which puts two samples on one range. With
        // seed 7, note 5 has sample 0 below, from (5 + 7) % 3, and samples 2 and 0 above.
        ins->SetZone(n, (n + seed) % 3, 0, 63);
        ins->AddZoneSample(n, 2, 64, 127);
        if (n % 5 == 0) ins->AddZoneSample(n, 0, 64, 127);
        ins->m_aFixedPitch[n] = uint8_t(n % 7 == 0);
    }
    ins->SetFadeOut(uint16_t(1000 + seed));
    // The parity of seed drives both flags: seed 0 gives an unmuted instrument with group output
    // on, seeds 7 and 127 the reverse, so one song holds both states.
    ins->SetMuted(seed % 2 == 1);
    ins->SetGroupOutputOn(seed % 2 == 0);
    ins->SetOutputGroup(uint8_t(3 + seed % 5));
    ins->SetNewNoteAction(kNewNoteFade);
    ins->m_filter.volume = 0.75f;
    ins->m_fPan = 0.2f;
    ins->m_nTranspose = -12;
    ins->m_nFineTune = -300;
    // Rotates the map by seed. Seed 0 maps each entry to itself, while seed 7 puts i + 7 into
    // entry i, wrapped at the end, so an identity map and a shifted one are both saved.
    for (int i = 0; i < kEffectMapSize; ++i) ins->SetEffectMap(i, uint32_t((i + seed) % kEffectMapSize));
    InstrumentFilter& f = ins->m_filter;
    f.on = 1;
    f.cutoff = 1234.5f;
    f.lfoDepth = 321.0f;
    f.lfoKind = 3;
    f.lfoRate = 17.0f;
    f.resonance = 0.9f;
    // The reserved fields get nonzero values, so a writer or reader that dropped them and left
    // zeros would fail the comparison.
    f.reserved1 = 0.125f;
    f.reserved2 = 77;
    f.reserved3 = 3.5f;
    f.type = 6;
    ins->m_bUseSongSynth = 1;
    for (int b = 0; b < kMidiBlockSize; ++b) ins->m_midi[b] = uint8_t((b * 3 + seed) % 16);  // valid for every field
    for (int i = 0; i < kInstrumentSends; ++i) {
        // Odd sends are on and even ones off, yet each gets a level and a target, because a send
        // that is off has to keep its settings too. The target is the next send's number, wrapped
        // to 0 for the last.
        ins->m_aSends[i].on = uint8_t(i % 2);
        ins->m_aSends[i].level = 0.05f * float(i);
        ins->m_aSends[i].target = uint8_t((i + 1) % kInstrumentSends);
    }
    for (int g = 0; g < kInstrumentSubGroups; ++g) ins->m_aSubGroupFeed[g] = uint8_t(g + seed);
    // The braces fill EqBand in the order on, frequency, gain.
    ins->m_aEq[0] = {1, 120.0f, -0.5f};
    ins->m_aEq[1] = {0, 999.0f, 0.3f};  // off, its settings kept
    ins->m_aEq[2] = {1, 9000.0f, 0.7f};
    ins->m_nColour = 0x123456u + uint32_t(seed);
    // The lengths 400, 600, 500 and 64 have to differ, because tests below look up sample data
    // chunks by their count. A change here needs the same change in SampleFormatsFollowTheValues
    // and in the instrument file test.
    ins->SetSample(0, MakeSample("floats", 400, 1, 1), true);
    ins->SetSample(1, MakeSample("sixteen", 600, 2, 2), true);
    ins->SetSample(2, MakeSample("eight", 500, 1, 3), true);
    ins->SetSample(200, MakeSample("loud", 64, 1, 4), true);
    // A sample with a name but no data. It has to come back as a sample of length 0, not as an
    // empty slot; ExpectSameSample tells the two apart by its null check.
    Sample* empty = new Sample;
    empty->SetName("no values");
    ins->SetSample(9, empty, true);
    for (int k = 0; k < kEnvKinds; ++k) {
        // Just one envelope in three is changed. Those between stay as a new instrument has them
        // and are compared as well.
        for (int e = 0; e < kEnvelopesPerKind; e += 3) {
            Envelope* env = ins->GetEnvelope(k, e);
            env->SetEnabled(true);
            // The count has to be set before the points, because the loop takes its bound from
            // env->count. Envelope 3 gets 5 points, at 0, 30, 60, 90 and 120, and % 65 keeps the
            // second coordinate within 0 to 64.
            env->SetNumPoints(uint8_t(2 + e));
            for (int p = 0; p < env->count; ++p) env->SetPoint(p, uint16_t(p * 30), uint16_t((p * 7 + k) % 65));
            env->SetSustainOn(true);
            env->SetSustainPoint(1);
            // Envelope 0 of each kind has its loop off although its loop points are set below, so
            // the points of an unused loop are part of the test.
            env->SetLoopOn(e > 0);
            env->SetLoopStart(0);
            env->SetLoopEnd(1);
            env->SetRealTime(k == 2);
        }
    }
    if (!synthPath.empty()) {
        FakeSynth* synth = new FakeSynth(synthPath.c_str());
        synth->params[0] = 0.1f;
        synth->params[2] = 0.9f;
        ins->SetSynth(synth);
    }
    return ins;
}

// Compares the settings of two samples and, with exactValues, their data value by value.
// Compressed songs pass false, since their values come back only roughly the same. A failed ASSERT
// returns from this function alone, so the caller runs on after it.
void ExpectSameSample(const Sample* want, const Sample* got, bool exactValues) {
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->GetName(), want->GetName());
    EXPECT_EQ(got->GetVolume(), want->GetVolume());
    EXPECT_EQ(got->GetPanning(), want->GetPanning());
    EXPECT_EQ(got->GetFineTune(), want->GetFineTune());
    EXPECT_EQ(got->GetRelativeNote(), want->GetRelativeNote());
    EXPECT_EQ(got->GetBits(), want->GetBits());
    EXPECT_EQ(got->GetLoopType(), want->GetLoopType());
    EXPECT_EQ(got->GetLoopStart(), want->GetLoopStart());
    EXPECT_EQ(got->GetLoopEnd(), want->GetLoopEnd());
    EXPECT_EQ(got->GetChannels(), want->GetChannels());
    ASSERT_EQ(got->GetLength(), want->GetLength());
    // This holds for clones too: want may be a clone, as sample 3 of instrument 7 is in RichSong,
    // but the loaded sample must stand by itself with the same length and values.
    EXPECT_FALSE(got->IsClone());
    if (!exactValues) return;
    for (uint32_t i = 0; i < want->GetLength(); ++i) ASSERT_EQ(got->GetData()[i], want->GetData()[i]) << i;
}

// Checks got against want field by field. colour is false for instrument files, where the loaded
// colour must be kDefaultColour whatever was saved. samples is false when the caller compares the
// sample data itself with a tolerance.
void ExpectSameInstrument(const Instrument* want, const Instrument* got, bool colour, bool samples = true) {
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->GetName(), want->GetName());
    for (int n = 0; n < kKeyZoneNotes; ++n) {
        // The counts are asserted, not just expected, because the loops index got with want's
        // counts and would run past its zones or layers if it had fewer.
        ASSERT_EQ(got->GetZoneCount(n), want->GetZoneCount(n)) << n;
        for (int k = 0; k < want->GetZoneCount(n); ++k) {
            const KeyZone* a = want->GetZone(n, k);
            const KeyZone* b = got->GetZone(n, k);
            EXPECT_EQ(a->m_nLow, b->m_nLow);
            EXPECT_EQ(a->m_nHigh, b->m_nHigh);
            ASSERT_EQ(a->m_nNumLayers, b->m_nNumLayers);
            for (int l = 0; l < a->m_nNumLayers; ++l) EXPECT_EQ(a->m_aSamples[l], b->m_aSamples[l]);
        }
        EXPECT_EQ(got->m_aFixedPitch[n], want->m_aFixedPitch[n]);
    }
    EXPECT_EQ(got->GetFadeOut(), want->GetFadeOut());
    EXPECT_EQ(got->IsMuted(), want->IsMuted());
    EXPECT_EQ(got->IsGroupOutputOn(), want->IsGroupOutputOn());
    EXPECT_EQ(got->GetOutputGroup(), want->GetOutputGroup());
    EXPECT_EQ(got->GetNewNoteAction(), want->GetNewNoteAction());
    // EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place. The other floats in
    // this function go through EXPECT_EQ and must match exactly.
    EXPECT_FLOAT_EQ(got->m_fPan, want->m_fPan);
    EXPECT_EQ(got->m_nTranspose, want->m_nTranspose);
    EXPECT_EQ(got->m_nFineTune, want->m_nFineTune);
    for (int i = 0; i < kEffectMapSize; ++i) EXPECT_EQ(got->GetEffectMap(i), want->GetEffectMap(i));
    const InstrumentFilter& a = want->m_filter;
    const InstrumentFilter& b = got->m_filter;
    EXPECT_EQ(b.on, a.on);
    EXPECT_EQ(b.cutoff, a.cutoff);
    EXPECT_EQ(b.lfoDepth, a.lfoDepth);
    EXPECT_EQ(b.lfoKind, a.lfoKind);
    EXPECT_EQ(b.lfoRate, a.lfoRate);
    EXPECT_EQ(b.resonance, a.resonance);
    EXPECT_EQ(b.reserved1, a.reserved1);
    EXPECT_EQ(b.reserved2, a.reserved2);
    EXPECT_EQ(b.reserved3, a.reserved3);
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.volume, a.volume);
    EXPECT_EQ(got->m_bUseSongSynth, want->m_bUseSongSynth);
    EXPECT_EQ(0, std::memcmp(got->m_midi, want->m_midi, kMidiBlockSize));
    for (int i = 0; i < kInstrumentSends; ++i) {
        EXPECT_EQ(got->m_aSends[i].on, want->m_aSends[i].on);
        EXPECT_EQ(got->m_aSends[i].level, want->m_aSends[i].level);
        EXPECT_EQ(got->m_aSends[i].target, want->m_aSends[i].target);
    }
    EXPECT_EQ(0, std::memcmp(got->m_aSubGroupFeed, want->m_aSubGroupFeed, kInstrumentSubGroups));
    for (int bnd = 0; bnd < kEqBands; ++bnd) {
        const EqBand& src = want->m_aEq[bnd];
        EXPECT_EQ(got->m_aEq[bnd].on, want->m_aEq[bnd].on);
        EXPECT_EQ(got->m_aEq[bnd].gain, src.gain) << bnd;
        EXPECT_EQ(got->m_aEq[bnd].frequency, src.frequency) << bnd;
    }
    EXPECT_EQ(got->m_nColour, colour ? want->m_nColour : kDefaultColour);
    for (int k = 0; k < kEnvKinds; ++k) {
        for (int e = 0; e < kEnvelopesPerKind; ++e) {
            // Envelopes are compared as byte records, so the check covers whatever ToBytes writes,
            // for the envelopes MakeInstrument left alone as well as for those it set.
            uint8_t x[kEnvelopeRecordSize], y[kEnvelopeRecordSize];
            want->GetEnvelope(k, e)->ToBytes(x);
            got->GetEnvelope(k, e)->ToBytes(y);
            EXPECT_EQ(0, std::memcmp(x, y, sizeof x)) << k << "/" << e;
        }
    }
    // Fails when just one side has a synth, so the branch below may use both pointers after
    // testing one. The casts are unchecked and rely on both sides holding FakeSynth objects.
    ASSERT_EQ(got->GetSynth() != nullptr, want->GetSynth() != nullptr);
    if (want->GetSynth()) {
        auto* ws = static_cast<FakeSynth*>(want->GetSynth());
        auto* gs = static_cast<FakeSynth*>(got->GetSynth());
        EXPECT_EQ(gs->m_path, ws->m_path);
        for (int i = 0; i < FakeSynth::kParams; ++i) EXPECT_EQ(gs->params[i], ws->params[i]);
    }
    if (!samples) return;
    // Walks through every slot, so a sample that turns up in a slot saved empty fails just as a
    // lost one does.
    for (int i = 0; i < kInstrumentSampleSlots; ++i) {
        const Sample* ws = want->GetSample(i);
        if (!ws) {
            EXPECT_EQ(got->GetSample(i), nullptr) << i;
            continue;
        }
        SCOPED_TRACE(ws->GetName());
        ExpectSameSample(ws, got->GetSample(i), true);
    }
}

class RoundTripTest : public SongFileTest {
protected:
    // Builds the song that four of the tests share. Flags, indices and levels follow small
    // formulas of the slot number, so that a value stored under the wrong index tends to show.
    // Slots are used sparsely, patterns 0, 5 and 255 for instance, so that the slots between them
    // must come back empty.
    std::unique_ptr<Song> RichSong() {
        auto s = std::make_unique<Song>();
        s->SetTitle("Rich song");
        const char comments[] = "Line one\rLine two";
        // sizeof counts the closing zero, 18 bytes in all, so the copy is a complete C string. The
        // array is handed to the song and not freed here.
        char* c = new char[sizeof comments];
        std::memcpy(c, comments, sizeof comments);
        s->SetComments(c);
        s->SetInfo("made by the tests");
        s->SetBpm(140);
        s->SetTempo(4);
        s->SetNumChannels(12);
        // 7 leaves 1 when divided by 3, so positions divisible by 3 get pattern 5 and the others
        // pattern 0. The whole list is filled, not just the 37 positions of the song length,
        // because the test compares the whole list.
        for (int i = 0; i < kOrderListSize; ++i) s->SetPatternPosIndex(uint16_t(i), uint8_t((i * 7) % 3 == 0 ? 5 : 0));
        s->SetPatternPosLength(37);
        s->SetPatternPosRestart(3);
        for (int slot : {0, 5, 255}) {
            Pattern* p = new Pattern;
            p->SetNumRows(slot == 5 ? 100 : 64);
            for (int t = 0; t < 12; ++t) {
                // Track t starts at row t and goes on in steps of 3 + t: track 0 fills rows 0, 3,
                // 6 and track 2 fills rows 2, 7, 12. The cells between stay untouched, so the file
                // has to hold filled and empty cells side by side.
                for (int r = t; r < p->GetNumRows(); r += 3 + t) {
                    PatternCell* cell = p->GetCell(t, r);
                    cell->note = uint8_t((r + t) % 96);
                    if (r % 2) cell->instrument = uint8_t(t + 1);
                    if (r % 3) cell->volume = uint16_t(r % 129);
                    // The order of these lines matters: in rows divisible by 4 the volume command
                    // replaces the plain volume just set, and further down, in rows divisible by
                    // 11, note-off replaces the note.
                    if (r % 4 == 0) cell->volume = PatternCell::MakeVolumeCommand(3, 9);
                    if (r % 5) cell->effect = uint8_t(1 + r % 20);
                    // The product wraps at 256 in the 100-row pattern: row 99 gives 297, stored as
                    // 41.
                    if (r % 7) cell->param = uint8_t(r * 3);
                    if (r % 11 == 0) cell->note = kNoteOff;
                }
            }
            s->SetPattern(slot, p);
        }
        std::string synthPath = dir.file("synth.so");
        s->SetInstrument(0, MakeInstrument(0, ""));
        s->SetInstrument(7, MakeInstrument(7, synthPath));
        s->SetInstrument(127, MakeInstrument(127, ""));
        Sample* clone = new Sample;
        clone->SetName("clone");
        clone->SetVolume(64);
        // The clone goes into its slot first and is linked afterwards to sample 1 of instrument 0,
        // which must therefore be in the song already. The last two arguments of SetCloneLink
        // repeat that instrument and sample number.
        s->GetInstrument(7)->SetSample(3, clone, true);
        clone->SetCloneLink(s->GetInstrument(0)->GetSample(1), 0, 1);
        for (int slot : {0, 3, 9}) {
            auto* fx = new FakeEffect(dir.file("fx.so").c_str());
            fx->m_name = "Effect " + std::to_string(slot);
            // Slot 9 holds the disabled effect and slot 3 the muted one, so both flags are saved
            // in both states. The parameters start at 0.1 x (slot % 5), which is 0.0, 0.3 and 0.4
            // for slots 0, 3 and 9.
            fx->SetEnabled(slot != 9);
            fx->m_nOutputBus = uint8_t(slot + 1);
            fx->m_fVolume = 0.5f + 0.01f * float(slot);
            fx->m_fPan = 0.25f;
            fx->m_bMute = slot == 3;
            for (int i = 0; i < FakeEffect::kParams; ++i) fx->params[i] = 0.1f * float(i + slot % 5);
            s->SetLoadedEffect(slot, fx);
        }
        s->SetMasterVolume(0.66f);
        for (int g = 0; g < kSubGroups; ++g) {
            SubGroup* sg = s->GetSubGroup(g);
            sg->on = uint8_t(g % 2);
            sg->flag2 = uint8_t(g + 4);
            // These volumes go past 1 and must come back unchanged: sub-group 1 has 1.3.
            sg->volume = 0.3f + float(g);
            sg->pan = 0.1f * float(g);
            for (int k = 0; k < kSubGroupSends; ++k) {
                sg->sendOn[k] = uint8_t((g + k) % 2);
                sg->sendLevel[k] = 0.2f * float(k);
                sg->sendTarget[k] = uint8_t(9 - k);
            }
        }
        for (int r = 0; r < kEffectRoutes; ++r) {
            EffectRoute* route = s->GetEffectRoute(r);
            for (int k = 0; k < kRouteSends; ++k) {
                route->on[k] = uint8_t((r + k) % 2);
                // A send has no target when r + k is divisible by 3; otherwise the target counts
                // down from 9. Route 0 has none at k = 0 and target 8 at k = 1. The on flag
                // follows parity instead, so a send can be off with a target or on without one.
                route->target[k] = (r + k) % 3 == 0 ? kRouteNone : 9 - k;
                route->level[k] = 0.125f * float(k + r);
            }
        }
        for (int slot : {0, 127}) {
            auto* synth = new FakeSynth(synthPath.c_str());
            synth->m_name = "Synth " + std::to_string(slot);
            synth->params[1] = 0.5f;
            synth->params[2] = slot ? 1.0f : 0.0f;
            synth->m_bMute = slot == 0;
            synth->m_nOutputBus = 1;
            for (int i = 0; i < kInstrumentSends; ++i) synth->m_aSends[i] = {uint8_t(i % 3 == 0), 0.5f, uint8_t(15 - i)};
            synth->m_fPan = 0.25f;
            synth->m_fVolume = 0.8f;
            synth->m_bDirectOutput = slot == 0;
            // Evaluated as (g * slot) % 2: slot 0 gives zeros throughout, and slot 127, being odd,
            // gives 0, 1, 0, 1.
            for (int g = 0; g < kInstrumentSubGroups; ++g) synth->m_aSubGroupRoutes[g] = uint8_t(g * slot % 2);
            s->SetSynth(uint16_t(slot), synth);
        }
        return s;
    }
};

// Saves the rich song, loads it and compares the result mostly with the song still in memory, so a
// change to RichSong seldom needs one here. The title, info, tempo and similar fields are the
// exception: their numbers are repeated below.
TEST_F(RoundTripTest, EveryFieldComesBack) {
    std::unique_ptr<Song> song = RichSong();
    std::string path = dir.file("rich.ovm");
    ASSERT_EQ(SaveSong(*song, path), 0);
    LoadContext context;
    context.pluginFolder = dir.path();
    // Starts as true, so that the EXPECT_FALSE below also proves that LoadSong wrote to it.
    bool unknown = true;
    std::unique_ptr<Song> back = LoadSong(path, &context, &unknown);
    ASSERT_TRUE(back);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(context.count, 0u) << context.messages[0];

    EXPECT_STREQ(back->GetTitle(), "Rich song");
    EXPECT_STREQ(back->GetComments(), song->GetComments());
    EXPECT_STREQ(back->GetInfo(), "made by the tests");
    EXPECT_EQ(back->GetBpm(), 140u);
    EXPECT_EQ(back->GetTempo(), 4u);
    EXPECT_EQ(back->GetNumChannels(), 12);
    for (int i = 0; i < kOrderListSize; ++i) EXPECT_EQ(back->GetPatternPosIndex(i), song->GetPatternPosIndex(i));
    EXPECT_EQ(back->GetPatternPosLength(), 37u);
    EXPECT_EQ(back->GetPatternPosRestart(), 3u);
    for (int slot = 0; slot < kSongPatterns; ++slot) {
        const Pattern* want = song->GetPattern(slot);
        const Pattern* got = back->GetPattern(slot);
        // Presence must match first; after that, one null test on want covers both pointers.
        ASSERT_EQ(got != nullptr, want != nullptr) << slot;
        if (!want) continue;
        ASSERT_EQ(got->GetNumRows(), want->GetNumRows());
        // The loops take in the cells that RichSong left untouched. Six bytes a cell are compared,
        // enough for note, instrument, a two-byte volume, effect and parameter.
        for (int t = 0; t < kPatternTracks; ++t)
            for (int r = 0; r < want->GetNumRows(); ++r)
                ASSERT_EQ(0, std::memcmp(got->GetCell(t, r), want->GetCell(t, r), 6)) << slot << "/" << t << "/" << r;
    }
    for (int i = 0; i < kSongInstruments; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(back->GetInstrument(i) != nullptr, song->GetInstrument(i) != nullptr);
        if (song->GetInstrument(i)) ExpectSameInstrument(song->GetInstrument(i), back->GetInstrument(i), true);
    }
    for (int slot = 0; slot < kEffectSlots; ++slot) {
        auto* want = static_cast<FakeEffect*>(song->GetLoadedEffect(slot));
        auto* got = static_cast<FakeEffect*>(back->GetLoadedEffect(slot));
        ASSERT_EQ(got != nullptr, want != nullptr) << slot;
        if (!want) continue;
        EXPECT_EQ(got->m_path, want->m_path);
        EXPECT_EQ(got->m_name, want->m_name);
        EXPECT_EQ(got->m_bEnabled, want->m_bEnabled);
        EXPECT_EQ(got->m_nOutputBus, want->m_nOutputBus);
        EXPECT_EQ(got->m_fVolume, want->m_fVolume);
        EXPECT_EQ(got->m_fPan, want->m_fPan);
        EXPECT_EQ(got->m_bMute, want->m_bMute);
        for (int i = 0; i < FakeEffect::kParams; ++i) EXPECT_EQ(got->params[i], want->params[i]);
    }
    EXPECT_EQ(back->GetMasterVolume(), 0.66f);
    for (int g = 0; g < kSubGroups; ++g) {
        const SubGroup* a = song->GetSubGroup(g);
        const SubGroup* b = back->GetSubGroup(g);
        EXPECT_EQ(b->on, a->on);
        EXPECT_EQ(b->flag2, a->flag2);
        EXPECT_EQ(b->volume, a->volume);
        EXPECT_EQ(b->pan, a->pan);
        EXPECT_EQ(0, std::memcmp(b->sendOn, a->sendOn, sizeof a->sendOn));
        // memcmp on a float array asks for the same bits, with no tolerance.
        EXPECT_EQ(0, std::memcmp(b->sendLevel, a->sendLevel, sizeof a->sendLevel));
        EXPECT_EQ(0, std::memcmp(b->sendTarget, a->sendTarget, sizeof a->sendTarget));
    }
    for (int r = 0; r < kEffectRoutes; ++r) {
        const EffectRoute* a = song->GetEffectRoute(r);
        const EffectRoute* b = back->GetEffectRoute(r);
        EXPECT_EQ(0, std::memcmp(a->on, b->on, sizeof a->on));
        EXPECT_EQ(0, std::memcmp(a->target, b->target, sizeof a->target));
        EXPECT_EQ(0, std::memcmp(a->level, b->level, sizeof a->level));
    }
    for (int slot = 0; slot < kSongSynths; ++slot) {
        auto* want = static_cast<FakeSynth*>(song->GetSynth(slot));
        auto* got = static_cast<FakeSynth*>(back->GetSynth(slot));
        ASSERT_EQ(got != nullptr, want != nullptr) << slot;
        if (!want) continue;
        EXPECT_EQ(got->m_path, want->m_path);
        EXPECT_EQ(got->m_name, want->m_name);
        for (int i = 0; i < FakeSynth::kParams; ++i) EXPECT_EQ(got->params[i], want->params[i]);
        EXPECT_EQ(got->m_bMute, want->m_bMute);
        EXPECT_EQ(got->m_nOutputBus, want->m_nOutputBus);
        for (int i = 0; i < kInstrumentSends; ++i) {
            EXPECT_EQ(got->m_aSends[i].on, want->m_aSends[i].on);
            EXPECT_EQ(got->m_aSends[i].level, want->m_aSends[i].level);
            EXPECT_EQ(got->m_aSends[i].target, want->m_aSends[i].target);
        }
        EXPECT_EQ(got->m_fPan, want->m_fPan);
        EXPECT_EQ(got->m_fVolume, want->m_fVolume);
        EXPECT_EQ(got->m_bDirectOutput, want->m_bDirectOutput);
        EXPECT_EQ(0, std::memcmp(got->m_aSubGroupRoutes, want->m_aSubGroupRoutes, kInstrumentSubGroups));
    }

    // Saved again, the loaded song is a fixed point (only the off equaliser band's
    // unused values differ from the first file).
    std::vector<uint8_t> again = SaveBytes(*back);
    // The second save is compared with the third, not with the first: a value the loader corrects
    // may change once, but from then on loading and saving must change nothing.
    std::unique_ptr<Song> third = LoadBytes(again);
    ASSERT_TRUE(third);
    EXPECT_TRUE(SaveBytes(*third) == again);
}

// Checks which format the writer picks for each kind of values. The low half of the chunk id is
// the format: 1 for floats, 2 for 16-bit, 3 for 8-bit and 4 for compressed. The three instruments
// carry the same set of samples, and one matching chunk satisfies a lookup.
TEST_F(RoundTripTest, SampleFormatsFollowTheValues) {
    std::unique_ptr<Song> song = RichSong();
    std::vector<uint8_t> b = SaveBytes(*song);
    // Sample data chunks: id (1 << 16 | format), length, count.
    EXPECT_NE(FindChunk(b, 0x00010001u, 400), std::string::npos) << "fractions: floats";
    EXPECT_NE(FindChunk(b, 0x00010002u, 600), std::string::npos) << "16-bit exact (stereo, whole frames)";
    EXPECT_NE(FindChunk(b, 0x00010003u, 500), std::string::npos) << "8-bit exact: one byte a value";
    EXPECT_EQ(FindChunk(b, 0x00010004u, 400), std::string::npos);
    // The second argument asks for compression. Each of the four lengths must then have a chunk of
    // format 4, including the 64 values that go beyond 16 bits.
    std::vector<uint8_t> z = SaveBytes(*song, true);
    for (uint32_t count : {400u, 600u, 500u, 64u}) EXPECT_NE(FindChunk(z, 0x00010004u, count), std::string::npos) << count;
    EXPECT_EQ(FindChunk(z, 0x00010003u, 500), std::string::npos) << "compression takes 8-bit samples too";
}

// Saves and loads one band per case. Gain is held to -1 to 1, a NaN gain becomes 0, and a NaN or
// negative frequency becomes the default, while the on flag passes through. Bands that are off
// follow the same limits, as the case of -3 coming back as -1 shows.
TEST_F(RoundTripTest, EqualiserBandsComeBackHeldToTheirLimits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Taken from band 1 of a new instrument, the same band the cases use, so the test follows a
    // change of the default.
    const float defaultFrequency = Instrument().m_aEq[1].frequency;
    struct Case {
        const char* name;
        uint8_t on;
        float gain, frequency;
        float gainBack, frequencyBack;
    };
    const Case cases[] = {
        {"off band keeps its settings", 0, -0.4f, 700.0f, -0.4f, 700.0f},
        {"on band", 1, 0.25f, 3000.0f, 0.25f, 3000.0f},
        {"gain above the range", 1, 7.0f, 3000.0f, 1.0f, 3000.0f},
        {"gain below the range, off", 0, -3.0f, 3000.0f, -1.0f, 3000.0f},
        {"no number", 0, nan, nan, 0.0f, defaultFrequency},
        {"no frequency", 1, 0.5f, -20.0f, 0.5f, defaultFrequency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        auto* ins = new Instrument();
        // Mind the order: EqBand takes the frequency before the gain, while Case lists the gain
        // first.
        ins->m_aEq[1] = {c.on, c.frequency, c.gain};
        song.SetInstrument(0, ins);
        const std::string path = dir.file("eq.ovm");
        ASSERT_EQ(SaveSong(song, path), 0);
        std::unique_ptr<Song> back = LoadSong(path);
        ASSERT_TRUE(back && back->GetInstrument(0));
        const EqBand& band = back->GetInstrument(0)->m_aEq[1];
        EXPECT_EQ(band.on, c.on);
        // Equality works for the NaN case too, because the values expected back are ordinary
        // numbers; a NaN would compare unequal even to itself.
        EXPECT_EQ(band.gain, c.gainBack);
        EXPECT_EQ(band.frequency, c.frequencyBack);
    }
}

// With compression the sample values may change, but the rest of the instrument must not. The
// fields are therefore compared exactly, without samples, and the data of slots 0 to 2 by its
// signal-to-noise ratio.
TEST_F(RoundTripTest, CompressedSamplesComeBackWithinTolerance) {
    std::unique_ptr<Song> song = RichSong();
    std::string path = dir.file("ogg.ovm");
    ASSERT_EQ(SaveSong(*song, path, true), 0);
    std::unique_ptr<Song> back = LoadSong(path);
    ASSERT_TRUE(back);
    for (int i : {0, 7, 127}) {
        ExpectSameInstrument(song->GetInstrument(i), back->GetInstrument(i), true, false);
        for (int slot : {0, 1, 2}) {
            const Sample* a = song->GetInstrument(i)->GetSample(slot);
            const Sample* g = back->GetInstrument(i)->GetSample(slot);
            SCOPED_TRACE(a->GetName());
            ExpectSameSample(a, g, false);
            double sig = 0, err = 0;
            for (uint32_t k = 0; k < a->GetLength(); ++k) {
                // The loaded values are expected on a scale of 32767 instead of 32768, cut toward
                // zero: 16384 becomes 16383.5 and then 16383. Measuring against the unscaled
                // source would count that step as noise.
                double want = std::trunc(a->GetData()[k] * 32767.0 / 32768.0);
                sig += want * want;
                err += (want - g->GetData()[k]) * (want - g->GetData()[k]);
            }
            // Above 15 dB means that the error holds less than about 1/32 of the signal's energy.
            // The floor of 1e-9 avoids a division by zero when the values match exactly.
            EXPECT_GT(10 * std::log10(sig / std::max(err, 1e-9)), 15.0);
        }
        EXPECT_EQ(back->GetInstrument(i)->GetSample(9)->GetLength(), 0u);
    }
}

// Writes one instrument with a writer that has just saved a compressed song, then reads it back in
// two ways: through SongReader, with a full comparison, and through the importer, where an
// accepted probe and a non-null result are enough.
TEST_F(RoundTripTest, InstrumentFileKeepsTheInstrumentButNotItsColour) {
    std::unique_ptr<Instrument> ins(MakeInstrument(7, dir.file("synth.so")));
    std::string path = dir.file("one.ovi");
    SongWriter writer;
    // A compressing song save before does not make the instrument file compressed.
    std::unique_ptr<Song> song = RichSong();
    // The test opens this stream and also closes and deletes it after Save has returned.
    FileStream* s = FileOpen(dir.file("z.ovm").c_str(), "wb");
    uint8_t compress = 1;
    ASSERT_EQ(writer.Save(s, song.get(), &compress), 0);
    s->Close();
    delete s;
    ASSERT_EQ(writer.SaveInstrument(path.c_str(), ins.get()), 0u);
    std::vector<uint8_t> b = rivtest::ReadFileBytes(path);
    ASSERT_GE(b.size(), 9u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 9), "XOVLI0005");
    EXPECT_EQ(FindChunk(b, 0x00010004u, 400), std::string::npos);
    EXPECT_NE(FindChunk(b, 0x00010001u, 400), std::string::npos);
    EXPECT_EQ(b[9], 'I') << "the body starts with the name, no slot";

    SongReader reader(Setup());
    std::unique_ptr<Instrument> back(reader.LoadInstrumentFile(path.c_str()));
    // Passing false for the colour expects kDefaultColour, although MakeInstrument set another
    // value from the seed.
    ExpectSameInstrument(ins.get(), back.get(), false);

    NativeInstrumentImporter importer(Setup());
    EXPECT_TRUE(importer.Probe(path.c_str()));
    std::unique_ptr<Instrument> again(importer.Load(path.c_str()));
    EXPECT_NE(again, nullptr);
}

}  // namespace
