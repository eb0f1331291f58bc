#pragma once
// How the song model reaches the plug-in objects it holds (song synths, instrument
// synths, loaded effects) without depending on the plug-in hosts: the hosts register
// their factory and destroyers once at start-up, before any song holds a plug-in.
// Until then the model makes no synth and cannot release one (a synth can only
// exist once its host is there).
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

// Null-safe helpers the model uses.
Synth* CreateModelSynth(const char* path, int sampleRate);
void DestroyModelSynth(Synth* synth);
void DestroyModelEffect(MultiFx* effect);
