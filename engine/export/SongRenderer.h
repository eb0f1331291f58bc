#pragma once
// Renders the current song offline into WAV files: one stereo mix of output
// bus 0, or one file per output bus in use, effect slot, sub-group, instrument
// and song synth. The caller has stopped the audio device.
#include <cstdint>
#include <string>

class SndPlayer;

struct RenderOptions {
    uint32_t rate = 44100;
    uint32_t bits = 16;   // 8, 16 or 32
    uint8_t stems = 0;
};

// Why a render ended, and what it wrote.
struct RenderReport {
    enum class End { SongEnd, Revisit, TimeLimit, FileFull, NoFile };
    End end = End::SongEnd;
    uint64_t frames = 0;   // frames rendered
    int files = 0;         // files written
    std::string message;   // for the user when the end was not the song's own
};

class SongRenderer {
public:
    static constexpr uint32_t kBlockFrames = 1024;
    // A render never runs longer than this (a song that loops without end).
    static constexpr uint32_t kMaxSeconds = 4 * 60 * 60;

    // 0 on success; 1 when the mix file could not be created (nothing rendered)
    // or a file could not be written completely.
    static int Render(SndPlayer& player, const char* baseName, const RenderOptions& options,
                      RenderReport* report = nullptr);
};
