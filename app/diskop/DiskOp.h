#pragma once
// Loads and saves by file kind. A pick or a Save only records what is to be
// done; the frame step runs it after presenting the frame that carries the
// "Loading data..." or "Saving data..." notice. Engine objects end in a
// request to the editor state that the next frame installs with the audio
// stopped; visual and game plug-ins and skins switch at once.
#include <cstdint>
#include <string>
#include <vector>

#include "app/diskop/DiskOpBrowser.h"
#include "app/diskop/SaveNames.h"

class FileStream;
class GMain;
class SndPlayer;
struct SaveFailure;
struct SongSaveOptions;
struct WidgetParams;

// The program's parts the disk operation loads into and saves from, beside
// what the GUI core reaches (settings, video, screen manager). The link
// layer installs the program's; the editor state and the player are null
// before start-up and after shutdown.
class DiskOpLink {
public:
    virtual ~DiskOpLink() = default;
    virtual GMain* Editor() = 0;
    virtual SndPlayer* Player() = 0;
    // The folder the program started in (the file list's first folder).
    virtual std::string StartDir() = 0;
    // Saves the current song into the named file through the save dispatcher
    // (a render: into the files named after it); 0 on success, else *failure
    // tells which file was not written and why.
    virtual int32_t SaveSong(const std::string& path, int kind, const SongSaveOptions* options,
                             SaveFailure* failure) = 0;
};

// Installs the link (null removes it: loads and saves do nothing).
void SetDiskOpLink(DiskOpLink* link);
// The installed link's editor state (null without one).
GMain* DiskOpEditor();

// The save dialog's choices (the dialog itself belongs to the screens).
struct SaveDialogChoices {
    int32_t format = kFormatNative;
    int32_t compression = 0;       // 1: samples stored as Ogg Vorbis
    uint32_t renderRate = 44100;   // 8000, 11025, 22050, 44100, 48000, 96000, 192000
    uint32_t renderBits = 16;
    uint8_t separateFiles = 0;
};
SaveDialogChoices& SaveChoices();

extern const char* const kOverwriteQuestion;   // "       Overwrite file??"

// A program's start (first graphics start): the browser and the save choices
// begin afresh in the current folder, and the configured folders become the
// kinds' folders.
void DiskOpFirstStart();

// The list build when needed, then the pending load when loadNow is set.
void DiskOpLoad();
int DiskOpLoadPending(WidgetParams* = nullptr);
// The pending save; the user is told when it could not be written.
void DiskOpSave();

// A pick of a list row (the row's entry name) in the current kind.
void DiskOpPickFile(const char* name);

// Loads a song from an open stream (closed and deleted here) into the
// pending song request; false when no importer took it.
bool LoadModuleFile(FileStream* stream);
// The same for a song that is taken whole or not at all (a host's chunk):
// one that no importer took, or that was damaged or cut short
// (LoadContext::incomplete), leaves the current song and nothing is shown;
// false, with the load's messages in refusal.
bool LoadWholeModuleFile(FileStream* stream, std::vector<std::string>* refusal);
// Makes the skin archive at path current; false when it does not open.
bool ChangeSkin(const char* path);

// Save preparations: the name, then the overwrite question when the file
// exists, else the save at the next frame.
int SaveSongAs(WidgetParams* = nullptr);
int SaveInstrumentAs(WidgetParams* = nullptr);
int SaveSampleAs(WidgetParams* = nullptr);
int OpenSaveDialog(WidgetParams* = nullptr);
int ConfirmOverwrite(WidgetParams* = nullptr);

// The browser buttons.
int SetDiskOpKind(WidgetParams* params);   // data0: the kind
int ToggleDiskOp(WidgetParams* = nullptr);
