/*
 * Takes a snapshot of a directory and hands it out one match per call. FindFirstDirEntry fetches
 * the whole list and keeps it in entry->state, FindNextDirEntry steps through it, and FindCloseDir
 * frees it. The caller passes the same entry to all three.
 */
#include "engine/core/DirListing.h"

#include "platform/fs/Fs.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ListingState {
    std::vector<plat::DirMatch> matches;
    size_t next = 0;
};

void FillEntry(DirEntry* e, const plat::DirMatch& m) {
    e->isDirectory = m.isDirectory ? 1 : 0;
    // A size of 5 GiB is stored as high 1 and low 0x40000000.
    e->sizeHigh = uint32_t(m.size >> 32);
    e->sizeLow = uint32_t(m.size);
    std::strncpy(e->name, m.name.c_str(), sizeof e->name - 1);
    e->name[sizeof e->name - 1] = '\0';
}

}  // namespace

bool SetCurrentDir(const char* path) { return path && plat::SetCurrentFolder(plat::ToForwardSlashes(path)); }

void GetCurrentDir(size_t bufferSize, char* buffer) {
    if (!buffer || bufferSize == 0) return;
    std::string cwd = plat::GetCurrentFolder();
    std::strncpy(buffer, cwd.c_str(), bufferSize - 1);
    buffer[bufferSize - 1] = '\0';
}

bool FindFirstDirEntry(const char* pattern, DirEntry* entry) {
    if (!entry) return false;
    // Frees the listing of an earlier search with this entry, so state must be null or valid on
    // the first call.
    FindCloseDir(entry);
    if (!pattern) return false;
    auto* st = new ListingState;
    st->matches = plat::ListDir(pattern);
    if (st->matches.empty()) {
        delete st;
        return false;
    }
    FillEntry(entry, st->matches[0]);
    st->next = 1;
    entry->state = st;
    return true;
}

bool FindNextDirEntry(DirEntry* entry) {
    if (!entry || !entry->state) return false;
    auto* st = static_cast<ListingState*>(entry->state);
    // The end of the list does not free it; FindCloseDir is still needed.
    if (st->next >= st->matches.size()) return false;
    FillEntry(entry, st->matches[st->next++]);
    return true;
}

void FindCloseDir(DirEntry* entry) {
    if (!entry || !entry->state) return;
    delete static_cast<ListingState*>(entry->state);
    entry->state = nullptr;
}

uint32_t GetLogicalDriveMask() { return 0; }
