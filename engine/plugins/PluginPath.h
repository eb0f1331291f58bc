#pragma once
// Plug-in libraries named inside a song, instrument or host chunk are looked up
// by their bare file name in the configured plug-in folders only.
#include <string>
#include <vector>

// The file name after the last '/' or '\', as stored paths may use either.
std::string PluginBaseName(const std::string& storedPath);

// Full path of the library the stored path names, found in one of the folders
// (first match, case-insensitive file name); empty when the name is not a plain
// file name (empty, "." or "..") or the file is in none of the folders.
std::string ResolvePluginPath(const std::string& storedPath, const std::vector<std::string>& folders);

// The display name: file name without folder and without its last extension.
std::string PluginDisplayName(const std::string& path);

// Copies a display name into a fixed 256-character field (at most 255 and a terminator).
void CopyDisplayName(char (&field)[256], const char* name);
