/*
 * Cuts a host's audio block into engine ticks and carries the host's MIDI to the engine.
 * RenderHostBlock calls TickInto piece by piece; each call enters the timer, sets the output
 * pointers and fires the client's OnTimer, and Write accepts frames only while those pointers are
 * set. The timer's two atomic flags keep ticks and Stop apart. MIDI takes a separate path, from
 * QueueHostMidi through a mutex-guarded ring to PopEvent.
 */
#include "vsti/VstiDrivers.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/timer/Timer.h"

// --- VstiTimer ---

namespace {
// The timer whose tick runs on this thread, if any.
thread_local const VstiTimer* t_tickTimer = nullptr;
}  // namespace

bool VstiTimer::Init(TimerClient* client, uint32_t) {
    m_client = client;
    m_running.store(false);
    return true;
}

void VstiTimer::Start(uint32_t) {
    // A Stop made earlier in the same tick therefore stays in force.
    if (t_tickTimer == this) return;
    m_running.store(true);
}

void VstiTimer::Stop() {
    m_running.store(false);
    // Waiting for its own tick would spin forever, since only Leave on this thread lowers
    // m_inTick.
    if (t_tickTimer == this) return;
    // A tick that began before the flag fell finishes first.
    while (m_inTick.load()) std::this_thread::yield();
}

bool VstiTimer::IsRunning() { return m_running.load(); }

bool VstiTimer::Enter() {
    // Raised before m_running is read, while Stop lowers m_running before it reads m_inTick. So
    // either this tick sees the stop or Stop sees the tick; swapping either pair would let a tick
    // slip past Stop.
    m_inTick.store(true);
    if (!m_running.load() || !m_client) {
        m_inTick.store(false);
        return false;
    }
    t_tickTimer = this;
    return true;
}

void VstiTimer::Fire() { m_client->OnTimer(); }

void VstiTimer::Leave() {
    t_tickTimer = nullptr;
    // Must stay the last access to the timer, because a waiting Stop returns as soon as this flag
    // falls.
    m_inTick.store(false);
}

bool VstiTimer::RunTick() {
    if (!Enter()) return false;
    Fire();
    Leave();
    return true;
}

// --- VstiMidiInDriver ---

int32_t VstiMidiInDriver::Open(int32_t) { return 0; }

const char* VstiMidiInDriver::GetName() { return "VSTi Midi"; }

bool VstiMidiInDriver::PopEvent(uint32_t* message) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_count == 0) return false;
    // A null message still removes the event.
    if (message) *message = m_ring[m_head];
    m_head = (m_head + 1) % kCapacity;
    --m_count;
    return true;
}

uint32_t VstiMidiInDriver::GetLastEventTime() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastTime;
}

bool VstiMidiInDriver::PushEvent(uint32_t message) {
    const uint32_t now = plat::TimeGetTime();
    std::lock_guard<std::mutex> guard(m_lock);
    // Taken even when the message is then dropped, so the time is that of the last arrival, not of
    // the last queued event.
    m_lastTime = now;
    if (m_count == kCapacity) {
        ++m_dropped;
        return false;
    }
    // The tail is derived from head and count: head 1020 with 10 queued gives 1030 % 1024 = slot
    // 6.
    m_ring[(m_head + m_count) % kCapacity] = message;
    ++m_count;
    return true;
}

uint32_t VstiMidiInDriver::DroppedCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dropped;
}

// --- VstiOutputDriver ---

VstiOutputDriver::VstiOutputDriver() = default;

VstiOutputDriver::~VstiOutputDriver() {
    delete m_timer;
    delete m_midiIn;
}

int32_t VstiOutputDriver::Open(void*, int32_t, int8_t, int32_t* sampleRate, TimerClient* client) {
    if (sampleRate && *sampleRate > 0) m_sampleRate = *sampleRate;
    // Each Open replaces the timer and the MIDI input, so pointers obtained earlier must not be
    // kept across it.
    delete m_timer;
    m_timer = new VstiTimer();
    m_timer->Init(client, 0);
    m_position = 0;
    m_outputs = nullptr;
    m_offset = 0;
    m_produced = 0;
    m_wanted = 0;
    m_hostPpq = 0.0;
    m_hostTempo = 0.0f;
    m_hostPlaying = false;
    m_newTimeInfo = false;
    delete m_midiIn;
    m_midiIn = new VstiMidiInDriver();
    m_opened = true;
    return 1;
}

namespace {
// The engine's buses are on the 16-bit scale; hosts expect +-1.
constexpr float kOutputScale = 1.0f / 32768.0f;

void SplitScaled(const float* __restrict__ src, float* __restrict__ left, float* __restrict__ right, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        left[i] = src[2 * i] * kOutputScale;
        right[i] = src[2 * i + 1] * kOutputScale;
    }
}
}  // namespace

int32_t VstiOutputDriver::Write(float** buses, int32_t frames, uint32_t) {
    if (!m_outputs || !buses || frames <= 0) return 0;
    // Never past the host's block, whatever the engine hands over.
    const int32_t n = std::min(frames, m_wanted);
    if (n <= 0) return 0;
    // Several writes in one tick append: offset 2048 with 512 frames already produced starts at
    // 2560.
    const int32_t at = m_offset + m_produced;
    for (int b = 0; b < kBuses; ++b) {
        float* left = m_outputs[2 * b];
        float* right = m_outputs[2 * b + 1];
        const float* src = buses[b];
        if (!src) continue;
        if (left && right) {
            SplitScaled(src, left + at, right + at, n);
            continue;
        }
        // With one output of the pair missing, the other still gets its channel.
        for (int32_t i = 0; i < n; ++i) {
            if (left) left[at + i] = src[2 * i] * kOutputScale;
            if (right) right[at + i] = src[2 * i + 1] * kOutputScale;
        }
    }
    m_produced += n;
    // GetBufferSize then reports only what the tick still lacks.
    m_wanted -= n;
    return n;
}

void VstiOutputDriver::GetPosition(uint32_t* position) {
    // Every call advances by 2048 * 4 = 8192, whatever was rendered, and the unsigned sum wraps.
    m_position += uint32_t(kMaxTickFrames) * 4;
    if (position) *position = m_position;
}

uint32_t VstiOutputDriver::GetBufferSize() { return uint32_t(m_wanted) * 4; }

int32_t VstiOutputDriver::TickInto(float* const* outputs, int32_t offset, int32_t wanted, const HostState* news) {
    if (!m_timer || !m_timer->Enter()) return -1;
    if (news) {
        m_hostPpq = news->ppq;
        m_hostTempo = news->tempo;
        m_hostPlaying = news->playing;
        if (news->sampleRate > 0) m_sampleRate = news->sampleRate;
        m_newTimeInfo = true;
    }
    BeginTick(outputs, offset, wanted);
    m_timer->Fire();
    const int32_t produced = EndTick();
    // Left only after EndTick, so a thread waiting in Stop finds the output pointers already
    // cleared.
    m_timer->Leave();
    return produced;
}

void VstiOutputDriver::BeginTick(float* const* outputs, int32_t offset, int32_t wantedFrames) {
    m_outputs = outputs;
    m_offset = offset;
    m_wanted = std::clamp(wantedFrames, 0, kMaxTickFrames);
    m_produced = 0;
}

int32_t VstiOutputDriver::EndTick() {
    const int32_t produced = m_produced;
    m_outputs = nullptr;
    m_wanted = 0;
    m_newTimeInfo = false;
    return produced;
}

// --- the host's block ---

bool IsHostPlaying(double ppq, double lastPpq, int32_t timeFlags) {
    // An exact comparison: a jump backwards counts as movement too.
    return ppq != lastPpq || (timeFlags & plat::vst2::kVstTransportPlaying) != 0;
}

void ClearHostOutputs(float** outputs, int32_t from, int32_t frames) {
    if (!outputs || frames <= 0) return;
    for (int32_t o = 0; o < kHostOutputs; ++o)
        if (outputs[o]) std::fill_n(outputs[o] + from, frames, 0.0f);
}

int32_t RenderHostBlock(VstiOutputDriver& driver, float** outputs, int32_t frames,
                        const VstiOutputDriver::HostState& host) {
    if (!outputs || frames <= 0) return 0;
    int32_t done = 0;
    while (done < frames) {
        const int32_t piece = std::min(frames - done, VstiOutputDriver::kMaxTickFrames);
        // A block of 5000 frames asks for 2048, 2048 and 904 if each tick fills its piece; a
        // shorter tick just makes the next start earlier.
        const int32_t produced = driver.TickInto(outputs, done, piece, done == 0 ? &host : nullptr);
        // Zero must end the loop as well as -1, or done would never grow.
        if (produced <= 0) break;
        done += produced;
    }
    ClearHostOutputs(outputs, done, frames - done);
    return done;
}

int32_t QueueHostMidi(const plat::vst2::VstEvents* events, VstiMidiInDriver& midi) {
    if (!events) return 0;
    int32_t queued = 0;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const plat::vst2::VstEvent* e = events->events[i];
        if (!e || e->type != plat::vst2::kVstMidiType) continue;
        const auto* m = reinterpret_cast<const plat::vst2::VstMidiEvent*>(e);
        uint32_t message = 0;
        // The uint8_t cast stops a status byte such as 0x90 from sign-extending over the higher
        // bytes. Bytes 90 3C 64 00 become 0x00643C90.
        for (int k = 0; k < 4; ++k) message |= uint32_t(uint8_t(m->midiData[k])) << (8 * k);
        if (midi.PushEvent(message)) ++queued;
    }
    return queued;
}
