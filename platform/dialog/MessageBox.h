#pragma once
// Modal message boxes. The text also goes to stderr; without a display (or with
// RIV_NO_MESSAGE_BOX set) only stderr is used, so a headless run never blocks.
// Inside a host (plat::IsInsideHost) the call never waits: the host's box
// program (plat::HostBoxProgram) shows the box in a process of its own, and
// a Yes/No question is answered No.
#include <string>

namespace plat {

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { Information, Warning, Error };

// Returns true for OK / Yes.
bool ShowMessageBox(const std::string& caption, const std::string& text, BoxButtons buttons = BoxButtons::Ok,
                    BoxIcon icon = BoxIcon::Information);

}  // namespace plat
