#pragma once
// File-name operations on the last '.' of the whole text.
#include <string>

std::string PathWithoutExtension(const std::string& path);
// Empty when the text has no '.'.
std::string PathExtension(const std::string& path);
// name + "." + the extension of path (the folder of path is not kept).
std::string PathSetName(const std::string& path, const std::string& name);
std::string PathSetExtension(const std::string& path, const std::string& extension);
