#pragma once
// Holds the audio for an edit that replaces or adds what the render may
// read (track arrays, instrument slots), and gives it back as it was.
#include "engine/player/SndPlayer.h"

class AudioHold {
public:
    explicit AudioHold(SndPlayer& p) : m_player(p), m_wasRunning(p.IsAudioRunning()) {
        if (m_wasRunning) m_player.SetAudioRunning(false);
    }
    ~AudioHold() {
        if (m_wasRunning) m_player.SetAudioRunning(true);
    }
    AudioHold(const AudioHold&) = delete;
    AudioHold& operator=(const AudioHold&) = delete;

private:
    SndPlayer& m_player;
    bool m_wasRunning;
};
