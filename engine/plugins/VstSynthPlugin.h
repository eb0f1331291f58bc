#pragma once
// Hosts a VST 2 instrument as a song synth.
#include "engine/plugins/Synth.h"
#include "engine/plugins/VstHost.h"

#include <mutex>
#include <string>
#include <vector>

class VstSynthPlugin : public Synth {
public:
    static constexpr int32_t kBufferFrames = VstPluginInstance::kMaxFrames;
    static constexpr int32_t kBlockSize = 1378;
    // Notes waiting for the next Render; further note-ons are dropped until it runs.
    static constexpr int32_t kMaxPendingEvents = 512;

    VstSynthPlugin();
    ~VstSynthPlugin() override;  // closes the plug-in and releases the library
    bool Load(const char* path) override;
    int32_t Render(float* buffer, int32_t frames, int32_t mode) override;
    int32_t Init(int32_t, int32_t, int32_t, int32_t sampleRate) override;
    const char* GetPath() override { return m_path.c_str(); }
    const char* GetName() override { return m_name; }
    void SetName(const char* name) override;
    const char* GetProgramName() override;
    const char* GetParamName(int32_t i) override;
    int32_t GetNumParams() override;
    const char* GetParamDisplay(int32_t i) override;
    const char* GetParamLabel(int32_t i) override;
    void SetParameter(int32_t i, float v) override;
    float GetParameter(int32_t i) override;
    bool IsStereoOut() override { return m_vst.NumOutputs() == 2; }
    bool IsStereoIn() override { return m_vst.NumInputs() == 2; }
    void SetActive(bool on) override;
    void EditOpen(void* window) override;
    void EditClose() override;
    void EditIdle() override;
    bool HasEditor() override { return m_vst.HasEditor(); }
    void NoteOn(uint8_t note, uint8_t velocity, uint8_t detune) override;
    void NoteOff(uint8_t note) override;

    vst::AEffect* GetEffect() const { return m_vst.Effect(); }
    const std::string& LoadError() const { return m_error; }

private:
    void QueueEvent(uint8_t status, uint8_t d1, uint8_t d2, uint8_t detune, uint8_t offVelocity);
    // Hands every queued event to the plug-in in one list (render thread).
    void SendPendingEvents();

    VstPluginInstance m_vst;
    std::vector<float> m_inL, m_inR, m_outL, m_outR;
    char m_name[256] = {};
    std::string m_path;
    char m_programName[52] = {};
    std::string m_error;

    std::mutex m_pendingLock;
    std::vector<vst::VstMidiEvent> m_pending;  // written by any thread under the lock
    std::vector<vst::VstMidiEvent> m_sending;  // the list the plug-in sees, render thread only
    std::vector<vst::VstEvent*> m_eventPtrs;
    std::vector<uint8_t> m_eventsBlock;        // a VstEvents record with room for every pointer
};
