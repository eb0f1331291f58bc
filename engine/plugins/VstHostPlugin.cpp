/*
 * Runs a loaded VST effect over a render block in place, converting between the block's mono or
 * interleaved stereo samples and the separate channel buffers the plug-in works on. Load comes
 * first, then Init, which opens the plug-in and switches it on; each Process call then gathers the
 * input, lets the plug-in add its output and stores the result over the same block. The plug-in's
 * channel counts, read again on each call, decide the layout.
 */
#include "engine/plugins/VstHostPlugin.h"

#include "engine/core/Log.h"
#include "engine/plugins/PluginPath.h"

#include <algorithm>
#include <cstring>

bool VstHostPlugin::Load(const char* path) {
    if (!path) return false;
    Unload();
    if (!m_vst.Load(path, m_error)) {
        LogPrintf("* ERROR(%s): Fallo cargando la DLL\n", path);
        return false;
    }
    // The category is asked before effOpen, which only Init sends, so an instrument is turned away
    // unopened.
    if (m_vst.Dispatch(vst::effGetPlugCategory) == vst::kPlugCategSynth) {
        LogPrintf("* ERROR(%s): DLL is a Instrument\n", path);
        m_error = "the plug-in is an instrument";
        m_vst.Close();
        return false;
    }
    m_path = path;
    SetName(PluginDisplayName(path).c_str());
    return true;
}

int32_t VstHostPlugin::Init(int32_t, int32_t, int32_t, int32_t sampleRate) {
    m_sampleRate = sampleRate;
    SetVstHostSampleRate(sampleRate);
    m_vst.SetSampleRate(sampleRate);
    m_vst.Dispatch(vst::effOpen);
    m_vst.PrepareChannels();
    SetEnabled(false);
    SetEnabled(false);
    SetEnabled(true);
    m_vst.Dispatch(vst::effGetProgram);
    m_vst.Dispatch(vst::effSetProgram, 0, 0);
    return 0;
}

void VstHostPlugin::SetEnabled(bool on) {
    // Rate and block size go out ahead of every switch, so Init must store m_sampleRate before its
    // first call here.
    m_vst.Dispatch(vst::effSetSampleRate, 0, 0, nullptr, float(m_sampleRate));
    m_vst.Dispatch(vst::effSetBlockSize, 0, kBlockSize);
    m_bEnabled = on ? 1 : 0;
    m_vst.Dispatch(vst::effMainsChanged, 0, on ? 1 : 0);
}

void VstHostPlugin::Suspend() { m_vst.Dispatch(vst::effMainsChanged, 0, 0); }

int32_t VstHostPlugin::Process(float* block, int32_t frames, int32_t mode) {
    if (!m_vst.Effect() || !block || frames <= 0) return 1;
    // Render blocks are far shorter than the buffers; never read past them.
    return ProcessPiece(block, std::min(frames, kBufferFrames), mode);
}

int32_t VstHostPlugin::ProcessPiece(float* block, int32_t frames, int32_t mode) {
    const bool stereoIn = IsStereoIn(), stereoOut = IsStereoOut();
    float* inL = m_inL.data();
    float* inR = m_inR.data();
    float *in0, *in1;
    if (mode == 1) {
        std::fill_n(inL, frames, 0.0f);
        in0 = in1 = inL;
    } else if (stereoIn) {
        for (int32_t i = 0; i < frames; ++i) {
            inL[i] = block[2 * i];
            inR[i] = block[2 * i + 1];
        }
        in0 = inL;
        in1 = inR;
    } else {
        // The block itself is the input here; with a mono output in mode 0 it is also the output,
        // so the dry signal stays underneath.
        in0 = in1 = block;
    }
    // Stereo in, mono out: the plug-in's output goes to scratch, and the mono
    // result is the dry sum plus that output.
    const bool scratch = mode == 1 || stereoIn;
    float *out0, *out1;
    PrepareOutputs(block, frames, scratch, &out0, &out1);
    m_vst.ProcessAccumulating(in0, in1, out0, out1, frames);
    StoreOutputs(block, frames, scratch);
    // StoreOutputs has overwritten the block by now, so the dry part comes from the split copies:
    // left 0.2, right 0.3 and output 0.1 give 0.6.
    if (mode == 0 && stereoIn && !stereoOut)
        for (int32_t i = 0; i < frames; ++i) block[i] += inL[i] + inR[i];
    return 1;
}

int32_t VstHostPlugin::Unload() {
    LogPrintf("uninit VST (%s)..\n", m_path.c_str());
    m_vst.Close();
    m_path.clear();
    return 0;
}
