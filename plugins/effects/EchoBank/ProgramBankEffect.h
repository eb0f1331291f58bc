#pragma once
// A VST effect with a bank of named programs, each holding its own parameter
// values; the current program's values are the plug-in's parameters.
#include "platform/vst2/AudioEffect.h"

class ProgramBankEffect : public plat::vst2::AudioEffect {
public:
    using VstInt32 = plat::vst2::VstInt32;

    // Characters of a program name, without the terminator.
    static constexpr int kProgramNameMax = 63;
    // Characters copied into a host's name, label or display buffer.
    static constexpr int kParamTextMax = 31;

    // names and labels: numParams texts each, owned by the caller, alive as long
    // as the object.
    ProgramBankEffect(plat::vst2::audioMasterCallback host, VstInt32 numPrograms,
                      VstInt32 numParams, const char* const* names, const char* const* labels);
    ~ProgramBankEffect() override;

    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterName(VstInt32 index, char* text) override;
    // Replaces the line for the new rate, stores the rate and re-applies the
    // current program so delay times stay in milliseconds. A rate that is not
    // positive, or whose line cannot be had, leaves everything as it was.
    void setSampleRate(float sampleRate) override;
    void setBlockSize(VstInt32 blockSize) override;

    // Makes a cleared line for the given rate; false when it cannot.
    virtual bool AllocateLine(float sampleRate) = 0;

protected:
    struct Program {
        char name[kProgramNameMax + 1];
        float* values;
    };

    bool ValidParam(VstInt32 index) const { return index >= 0 && index < m_numParams; }
    float* CurrentValues() { return m_programs ? m_programs[m_curProgram].values : nullptr; }

    Program* m_programs = nullptr;

private:
    const char* const* m_names;
    const char* const* m_labels;
};
