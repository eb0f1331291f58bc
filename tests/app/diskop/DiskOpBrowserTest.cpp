// The disk-op browser on temporary folders, and the save names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/diskop/DiskOpBrowser.h"
#include "app/diskop/SaveNames.h"
#include "platform/fs/Fs.h"
#include "support/TestSupport.h"

namespace {

using rivtest::TempDir;

// The file is filled with zero bytes, since only its name and size matter to the listing. A failed
// ASSERT here returns from this helper only, and the calling test goes on.
void Touch(const std::string& path, size_t bytes = 0) {
    ASSERT_TRUE(rivtest::WriteFileBytes(path, std::vector<uint8_t>(bytes, 0))) << path;
}
// Creates one level only, so a parent folder must be made before its children.
void MakeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

// Keeps the list's order, so comparisons check the sorting as well as the contents.
std::vector<std::string> Names(const std::vector<DiskOpEntry>& v) {
    std::vector<std::string> out;
    for (const DiskOpEntry& e : v) out.push_back(e.name);
    return out;
}

// Keeps the process's folder as the test found it.
class BrowserTest : public ::testing::Test {
protected:
    // Listing a folder changes the current folder of the whole process, which would otherwise leak
    // into later tests.
    void SetUp() override { m_cwd = plat::GetCurrentFolder(); }
    void TearDown() override { plat::SetCurrentFolder(m_cwd); }
    // A browser listing folder in kind.
    void List(DiskOpBrowser& b, int kind, const std::string& folder, const std::string& startDir = "") {
        // The kind comes first because SetKind moves to that kind's own folder. Called after
        // EnterFolder, it would replace the folder just asked for.
        b.SetKind(kind);
        b.EnterFolder(folder);
        b.BuildList(startDir);
    }
    std::string m_cwd;
};

TEST_F(BrowserTest, ListsTheKindsPatternsWithoutCaseAndSortsWithoutCase) {
    TempDir dir;
    for (const char* f : {"b.sf2", "a.XI", "c.txt", "Zeta.ovi", "alpha.AKP", "noext"}) Touch(dir.file(f), 3);
    MakeDir(dir.file("Sub"));
    MakeDir(dir.file("another"));
    DiskOpBrowser b;
    List(b, kDiskOpInstruments, dir.path());
    // A plain byte comparison would put "Zeta.ovi" first, as 'Z' (90) is below 'a' (97). "c.txt"
    // and "noext" match no instrument pattern and are left out.
    EXPECT_EQ(Names(b.files), (std::vector<std::string>{"a.XI", "alpha.AKP", "b.sf2", "Zeta.ovi"}));
    EXPECT_EQ(Names(b.dirs), (std::vector<std::string>{"..", "another", "Sub"}));
    EXPECT_EQ(b.files[0].size, 3u);
    EXPECT_EQ(b.listedFolder, plat::GetCurrentFolder());
    EXPECT_FALSE(b.NeedsRebuild());

    // All files: every file, also those without an ending.
    b.ToggleAllFiles();
    // Toggling only marks the list as out of date; the entries change at the next BuildList.
    EXPECT_TRUE(b.NeedsRebuild());
    b.BuildList("");
    EXPECT_EQ(Names(b.files), (std::vector<std::string>{"a.XI", "alpha.AKP", "b.sf2", "c.txt", "noext", "Zeta.ovi"}));

    // Rows: folders first, then files.
    ASSERT_EQ(b.EntryCount(), 9u);
    EXPECT_TRUE(b.IsDirRow(2));
    EXPECT_FALSE(b.IsDirRow(3));
    EXPECT_EQ(b.Entry(3)->name, "a.XI");
    EXPECT_EQ(b.Entry(9), nullptr);
}

TEST_F(BrowserTest, PluginKindsListSharedLibraries) {
    TempDir dir;
    for (const char* f : {"Echo.so", "old.dll", "readme.txt", "Synth.SO"}) Touch(dir.file(f));
    for (int kind : {kDiskOpSynths, kDiskOpEffects, kDiskOpVisuals, kDiskOpGames, kDiskOpOther}) {
        DiskOpBrowser b;
        List(b, kind, dir.path());
        // The ending is matched without case, so "Synth.SO" is listed, while "old.dll" is not.
        EXPECT_EQ(Names(b.files), (std::vector<std::string>{"Echo.so", "Synth.SO"})) << kind;
    }
}

TEST_F(BrowserTest, SkinKindListsTheStartFoldersSkinsAndNeverShowsUp) {
    TempDir start;
    MakeDir(start.file("Skins"));
    MakeDir(start.file("Skins/Inner"));
    Touch(start.file("Skins/Default.ovs"));
    Touch(start.file("Skins/blue.OVS"));
    Touch(start.file("Skins/notes.txt"));
    TempDir elsewhere;
    DiskOpBrowser b;
    // Whatever folder was asked for, the skins folder is listed.
    List(b, kDiskOpSkins, elsewhere.path(), start.path());
    EXPECT_EQ(b.listedFolder, plat::GetCurrentFolder());
    // The last six characters are compared because the front of the path is the temporary folder's
    // and differs from run to run.
    EXPECT_EQ(b.listedFolder.substr(b.listedFolder.size() - 6), "/Skins");
    EXPECT_EQ(Names(b.files), (std::vector<std::string>{"blue.OVS", "Default.ovs"}));
    EXPECT_EQ(Names(b.dirs), (std::vector<std::string>{"Inner"}));
    // The folder-up button does nothing here.
    b.FolderUp();
    // The start folder is passed again on each rebuild, as the skins folder is found from it.
    b.BuildList(start.path());
    EXPECT_EQ(Names(b.dirs), (std::vector<std::string>{"Inner"}));
    b.ToggleAllFiles();
    b.BuildList(start.path());
    // Showing all files does not bring ".." back either.
    EXPECT_EQ(Names(b.dirs), (std::vector<std::string>{"Inner"}));
}

TEST_F(BrowserTest, RemembersListPositionsPerFolder) {
    TempDir dir;
    MakeDir(dir.file("big"));
    MakeDir(dir.file("small"));
    // Numbering from 100 to 139 keeps every name at three digits, so name order equals creation
    // order.
    for (int i = 0; i < 40; ++i) Touch(dir.file("big/s" + std::to_string(100 + i) + ".wav"));
    Touch(dir.file("small/one.wav"));
    DiskOpBrowser b;
    List(b, kDiskOpSamples, dir.file("big"));
    ASSERT_EQ(b.EntryCount(), 41u);  // ".." and 40 files
    // The last position is the one that puts the final row at the bottom of the window.
    EXPECT_EQ(b.maxPosition, 41u - kDiskOpRows);
    for (int i = 0; i < 12; ++i) b.ScrollDown();
    EXPECT_EQ(b.position, 12u);
    // From 12, fifty more steps would reach 62 in a list of 41 rows, so the position has to stop
    // at the maximum.
    for (int i = 0; i < 50; ++i) b.ScrollDown();
    EXPECT_EQ(b.position, b.maxPosition);
    // This is the value the browser should remember for "big" when it leaves that folder.
    b.position = 12;

    b.EnterFolder(dir.file("small"));
    b.BuildList("");
    EXPECT_EQ(b.position, 0u);
    // Names are taken relative to the current folder: ".." goes from "small" to its parent, and
    // "big" is then found from there.
    b.EnterFolder("..");
    b.BuildList("");
    EXPECT_EQ(b.listedFolder, plat::GetCurrentFolder());
    b.EnterFolder("big");
    b.BuildList("");
    EXPECT_EQ(b.position, 12u);  // restored

    // A remembered position beyond a list that has shrunk starts at 0.
    b.RememberPosition(plat::GetCurrentFolder() + "/../small", 0);
    b.EnterFolder(dir.file("small"));
    b.BuildList("");
    // Position 30 is put in by hand on a list of two rows (".." and one file). Leaving the folder
    // remembers it, and on return it lies beyond the list and is dropped.
    b.position = 30;
    b.EnterFolder(dir.file("big"));
    b.BuildList("");
    b.EnterFolder(dir.file("small"));
    b.BuildList("");
    EXPECT_EQ(b.position, 0u);

    // Positions are remembered per kind.
    b.SetKind(kDiskOpModules);
    b.EnterFolder(dir.file("big"));
    b.BuildList("");
    EXPECT_EQ(b.position, 0u);
    // A folder without a remembered position reads as 0, the same as one left at the top.
    EXPECT_EQ(b.RememberedPosition("/no/such/folder"), 0u);
}

TEST_F(BrowserTest, EachKindReturnsToItsOwnFolder) {
    TempDir dir;
    MakeDir(dir.file("samples"));
    MakeDir(dir.file("instruments"));
    DiskOpBrowser b;
    List(b, kDiskOpSamples, dir.file("samples"));
    // The later comparisons use the path as the browser reports it, since the same folder can be
    // spelled differently from the path requested.
    const std::string samples = b.listedFolder;
    List(b, kDiskOpInstruments, dir.file("instruments"));
    const std::string instruments = b.listedFolder;
    b.SetKind(kDiskOpSamples);
    // SetKind alone already changes the process's folder, before any list is built.
    EXPECT_EQ(plat::GetCurrentFolder(), samples);
    b.BuildList("");
    EXPECT_EQ(b.listedFolder, samples);
    b.SetKind(kDiskOpInstruments);
    b.BuildList("");
    EXPECT_EQ(b.listedFolder, instruments);
    // An unknown kind keeps the kind.
    b.SetKind(8);
    EXPECT_EQ(b.kind, kDiskOpInstruments);
}

TEST_F(BrowserTest, FolderThatCannotBeEnteredListsTheCurrentOne) {
    TempDir dir;
    Touch(dir.file("keep.xm"));
    DiskOpBrowser b;
    List(b, kDiskOpModules, dir.path());
    b.EnterFolder(dir.file("missing"));
    b.BuildList("");
    // The failed change leaves the process where it was, so the list and the current folder still
    // agree.
    EXPECT_EQ(b.listedFolder, plat::GetCurrentFolder());
    EXPECT_EQ(Names(b.files), (std::vector<std::string>{"keep.xm"}));
}

TEST_F(BrowserTest, FirstStartUsesConfiguredFoldersAndIgnoresBlanks) {
    TempDir dir;
    MakeDir(dir.file("mods"));
    MakeDir(dir.file("fx"));
    const std::string mods = dir.file("mods"), fx = dir.file("fx");
    // Only entries 0 and 4 name folders that exist. The blank, empty and missing ones leave their
    // kinds on the folder the process was in.
    const char* folders[7] = {mods.c_str(), " ", "", "/no/such/folder", fx.c_str(), "", ""};
    // Read before FirstStart, because it serves both as the fallback for unusable entries and as
    // the folder to come back to.
    const std::string here = plat::GetCurrentFolder();
    DiskOpBrowser b;
    b.FirstStart(folders);
    EXPECT_EQ(plat::GetCurrentFolder(), here);  // changed back
    EXPECT_EQ(b.folderText, mods);
    // Folders are stored per kind and per drive, so the kind's current drive is needed to find the
    // right slot.
    EXPECT_EQ(b.FolderSlot(kDiskOpEffects, b.driveOfKind[kDiskOpEffects]), fx);
    EXPECT_EQ(b.FolderSlot(kDiskOpInstruments, b.driveOfKind[kDiskOpInstruments]), here);
    EXPECT_EQ(b.FolderSlot(kDiskOpSynths, b.driveOfKind[kDiskOpSynths]), here);
}

TEST_F(BrowserTest, DrivesAreTheRootAndTheHomeFolder) {
    EXPECT_EQ(DiskOpBrowser::DriveRoot(0), "/");
    TempDir dir;
    DiskOpBrowser b;
    b.EnterFolder(dir.path());
    b.BuildList("");
    // Where temporary folders live depends on the machine, so the test takes whichever drive it is
    // given and works out the expected root from that.
    const int drive = DiskOpBrowser::DriveOf(b.listedFolder);
    b.EnterFolder("/");
    b.BuildList("");
    // A drive button goes to the drive's root.
    b.SelectDrive(drive);
    // Selecting a drive only marks the list stale; listedFolder follows at the next BuildList.
    EXPECT_TRUE(b.stale);
    EXPECT_EQ(b.driveOfKind[b.kind], drive);
    b.BuildList("");
    // Drive 1 leads to its own root and not back to the temporary folder listed earlier.
    EXPECT_EQ(b.listedFolder, drive == 0 ? "/" : DiskOpBrowser::DriveRoot(1));
    b.EnterFolder("/");
    b.BuildList("");
    EXPECT_EQ(b.listedFolder, "/");
    // "/" goes to "/" even from a folder below it.
    b.EnterFolder(dir.path());
    b.BuildList("");
    b.SelectDrive(0);
    b.BuildList("");
    EXPECT_EQ(b.listedFolder, "/");
    // The root has no way up.
    for (const DiskOpEntry& e : b.dirs) EXPECT_NE(e.name, "..");
}

TEST(DiskOpPick, RecordsTheLoadKindOfTheBrowserKind) {
    // The load numbers are a separate code from the browser kinds and have a gap: no kind here
    // gives 9.
    const struct { int kind; uint32_t load; } table[] = {
        {kDiskOpModules, 1}, {kDiskOpSamples, 2}, {kDiskOpSynths, 3}, {kDiskOpEffects, 4},
        {kDiskOpVisuals, 5}, {kDiskOpGames, 6}, {kDiskOpSkins, 7}, {kDiskOpInstruments, 8}, {kDiskOpOther, 10},
    };
    for (const auto& row : table) {
        DiskOpBrowser b;
        // Setting the field directly avoids SetKind's folder change. PickFile only records the
        // request, so "tune.xm" need not exist.
        b.kind = row.kind;
        b.PickFile("tune.xm");
        EXPECT_TRUE(b.loadPending);
        EXPECT_EQ(b.loadKind, row.load) << row.kind;
        EXPECT_EQ(b.pickedFile, "tune.xm");
    }
}

TEST(SaveNames, SongNamesByFormat) {
    // The name is cut at its first dot before the format's ending is added, so "my.song.ovm"
    // becomes "my.xm". ".xm" leaves nothing and falls back to "noname". The WAV render format gets
    // no ending at all.
    const struct { const char* name; int format; const char* out; } table[] = {
        {"tune.ovm", kFormatXm, "tune.xm"},
        {"", kFormatXm, "noname.xm"},
        {"my.song.ovm", kFormatXm, "my.xm"},
        {"tune", kFormatNative, "tune.ovm"},
        {"tune.xm", kFormatNative, "tune.ovm"},
        {"tune.ovm", kFormatMod, "tune.mod"},
        {"tune.ovm", kFormatWavRender, "tune"},
        {"", kFormatNative, "noname.ovm"},
        {".xm", kFormatXm, "noname.xm"},
    };
    for (const auto& row : table) EXPECT_EQ(SongSaveName(row.name, row.format), row.out) << row.name;
}

TEST(SaveNames, InstrumentAndSampleNames) {
    EXPECT_EQ(SampleSaveName("kick"), "kick.wav");
    // Unlike song names, a name that already has an ending is kept whole, even if the ending is
    // not the default one.
    EXPECT_EQ(SampleSaveName("kick.raw"), "kick.raw");
    EXPECT_EQ(SampleSaveName(""), "noname.wav");
    EXPECT_EQ(InstrumentSaveName("lead"), "lead.ovi");
    EXPECT_EQ(InstrumentSaveName("lead.xi"), "lead.xi");
    EXPECT_EQ(InstrumentSaveName(""), "noname.ovi");
}

TEST(SaveNames, MidiIsNotOffered) {
    EXPECT_TRUE(IsSaveFormatOffered(kFormatNative));
    EXPECT_TRUE(IsSaveFormatOffered(kFormatXm));
    EXPECT_TRUE(IsSaveFormatOffered(kFormatMod));
    EXPECT_TRUE(IsSaveFormatOffered(kFormatWavRender));
    EXPECT_FALSE(IsSaveFormatOffered(kFormatMidi));
    // Numbers that are no listed format, above or below the range, are refused too.
    EXPECT_FALSE(IsSaveFormatOffered(5));
    EXPECT_FALSE(IsSaveFormatOffered(-1));
}

}  // namespace
