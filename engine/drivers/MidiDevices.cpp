/*
 * Carries short MIDI messages between the platform's ports and the engine, each direction through
 * its own fixed-size ring. Input arrives in Push on the callback thread and leaves through
 * PopEvent, with two atomic indices instead of a lock. Output calls pack a message and put it in a
 * queue under a mutex, and Flush later sends what is due. When full, the input ring refuses new
 * messages while the output queue overwrites its oldest entry. Open must succeed before messages
 * reach a real port.
 */
#include "engine/drivers/MidiDevices.h"

#include <algorithm>
#include <new>

#include "engine/core/Log.h"
#include "platform/display/Display.h"
#include "platform/midi/Midi.h"
#include "platform/timer/Timer.h"

namespace {

constexpr uint32_t kMaxDevices = 256;

// Negative counts are caught before the cast, which would turn them into huge unsigned values.
uint32_t CappedCount(int n) { return n <= 0 ? 0 : std::min(uint32_t(n), kMaxDevices); }

}  // namespace

uint32_t MidiSystemMs() { return plat::TimeGetTime(); }

uint32_t GetMidiInDeviceCount() { return CappedCount(plat::MidiIn::PortCount()); }
uint32_t GetMidiOutDeviceCount() { return CappedCount(plat::MidiOut::PortCount()); }

// Returns null when memory runs out instead of throwing, so callers have to check.
MidiInDevice* CreateMidiInDevice() { return new (std::nothrow) MmeMidiInDevice(); }
MidiOutDevice* CreateMidiOutDevice() { return new (std::nothrow) DrvMIDIOUT(); }

// ---- input

MmeMidiInDevice::MmeMidiInDevice(MidiClock clock) : m_clock(clock ? clock : MidiSystemMs) {}

MmeMidiInDevice::~MmeMidiInDevice() {
    // Closing the port waits for a callback that is running.
    m_port.reset();
}

int32_t MmeMidiInDevice::Open(int32_t device) {
    // A second Open is refused and leaves the open port as it was.
    if (m_open) return 1;
    std::string name;
    if (!OpenPort(device, name)) {
        LogPrintf("*ERROR: can't init MIDI In device: %i\n", int(device));
        return 1;
    }
    m_name = name;
    m_open = true;
    LogPrintf("\t\t- MIDI In device (%i) initialized\n", int(device));
    return 0;
}

bool MmeMidiInDevice::OpenPort(int32_t device, std::string& name) {
    auto port = std::make_unique<plat::MidiIn>();
    // Messages may arrive as soon as this succeeds, before m_port and m_name are set; Push uses
    // neither. On failure the local port is destroyed and m_port stays unchanged.
    if (!port->Open(device, &MmeMidiInDevice::OnMessage, this)) return false;
    name = port->Name();
    m_port = std::move(port);
    return true;
}

void MmeMidiInDevice::OnMessage(uint32_t message, void* self) { static_cast<MmeMidiInDevice*>(self)->Push(message); }

const char* MmeMidiInDevice::GetName() { return m_name.c_str(); }

void MmeMidiInDevice::Push(uint32_t message) {
    uint32_t w = m_write.load(std::memory_order_relaxed);
    uint32_t r = m_read.load(std::memory_order_acquire);
    // The unsigned difference is the number of unread messages, even across the wrap: w = 2 and r
    // = 0xFFFFFFFE give 4. The modulo also survives the wrap because 256 divides 2^32.
    if (w - r < kRingSize) {
        m_ring[w % kRingSize] = message;
        // Published after the slot is filled, so a reader that sees the new index also sees the
        // message.
        m_write.store(w + 1, std::memory_order_release);
    }
    // The time is updated even when a full ring dropped the message.
    m_lastEventTime.store(m_clock(), std::memory_order_relaxed);
    // A main loop waiting for its window's events takes the message now.
    plat::WakeWindowEvents();
}

bool MmeMidiInDevice::PopEvent(uint32_t* message) {
    if (!message) return false;
    uint32_t r = m_read.load(std::memory_order_relaxed);
    uint32_t w = m_write.load(std::memory_order_acquire);
    if (r == w) return false;
    *message = m_ring[r % kRingSize];
    // The slot is handed back only after it has been copied, or Push could overwrite it during the
    // read.
    m_read.store(r + 1, std::memory_order_release);
    return true;
}

uint32_t MmeMidiInDevice::GetLastEventTime() { return m_lastEventTime.load(std::memory_order_relaxed); }

// ---- output

DrvMIDIOUT::DrvMIDIOUT(MidiClock clock) : m_clock(clock ? clock : MidiSystemMs) {}

DrvMIDIOUT::~DrvMIDIOUT() {
    plat::MutexGuard lk(m_lock);
    m_port.reset();
}

int32_t DrvMIDIOUT::Open(int32_t device) {
    plat::MutexGuard lk(m_lock);
    if (m_open) return 1;
    std::string name;
    if (!OpenPort(device, name)) {
        LogPrintf("* ERROR: no se pudo inicializar DrvMIDIOUT (%i)\n", int(device));
        return 1;
    }
    m_open = true;
    m_name = name;
    return 0;
}

bool DrvMIDIOUT::OpenPort(int32_t device, std::string& name) {
    auto port = std::make_unique<plat::MidiOut>();
    if (!port->Open(device)) return false;
    name = port->Name();
    m_port = std::move(port);
    return true;
}

void DrvMIDIOUT::SendPort(uint32_t message) {
    // Without a port the message is lost, yet Flush still frees its entry, so the queue drains.
    if (m_port) m_port->Send(message);
}

const char* DrvMIDIOUT::GetName() { return m_name.c_str(); }

void DrvMIDIOUT::Queue(uint32_t message, uint32_t time) {
    plat::MutexGuard lk(m_lock);
    Entry& e = m_queue[m_writeIndex];
    // In a full queue this slot holds the oldest unsent message. It is replaced and the count
    // stays the same.
    if (!e.used) m_usedCount++;
    e.message = message;
    e.time = time;
    e.used = true;
    m_writeIndex = (m_writeIndex + 1) % kQueueSize;
}

// Channels beyond 15 would turn the status into another message kind.
void DrvMIDIOUT::NoteOn(uint8_t note, uint8_t channel, uint8_t velocity, uint32_t time) {
    // Status in the low byte, then the two data bytes: note 60 on channel 1 at velocity 100 gives
    // 0x643C91. Channel 17 is masked to 1.
    Queue(0x90u + (channel & 0x0Fu) + uint32_t(note) * 256u + uint32_t(velocity) * 65536u, time);
}

void DrvMIDIOUT::NoteOff(uint8_t note, uint8_t channel, uint32_t time) {
    Queue(0x80u + (channel & 0x0Fu) + uint32_t(note) * 256u, time);
}

void DrvMIDIOUT::ProgramChange(uint8_t channel, uint8_t program, uint32_t time) {
    // A program change has a single data byte, so the third byte stays 0.
    Queue(0xC0u + (channel & 0x0Fu) + uint32_t(program) * 256u, time);
}

void DrvMIDIOUT::Controller(uint8_t channel, uint8_t controller, uint8_t value, uint32_t time) {
    LogPrintf("midi controller(%i) channel(%i) parm(%i)\n", int(controller), int(channel), int(value));
    Queue(0xB0u + (channel & 0x0Fu) + uint32_t(controller) * 256u + uint32_t(value) * 65536u, time);
}

// An entry stamped 1000 with delay 20 waits at 1015 (distance -5) and goes out at 1020 (distance
// 0). One that is not yet due is skipped without ending the loop, so entries queued after it can
// be sent first. The lock is held while sending, so Queue waits until the pass is over.
void DrvMIDIOUT::Flush(uint32_t now) {
    plat::MutexGuard lk(m_lock);
    if (m_usedCount == 0) return;
    // Read once, so a SetDelay during the pass does not split it.
    uint32_t delay = m_delay.load(std::memory_order_relaxed);
    bool sent = false;
    // Oldest first: the entry at the write index was written longest ago.
    for (uint32_t k = 0; k < kQueueSize; ++k) {
        Entry& e = m_queue[(m_writeIndex + k) % kQueueSize];
        if (!e.used) continue;
        // Due once now has reached time + delay, by signed distance so the
        // clock's wrap (and a clock still below the delay) change nothing.
        if (int32_t(now - e.time - delay) < 0) continue;
        SendPort(e.message);
        e.used = false;
        e.time = kFreeStamp;
        m_usedCount--;
        sent = true;
    }
    // Stamped once per pass from the device's own clock rather than from now, and left alone when
    // nothing was sent.
    if (sent) m_lastSendTime.store(m_clock(), std::memory_order_relaxed);
}

uint32_t DrvMIDIOUT::QueuedCount() {
    plat::MutexGuard lk(m_lock);
    return m_usedCount;
}
