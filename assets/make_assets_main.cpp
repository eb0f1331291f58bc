// Builds the default skin, the data archive and the toolkit's pictures into
// the tracker's run folder, and the test skins into a second folder.
//   make_assets <run folder> <test skin folder> [font folder]
#include <cstdio>
#include <string>

#include "assets/gen/Generator.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_assets <run folder> <test skin folder> [font folder]\n");
        return 2;
    }
    const std::string fontDir = argc == 4 ? argv[3] : art::kDefaultFontDir;
    art::GeneratedAssets assets;
    std::string error;
    if (!art::GenerateAssets(fontDir, &assets, &error) || !art::WriteGeneratedFiles(argv[1], assets.run, &error) ||
        !art::WriteGeneratedFiles(argv[2], assets.test, &error)) {
        std::fprintf(stderr, "make_assets: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
