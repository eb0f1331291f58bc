#pragma once
// What the editor screens work on: the editor state, the player with its
// song, the video device, the settings, the screen manager and the data
// archive. The program's
// entry installs the source before start-up (the objects are made during it),
// and every screen asks it when it draws; a missing object draws nothing.
class GConfig;
class GMain;
class GScreenManager;
class GVideo;
class PackFile;
class SndPlayer;

struct ScreenContext {
    GMain* editor = nullptr;
    SndPlayer* player = nullptr;
    GVideo* video = nullptr;
    GConfig* config = nullptr;
    GScreenManager* manager = nullptr;
    PackFile* data = nullptr;  // the data archive
};

using ScreenContextSource = ScreenContext (*)();

// Installs the screens of this library (the registry's factory) and the source
// of their objects; null removes both.
void InstallEditorScreens(ScreenContextSource source);
// The objects as the installed source gives them now (all null without one).
ScreenContext Context();
