#pragma once
// Files and folders: directory listing with case-insensitive wildcards, the
// current folder, and the case-insensitive lookup that Windows file names get.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct DirMatch {
    std::string name;      // without its folder
    bool isDirectory = false;
    uint64_t size = 0;
};

// Every entry of the pattern's folder whose name matches the pattern's last
// component ("*", "?" wildcards, case-insensitive), in directory order.
// "." and ".." are reported like any other entry when they match.
std::vector<DirMatch> ListDir(const std::string& pattern);

// Case-insensitive wildcard match of one name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// When path does not exist but one entry of its folder matches its last
// component ignoring case, returns that entry's path; otherwise path unchanged.
std::string ResolveCaseInsensitive(const std::string& path);

bool IsDirectory(const std::string& path);
bool SetCurrentFolder(const std::string& path);
std::string GetCurrentFolder();
std::string HomeFolder();

// Replaces every backslash with a slash.
std::string ToForwardSlashes(std::string path);

}  // namespace plat
