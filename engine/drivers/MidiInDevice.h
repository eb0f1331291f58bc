#pragma once
// A MIDI input: a port of the platform, or the host's MIDI of the plug-in
// edition. Messages are packed short messages: status | data1 << 8 | data2 << 16.
#include <cstdint>

class MidiInDevice {
public:
    virtual ~MidiInDevice() = default;
    virtual int32_t Open(int32_t device) = 0;  // 0 success, 1 failure
    virtual const char* GetName() = 0;
    // The oldest message not yet taken; false when there is none.
    virtual bool PopEvent(uint32_t* message) = 0;
    // Milliseconds of the last message received.
    virtual uint32_t GetLastEventTime() = 0;
};
