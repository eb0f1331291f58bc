/*
 * Keeps one process-wide set of writer callbacks and sends the settings saves through it; a failed
 * envelope store also shows a message.
 */
#include "app/config/SettingsFiles.h"

#include "app/config/EnvPresets.h"
#include "engine/core/Process.h"
#include "engine/files/ReplaceFile.h"

namespace {
SettingsWriters g_writers;
}  // namespace

void InstallSettingsWriters(const SettingsWriters& writers) { g_writers = writers; }

const SettingsWriters& InstalledSettingsWriters() { return g_writers; }

int SaveSettingsFiles() { return g_writers.configFiles ? g_writers.configFiles() : 1; }

int SaveEnvPresets(const EnvPresets& presets) {
    // Names the file even when no writer is installed.
    SaveFailure failure{EnvPresets::kFileName, 0};
    if (g_writers.envFile && g_writers.envFile(presets, &failure) == 0) return 0;
    ShowMessage(failure.Message().c_str());
    return 1;
}
