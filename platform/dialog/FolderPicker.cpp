/*
 * Runs FLTK's native directory chooser and turns its result into a path or nothing.
 */
#include "platform/dialog/FolderPicker.h"

#include <FL/Fl_Native_File_Chooser.H>

#include "platform/fs/Fs.h"

namespace plat {

std::optional<std::string> PickFolder(const std::string& title, const std::string& start) {
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
    chooser.title(title.c_str());
    if (!start.empty() && IsDirectory(start)) chooser.directory(start.c_str());
    // 0 is a pick, 1 a cancel and -1 an error; the last two both give nothing.
    if (chooser.show() != 0) return std::nullopt;
    const char* picked = chooser.filename();
    if (!picked || !*picked) return std::nullopt;
    return std::string(picked);
}

}  // namespace plat
