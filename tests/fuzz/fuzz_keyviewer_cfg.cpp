// The key viewer's own Keyb.cfg reader: the file found by any case of its name
// in a folder (as the tracker names it), its rows and both exports of them.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "tools/keyviewer/KeyViewerModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = FuzzTempDir();
    FuzzWriteFile(folder + "/Keyb.cfg", data, size);
    std::vector<keyviewer::Row> rows;
    const bool loaded = keyviewer::LoadKeyFile(folder, &rows);
    std::vector<keyviewer::Row> parsed;
    const bool parsedOk = keyviewer::ParseKeyFile(std::vector<uint8_t>(data, data + size), &parsed);
    // The file may also be refused for its size alone.
    if (loaded ? !parsedOk || rows.size() != parsed.size() : !rows.empty()) __builtin_trap();
    for (keyviewer::ExportChoice choice : {keyviewer::ExportChoice::SingleHtml, keyviewer::ExportChoice::Javascript}) {
        size_t bytes = 0;
        for (const keyviewer::ExportFile& f : keyviewer::ExportFiles(choice, rows)) bytes += f.text.size();
        if (bytes == 0) __builtin_trap();
    }
    return 0;
}
