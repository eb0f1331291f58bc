#include "app/config/SettingsFiles.h"

namespace {
SettingsWriters g_writers;
}  // namespace

void InstallSettingsWriters(const SettingsWriters& writers) { g_writers = writers; }

const SettingsWriters& InstalledSettingsWriters() { return g_writers; }

int SaveSettingsFiles() { return g_writers.configFiles ? g_writers.configFiles() : 1; }

int SaveEnvPresets(const EnvPresets& presets) { return g_writers.envFile ? g_writers.envFile(presets) : 1; }
