// Exports main but returns a record without the VST magic.
#include <cstdint>

namespace {
struct NotAnEffect {
    int32_t magic = 0x12345678;
    void* junk[32] = {};
} g_thing;
}  // namespace

extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*) { return &g_thing; }
