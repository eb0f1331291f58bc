// The safe replace: a failed write, sync or rename leaves the file that was
// there and no temporary file, and tells the system's reason; temporary files
// of killed saves are removed by the next save of their file.
#include "engine/files/ReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "platform/fs/Fs.h"
#include "support/TestSupport.h"

namespace {

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};

// Sorted so that lists can be compared whole, whatever order the system gives. Names with a
// leading dot are included, which the checks for leftover temporary files depend on.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const plat::DirMatch& m : plat::ListDir(dir + "/*"))
        if (m.name != "." && m.name != "..") names.push_back(m.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Each case breaks the replace at a different stage: the first while the data are written, the
// second at the rename once they are complete. Both must make Commit return false, leave the
// system's error in Error() and remove the temporary file.
TEST(ReplaceFile, AFailedReplaceKeepsTheOldFileAndTellsWhy) {
    struct Case {
        const char* what;
        // Writes into the open file and returns Commit's result (given the target's path).
        std::function<bool(ReplaceFile&, FileStream&, const std::string&)> run;
        int error;
    };
    const std::vector<uint8_t> big(64 * 1024, 0x5A);
    const Case cases[] = {
        {"a write past the file-size limit",
         [&](ReplaceFile& file, FileStream& out, const std::string&) {
             bool committed = false;
             // Commit stays inside the limit because buffered bytes may reach the disk only then.
             // The result of Write is not looked at; a failed write must be remembered and
             // reported by Commit.
             EXPECT_TRUE(rivtest::WithFileSizeLimit(4096, [&] {
                 out.Write(big.data(), 1, big.size());
                 committed = file.Commit();
             }));
             return committed;
         },
         EFBIG},
        {"a rename onto what became a folder",
         [&](ReplaceFile& file, FileStream& out, const std::string& path) {
             // 100 bytes are written without trouble, so only the rename can fail. The target is
             // turned into a folder after Open, as a folder that was there before would already be
             // refused by Open.
             out.Write(big.data(), 1, 100);
             unlink(path.c_str());
             mkdir(path.c_str(), 0755);
             rivtest::WriteFileBytes(path + "/inside", kOld);
             return file.Commit();
         },
         EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rivtest::TempDir dir;
        const std::string path = dir.file("song.ovm");
        ASSERT_TRUE(rivtest::WriteFileBytes(path, kOld));
        ReplaceFile file;
        // The stream belongs to the ReplaceFile: the tests write to it but neither close nor
        // delete it.
        FileStream* out = file.Open(path.c_str());
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(c.run(file, *out, path));
        EXPECT_EQ(file.Error(), c.error);
        // In the folder case the test itself removed the old file, so there is no content left to
        // compare.
        if (c.error != EISDIR) {
            EXPECT_EQ(rivtest::ReadFileBytes(path), kOld);
        }
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"song.ovm"}) << "no temporary file is left";
    }
}

// Open reports the reason at once for a missing parent folder, a path that is a folder and an
// empty path. Commit after a failed Open returns false, and nothing is created in the folder.
TEST(ReplaceFile, AFileThatCannotBeCreatedTellsWhy) {
    rivtest::TempDir dir;
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {dir.file("no/such/folder/x.ovm"), ENOENT},
        {dir.path(), EISDIR},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ReplaceFile file;
        EXPECT_EQ(file.Open(c.path.c_str()), nullptr);
        EXPECT_EQ(file.Error(), c.error);
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{});
}

// A process that has ended (its id is free until the system reuses it).
pid_t EndedProcess() {
    const pid_t pid = fork();
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the test process, which would print their text twice.
    if (pid == 0) _exit(0);
    int status = 0;
    // Until it is waited for, an ended child keeps its id as a zombie and would still look like an
    // existing process.
    waitpid(pid, &status, 0);
    return pid;
}

TEST(ReplaceFile, TheNextSaveRemovesWhatKilledSavesOfItsFileLeft) {
    rivtest::TempDir dir;
    const std::string ended = std::to_string(long(EndedProcess()));
    // The parent is a process other than this one and still running, so its id stands for a save
    // in progress elsewhere.
    const std::string running = std::to_string(long(getppid()));
    const std::vector<std::string> left = {
        ".song.ovm.saving-" + ended,     // a killed save of the file: removed
        ".song.ovm.saving-" + running,   // a save still running elsewhere: kept
        ".other.ovm.saving-" + ended,    // another file's: kept until that file is saved
    };
    for (const std::string& n : left) ASSERT_TRUE(rivtest::WriteFileBytes(dir.file(n), kOld));
    ReplaceFile file;
    FileStream* out = file.Open(dir.file("song.ovm").c_str());
    ASSERT_NE(out, nullptr);
    out->Write("new", 1, 3);
    ASSERT_TRUE(file.Commit());
    // Only the first leftover is gone: its name matches the saved file and its process has ended.
    // The other two each miss one of these conditions.
    std::vector<std::string> want = {left[2], left[1], "song.ovm"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Names(dir.path()), want);
    EXPECT_EQ(rivtest::ReadFileBytes(dir.file("song.ovm")), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

// A temporary name is a dot, a name that isn't empty, ".saving-" and then digits up to the end.
// ".saving-12" has no name before the mark, and "12x" is not all digits.
TEST(ReplaceFile, TemporaryNamesAreKnownAsSuch) {
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {".song.ovm.saving-123", true},   {".a.saving-7", true},         {"song.ovm.saving-123", false},
        {".song.ovm.saving-", false},     {".saving-12", false},         {".song.ovm.saving-12x", false},
        {"song.ovm", false},              {".hidden.ovm", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceFile::IsTemporaryName(c.name), c.temporary) << c.name;
}

// Renaming onto the link itself would turn it into a plain file and leave real.ovm with its old
// content, so the replace has to act on the file the link points to.
TEST(ReplaceFile, ALinkStaysALinkToTheReplacedFile) {
    rivtest::TempDir dir;
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("real.ovm"), kOld));
    // The target is relative and is resolved from the link's own folder, not from the working
    // directory.
    ASSERT_EQ(symlink("real.ovm", dir.file("link.ovm").c_str()), 0);
    ReplaceFile file;
    FileStream* out = file.Open(dir.file("link.ovm").c_str());
    ASSERT_NE(out, nullptr);
    out->Write("new", 1, 3);
    ASSERT_TRUE(file.Commit());
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(lstat(dir.file("link.ovm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(rivtest::ReadFileBytes(dir.file("real.ovm")), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

}  // namespace
