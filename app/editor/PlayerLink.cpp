/*
 * Forwards the calls of two interfaces, one for the editor state and one for the GUI core, to a
 * single SndPlayer. No state is kept here, so both sides see the same song, mutes and play
 * position, and a change made through one is visible through the other. Results and output
 * pointers pass through unchanged. Only the MIDI input takes a detour, through the player's
 * engine.
 */
#include "app/editor/PlayerLink.h"

#include "engine/player/SndPlayer.h"

Song* PlayerLink::GetSong() { return m_player.GetSong(); }
void PlayerLink::SetSong(Song* song) { m_player.SetSong(song); }
// Hands out the engine by reference, so the caller works on it directly and not through this
// class.
SndEngine& PlayerLink::GetEngine() { return m_player.GetEngine(); }
void PlayerLink::SetOutputVolume(float volume) { m_player.SetOutputVolume(volume); }
void PlayerLink::SetAudioRunning(bool on) { m_player.SetAudioRunning(on); }
void PlayerLink::PostPlay(uint8_t flags) { m_player.PostPlay(flags); }
void PlayerLink::PostStop(uint8_t keepSequencer, uint32_t cutAll) { m_player.PostStop(keepSequencer, cutAll); }
bool PlayerLink::IsPlaying() { return m_player.IsPlaying(); }
bool PlayerLink::IsPatternMode() { return m_player.IsPatternMode(); }
Pattern* PlayerLink::GetCurrentPattern() { return m_player.GetCurrentPattern(); }
int32_t PlayerLink::GetPlayPosRow() { return m_player.GetPlayPosRow(); }
void PlayerLink::SetPlayPosRow(int32_t row) { m_player.SetPlayPosRow(row); }
// The four output pointers go on as they are; nothing is checked or filled in here.
void PlayerLink::GetCurrentPlayPos(Pattern** pattern, int32_t* row, int32_t* patternIndex, int32_t* listPos) {
    m_player.GetCurrentPlayPos(pattern, row, patternIndex, listPos);
}
void PlayerLink::SetPatternListPos(int32_t pos) { m_player.SetPatternListPos(pos); }
void PlayerLink::JumpToPatternListPos(int32_t pos) { m_player.JumpToPatternListPos(pos); }
void PlayerLink::NextPatternListPos() { m_player.NextPatternListPos(); }
void PlayerLink::PrevPatternListPos() { m_player.PrevPatternListPos(); }
int32_t PlayerLink::NextPattern() { return m_player.NextPattern(); }
int32_t PlayerLink::PrevPattern() { return m_player.PrevPattern(); }
uint32_t PlayerLink::GetPatternPosLength() { return m_player.GetPatternPosLength(); }
void PlayerLink::SetPatternPosLength(uint32_t length) { m_player.SetPatternPosLength(length); }
int32_t PlayerLink::GetPatternPosIndex(int32_t pos) { return m_player.GetPatternPosIndex(pos); }
// The pattern number is a byte: an int of 256 would arrive as 0, so callers must stay within
// 0..255.
void PlayerLink::SetPatternPosIndex(int32_t pos, uint8_t pattern) { m_player.SetPatternPosIndex(pos, pattern); }
bool PlayerLink::IsTrackMuted(int track) { return m_player.IsTrackMuted(track); }
void PlayerLink::SetTrackMuted(int track, bool muted) { m_player.SetTrackMuted(track, muted); }
void PlayerLink::ReleaseTrack(int track) { m_player.ReleaseTrack(track); }
int PlayerLink::PlayNote(uint8_t note, uint8_t instrument, uint8_t volume) {
    return m_player.PlayNote(note, instrument, volume);
}
// The track stands before the volume. Both are integers that convert silently, so a swapped pair
// would still compile.
int PlayerLink::PlayNoteOnTrack(uint8_t note, uint8_t instrument, int track, uint8_t volume) {
    return m_player.PlayNoteOnTrack(note, instrument, track, volume);
}
void PlayerLink::NoteOff(int track, uint32_t time) { m_player.NoteOff(track, time); }

// The GUI's form carries no time and passes 0 for it; otherwise it is the same call as the form
// above.
void PlayerLink::NoteOff(int track) { m_player.NoteOff(track, 0); }
void PlayerLink::SetInstrumentMuted(int instrument, bool muted) { m_player.SetInstrumentMuted(instrument, muted); }
void PlayerLink::ClearInstrumentMutes() { m_player.ClearInstrumentMutes(); }
// The GUI's name for what the editor reads with GetSong; both return the same pointer.
Song* PlayerLink::CurrentSong() { return m_player.GetSong(); }
// The index goes to the engine unchecked. The frame update tests the result for null before it
// reads messages.
MidiInDevice* PlayerLink::MidiIn(int index) { return m_player.GetEngine().GetMidiInDevice(index); }
float PlayerLink::GetMasterVolume() { return m_player.GetMasterVolume(); }
void PlayerLink::SetMasterVolume(float volume) { m_player.SetMasterVolume(volume); }
