#pragma once
// Sample blocks laid out like SampleData (two guard values before, six after),
// allocated to their exact size so the sanitizer catches any read past them,
// a block shown as the render shows one, and a recording MIDI sink.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/ShownBlock.h"
#include "engine/drivers/MidiOutDevice.h"

namespace mixtest {

struct Block {
    std::unique_ptr<float[]> mem;
    uint32_t count = 0;
    bool stereo = false;

    Block(const std::vector<float>& values, bool isStereo) : mem(new float[values.size() + 8]()),
        count(uint32_t(values.size())), stereo(isStereo) {
        for (size_t i = 0; i < values.size(); ++i) mem[i + 2] = values[i];
        if (!stereo && count > 0) mem[count + 2] = mem[count + 3] = values.back();
    }
    const float* data() const { return mem.get() + 2; }
    const float* at(uint32_t value) const { return data() + value; }
    const float* end() const { return data() + count; }
};

// values (from frame 0, at most a block) shown as a published block.
inline std::unique_ptr<ShownBlock> ShownOf(const std::vector<float>& values) {
    auto shown = std::make_unique<ShownBlock>();
    shown->Publish(values.data(), values.size());
    return shown;
}

struct MidiEvent {
    std::string kind;
    int a, b, c;
    uint32_t time;
    bool operator==(const MidiEvent& o) const {
        return kind == o.kind && a == o.a && b == o.b && c == o.c && time == o.time;
    }
    friend void PrintTo(const MidiEvent& e, std::ostream* os) {
        *os << e.kind << "(" << e.a << "," << e.b << "," << e.c << " @" << e.time << ")";
    }
};

class RecordingMidi : public MidiOutDevice {
public:
    explicit RecordingMidi(int* deleted = nullptr) : m_deleted(deleted) {}
    ~RecordingMidi() override {
        if (m_deleted) ++*m_deleted;
    }
    int32_t Open(int32_t) override { return 0; }
    const char* GetName() override { return "recorder"; }
    void NoteOn(uint8_t n, uint8_t ch, uint8_t vel, uint32_t t) override { events.push_back({"on", n, ch, vel, t}); }
    void NoteOff(uint8_t n, uint8_t ch, uint32_t t) override { events.push_back({"off", n, ch, 0, t}); }
    void ProgramChange(uint8_t ch, uint8_t p, uint32_t t) override { events.push_back({"prog", ch, p, 0, t}); }
    void Controller(uint8_t ch, uint8_t c, uint8_t v, uint32_t t) override { events.push_back({"cc", ch, c, v, t}); }
    void Flush(uint32_t) override {}
    uint32_t GetDelay() override { return m_delay; }
    void SetDelay(uint32_t ms) override { m_delay = ms; }
    uint32_t GetLastSendTime() override { return 0; }

    std::vector<MidiEvent> events;

private:
    int* m_deleted;
    uint32_t m_delay = 0;
};

}  // namespace mixtest
