#pragma once
// A private folder holding the edition as a host finds it: the library (a
// link to the built one) and its data folder, whose settings are copies (the
// tracker may write them) and whose archives are links. What the edition
// writes there (backup.ovm, say) stays in the test's folder.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace vstitest {

class EditionFolder {
public:
    // A box program that notes its arguments and, as the real one does, leaves
    // its box to a process of its own and ends at once: the box notes the
    // descriptors it got and stays up, unanswered, while the folder is there
    // (two minutes at most).
    static constexpr const char* kNotingBox =
        "#!/bin/sh\n"
        "printf '%s\\n' \"$@\" > \"$0.args\"\n"
        "(\n"
        "  ls -l /proc/self/fd/ > \"$0.fds.part\" 2>/dev/null; mv \"$0.fds.part\" \"$0.fds\"\n"
        "  i=0; while [ -e \"$0\" ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
        ") &\n";

    explicit EditionFolder(const std::string& library, bool notingBox = false) {
        namespace fs = std::filesystem;
        const fs::path built(library);
        const fs::path data = built.parent_path() / "Orvel";
        std::error_code ec;
        fs::create_directory(DataFolder(), ec);
        fs::create_symlink(built, Library(), ec);
        m_ok = !ec;
        for (const char* copied : {"Orvel.cfg", "Keyb.cfg"}) {
            fs::copy_file(data / copied, DataFile(copied), ec);
            m_ok = m_ok && !ec;
        }
        for (const char* linked : {"Orvel.dat", "Skins"}) {
            fs::create_symlink(data / linked, DataFile(linked), ec);
            m_ok = m_ok && !ec;
        }
        if (notingBox) {
            m_ok = m_ok && rivtest::WriteFileBytes(DataFile("EditionBox"),
                                                   std::vector<uint8_t>(kNotingBox, kNotingBox + std::strlen(kNotingBox)));
            fs::permissions(DataFile("EditionBox"), fs::perms::owner_all, ec);
        } else {
            fs::create_symlink(data / "EditionBox", DataFile("EditionBox"), ec);
        }
        m_ok = m_ok && !ec;
    }

    bool Ok() const { return m_ok; }
    std::string Library() const { return m_dir.file("PlugEdition.so"); }
    std::string DataFolder() const { return m_dir.file("Orvel"); }
    std::string DataFile(const std::string& name) const { return DataFolder() + "/" + name; }

private:
    rivtest::TempDir m_dir;
    bool m_ok = false;
};

}  // namespace vstitest
