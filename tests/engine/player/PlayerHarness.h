#pragma once
// A headless player: songs built in code, a fake engine frame that runs the
// posted events as the engine tick does, and per-tick traces of rows and
// channel state.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/drivers/MidiOutDevice.h"
#include "engine/drivers/OutputDriver.h"
#include "engine/model/Song.h"
#include "engine/player/PlayerFrameLink.h"
#include "engine/player/SndPlayer.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

namespace playertest {

// Linear period of a note with finetune 0.
inline float PeriodOf(int note) { return float(7680 - note * 64); }

constexpr uint8_t C4 = 48;

// The engine frame's part of the audio tick, in a form tests drive by hand.
class FakeFrame : public EngineFrame {
public:
    explicit FakeFrame(SndPlayer* player) : m_player(player) {}
    int32_t Init(DriverKind driverKind, int32_t device, void*, FatalErrorHandler*, int32_t sampleRate,
                 OutputDriver*) override {
        initKind = driverKind;
        initDevice = device;
        if (failInit) return 1;
        SndEngine& e = m_player->GetEngine();
        e.SetSampleRate(sampleRate);
        e.CreateTrackChannels(kMaxTrackChannels);
        e.CreateVirtualChannels(kMaxVirtualChannels);
        for (int i = 0; i < kMaxTrackChannels; ++i) e.ResetTrackChannel(i);
        for (int i = 0; i < kMaxVirtualChannels; ++i) e.ResetVirtualChannel(i);
        return 0;
    }
    void Shutdown() override { ++shutdowns; }
    void PostEvent(const EngineEvent& event) override { events.push_back(event); }
    void SetRunning(bool on) override {
        calls.push_back(on ? "run" : "stop");
        running = on;
    }
    bool IsTickBusy() const override { return busy.load(); }
    bool HasPendingEvents() const override { return !events.empty(); }

    // Handles the posted events as the engine tick does, including those
    // posted while handling them.
    void Drain() {
        for (size_t i = 0; i < events.size(); ++i) {
            EngineEvent e = events[i];
            switch (e.kind) {
            case kEngineEventChannelOff: {
                MixChannel* ch = m_player->GetEngine().GetTrackChannel(int(e.track));
                m_player->ClearEnvelopeStates(ch);
                m_player->GetEngine().CutChannel(ch);
                break;
            }
            case kEngineEventPlay:
                m_player->Play(e.playFlags);
                break;
            case kEngineEventStop:
                m_player->Stop(e.keepSequencer, e.cutAll);
                break;
            default:
                break;
            }
        }
        events.clear();
    }

    DriverKind initKind{};   // none until Init runs
    int32_t initDevice = -1;
    bool failInit = false;
    int shutdowns = 0;
    bool running = false;
    std::vector<EngineEvent> events;
    std::vector<std::string> calls;
    std::atomic<bool> busy{false};

private:
    SndPlayer* m_player;
};

class FakeTimer : public AudioTimer {
public:
    bool Init(TimerClient*, uint32_t) override { return true; }
    void Start(uint32_t) override { running = true; }
    void Stop() override { running = false; }
    bool IsRunning() override { return running; }
    bool running = true;
};

class FakeDriver : public OutputDriver {
public:
    AudioTimer* GetTimer() override { return &timer; }
    bool IsHostSynced() override { return hostSynced; }
    FakeTimer timer;
    bool hostSynced = false;
};

// Counts notes and controllers sent to a MIDI port.
class CountingMidi : public MidiOutDevice {
public:
    int32_t Open(int32_t) override { return 0; }
    const char* GetName() override { return "counter"; }
    void NoteOn(uint8_t n, uint8_t, uint8_t v, uint32_t) override {
        ++noteOns;
        lastNote = n;
        lastVelocity = v;
    }
    void NoteOff(uint8_t, uint8_t, uint32_t) override { ++noteOffs; }
    void ProgramChange(uint8_t, uint8_t, uint32_t) override {}
    void Controller(uint8_t, uint8_t c, uint8_t v, uint32_t) override {
        ++controllers;
        lastController = c;
        lastValue = v;
    }
    void Flush(uint32_t) override {}
    uint32_t GetDelay() override { return 0; }
    void SetDelay(uint32_t) override {}
    uint32_t GetLastSendTime() override { return 0; }
    std::atomic<int> noteOns{0};
    int noteOffs = 0, controllers = 0, lastNote = -1, lastVelocity = -1, lastController = -1, lastValue = -1;
};

// An effect slot object that records what the player does to it.
class FakeEffect : public MultiFx {
public:
    explicit FakeEffect(std::vector<std::string>* log = nullptr, const char* name = "fx") : m_log(log), m_name(name) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return m_name.c_str(); }
    void SetEnabled(bool on) override {
        MultiFx::SetEnabled(on);
        if (m_log) m_log->push_back(m_name + (on ? " on" : " off"));
    }
    void Suspend() override {
        if (m_log) m_log->push_back(m_name + " suspend");
    }
    ~FakeEffect() override {
        if (m_log) m_log->push_back(m_name + " deleted");
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class FakeSynth : public Synth {
public:
    explicit FakeSynth(std::vector<std::string>* log) : m_log(log) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override {
        m_log->push_back("synth init");
        return 0;
    }
    void SetActive(bool on) override {
        Synth::SetActive(on);
        m_log->push_back(on ? "synth on" : "synth off");
    }

private:
    std::vector<std::string>* m_log;
};

// The render's side of the clock: frames are rendered in blocks and the
// sequencer ticks whenever a whole tick (its fraction dropped) has been played.
struct RenderClock {
    float position = 0.0f;
    int ticks = 0;
    void Render(SndPlayer& player, uint32_t frames) {
        while (frames > 0) {
            const float s = std::trunc(player.GetSamplesPerTick());
            uint32_t n = uint32_t(s - position);
            if (n > frames) n = frames;
            position += float(n);
            frames -= n;
            if (position >= s) {
                position -= s;
                player.Tick();
                ++ticks;
            }
        }
    }
};

// A mono sample of n values (looped forward over the whole sample when loop is set).
inline Sample* MakeSample(uint32_t n, uint8_t volume = 100, bool loop = true, int channels = 1) {
    Sample* s = new Sample();
    std::vector<float> v(n, 1000.0f);
    s->CopyData(v.data(), n, channels);
    s->SetVolume(volume);
    s->SetPanning(128);
    if (loop) {
        s->SetLoopType(kLoopForward);
        s->SetLoopStart(0);
        s->SetLoopEnd(n);
    }
    s->FinishData();
    return s;
}

// An instrument whose every key plays sample 0.
inline Instrument* MakeInstrument(uint8_t volume = 100, bool loop = true) {
    Instrument* inst = new Instrument();
    inst->AddSample(MakeSample(4096, volume, loop));
    inst->ResetKeyMap();
    inst->Validate();
    return inst;
}

// A song of one 64-row pattern, `channels` tracks, tempo 6, 125 BPM and one instrument.
inline Song* MakeSong(int channels = 4, int rows = 64) {
    Song* song = new Song();
    song->SetBpm(125);
    song->SetTempo(6);
    song->SetNumChannels(channels);
    uint8_t order[kOrderListSize] = {};
    song->SetPatternList(order);
    song->SetPatternPosLength(1);
    Pattern* p = new Pattern();
    p->SetNumRows(rows);
    song->AddPattern(p);
    song->AddInstrument(MakeInstrument());
    return song;
}

inline void SetCell(Song* song, int pattern, int track, int row, uint8_t note, uint8_t instrument,
                    uint16_t volume = kVolumeEmpty, uint8_t effect = 0, uint8_t param = 0) {
    PatternCell* c = song->GetPattern(pattern)->GetCell(track, row);
    ASSERT_NE(c, nullptr);
    c->note = note;
    c->instrument = instrument;
    c->volume = volume;
    c->effect = effect;
    c->param = param;
}

// One line of a trace: the state after a tick.
struct TickState {
    int row;
    int tick;
    float period;
    int noteVolume;
    int note;
};

// A player on the engine's own frame, without a device: 64 + 64 idle
// channels at rate and a song; its audio runs when a test renders.
struct FramedPlayer {
    SndPlayer player;
    PlayerFrameLink link{player};
    SndEngine& engine = player.GetEngine();

    explicit FramedPlayer(Song* song, int32_t rate = 44100) {
        engine.SetSampleRate(rate);
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        engine.ResetAllChannels();
        player.SetSampleRate(rate);
        player.SetSong(song);
    }
};

// A player with 64 + 64 idle channels and no frame (events run at once).
struct Harness {
    SndPlayer player;
    SndEngine& engine = player.GetEngine();

    explicit Harness(Song* song = nullptr) {
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        for (int i = 0; i < kMaxTrackChannels; ++i) engine.ResetTrackChannel(i);
        for (int i = 0; i < kMaxVirtualChannels; ++i) engine.ResetVirtualChannel(i);
        player.SetSong(song ? song : MakeSong());
    }
    Song* song() { return player.GetSong(); }
    MixChannel* track(int t) { return engine.GetTrackChannel(t); }

    // Plays from the start and runs ticks until row 0 has just been processed.
    void PlayToFirstRow(uint8_t flags = 0) {
        player.Play(flags);
        int tempo = int(song()->GetTempo());
        for (int i = 0; i < tempo; ++i) player.Tick();
    }

    TickState State(int t) {
        MixChannel* ch = track(t);
        return {player.GetPlayPosRow(), player.GetTick(), float(ch->m_voices[0].m_fPeriod), ch->m_nNoteVolume,
                ch->m_voices[0].m_nNote};
    }

    // Plays from the start, then returns the state of track t after each of
    // `ticks` ticks, beginning with the tick that processes row 0.
    std::vector<TickState> Trace(int t, int ticks) {
        PlayToFirstRow();
        std::vector<TickState> out{State(t)};
        for (int i = 1; i < ticks; ++i) {
            player.Tick();
            out.push_back(State(t));
        }
        return out;
    }

    // (list position, row) processed at each row tick over `ticks` ticks after the play.
    std::vector<std::pair<int, int>> RowLog(int ticks, uint8_t flags = 0) {
        std::vector<std::pair<int, int>> rows;
        player.Play(flags);
        for (int i = 0; i < ticks; ++i) {
            player.Tick();
            if (player.GetTick() == 0) rows.emplace_back(player.GetPatternListPos(), player.GetPlayPosRow());
        }
        return rows;
    }
};

}  // namespace playertest
