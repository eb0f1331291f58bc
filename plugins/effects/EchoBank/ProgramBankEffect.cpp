/*
 * Keeps a bank of named programs and treats the selected one's value array as the live parameter
 * storage. Selecting a program replays its values through the virtual setParameter, where the
 * derived class turns them into processing state. A failed allocation only marks the object as out
 * of memory, so the creator must check that before use.
 */
#include "plugins/effects/EchoBank/ProgramBankEffect.h"

#include <new>

ProgramBankEffect::ProgramBankEffect(plat::vst2::audioMasterCallback host, VstInt32 numPrograms,
                                     VstInt32 numParams, const char* const* names,
                                     const char* const* labels)
    : AudioEffect(host, numPrograms, numParams), m_names(names), m_labels(labels) {
    m_programs = new (std::nothrow) Program[size_t(numPrograms)];
    if (!m_programs) {
        setOutOfMemory();
        return;
    }
    // Runs on after a failed allocation: each values pointer must be set, if only to null, because
    // the destructor deletes them all.
    for (VstInt32 p = 0; p < numPrograms; ++p) {
        m_programs[p].name[0] = 0;
        m_programs[p].values = new (std::nothrow) float[size_t(numParams)]();
        if (!m_programs[p].values) setOutOfMemory();
    }
}

ProgramBankEffect::~ProgramBankEffect() {
    if (!m_programs) return;
    for (VstInt32 p = 0; p < m_numPrograms; ++p) delete[] m_programs[p].values;
    delete[] m_programs;
}

float ProgramBankEffect::getParameter(VstInt32 index) {
    float* values = CurrentValues();
    return values && ValidParam(index) ? values[index] : 0.0f;
}

void ProgramBankEffect::setProgram(VstInt32 program) {
    if (program < 0 || program >= m_numPrograms || !m_programs || !m_programs[program].values) return;
    // Must precede the loop. setParameter writes into the current program's values, so with the
    // old index still set the replay would overwrite the program being left.
    m_curProgram = program;
    for (VstInt32 i = 0; i < m_numParams; ++i) setParameter(i, m_programs[program].values[i]);
}

void ProgramBankEffect::setProgramName(char* name) {
    if (m_programs) copyText(m_programs[m_curProgram].name, name, kProgramNameMax);
}

void ProgramBankEffect::getProgramName(char* name) {
    // Hosts size this buffer for the ABI's program name length.
    copyText(name, m_programs ? m_programs[m_curProgram].name : "", plat::vst2::kVstMaxProgNameLen);
}

bool ProgramBankEffect::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (!m_programs || index < 0 || index >= m_numPrograms) return false;
    copyText(text, m_programs[index].name, kProgramNameMax);
    return true;
}

void ProgramBankEffect::getParameterLabel(VstInt32 index, char* label) {
    if (ValidParam(index)) copyText(label, m_labels[index], kParamTextMax);
}

void ProgramBankEffect::getParameterName(VstInt32 index, char* text) {
    if (ValidParam(index)) copyText(text, m_names[index], kParamTextMax);
}

void ProgramBankEffect::setSampleRate(float sampleRate) {
    // The line comes first, so a failure leaves the old rate in force. The replay comes last
    // because setParameter derives tap offsets from the stored rate and the new line length.
    if (!(sampleRate > 0.0f) || !AllocateLine(sampleRate)) return;
    AudioEffect::setSampleRate(sampleRate);
    setProgram(m_curProgram);
}

void ProgramBankEffect::setBlockSize(VstInt32 blockSize) {
    AudioEffect::setBlockSize(blockSize);
}
