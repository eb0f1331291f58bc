#pragma once
// The engine's MIDI ports on the platform's MIDI system: an input with a ring
// the main thread empties once per frame, and an output whose messages wait
// in a time-stamped queue until Flush finds them due.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/drivers/MidiInDevice.h"
#include "engine/drivers/MidiOutDevice.h"
#include "platform/sync/Sync.h"

namespace plat {
class MidiIn;
class MidiOut;
}  // namespace plat

// Millisecond clock of the devices' event and send times; tests inject their own.
using MidiClock = uint32_t (*)();
// The system's millisecond clock (plat::TimeGetTime).
uint32_t MidiSystemMs();

// Platform device counts (at most 256 each); device i is the platform's port i.
uint32_t GetMidiInDeviceCount();
uint32_t GetMidiOutDeviceCount();

MidiInDevice* CreateMidiInDevice();
MidiOutDevice* CreateMidiOutDevice();

// Input port. The platform's callback thread pushes, the main thread pops: one
// writer and one reader, each index written by one side only. A full ring keeps
// what is unread and drops the newest messages.
class MmeMidiInDevice : public MidiInDevice {
public:
    static constexpr uint32_t kRingSize = 256;

    explicit MmeMidiInDevice(MidiClock clock = MidiSystemMs);
    ~MmeMidiInDevice() override;
    MmeMidiInDevice(const MmeMidiInDevice&) = delete;
    MmeMidiInDevice& operator=(const MmeMidiInDevice&) = delete;

    int32_t Open(int32_t device) override;  // fails on an open device
    const char* GetName() override;         // "" until opened
    bool PopEvent(uint32_t* message) override;
    uint32_t GetLastEventTime() override;

    // The callback thread's side: one message in.
    void Push(uint32_t message);
    bool IsOpen() const { return m_open; }

protected:
    // Connects platform input port device to Push; fills name. Tests replace it.
    virtual bool OpenPort(int32_t device, std::string& name);

private:
    static void OnMessage(uint32_t message, void* self);

    std::unique_ptr<plat::MidiIn> m_port;
    bool m_open = false;
    std::string m_name;
    uint32_t m_ring[kRingSize] = {};
    std::atomic<uint32_t> m_write{0};  // messages pushed, free-running
    std::atomic<uint32_t> m_read{0};   // messages popped, free-running
    std::atomic<uint32_t> m_lastEventTime{0};
    MidiClock m_clock;
};

// Output port. Queueing (render thread and main thread) and Flush (render
// thread) each hold the queue's lock. An entry is due when now has reached its
// stamp plus the delay, compared across the clock's wrap; due entries go out in
// the order they were queued.
class DrvMIDIOUT : public MidiOutDevice {
public:
    static constexpr uint32_t kQueueSize = 2048;
    static constexpr uint32_t kFreeStamp = 0xFFFFFFFFu;

    explicit DrvMIDIOUT(MidiClock clock = MidiSystemMs);
    ~DrvMIDIOUT() override;
    DrvMIDIOUT(const DrvMIDIOUT&) = delete;
    DrvMIDIOUT& operator=(const DrvMIDIOUT&) = delete;

    int32_t Open(int32_t device) override;  // fails on an open port
    const char* GetName() override;         // "" until opened
    void NoteOn(uint8_t note, uint8_t channel, uint8_t velocity, uint32_t time) override;
    void NoteOff(uint8_t note, uint8_t channel, uint32_t time) override;
    void ProgramChange(uint8_t channel, uint8_t program, uint32_t time) override;
    void Controller(uint8_t channel, uint8_t controller, uint8_t value, uint32_t time) override;
    void Flush(uint32_t now) override;
    uint32_t GetDelay() override { return m_delay.load(std::memory_order_relaxed); }
    void SetDelay(uint32_t ms) override { m_delay.store(ms, std::memory_order_relaxed); }
    uint32_t GetLastSendTime() override { return m_lastSendTime.load(std::memory_order_relaxed); }

    bool IsOpen() const { return m_open; }
    // Entries waiting to be sent.
    uint32_t QueuedCount();

protected:
    // Opens platform output port device; fills name. Tests replace both.
    virtual bool OpenPort(int32_t device, std::string& name);
    // Sends one packed message; nothing happens on an unopened port.
    virtual void SendPort(uint32_t message);

private:
    struct Entry {
        uint32_t message = 0;
        uint32_t time = kFreeStamp;
        bool used = false;  // a real stamp may also be 0xFFFFFFFF
    };
    void Queue(uint32_t message, uint32_t time);

    plat::Mutex m_lock;
    Entry m_queue[kQueueSize];
    uint32_t m_writeIndex = 0;
    uint32_t m_usedCount = 0;  // entries waiting
    std::atomic<uint32_t> m_delay{0};
    std::atomic<uint32_t> m_lastSendTime{0};
    std::unique_ptr<plat::MidiOut> m_port;
    bool m_open = false;
    std::string m_name;
    MidiClock m_clock;
};
