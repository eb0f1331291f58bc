/*
 * Gives scripts the working directory, directory listings, a file test, the local time and the
 * starting points for browsing disks. The script object holds no state, so the functions ignore
 * their object pointer and take arguments from index 2, as index 1 is the script object itself.
 * Each returns the number of values it pushed. Listings and drives are returned as an OVDictionary
 * whose ids are the names or paths.
 */
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/core/DirListing.h"
#include "engine/core/FileStream.h"
#include "engine/core/Process.h"
#include "platform/fs/Fs.h"
#include "script/app/AppClasses.h"
#include "script/core/OVDictionary.h"
#include "script/core/OVFileUtils.h"

namespace {

constexpr size_t kCurrentDirSize = 1024;

struct SystemClass : ScriptClass<SystemClass, void> {
    static constexpr const char* kName = "OVSystem";
    static const ScriptMethod kMethods[];
};

int GetCurrentDirectory(lua_State* L, void*, int, int results) {
    char dir[kCurrentDirSize];
    GetCurrentDir(sizeof dir, dir);
    PushResultCString(L, dir, results);
    return results;
}

int SetCurrentDirectory(lua_State* L, void*, int arg, int results) {
    const std::string path = GetArgString(L, arg);
    SetCurrentDir(path.c_str());
    return results;
}

// Compares without regard to case against the ids of the dictionary; the values play no part. Ids
// are written without the dot: "txt" matches "A.TXT", while ".txt" does not.
bool ExtensionListed(const OVDictionary& extensions, const char* name) {
    const std::string extension = PathExtension(name);
    for (int i = 0; i < extensions.GetNumItems(); ++i) {
        const char* id = extensions.GetItemName(i);
        if (id && CompareNoCase(id, extension.c_str()) == 0) return true;
    }
    return false;
}

// Lists by path: the working directory stays as it is.
int GetFilesInDir(lua_State* L, void*, int arg, int results) {
    const std::string folder = GetArgString(L, arg);
    // Index 1 is the script object and 2 the folder, so a count above 2 means that a filter was
    // passed. It is checked before the listing is created, so a wrong type leaves no dictionary
    // behind.
    OVDictionary* extensions = GetScriptVM(L)->GetTop() > 2 ? OVDictionary::Check(L, arg) : nullptr;
    OVDictionary* listing = OVDictionary::Create();
    // The script object on the stack now owns the listing, which keeps the plain pointer valid
    // while the loop fills it.
    results += PushNewObject(L, listing);
    std::string pattern = folder.empty() ? std::string(".") : folder;
    if (pattern.back() != '/') pattern += '/';
    pattern += '*';
    DirEntry entry;
    for (bool more = FindFirstDirEntry(pattern.c_str(), &entry); more; more = FindNextDirEntry(&entry)) {
        // Directories are listed whatever the filter says; it applies to files alone.
        if (entry.isDirectory) {
            listing->SetString(entry.name, "Dir");
        } else if (!extensions || ExtensionListed(*extensions, entry.name)) {
            listing->SetString(entry.name, "File");
        }
    }
    FindCloseDir(&entry);
    return results;
}

int ExistFile(lua_State* L, void*, int arg, int results) {
    const std::string path = GetArgString(L, arg);
    bool exists = false;
    // Tested first because opening a directory for reading can succeed on POSIX systems. A file
    // that exists but can't be opened for reading counts as missing.
    if (!plat::IsDirectory(path)) {
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
            exists = true;
            std::fclose(f);
        }
    }
    PushResultBool(L, exists, results);
    return results;
}

int GetSystemTime(lua_State* L, void*, int, int results) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Three separate results, in the order hour, minute, second; each push raises results, so the
    // script receives 3 values.
    PushResultInt(L, local.tm_hour, results);
    PushResultInt(L, local.tm_min, results);
    PushResultInt(L, local.tm_sec, results);
    return results;
}

// No drive letters here: the two roots the disk-op's drive buttons offer.
int GetDiskDrives(lua_State* L, void*, int, int results) {
    OVDictionary* drives = OVDictionary::Create();
    results += PushNewObject(L, drives);
    drives->SetString("/", "");
    const std::string home = plat::HomeFolder();
    if (!home.empty() && home != "/") drives->SetString(home.c_str(), "");
    return results;
}

using C = SystemClass;
const ScriptMethod SystemClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"GetCurrentDir", ScriptThunk<C, GetCurrentDirectory>},
    {"SetCurrentDir", ScriptThunk<C, SetCurrentDirectory>},
    {"GetFilesInDir", ScriptThunk<C, GetFilesInDir>},
    {"ExistFile", ScriptThunk<C, ExistFile>},
    {"GetSystemTime", ScriptThunk<C, GetSystemTime>},
    {"GetDiskDrives", ScriptThunk<C, GetDiskDrives>},
    {nullptr, nullptr},
};

}  // namespace

const ScriptClassDef kOVSystemClass{"OVSystem", SystemClass::kMethods, ScriptNewStateless<SystemClass>,
                                    NoScriptCollector};
