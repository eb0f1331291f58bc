#pragma once
// Song synths: instrument plug-ins that receive notes as MIDI events and
// render into their own output buffer every block.
#include "engine/core/Relaxed.h"
#include "engine/core/ShownBlock.h"
#include "engine/drivers/MidiOutDevice.h"
#include "engine/model/Instrument.h"

#include <cstdint>
#include <string>

class Synth;

// The MIDI-out face of a synth: notes sent to it reach the synth at once.
class SynthMidiSink : public MidiOutDevice {
public:
    int32_t Open(int32_t) override { return 0; }
    const char* GetName() override { return nullptr; }
    void NoteOn(uint8_t note, uint8_t channel, uint8_t velocity, uint32_t time) override;
    void NoteOff(uint8_t note, uint8_t channel, uint32_t time) override;
    void ProgramChange(uint8_t, uint8_t, uint32_t) override {}
    void Controller(uint8_t, uint8_t, uint8_t, uint32_t) override {}
    void Flush(uint32_t) override {}
    uint32_t GetDelay() override { return 0; }
    void SetDelay(uint32_t) override {}
    uint32_t GetLastSendTime() override { return 0; }

    int32_t SetSynth(Synth* owner) {
        m_owner = owner;
        return 0;
    }
    Synth* GetSynth() const { return m_owner; }

private:
    Synth* m_owner = nullptr;
};

class Synth {
public:
    static constexpr int32_t kOutputValues = 4096;

    Synth();
    virtual ~Synth() {}
    virtual bool Load(const char* path) = 0;
    // Renders one block into buffer (the synth's output buffer); mode as for effects.
    virtual int32_t Render(float* buffer, int32_t frames, int32_t mode) { (void)buffer, (void)frames, (void)mode; return 0; }
    virtual void Reserved() {}
    virtual int32_t Init(int32_t a, int32_t b, int32_t c, int32_t sampleRate) = 0;
    virtual const char* GetPath() { return ""; }
    virtual const char* GetName() { return ""; }
    virtual void SetName(const char*) {}
    virtual void TimingChanged() {}
    virtual const char* GetProgramName() { return "Init"; }
    virtual const char* GetParamName(int32_t) { return ""; }
    virtual int32_t GetNumParams() { return 0; }
    virtual const char* GetParamDisplay(int32_t) { return ""; }
    virtual const char* GetParamLabel(int32_t) { return ""; }
    virtual void SetParameter(int32_t, float) {}
    virtual float GetParameter(int32_t) { return 0.0f; }
    virtual bool IsStereoOut() { return false; }
    virtual bool IsStereoIn() { return false; }
    virtual void SetActive(bool on) { m_bActive = on ? 1 : 0; }
    virtual void EditOpen(void* window) { (void)window; }
    virtual void EditClose() {}
    virtual void EditIdle() {}
    virtual bool HasEditor() { return false; }
    virtual void NoteOn(uint8_t note, uint8_t velocity, uint8_t detune) { (void)note, (void)velocity, (void)detune; }
    virtual void NoteOff(uint8_t note) { (void)note; }
    virtual void SetRenderSkip(bool skip) { m_bRenderSkip = skip ? 1 : 0; }
    virtual bool IsRenderSkipped() { return m_bRenderSkip != 0; }

    MidiOutDevice* GetMidiSink() { return &m_midiSink; }

    uint8_t m_bRenderSkip = 0;   // set: Render does nothing
    uint8_t m_bActive = 0;       // plug-in switched on
    alignas(16) float m_afOutput[kOutputValues] = {};  // one block, +-1.0 scale
    ShownBlock m_shownOutput;              // the last block as the displays read it
    SynthMidiSink m_midiSink;
    InstrumentSend m_aSends[kInstrumentSends];
    // Set by the mixer's strips while the render reads them.
    Relaxed<uint8_t> m_bMute = 0;
    Relaxed<float> m_fPan = 0.5f;
    Relaxed<float> m_fVolume = 1.0f;
    Relaxed<uint8_t> m_bDirectOutput = 1;
    Relaxed<uint8_t> m_aSubGroupRoutes[kInstrumentSubGroups] = {};
    Relaxed<uint8_t> m_nOutputBus = 0;
};

// A loaded and initialised VST instrument, or null.
Synth* CreateSynthPlugin(const char* path, int32_t sampleRate);
// The same; on failure *error (when given) says why, with the system loader's
// own text when the library did not load.
Synth* CreateSynthPlugin(const char* path, int32_t sampleRate, std::string* error);
