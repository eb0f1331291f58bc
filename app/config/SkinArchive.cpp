/*
 * Holds two archives at once, the default skin and the configured one, and decides for each bitmap
 * which of them supplies it. OpenSkinArchives fills the shared pointers and the configured skin's
 * version, InstallSkinPack swaps the configured archive later, and CloseSkinArchives releases
 * both. SelectSkinPack compares that version with the bitmap's minimum, so pointer and version
 * have to change together.
 */
#include "app/config/SkinArchive.h"

#include <cstring>
#include <string>

#include "app/config/GConfig.h"
#include "app/shell/AppGlobals.h"
#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/core/PackFile.h"
#include "platform/fs/Fs.h"

const char* const kDefaultSkinPath = "Skins/Default.ovs";
const char* const kDefaultSkinName = "Default.ovs";

namespace {

struct SkinMarker {
    const char* marker;
    int32_t version;
};

// Tested in this order.
constexpr SkinMarker kMarkers[] = {
    {"skin\\Version076w", kSkinVersion076},
    {"skin\\Version078", kSkinVersion078},
    {"skin\\Version081", kSkinVersion081},
};

struct IdRange {
    int first, last;
    int32_t version;
};

// Both ends are inclusive. Ids in the gaps, such as 43, 44 or 115 to 119, get 0 from
// SkinMinimumVersion.
constexpr IdRange kMinimumVersions[] = {
    {1, 6, kSkinVersion076},     {7, 8, kSkinVersion081},     {9, 10, kSkinVersion076},
    {11, 12, kSkinVersion078},   {13, 20, kSkinVersion076},   {21, 22, kSkinVersion078},
    {23, 40, kSkinVersion076},   {41, 42, kSkinVersion078},   {45, 76, kSkinVersion076},
    {77, 80, kSkinVersion078},   {81, 82, kSkinVersion076},   {83, 114, kSkinVersion078},
    {120, 120, kSkinVersion076}, {190, 190, kSkinVersion076}, {191, 193, kSkinVersion078},
    {194, 194, kSkinVersion076}, {195, 386, kSkinVersion078}, {387, 388, kSkinVersion081},
};

const char* const kCantOpenDefault = "Can't open Default skin file\n";
const char* const kIncompatibleDefault = "Default skin file incompatible\n";

// An archive object on path, or null (nothing left behind) when it did not open.
// A folder is not an archive, although the C runtime opens one for reading.
PackFile* OpenPack(const std::string& path) {
    if (plat::IsDirectory(path)) return nullptr;
    PackFile* pack = new PackFile(path.c_str());
    if (!pack->IsOpen()) {
        delete pack;
        return nullptr;
    }
    return pack;
}

}  // namespace

// Skips the four bytes in front of the first entry name and compares as many bytes as marker has,
// without its terminator. It rewinds first, so GetSkinVersion can test several markers on one
// stream.
bool HasSkinMarker(FileStream* file, const char* marker) {
    if (!file || !marker) return false;
    size_t n = std::strlen(marker);
    char name[64];
    if (n > sizeof name) return false;
    FileSeek(file, 0, 0);
    uint8_t count[4];
    if (FileRead(count, 4, 1, file) != 1) return false;
    if (n > 0 && FileRead(name, n, 1, file) != 1) return false;
    return std::memcmp(name, marker, n) == 0;
}

int32_t GetSkinVersion(const char* path) {
    if (!path || plat::IsDirectory(path)) return -1;
    FileStream* file = FileOpen(path, "rb");
    if (!file) return -1;
    int32_t version = -1;
    for (const SkinMarker& m : kMarkers) {
        if (HasSkinMarker(file, m.marker)) {
            version = m.version;
            break;
        }
    }
    FileClose(file);
    delete file;
    return version;
}

int32_t SkinMinimumVersion(int bitmapId) {
    for (const IdRange& r : kMinimumVersions) {
        if (bitmapId >= r.first && bitmapId <= r.last) return r.version;
    }
    return 0;
}

PackFile* SelectSkinPack(int bitmapId) {
    int32_t minimum = SkinMinimumVersion(bitmapId);
    // A version 7800 skin supplies bitmap 11, which needs 7800, but not bitmap 7, which needs
    // 8100. A skin without a known marker has version -1 and fails the comparison for every
    // bitmap.
    if (minimum > 0 && m_nSkinVersion >= minimum && m_pSkinPack) return m_pSkinPack;
    return m_pDefaultSkinPack;
}

void InstallSkinPack(PackFile* pack, const char* path) {
    // Installing the archive that is already in place must not delete it.
    if (m_pSkinPack && m_pSkinPack != pack) delete m_pSkinPack;
    m_pSkinPack = pack;
    m_nSkinVersion = GetSkinVersion(path);
}

bool CheckSkinFile(const char*) {
    return true;
}

const char* OpenSkinArchives() {
    if (!m_pDefaultSkinPack) {
        m_pDefaultSkinPack = OpenPack(kDefaultSkinPath);
        if (!m_pDefaultSkinPack) return kCantOpenDefault;
        // The highest minimum in the table is 8100, and SelectSkinPack falls back to this archive
        // without checking its version.
        if (GetSkinVersion(kDefaultSkinPath) != kCurrentSkinVersion) {
            delete m_pDefaultSkinPack;
            m_pDefaultSkinPack = nullptr;
            return kIncompatibleDefault;
        }
    }
    if (m_pSkinPack) {
        delete m_pSkinPack;
        m_pSkinPack = nullptr;
    }
    const char* skin = m_pConfig ? m_pConfig->SKIN : "";
    std::string path = std::string("Skins/") + skin;
    // An empty name would leave just the folder "Skins/", so it goes straight to the fallback.
    m_pSkinPack = skin[0] ? OpenPack(path) : nullptr;
    if (m_pSkinPack) {
        m_nSkinVersion = GetSkinVersion(path.c_str());
        return nullptr;
    }
    LogPrintf("Skin %s not found, using the default skin\n", path.c_str());
    if (m_pConfig) m_pConfig->SetSkinName(kDefaultSkinName);
    // A second object on the default file, so the two pointers can be deleted separately and
    // neither is freed twice.
    m_pSkinPack = OpenPack(kDefaultSkinPath);
    if (!m_pSkinPack) return kCantOpenDefault;
    m_nSkinVersion = GetSkinVersion(kDefaultSkinPath);
    return nullptr;
}

void CloseSkinArchives() {
    delete m_pSkinPack;
    m_pSkinPack = nullptr;
    delete m_pDefaultSkinPack;
    m_pDefaultSkinPack = nullptr;
    m_nSkinVersion = -1;
}
