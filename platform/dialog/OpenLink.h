#pragma once
// Hands a web address or file URL to the desktop's opener ("xdg-open").
#include <string>

namespace plat {

// False when no opener could be started.
bool OpenLink(const std::string& url);
// Opens url; a message box says so when it cannot be opened.
void OpenLinkOrSay(const std::string& url);

// "file://" followed by the absolute form of path.
std::string FileUrl(const std::string& path);

}  // namespace plat
