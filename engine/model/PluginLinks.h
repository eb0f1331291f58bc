#pragma once
// How the song model makes and releases the plug-in objects it holds (song synths,
// instrument synths, loaded effects). By default these are the engine's hosts
// (CreateSynthPlugin; delete; Unload then delete); tests register stand-ins.
// Set once before any song holds a plug-in, and put the defaults back after.
class Synth;
class MultiFx;

struct PluginLinks {
    // A loaded and initialised instrument plug-in, or null.
    Synth* (*createSynth)(const char* path, int sampleRate) = nullptr;
    void (*destroySynth)(Synth* synth) = nullptr;
    void (*destroyEffect)(MultiFx* effect) = nullptr;
};

void SetPluginLinks(const PluginLinks& links);
const PluginLinks& GetPluginLinks();
// The engine's hosts, as at start-up.
PluginLinks GetDefaultPluginLinks();

// Null-safe helpers the model uses.
Synth* CreateModelSynth(const char* path, int sampleRate);
void DestroyModelSynth(Synth* synth);
void DestroyModelEffect(MultiFx* effect);
