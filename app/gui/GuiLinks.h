#pragma once
// What the GUI core reaches outside itself: the editor state and its edit
// commands, the player, and the key-command dispatcher, each an interface the
// owning part implements and start-up installs on the screen manager (a link
// that is not installed is simply not called); and the program's devices,
// settings and screen manager, installed once for the whole GUI core.
#include <cstdint>

class GConfig;
class GInput;
class GVideo;
class MidiInDevice;
class PackFile;
class Song;
class GScreenManager;
namespace plat {
class Window;
}

// The editor state (its frame copies, posted requests and edit commands).
class GuiEditor {
public:
    virtual ~GuiEditor() = default;

    // Start of the frame's drawing: posted requests run, the next copy becomes current.
    virtual void ProcessPending() = 0;
    virtual bool IsEditMode() = 0;
    virtual bool IsSolo() = 0;
    virtual uint16_t GetCurInstrument() = 0;  // 1-based, 0 none

    virtual bool IsLoadPending() = 0;
    virtual bool IsSavePending() = 0;
    virtual const char* LoadFileName() = 0;
    virtual const char* SaveFileName() = 0;

    virtual bool IsDialogOpen() = 0;
    virtual void SetDialogOpen(bool open) = 0;
    virtual void SetQuit() = 0;

    // The delete questions' answers.
    virtual void RequestDeleteInstrument() = 0;
    virtual void RequestDeleteSample() = 0;
    virtual void DeleteCurrentSynth() = 0;   // posts the current synth slot emptied
    virtual void DeleteCurrentEffect() = 0;  // posts the current effect slot emptied

    // Pattern cursor and lists (mouse-wheel bindings, piano keys).
    virtual void CursorDown() = 0;
    virtual void CursorUp() = 0;
    virtual void SelectNextInList() = 0;
    virtual void SelectPrevInList() = 0;
    virtual int GetCursorColumn() = 0;
    virtual int GetOctave() = 0;             // the piano keys' octave offset in notes
    virtual bool MixerShowsSynths() = 0;
    virtual int DiskOpKind() = 0;            // 1..6

    // Preview and entry of one note (the track it went to is written into the
    // manager's note-track table).
    virtual void PlayNote(GScreenManager& manager, int note, bool absolute, int velocity) = 0;

    // Graphics start-up.
    virtual void ApplyDisplaySettings(bool softwareCursor, bool hexNumbers) = 0;
    virtual void SetMidiInDeviceNext(int device) = 0;
    virtual void ApplyEngineSettings() = 0;  // first start only
};

// The player and its engine, as the GUI uses them.
class GuiPlayer {
public:
    virtual ~GuiPlayer() = default;
    virtual void NoteOff(int track) = 0;
    virtual void SetInstrumentMuted(int instrument, bool muted) = 0;  // to the playing channels
    virtual void ClearInstrumentMutes() = 0;
    virtual Song* CurrentSong() = 0;
    // The engine's MIDI-in device at index (MIDI_IN), or null.
    virtual MidiInDevice* MidiIn(int index) = 0;
    virtual float GetMasterVolume() = 0;
    virtual void SetMasterVolume(float volume) = 0;
};

// The key-command dispatcher.
class KeyDispatcher {
public:
    virtual ~KeyDispatcher() = default;
    virtual void DispatchKey(uint32_t key, bool pressed, bool real) = 0;
    virtual void PollKeyRepeat() = 0;
};

// The program around the GUI core: the screen manager the region callbacks
// act on, the video and input devices, the settings, the data archive and
// the main window. Every call may give null (not made yet, or released).
class GuiShell {
public:
    virtual ~GuiShell() = default;
    virtual GScreenManager* Manager() = 0;
    virtual GVideo* Video() = 0;
    virtual GInput* Input() = 0;
    virtual GConfig* Config() = 0;
    virtual PackFile* DataPack() = 0;
    // The main window and the program instance the input device starts on.
    virtual plat::Window* MainWindow() = 0;
    virtual void* Instance() = 0;
    // The display is made again before the next frame (window or full screen).
    virtual void RequestRestart() = 0;
};

// Installs the shell link (the link layer does at start-up; null removes it).
void SetGuiShell(GuiShell* shell);
// The installed link, or one that gives null for everything.
GuiShell& Shell();
