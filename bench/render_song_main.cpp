// Renders a song offline through the WAV render path and reports the speed.
//   render_song FILE [OUT.wav] [--rate N] [--interp none|linear|cubic]
// The last line: rendered seconds, wall seconds and the ratio (times real time).
#include "engine/core/FileStream.h"
#include "engine/export/SongRenderer.h"
#include "engine/mixer/SndEngine.h"
#include "engine/import/Importers.h"
#include "engine/player/PlayerFrameLink.h"
#include "engine/player/SndPlayer.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Returns 2 for bad arguments, 1 when opening, loading or rendering fails, and 0 on success.
// Messages go to stderr, so stdout carries just the result line.
int main(int argc, char** argv) {
    std::string in, out;
    RenderOptions options;
    int32_t interp = kInterpCubic;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rate" && i + 1 < argc) {
            options.rate = uint32_t(std::atoi(argv[++i]));
        } else if (a == "--interp" && i + 1 < argc) {
            std::string m = argv[++i];
            // A name other than none or linear selects cubic, without an error.
            interp = m == "none" ? kInterpNone : m == "linear" ? kInterpLinear : kInterpCubic;
        } else if (in.empty()) {
            in = a;
        } else {
            out = a;
        }
    }
    // The range test also catches unusable numbers: "--rate abc" becomes 0, and "--rate -1" wraps
    // to 4294967295 as unsigned.
    if (in.empty() || options.rate < 1000 || options.rate > 384000) {
        std::fprintf(stderr, "usage: render_song FILE [OUT.wav] [--rate N] [--interp none|linear|cubic]\n");
        return 2;
    }
    SndPlayer player;
    // Declared after the player it refers to, so it is destroyed before it.
    PlayerFrameLink link(player);
    SndEngine& engine = player.GetEngine();
    engine.SetSampleRate(int32_t(options.rate));
    engine.CreateTrackChannels(kMaxTrackChannels);
    engine.CreateVirtualChannels(kMaxVirtualChannels);
    engine.ResetAllChannels();
    engine.SetInterpolation(interp);
    player.SetSampleRate(int32_t(options.rate));

    FileStream* stream = FileOpen(in.c_str(), "rb");
    if (!stream) {
        std::fprintf(stderr, "render_song: cannot open %s\n", in.c_str());
        return 1;
    }
    LoadContext context;
    bool unknown = false;
    Song* song = player.LoadSong(stream, &unknown, &context);
    FileClose(stream);
    delete stream;
    // Printed before the song is tested, so that a failed load still shows the messages gathered
    // on the way.
    for (uint32_t i = 0; i < context.count; ++i) std::fprintf(stderr, "%s\n", context.messages[i]);
    if (!song) {
        std::fprintf(stderr, "render_song: %s is not a song the player can load\n", in.c_str());
        return 1;
    }
    player.SetSong(song);

    // Without an output name the render goes to a temporary file, removed afterwards.
    std::string base;
    // A writable array, because mkdtemp replaces the six X characters in place.
    char tmp[] = "/tmp/render_song-XXXXXX";
    bool temporary = out.empty();
    if (temporary) {
        if (!mkdtemp(tmp)) return 1;
        base = std::string(tmp) + "/render";
    } else {
        base = out;
        // The renderer takes a name without its extension and the file appears as base + ".wav",
        // so "take.wav" is cut to "take". The match is case-sensitive, and a name that is just
        // ".wav" stays whole.
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".wav") == 0) base.resize(base.size() - 4);
    }
    RenderReport report;
    // The clock runs around Render alone, so loading the song does not count, while writing the
    // WAV file does.
    auto t0 = std::chrono::steady_clock::now();
    int result = SongRenderer::Render(player, base.c_str(), options, &report);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Cleaning up comes before the result is checked, so a failed render leaves no temporary
    // folder either. The file must go first, since rmdir removes only an empty folder.
    if (temporary) {
        std::remove((base + ".wav").c_str());
        rmdir(tmp);
    }
    if (result != 0) {
        std::fprintf(stderr, "render_song: %s\n", report.message.empty() ? "render failed" : report.message.c_str());
        return 1;
    }
    if (!report.message.empty()) std::fprintf(stderr, "%s\n", report.message.c_str());
    // For example, 441,000 frames at 44,100 Hz are 10 s; rendered in 0.5 s of wall time, they
    // print as 20.0x.
    double seconds = double(report.frames) / double(options.rate);
    std::printf("rendered %.3f s in %.3f s wall: %.1fx real time\n", seconds, wall, wall > 0 ? seconds / wall : 0.0);
    return 0;
}
