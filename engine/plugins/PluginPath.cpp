/*
 * Reduces stored plug-in paths to bare file names, finds those names in the given folders and
 * derives display names from them.
 */
#include "engine/plugins/PluginPath.h"

#include "platform/fs/Fs.h"

#include <sys/stat.h>

#include <cstring>

std::string PluginBaseName(const std::string& storedPath) {
    size_t cut = storedPath.find_last_of("/\\");
    return cut == std::string::npos ? storedPath : storedPath.substr(cut + 1);
}

std::string ResolvePluginPath(const std::string& storedPath, const std::vector<std::string>& folders) {
    std::string base = PluginBaseName(storedPath);
    // With the folder part cut off, these names would lead to a folder itself or its parent, not
    // to a file in it.
    if (base.empty() || base == "." || base == "..") return {};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::string dir = plat::ToForwardSlashes(folder);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        std::string candidate = plat::ResolveCaseInsensitive(dir + "/" + base);
        struct stat st;
        // A directory of that name does not end the search; the next folder is tried.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    }
    return {};
}

std::string PluginDisplayName(const std::string& path) {
    std::string name = PluginBaseName(path);
    size_t dot = name.find_last_of('.');
    // Only the last dot cuts: "a.b.so" gives "a.b", and ".so" gives an empty name.
    if (dot != std::string::npos) name = name.substr(0, dot);
    if (name.size() > 255) name.resize(255);
    return name;
}

void CopyDisplayName(char (&field)[256], const char* name) {
    std::strncpy(field, name ? name : "", sizeof field - 1);
    // strncpy writes no terminator when the name has 255 characters or more.
    field[sizeof field - 1] = '\0';
}
