#pragma once
// The default and the configured skin archives: their version markers and which
// of the two each skin bitmap is loaded from.
#include <cstdint>

class FileStream;
class PackFile;

constexpr int32_t kSkinVersion076 = 7600;
constexpr int32_t kSkinVersion078 = 7800;
constexpr int32_t kSkinVersion081 = 8100;
// The version the default skin must carry.
constexpr int32_t kCurrentSkinVersion = kSkinVersion081;

extern const char* const kDefaultSkinPath;   // "Skins/Default.ovs"
extern const char* const kDefaultSkinName;   // "Default.ovs"

// 7600, 7800, 8100, or -1 when the file is missing or carries no known marker.
int32_t GetSkinVersion(const char* path);
// True when the archive's first entry name begins with marker.
bool HasSkinMarker(FileStream* file, const char* marker);
// The skin version in which a bitmap id first appeared; 0 when it has none and
// always comes from the default skin.
int32_t SkinMinimumVersion(int bitmapId);
// The archive to load a bitmap from.
PackFile* SelectSkinPack(int bitmapId);
// Makes an opened archive the configured skin (the previous one is deleted).
void InstallSkinPack(PackFile* pack, const char* path);
bool CheckSkinFile(const char* path);

// Start-up: opens the default skin (when not open yet) and the configured skin
// of m_pConfig, falling back to the default skin file and setting SKIN to it.
// Null on success, else the message to show.
const char* OpenSkinArchives();
// Shutdown: closes and deletes the configured, then the default skin archive.
void CloseSkinArchives();
