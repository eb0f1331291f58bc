#pragma once
// An effect slot object that stands in for the plug-in a song read back
// names: it keeps only the library's path, so none of the plug-in runs.
#include <cstdint>
#include <string>

#include "engine/plugins/MultiFx.h"

namespace rivtest {

class StandInEffect : public MultiFx {
public:
    explicit StandInEffect(const char* path) : m_path(path) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return m_path.c_str(); }
    // For SongPluginSetup::createEffect.
    static MultiFx* Make(const char* path, int32_t) { return new StandInEffect(path); }

private:
    std::string m_path;
};

}  // namespace rivtest
