/*
 * Lets a song that names plug-ins be read without a real library: empty files stand where the
 * names are looked up, and the factories return objects that trap on a parameter index or value
 * out of range. Effects come from the returned setup, synths from the process-wide links, so call
 * FuzzPluginSetup before reading a song.
 */
#pragma once
// Stand-in plug-ins for the song file fuzz targets: the files "fx.so" and
// "synth.so" in a temporary folder resolve, and make objects with a few parameters.
#include <string>

#include "FuzzSupport.h"
#include "engine/files/SongReader.h"
#include "engine/model/PluginLinks.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

class FuzzEffect : public MultiFx {
public:
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return "fx.so"; }
    int32_t GetNumParams() override { return 3; }
    void SetParameter(int32_t i, float v) override {
        // The negated range test also traps on NaN, which fails both comparisons.
        if (i < 0 || i >= 3 || !(v >= 0.0f && v <= 1.0f)) __builtin_trap();
    }
};

class FuzzSynth : public Synth {
public:
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    const char* GetPath() override { return "synth.so"; }
    int32_t GetNumParams() override { return 2; }
    void SetParameter(int32_t i, float v) override {
        if (i < 0 || i >= 2 || !(v >= 0.0f && v <= 1.0f)) __builtin_trap();
    }
};

// Registers the stand-ins once and returns the reader setup that finds them.
inline SongPluginSetup FuzzPluginSetup() {
    static std::string folder = [] {
        std::string marker = FuzzWriteTemp(reinterpret_cast<const uint8_t*>("x"), 1, ".marker");
        // Cuts the file name off, so "/tmp/x/input.marker" gives "/tmp/x".
        std::string dir = marker.substr(0, marker.find_last_of('/'));
        for (const char* name : {"/fx.so", "/synth.so"}) {
            // The files can stay empty because both factories ignore the path they are given.
            if (FILE* f = std::fopen((dir + name).c_str(), "wb")) std::fclose(f);
        }
        // Starts from the default links so that createSynth alone differs.
        PluginLinks links = GetDefaultPluginLinks();
        links.createSynth = [](const char*, int) -> Synth* { return new FuzzSynth; };
        SetPluginLinks(links);
        return dir;
    }();
    SongPluginSetup setup;
    setup.effectFolders = {folder};
    setup.synthFolders = {folder};
    setup.createEffect = [](const char*, int32_t) -> MultiFx* { return new FuzzEffect; };
    return setup;
}
