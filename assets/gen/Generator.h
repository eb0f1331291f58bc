#pragma once
// Everything the build lays out for the tracker: the default skin, the data
// archive and the toolkit's pictures, plus a small older skin for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct GeneratedFile {
    std::string path;  // relative, with forward slashes
    std::vector<uint8_t> bytes;
};

// The font folder where the outline fonts are installed.
extern const char* const kDefaultFontDir;

struct GeneratedAssets {
    std::vector<GeneratedFile> run;   // "Skins/Default.ovs", "Orvel.dat", "Data/..."
    std::vector<GeneratedFile> test;  // "Skins/Old078.ovs"
};

// False with a message when a font cannot be read or a picture not made.
bool GenerateAssets(const std::string& fontDir, GeneratedAssets* out, std::string* error);

// Writes the files below root, making folders; each file is written under a
// temporary name first and then renamed, so a failed run leaves no half file.
bool WriteGeneratedFiles(const std::string& root, const std::vector<GeneratedFile>& files, std::string* error);

}  // namespace art
