#pragma once
// The internal-error backup: after a hardware fault in a main-loop step or
// in an audio tick, the current song is written as "backup.ovm" into the
// start directory, the user is told whether that worked, and the program
// ends with exit code 1.
#include <cstdint>

class FatalErrorHandler;
class FileStream;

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
// A fault while a song's plug-ins were being made: backup.ovm holds that
// song, and the song that was open (edited, maybe never saved) goes here,
// in the start directory too.
extern const char* const kOpenSongBackupFile;     // "backup_open.ovm"

// Writes the player's song as "backup.ovm" into the start directory; true
// when it was written completely.
bool WriteBackupSong();
// Every backup's bytes are kept until the next start-up, whether the file
// could be written or not (a read-only folder): a host asking a halted
// tracker for its song gets them. Appends them to out; false when no backup
// was made (or out took less).
bool CopyKeptBackup(FileStream* out);

// A request from outside to end the program (SIGTERM, SIGINT): the song is
// written as "backup.ovm" and the user told on stderr (no message box, which
// would hold the ending up); the caller then ends the program in order. Done
// once: false (and nothing done) when the stop watch has already done it.
bool SaveBackupForStopRequest(int sig);
// Starts the stop watch: when the main loop has not taken up a stop request
// within kStopGraceMs (a message box or a hanging step holds it), the watch
// writes the backup itself and ends the process with exit code 0. Held by a
// box the program ends after (ShowEndingMessage), it writes nothing more and
// ends at once with that box's exit code.
void StartStopRequestWatch();
constexpr int kStopGraceMs = 3000;
// Shows the message the program ends after, with exitCode. A stop request
// while its box is up (or after it) ends the process with that code at once
// and writes no backup.
void ShowEndingMessage(const char* message, int exitCode);
// The main loop calls it when a frame's changes to the song are done: the
// stop watch writes the song as the last finished frame left it.
void NoteFrameDone();
extern const char* const kStopSavedMessage;       // "Ending on request, backup.ovm saved"
extern const char* const kStopFailedMessage;      // "Ending on request, backup.ovm could not be written"
extern const char* const kStopAfterFaultMessage;  // "Ending on request after an internal error"
extern const char* const kStopAtEndingMessage;    // "Ending on request while the program's last message is up"
