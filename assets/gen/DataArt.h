#pragma once
// The data archive's pictures and tables, the help texts, and the pictures
// of the scripted toolkit.
#include <cstdint>
#include <string>
#include <vector>

#include "assets/gen/Canvas.h"
#include "assets/gen/FontImage.h"

class PackWriter;

namespace art {

constexpr int kTunnelWidth = 342;
constexpr int kTunnelHeight = 104;
constexpr size_t kAboutTableBytes = size_t(kTunnelWidth) * kTunnelHeight * 3;  // 106,704
constexpr size_t kAboutTextureBytes = 256 * 256 * 4;                           // 262,144

// Tunnel lookup: per pixel of the 342 x 104 picture, texture column, texture
// row (depth) and a shade byte.
std::vector<uint8_t> AboutTable();
// 256 x 256 pixels of R, G, B, x; repeats every 128 columns, as the tunnel
// reads only half the columns at a time.
std::vector<uint8_t> AboutTexture();

// The 800 x 600 start-up picture: two interleaved layers, one opaque (alpha
// 255) and one transparent (alpha 0), which the curtain slides apart.
Canvas LoadingPicture(const std::string& fontDir, std::string* error);

// Help pages in the help screen's format: CR LF lines of at most 74
// characters, ">" titles and "<" subtitles.
std::string HelpEffects();
std::string HelpBugs();
std::string HelpFaqs();

// Every entry of Orvel.dat.
bool AddDataPack(PackWriter* pack, const std::string& fontDir, std::string* error);

// The toolkit's files: path below the run folder and bytes.
struct NamedFile {
    std::string path;
    std::vector<uint8_t> bytes;
};
bool ToolkitFiles(const std::string& fontDir, std::vector<NamedFile>* files, std::string* error);

}  // namespace art
