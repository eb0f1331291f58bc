// The library's VST 2 entry, exported as "VSTPluginMain" and, for older hosts,
// as "main".
#include <new>

#include "plugins/effects/EchoBank/TapDelayPlugin.h"

using plat::vst2::AEffect;
using plat::vst2::audioMasterCallback;

extern "C" VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
    if (!host || host(nullptr, plat::vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    TapDelayPlugin* plugin = new (std::nothrow) TapDelayPlugin(host);
    if (!plugin) return nullptr;
    if (plugin->isOutOfMemory()) {
        delete plugin;
        return nullptr;
    }
    return plugin->getAeffect();
}

// "main" cannot be declared with this signature in C++; the symbol gets the name.
extern "C" VST2_EXPORT AEffect* EchoBankLegacyMain(audioMasterCallback host) __asm__("main");

extern "C" AEffect* EchoBankLegacyMain(audioMasterCallback host) {
    return VSTPluginMain(host);
}
