// Runs a visual plug-in library headless and reports its speed.
//   render_visual LIBRARY [--frames N] [--input silence|sine|FILE.wav] [OUT.tga]
// LIBRARY is a path or the name of a library in the run folder.
// Loads the library as the tracker does, feeds N frames of sound, prints the
// Init time, the time per Render, frames per second and the last picture's
// checksum, and writes that picture as a 24-bit TGA when asked.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/plugins/PluginHost.h"
#include "bench/visual/VisualFeed.h"
#include "engine/core/TgaWriter.h"
#include "platform/dynlib/DynLib.h"

#include <sys/stat.h>

namespace {

constexpr int kDefaultFrames = 100;
constexpr int kMaxSide = 4096;

int Usage() {
    std::fprintf(stderr, "usage: render_visual LIBRARY [--frames N] [--input silence|sine|FILE.wav] [OUT.tga]\n");
    return 2;
}

// LIBRARY is a path, or the name of a library in the run folder ("Flames").
std::string ResolveLibrary(const std::string& name) {
    const std::string ext = plat::DynLibExtension();
    const std::string candidates[] = {name, name + ext, std::string(RIV_RUN_DIR) + "/" + name,
                                      std::string(RIV_RUN_DIR) + "/" + name + ext};
    for (const std::string& c : candidates) {
        struct stat st {};
        if (stat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // A bare file name would be searched on the system path; the loader wants a path.
            return c.find('/') == std::string::npos ? "./" + c : c;
        }
    }
    return name;
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string library, out, input = "sine";
    int frames = kDefaultFrames;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (a == "--input" && i + 1 < argc) {
            input = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (library.empty()) {
            library = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return Usage();
        }
    }
    if (library.empty() || frames < 1) return Usage();

    visual::VisualFeed feed;
    std::string error;
    if (!feed.Open(input, &error)) {
        std::fprintf(stderr, "render_visual: %s\n", error.c_str());
        return 1;
    }
    library = ResolveLibrary(library);
    VisualFX* fx = nullptr;
    const auto loadStart = std::chrono::steady_clock::now();
    if (LoadVisualFxInto(library.c_str(), &fx) != 0 || !fx) {
        std::fprintf(stderr, "render_visual: %s is not a visual plug-in library that loads\n", library.c_str());
        return 1;
    }
    const double initMs = MsSince(loadStart);
    const int w = fx->width, h = fx->height;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        std::fprintf(stderr, "render_visual: the visual claims a %d x %d picture\n", w, h);
        return 1;
    }

    float wave[kVisualWaveValues];
    const uint32_t* picture = nullptr;
    std::vector<double> times;
    times.reserve(size_t(frames));
    for (int f = 0; f < frames; ++f) {
        feed.Next(wave);
        const auto t0 = std::chrono::steady_clock::now();
        picture = fx->Render(0, wave);
        times.push_back(MsSince(t0));
        if (!picture) {
            std::fprintf(stderr, "render_visual: frame %d returned no picture\n", f);
            return 1;
        }
    }
    double totalMs = 0.0;
    for (double t : times) totalMs += t;
    const double meanMs = totalMs / frames;
    std::sort(times.begin(), times.end());
    const double medianMs = times[times.size() / 2], worstMs = times.back();
    std::printf("%s: %s %d x %d, byte order %d\n", library.c_str(), fx->name ? fx->name : "(no name)", w, h,
                fx->pixelOrder);
    std::printf("load + Init %.2f ms; Render median %.4f ms, mean %.4f ms, worst %.4f ms over %d frames: "
                "%.0f frames/s\n",
                initMs, medianMs, meanMs, worstMs, frames, meanMs > 0 ? 1000.0 / meanMs : 0.0);
    std::printf("checksum %08x\n", visual::PictureChecksum(picture, w, h));
    if (!out.empty()) {
        if (!WriteTga(out, w, h, 24, visual::PictureToBgr(picture, w, h, fx->pixelOrder))) {
            std::fprintf(stderr, "render_visual: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("wrote %s\n", out.c_str());
    }
    fx->Release();
    return 0;
}
