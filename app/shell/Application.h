#pragma once
// The program's spine: entry, start-up (also the display-mode restart), the
// main loop's steps, one frame and the orderly shutdown. Main thread only.
#include <cstdint>

class OutputDriver;
enum class ModeSetting : int32_t;
enum class OutputMode : int32_t;

// The program entry: 0 after a normal exit, 1 when start-up failed.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

// 0 on success; 1 after the failure's message and a full release. driver is
// handed through to the player's device start (null: the settings name it).
int InitApplication(OutputDriver* driver);
// One step of the main loop (restart, frame or idle wait) inside the fault guard.
void RunMainLoopStep();
// Whether the last step found nothing to do (no frame due, the window
// minimised, or the tracker halted); a plug-in host's thread, which paces
// the steps itself, may then wait longer before the next one. Until a window
// event, a MIDI message or the clock's turn nothing changes.
bool IsMainLoopIdle();
// Runs step(user) on the main thread inside the fault guard; a fault there
// ends in the internal-error backup (SaveBackupAndExit).
void RunGuardedShellStep(void (*step)(void*), void* user);
void RunFrame();
void TickGui();
// Releases everything (safe to call again); normalExit adds the exit
// animation and a pause.
void ShutdownApplication(bool normalExit);

// The player's output mode for a MODE setting (a value outside the setting's
// range: DirectSound on the primary buffer).
OutputMode OutputModeForModeSetting(ModeSetting mode);

// Hands the current song to the save dispatcher (the stream is closed and
// deleted); 0 on success.
int32_t SaveSong(class FileStream* stream, int kind, const struct SongSaveOptions* options);
// The same into the named file (SongSaver::SaveFile: the file that was there
// is kept when the save fails, and *failure says why).
int32_t SaveSongFile(const char* path, int kind, const struct SongSaveOptions* options, struct SaveFailure* failure);

// Start-up messages.
extern const char* const kCantOpenDataMessage;     // "Can't open Orvel.dat file\n"
extern const char* const kConfigMessage;           // "ERROR: can't open config file. Use Config Utility"
extern const char* const kSoundMessage;            // "Can't init sound. Try with another configuration."
extern const char* const kWindowTitle;             // "Orvel Rivuved beta 0.81"
// A display that cannot be made again after a restart or a lost display.
extern const char* const kDisplayLostMessage;
extern const char* const kDisplayLostSavedMessage;
// The sound device went away while running; %s says why.
extern const char* const kSoundLostMessage;

// Inside a plug-in host (the VST edition): the start-up skips the opening
// curtain, a quit request minimises the window instead of ending the loop
// (only the host ends the tracker), and an internal error saves the backup,
// silences the sound and halts the tracker without ending the host's process.
void SetHostedMode(bool on);
bool IsHostedMode();

// Test seams: called after every frame (null: none), and the pause after
// the exit animation in milliseconds (1,500 by default).
void SetFrameHook(void (*hook)());
void SetExitPause(uint32_t ms);
