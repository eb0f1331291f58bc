#pragma once
// The settings files the running editor writes: "Orvel.cfg" with "Keyb.cfg"
// (the configuration screen's save) and "Env.cfg" (the preset envelopes and
// the command macros). Start-up installs the program's writers, which write
// into the start directory; without them nothing is written and 1 comes back.
class EnvPresets;

struct SettingsWriters {
    int (*configFiles)() = nullptr;                       // 0 success
    int (*envFile)(const EnvPresets& presets) = nullptr;  // 0 success
};

void InstallSettingsWriters(const SettingsWriters& writers);
const SettingsWriters& InstalledSettingsWriters();

// Through the installed writers: 0 success, 1 when nothing was written.
int SaveSettingsFiles();
int SaveEnvPresets(const EnvPresets& presets);
