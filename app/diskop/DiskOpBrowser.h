#pragma once
// The disk-op screen's file browser: one folder per file kind and "drive",
// the sorted folder and file lists of the current folder, the list position
// remembered per folder, and what a pick or a save has recorded for the
// frame step. The browser changes the process's current folder: the list
// always shows the current folder and the loaders open picked names
// relative to it. One set for the program (DiskOp()). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

// File kinds of the browser.
enum DiskOpKind : int32_t {
    kDiskOpModules = 0, kDiskOpInstruments = 1, kDiskOpSamples = 2, kDiskOpSynths = 3,
    kDiskOpEffects = 4, kDiskOpVisuals = 5, kDiskOpGames = 6, kDiskOpSkins = 7, kDiskOpOther = 10,
};
constexpr int kDiskOpKindSlots = 12;
// No drive letters here: drive 0 is the root folder, drive 1 the home folder.
constexpr int kDiskOpDrives = 2;
constexpr int kDiskOpRows = 17;

// The wildcard patterns a kind lists, in listing order (empty for no kind).
const std::vector<const char*>& DiskOpPatterns(int kind);
// What a pick loads, and what a Save writes (the values the disk operations count by).
enum class LoadKind : uint32_t {
    None = 0, Song = 1, Sample = 2, Synth = 3, Effect = 4, Visual = 5, Game = 6, Skin = 7, Instrument = 8,
    Nothing = 10,  // the further plug-in kind: listed, loads nothing
};
enum class SaveKind : uint32_t { None = 0, Song = 1, Instrument = 2, Sample = 3 };

// The load kind a pick of a browser kind records.
LoadKind DiskOpLoadKindOf(int kind);

struct DiskOpEntry {
    std::string name;   // without any folder
    uint32_t size = 0;
};

class DiskOpBrowser {
public:
    DiskOpBrowser();

    // Folders configured per kind 0..6 (empty or a single blank: none) become
    // those kinds' folders; the module folder is the first one listed.
    void FirstStart(const char* const folders[7]);

    // True when the next DiskOpLoad rebuilds the list.
    bool NeedsRebuild() const { return stale || kind != lastKind || allFiles != lastAllFiles; }
    // Changes to folderText (the skin kind: startDir/Skins) and lists it.
    void BuildList(const std::string& startDir);

    // The button operations.
    void SetKind(int newKind);
    void SelectDrive(int drive);
    void EnterFolder(const std::string& name);
    void FolderUp();
    void ToggleAllFiles() { allFiles = !allFiles; }
    // A pick of list entry name in the current kind: the load is recorded.
    void PickFile(const std::string& name);

    // Rows: dirs first, then files.
    size_t EntryCount() const { return dirs.size() + files.size(); }
    bool IsDirRow(size_t r) const { return r < dirs.size(); }
    const DiskOpEntry* Entry(size_t r) const;
    // Keeps position within the list (a position beyond it becomes 0) and
    // computes maxPosition.
    void ClampPosition();
    void ScrollUp() { if (position > 0) --position; }
    void ScrollDown() { ClampPosition(); if (position < maxPosition) ++position; }

    uint32_t RememberedPosition(const std::string& folder) const;
    void RememberPosition(const std::string& folder, uint32_t pos);

    // The root folder of a drive.
    static std::string DriveRoot(int drive);
    // The drive a folder lies on: the home drive when it lies in the home folder.
    static int DriveOf(const std::string& folder);
    std::string& FolderSlot(int k, int drive) { return folderSlots[drive][k]; }

    int32_t kind = kDiskOpModules;
    std::string folderSlots[kDiskOpDrives][kDiskOpKindSlots];
    int32_t driveOfKind[kDiskOpKindSlots] = {};
    std::string folderText;
    std::string listedFolder;
    std::vector<DiskOpEntry> files;
    std::vector<DiskOpEntry> dirs;
    uint32_t position = 0, maxPosition = 0;
    int32_t hoveredRow = -1;
    bool stale = true;
    int32_t lastKind = 255;
    bool allFiles = false, lastAllFiles = false;
    bool loadNow = false, listReady = false;
    LoadKind loadKind = LoadKind::None;
    SaveKind saveKind = SaveKind::None;
    std::string pickedFile;
    std::string savePath;
    // Set by a pick: the frame step runs the load after presenting.
    bool loadPending = false;

private:
    struct Remembered {
        std::string folder;
        uint32_t position;
    };
    std::vector<Remembered> m_remembered[kDiskOpKindSlots];
};

// The program's browser.
DiskOpBrowser& DiskOp();
