// riv_pack OUT.pack NAME=FILE ...: builds a pack archive from files.
#include "engine/core/PackWriter.h"

#include <cstdio>
#include <string>

// Returns 2 for wrong usage, 1 when an entry cannot be added or the archive cannot be written, 0
// on success.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: riv_pack OUT NAME=FILE...\n");
        return 2;
    }
    PackWriter w;
    // With no entries given, an archive with a count of 0 is written.
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // The first '=' splits the argument, so a path may contain more of them: a=b=c adds file
        // b=c as a.
        size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "riv_pack: expected NAME=FILE, got '%s'\n", argv[i]);
            return 2;
        }
        if (!w.AddFile(arg.substr(0, eq), arg.substr(eq + 1))) {
            std::fprintf(stderr, "riv_pack: cannot add '%s' (missing file or name over 30 characters)\n", argv[i]);
            return 1;
        }
    }
    if (!w.Save(argv[1])) {
        std::fprintf(stderr, "riv_pack: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
