/*
 * Replaces the engine's driver, timer, player, effects and MIDI devices with objects whose inputs
 * a test sets as public fields and whose received calls it reads back. An engine opens a
 * FakeDriver, which hands the timer client on to its own FakeTimer; no thread runs there, so a
 * tick happens when the test calls the engine or that client. The tick then asks the driver for a
 * position, may call FakePlayer, and hands rendered frames to Write. Fields that script a result
 * must be set before the call that reads them, and counters passed by pointer must outlive the
 * object that bumps them.
 */
#pragma once
// Scripted stand-ins for what the engine frame drives: an output driver whose
// positions come from a script, a timer that only records, a player that
// counts ticks and records the requests it gets, and devices that record.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/drivers/CpuMeter.h"
#include "engine/drivers/MidiInDevice.h"
#include "engine/drivers/MidiOutDevice.h"
#include "engine/drivers/OutputDriver.h"
#include "engine/mixer/EnginePlayer.h"
#include "engine/mixer/FatalErrorHandler.h"
#include "engine/mixer/SndEngine.h"
#include "engine/plugins/MultiFx.h"

namespace enginefake {

class FakeTimer : public AudioTimer {
public:
    // Keeps the client without ever calling it, so the test decides when OnTimer runs.
    bool Init(TimerClient* c, uint32_t period) override {
        client = c;
        initPeriod = period;
        return true;
    }
    void Start(uint32_t period) override {
        // Logged even while running: a re-arm from inside a tick adds an entry, and a start the
        // engine held back adds none.
        starts.push_back(period);
        if (!running) running = true;
    }
    void Stop() override {
        ++stops;
        running = false;
    }
    bool IsRunning() override { return running; }

    TimerClient* client = nullptr;
    uint32_t initPeriod = 0;
    std::vector<uint32_t> starts;
    int stops = 0;
    bool running = false;
};

struct WriteRecord {
    int32_t frames;
    uint32_t offset;
    std::vector<float> bus0;
};

class FakeDriver : public OutputDriver {
public:
    explicit FakeDriver(uint32_t size = 65536) : bufferSize(size) {}
    ~FakeDriver() override {
        // Counting in the destructor lets a test tell one deletion from none or two. The default
        // null counts nothing.
        if (deleted) ++*deleted;
    }
    int32_t Open(void* window, int32_t m, int8_t device, int32_t* rate, TimerClient* c) override {
        (void)window, (void)device;
        mode = m;
        client = c;
        // This 10 lands in the timer's initPeriod, while the engine's own Start calls land in
        // starts.
        timer.Init(c, 10);
        // The rate goes in and comes back: with forceRate 0 the caller's value stays, with 96000
        // the caller finds 96000 after Open.
        if (rate && forceRate > 0) *rate = forceRate;
        ++opens;
        return openResult;
    }
    int32_t Write(float** buses, int32_t frames, uint32_t offset) override {
        WriteRecord w{frames, offset, {}};
        // Bus 0 is interleaved stereo, so 1024 frames copy 2048 floats. Without keepSamples the
        // record's bus0 stays empty.
        if (keepSamples) w.bus0.assign(buses[0], buses[0] + 2 * frames);
        writes.push_back(std::move(w));
        return frames;
    }
    void GetPosition(uint32_t* p) override {
        // Runs before the script is read, so the hook can still change the position for this very
        // call. Tests also use it to stall or fault in the middle of a tick.
        if (onPosition) onPosition();
        // With positions {1000, 30000} the first read gives 1000, the second 30000, and later ones
        // stay at 30000. If the queue is empty from the start, the position field set by the test
        // is returned.
        if (!positions.empty()) {
            position = positions.front();
            positions.pop_front();
        }
        *p = position;
    }
    uint32_t GetBufferSize() override { return bufferSize; }
    void Close() override { ++closes; }
    const char* GetName() override { return "Fake"; }
    AudioTimer* GetTimer() override { return &timer; }
    bool IsHostSynced() override { return hostSynced; }
    int32_t GetSampleRate() override { return hostRate; }
    float GetHostTempo() override { return hostTempo; }
    bool IsHostPlaying() override { return hostPlaying; }
    bool HasNewTimeInfo() override { return newTimeInfo; }
    double GetHostPpqPos() override { return ppq; }
    MidiInDevice* GetMidiInDevice() override { return ownMidiIn; }

    uint32_t bufferSize;
    uint32_t position = 0;
    std::deque<uint32_t> positions;   // taken one per GetPosition, then the last stays
    std::function<void()> onPosition;
    int32_t openResult = 1;
    int32_t forceRate = 0;
    int32_t mode = -1;
    int opens = 0, closes = 0;
    int* deleted = nullptr;
    bool keepSamples = false;
    TimerClient* client = nullptr;
    FakeTimer timer;
    std::vector<WriteRecord> writes;
    bool hostSynced = false;
    int32_t hostRate = 0;
    float hostTempo = 0.0f;
    bool hostPlaying = false;
    bool newTimeInfo = false;
    double ppq = 0.0;
    MidiInDevice* ownMidiIn = nullptr;
};

// A player that counts ticks; its tick may run a script of engine calls.
class FakePlayer : public EnginePlayer {
public:
    explicit FakePlayer(SndEngine& e) : engine(e) {}
    bool Tick() override {
        ++ticks;
        ++tickCounter;
        tickTimes.push_back(framesSeen);
        if (onTick) onTick(ticks);
        // Set after onTick, so a script that changes samplesPerTick there already decides the
        // length of this tick.
        engine.m_fSamplesPerTick = samplesPerTick;
        engine.UpdateAllChannels();
        // Ticks count from 1 and 0 means no end: with songEndAt 3 the third tick returns true and
        // the others false.
        return songEndAt != 0 && ticks == songEndAt;
    }
    float GetSamplesPerTick() const override { return engine.m_fSamplesPerTick; }
    void Play(uint8_t flags) override { log.push_back("play " + std::to_string(flags)); playing = true; }
    void Stop(uint8_t keep, uint32_t cut) override {
        log.push_back("stop " + std::to_string(keep) + " " + std::to_string(cut));
        playing = false;
        if (onStop) onStop();
    }
    // Logs the track index instead of the pointer. A channel that is not among the engine's track
    // channels leaves no entry.
    void ClearEnvelopeStates(MixChannel* channel) override {
        for (int i = 0; i < engine.GetTrackChannelCount(); ++i)
            if (engine.GetTrackChannel(i) == channel) log.push_back("clear " + std::to_string(i));
    }
    void SetSampleRate(int32_t rate) override {
        log.push_back("rate " + std::to_string(rate));
        // Passed on to the engine, so a rate change asked of the player takes effect there and is
        // not just logged.
        engine.SetSampleRate(rate);
    }
    float GetBpm() const override { return bpm; }
    void SetBpmFloat(float b) override {
        bpm = b;
        // The log cuts the tempo to a whole number (99.9 reads "bpm 99"), while bpm keeps the
        // exact value.
        log.push_back("bpm " + std::to_string(int(b)));
    }
    bool IsPlaying() const override { return playing; }
    // Unlike Play, this leaves playing as it is, so IsPlaying reports the old state after a posted
    // request. PostStop does the same.
    void PostPlay(uint8_t flags) override { log.push_back("postplay " + std::to_string(flags)); }
    void PostStop(uint8_t keep, uint32_t cut) override {
        log.push_back("poststop " + std::to_string(keep) + " " + std::to_string(cut));
    }
    void SeekTicks(int n) override {
        log.push_back("seek " + std::to_string(n));
        tickCount = uint32_t(n);
    }
    uint32_t GetTickCount() const override { return tickCount; }
    int32_t GetPlayPosRow() const override { return row; }
    float GetMasterVolume() const override { return masterVolume; }
    void UpdateNotifier() override { ++notifierUpdates; }

    SndEngine& engine;
    int ticks = 0;
    std::atomic<int> tickCounter{0};   // for a test thread watching the timer's ticks
    int songEndAt = 0;
    uint32_t framesSeen = 0;   // kept current by tests that want tick times
    std::vector<uint32_t> tickTimes;
    std::function<void(int)> onTick;
    std::function<void()> onStop;
    float samplesPerTick = 882.0f;
    std::vector<std::string> log;
    bool playing = false;
    float bpm = 125.0f;
    uint32_t tickCount = 0;
    int32_t row = 0;
    float masterVolume = 1.0f;
    int notifierUpdates = 0;
};

class RecordingHandler : public FatalErrorHandler {
public:
    void FatalErrorCallback(int32_t fromAudio) override { calls.push_back(fromAudio); }
    std::vector<int32_t> calls;
};

// An effect that records each Process call and may answer with a scripted tail.
class FakeEffect : public MultiFx {
public:
    struct Call {
        int32_t frames;
        int32_t mode;
        float first;   // first value of the input
    };
    FakeEffect(bool stereoIn, bool stereoOut) : m_in(stereoIn), m_out(stereoOut) { m_bEnabled = 1; }
    ~FakeEffect() override {
        if (deleted) ++*deleted;
    }
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override {
        ++unloads;
        return 0;
    }
    const char* GetPath() override { return "fake"; }
    bool IsStereoIn() override { return m_in; }
    bool IsStereoOut() override { return m_out; }
    int32_t Process(float* block, int32_t frames, int32_t mode) override {
        // The first input value is read before the code below can overwrite it, so the block must
        // hold at least one value.
        calls.push_back({frames, mode, block[0]});
        // Mode 1 overwrites the block, with the tail at the output's width or with zeros at the
        // input's width; other modes leave it alone. For 64 frames, mono in and stereo out, that
        // is 128 tail values or 64 zeros, so the block needs room for the wider one. The result is
        // 1 only when a tail was written.
        if (mode == 1 && tail != 0.0f) {
            const int32_t values = m_out ? 2 * frames : frames;
            for (int32_t i = 0; i < values; ++i) block[i] = tail;
            return 1;
        }
        if (mode == 1) {
            const int32_t values = m_in ? 2 * frames : frames;
            for (int32_t i = 0; i < values; ++i) block[i] = 0.0f;
        }
        return 0;
    }

    std::vector<Call> calls;
    float tail = 0.0f;   // non-zero: mode 1 fills the block with it and reports output
    int unloads = 0;
    int* deleted = nullptr;

private:
    bool m_in, m_out;
};

class CountingMidiOut : public MidiOutDevice {
public:
    // The given result comes back from Open unchanged; the MIDI test uses 1 for a port that fails
    // to open.
    explicit CountingMidiOut(int32_t openResult = 0) : m_open(openResult) {}
    int32_t Open(int32_t d) override {
        device = d;
        return m_open;
    }
    const char* GetName() override { return "counting"; }
    void NoteOn(uint8_t, uint8_t, uint8_t, uint32_t) override {}
    void NoteOff(uint8_t, uint8_t, uint32_t) override {}
    void ProgramChange(uint8_t, uint8_t, uint32_t) override {}
    void Controller(uint8_t, uint8_t, uint8_t, uint32_t) override {}
    void Flush(uint32_t) override { ++flushes; }
    uint32_t GetDelay() override { return 0; }
    void SetDelay(uint32_t) override {}
    uint32_t GetLastSendTime() override { return 0; }
    int32_t device = -1;
    int flushes = 0;

private:
    int32_t m_open;
};

class CountingMidiIn : public MidiInDevice {
public:
    int32_t Open(int32_t d) override {
        device = d;
        return 0;
    }
    const char* GetName() override { return "in"; }
    bool PopEvent(uint32_t*) override { return false; }
    uint32_t GetLastEventTime() override { return 0; }
    int32_t device = -1;
};

// A CPU meter that calibrates at once: its nanosecond clock moves a
// millisecond a read, its counter a microsecond's worth at 1 GHz.
inline CpuMeter* QuickCpuMeter() {
    // The counters are static and atomic, so readings keep rising across meters and threads. The
    // caller owns the returned meter.
    return new RdtscCpuMeter([]() -> uint64_t { static std::atomic<uint64_t> t{0}; return t += 1000; },
                             []() -> uint32_t { return 0; },
                             []() -> uint64_t { static std::atomic<uint64_t> ns{0}; return ns += 1000000; });
}

// Port counts of 0 keep the engine from making MIDI devices, whatever the machine has. The driver
// maker is not set here, so a test that hands Init no driver sets makers.driver itself.
inline EngineDeviceMakers QuietMakers() {
    EngineDeviceMakers m;
    m.cpuMeter = QuickCpuMeter;
    m.midiOutCount = []() -> uint32_t { return 0; };
    m.midiInCount = []() -> uint32_t { return 0; };
    return m;
}

}  // namespace enginefake
