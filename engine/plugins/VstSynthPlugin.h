#pragma once
// Hosts a VST 2 instrument as a song synth.
#include "engine/plugins/Synth.h"
#include "engine/plugins/VstHosted.h"

#include <mutex>
#include <vector>

class VstSynthPlugin : public VstHosted<Synth> {
public:
    // Notes waiting for the next Render; further note-ons are dropped until it runs.
    static constexpr int32_t kMaxPendingEvents = 512;

    VstSynthPlugin();
    ~VstSynthPlugin() override;  // closes the plug-in and releases the library
    bool Load(const char* path) override;
    int32_t Render(float* buffer, int32_t frames, int32_t mode) override;
    int32_t Init(int32_t, int32_t, int32_t, int32_t sampleRate) override;
    void SetActive(bool on) override;
    void NoteOn(uint8_t note, uint8_t velocity, uint8_t detune) override;
    void NoteOff(uint8_t note) override;

private:
    void QueueEvent(uint8_t status, uint8_t d1, uint8_t d2, uint8_t detune, uint8_t offVelocity);
    // Hands every queued event to the plug-in in one list (render thread).
    void SendPendingEvents();

    std::mutex m_pendingLock;
    std::vector<vst::VstMidiEvent> m_pending;  // written by any thread under the lock
    std::vector<vst::VstMidiEvent> m_sending;  // the list the plug-in sees, render thread only
    std::vector<vst::VstEvent*> m_eventPtrs;
    std::vector<uint8_t> m_eventsBlock;        // a VstEvents record with room for every pointer
};
