#pragma once
// The internal-error backup: after a hardware fault in a main-loop step or
// in an audio tick, the current song is written as "backup.ovm" into the
// start directory, the user is told whether that worked, and the program
// ends with exit code 1.
#include <cstdint>

class FatalErrorHandler;

// The handler start-up hands to the player. Called on the render thread it
// only raises the render-fault flag (the faulted tick may still hold the
// engine's state): the main thread sees the flag and does the rest.
FatalErrorHandler* GetAppFatalErrorHandler();

// True once a render-thread fault was reported.
bool IsRenderFaultRaised();

// The first caller saves, tells, shuts down and ends the process (exit code
// 1; hosted, it silences the sound and halts the tracker instead); every
// later caller returns at once. fromAudio: the fault was taken in
// the audio tick (the tick has already stopped).
void SaveBackupAndExit(int32_t fromAudio);

// True once an internal error stopped a hosted tracker (see SetHostedMode):
// no more main-loop steps run until the next start-up.
bool IsShellHalted();
// Forgets an earlier fault; the start-up calls it.
void ResetFaultState();

// What the user is told.
extern const char* const kBackupSavedMessage;     // "Internal error, backup.ovm saved"
extern const char* const kBackupFailedMessage;

// Writes the player's song as "backup.ovm" into the start directory; true
// when it was written completely.
bool WriteBackupSong();

// A request from outside to end the program (SIGTERM, SIGINT): the song is
// written as "backup.ovm" and the user told on stderr (no message box, which
// would hold the ending up); the caller then ends the program in order.
void SaveBackupForStopRequest(int sig);
extern const char* const kStopSavedMessage;       // "Ending on request, backup.ovm saved"
extern const char* const kStopFailedMessage;      // "Ending on request, backup.ovm could not be written"
