#pragma once
// What the effect and instrument hosts share: the host callback every hosted
// VST plug-in is given, the loaded library with its effect record, and the
// calls into the plug-in's process routines.
#include "platform/dynlib/DynLib.h"
#include "platform/vst2/Vst2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vst = plat::vst2;

// Every hosted plug-in sees one fixed host: version 7, 125 BPM, no transport.
vst::VstIntPtr VstAudioMaster(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                              vst::VstIntPtr value, void* ptr, float opt);
// The rate audioMasterGetTime reports: the last one given to an effect host's Init.
void SetVstHostSampleRate(int32_t rate);

// Process-wide text buffers for parameter names, displays and labels.
enum class VstText { Name, Display, Label };
char* VstTextBuffer(VstText which);

class VstPluginInstance {
public:
    // Buffers the hosts hand to plug-ins hold this many frames per channel.
    static constexpr int32_t kMaxFrames = 25000;
    // More channels than this are not hosted.
    static constexpr int32_t kMaxChannels = 64;

    VstPluginInstance() = default;
    ~VstPluginInstance() { Close(); }
    VstPluginInstance(const VstPluginInstance&) = delete;
    VstPluginInstance& operator=(const VstPluginInstance&) = delete;

    // Loads the library, finds "VSTPluginMain" or "main", calls it with the host
    // callback and checks the record's magic before anything else is called.
    // On failure nothing stays loaded and error says which step failed.
    bool Load(const char* path, std::string& error);
    // effClose when a record exists, then releases the library.
    void Close();

    vst::AEffect* Effect() const { return m_effect; }
    vst::VstIntPtr Dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f) const;
    int32_t NumInputs() const;
    int32_t NumOutputs() const;
    bool HasEditor() const { return m_effect && (m_effect->flags & vst::effFlagsHasEditor); }

    // Parameter access with the index checked; texts in the process-wide buffers,
    // cleared before each request.
    int32_t NumParams() const { return m_effect ? m_effect->numParams : 0; }
    void SetParameter(int32_t i, float v) const;
    float GetParameter(int32_t i) const;
    const char* ParamText(VstText which, int32_t i) const;
    // The program name into buf (52 bytes).
    const char* ProgramName(char (&buf)[52]) const;

    // Sizes the pointer arrays and the silent/scratch buffers for the extra
    // channels a plug-in declares beyond two (call after effOpen).
    void PrepareChannels();
    // Runs the accumulating process routine: outputs get the plug-in's output
    // added. A plug-in without one but with the replacing flag is run through
    // processReplacing into scratch buffers that are then added. in0/in1 and
    // out0/out1 are the first two channels; further ones get silence and scratch.
    void ProcessAccumulating(float* in0, float* in1, float* out0, float* out1, int32_t frames);

private:
    plat::DynLib m_lib;
    vst::AEffect* m_effect = nullptr;
    std::vector<float*> m_inputs;
    std::vector<float*> m_outputs;
    std::vector<std::vector<float>> m_extra;      // silence and scratch for channels beyond two
    std::vector<std::vector<float>> m_replacing;  // processReplacing outputs
    std::vector<float*> m_replacingPtrs;
};
