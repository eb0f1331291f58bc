// The engine frame: Init with the output driver and the MIDI devices, the
// event list, the audio tick on the driver's timer inside the fault guard,
// starting and stopping the audio, and shutdown.
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Sync.h"
#include "engine/drivers/AsioDriver.h"
#include "engine/drivers/ClockDrivers.h"
#include "engine/drivers/CpuMeter.h"
#include "engine/drivers/DeviceDrivers.h"
#include "engine/drivers/MidiDevices.h"
#include "engine/mixer/EnginePlayer.h"
#include "engine/mixer/FatalErrorHandler.h"
#include "engine/mixer/SndEngine.h"
#include "engine/plugins/MultiFx.h"
#include "platform/fault/FaultGuard.h"
#include "platform/timer/Timer.h"

namespace {

// Set when the host sync had to seek.
std::atomic<uint8_t> g_hostResynced{0};

// OnTimer subtracts the time a tick took from this period before it restarts the timer.
constexpr uint32_t kTimerPeriodMs = 10;
constexpr uint32_t kFirstTickMs = 20;

}  // namespace

// Both DirectSound kinds share one class; Init tells them apart by the mode it passes to Open. The
// caller owns the result, and a null makes Init return 1.
OutputDriver* CreateOutputDriver(DriverKind kind) {
    switch (kind) {
    case DriverKind::DirectSoundPrimary:
    case DriverKind::DirectSoundSecondary:
        return new DirectSoundDriver();
    case DriverKind::NoSound:
        return new NoSoundDriver();
    case DriverKind::WaveOut:
        return new WaveOutDriver();
    case DriverKind::DiskWriter:
        return new DiskWriterDriver();
    case DriverKind::Asio:
        return new AsioDriver();
    default:
        return nullptr;
    }
}

// Reading and clearing are one atomic step, so a resync is handed to a single taker.
// IsHostResynced leaves the flag set. The flag is shared by all engines in the process.
bool SndEngine::TakeHostResynced() { return g_hostResynced.exchange(0) != 0; }
bool SndEngine::IsHostResynced() { return g_hostResynced.load() != 0; }

// The meter is created last in Init and gone after Shutdown, hence the null test.
void SndEngine::CpuBegin(int32_t slot) {
    if (m_pCpuMeter) m_pCpuMeter->Begin(slot);
}

void SndEngine::CpuEnd(int32_t slot) {
    if (m_pCpuMeter) m_pCpuMeter->End(slot);
}

// --- Init ---

int32_t SndEngine::Init(DriverKind driverKind, int32_t device, void* window, FatalErrorHandler* handler,
                        int32_t sampleRate, OutputDriver* adopted) {
    // One leftover is enough: an Init that failed early may have left just the event lock behind.
    if (m_pDriver || m_pEventLock || m_pCpuMeter) Shutdown();   // a second Init starts afresh
    m_hWindow = window;
    // Makes OnTimer restart the timer after each tick; cleared below for ASIO.
    m_bRearmTimer = 1;
    m_pEventLock = CreateSyncLock();
    m_pFatalHandler = handler;
    // Zero or a negative rate keeps the rate the engine already has.
    if (sampleRate > 0) m_nSampleRate = sampleRate;
    m_pCpuMeter = nullptr;
    m_bFirstTick = 1;

    // Driver.
    if (adopted) {
        // The engine takes ownership: Shutdown closes and deletes an adopted driver like one made
        // here.
        m_pDriver = adopted;
        int32_t rate = m_nSampleRate;
        m_pDriver->Open(window, 0, int8_t(device), &rate, &m_timerClient);
        m_nSampleRate = rate;
    } else {
        if (!IsDriverKind(driverKind)) {
            LogPrintf("* ERROR: unknown sound driver kind (%i)\n", int32_t(driverKind));
            return 1;
        }
        // A maker set in m_makers replaces the built-in factory; the CPU meter and the MIDI
        // devices follow the same pattern.
        m_pDriver = m_makers.driver ? m_makers.driver(driverKind) : CreateOutputDriver(driverKind);
        if (!m_pDriver) return 1;
        if (driverKind == DriverKind::Asio) m_bRearmTimer = 0;
        const int32_t mode = driverKind == DriverKind::DirectSoundSecondary ? 1 : 0;
        int32_t rate = m_nSampleRate;
        const int32_t opened = m_pDriver->Open(window, mode, int8_t(device), &rate, &m_timerClient);
        // Open gets the wanted rate by pointer and may change it, so the engine takes over
        // whatever comes back.
        m_nSampleRate = rate;
        // Zero means failure here, whereas the MIDI devices' Open returns zero for success.
        if (opened == 0) {
            LogPrintf("* ERROR: opening sound driver (%i)\n", int32_t(driverKind));
            return 1;
        }
    }

    CreateTrackChannels(kMaxTrackChannels);
    CreateVirtualChannels(kMaxVirtualChannels);
    // Comes after the driver is open, because opening may have changed the sample rate. Slots can
    // be empty.
    for (MultiFx* fx : m_pEffectSlots)
        if (fx) fx->TimingChanged();
    OpenMidiDevices();
    ResetAllChannels();

    m_pCpuMeter = m_makers.cpuMeter ? m_makers.cpuMeter() : CreateCpuMeter();
    if (m_pCpuMeter) m_pCpuMeter->Init(kCpuSlots);
    return 0;
}

// With a host-synced driver both device counts are taken as 0, so no system MIDI device is opened;
// a MIDI input supplied by the driver itself is still used.
void SndEngine::OpenMidiDevices() {
    const bool hostSynced = m_pDriver && m_pDriver->IsHostSynced();
    auto outCount = m_makers.midiOutCount ? m_makers.midiOutCount : GetMidiOutDeviceCount;
    auto makeOut = m_makers.midiOut ? m_makers.midiOut : CreateMidiOutDevice;
    auto inCount = m_makers.midiInCount ? m_makers.midiInCount : GetMidiInDeviceCount;
    auto makeIn = m_makers.midiIn ? m_makers.midiIn : CreateMidiInDevice;

    LogPrintf("\t- Starting MIDI OUT\n");
    const uint32_t outs = hostSynced ? 0 : outCount();
    for (uint32_t i = 0; i < outs && i < uint32_t(kMidiOutPorts); ++i) {
        MidiOutDevice* port = makeOut();
        if (!port) {
            LogPrintf("* ERROR: creating object MIDIOut (%i)\n", int(i));
        } else if (port->Open(int32_t(i)) != 0) {
            LogPrintf("* ERROR: Starting MIDIOut (%i)\n", int(i));
        } else {
            LogPrintf("\t\t- MIDIOut started (%i): %s\n", int(i), port->GetName() ? port->GetName() : "");
        }
        // The slot is set whatever happened, with null if creation failed, so port numbers stay
        // equal to device numbers.
        SetMidiOutPort(int(i), port);
    }

    LogPrintf("\t- Starting MIDI IN\n");
    uint32_t first = 0;
    // The driver's own input takes slot 0 and the loop below starts at 1, so system device 0 is
    // then left out.
    if (MidiInDevice* own = m_pDriver ? m_pDriver->GetMidiInDevice() : nullptr) {
        SetMidiInDevice(0, nullptr);
        m_pMidiIn[0] = own;
        m_bMidiIn0FromDriver = 1;
        own->Open(0);
        first = 1;
    }
    const uint32_t ins = hostSynced ? 0 : inCount();
    for (uint32_t i = first; i < ins && i < uint32_t(kMidiInDevices); ++i) {
        MidiInDevice* dev = makeIn();
        if (!dev) {
            LogPrintf("* ERROR: creating object MIDI In (%i)\n", int(i));
        } else if (dev->Open(int32_t(i)) != 0) {
            LogPrintf("* ERROR: Starting MIDI In (%i)\n", int(i));
        } else {
            LogPrintf("\t\t- MIDIIn started(%i): %s\n", int(i), dev->GetName() ? dev->GetName() : "");
        }
        SetMidiInDevice(int(i), dev);
    }
}

// --- event list ---

void SndEngine::PostEvent(const EngineEvent& event) {
    SyncLockGuard guard(m_pEventLock);
    m_events.push_back(event);
}

// Events stay in the list until the whole drain is over.
size_t SndEngine::GetPendingEventCount() const {
    SyncLockGuard guard(m_pEventLock);
    return m_events.size();
}

void SndEngine::HandleEvent(const EngineEvent& event) {
    switch (event.kind) {
    case kEngineEventChannelOff: {
        // The range test comes first, so a track number outside the table is ignored.
        MixChannel* ch = event.track < uint32_t(kMaxTrackChannels) ? GetTrackChannel(int(event.track)) : nullptr;
        if (!ch) break;
        if (m_pPlayer) m_pPlayer->ClearEnvelopeStates(ch);
        CutChannel(ch);
        break;
    }
    // Without a player, play and stop events are dropped, as DrainEvents clears the list
    // regardless.
    case kEngineEventPlay:
        if (m_pPlayer) m_pPlayer->Play(event.playFlags);
        break;
    case kEngineEventStop:
        if (m_pPlayer) m_pPlayer->Stop(event.keepSequencer, event.cutAll);
        break;
    default:
        break;
    }
}

void SndEngine::DrainEvents() {
    SyncLockGuard guard(m_pEventLock);
    // Indexed, so entries appended while draining (the player's stop posts
    // channel-off events) are handled in this same pass.
    for (size_t i = 0; i < m_events.size(); ++i) {
        // A copy, not a reference: an event posted during handling can make the vector reallocate.
        const EngineEvent event = m_events[i];
        HandleEvent(event);
    }
    m_events.clear();
}

// --- the audio tick ---

void SndEngine::HostSync() {
    if (!m_pPlayer) return;
    const float hostTempo = m_pDriver->GetHostTempo();
    // A tempo of 0 or less is ignored, and an unchanged one is not set again.
    if (hostTempo > 0.0f && hostTempo != m_pPlayer->GetBpm()) m_pPlayer->SetBpmFloat(hostTempo);

    // Follows the host's transport: the player is started at the host's tick or stopped when the
    // two disagree, and left alone when they agree.
    const bool hostPlaying = m_pDriver->IsHostPlaying();
    if (hostPlaying && !m_pPlayer->IsPlaying()) {
        m_pPlayer->PostPlay(0);
        int32_t tick = 0;
        GetHostPosition(&tick, nullptr, nullptr);
        m_pPlayer->SeekTicks(tick);
        LogPrintf("Syncronized Ticks\n");
    } else if (!hostPlaying && m_pPlayer->IsPlaying()) {
        m_pPlayer->PostStop(0, 0);
    }

    int32_t t = 0, row = 0;
    float fraction = 0.0f;
    if (!m_pPlayer->IsPlaying() || !GetHostPosition(&t, &fraction, &row)) return;
    const int32_t playerRow = m_pPlayer->GetPlayPosRow();
    // The host's row is reduced to a 64-row pattern, so row 70 compares as 6. A mismatch is logged
    // and corrects nothing.
    if (row % 64 != playerRow) LogPrintf("Lineaactual erronea actualpatron(%i) actualSync(%i)\n", playerRow, row % 64);
    const int64_t P = int64_t(m_pPlayer->GetTickCount());
    const float spt = SamplesPerTick();
    // Whole samples per tick. The bounds keep the integer conversion defined; a value outside
    // them, or NaN, gives 0.
    const float s = spt > 0.0f && spt < 4294967040.0f ? float(int64_t(spt)) : 0.0f;
    // The host's place inside the tick in whole samples: fraction 0.5 with 882 samples per tick
    // gives 441.
    const float f = float(int64_t(fraction * s));
    LogPrintf("TimeValid: TickHost(%i)(%i) TickOrvel(%i)(%i)", t, int(f), int(P), int(m_fTickPos));
    // One tick of difference is absorbed by moving the place within the tick; more needs a seek.
    // With the player at 100, host ticks 99 to 101 are adjusted here, while 98 or 102 seeks and
    // sets the resync flag.
    if (int64_t(t) == P) {
        LogPrintf(m_fTickPos == f ? " Perfect" : " OK");
        m_fTickPos = f;
    } else if (int64_t(t) == P + 1) {
        m_fTickPos = s;   // the player's next tick falls due at once
        LogPrintf(" Tick anterior");
    } else if (int64_t(t) + 1 == P) {
        // The host is one tick behind, so the player's current tick starts over.
        m_fTickPos = 0.0f;
        LogPrintf(" Tick siguiente");
    } else {
        m_pPlayer->SeekTicks(t);
        g_hostResynced.store(1);
        LogPrintf(" (Not Sync): Setting current tick to sincronice");
    }
    LogPrintf("\n");
}

void SndEngine::Tick() {
    m_bTickBusy.store(1, std::memory_order_release);
    // Runs before the driver test, so events are handled even without a driver.
    DrainEvents();
    if (!m_pDriver) {
        m_bTickBusy.store(0, std::memory_order_release);
        return;
    }
    const bool hostSynced = m_pDriver->IsHostSynced();
    if (hostSynced) {
        const int32_t hostRate = m_pDriver->GetSampleRate();
        // The change goes through the player if there is one, otherwise straight to the engine.
        if (hostRate > 0 && hostRate != m_nSampleRate) {
            if (m_pPlayer)
                m_pPlayer->SetSampleRate(hostRate);
            else
                SetSampleRate(hostRate);
        }
    }
    CpuBegin(6);   // ended when the render begins

    const uint32_t size = m_pDriver->GetBufferSize();
    // Preset to the last position, so a driver that leaves it untouched yields 0 bytes.
    uint32_t pos = m_nLastWritePos;
    m_pDriver->GetPosition(&pos);
    m_nDevicePos = pos;
    uint32_t bytes = 0;
    // Distance the device moved round its circular buffer. With size 4000, last position 3800 and
    // new position 200, it is 200 + 4000 - 3800 = 400 bytes.
    if (pos > m_nLastWritePos)
        bytes = pos - m_nLastWritePos;
    else if (pos < m_nLastWritePos)
        bytes = pos + size - m_nLastWritePos;
    // StartTimer has just set the last position to the device's, so the first tick uses an amount
    // derived from the sample rate instead of a measured distance.
    if (m_bFirstTick) bytes = uint32_t(int64_t(m_nSampleRate) * kFirstTickMs / 1000);
    if (bytes >= size) bytes = size;
    m_nBytesToRender = bytes;
    if (hostSynced) HostSync();

    // A frame counts as four bytes; a partial one is cut off so the loop ends at exactly 0.
    bytes &= ~3u;
    while (bytes > 0) {
        const uint32_t chunk = (bytes < kTickChunkBytes ? bytes : kTickChunkBytes) & ~3u;
        Render(chunk / 4);
        CpuBegin(5);
        m_pDriver->Write(m_outBus, int32_t(chunk / 4), m_nLastWritePos);
        CpuEnd(5);
        m_nLastWritePos += chunk;
        bytes -= chunk;
    }

    if (m_pCpuMeter) m_pCpuMeter->Update();
    // The loop advanced this without wrapping. Going back to the position read at the start of the
    // tick makes the next tick also count what the device played during rendering.
    m_nLastWritePos = m_nDevicePos;
    m_bFirstTick = 0;
    if (m_pPlayer) m_pPlayer->UpdateNotifier();
    m_bTickBusy.store(0, std::memory_order_release);
}

void EngineTimerClient::OnTimer() {
    SndEngine* engine = m_pEngine;
    // A periodic timer fires on after a faulted tick: the song and the plug-in
    // are the backup's now.
    if (!engine || engine->m_bTickFaulted.load(std::memory_order_acquire)) return;
    const uint32_t t0 = plat::TimeGetTime();
    plat::FaultInfo info;
    const bool ran = plat::RunGuarded([](void* e) { static_cast<SndEngine*>(e)->Tick(); }, engine, &info);
    const uint32_t t1 = plat::TimeGetTime();
    if (!ran) {
        // The tick was abandoned where it faulted; only the backup is left to do.
        engine->m_bTickFaulted.store(1, std::memory_order_release);
        engine->m_bTickBusy.store(0, std::memory_order_release);
        if (engine->m_pFatalHandler) engine->m_pFatalHandler->FatalErrorCallback(1);
        return;
    }
    if (!engine->m_bRearmTimer) return;
    AudioTimer* timer = engine->GetTimer();
    if (!timer) return;
    // The signed difference is minus the tick's duration and stays right when the millisecond
    // clock wraps. A 3 ms tick gives 10 - 3 = 7; a 15 ms tick gives -5, raised to 1.
    int64_t next = int64_t(kTimerPeriodMs) + int64_t(int32_t(t0 - t1));
    if (next < 1) next = 1;
    timer->Start(uint32_t(next));
}

// --- starting and stopping ---

int32_t SndEngine::StartTimer() {
    AudioTimer* timer = GetTimer();
    if (!timer || timer->IsRunning()) return 0;
    m_bTickFaulted.store(0, std::memory_order_release);
    m_bFirstTick = 1;
    uint32_t pos = 0;
    m_pDriver->GetPosition(&pos);
    m_nDevicePos = pos;
    m_nLastWritePos = pos;
    LogPrintf("* Creating timer\n");
    timer->Start(kTimerPeriodMs);
    return 0;
}

void SndEngine::SetRunning(bool on) {
    if (on) {
        // StartTimer sets the first-tick flag before the timer runs; setting it
        // afterwards would race with (and could repeat) the first tick.
        StartTimer();
        return;
    }
    if (AudioTimer* timer = GetTimer()) {
        // Stopped before the silence is written, so that a later tick does not put sound over it.
        timer->Stop();
        WriteSilence();
    }
    m_bFirstTick = 1;
}

// Overwrites one full device buffer: 4096 bytes are 1024 frames, so 2048 floats for left and
// right.
void SndEngine::WriteSilence() {
    if (!m_pDriver) return;
    const uint32_t frames = m_pDriver->GetBufferSize() / 4;
    if (frames == 0) return;
    // Every driver only reads the buses, so one zeroed buffer serves all 16.
    std::vector<float> zeros(size_t(frames) * 2, 0.0f);
    float* buses[OutputDriver::kBuses];
    for (float*& b : buses) b = zeros.data();
    m_pDriver->Write(buses, int32_t(frames), m_nLastWritePos);
}

// The order matters: the timer stops before the channels and effects its tick uses are deleted,
// and the MIDI slots are emptied before the driver is deleted, since slot 0 may hold the driver's
// own device. Pointers are nulled, so a repeated call finds nothing to delete twice.
void SndEngine::Shutdown() {
    if (AudioTimer* timer = GetTimer()) {
        timer->Stop();
        WriteSilence();
    }
    m_bFirstTick = 1;
    if (m_pDriver) m_pDriver->Close();
    DeleteAllChannels();
    for (MultiFx*& fx : m_pEffectSlots) {
        if (!fx) continue;
        fx->Unload();
        delete fx;
        fx = nullptr;
    }
    for (int i = 0; i < kMidiOutPorts; ++i) SetMidiOutPort(i, nullptr);
    for (int i = 0; i < kMidiInDevices; ++i) SetMidiInDevice(i, nullptr);
    delete m_pDriver;
    m_pDriver = nullptr;
    delete m_pCpuMeter;
    m_pCpuMeter = nullptr;
    delete m_pEventLock;
    m_pEventLock = nullptr;
}
