#pragma once
// MIDI ports in and out over the ALSA sequencer (RtMidi) or JACK MIDI (ports
// of our own, MidiJack.h): counts and names, open by index, an input callback
// with packed short messages, sending of packed short messages, and virtual
// ports (for tests and for other programs to connect to).
// Packed message: status | data1 << 8 | data2 << 16.
// The system API is chosen once per call: env RIV_MIDI_API ("alsa", "jack",
// "none") when set, else the ALSA sequencer when /dev/snd/seq is usable, else
// JACK MIDI when a JACK server answers, else none (no ports). Inside a host
// (plat::IsInsideHost) only the ALSA sequencer, never JACK.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Bytes of the short message that starts with status: 3 for notes, key
// pressure, controllers, pitch bend and song position, 2 for program change,
// channel pressure, time code and song select, 1 for the other system messages;
// 0 for a data byte (below 0x80) and for sysex (0xF0, 0xF7), which are not short.
int MidiShortMessageLength(uint8_t status);

// The packed form of one received message, or 0 when it is not a short
// message (empty, sysex, no status byte, longer than its status allows).
uint32_t PackMidiMessage(const uint8_t* bytes, size_t size);

// Called on the MIDI system's thread with each packed message.
using MidiInCallback = void (*)(uint32_t message, void* user);

class MidiIn {
public:
    MidiIn();
    ~MidiIn();  // closes; no callback runs once it returns
    MidiIn(const MidiIn&) = delete;
    MidiIn& operator=(const MidiIn&) = delete;

    // The source ports, without the ports MidiOut::Open makes (in this program
    // or another copy of it): an input never hears what our outputs send.
    static int PortCount();
    static std::string PortName(int index);  // "" outside 0..count-1

    // Opens source port index (of that list) and delivers its short messages to callback.
    bool Open(int index, MidiInCallback callback, void* user);
    // A port of our own that other programs send to.
    bool OpenVirtual(const char* name, MidiInCallback callback, void* user);
    void Close();
    bool IsOpen() const;
    const std::string& Name() const { return m_name; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
};

class MidiOut {
public:
    MidiOut();
    ~MidiOut();
    MidiOut(const MidiOut&) = delete;
    MidiOut& operator=(const MidiOut&) = delete;

    static int PortCount();
    static std::string PortName(int index);

    bool Open(int index);
    bool OpenVirtual(const char* name);
    void Close();
    bool IsOpen() const;
    const std::string& Name() const { return m_name; }

    // Sends the MidiShortMessageLength(status) low bytes of message (data bytes
    // above 127 sent as 127); false when the port is closed, the status is no
    // short message, or sending failed.
    // One thread at a time.
    bool Send(uint32_t message);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
};

}  // namespace plat
