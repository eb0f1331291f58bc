#pragma once
// What the editor state asks of the player. The program's player answers
// through the link start-up installs; the calls keep the player's own names and meanings.
#include <cstdint>

class Pattern;
class Song;
class SndEngine;

class EditorPlayer {
public:
    virtual ~EditorPlayer() = default;

    virtual Song* GetSong() = 0;
    // Makes the song current (owned by the player from then on).
    virtual void SetSong(Song* song) = 0;
    virtual SndEngine& GetEngine() = 0;
    virtual void SetOutputVolume(float volume) = 0;

    // Stops or restarts the audio timer; stopping waits until no tick runs.
    virtual void SetAudioRunning(bool on) = 0;
    virtual void PostPlay(uint8_t flags) = 0;
    virtual void PostStop(uint8_t keepSequencer, uint32_t cutAll) = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsPatternMode() = 0;

    // The pattern under the cursor: the player's shared empty pattern when the
    // order entry names a pattern the song does not have.
    virtual Pattern* GetCurrentPattern() = 0;
    virtual int32_t GetPlayPosRow() = 0;
    virtual void SetPlayPosRow(int32_t row) = 0;
    virtual void GetCurrentPlayPos(Pattern** pattern, int32_t* row, int32_t* patternIndex, int32_t* listPos) = 0;

    virtual void SetPatternListPos(int32_t pos) = 0;
    virtual void JumpToPatternListPos(int32_t pos) = 0;
    virtual void NextPatternListPos() = 0;
    virtual void PrevPatternListPos() = 0;
    virtual int32_t NextPattern() = 0;
    virtual int32_t PrevPattern() = 0;
    virtual uint32_t GetPatternPosLength() = 0;
    virtual void SetPatternPosLength(uint32_t length) = 0;
    virtual int32_t GetPatternPosIndex(int32_t pos) = 0;
    virtual void SetPatternPosIndex(int32_t pos, uint8_t pattern) = 0;

    virtual bool IsTrackMuted(int track) = 0;
    virtual void SetTrackMuted(int track, bool muted) = 0;
    virtual void ReleaseTrack(int track) = 0;

    // Keyboard notes: the track used, or a negative value when none was free.
    virtual int PlayNote(uint8_t note, uint8_t instrument, uint8_t volume) = 0;
    virtual int PlayNoteOnTrack(uint8_t note, uint8_t instrument, int track, uint8_t volume) = 0;
    virtual void NoteOff(int track, uint32_t time) = 0;
};
