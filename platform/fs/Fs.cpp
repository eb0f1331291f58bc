/*
 * Listing, lookup and current-folder calls over POSIX, giving callers Windows habits: names match
 * regardless of case, and backslashes in a listing pattern count as separators. Listing and lookup
 * both cut a path at its last slash, then scan that one folder. Failures come back as plain
 * results, such as an empty list, the unchanged path or false.
 */
#include "platform/fs/Fs.h"

#include <dirent.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// "/a" gives "/" and "a", "x/y" gives "x" and "y", and a bare "y" is looked up in ".". A trailing
// slash leaves leaf empty, which both callers handle.
void SplitPath(const std::string& path, std::string& folder, std::string& leaf) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        leaf = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        leaf = path.substr(slash + 1);
    }
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::vector<DirMatch> ListDir(const std::string& pattern) {
    std::vector<DirMatch> out;
    std::string folder, leaf;
    SplitPath(ToForwardSlashes(pattern), folder, leaf);
    if (leaf.empty()) leaf = "*";
    DIR* d = opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (!WildcardMatch(leaf, e->d_name)) continue;
        DirMatch m;
        m.name = e->d_name;
        std::string full = folder == "/" ? "/" + m.name : folder + "/" + m.name;
        // An entry that cannot be examined, such as a dangling link, is still listed, as a file of
        // size 0.
        struct stat st;
        if (stat(full.c_str(), &st) == 0) {
            m.isDirectory = S_ISDIR(st.st_mode);
            m.size = m.isDirectory ? 0 : uint64_t(st.st_size);
        }
        out.push_back(std::move(m));
    }
    closedir(d);
    return out;
}

// Only the last component is corrected: a folder part in the wrong case makes opendir fail, and
// path comes back as given.
std::string ResolveCaseInsensitive(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) == 0) return path;
    std::string folder, leaf;
    SplitPath(path, folder, leaf);
    if (leaf.empty()) return path;
    DIR* d = opendir(folder.c_str());
    if (!d) return path;
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, leaf.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    if (found.empty()) return path;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SetCurrentFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string GetCurrentFolder() {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        // ERANGE only means the buffer is too small; any other error ends the loop with an empty
        // string.
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
    return ToForwardSlashes(buf.data());
}

std::string HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string ToForwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace plat
