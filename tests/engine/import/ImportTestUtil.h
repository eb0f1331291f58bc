#pragma once
// Loading hand-built bytes through the importers, as the player does.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/model/Song.h"
#include "engine/import/Importers.h"
#include "support/TestSupport.h"

namespace importtest {

inline std::string WriteTemp(const rivtest::TempDir& dir, const std::vector<uint8_t>& bytes,
                             const char* name = "in.bin") {
    std::string path = dir.file(name);
    rivtest::WriteFileBytes(path, bytes);
    return path;
}

// Probes then loads through the importer; null when the probe declines or the load fails.
template <class Importer>
std::unique_ptr<Song> LoadSongBytes(const std::vector<uint8_t>& bytes, LoadContext* context = nullptr,
                                    bool* probed = nullptr) {
    rivtest::TempDir dir;
    std::string path = WriteTemp(dir, bytes);
    std::unique_ptr<FileStream> stream(FileOpen(path.c_str(), "rb"));
    if (!stream) return nullptr;
    Importer importer;
    bool accepted = importer.Probe(stream.get());
    stream->Seek(0, 0);
    if (probed) *probed = accepted;
    if (!accepted) return nullptr;
    std::unique_ptr<Song> song(importer.Load(stream.get(), context));
    FileClose(stream.get());
    return song;
}

// Files below RIV_TESTDATA_DIR (third-party material fetched by
// scripts/testdata) whose extension is one of the lower-case ones given,
// sorted; none when the folder is not set.
inline std::vector<std::filesystem::path> FindTestDataFiles(const std::vector<std::string>& extensions) {
    namespace fs = std::filesystem;
    std::vector<fs::path> out;
    const char* root = std::getenv("RIV_TESTDATA_DIR");
    if (!root || !*root || !fs::is_directory(root)) return out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline bool HasMessage(const LoadContext& context, const std::string& part) {
    for (uint32_t i = 0; i < context.count; ++i) {
        if (std::string(context.messages[i]).find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace importtest
