/*
 * Starts sample notes and MIDI notes on a fresh engine and checks the state they leave in
 * channels, voices and recorded events. Sample notes go through Note to a track channel, and
 * NewNoteAction then hands a channel that is still sounding or fading to the virtual pool before
 * the next note. The hand-over swaps channel pointers and copies no state, so the tests keep a
 * MixChannel pointer and look up where it now sits. MIDI notes go by route number to a port or to
 * a synth of the song. Voices hold raw pointers into the Block, which has to outlive each render.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixerTestUtil.h"
#include "engine/mixer/MixPitch.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/plugins/Synth.h"

using mixtest::Block;
using mixtest::MidiEvent;
using mixtest::RecordingMidi;

namespace {

// Both channel sets are created at their full size because the tests address tracks and virtual
// slots directly by index.
struct Engine {
    SndEngine e;
    float sends[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    Engine() {
        e.CreateTrackChannels(kMaxTrackChannels);
        e.CreateVirtualChannels(kMaxVirtualChannels);
    }
    MixChannel* track(int i) { return e.GetTrackChannel(i); }
    MixChannel* virt(int i) { return e.GetVirtualChannel(i); }
    // The loop offsets ls and le count values, not frames, and StartNote takes the loop end before
    // the loop start. Everything else is fixed, so the tests can expect literal numbers such as
    // volume 90, instrument 7 and note 52.
    void Note(int i, const Block& b, int32_t action = 0, uint8_t loopMode = 0, uint32_t ls = 0, uint32_t le = 0,
              const Instrument* instr = nullptr) {
        e.StartNote(i, b.data(), b.end(), b.at(le), b.at(ls), 90, loopMode, b.stereo ? 2 : 1, 7, 0x15, 50, 0.8f,
                    0.6f, 4, sends, 1, 900.0f, 0.4f, kFilterLpf, 52, -6, action, 0x5, instr);
    }
};

// Entry 2 is 0xFF, which makes SendController refuse that slot; each other slot k maps to
// controller 10 + k.
const uint8_t kMap[16] = {10, 11, 0xFF, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};

}  // namespace

TEST(NoteStart, FirstVoiceAndChannelSettings) {
    Engine en;
    Block b(std::vector<float>(200, 1.0f), false);
    Instrument instr;
    instr.m_aEq[0] = {1, 500.0f, 0.2f};
    instr.m_aEq[2] = {0, 9000.0f, -0.4f};
    en.e.SetSampleRate(48000);
    // The pan and the map entry are left over from before the note: the voice takes the whole part
    // of the pan, 77, while the map entry must go back to 0xFF.
    en.track(3)->m_voices[0].m_fTargetPan = 77.9f;
    en.track(3)->m_controllerMap[0] = 5;
    en.Note(3, b, 1, 1, 40, 120, &instr);
    MixChannel* ch = en.track(3);
    EXPECT_EQ(ch->m_bSounding, 1);
    // Only the target takes the note's volume; the current volume begins at 0.
    EXPECT_EQ(ch->m_fVolume, 0.0f);
    EXPECT_EQ(ch->m_fTargetVolume, 90.0f);
    EXPECT_EQ(ch->m_nSendMask, 0x15u);
    EXPECT_EQ(ch->m_nSubGroupMask, 0x5);
    EXPECT_EQ(ch->m_fOutGainL, 0.8f);
    EXPECT_EQ(ch->m_nOutputBus, 4);
    // The offset is the played note 52 less the 50 passed earlier in the StartNote call.
    EXPECT_EQ(ch->m_nNoteOffset, 2);
    EXPECT_EQ(ch->m_nInstrument, 7);
    EXPECT_EQ(ch->m_nLastInstrument, 7);
    EXPECT_EQ(ch->m_bNoteActive, 1);
    EXPECT_EQ(ch->m_bFilterOn, 1);
    EXPECT_EQ(ch->m_fCutoff, 900.0f);
    EXPECT_EQ(ch->m_pFilterR, ch->m_filtersR[kFilterLpf]);
    EXPECT_EQ(ch->m_sendLevel[7], 0.8f);
    EXPECT_EQ(ch->m_nNewNoteAction, 1);
    EXPECT_EQ(ch->m_controllerMap[0], 0xFF);
    EXPECT_EQ(ch->m_eq[0].m_bOn, 1);
    // An instrument gain is scaled by 25: 0.2 becomes 5 and -0.4 becomes -10. Band 2 gets its gain
    // even though it is switched off.
    EXPECT_EQ(ch->m_eq[0].m_left.m_fGain, 5.0f);
    EXPECT_EQ(ch->m_eq[0].m_right.m_fFrequency, 500.0f);
    EXPECT_EQ(ch->m_eq[0].m_right.m_fRate, 48000.0f);
    EXPECT_EQ(ch->m_eq[2].m_bOn, 0);
    EXPECT_EQ(ch->m_eq[2].m_left.m_fGain, -10.0f);
    const MixVoice& v = ch->m_voices[0];
    EXPECT_EQ(v.m_nPan, 77);
    EXPECT_EQ(v.m_pStart, b.data());
    EXPECT_EQ(v.m_pPos, b.data());
    EXPECT_EQ(v.m_pLoopStart, b.at(40));
    EXPECT_EQ(v.m_pLoopEnd, b.at(120));
    EXPECT_EQ(v.m_nNote, 52);
    EXPECT_EQ(v.m_nBaseFineTune, -6);
    EXPECT_EQ(v.m_nRampFrames, 128);
    EXPECT_EQ(v.m_fPeriod, LinearPeriod(52, -6));
    // The step depends on the output rate, so the expected value uses the 48000 that was set
    // before the note started.
    EXPECT_EQ(v.m_nStep, FrequencyToStep(PeriodToFrequency(LinearPeriod(52, -6)), 48000));
}

TEST(NoteStart, FiveLayersGiveFourVoices) {
    Engine en;
    Block b(std::vector<float>(50, 1.0f), false);
    en.Note(0, b);
    // Note already fills voice 0, so layers 1 to 3 take voices 1 to 3 and layer 4 finds no room.
    // It is dropped without replacing a voice: the last one still has note 40 + 3 and finetune 3.
    for (int layer = 1; layer < 5; ++layer)
        en.e.StartVoice(0, b.data(), b.end(), b.end(), b.data(), 0, 1, 40 + layer, int8_t(layer));
    EXPECT_EQ(en.track(0)->m_nVoices, 4);
    EXPECT_EQ(en.track(0)->m_voices[3].m_nNote, 43);
    EXPECT_EQ(en.track(0)->m_voices[3].m_nFineTune, 3);
}

TEST(NoteStart, LoopStartEqualToLoopEndPlaysOnceToIt) {
    Engine en;
    en.e.SetInterpolation(kInterpNone);
    Block b({1, 2, 3, 4, 5, 6, 7, 8}, false);
    en.Note(0, b, 0, 1, 5, 5);
    MixVoice& v = en.track(0)->m_voices[0];
    EXPECT_EQ(v.m_nLoopMode, 0);
    EXPECT_EQ(v.m_pEnd, b.at(5));
    // One sample frame per output frame at gain 1 and without a ramp makes the output equal the
    // sample values.
    v.m_nStep = kStepOne;
    v.m_fGainL = v.m_fGainR = 1.0f;
    v.m_nRampFrames = 0;
    std::vector<float> out(2 * 300);
    uint8_t fading[64] = {};
    en.e.RenderChannel(out.data(), en.track(0), 0, fading, 300);
    for (int f = 0; f < 5; ++f) EXPECT_EQ(out[2 * f], float(f + 1));
    // Value 6 lies at the new end, offset 5, and is held while the gain falls by 1/256 a frame, so
    // the first fade frame is 6 * 255/256 = 5.9765625. The 300 frames cover 5 played ones and the
    // whole fade.
    EXPECT_EQ(out[2 * 5], 6.0f * (1.0f - 1.0f / 256.0f));  // the fade holds at the (new) end
    EXPECT_EQ(en.track(0)->m_bSounding, 0);
}

TEST(NoteStart, NewNoteActionZeroSwapsWithTheSameVirtualSlot) {
    Engine en;
    Block b(std::vector<float>(100, 1.0f), false);
    en.Note(5, b, 0);
    MixChannel* playing = en.track(5);
    MixChannel* pooled = en.virt(5);
    pooled->m_bSounding = 1;  // whatever it holds
    // Track 5 and virtual slot 5 trade channels. The old note takes its cut fade along into the
    // pool, and the channel that arrives is cleared, so the next note starts on a silent one.
    en.e.NewNoteAction(5);
    EXPECT_EQ(en.virt(5), playing);
    EXPECT_EQ(en.track(5), pooled);
    EXPECT_EQ(playing->m_bSounding, 0);
    EXPECT_EQ(playing->m_voices[0].m_nFadeFrames, kCutFadeFrames);
    EXPECT_EQ(pooled->m_bSounding, 0);
    EXPECT_EQ(pooled->m_nInstrument, 0xFF);
    // Action 0 picks the slot by track number, so the round-robin index does not move.
    EXPECT_EQ(en.e.GetNextVirtualIndex(), 0);

    // A silent, not fading channel stays where it is.
    MixChannel* quiet = en.track(9);
    en.e.NewNoteAction(9);
    EXPECT_EQ(en.track(9), quiet);
    // A channel still in its cut fade is handed over too.
    en.Note(9, b, 0);
    // The cut clears m_bSounding at once, so the hand-over has to look at the remaining fade
    // frames as well; otherwise the next note would break the fade off.
    en.e.CutChannel(en.track(9));
    en.e.NewNoteAction(9);
    EXPECT_EQ(en.virt(9), quiet);
}

TEST(NoteStart, NewNoteActionOneUsesThePoolRoundRobin) {
    Engine en;
    Block b(std::vector<float>(100, 1.0f), false);
    std::vector<MixChannel*> handedOver;
    // The first pass finds the track silent and hands nothing over; passes 1 to 64 move notes 0 to
    // 63 into the pool. Entry n of handedOver is the channel that played note n.
    for (int n = 0; n < 65; ++n) {
        en.e.NewNoteAction(2);
        en.Note(2, b, 1);
        handedOver.push_back(en.track(2));
    }
    // Notes 0..63 went to virtual slots 0..63 in turn.
    en.e.NewNoteAction(2);
    for (int v = 0; v < 63; ++v) EXPECT_EQ(en.virt(v + 1), handedOver[v + 1]) << v;
    // After 64 hand-overs the index is back at 0, so note 64 displaces note 0 from slot 0 and
    // leaves the index at 1.
    EXPECT_EQ(en.virt(0), handedOver[64]);
    // The oldest note came back to the track and stopped without a fade.
    EXPECT_EQ(en.track(2), handedOver[0]);
    EXPECT_EQ(handedOver[0]->m_bSounding, 0);
    EXPECT_EQ(en.e.GetNextVirtualIndex(), 1);
    for (int v = 1; v < 64; ++v) EXPECT_EQ(en.virt(v)->m_voices[0].m_nFadeFrames, kCutFadeFrames);

    // A note whose volume envelope runs is released instead: the envelope fades it.
    Envelope env;
    env.SetEnabled(true);
    en.Note(7, b, 1);
    MixChannel* enveloped = en.track(7);
    enveloped->m_volumeEnv.Start(&env);
    enveloped->m_nFadeOut = 20;
    // With a running envelope the channel keeps sounding and gets no cut fade; its key is released
    // and m_nFadeOut goes from 20 to 200. It lands in slot 1, the next one in turn.
    en.e.NewNoteAction(7);
    EXPECT_EQ(en.virt(1), enveloped);
    EXPECT_EQ(enveloped->m_bSounding, 1);
    EXPECT_EQ(enveloped->m_bKeyReleased, 1);
    EXPECT_EQ(enveloped->m_nFadeOut, 200);
    EXPECT_EQ(enveloped->m_voices[0].m_nFadeFrames, 0u);
}

TEST(NoteStartMidi, CachedValuesAreSentOnce) {
    Engine en;
    auto* port = new RecordingMidi();
    en.e.SetMidiOutPort(3, port);
    en.e.TriggerMidiNote(0, 3, 60, 2, 100, 5, 9, 1000, kMap, 100, 64, 0x0102);
    // Program 261 reduces to 5, which is already cached, and volume, pan and bank are unchanged,
    // so only the note-on goes out. The cache belongs to the port and MIDI channel, which is why
    // it also serves a note from another track.
    en.e.TriggerMidiNote(1, 3, 62, 2, 90, 5 + 256, 9, 1001, kMap, 100, 64, 0x0102);
    const std::vector<MidiEvent> expect = {
        {"cc", 2, 32, 0x02, 1000}, {"cc", 2, 0, 0x01, 1000}, {"prog", 2, 5, 0, 1000}, {"cc", 2, 7, 100, 1000},
        {"cc", 2, 8, 64, 1000},    {"on", 60, 2, 100, 1000}, {"on", 62, 2, 90, 1001},
    };
    EXPECT_EQ(port->events, expect);
    EXPECT_EQ(en.e.GetMidiCache(3, 2, kMidiCacheProgram), 5);
    MixChannel* ch = en.track(0);
    EXPECT_EQ(ch->m_bMidiNoteOn, 1);
    EXPECT_EQ(ch->m_nRoute, 3);
    EXPECT_EQ(ch->m_nInstrument, 9);
    EXPECT_EQ(ch->m_controllerMap[1], 11);
}

TEST(NoteStartMidi, NoBankSelectForAnEmptyBankAndMaskedBytes) {
    Engine en;
    auto* port = new RecordingMidi();
    en.e.SetMidiOutPort(0, port);
    // Channel 18 and data above 127 from a damaged instrument stay within MIDI's ranges.
    en.e.TriggerMidiNote(0, 0, 200, 18, 255, 0x1FF, 1, 5, kMap, 0xFFFF, 0x1FF, 0x3FFFF);
    // The masks give channel 18 & 15 = 2, note 200 & 127 = 72, and 127 for velocity, program and
    // pan. The low 16 bits of bank 0x3FFFF are 0xFFFF, which means no bank, and a volume of 0xFFFF
    // is likewise not sent.
    const std::vector<MidiEvent> expect = {{"prog", 2, 0x7F, 0, 5}, {"cc", 2, 8, 0x7F, 5}, {"on", 72, 2, 0x7F, 5}};
    EXPECT_EQ(port->events, expect);
    EXPECT_EQ(en.e.GetMidiCache(0, 2, kMidiCacheBank), 0xFFFF);
}

TEST(NoteStartMidi, HeldNoteIsReleasedAndControllersFollowTheMap) {
    Engine en;
    auto* port = new RecordingMidi();
    en.e.SetMidiOutPort(1, port);
    EXPECT_FALSE(en.e.SendController(0, 0, 50, 7));  // no note held
    en.e.TriggerMidiNote(0, 1, 60, 0, 100, 0, 0, 10, kMap, 0xFFFF, 0xFFFF, 0xFFFF);
    en.e.TriggerMidiNote(0, 1, 64, 0, 100, 0, 0, 20, kMap, 0xFFFF, 0xFFFF, 0xFFFF);
    port->events.clear();
    EXPECT_FALSE(en.e.SendController(0, 16, 50, 30));  // k = 16: untouched
    EXPECT_FALSE(en.e.SendController(0, 2, 50, 30));   // map entry 0xFF
    // Slot 1 maps to controller 11, and the value goes out as 300 & 127 = 44.
    EXPECT_TRUE(en.e.SendController(0, 1, 300, 30));
    en.e.ChannelMidiNoteOff(0, 40);
    const std::vector<MidiEvent> expect = {{"cc", 0, 11, 300 & 0x7F, 30}, {"off", 64, 0, 0, 40}};
    EXPECT_EQ(port->events, expect);
    EXPECT_EQ(en.track(0)->m_bMidiNoteOn, 0);
    EXPECT_FALSE(en.e.SendController(0, 1, 5, 50));
    // Before the second note the first was released.
    Engine again;
    auto* p2 = new RecordingMidi();
    again.e.SetMidiOutPort(1, p2);
    again.e.TriggerMidiNote(0, 1, 60, 0, 100, 0, 0, 10, kMap, 0xFFFF, 0xFFFF, 0xFFFF);
    again.e.TriggerMidiNote(0, 1, 64, 0, 100, 0, 0, 20, kMap, 0xFFFF, 0xFFFF, 0xFFFF);
    // Events 0 and 1 are the program change and the first note-on, so the release at index 2 comes
    // before the second note-on.
    EXPECT_EQ(p2->events[2], (MidiEvent{"off", 60, 0, 0, 20}));
}

TEST(NoteStartMidi, MissingSinksChangeNothing) {
    Engine en;
    // Without a sink the trigger leaves before it touches the channel: the instrument stays 0 and
    // does not become 3.
    en.e.TriggerMidiNote(0, 4, 60, 0, 100, 0, 3, 10, kMap, 1, 1, 1);  // no port 4
    EXPECT_EQ(en.track(0)->m_bMidiNoteOn, 0);
    EXPECT_EQ(en.track(0)->m_nInstrument, 0);
    // The held note is faked by hand. No sink can take its note-off, so the flag stays set.
    en.track(0)->m_bMidiNoteOn = 1;
    en.track(0)->m_bNoteActive = 1;
    en.e.ChannelMidiNoteOff(0, 5);
    EXPECT_EQ(en.track(0)->m_bMidiNoteOn, 1);
    EXPECT_EQ(en.e.GetMidiSink(200), nullptr);  // no song
    EXPECT_EQ(en.e.GetMidiSink(-1), nullptr);
    EXPECT_EQ(en.e.GetMidiSink(256), nullptr);
}

namespace {
// One list keeps the order of both kinds of event: a note-on is stored as note * 1000 + velocity,
// so 60 at 100 is 60100, and a note-off as the negative note.
class RecordingSynth : public Synth {
public:
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void NoteOn(uint8_t note, uint8_t velocity, uint8_t) override { notes.push_back(note * 1000 + velocity); }
    void NoteOff(uint8_t note) override { notes.push_back(-int(note)); }
    std::vector<int> notes;
};
}  // namespace

TEST(NoteStartMidi, SongSynthRoutes) {
    Engine en;
    Song song;
    RecordingSynth synth;
    synth.m_midiSink.SetSynth(&synth);
    song.m_pSynths[5] = &synth;
    en.e.SetSong(&song);
    // Routes from 128 up address the song's synth slots, so 133 is slot 5.
    EXPECT_EQ(en.e.GetMidiSink(128 + 5), synth.GetMidiSink());
    EXPECT_EQ(en.e.GetMidiSink(128 + 6), nullptr);
    en.e.TriggerMidiNote(0, 128 + 6, 60, 0, 100, 0, 0, 1, kMap, 0xFFFF, 0xFFFF, 0xFFFF);  // empty slot
    en.e.TriggerMidiNote(0, 128 + 5, 60, 0, 100, 0, 0, 1, kMap, 0xFFFF, 0xFFFF, 0xFFFF);
    en.e.ChannelMidiNoteOff(0, 2);
    EXPECT_EQ(synth.notes, (std::vector<int>{60100, -60}));
    // The synth is declared after the song and is destroyed first, so the slot is emptied before
    // the song could be left with a dangling pointer.
    song.m_pSynths[5] = nullptr;
}

TEST(NoteStartMidi, HeldNoteStaysWithItsTrackAcrossAHandOver) {
    Engine en;
    auto* port = new RecordingMidi();
    en.e.SetMidiOutPort(0, port);
    Block b(std::vector<float>(100, 1.0f), false);
    for (int32_t action : {0, 1}) {
        port->events.clear();
        en.Note(1, b, action);
        en.e.TriggerMidiNote(1, 0, 60, 0, 100, 0, 0, 1, kMap, 0xFFFF, 0xFFFF, 0xFFFF);
        // The swap gives the track another channel, yet the held MIDI note must stay with the
        // track, or the note-off that follows would find nothing to release.
        en.e.NewNoteAction(1);  // the sample note moves to the pool
        en.e.ChannelMidiNoteOff(1, 2);
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // sent.
        ASSERT_FALSE(port->events.empty());
        EXPECT_EQ(port->events.back(), (MidiEvent{"off", 60, 0, 0, 2})) << action;
    }
}

TEST(NoteStartMidi, ResetAllReleasesHeldNotes) {
    Engine en;
    auto* port = new RecordingMidi();
    en.e.SetMidiOutPort(0, port);
    Block b(std::vector<float>(100, 1.0f), false);
    en.e.TriggerMidiNote(6, 0, 61, 3, 100, 0, 0, 1, kMap, 0xFFFF, 0xFFFF, 0xFFFF);
    en.Note(7, b);
    // One call has to end both kinds of note: the MIDI note held on track 6 and the sample note on
    // track 7.
    en.e.ResetAllChannels();
    EXPECT_EQ(port->events.back().kind, "off");
    EXPECT_EQ(port->events.back().a, 61);
    EXPECT_EQ(en.track(7)->m_bSounding, 0);
    EXPECT_EQ(en.track(6)->m_bMidiNoteOn, 0);
}

TEST(NoteStart, PlaysASongSampleWithinItsGuards) {
    // A model sample, as the note trigger hands it over, under every interpolation.
    for (int channels : {1, 2}) {
        Sample s;
        std::vector<float> values(64 * channels);
        // The values lie between -2000 and 2000. The cast to int comes before the subtraction,
        // which would wrap around in unsigned arithmetic.
        for (size_t i = 0; i < values.size(); ++i) values[i] = float(int(i * 977 % 4001) - 2000);
        s.SetData(values.data(), uint32_t(values.size()), channels, false);
        s.SetLoopType(2);
        s.SetLoopStart(0);
        s.SetLoopEnd(uint32_t(values.size()));
        s.FinishData();
        for (int32_t mode : {kInterpNone, kInterpLinear, kInterpCubic}) {
            Engine en;
            en.e.SetInterpolation(mode);
            const float* d = s.GetData();
            float sends[8] = {};
            // The ping-pong loop spans the whole sample, so interpolation reaches past both ends.
            // Note 95 with finetune 127 has period 1537, almost 16 times the sample's own rate, so
            // the voice turns often.
            en.e.StartNote(0, d, d + s.GetLength(), d + s.GetLoopEnd(), d + s.GetLoopStart(), 128, s.GetLoopType(),
                           uint8_t(s.GetChannels()), 0, 0, 60, 1, 1, 0, sends, 0, 0, 0.95f, 0, 95, 127, 0, 0,
                           nullptr);
            en.e.UpdateChannel(en.track(0));
            std::vector<float> out(2 * 1024);
            uint8_t fading[64] = {};
            for (int piece = 0; piece < 8; ++piece) {
                en.e.RenderChannel(out.data(), en.track(0), 0, fading, 1024);
                for (float x : out) ASSERT_TRUE(std::isfinite(x));
            }
            EXPECT_EQ(en.track(0)->m_bSounding, 1);
        }
    }
}
