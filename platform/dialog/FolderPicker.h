#pragma once
// The folder chooser of the dialog programs (drawn with FLTK).
#include <optional>
#include <string>

namespace plat {

// Asks for a folder, starting in start when it is one; nothing when the user cancels.
std::optional<std::string> PickFolder(const std::string& title, const std::string& start = std::string());

}  // namespace plat
