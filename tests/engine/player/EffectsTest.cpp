// Per-tick traces of the effects at tempo 6: index 0 is the tick that
// processes row 0 (which holds C-4 and the effect), 1..5 are the effect ticks
// between rows, 6 is the tick of row 1 (empty unless the case says).
#include <gtest/gtest.h>

#include "PlayerHarness.h"

using namespace playertest;

namespace {

// The defaults describe an empty cell, so {} stands for a row without events and {C4, 1} for a
// plain note. The order of the fields matters because the cases fill them by position.
struct Row {
    uint8_t note = kNoteEmpty;
    uint8_t instrument = 0;
    uint16_t volume = kVolumeEmpty;
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct TraceCase {
    const char* name;
    Row row0;
    Row row1;
    std::vector<float> expected;   // period or note volume per tick
};

// The length of the expected list sets how long a case runs: 7 values end on the tick of row 1,
// and 13 also cover the five effect ticks after it and the tick of row 2.
std::vector<TickState> RunCase(Harness& h, const TraceCase& c, int ticks) {
    SetCell(h.song(), 0, 0, 0, c.row0.note, c.row0.instrument, c.row0.volume, c.row0.effect, c.row0.param);
    SetCell(h.song(), 0, 0, 1, c.row1.note, c.row1.instrument, c.row1.volume, c.row1.effect, c.row1.param);
    return h.Trace(0, ticks);
}

const uint16_t kVol64 = 64;

}  // namespace

TEST(EffectTrace, Periods) {
    // A higher pitch has a smaller period, and the four semitones from 4608 to 4352 make 64 each.
    // Slides run on the five ticks between rows: 203 adds 3 x 4 = 12 each time, so 4608 ends at
    // 4668. The fine forms act once on the row tick, so E13 shows 4596 from index 0.
    const TraceCase cases[] = {
        // 1xx: period - 4 x param on every effect tick; the row after keeps the pitch.
        {"porta up 104", {C4, 1, kVol64, 0x01, 0x04}, {}, {4608, 4592, 4576, 4560, 4544, 4528, 4528}},
        {"porta down 203", {C4, 1, kVol64, 0x02, 0x03}, {}, {4608, 4620, 4632, 4644, 4656, 4668, 4668}},
        // 1xx with 00 repeats the memory.
        {"porta memory", {C4, 1, kVol64, 0x01, 0x02}, {kNoteEmpty, 0, kVolumeEmpty, 0x01, 0x00},
         {4608, 4600, 4592, 4584, 4576, 4568, 4568, 4560, 4552, 4544, 4536, 4528, 4528}},
        // E1y / E2y: once, on the row.
        {"fine porta up E13", {C4, 1, kVol64, 0x0E, 0x13}, {}, {4596, 4596, 4596, 4596, 4596, 4596, 4596}},
        {"fine porta down E25", {C4, 1, kVol64, 0x0E, 0x25}, {}, {4628, 4628, 4628, 4628, 4628, 4628, 4628}},
        // 4xy speed 4 depth 8: (table[pos] x 8 >> 7) x 4 at pos 0, 4, 8, 12, 16; the
        // next row without vibrato goes back to the base period.
        {"vibrato 448", {C4, 1, kVol64, 0x04, 0x48}, {}, {4608, 4608, 4632, 4652, 4664, 4668, 4608}},
        // 400 continues: pos 20, 24, 28, then the sign flips at 32.
        {"vibrato continues", {C4, 1, kVol64, 0x04, 0x48}, {kNoteEmpty, 0, kVolumeEmpty, 0x04, 0x00},
         {4608, 4608, 4632, 4652, 4664, 4668, 4668, 4664, 4652, 4632, 4608, 4584, 4608}},
        // 0xy = 37: +7 (low nibble first), +3, base, +7, +3; the next row starts on the base.
        {"arpeggio 037", {C4, 1, kVol64, 0x00, 0x37}, {},
         {PeriodOf(48), PeriodOf(55), PeriodOf(51), PeriodOf(48), PeriodOf(55), PeriodOf(51), PeriodOf(48)}},
        // 3xx toward E-4 (4352) by 16 x 4 = 64 a tick, not past the target.
        {"tone porta 310", {C4, 1, kVol64}, {52, 0, kVolumeEmpty, 0x03, 0x10},
         {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4544, 4480, 4416, 4352, 4352, 4352}},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps the effect memory, the song cells and the sounding
        // notes of one case out of the next.
        Harness h;
        auto trace = RunCase(h, c, int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(trace[i].period, c.expected[i]) << "tick " << i;
    }
}

TEST(EffectTrace, NoteVolumes) {
    // Volume commands count in steps of 2: command 6 with 3 takes off 6 on each effect tick, from
    // 100 down to 70, and command 7 with 2 adds 4, up to 120.
    const uint16_t slideDown3 = PatternCell::MakeVolumeCommand(6, 3);
    const uint16_t slideUp2 = PatternCell::MakeVolumeCommand(7, 2);
    // Changes made on effect ticks remain on the next row. Even the last tremolo value of 126 is
    // still there at index 6, whereas vibrato drops back to its base period. EC0 leaves 64 at
    // index 0, because the cut first acts on the tick after the row. C90 asks for 0x90 = 144 and
    // is held at 128.
    const TraceCase cases[] = {
        // Axy: one nibble set moves the volume by 2 per unit on every effect tick.
        {"slide down A02", {C4, 1, kVol64, 0x0A, 0x02}, {}, {64, 60, 56, 52, 48, 44, 44}},
        {"slide up A20", {C4, 1, kVol64, 0x0A, 0x20}, {}, {64, 68, 72, 76, 80, 84, 84}},
        // A00 continues; A12 keeps the old memory and slides by it.
        {"A00 continues", {C4, 1, kVol64, 0x0A, 0x02}, {kNoteEmpty, 0, kVolumeEmpty, 0x0A, 0x00},
         {64, 60, 56, 52, 48, 44, 44, 40, 36, 32, 28, 24, 24}},
        {"A12 keeps memory", {C4, 1, kVol64, 0x0A, 0x20}, {kNoteEmpty, 0, kVolumeEmpty, 0x0A, 0x12},
         {64, 68, 72, 76, 80, 84, 84, 88, 92, 96, 100, 104, 104}},
        {"both nibbles slide nothing", {C4, 1, kVol64, 0x0A, 0x22}, {}, {64, 64, 64, 64, 64, 64, 64}},
        // 7xy speed 4 depth 8: base + (table[pos] x 8 >> 6) x 2.
        {"tremolo 748", {C4, 1, kVol64, 0x07, 0x48}, {}, {64, 64, 88, 108, 122, 126, 126}},
        // ECx: volume 0 from tick x on.
        {"note cut EC3", {C4, 1, kVol64, 0x0E, 0xC3}, {}, {64, 64, 64, 0, 0, 0, 0}},
        {"note cut EC0", {C4, 1, kVol64, 0x0E, 0xC0}, {}, {64, 0, 0, 0, 0, 0, 0}},
        {"fine volume up EA4", {C4, 1, kVol64, 0x0E, 0xA4}, {}, {72, 72, 72, 72, 72, 72, 72}},
        {"fine volume down EB4", {C4, 1, kVol64, 0x0E, 0xB4}, {}, {56, 56, 56, 56, 56, 56, 56}},
        {"set volume C40", {C4, 1, kVolumeEmpty, 0x0C, 0x40}, {}, {64, 64, 64, 64, 64, 64, 64}},
        {"set volume C90 held at 128", {C4, 1, kVolumeEmpty, 0x0C, 0x90}, {}, {128, 128, 128, 128, 128, 128, 128}},
        // Volume column: a note with a volume command starts at the sample's volume (100).
        {"volume column slide down", {C4, 1, slideDown3}, {}, {100, 94, 88, 82, 76, 70, 70}},
        {"volume column slide up", {C4, 1, slideUp2}, {}, {100, 104, 108, 112, 116, 120, 120}},
        {"volume column fine down", {C4, 1, PatternCell::MakeVolumeCommand(8, 5)}, {}, {90, 90, 90, 90, 90, 90, 90}},
        {"volume column fine up", {C4, 1, PatternCell::MakeVolumeCommand(9, 5)}, {}, {110, 110, 110, 110, 110, 110, 110}},
        {"volume column set", {C4, 1, 32}, {kNoteEmpty, 0, 48}, {32, 32, 32, 32, 32, 32, 48}},
        {"no volume: sample volume", {C4, 1}, {}, {100, 100, 100, 100, 100, 100, 100}},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto trace = RunCase(h, c, int(c.expected.size()));
        // The expected values are stored as float to share TraceCase with the periods. They are
        // whole numbers, so the conversion to int loses nothing.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(trace[i].noteVolume, int(c.expected[i])) << "tick " << i;
    }
}

TEST(EffectTrace, ChannelVolumeFollowsNoteVolume) {
    Harness h;
    SetCell(h.song(), 0, 0, 0, C4, 1, 64, 0x0A, 0x02);
    h.PlayToFirstRow();
    // This is the first effect tick: A02 takes 2 x 2 from 64, which gives the 60 checked below.
    h.player.Tick();
    // 60 x 64 x 65536 >> 22 = 60, taken over by the tick's channel update.
    EXPECT_EQ(h.track(0)->m_fTargetVolume, 60.0f);
    EXPECT_EQ(h.engine.GetChannelVolume(0), 60);
}

TEST(EffectTrace, TonePortaKeepsTheNoteAndCombinedPortaRestartsIt) {
    // The two effects get the same cells and must differ in one point: 3xx keeps the sounding
    // note, while a note next to 5xy starts anew.
    for (uint8_t effect : {uint8_t(0x03), uint8_t(0x05)}) {
        SCOPED_TRACE(int(effect));
        Harness h;
        SetCell(h.song(), 0, 0, 0, C4, 1, 64);
        SetCell(h.song(), 0, 0, 1, 52, 1, kVolumeEmpty, effect, 0x10);
        h.PlayToFirstRow();
        // The channel pointer serves as the identity of the note. Starting a note on a sounding
        // channel puts another MixChannel in its place, so an unchanged pointer means there was no
        // restart.
        MixChannel* before = h.track(0);
        for (int i = 0; i < 6; ++i) h.player.Tick();
        if (effect == 0x03) {
            EXPECT_EQ(h.track(0), before) << "tone portamento must not restart the note";
            // Six ticks end on the tick of row 1 itself. The slide begins one tick later, so the
            // period is still that of C-4.
            EXPECT_FLOAT_EQ(float(h.track(0)->m_voices[0].m_fPeriod), 4608.0f);
        } else {
            EXPECT_NE(h.track(0), before) << "the note of 5xy starts as a new note";
            EXPECT_FLOAT_EQ(float(h.track(0)->m_voices[0].m_fPeriod), PeriodOf(52));
        }
    }
}

TEST(EffectTrace, RetriggerAndNoteDelay) {
    struct Case {
        const char* name;
        uint8_t param;
        std::vector<int> triggers;     // ticks 0..6 at which a note started
    };
    // Retriggers fall on multiples of x within the row: E92 gives 2 and 4, and E95 gives 5 alone
    // because 10 is past the end. Tick 6 belongs to the next row, which is empty. ED8 waits for
    // tick 8, but the last tick of the row is 5.
    const Case cases[] = {
        {"E95 at tick 5 only", 0x95, {1, 0, 0, 0, 0, 1, 0}},
        {"E92 at ticks 2 and 4", 0x92, {1, 0, 1, 0, 1, 0, 0}},
        {"ED2 starts at tick 2", 0xD2, {0, 0, 1, 0, 0, 0, 0}},
        {"ED8 never starts", 0xD8, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        SetCell(h.song(), 0, 0, 0, C4, 1, 64, 0x0E, c.param);
        h.player.Play(0);
        // At tempo 6 the sixth tick after Play processes row 0. Running five by hand lets the test
        // note the silent channel before the first start; PlayToFirstRow would already be past it.
        for (int i = 0; i < 5; ++i) h.player.Tick();
        MixChannel* last = h.track(0);
        bool sounding = false;
        for (size_t i = 0; i < c.triggers.size(); ++i) {
            h.player.Tick();
            // A start swaps a sounding channel into the virtual pool, or makes a silent one sound.
            bool started = h.track(0) != last || (!sounding && h.track(0)->m_bSounding);
            EXPECT_EQ(started ? 1 : 0, c.triggers[i]) << "tick " << i;
            // Both values are renewed on every tick, so a start counts on the tick where it
            // happens and not again on the ones that follow.
            last = h.track(0);
            sounding = h.track(0)->m_bSounding != 0;
        }
    }
}

TEST(EffectTrace, PanningEffects) {
    struct Case {
        const char* name;
        uint16_t volume;
        uint8_t effect, param;
        float pan;
    };
    // 8xx takes its parameter as it is, 0x40 = 64, while the volume column has a single digit and
    // scales it: 5 x 16 = 80.
    const Case cases[] = {
        {"8xx sets the pan", kVolumeEmpty, 0x08, 0x40, 64.0f},
        {"volume column Cx sets x x 16", PatternCell::MakeVolumeCommand(0x0C, 5), 0, 0, 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        SetCell(h.song(), 0, 0, 0, C4, 1, c.volume, c.effect, c.param);
        h.PlayToFirstRow();
        EXPECT_EQ(h.track(0)->m_voices[0].m_fTargetPan, c.pan);
        // The envelope's base must agree with the voice's target pan, since the pan is kept in
        // both places.
        EXPECT_EQ(h.track(0)->m_panEnv[0].basePan, uint8_t(c.pan));
    }
}

TEST(EffectTrace, SampleOffsetUsesMemoryInFrames) {
    Harness h;
    SetCell(h.song(), 0, 0, 0, C4, 1, kVolumeEmpty, 0x09, 0x04);
    SetCell(h.song(), 0, 0, 1, C4, 1, kVolumeEmpty, 0x09, 0x00);
    h.PlayToFirstRow();
    const MixVoice& v = h.track(0)->m_voices[0];
    // The parameter counts blocks of 256: 4 x 256 = 1024 past the start of the sample.
    EXPECT_EQ(v.m_pPos - v.m_pStart, 1024);
    for (int i = 0; i < 6; ++i) h.player.Tick();
    // The voice is fetched again because the note on row 1 may sound on another MixChannel; v
    // would still refer to the one from row 0.
    const MixVoice& w = h.track(0)->m_voices[0];
    EXPECT_EQ(w.m_pPos - w.m_pStart, 1024) << "900 repeats the last offset";
}

TEST(EffectTrace, TempoAndBpm) {
    struct Case {
        uint8_t param;
        uint32_t tempo;
        uint32_t bpm;
        bool halt;
    };
    // Small parameters set the tempo and large ones the BPM: 0x03 changes the tempo to 3, and 0x96
    // = 150 changes the BPM. 0x7D = 125 equals the BPM already in force, so that case shows that
    // the tempo is left alone. 00 sets the tempo to 0 and halts.
    const Case cases[] = {{0x06, 6, 125, false}, {0x03, 3, 125, false}, {0x7D, 6, 125, false},
                          {0x96, 6, 150, false}, {0x00, 0, 125, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.param));
        Harness h;
        SetCell(h.song(), 0, 0, 0, C4, 1, kVolumeEmpty, 0x0F, c.param);
        h.player.Play(0);
        bool end = false;
        // The variable keeps the result of the sixth tick, the one that processes row 0. For F00
        // that tick must report the end.
        for (int i = 0; i < 6; ++i) end = h.player.Tick();
        EXPECT_EQ(h.song()->GetTempo(), c.tempo);
        EXPECT_EQ(h.song()->GetBpm(), c.bpm);
        EXPECT_EQ(end, c.halt);
    }
}

TEST(EffectTrace, HaltFreezesRowsWhileNotesSound) {
    Harness h;
    SetCell(h.song(), 0, 0, 0, C4, 1, kVolumeEmpty, 0x0F, 0x00);
    h.PlayToFirstRow();
    // The end is reported once, on the tick that reads F00. Later ticks return false, the row
    // stays at 0 and the held note goes on sounding.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(h.player.Tick());
    EXPECT_EQ(h.player.GetPlayPosRow(), 0);
    EXPECT_TRUE(h.player.IsPlaying());
    EXPECT_TRUE(h.player.IsTrackSounding(0));
}

TEST(EffectTrace, EffectSlotSwitch) {
    struct Case {
        uint8_t param;
        int slot;
        uint8_t before, after;
    };
    // The high digit selects the slot and the low digit switches it: 3 reaches slot 2, while A and
    // B reach slots 8 and 9. A 9 would lead to slot 8 by the first pattern but does nothing, and a
    // low digit of 2 changes nothing either. Each switching case starts from the opposite state so
    // that the change is visible.
    const Case cases[] = {{0x31, 2, 0, 1}, {0xA0, 8, 1, 0}, {0xB1, 9, 0, 1}, {0x91, 8, 0, 0}, {0x32, 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.param));
        Harness h;
        FakeEffect* fx = new FakeEffect();
        h.engine.SetEffect(c.slot, fx);
        fx->m_bEnabled = c.before;
        SetCell(h.song(), 0, 0, 0, kNoteEmpty, 0, kVolumeEmpty, 0x10, c.param);
        h.PlayToFirstRow();
        EXPECT_EQ(fx->m_bEnabled, c.after);
    }
}

TEST(EffectTrace, FilterEffects) {
    Harness h;
    SetCell(h.song(), 0, 0, 0, kNoteEmpty, 0, kVolumeEmpty, 0x12, 0xFF);
    SetCell(h.song(), 0, 1, 0, kNoteEmpty, 0, kVolumeEmpty, 0x13, 0xFF);
    // Cells count instruments from 1, so this 1 refers to slot 0 of the song. The number alone is
    // enough to pick the instrument; no note is needed.
    SetCell(h.song(), 0, 2, 0, kNoteEmpty, 1, kVolumeEmpty, 0x11, 0x01);
    h.PlayToFirstRow();
    // The highest parameter, 0xFF, must reach the top of each range: 10000 for the cutoff, and
    // just under 1 for the resonance.
    EXPECT_NEAR(h.track(0)->m_fCutoff, 10000.0f, 0.01f);
    EXPECT_NEAR(h.track(1)->m_fResonance, 0.9999f, 1e-6f);
    EXPECT_EQ(h.song()->GetInstrument(0)->m_filter.on, 1) << "11x switches the instrument's filter";
}

TEST(EffectTrace, NoteStartDelay) {
    struct Case {
        uint8_t note;
        uint32_t delay;
    };
    // tempo 6 x 128 x 882 / 255 = 2656 frames: half a row.
    const Case cases[] = {{C4, 2656}, {kNoteEmpty, 0}};
    for (const Case& c : cases) {
        Harness h;
        SetCell(h.song(), 0, 0, 0, C4, 1);
        // The empty case also leaves out the instrument, so nothing starts on row 1 and the voice
        // from row 0 keeps its delay of 0.
        SetCell(h.song(), 0, 0, 1, c.note, c.note == kNoteEmpty ? 0 : 1, kVolumeEmpty, 0x14, 0x80);
        h.PlayToFirstRow();
        for (int i = 0; i < 6; ++i) h.player.Tick();
        EXPECT_EQ(h.track(0)->m_voices[0].m_nStartDelay, c.delay);
    }
}

TEST(EffectTrace, InstrumentRemapAppliesToPatternEffectsOnly) {
    Harness h;
    Instrument* inst = h.song()->GetInstrument(0);
    inst->SetEffectMap(0x0A, 0x01);   // volume slide plays as portamento up
    SetCell(h.song(), 0, 0, 0, C4, 1, 64, 0x0A, 0x02);
    SetCell(h.song(), 0, 1, 0, C4, 1, 64, 0x15, 0x02);   // above 0x14: nothing, no remap read
    auto trace = h.Trace(0, 3);
    // 0A02 plays as 0102, so the first effect tick takes 2 x 4 = 8 from 4608. The volume must stay
    // at 64, because the remap replaces the slide and does not add to it.
    EXPECT_FLOAT_EQ(trace[1].period, 4600.0f);
    EXPECT_EQ(trace[1].noteVolume, 64);
    // Track 1 is read after all three ticks, so an effect that did act there would have moved the
    // period by now.
    EXPECT_FLOAT_EQ(h.State(1).period, 4608.0f);
}

TEST(EffectTrace, MidiControllerReplacesTheEffect) {
    Harness h;
    CountingMidi* port = new CountingMidi();
    h.engine.SetMidiOutPort(0, port);
    // A MIDI-only instrument: no sample, so no voice start clears the controller map.
    Instrument* inst = new Instrument();
    inst->ResetKeyMap();
    h.song()->SetInstrument(0, inst);
    inst->m_midi[kMidiOn] = 1;
    // The map is indexed by effect number. Entry 4 turns 4xy into controller 74, and the whole
    // parameter 0x48 is sent as its value.
    inst->m_midi[kMidiControllerMap + 4] = 74;
    SetCell(h.song(), 0, 0, 0, C4, 1, kVolumeEmpty, 0x04, 0x48);
    h.PlayToFirstRow();
    // Exactly one message is expected on the row tick. The effect itself must then read as 0, so
    // that it does not also run as vibrato on the following ticks.
    EXPECT_EQ(port->controllers, 1);
    EXPECT_EQ(port->lastController, 74);
    EXPECT_EQ(port->lastValue, 0x48);
    EXPECT_EQ(h.player.GetTickEffect(0), 0) << "no vibrato";
}

TEST(EffectTrace, DecimalParam) {
    // The hex digits are read as decimal ones: 0x25 gives 2 x 10 + 5 = 25. If either digit is
    // above 9 the value passes through unchanged, so 0x3A stays 58 and does not become 40.
    const std::pair<uint8_t, uint8_t> cases[] = {{0x25, 25}, {0x3A, 58}, {0x99, 99}, {0x00, 0}, {0xA1, 0xA1}};
    for (auto [in, out] : cases) EXPECT_EQ(DecimalParam(in), out) << int(in);
}
