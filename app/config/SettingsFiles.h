#pragma once
// The settings files the running editor writes: "Orvel.cfg" with "Keyb.cfg"
// (the configuration screen's save) and "Env.cfg" (the preset envelopes and
// the command macros). Start-up installs the program's writers, which write
// into the start directory; without them nothing is written and 1 comes back.
class EnvPresets;
struct SaveFailure;

struct SettingsWriters {
    int (*configFiles)() = nullptr;  // 0 success
    // 0 success; else failure (when given) says which file and why.
    int (*envFile)(const EnvPresets& presets, SaveFailure* failure) = nullptr;
};

void InstallSettingsWriters(const SettingsWriters& writers);
const SettingsWriters& InstalledSettingsWriters();

// Through the installed writers: 0 success, 1 when nothing was written.
int SaveSettingsFiles();
// The same for "Env.cfg", and a store that failed tells the user why
// ("Can't save Env.cfg: No space left on device"); the presets and macros
// keep what was stored, for the next store to write.
int SaveEnvPresets(const EnvPresets& presets);
