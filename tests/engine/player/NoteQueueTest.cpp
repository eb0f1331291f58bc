// The keyboard note queue and note triggering.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "PlayerHarness.h"

using namespace playertest;

// A full queue must refuse a note without side effects. The rotation may advance only for accepted
// notes, otherwise a burst of dropped notes would leave gaps in the track order.
TEST(NoteQueue, ThirtyThirdNoteIsDroppedAndKeepsTheRotation) {
    Harness h;
    for (int i = 0; i < kNoteQueueSize; ++i) EXPECT_EQ(h.player.PlayNote(C4, 0, 100), i);
    EXPECT_EQ(h.player.PlayNote(C4, 0, 100), kNoteDropped);
    // Naming a track does not get round the limit, because both calls share one queue.
    EXPECT_EQ(h.player.PlayNoteOnTrack(C4, 0, 5, 100), kNoteDropped);
    EXPECT_EQ(h.player.GetQueuedNotes(), kNoteQueueSize);
    h.player.Tick();
    EXPECT_EQ(h.player.GetQueuedNotes(), 0);
    for (int t = 0; t < kNoteQueueSize; ++t) EXPECT_TRUE(h.player.IsTrackSounding(t)) << t;
    // Tracks 0 to 31 took the accepted notes, so the next one gets track 32. A result of 33 would
    // mean the dropped note had used up a turn.
    EXPECT_EQ(h.player.PlayNote(C4, 0, 100), kNoteQueueSize) << "the dropped note took no track";
}

TEST(NoteQueue, TracksRotateThroughAll64) {
    Harness h;
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(h.player.PlayNote(C4, 0, 100), i % kPlayerTracks);
        // Ticking after each 16 notes empties the queue before it can fill, so no note is dropped
        // and the returned track depends on the rotation alone. Note 63 gets track 63, note 64
        // wraps to track 0 and note 69 gets track 5.
        if (i % 16 == 15) h.player.Tick();
    }
}

TEST(NoteQueue, TrackOutsideTheTracksIsRefused) {
    Harness h;
    EXPECT_EQ(h.player.PlayNoteOnTrack(C4, 0, -1, 100), kNoteDropped);
    EXPECT_EQ(h.player.PlayNoteOnTrack(C4, 0, 64, 100), kNoteDropped);
    EXPECT_EQ(h.player.PlayNoteOnTrack(C4, 0, 63, 100), 63);
    // The two refused calls must not occupy a queue slot, so the count covers just the note on
    // track 63, the last valid track.
    EXPECT_EQ(h.player.GetQueuedNotes(), 1);
}

TEST(NoteQueue, QueuedNoteVolume) {
    struct Case {
        uint8_t volume;
        int32_t noteVolume;
    };
    // Volume 255 means "use the sample's own volume", which is 100 in the harness instrument.
    // Other values are taken literally: 128 is not held to the sample's 100, and 0 starts a silent
    // note instead of falling back to the default.
    for (const Case c : {Case{255, 100}, Case{64, 64}, Case{128, 128}, Case{0, 0}}) {
        Harness h;
        h.player.PlayNoteOnTrack(C4, 0, 2, c.volume);
        h.player.Tick();
        EXPECT_EQ(h.track(2)->m_nNoteVolume, c.noteVolume) << int(c.volume);
        EXPECT_EQ(h.track(2)->m_fTargetVolume, float(c.noteVolume));
    }
}

TEST(NoteQueue, BadInstrumentsAndNotesStartNothing) {
    Harness h;
    // The harness song has one instrument, index 0, so these three indexes name nothing. They aim
    // at track 0 and the bad key below at track 1, so a failure tells which check let a note
    // through.
    for (uint8_t instrument : {uint8_t(1), uint8_t(127), uint8_t(200)}) h.player.PlayNoteOnTrack(C4, instrument, 0, 100);
    h.player.PlayNoteOnTrack(96, 0, 1, 100);
    h.player.Tick();
    EXPECT_FALSE(h.player.IsTrackSounding(0));
    EXPECT_FALSE(h.player.IsTrackSounding(1));
}

// The voice note is key + transpose + the sample's relative note, held to 0..126: 48 - 12 + 3 =
// 39, while 90 + 10 + 27 = 127 is held at 126. With fixed pitch the key is replaced by 60, so keys
// 10 and 90 both give 60 + 2 + 1 = 63. The track still reports the key that was played.
TEST(NoteQueue, VoiceNotes) {
    struct Case {
        const char* name;
        uint8_t note;
        bool fixed;
        int32_t transpose;
        int8_t relative;
        int32_t voiceNote;
    };
    const Case cases[] = {
        {"plain", C4, false, 0, 0, 48},
        {"transposed", C4, false, -12, 3, 39},
        {"fixed pitch low key", 10, true, 2, 1, 63},
        {"fixed pitch high key", 90, true, 2, 1, 63},
        {"held at 126", 90, false, 10, 27, 126},
        {"held at 0", 5, false, -5, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        Instrument* inst = h.song()->GetInstrument(0);
        inst->m_aFixedPitch[c.note] = c.fixed;
        inst->m_nTranspose = c.transpose;
        inst->GetSample(0)->SetRelativeNote(c.relative);
        h.player.PlayNoteOnTrack(c.note, 0, 0, 100);
        h.player.Tick();
        EXPECT_EQ(h.track(0)->m_voices[0].m_nNote, c.voiceNote);
        EXPECT_EQ(h.player.GetTrackNote(0), c.note) << "the key played";
    }
}

// The filter LFO moves one step per triggered note, not with time, and its phase is kept in the
// instrument's filter from one note to the next. At rate 4 a cycle takes four notes, so the sine's
// fifth cutoff equals its first. The depth of 1000 swings the cutoff between 4000 and 6000 around
// 5000.
TEST(NoteQueue, FilterLfo) {
    struct Case {
        const char* name;
        uint32_t kind;
        float rate;
        std::vector<float> cutoffs;
    };
    const Case cases[] = {
        {"sine", 1, 4.0f, {4000, 5000, 6000, 5000, 4000}},
        {"square", 2, 4.0f, {4000, 4000, 6000, 6000, 4000}},
        {"rising saw", 3, 4.0f, {6000, 5500, 5000, 4500, 6000}},
        {"falling saw", 4, 4.0f, {6000, 4500, 5000, 5500, 4000}},
        {"none", 0, 4.0f, {5000, 5000, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        InstrumentFilter& f = h.song()->GetInstrument(0)->m_filter;
        f.on = 1;
        f.cutoff = 5000.0f;
        f.lfoDepth = 1000.0f;
        f.lfoKind = c.kind;
        f.lfoRate = c.rate;
        f.lfoPhase = 0.0f;
        for (float expected : c.cutoffs) {
            // TriggerNote starts the note at once, without the queue, so no tick is needed between
            // the steps.
            h.player.TriggerNote(0, C4, 100, 0, 0);
            EXPECT_NEAR(h.track(0)->m_fCutoff, expected, 1.0f);
        }
    }
}

TEST(NoteQueue, LfoStepEndsForAnyRateAndPhase) {
    const float rates[] = {0.0f, -3.0f, NAN, 1e-30f, 1e30f};
    // At 1e30 a float is too coarse for 360 to change it, so wrapping by repeated subtraction
    // would never finish. The phase must still come back into range.
    const float phases[] = {1e30f, -1e30f, NAN, 359.999f};
    for (float rate : rates) {
        for (float phase : phases) {
            Harness h;
            InstrumentFilter& f = h.song()->GetInstrument(0)->m_filter;
            f.lfoKind = 1;
            f.lfoRate = rate;
            f.lfoPhase = phase;
            h.player.TriggerNote(0, C4, 100, 0, 0);
            // Comparisons with NaN are false, so this also fails if a NaN rate or phase survives
            // the step.
            EXPECT_TRUE(f.lfoPhase >= 0.0f && f.lfoPhase < 360.0f) << rate << " " << phase;
        }
    }
}

TEST(NoteQueue, RandomLfoIsSeeded) {
    // Each run builds a fresh harness, which leaves the seed as the only difference between runs.
    auto run = [](uint32_t seed) {
        Harness h;
        h.player.SetRandomSeed(seed);
        InstrumentFilter& f = h.song()->GetInstrument(0)->m_filter;
        f.lfoKind = 5;
        f.lfoDepth = 1000.0f;
        std::vector<float> out;
        for (int i = 0; i < 8; ++i) {
            h.player.TriggerNote(0, C4, 100, 0, 0);
            out.push_back(h.track(0)->m_fCutoff);
            EXPECT_GE(out.back(), 4000.0f);
            EXPECT_LE(out.back(), 6000.0f);
        }
        return out;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(NoteQueue, LayersStartTheirVoices) {
    for (int layers : {1, 3, 4}) {
        Harness h;
        Instrument* inst = h.song()->GetInstrument(0);
        for (int k = 1; k < 4; ++k) {
            Sample* s = MakeSample(512);
            // Pannings of 40, 80 and 120 mark samples 1 to 3, so the check below can tell which
            // sample each extra voice plays.
            s->SetPanning(uint8_t(40 * k));
            inst->AddSample(s);
        }
        // The harness instrument maps its keys to sample 0. Without clearing that map, the voice
        // count would not depend on the zones added here alone.
        inst->ClearKeyMap();
        for (int k = 0; k < layers; ++k) inst->AddZoneSample(C4, k, 0, 127);
        h.player.TriggerNote(0, C4, 100, 0, 0);
        EXPECT_EQ(h.track(0)->m_nVoices, layers);
        for (int k = 1; k < layers; ++k) EXPECT_EQ(h.track(0)->m_voices[k].m_fTargetPan, 40.0f * k);
    }
}

TEST(NoteQueue, InstrumentWithoutNote) {
    Harness h;
    Instrument* second = MakeInstrument(50);
    h.song()->AddInstrument(second);
    // Instrument numbers in cells start at 1, with 0 for none, while GetTrackInstrument counts
    // from 0. At tempo 6 each loop of six ticks below moves on by one row.
    SetCell(h.song(), 0, 0, 0, 52, 1, 64);
    SetCell(h.song(), 0, 0, 1, kNoteEmpty, 2);   // another instrument: the key restarts with it
    SetCell(h.song(), 0, 0, 2, kNoteEmpty, 0, 20);
    SetCell(h.song(), 0, 0, 3, kNoteEmpty, 2);   // the same instrument: volume, fade and envelopes refresh
    h.PlayToFirstRow();
    EXPECT_EQ(h.player.GetTrackInstrument(0), 0);
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_EQ(h.player.GetTrackInstrument(0), 1);
    EXPECT_EQ(h.player.GetTrackNote(0), 52);
    EXPECT_EQ(h.track(0)->m_nNoteVolume, 50);
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_EQ(h.track(0)->m_nNoteVolume, 20);
    // Fade and key release are spoiled by hand so that the refresh on row 3 is visible. The
    // channel pointer is kept to show that the row leaves the same channel in place.
    h.track(0)->m_nFade = 1000;
    h.track(0)->m_bKeyReleased = 1;
    MixChannel* before = h.track(0);
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_EQ(h.track(0), before) << "no new note";
    EXPECT_EQ(h.track(0)->m_nNoteVolume, 50);
    EXPECT_EQ(h.track(0)->m_nFade, 65536);
    EXPECT_EQ(h.track(0)->m_bKeyReleased, 0);
    EXPECT_TRUE(h.player.IsTrackSounding(0));
}

TEST(NoteQueue, NoteWithoutInstrumentUsesTheLastOne) {
    Harness h;
    SetCell(h.song(), 0, 0, 0, C4, 1, 64);
    // This cell has neither instrument nor volume, so the track keeps 64 from row 0 instead of
    // returning to the sample's 100.
    SetCell(h.song(), 0, 0, 1, 60, 0);
    h.PlayToFirstRow();
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_EQ(h.player.GetTrackNote(0), 60);
    EXPECT_EQ(h.track(0)->m_nNoteVolume, 64) << "at the channel's note volume";
}

TEST(NoteQueue, MutedTrackStartsNothing) {
    Harness h;
    h.player.SetTrackMuted(1, true);
    SetCell(h.song(), 0, 1, 0, C4, 1);
    h.PlayToFirstRow();
    EXPECT_TRUE(h.player.IsTrackMuted(1));
    EXPECT_FALSE(h.player.IsTrackSounding(1));
}

TEST(NoteQueue, MidiRoutedNote) {
    Harness h;
    CountingMidi* port = new CountingMidi();
    h.engine.SetMidiOutPort(3, port);
    Instrument* inst = h.song()->GetInstrument(0);
    inst->m_midi[kMidiOn] = 1;
    inst->m_midi[kMidiPort] = 3;
    // The transpose is a signed value stored in a byte, so -2 goes through int8_t first. It adds
    // to the instrument's own transpose, giving 48 + 1 - 2 = 47 at the port.
    inst->m_midi[kMidiTranspose] = uint8_t(int8_t(-2));
    inst->m_nTranspose = 1;
    inst->GetSample(0)->SetVolume(120);
    // Volume 255 selects the sample's volume, so the velocity sent is 120.
    h.player.PlayNoteOnTrack(C4, 0, 0, 255);
    h.player.Tick();
    EXPECT_EQ(port->noteOns.load(), 1);
    EXPECT_EQ(port->lastNote, 48 + 1 - 2);
    EXPECT_EQ(port->lastVelocity, 120);
    EXPECT_TRUE(h.player.IsTrackSounding(0)) << "the sample plays as well";
    h.player.NoteOff(0, 0);
    EXPECT_EQ(port->noteOffs, 1);
}

// One thread plays notes while another ticks: every note is either started
// or reported as dropped.
TEST(NoteQueue, HandOverBetweenThreads) {
    Harness h;
    CountingMidi* port = new CountingMidi();
    h.engine.SetMidiOutPort(0, port);
    Instrument* inst = new Instrument();   // MIDI only: each start is one note-on
    inst->ResetKeyMap();
    inst->m_midi[kMidiOn] = 1;
    h.song()->SetInstrument(0, inst);

    std::atomic<bool> done{false};
    std::thread render([&] {
        while (!done.load()) h.player.Tick();
        // Notes may be queued between the loop's last tick and the moment done is seen. As done is
        // set after the last PlayNote, this extra tick starts whatever is left; without it the
        // counts could differ.
        h.player.Tick();
    });
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        // A full queue is a legal outcome here, so dropped notes are simply not counted. The
        // modulo keeps the keys within 0..95.
        if (h.player.PlayNote(uint8_t(i % 96), 0, 100) != kNoteDropped) ++accepted;
    }
    done = true;
    render.join();
    EXPECT_EQ(port->noteOns.load(), accepted);
    // Guards against an empty pass, where zero accepted notes would match zero note-ons.
    EXPECT_GT(accepted, 0);
}
