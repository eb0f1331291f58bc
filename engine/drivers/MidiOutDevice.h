#pragma once
// A MIDI output: a port of the platform, or the MIDI sink of a song synth.
// Messages are queued with a millisecond time stamp and sent by Flush.
#include <cstdint>

class MidiOutDevice {
public:
    virtual ~MidiOutDevice() = default;
    virtual int32_t Open(int32_t device) = 0;   // 0 success, 1 failure
    virtual const char* GetName() = 0;
    virtual void NoteOn(uint8_t note, uint8_t channel, uint8_t velocity, uint32_t time) = 0;
    virtual void NoteOff(uint8_t note, uint8_t channel, uint32_t time) = 0;
    virtual void ProgramChange(uint8_t channel, uint8_t program, uint32_t time) = 0;
    virtual void Controller(uint8_t channel, uint8_t controller, uint8_t value, uint32_t time) = 0;
    virtual void Flush(uint32_t now) = 0;
    virtual uint32_t GetDelay() = 0;
    virtual void SetDelay(uint32_t ms) = 0;
    virtual uint32_t GetLastSendTime() = 0;
};
