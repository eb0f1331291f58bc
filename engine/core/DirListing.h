#pragma once
// Directory listing by wildcard and the working directory.
#include <cstddef>
#include <cstdint>

// One match of a listing; state belongs to the listing and is freed by FindCloseDir.
struct DirEntry {
    uint32_t isDirectory = 0;
    uint32_t sizeHigh = 0;
    uint32_t sizeLow = 0;
    char name[260] = {};
    void* state = nullptr;
};

bool SetCurrentDir(const char* path);
// Writes the working directory with forward slashes, cut to bufferSize.
void GetCurrentDir(size_t bufferSize, char* buffer);
bool FindFirstDirEntry(const char* pattern, DirEntry* entry);
bool FindNextDirEntry(DirEntry* entry);
void FindCloseDir(DirEntry* entry);
// Bit 0 = drive A; always 0 here (no drive letters).
uint32_t GetLogicalDriveMask();
