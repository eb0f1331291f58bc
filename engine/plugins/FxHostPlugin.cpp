/*
 * Wraps an effect object from a dynamically loaded library so that it can be used as a MultiFx,
 * and supplies the factory that picks between this interface and VST. Load resolves three exports,
 * checks the interface version and creates the effect; Init then hands it the sample rate, after
 * which Process and the parameter calls forward to it. Calls into the library are made while a
 * PluginCallScope is alive, and these scopes can nest. Without an effect, the parameter calls fall
 * back to empty text or zero.
 */
#include "engine/plugins/FxHostPlugin.h"

#include "engine/core/Log.h"
#include "engine/plugins/PluginCall.h"
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/VstHostPlugin.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by every FxHostPlugin; only the render thread uses it.
float g_scratch[FxHostPlugin::kScratchFrames * 2];

const char* Safe(const char* s) { return s ? s : ""; }

}  // namespace

bool FxHostPlugin::Load(const char* path) {
    if (!path) return false;
    Unload();
    m_error.clear();
    m_foundExports = false;
    // Opening runs the library's own start-up code.
    PluginCallScope call(PluginKind::Effect, static_cast<const MultiFx*>(this), path);
    if (!m_lib.Open(path)) {
        LogPrintf("* ERROR(%s): Fallo cargando la DLL\n", path);
        m_error = "cannot load library: " + m_lib.Error();
        return false;
    }
    m_version = reinterpret_cast<OrvelFxVersionFn>(m_lib.Symbol(kOrvelFxVersionExport));
    m_create = reinterpret_cast<OrvelFxCreateFn>(m_lib.Symbol(kOrvelFxCreateExport));
    m_destroy = reinterpret_cast<OrvelFxDestroyFn>(m_lib.Symbol(kOrvelFxDestroyExport));
    bool ok = true;
    if (!m_version) {
        LogPrintf("* ERROR(%s): Fallo cogiendo la funcion getversion\n", path);
        m_error = "no effect exports";
        ok = false;
    } else if (!m_create) {
        LogPrintf("* ERROR(%s): Fallo cogiendo la funcion create\n", path);
        m_error = "no create export";
        ok = false;
    } else if (!m_destroy) {
        LogPrintf("* ERROR(%s): Fallo cogiendo la funcion destroy\n", path);
        m_error = "no destroy export";
        ok = false;
    } else if (const int version = m_version(); version != kOrvelFxVersion) {
        m_foundExports = true;
        m_error = "effect interface version " + std::to_string(version) + ", " +
                  std::to_string(kOrvelFxVersion) + " expected";
        ok = false;
    }
    if (ok) {
        m_foundExports = true;
        m_path = path;
        m_effect = m_create();
        ok = m_effect != nullptr;
        if (!ok) m_error = "the effect could not be created";
    }
    if (!ok) {
        // A load that fails half-way leaves nothing loaded.
        Unload();
        return false;
    }
    SetName(m_effect->GetName());
    return true;
}

// Returns 0 on success and 1 without an effect or when the effect's own Init gives nonzero. The
// rate is stored first because SetEnabled(true) passes it to Reset, which therefore runs before
// the effect's Init.
int32_t FxHostPlugin::Init(int32_t, int32_t, int32_t, int32_t sampleRate) {
    m_sampleRate = sampleRate;
    if (!m_effect) return 1;
    auto call = Call();
    SetEnabled(false);
    SetEnabled(true);
    return m_effect->Init(&m_sampleRate) == 0 ? 0 : 1;
}

void FxHostPlugin::SetEnabled(bool on) {
    m_bEnabled = on ? 1 : 0;
    if (!on || !m_effect) return;
    auto call = Call();
    m_effect->Reset(&m_sampleRate);
}

// Processes interleaved stereo in place, two floats per frame. Mode 1 clears the block first, so
// the effect runs on silence. The result is 1 whether or not anything was processed.
int32_t FxHostPlugin::Process(float* block, int32_t frames, int32_t mode) {
    if (!m_effect || !block || frames <= 0) return 1;
    if (mode == 1) std::fill(block, block + size_t(frames) * 2, 0.0f);
    auto call = Call();
    for (int32_t done = 0; done < frames;) {
        // Limits each pass to what g_scratch holds: a block of two and a half times kScratchFrames
        // takes two full passes and one half pass.
        int32_t n = std::min(frames - done, kScratchFrames);
        float* part = block + size_t(done) * 2;
        m_effect->Process(part, g_scratch, n);
        std::memcpy(part, g_scratch, sizeof(float) * size_t(n) * 2);
        done += n;
    }
    return 1;
}

int32_t FxHostPlugin::Unload() {
    // The library's own end code runs when it is closed.
    auto call = Call();
    // The effect must go before m_lib.Close(), since its code and the destroy function live in the
    // library. The null checks let Load call this with nothing loaded or after a partial load.
    if (m_destroy && m_effect) m_destroy(m_effect);
    m_effect = nullptr;
    m_version = nullptr;
    m_create = nullptr;
    m_destroy = nullptr;
    m_lib.Close();
    m_path.clear();
    return 0;
}

void FxHostPlugin::SetName(const char* name) { CopyDisplayName(m_name, name); }

PluginCallScope FxHostPlugin::Call() const {
    return PluginCallScope(PluginKind::Effect, static_cast<const MultiFx*>(this), m_path.c_str());
}

const char* FxHostPlugin::GetParamName(int32_t i) {
    if (!m_effect) return "";
    auto call = Call();
    return Safe(m_effect->GetParamName(i));
}

int32_t FxHostPlugin::GetNumParams() {
    if (!m_effect) return 0;
    auto call = Call();
    return m_effect->GetParamCount();
}

const char* FxHostPlugin::GetParamDisplay(int32_t i) {
    if (!m_effect) return "";
    auto call = Call();
    return Safe(m_effect->GetParamDisplay(i));
}

const char* FxHostPlugin::GetParamLabel(int32_t i) {
    if (!m_effect) return "";
    auto call = Call();
    return Safe(m_effect->GetParamUnit(i));
}

void FxHostPlugin::SetParameter(int32_t i, float v) {
    if (!m_effect) return;
    auto call = Call();
    m_effect->SetParam(i, v);
}

float FxHostPlugin::GetParameter(int32_t i) {
    if (!m_effect) return 0.0f;
    auto call = Call();
    return m_effect->GetParam(i);
}

MultiFx* CreateEffectPlugin(const char* path, int32_t sampleRate) { return CreateEffectPlugin(path, sampleRate, nullptr); }

// The caller owns the returned plugin. On failure the result is null and error, if given, receives
// the reason; on success error is left untouched.
MultiFx* CreateEffectPlugin(const char* path, int32_t sampleRate, std::string* error) {
    if (!path) {
        if (error) *error = "no file name";
        return nullptr;
    }
    auto* fx = new FxHostPlugin;
    if (fx->Load(path)) {
        fx->Init(0, 0, 0, sampleRate);
        return fx;
    }
    // A library of our own interface that failed says so; anything else is
    // told as the VST attempt saw it (the loader's text when it did not open).
    std::string why = fx->FoundExports() ? fx->LoadError() : std::string();
    delete fx;
    auto* vst = new VstHostPlugin;
    if (vst->Load(path)) {
        vst->Init(0, 0, 0, sampleRate);
        return vst;
    }
    if (why.empty()) why = vst->LoadError();
    delete vst;
    if (error) *error = why;
    return nullptr;
}
