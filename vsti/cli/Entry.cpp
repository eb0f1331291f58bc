// The library's VST 2 entry, exported as "VSTPluginMain" and, for older hosts,
// as "main".
#include <cstdio>
#include <new>

#include "platform/dialog/MessageBox.h"
#include "platform/host/InsideHost.h"
#include "vsti/VstiPlugin.h"
#include "vsti/cli/ExitOrder.h"

using plat::vst2::AEffect;
using plat::vst2::audioMasterCallback;

extern "C" VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
    if (!host || host(nullptr, plat::vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    // Loaded into the tracker as a synth: the tracker says it did not load.
    if (plat::IsShellProcess()) {
        std::fprintf(stderr, "%s: %s\n", VstiPlugin::kTitle, VstiPlugin::kInTrackerMessage);
        return nullptr;
    }
    // Its boxes never hold the host: the text goes to stderr, and the box
    // (with a display) is shown by a program of the edition's own.
    VstiPlugin::EnterHostProcess();
    if (VstiPlugin::InstanceCount() != 0) {
        plat::ShowMessageBox(VstiPlugin::kTitle, VstiPlugin::kOneInstanceMessage);
        return nullptr;
    }
    VstiPlugin* plugin = new (std::nothrow) VstiPlugin(host);
    if (!plugin) return nullptr;
    if (!plugin->Start()) {
        delete plugin;
        return nullptr;
    }
    EndInstanceBeforeExitHandlers();
    plugin->callHost(plat::vst2::audioMasterNeedIdle);
    return plugin->getAeffect();
}

// "main" cannot be declared with this signature in C++; the symbol gets the name.
extern "C" VST2_EXPORT AEffect* PlugEditionLegacyMain(audioMasterCallback host) __asm__("main");

extern "C" AEffect* PlugEditionLegacyMain(audioMasterCallback host) {
    return VSTPluginMain(host);
}
