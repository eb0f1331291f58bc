/*
 * Keeps the folder, the lists and the recorded pick that the disk operations work from. Entering a
 * folder, going up or choosing a drive only sets folderText and stale; BuildList later makes that
 * folder current, reads it back and fills dirs and files. Changing the kind switches the process's
 * folder at once, and the list follows because the kind then differs from the last one listed.
 * Folders are held per drive and kind, and driveOfKind tells which drive's is in use.
 */
#include "app/diskop/DiskOpBrowser.h"

#include <strings.h>

#include <algorithm>

#include "engine/files/ReplaceFile.h"
#include "platform/fs/Fs.h"

namespace {

bool IsConfigured(const char* folder) {
    return folder && folder[0] && !(folder[0] == ' ' && folder[1] == 0);
}

// Names that differ only in case compare equal and, the sort being stable, keep the order in which
// they were listed.
void SortByName(std::vector<DiskOpEntry>& v) {
    std::stable_sort(v.begin(), v.end(), [](const DiskOpEntry& a, const DiskOpEntry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
}

// A file of 5 GiB is listed as 4294967295 bytes; a plain cast would wrap it to 1 GiB.
uint32_t ClampSize(uint64_t size) { return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size); }

std::string JoinPattern(const std::string& folder, const char* pattern) {
    std::string out = folder.empty() || folder == "/" ? std::string() : folder;
    out += '/';
    out += pattern;
    return out;
}

}  // namespace

const std::vector<const char*>& DiskOpPatterns(int kind) {
    static const std::vector<const char*> none;
    static const std::vector<const char*> modules = {"*.xm", "*.mod", "*.ovm"};
    static const std::vector<const char*> instruments = {"*.ovi", "*.xi", "*.sf2", "*.akp"};
    static const std::vector<const char*> samples = {"*.wav", "*.smp", "*.iff", "*.raw", "*.sam", "*.snd"};
    static const std::vector<const char*> libraries = {"*.so"};
    static const std::vector<const char*> skins = {"*.ovs"};
    switch (kind) {
    case kDiskOpModules: return modules;
    case kDiskOpInstruments: return instruments;
    case kDiskOpSamples: return samples;
    case kDiskOpSynths:
    case kDiskOpEffects:
    case kDiskOpVisuals:
    case kDiskOpGames:
    case kDiskOpOther: return libraries;
    case kDiskOpSkins: return skins;
    default: return none;
    }
}

// The two numberings differ: instruments are 1 in the browser but 8 as a load kind, so a cast
// would not do.
LoadKind DiskOpLoadKindOf(int kind) {
    switch (kind) {
    case kDiskOpModules: return LoadKind::Song;
    case kDiskOpSamples: return LoadKind::Sample;
    case kDiskOpSynths: return LoadKind::Synth;
    case kDiskOpEffects: return LoadKind::Effect;
    case kDiskOpVisuals: return LoadKind::Visual;
    case kDiskOpGames: return LoadKind::Game;
    case kDiskOpSkins: return LoadKind::Skin;
    case kDiskOpInstruments: return LoadKind::Instrument;
    case kDiskOpOther: return LoadKind::Nothing;
    default: return LoadKind::None;
    }
}

DiskOpBrowser::DiskOpBrowser() {
    const std::string here = plat::GetCurrentFolder();
    for (auto& drive : folderSlots)
        for (std::string& slot : drive) slot = here;
    const int d = DriveOf(here);
    for (int32_t& k : driveOfKind) k = d;
    folderText = here;
}

std::string DiskOpBrowser::DriveRoot(int drive) {
    if (drive == 1) {
        std::string home = plat::HomeFolder();
        if (!home.empty()) return home;
    }
    return "/";
}

int DiskOpBrowser::DriveOf(const std::string& folder) {
    const std::string home = plat::HomeFolder();
    if (home.empty() || home == "/") return 0;
    // The character after the prefix must be a slash: with home "/home/u", "/home/u/songs" lies on
    // drive 1 but "/home/user2" on drive 0.
    if (folder.compare(0, home.size(), home) == 0 && (folder.size() == home.size() || folder[home.size()] == '/'))
        return 1;
    return 0;
}

void DiskOpBrowser::FirstStart(const char* const folders[7]) {
    const std::string here = plat::GetCurrentFolder();
    for (int k = 0; k < 7; ++k) {
        if (!IsConfigured(folders[k])) continue;
        // Entering the folder both tests that it is there and yields its absolute path; one that
        // cannot be entered leaves the kind's folder as it was.
        if (!plat::SetCurrentFolder(folders[k])) continue;
        const std::string absolute = plat::GetCurrentFolder();
        // Going back at once lets the next configured folder, if relative, resolve from the same
        // place.
        plat::SetCurrentFolder(here);
        for (auto& drive : folderSlots) drive[k] = absolute;
        driveOfKind[k] = DriveOf(absolute);
    }
    folderText = IsConfigured(folders[0]) ? folderSlots[driveOfKind[0]][0] : here;
}

void DiskOpBrowser::BuildList(const std::string& startDir) {
    // Must come first, as listedFolder and position are overwritten below.
    RememberPosition(listedFolder, position);
    if (kind == kDiskOpSkins) folderText = startDir + "/Skins";
    // A folder that cannot be entered leaves the previous one listed.
    if (!folderText.empty()) plat::SetCurrentFolder(folderText);
    // Reading the folder back turns a relative folderText, such as ".." or a row's name, into the
    // absolute path that the slots and remembered positions store.
    listedFolder = plat::GetCurrentFolder();
    position = RememberedPosition(listedFolder);
    files.clear();
    dirs.clear();
    const std::vector<const char*> everything = {"*"};
    const std::vector<const char*>& patterns = allFiles ? everything : DiskOpPatterns(kind);
    for (const char* pattern : patterns) {
        for (const plat::DirMatch& m : plat::ListDir(JoinPattern(listedFolder, pattern))) {
            // A save's temporary file (one a killed save left) is no file of the user's.
            if (m.isDirectory || ReplaceFile::IsTemporaryName(m.name)) continue;
            files.push_back({m.name, ClampSize(m.size)});
        }
    }
    SortByName(files);
    for (const plat::DirMatch& m : plat::ListDir(JoinPattern(listedFolder, "*"))) {
        if (!m.isDirectory || m.name == ".") continue;
        // The skin folder is fixed: no way out of it.
        if (m.name == ".." && (kind == kDiskOpSkins || listedFolder == "/")) continue;
        dirs.push_back({m.name, ClampSize(m.size)});
    }
    // ".." is listed even where the listing does not report it (the root has none).
    if (kind != kDiskOpSkins && listedFolder != "/" &&
        std::none_of(dirs.begin(), dirs.end(), [](const DiskOpEntry& e) { return e.name == ".."; }))
        dirs.push_back({"..", 0});
    SortByName(dirs);
    stale = false;
    lastKind = kind;
    lastAllFiles = allFiles;
    folderText = listedFolder;
    if (kind >= 0 && kind < kDiskOpKindSlots) {
        // The drive follows the folder actually reached: going up from the home folder "/home/u"
        // to "/home" moves the kind from drive 1 to drive 0.
        driveOfKind[kind] = DriveOf(listedFolder);
        folderSlots[driveOfKind[kind]][kind] = folderText;
    }
    // The remembered position may lie beyond the end of a list that has since become shorter.
    ClampPosition();
}

void DiskOpBrowser::SetKind(int newKind) {
    if (kind >= 0 && kind < kDiskOpKindSlots) folderSlots[driveOfKind[kind]][kind] = plat::GetCurrentFolder();
    // Numbers without a kind (8, 9, 11) leave the kind as it is, but its folder is still entered
    // again.
    const bool known = (newKind >= 0 && newKind <= kDiskOpSkins) || newKind == kDiskOpOther;
    if (known) kind = newKind;
    folderText = folderSlots[driveOfKind[kind]][kind];
    plat::SetCurrentFolder(folderText);
}

void DiskOpBrowser::SelectDrive(int drive) {
    if (drive < 0 || drive >= kDiskOpDrives || kind < 0 || kind >= kDiskOpKindSlots) return;
    // Every folder lies under "/", so a drive button goes to its root rather
    // than back to the folder last used there.
    folderText = DriveRoot(drive);
    stale = true;
    driveOfKind[kind] = drive;
}

void DiskOpBrowser::EnterFolder(const std::string& name) {
    folderText = name;
    stale = true;
}

void DiskOpBrowser::FolderUp() {
    if (kind == kDiskOpSkins) return;
    folderText = "..";
    stale = true;
}

void DiskOpBrowser::PickFile(const std::string& name) {
    loadPending = true;
    loadKind = DiskOpLoadKindOf(kind);
    pickedFile = name.substr(0, 255);
}

const DiskOpEntry* DiskOpBrowser::Entry(size_t r) const {
    if (r < dirs.size()) return &dirs[r];
    // With 3 folders and 5 files, row 4 is files[1] and row 8 gives null.
    r -= dirs.size();
    return r < files.size() ? &files[r] : nullptr;
}

void DiskOpBrowser::ClampPosition() {
    const size_t n = EntryCount();
    maxPosition = n > size_t(kDiskOpRows) ? uint32_t(n - kDiskOpRows) : 0;
    // 20 entries give a maxPosition of 3; a position of 5 then goes to the top, not to 3.
    if (position > maxPosition) position = 0;
}

uint32_t DiskOpBrowser::RememberedPosition(const std::string& folder) const {
    if (kind < 0 || kind >= kDiskOpKindSlots) return 0;
    for (const Remembered& r : m_remembered[kind])
        if (r.folder == folder) return r.position;
    return 0;
}

void DiskOpBrowser::RememberPosition(const std::string& folder, uint32_t pos) {
    // listedFolder is still empty when the first list is built, so nothing is stored then.
    if (kind < 0 || kind >= kDiskOpKindSlots || folder.empty()) return;
    for (Remembered& r : m_remembered[kind]) {
        if (r.folder == folder) {
            r.position = pos;
            return;
        }
    }
    m_remembered[kind].push_back({folder, pos});
}

DiskOpBrowser& DiskOp() {
    // Built at the first call, so its folders start from whatever folder is current at that
    // moment.
    static DiskOpBrowser browser;
    return browser;
}
