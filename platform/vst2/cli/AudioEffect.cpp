// Plug-in side of the VST 2 record: the static entry points the host calls and
// their routing to the AudioEffect object.
#include "platform/vst2/AudioEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat::vst2 {

namespace {

// A record is ours when it carries the magic and our own dispatcher.
VstIntPtr DispatchThunk(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                        float opt) {
    // FromAeffect finds the object behind the record, and the virtual dispatcher then reaches the
    // plug-in's own overrides. A record it does not recognise gets 0, the same answer as an
    // unhandled opcode.
    AudioEffect* self = AudioEffect::FromAeffect(e);
    return self ? self->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void ProcessThunk(AEffect* e, float** in, float** out, VstInt32 frames) {
    // With no object behind the record nothing is called, so the output buffers keep what they
    // held.
    if (AudioEffect* self = AudioEffect::FromAeffect(e)) self->process(in, out, frames);
}

void ProcessReplacingThunk(AEffect* e, float** in, float** out, VstInt32 frames) {
    if (AudioEffect* self = AudioEffect::FromAeffect(e)) self->processReplacing(in, out, frames);
}

void ProcessDoubleThunk(AEffect* e, double** in, double** out, VstInt32 frames) {
    if (AudioEffect* self = AudioEffect::FromAeffect(e)) self->processDoubleReplacing(in, out, frames);
}

void SetParameterThunk(AEffect* e, VstInt32 index, float value) {
    if (AudioEffect* self = AudioEffect::FromAeffect(e)) self->setParameter(index, value);
}

float GetParameterThunk(AEffect* e, VstInt32 index) {
    AudioEffect* self = AudioEffect::FromAeffect(e);
    return self ? self->getParameter(index) : 0.0f;
}

// Clears a host text buffer before a call that may leave it untouched.
char* ClearedText(void* ptr) {
    char* text = static_cast<char*>(ptr);
    if (text) text[0] = 0;
    return text;
}

// Runs a text request into scratch room and copies the answer into the host's
// buffer within its length; 1 when the plug-in answered.
template <class Ask>
VstIntPtr BoundedText(void* ptr, VstInt32 maxLen, Ask ask) {
    char* text = ClearedText(ptr);
    // No buffer means no answer: ask is not called and the host gets 0.
    if (!text) return 0;
    // Zero-filled, so an ask that writes nothing yet returns true yields an empty string.
    char scratch[AudioEffect::kTextScratch] = {};
    // On a refusal the host's buffer already holds the empty string that ClearedText put there.
    if (!ask(scratch)) return 0;
    // Ends the text even if ask filled the scratch room without a terminator; copyText would
    // otherwise have no certain end to stop at.
    scratch[sizeof scratch - 1] = 0;
    AudioEffect::copyText(text, scratch, maxLen);
    return 1;
}

}  // namespace

// Builds the C record that stands for this object at the host. The m_effect{} initialiser zeroes
// the fields not set here, flags among them, so a subclass must declare its abilities itself, as
// TapDelayPlugin does with canProcessReplacing.
AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams)
    : m_host(host), m_numPrograms(numPrograms), m_numParams(numParams), m_effect{} {
    m_effect.magic = kEffectMagic;
    m_effect.dispatcher = DispatchThunk;
    m_effect.process = ProcessThunk;
    m_effect.setParameter = SetParameterThunk;
    m_effect.getParameter = GetParameterThunk;
    m_effect.numPrograms = numPrograms;
    m_effect.numParams = numParams;
    // Only starting values: a subclass with another layout changes them in its constructor, as
    // TapDelayPlugin does with two inputs.
    m_effect.numInputs = 1;
    m_effect.numOutputs = 2;
    m_effect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, which is what makes the cast back from void* in
    // FromAeffect valid for each subclass.
    m_effect.object = this;
    m_effect.uniqueID = FourCC('N', 'o', 'E', 'f');
    m_effect.version = 1;
    m_effect.processReplacing = ProcessReplacingThunk;
    m_effect.processDoubleReplacing = ProcessDoubleThunk;
}

AudioEffect::~AudioEffect() {
    // A record that outlives its object must not lead back to it.
    m_effect.object = nullptr;
    m_effect.magic = 0;
}

AudioEffect* AudioEffect::FromAeffect(AEffect* effect) {
    // The magic alone would also match another plug-in's record, whose object field means
    // something else. Comparing the dispatcher address as well shows that this code filled the
    // record in.
    if (!effect || effect->magic != kEffectMagic || effect->dispatcher != DispatchThunk) return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

// The base only records the index and ignores one out of range. ProgramBankEffect overrides this
// to load the program's values too.
void AudioEffect::setProgram(VstInt32 program) {
    if (program >= 0 && program < m_numPrograms) m_curProgram = program;
}

VstInt32 AudioEffect::getPlugCategory() {
    return (m_effect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategEffect;
}

// Unpacks the host's generic arguments for each opcode and calls the matching virtual method.
// Which of index, value, ptr and opt carries the data depends on the opcode, and requests that
// need a pointer check it for null before the call.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        // The record is a member of this object and goes with it, so the host must not use it
        // after effClose. No member may be touched past this line, hence the constant result.
        delete this;
        return 1;
    case effSetProgram:
        // Checked at full width before the cast. Where VstIntPtr has 64 bits, a value of
        // 4294967296 would otherwise narrow to 0 and select the first program.
        if (value >= 0 && value < m_numPrograms) setProgram(VstInt32(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr) setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (char* text = ClearedText(ptr)) getProgramName(text);
        return 0;
    case effGetParamLabel:
        // The three parameter text requests write straight into the host's buffer without scratch
        // room, so the getter must limit its own length. For an index the getter ignores, the host
        // reads an empty string.
        if (char* text = ClearedText(ptr)) getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (char* text = ClearedText(ptr)) getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (char* text = ClearedText(ptr)) getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        // The rate arrives in opt, while the block size below arrives in value.
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(VstInt32(value));
        return 0;
    case effMainsChanged:
        // Non-zero switches processing on and zero switches it off; TapDelayPlugin clears its
        // delay line in suspend.
        if (value) resume();
        else suspend();
        return 0;
    case effEditGetRect:
        return ptr && editGetRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editOpen(ptr) ? 1 : 0;
    case effEditClose:
        editClose();
        return 0;
    case effEditIdle:
        editIdle();
        return 0;
    case effGetChunk:
        // In VST 2 a non-zero index asks for the current program alone and zero for the whole
        // bank. effSetChunk follows the same rule, with the byte count in value.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return ptr ? setChunk(ptr, VstInt32(value), index != 0) : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effCanDo:
        return ptr ? canDo(static_cast<const char*>(ptr)) : 0;
    case effGetVstVersion:
        return kVstVersion;
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
        // Here value carries the category and index the program, the reverse of what effSetProgram
        // might suggest.
        return BoundedText(ptr, kVstMaxProgNameLen,
                           [&](char* t) { return getProgramNameIndexed(VstInt32(value), index, t); });
    case effGetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetEffectName:
        return BoundedText(ptr, kVstMaxEffectNameLen, [&](char* t) { return getEffectName(t); });
    case effGetVendorString:
        return BoundedText(ptr, kVstMaxVendorStrLen, [&](char* t) { return getVendorString(t); });
    case effGetProductString:
        return BoundedText(ptr, kVstMaxProductStrLen, [&](char* t) { return getProductString(t); });
    case effGetVendorVersion:
        return getVendorVersion();
    default:
        return 0;
    }
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
    // Passes our own record so that the host can tell which plug-in is calling. Without a callback
    // the result is 0, which callers read as no answer.
    return m_host ? m_host(&m_effect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    // The plug-in takes the new value first, so its state is already current if the host reads it
    // back during the notification. The value travels in opt.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstTimeInfo* AudioEffect::getTimeInfo(VstInt32 filter) {
    // The host returns the address as an integer. The result is null when there is no callback or
    // the host answers 0, so callers must check it; the structure stays the host's.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

void AudioEffect::wantEvents(VstInt32 filter) { callHost(audioMasterWantMidi, 0, filter); }

// Copies at most maxLen characters and then a terminator, so dst needs room for maxLen + 1 bytes.
// With maxLen 3, "init" becomes "ini" in four bytes. A null src gives an empty string; a null dst
// or negative maxLen does nothing.
void AudioEffect::copyText(char* dst, const char* src, VstInt32 maxLen) {
    if (!dst || maxLen < 0) return;
    size_t n = 0;
    if (src) {
        while (n < size_t(maxLen) && src[n]) ++n;
        std::memcpy(dst, src, n);
    }
    dst[n] = 0;
}

void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
    // Wide enough for the largest float, which has 39 digits before the point, plus a sign and
    // three decimals.
    char buf[64];
    // As many decimals as fit, down to none; a number too wide is cut.
    for (int decimals = 3; decimals >= 0; --decimals) {
        int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, double(value));
        if (n >= 0 && n <= maxLen) break;
    }
    copyText(text, buf, maxLen);
}

void AudioEffect::int2string(VstInt32 value, char* text, VstInt32 maxLen) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d", int(value));
    copyText(text, buf, maxLen);
}

void AudioEffect::dB2string(float value, char* text, VstInt32 maxLen) {
    // Written as a negated test so that NaN, like zero and negative values, shows "-inf" and never
    // reaches the logarithm.
    if (!(value > 0.0f)) {
        copyText(text, "-inf", maxLen);
        return;
    }
    // An amplitude ratio in decibels: 1.0 gives "0.000" and 0.5 gives "-6.021" where the length
    // allows.
    float2string(float(20.0 * std::log10(double(value))), text, maxLen);
}

}  // namespace plat::vst2
