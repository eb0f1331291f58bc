#include "engine/model/PluginLinks.h"

namespace {
PluginLinks g_links;
}

void SetPluginLinks(const PluginLinks& links) { g_links = links; }

const PluginLinks& GetPluginLinks() { return g_links; }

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
