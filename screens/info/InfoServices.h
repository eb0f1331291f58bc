#pragma once
// What the information screens reach of the running program: the editor
// state (and through it the player and engine), the settings, the data
// archive and the video device. Read at each call, so a screen made before
// start-up sees the objects start-up made; any of them may be null.
class GConfig;
class GMain;
class GScreenManager;
class GVideo;
class PackFile;
class SndEngine;
class Song;

struct InfoServices {
    GMain* main = nullptr;
    GConfig* config = nullptr;
    PackFile* data = nullptr;
    GVideo* video = nullptr;
    GScreenManager* screens = nullptr;

    SndEngine* Engine() const;  // null without editor state or player
    Song* CurrentSong() const;
};

InfoServices CurrentInfoServices();

// Writes "Orvel.cfg" and "Keyb.cfg" into the start folder; 0 when both were written.
int SaveSettingsFiles();
