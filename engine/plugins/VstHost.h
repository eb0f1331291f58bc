#pragma once
// What the effect and instrument hosts share: the host callback every hosted
// VST plug-in is given, the loaded library with its effect record, and the
// calls into the plug-in's process routines.
#include "engine/plugins/PluginCall.h"
#include "platform/dynlib/DynLib.h"
#include "platform/vst2/Vst2.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vst = plat::vst2;

// Every hosted plug-in sees one fixed host: version 7, 125 BPM, no transport.
vst::VstIntPtr VstAudioMaster(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                              vst::VstIntPtr value, void* ptr, float opt);
// The rate audioMasterGetTime and audioMasterGetSampleRate report for a plug-in
// whose own rate is not known yet: the last one given to an effect host's Init.
void SetVstHostSampleRate(int32_t rate);

// Process-wide text buffers for parameter names, displays and labels.
enum class VstText { Name, Display, Label };
char* VstTextBuffer(VstText which);

class VstPluginInstance {
public:
    // Buffers the hosts hand to plug-ins hold this many frames per channel.
    static constexpr int32_t kMaxFrames = 25000;
    // The block size declared to every plug-in (effSetBlockSize, and the answer
    // to audioMasterGetBlockSize): the largest render block, a multiple of 8 as
    // many plug-ins require. No process call is ever handed more frames.
    static constexpr int32_t kBlockFrames = 2048;
    static_assert(kBlockFrames % 8 == 0);
    // A plug-in declaring more inputs or outputs than this is refused.
    static constexpr int32_t kMaxChannels = 1024;

    VstPluginInstance() = default;
    ~VstPluginInstance() { Close(); }
    VstPluginInstance(const VstPluginInstance&) = delete;
    VstPluginInstance& operator=(const VstPluginInstance&) = delete;

    // The slot object this instance serves, named in the call note of every
    // call into the plug-in.
    void SetOwner(PluginKind kind, const void* owner) {
        m_ownerKind = kind;
        m_owner = owner;
    }

    // Loads the library, finds "VSTPluginMain" or "main", calls it with the host
    // callback and checks the record's magic and channel counts before anything
    // else is called. On failure nothing stays loaded and error says which step
    // failed (with the loader's own text when the library did not load).
    bool Load(const char* path, std::string& error);
    // effClose when a record exists, then releases the library.
    void Close();

    vst::AEffect* Effect() const { return m_effect; }
    vst::VstIntPtr Dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f) const;
    // The declared counts (never below 0).
    int32_t NumInputs() const;
    int32_t NumOutputs() const;
    // The rate the plug-in runs at, as audioMasterGetSampleRate answers it.
    void SetSampleRate(int32_t rate);
    int32_t SampleRate() const { return m_sampleRate; }
    bool HasEditor() const { return m_effect && (m_effect->flags & vst::effFlagsHasEditor); }

    // Parameter access with the index checked; texts in the process-wide buffers,
    // cleared before each request.
    int32_t NumParams() const { return m_effect ? m_effect->numParams : 0; }
    void SetParameter(int32_t i, float v) const;
    float GetParameter(int32_t i) const;
    const char* ParamText(VstText which, int32_t i) const;
    // The program name into buf (52 bytes).
    const char* ProgramName(char (&buf)[52]) const;

    // Sizes the pointer arrays for the declared counts, with silent inputs and
    // scratch outputs for the channels beyond two (call after effOpen; done
    // again by the process call when the plug-in changed its counts).
    void PrepareChannels();
    // Adds the plug-in's output onto out0/out1 (one buffer may serve both; its
    // first output is added once then). A plug-in with the replacing flag runs
    // processReplacing into cleared scratch buffers that are then added, since
    // plug-ins overwrite their outputs in either routine; only one without the
    // flag gets the accumulating process. in0/in1 are the first two inputs;
    // further ones read silence. Longer calls go in pieces of kBlockFrames.
    void ProcessAccumulating(float* in0, float* in1, float* out0, float* out1, int32_t frames);

private:
    void ProcessPiece(float* in0, float* in1, float* out0, float* out1, int32_t frames);
    PluginCallScope Call() const { return PluginCallScope(m_ownerKind, m_owner, m_path.c_str()); }

    PluginKind m_ownerKind = PluginKind::Effect;
    const void* m_owner = nullptr;
    std::string m_path;   // the library last opened
    plat::DynLib m_lib;
    vst::AEffect* m_effect = nullptr;
    std::atomic<int32_t> m_sampleRate{0};
    int32_t m_preparedInputs = -1, m_preparedOutputs = -1;
    std::vector<float*> m_inputs;
    std::vector<float*> m_outputs;
    std::vector<std::vector<float>> m_silence;  // inputs beyond two
    std::vector<std::vector<float>> m_scratch;  // every output, for processReplacing and beyond two
};
