#pragma once
// Base class for VST 2 plug-ins we ship. It owns the AEffect record, routes the
// host's calls (dispatcher, process, parameters) to virtual operations and keeps
// the sample rate, block size and current program.
//
// The implementation (platform/vst2/cli/AudioEffect.cpp) is compiled into each
// plug-in library, not into riv_platform, so a plug-in depends on nothing else.
// Plug-ins that need more opcodes override dispatcher() and fall back to it.
#include "platform/vst2/Vst2.h"

namespace plat::vst2 {

class AudioEffect {
public:
    AudioEffect(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &m_effect; }
    // The plug-in behind a record made by this class, or null.
    static AudioEffect* FromAeffect(AEffect* effect);

    // Requests from the host. effClose calls close() and then deletes the object.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(VstInt32 program);
    virtual VstInt32 getProgram() { return m_curProgram; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { label[0] = 0; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { text[0] = 0; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { text[0] = 0; }
    virtual void setSampleRate(float sampleRate) { m_sampleRate = sampleRate; }
    virtual void setBlockSize(VstInt32 blockSize) { m_blockSize = blockSize; }
    virtual void suspend() {}
    virtual void resume() {}
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/) { return 0; }
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    // Accumulating process: adds to the values already in outputs.
    virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*frames*/) {}
    // Replacing process: overwrites outputs.
    virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, VstInt32 /*frames*/) {}
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                        VstInt32 /*frames*/) {}
    // effGetPlugCategory: synth when the synth flag is set, else effect.
    virtual VstInt32 getPlugCategory();
    // effGetProgramNameIndexed: the name of program index (category -1: all);
    // false when there is none.
    virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) {
        return false;
    }
    // effCanBeAutomated: every parameter of the plug-in by default.
    virtual bool canParameterBeAutomated(VstInt32 index) { return index >= 0 && index < m_numParams; }
    // effProcessEvents: events for the next block (MIDI among them); 1 when taken.
    virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }
    // effGetOutputProperties: false when the output has no description.
    virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    // effGetEffectName, effGetVendorString, effGetProductString: false when
    // the plug-in gives no text. The texts are cut to the ABI's lengths.
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    // effCanDo: 1 yes, -1 no, 0 don't know.
    virtual VstInt32 canDo(const char* /*text*/) { return 0; }
    // Editor requests; a plug-in with an editor sets hasEditor(true) and overrides these.
    virtual bool editGetRect(ERect** /*rect*/) { return false; }
    virtual bool editOpen(void* /*window*/) { return false; }
    virtual void editClose() {}
    virtual void editIdle() {}

    // Set-up, normally called from the plug-in's constructor.
    void setUniqueID(VstInt32 id) { m_effect.uniqueID = id; }
    void setVersion(VstInt32 version) { m_effect.version = version; }
    void setNumInputs(VstInt32 n) { m_effect.numInputs = n; }
    void setNumOutputs(VstInt32 n) { m_effect.numOutputs = n; }
    void setInitialDelay(VstInt32 frames) { m_effect.initialDelay = frames; }
    void canProcessReplacing(bool on = true) { setFlag(effFlagsCanReplacing, on); }
    void canDoubleReplacing(bool on = true) { setFlag(effFlagsCanDoubleReplacing, on); }
    void canMono(bool on = true) { setFlag(effFlagsCanMono, on); }
    void isSynth(bool on = true) { setFlag(effFlagsIsSynth, on); }
    void programsAreChunks(bool on = true) { setFlag(effFlagsProgramChunks, on); }
    void hasEditor(bool on = true) { setFlag(effFlagsHasEditor, on); }
    void hasVu(bool on = true) { setFlag(effFlagsHasVu, on); }
    void hasClip(bool on = true) { setFlag(effFlagsHasClip, on); }

    float getSampleRate() const { return m_sampleRate; }
    VstInt32 getBlockSize() const { return m_blockSize; }
    VstInt32 getNumPrograms() const { return m_numPrograms; }
    VstInt32 getNumParams() const { return m_numParams; }
    // Set by a constructor that could not get its memory; the entry then deletes
    // the object and returns null.
    bool isOutOfMemory() const { return m_outOfMemory; }

    // Calls the host; 0 when there is none.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // Stores the value and tells the host (audioMasterAutomate).
    void setParameterAutomated(VstInt32 index, float value);
    // The host's transport and position with at least the fields of the
    // kVst*Valid filter asked for, or null when the host gives none.
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    // Asks the host for MIDI events (audioMasterWantMidi).
    void wantEvents(VstInt32 filter = 1);

    // Room the dispatcher gives the text requests above; what they write is
    // then copied into the host's buffer within the ABI's length.
    static constexpr VstInt32 kTextScratch = 256;

    // Text helpers; each writes at most maxLen characters plus the terminator.
    static void copyText(char* dst, const char* src, VstInt32 maxLen);
    static void float2string(float value, char* text, VstInt32 maxLen);
    static void int2string(VstInt32 value, char* text, VstInt32 maxLen);
    // 20 log10(value), "-inf" for 0 and below.
    static void dB2string(float value, char* text, VstInt32 maxLen);

protected:
    void setOutOfMemory() { m_outOfMemory = true; }

    audioMasterCallback m_host;
    float m_sampleRate = 44100.0f;
    VstInt32 m_blockSize = 1024;
    VstInt32 m_numPrograms;
    VstInt32 m_numParams;
    VstInt32 m_curProgram = 0;

private:
    void setFlag(VstInt32 flag, bool on) {
        m_effect.flags = on ? (m_effect.flags | flag) : (m_effect.flags & ~flag);
    }

    AEffect m_effect;
    bool m_outOfMemory = false;
};

}  // namespace plat::vst2
