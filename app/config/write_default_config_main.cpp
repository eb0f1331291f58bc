// write_default_config [--force] [--windowed] [--plugin-folder <path>] <folder>
// Writes the default "Orvel.cfg" and "Keyb.cfg" into folder. A file that is
// already there is kept (only its time is renewed) unless --force is given.
// --windowed clears the full-screen flag; --plugin-folder sets the synth,
// effect, visual and game folders.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/config/GConfig.h"

namespace fs = std::filesystem;

namespace {

// Hands back 2, the exit code for a bad command line; a file that could not be written gives 1.
int Usage() {
    std::fprintf(stderr, "usage: write_default_config [--force] [--windowed] [--plugin-folder <path>] <folder>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool force = false;
    bool windowed = false;
    const char* pluginFolder = nullptr;
    const char* folder = nullptr;
    // Options may stand before or after the folder. A second argument that is no known option ends
    // in the usage text.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
        } else if (std::strcmp(argv[i], "--windowed") == 0) {
            windowed = true;
        } else if (std::strcmp(argv[i], "--plugin-folder") == 0) {
            // Steps to the option's value, so the loop does not take it for the folder; a missing
            // value is a usage error.
            if (++i >= argc) return Usage();
            pluginFolder = argv[i];
        } else if (!folder) {
            folder = argv[i];
        } else {
            return Usage();
        }
    }
    if (!folder) return Usage();

    std::error_code ec;
    // Creates missing parents too. A failure here surfaces when the files are written.
    fs::create_directories(folder, ec);
    GConfig config;
    if (windowed) config.SetFlag(GConfig::FULLSCREEN, false);
    if (pluginFolder) {
        // The length must stay below kPathSize to leave room for the terminating zero.
        if (std::strlen(pluginFolder) >= size_t(GConfig::kPathSize)) {
            std::fprintf(stderr, "write_default_config: plug-in folder too long\n");
            return 2;
        }
        for (int d : {GConfig::DIRECTORY_SYNTH, GConfig::DIRECTORY_FX, GConfig::DIRECTORY_VISUAL,
                      GConfig::DIRECTORY_GAME})
            std::snprintf(config.DIRECTORY[d], sizeof config.DIRECTORY[d], "%s", pluginFolder);
    }
    const std::string cfg = std::string(folder) + "/Orvel.cfg";
    const std::string keys = std::string(folder) + "/Keyb.cfg";
    int failures = 0;
    // Takes the writing method as a member pointer, so both files share the rules for keeping,
    // renewing and counting failures.
    auto produce = [&](const std::string& path, int (GConfig::*write)(const char*) const) {
        if (!force && fs::is_regular_file(path, ec)) {
            fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
            return;
        }
        if ((config.*write)(path.c_str()) != 0) {
            std::fprintf(stderr, "write_default_config: cannot write %s\n", path.c_str());
            ++failures;
        }
    };
    // A failure on the first file does not stop the second.
    produce(cfg, &GConfig::WriteConfigFile);
    produce(keys, &GConfig::WriteKeyFile);
    return failures ? 1 : 0;
}
