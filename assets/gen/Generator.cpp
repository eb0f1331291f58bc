/*
 * Runs the whole asset build in two steps. GenerateAssets makes every file in memory, sorted into
 * files for the run folder and files for tests, and stops at the first failure.
 * WriteGeneratedFiles then puts such a list on disk. The skin fonts are built first because the
 * painter for both skins needs them.
 */
#include "assets/gen/Generator.h"

#include <filesystem>
#include <system_error>

#include "assets/gen/DataArt.h"
#include "assets/gen/SkinArt.h"
#include "assets/gen/SkinFonts.h"
#include "engine/core/FileStream.h"
#include "engine/core/PackWriter.h"

namespace art {

#ifdef RIV_FONT_DIR
const char* const kDefaultFontDir = RIV_FONT_DIR;
#else
const char* const kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";
#endif

bool GenerateAssets(const std::string& fontDir, GeneratedAssets* out, std::string* error) {
    // Old results go first; on failure the lists may hold the files finished so far.
    out->run.clear();
    out->test.clear();
    error->clear();
    std::vector<FontImage> fonts;
    if (!BuildSkinFonts(fontDir, &fonts, error)) return false;
    SkinPainter painter(fonts);

    PackWriter skin;
    if (!painter.AddDefaultSkin(&skin, error)) return false;
    out->run.push_back({"Skins/Default.ovs", skin.Build()});

    PackWriter data;
    if (!AddDataPack(&data, fontDir, error)) return false;
    out->run.push_back({"Orvel.dat", data.Build()});

    std::vector<NamedFile> toolkit;
    if (!ToolkitFiles(fontDir, &toolkit, error)) return false;
    for (NamedFile& f : toolkit) out->run.push_back({f.path, std::move(f.bytes)});

    PackWriter old;
    if (!painter.AddSmallOldSkin(&old, error)) return false;
    out->test.push_back({"Skins/Old078.ovs", old.Build()});
    return true;
}

bool WriteGeneratedFiles(const std::string& root, const std::vector<GeneratedFile>& files, std::string* error) {
    namespace fs = std::filesystem;
    for (const GeneratedFile& f : files) {
        const fs::path target = fs::path(root) / f.path;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            *error = "cannot make the folder " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
        // The temporary file sits beside its target, so the rename stays within one folder.
        const std::string temp = target.string() + ".part";
        FileStream* s = FileOpen(temp.c_str(), "wb");
        if (!s) {
            *error = "cannot write " + temp;
            return false;
        }
        bool ok = f.bytes.empty() || s->Write(f.bytes.data(), 1, f.bytes.size()) == f.bytes.size();
        // Flush and Close stand left of the && so that they run even after a failed write.
        ok = s->Flush() == 0 && ok;
        ok = s->Close() == 0 && ok;
        delete s;
        if (ok) fs::rename(temp, target, ec);
        if (!ok || ec) {
            // Files renamed earlier in the loop stay in place; only the current temporary one is
            // removed.
            fs::remove(temp, ec);
            *error = "cannot write " + target.string();
            return false;
        }
    }
    return true;
}

}  // namespace art
