// A song whose effect faults in the host's audio call halts the edition; the
// host, asked to save its project then, gets the song as the backup holds it
// (its faulted effect marked), whether the data folder took backup.ovm or is
// read-only. Each run is the tests' host program in a process of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/MemoryStreams.h"
#include "engine/files/SongReader.h"
#include "engine/files/SongWriter.h"
#include "engine/model/Song.h"
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/UnloadedPlugin.h"
#include "support/StandInEffect.h"
#include "support/TestSupport.h"
#include "tests/vsti/host/EditionFolder.h"
#include "tests/vsti/host/TestHostRun.h"

#ifdef RIV_TEST_PLUGIN_DIR

namespace {

constexpr const char* kFaulting = "fx_fault_process.so";
constexpr int kSlot = 2;
constexpr const char* kTitle = "Halts in the host";

// The edition's settings with its effect folder at the test plug-ins.
bool PointEffectsAtTestPlugins(const vstitest::EditionFolder& folder) {
    const std::string path = folder.DataFile("Orvel.cfg");
    std::ifstream in(path);
    std::stringstream out;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (line.rfind("#DIRECTORY_FX ", 0) == 0) {
            line = std::string("#DIRECTORY_FX \"") + RIV_TEST_PLUGIN_DIR + "\"";
            found = true;
        }
        out << line << "\n";
    }
    in.close();
    std::ofstream(path) << out.str();
    return found;
}

// The song the host hands over: the faulting effect, enabled, in its slot.
bool WriteSong(const std::string& path) {
    Song song;
    song.SetTitle(kTitle);
    KeptPluginRecord record;
    record.path = std::string(RIV_TEST_PLUGIN_DIR) + "/" + kFaulting;
    record.settingsRead = true;
    record.params = {0.25f};
    auto* fx = new UnloadedEffect(record);
    fx->m_bEnabled = 1;
    song.SetLoadedEffect(kSlot, fx);
    FileStream* out = FileOpen(path.c_str(), "wb");
    if (!out) return false;
    const bool saved = SongWriter().Save(out, &song, nullptr) == 0;
    const bool closed = out->Close() == 0;
    delete out;
    return saved && closed;
}

struct Read {
    bool loaded = false;
    std::string title;
    std::string plugin;      // the file of the effect in the slot
    bool faulted = false;    // left unloaded, marked as faulted
};

// A chunk read back; its plug-ins are stood in for.
Read ReadChunk(const std::vector<uint8_t>& bytes) {
    Read r;
    SongPluginSetup setup;
    setup.effectFolders = {RIV_TEST_PLUGIN_DIR};
    setup.createEffect = rivtest::StandInEffect::Make;
    auto* in = new MemoryReadStream(bytes.data(), bytes.size());
    LoadContext context;
    std::unique_ptr<Song> song(SongReader(setup).Load(in, &context));
    delete in;
    if (!song) return r;
    r.loaded = true;
    r.title = song->GetTitle();
    if (MultiFx* fx = song->GetLoadedEffect(kSlot)) {
        r.plugin = PluginBaseName(fx->GetPath());
        const KeptPluginRecord* kept = KeptRecordOf(fx);
        r.faulted = kept && kept->faulted;
    }
    return r;
}

// Keeps the host from writing backup.ovm into the folder, for any user (root
// writes into a read-only folder): a folder stands where the file would go.
bool RefuseTheBackupFile(const vstitest::EditionFolder& folder) {
    std::error_code ec;
    return std::filesystem::create_directory(folder.DataFile("backup.ovm"), ec);
}

struct Outcome {
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    std::vector<uint8_t> file;   // backup.ovm; empty when none was written
};

TEST(HaltedEdition, TheHostKeepsTheBackupsSongWhetherOrNotTheFolderTakesTheFile) {
    struct Case {
        const char* what;
        bool refused;   // the folder does not take backup.ovm
        const char* told;
    };
    const Case cases[] = {
        {"a writable data folder", false, "Internal error, backup.ovm saved"},
        {"a data folder that does not take the file", true, "Internal error, backup.ovm could not be written"},
    };
    std::vector<Outcome> outcomes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vstitest::EditionFolder folder(RIV_PLUGEDITION);
        ASSERT_TRUE(folder.Ok());
        ASSERT_TRUE(PointEffectsAtTestPlugins(folder));
        rivtest::TempDir work;
        ASSERT_TRUE(WriteSong(work.file("song.ovm")));
        if (c.refused) {
            ASSERT_TRUE(RefuseTheBackupFile(folder));
        }
        const rivtest::ShellRun run = vstitest::RunTestHost(
            folder, "fault '" + work.file("song.ovm") + "' '" + work.file("chunk") + "'", false, "RIV_FAULT_GUARD=1 ");
        ASSERT_TRUE(run.exited && run.code == 0) << "code " << run.code << "\n" << run.output;
        EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
        Outcome o;
        o.before = rivtest::ReadFileBytes(work.file("chunk.before"));
        o.after = rivtest::ReadFileBytes(work.file("chunk.after"));
        const bool written = std::filesystem::is_regular_file(folder.DataFile("backup.ovm"));
        if (written) o.file = rivtest::ReadFileBytes(folder.DataFile("backup.ovm"));
        EXPECT_EQ(written, !c.refused);

        // Before: the song with its effect, not yet marked.
        const Read before = ReadChunk(o.before);
        ASSERT_TRUE(before.loaded);
        EXPECT_EQ(before.title, kTitle);
        EXPECT_EQ(before.plugin, kFaulting);
        EXPECT_FALSE(before.faulted);
        // After: the same song, the effect that faulted marked so that the
        // project, opened again, leaves it unloaded.
        ASSERT_FALSE(o.after.empty()) << run.output;
        const Read after = ReadChunk(o.after);
        ASSERT_TRUE(after.loaded);
        EXPECT_EQ(after.title, kTitle);
        EXPECT_EQ(after.plugin, kFaulting);
        EXPECT_TRUE(after.faulted);
        if (!c.refused) {
            EXPECT_EQ(o.after, o.file) << "the host gets the file's bytes";
        }
        outcomes.push_back(o);
    }
    // A folder that does not take the file changes nothing of what the host gets.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].before, outcomes[1].before);
    EXPECT_EQ(outcomes[0].after, outcomes[1].after);
}

}  // namespace

#endif
