#pragma once
// Renders the current song offline into WAV files: one stereo mix of output
// bus 0, or one file per output bus in use, effect slot, sub-group, instrument
// and song synth. The caller has stopped the audio device.
#include <cstdint>
#include <string>
#include <vector>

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
    // The first file that could not be created or written whole (it was not
    // replaced), and the system's reason (0: none known).
    std::string failedFile;
    int error = 0;
};

// One file of a render and what it holds.
struct RenderFile {
    enum class Source { Master, Effect, SubGroup, Instrument, Synth };
    Source source;
    int index;   // the output bus, effect slot, sub-group, instrument or synth slot (from 0)
    std::string path;
};

class SongRenderer {
public:
    static constexpr uint32_t kBlockFrames = 1024;
    // A render never runs longer than this (a song that loops without end).
    static constexpr uint32_t kMaxSeconds = 4 * 60 * 60;

    // 0 on success; 1 when the mix file could not be created (nothing rendered)
    // or a file could not be created or written completely. Each file replaces
    // the one of its name only when written whole; no other file is touched.
    static int Render(SndPlayer& player, const char* baseName, const RenderOptions& options,
                      RenderReport* report = nullptr);
    // The files a render of the player's current song writes: "base.wav" for
    // the mix; for stems the output buses in use, the effect slots holding an
    // effect, the four sub-groups, the instruments and the song synths.
    static std::vector<RenderFile> Files(SndPlayer& player, const char* baseName, const RenderOptions& options);
};
