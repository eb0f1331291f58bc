#include "engine/model/PluginLinks.h"

#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

namespace {

Synth* CreateHostedSynth(const char* path, int sampleRate) { return CreateSynthPlugin(path, sampleRate); }

void DeleteSynth(Synth* synth) { delete synth; }

void UnloadAndDeleteEffect(MultiFx* effect) {
    effect->Unload();
    delete effect;
}

// The engine's own hosts unless a caller (a test) registers others; constant
// initialised, so it holds before any static object could need it.
constexpr PluginLinks kDefaultLinks{&CreateHostedSynth, &DeleteSynth, &UnloadAndDeleteEffect};

constinit PluginLinks g_links = kDefaultLinks;

}  // namespace

void SetPluginLinks(const PluginLinks& links) { g_links = links; }

const PluginLinks& GetPluginLinks() { return g_links; }

PluginLinks GetDefaultPluginLinks() { return kDefaultLinks; }

Synth* CreateModelSynth(const char* path, int sampleRate) {
    if (!path || !g_links.createSynth) return nullptr;
    return g_links.createSynth(path, sampleRate);
}

void DestroyModelSynth(Synth* synth) {
    if (synth && g_links.destroySynth) g_links.destroySynth(synth);
}

void DestroyModelEffect(MultiFx* effect) {
    if (effect && g_links.destroyEffect) g_links.destroyEffect(effect);
}
