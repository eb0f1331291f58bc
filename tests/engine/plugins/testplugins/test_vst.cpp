// A recording VST 2 plug-in for host tests. Compile-time knobs: TEST_INPUTS,
// TEST_OUTPUTS, TEST_CATEGORY, TEST_REPLACING_ONLY, TEST_ACCUMULATING_ONLY (no
// replacing routine or flag), TEST_PROCESS_OVERWRITES (the accumulating routine
// overwrites its outputs, as real plug-ins' do). It logs every dispatcher
// opcode and MIDI event; effect processing adds in[c % inputs] x 0.5 to each
// output, an instrument adds 0.25 per sounding note. It ends the process, as
// real plug-ins do, when handed more frames than the declared block size or
// when that size is no multiple of 8. TEST_FAULT_IN_PROCESS: both process
// routines write through a null pointer, as a broken plug-in does.
#include "platform/vst2/Vst2.h"
#include "tests/engine/plugins/testplugins/TestFault.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace plat::vst2;

#ifndef TEST_INPUTS
#define TEST_INPUTS 2
#endif
#ifndef TEST_OUTPUTS
#define TEST_OUTPUTS 2
#endif
#ifndef TEST_CATEGORY
#define TEST_CATEGORY kPlugCategEffect
#endif

namespace {

// The globals from here down are one set per loaded library, so a second VSTPluginMain call reuses
// the same AEffect and wipes the log. g_params and g_sounding are not reset there and keep their
// values from one call to the next.
std::string g_log;
audioMasterCallback g_host = nullptr;
AEffect g_effect;
float g_params[3] = {0.1f, 0.2f, 0.3f};
int g_sounding = 0;
VstIntPtr g_blockSize = 0;
VstInt32 g_mostFrames = 0;
std::string g_hostAnswers;

// Ends the process unless the block size is a positive multiple of 8 and covers the frames. The
// size stays 0 until effSetBlockSize arrives, so processing before that aborts too. With a size of
// 512, 512 frames pass and 513 abort.
void CheckBlock(VstInt32 frames) {
    if (g_blockSize <= 0 || g_blockSize % 8 != 0 || frames > g_blockSize) {
        std::fprintf(stderr, "test_vst: %d frames for a block size of %d\n", int(frames), int(g_blockSize));
        std::abort();
    }
    if (frames > g_mostFrames) g_mostFrames = frames;
}

void Process(AEffect*, float** in, float** out, VstInt32 frames) {
#ifdef TEST_FAULT_IN_PROCESS
    WriteThroughNull();
#endif
    CheckBlock(frames);
#ifdef TEST_PROCESS_OVERWRITES
    // Clearing the outputs first turns the += below into an overwrite, so whatever the host had
    // accumulated in them is lost.
    for (int c = 0; c < TEST_OUTPUTS; ++c) std::memset(out[c], 0, sizeof(float) * size_t(frames));
#endif
    for (int c = 0; c < TEST_OUTPUTS; ++c)
        for (VstInt32 i = 0; i < frames; ++i) {
            // Outputs beyond the inputs wrap round: with 2 inputs, output 2 reads input 0 again.
            // The inner test keeps the modulus from being zero when there are no inputs. For a
            // synth the sum ignores `in`: two sounding notes give 0.5.
            float v = TEST_CATEGORY == kPlugCategSynth ? 0.25f * g_sounding : in[c % (TEST_INPUTS > 0 ? TEST_INPUTS : 1)][i] * 0.5f;
            out[c][i] += v;
        }
}

void ProcessReplacing(AEffect* e, float** in, float** out, VstInt32 frames) {
    // Process adds, so zeroing the outputs first is what makes this routine replace. The block
    // check and the TEST_FAULT_IN_PROCESS fault are reached through Process as well.
    for (int c = 0; c < TEST_OUTPUTS; ++c) std::memset(out[c], 0, sizeof(float) * size_t(frames));
    Process(e, in, out, frames);
}

// Each call appends its opcode in decimal, for some opcodes an argument in brackets, then a comma,
// so the log keeps the order of the host's calls. A sample rate of 44100 adds "(44100)"; its
// fraction would be cut off.
VstIntPtr Dispatcher(AEffect* e, VstInt32 op, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    g_log += std::to_string(op);
    if (op == effSetSampleRate) g_log += "(" + std::to_string(int(opt)) + ")";
    if (op == effSetBlockSize || op == effMainsChanged || op == effSetProgram) g_log += "(" + std::to_string(value) + ")";
    g_log += ",";
    switch (op) {
        case effSetBlockSize:
            g_blockSize = value;
            return 0;
        case effMainsChanged:
            // The host is asked only when switched on, from inside its own dispatcher call.
            // Switching off leaves the earlier answers readable.
            if (value)
                g_hostAnswers = "rate" + std::to_string(g_host(e, audioMasterGetSampleRate, 0, 0, nullptr, 0)) +
                                " block" + std::to_string(g_host(e, audioMasterGetBlockSize, 0, 0, nullptr, 0));
            return 0;
        case effOpen:
            // The callback is used during effOpen, so the host must be able to answer by then. The
            // answers follow the opcode's comma in square brackets; a null time record just leaves
            // out the rate and tempo.
            g_log += "[v" + std::to_string(g_host(e, audioMasterVersion, 0, 0, nullptr, 0)) + " tempo" +
                     std::to_string(g_host(e, audioMasterTempoAt, 0, 0, nullptr, 0));
            if (auto* t = reinterpret_cast<VstTimeInfo*>(g_host(e, audioMasterGetTime, 0, 0, nullptr, 0)))
                g_log += " rate" + std::to_string(int(t->sampleRate)) + " bpm" + std::to_string(int(t->tempo));
            g_log += "],";
            return 0;
        case effGetPlugCategory:
            return TEST_CATEGORY;
        case effGetParamName:
            std::strcpy(static_cast<char*>(ptr), index == 0 ? "Mix" : "Other");
            return 0;
        case effGetParamDisplay:
            std::strcpy(static_cast<char*>(ptr), "50");
            return 0;
        case effGetParamLabel:
            std::strcpy(static_cast<char*>(ptr), "%");
            return 0;
        case effGetProgramName:
            std::strcpy(static_cast<char*>(ptr), "Prog");
            return 0;
        case effProcessEvents: {
            auto* ev = static_cast<VstEvents*>(ptr);
            for (int i = 0; i < ev->numEvents; ++i) {
                auto* m = reinterpret_cast<VstMidiEvent*>(ev->events[i]);
                char buf[64];
                // The data bytes go through uint8_t because a signed char of 0x90 would otherwise
                // print sign-extended. Status 0x90, note 60, velocity 100 and no detune end as "90
                // 60 100 d0]".
                std::snprintf(buf, sizeof buf, "[ev%d:%d:%02x %d %d d%d]", m->type, m->byteSize,
                              unsigned(uint8_t(m->midiData[0])), int(uint8_t(m->midiData[1])),
                              int(uint8_t(m->midiData[2])), int(m->detune));
                g_log += buf;
                // Masking drops the MIDI channel, so notes of every channel share one count. A
                // note-on with velocity 0 changes nothing, a note-off stops at zero, and
                // controller 123 clears the count.
                uint8_t st = uint8_t(m->midiData[0]) & 0xF0;
                if (st == 0x90 && m->midiData[2]) g_sounding++;
                if (st == 0x80 && g_sounding > 0) g_sounding--;
                if (st == 0xB0 && m->midiData[1] == 123) g_sounding = 0;
            }
            return 1;
        }
        default:
            return 0;
    }
}

void SetParameter(AEffect*, VstInt32 i, float v) {
    if (i >= 0 && i < 3) g_params[i] = v;
}

float GetParameter(AEffect*, VstInt32 i) { return i >= 0 && i < 3 ? g_params[i] : -1.0f; }

}  // namespace

#ifdef TEST_NEEDS_DEPENDENCY
extern "C" int RivTestDependency(void);
#endif

extern "C" {
VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
#ifdef TEST_NEEDS_DEPENDENCY
    if (RivTestDependency() != 7) return nullptr;
#endif
    g_host = host;
    // Fields not assigned below stay zero or null. The TEST_ACCUMULATING_ONLY block has to follow
    // the general assignments, since it takes back the replacing routine and the flags they set.
    std::memset(&g_effect, 0, sizeof g_effect);
    g_effect.magic = kEffectMagic;
    g_effect.dispatcher = Dispatcher;
#ifdef TEST_REPLACING_ONLY
    g_effect.process = nullptr;
    g_effect.flags = effFlagsCanReplacing;
#else
    g_effect.process = Process;
    g_effect.flags = effFlagsCanReplacing | effFlagsHasEditor;
#endif
    g_effect.processReplacing = ProcessReplacing;
#ifdef TEST_ACCUMULATING_ONLY
    g_effect.processReplacing = nullptr;
    g_effect.flags = 0;
#endif
    g_effect.setParameter = SetParameter;
    g_effect.getParameter = GetParameter;
    g_effect.numParams = 3;
    g_effect.numInputs = TEST_INPUTS;
    g_effect.numOutputs = TEST_OUTPUTS;
    g_log.clear();
    g_blockSize = 0;
    g_mostFrames = 0;
    g_hostAnswers.clear();
    return &g_effect;
}
// The pointer is good only until the log next changes, so a caller copies the text before making
// further calls.
VST2_EXPORT const char* TestVstLog(void) { return g_log.c_str(); }
VST2_EXPORT void TestVstClearLog(void) { g_log.clear(); }
// What the host answered to the sample-rate and block-size requests, and the
// most frames one process call was handed.
VST2_EXPORT const char* TestVstHostAnswers(void) { return g_hostAnswers.c_str(); }
VST2_EXPORT int TestVstMostFrames(void) { return int(g_mostFrames); }
}
