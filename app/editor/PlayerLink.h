/*
 * Joins two abstract player interfaces in one object, so the editor state and the GUI core can
 * each be given the same link under their own base type. Every call ends at the one player passed
 * to the constructor, which is the only thing the link holds. Neither interface's user needs the
 * player's own header.
 */
#pragma once
// The program's player as the editor state and the GUI core use it.
#include "app/editor/EditorPlayer.h"
#include "app/gui/GuiLinks.h"

// A forward declaration is enough here because only a reference is stored; the bodies that need
// the full type are in the source file.
class SndPlayer;

class PlayerLink : public EditorPlayer, public GuiPlayer {
public:
    // The player is not owned and must outlive the link, since the reference cannot be set again.
    explicit PlayerLink(SndPlayer& player) : m_player(player) {}

    // EditorPlayer
    Song* GetSong() override;
    void SetSong(Song* song) override;
    SndEngine& GetEngine() override;
    void SetOutputVolume(float volume) override;
    void SetAudioRunning(bool on) override;
    void PostPlay(uint8_t flags) override;
    void PostStop(uint8_t keepSequencer, uint32_t cutAll) override;
    bool IsPlaying() override;
    bool IsPatternMode() override;
    Pattern* GetCurrentPattern() override;
    int32_t GetPlayPosRow() override;
    void SetPlayPosRow(int32_t row) override;
    void GetCurrentPlayPos(Pattern** pattern, int32_t* row, int32_t* patternIndex, int32_t* listPos) override;
    void SetPatternListPos(int32_t pos) override;
    void JumpToPatternListPos(int32_t pos) override;
    void NextPatternListPos() override;
    void PrevPatternListPos() override;
    int32_t NextPattern() override;
    int32_t PrevPattern() override;
    uint32_t GetPatternPosLength() override;
    void SetPatternPosLength(uint32_t length) override;
    int32_t GetPatternPosIndex(int32_t pos) override;
    void SetPatternPosIndex(int32_t pos, uint8_t pattern) override;
    bool IsTrackMuted(int track) override;
    void SetTrackMuted(int track, bool muted) override;
    void ReleaseTrack(int track) override;
    int PlayNote(uint8_t note, uint8_t instrument, uint8_t volume) override;
    int PlayNoteOnTrack(uint8_t note, uint8_t instrument, int track, uint8_t volume) override;
    // One overload comes from each interface. Both are declared in this class, so neither hides
    // the other when NoteOff is called on a PlayerLink.
    void NoteOff(int track, uint32_t time) override;

    // GuiPlayer
    void NoteOff(int track) override;
    void SetInstrumentMuted(int instrument, bool muted) override;
    void ClearInstrumentMutes() override;
    Song* CurrentSong() override;
    MidiInDevice* MidiIn(int index) override;
    float GetMasterVolume() override;
    void SetMasterVolume(float volume) override;

private:
    SndPlayer& m_player;
};
