/*
 * Tests file streams, a string checksum, wildcard directory listing and a few system wrappers
 * against real files on Linux. Most cases make a TempDir, create their files through the stream
 * code or the support helpers, then read the result back to compare. A stream from FileOpen is
 * closed first and deleted afterwards, because closing ends the file but not the object. A
 * directory search keeps its state inside the DirEntry, which passes from the first call through
 * each next call to the close.
 */
#include "engine/core/Crc32.h"
#include "engine/core/DirListing.h"
#include "engine/core/EventHandle.h"
#include "engine/core/FileStream.h"
#include "engine/core/Process.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

using rivtest::TempDir;

TEST(FileStream, NullStreamFreeFunctionsAnswerZero) {
    char buf[4];
    EXPECT_EQ(FileRead(buf, 1, 4, nullptr), 0u);
    EXPECT_EQ(FileWrite(buf, 1, 4, nullptr), 0u);
    EXPECT_EQ(FileTell(nullptr), 0);
    EXPECT_EQ(FileSeek(nullptr, 10, 0), 0);
    EXPECT_EQ(FilePrintf(nullptr, "%d", 1), 0);
    EXPECT_EQ(FileClose(nullptr), nullptr);
    FileFlush(nullptr);
}

// Seek gives 0 here, the same answer as a successful seek, so its result can't tell a caller that
// the stream is closed; IsOpen can.
TEST(FileStream, ClosedStreamAnswersZero) {
    FileStream s;
    char buf[8] = {};
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Read(buf, 1, 8), 0u);
    EXPECT_EQ(s.Write(buf, 1, 8), 0u);
    EXPECT_EQ(s.Seek(4, 0), 0);
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.Gets(buf, 8), nullptr);
    EXPECT_EQ(s.Printf("x"), 0);
}

TEST(FileStream, WriteSeekTellReadRoundTrip) {
    TempDir dir;
    std::string path = dir.file("a.bin");
    FileStream* w = FileOpen(path.c_str(), "wb");
    ASSERT_NE(w, nullptr);
    const uint8_t data[] = {1, 2, 3, 4, 5, 6};
    // Three items of 2 bytes: the return value counts items (3), while the position below counts
    // bytes (6).
    EXPECT_EQ(FileWrite(data, 2, 3, w), 3u);
    EXPECT_EQ(FileTell(w), 6);
    EXPECT_STREQ(w->GetName(), path.c_str());
    FileClose(w);
    EXPECT_FALSE(w->IsOpen());
    delete w;

    FileStream* r = FileOpen(path.c_str(), "rb");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Size(), 6);
    // Origin 2 counts from the end: 6 - 2 = 4, so the next two bytes are data[4] and data[5].
    EXPECT_EQ(r->Seek(-2, 2), 0);
    uint8_t two[2];
    EXPECT_EQ(FileRead(two, 1, 2, r), 2u);
    EXPECT_EQ(two[0], 5);
    EXPECT_EQ(two[1], 6);
    uint8_t more[4];
    EXPECT_EQ(FileRead(more, 4, 1, r), 0u);  // short read: no whole item
    FileClose(r);
    delete r;
}

// The descriptor of the open file at path, or -1.
int DescriptorOf(const std::string& path) {
    // Entries here are symbolic links, named by descriptor number and pointing at the open file,
    // so a matching target gives the number. The error_code form returns an empty path instead of
    // throwing when a link can't be read.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec) == path) return std::stoi(e.path().filename().string());
    }
    return -1;
}

TEST(FileStream, FilesAreClosedOnExec) {
    TempDir dir;
    const std::string path = dir.file("kept.bin");
    // "wb" has to come first: it creates the file that "rb", "rt" and "r+b" need to find.
    for (const char* mode : {"wb", "rb", "ab", "rt", "r+b"}) {
        FileStream* s = FileOpen(path.c_str(), mode);
        ASSERT_NE(s, nullptr) << mode;
        const int fd = DescriptorOf(path);
        ASSERT_GE(fd, 0) << mode;
        // With this flag the kernel closes the descriptor on exec, so a program started from this
        // process doesn't inherit the file.
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << mode;
        FileClose(s);
        delete s;
    }
}

TEST(FileStream, OpenFailures) {
    TempDir dir;
    EXPECT_EQ(FileOpen(dir.file("missing.bin").c_str(), "rb"), nullptr);
    // A plain fopen for reading succeeds on a Linux directory and only the reads fail, so a null
    // result takes a separate check.
    EXPECT_EQ(FileOpen(dir.path().c_str(), "rb"), nullptr) << "a directory is not a file";
    // Common Linux file systems limit one name to 255 bytes, so this open fails. The name kept by
    // the stream must still leave room for its terminator, hence "less than" below.
    std::string longName(600, 'a');
    FileStream s;
    EXPECT_FALSE(s.Open(longName.c_str(), "wb"));
    EXPECT_LT(std::strlen(s.GetName()), FileStream::kNameSize);
}

TEST(FileStream, CaseInsensitiveFallbackOnRead) {
    TempDir dir;
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("Keyb.cfg"), {1, 2}));
    // Only "Keyb.cfg" exists, so on a case-sensitive file system the exact name fails and the open
    // must look for an entry that differs in case.
    FileStream* s = FileOpen(dir.file("keyb.cfg").c_str(), "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Size(), 2);
    FileClose(s);
    delete s;
}

TEST(FileStream, PrintfWritesFormattedTextOnce) {
    TempDir dir;
    std::string path = dir.file("t.txt");
    FileStream* s = FileOpen(path.c_str(), "w+t");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Printf("%s", "50%"), 3);
    // The argument's own %s and %d must come out as plain text, which a second formatting pass
    // would break: 6 characters, the bar and one digit make 8.
    EXPECT_EQ(FilePrintf(s, "%s|%d", "a%sb%d", 7), 8);
    std::string big(5000, 'x');
    // The result is the number of characters written, not the 5000 that snprintf would report for
    // the full text.
    EXPECT_EQ(s->Printf("%s", big.c_str()), 4095) << "longer text is cut to the buffer";
    FileClose(s);
    delete s;
    auto bytes = rivtest::ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, 11), "50%a%sb%d|7");
    EXPECT_EQ(text.size(), 11u + 4095u);
}

TEST(FileStream, GetsKeepsNewline) {
    TempDir dir;
    std::string path = dir.file("l.txt");
    ASSERT_TRUE(rivtest::WriteFileBytes(path, {'a', '\r', '\n', 'b', '\n'}));
    FileStream* s = FileOpen(path.c_str(), "rt");
    ASSERT_NE(s, nullptr);
    char line[16];
    ASSERT_NE(s->Gets(line, sizeof line), nullptr);
    // The carriage return survives even in "rt" mode, so callers that want bare text must strip
    // both end characters.
    EXPECT_STREQ(line, "a\r\n");
    ASSERT_NE(s->Gets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "b\n");
    EXPECT_EQ(s->Gets(line, sizeof line), nullptr);
    FileClose(s);
    delete s;
}

TEST(FileStream, WriteErrorIsReported) {
    // /dev/full accepts the open and fails every write once buffers flush.
    FileStream* s = FileOpen("/dev/full", "wb");
    if (!s) GTEST_SKIP() << "no /dev/full";
    // Buffering can make the write look successful, so its result is ignored and the error is
    // asked for only after the flush.
    std::vector<uint8_t> data(1 << 16, 7);
    s->Write(data.data(), 1, data.size());
    s->Flush();
    EXPECT_TRUE(s->HasWriteError());
    s->Close();
    delete s;
}

TEST(StringCrc32, KnownValues) {
    EXPECT_EQ(StringCrc32(""), 0xFFFFFFFFu);
    EXPECT_EQ(StringCrc32("a"), 0x174841BCu);
    // CBF43926 is the standard CRC-32 check value for these digits. Expecting its complement shows
    // that the usual final inversion is left out.
    EXPECT_EQ(StringCrc32("123456789"), ~0xCBF43926u);
    // A byte above 127 indexes the table unsigned: compare with a manual step.
    const char hi[] = {char(0xE9), 0};
    uint32_t crc = 0xFFFFFFFFu;
    // FF xor E9 gives table index 16 hex; the eight shifts below compute that table entry without
    // the table.
    uint32_t c = (crc ^ 0xE9) & 0xFF;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    EXPECT_EQ(StringCrc32(hi), (crc >> 8) ^ c);
}

TEST(DirListing, WildcardsAreCaseInsensitive) {
    TempDir dir;
    for (const char* n : {"Song.OVM", "b.ovm", "c.xm"}) ASSERT_TRUE(rivtest::WriteFileBytes(dir.file(n), {0}));
    mkdir(dir.file("Sub.ovm").c_str(), 0755);
    DirEntry e;
    std::set<std::string> names;
    std::string pattern = dir.path() + "/*.ovm";
    ASSERT_TRUE(FindFirstDirEntry(pattern.c_str(), &e));
    bool sawDir = false;
    // The first call has already filled e, so the body must run once before asking for the next
    // match. Collecting into a set makes the file system's order irrelevant.
    do {
        names.insert(e.name);
        if (std::string(e.name) == "Sub.ovm") sawDir = e.isDirectory == 1;
    } while (FindNextDirEntry(&e));
    FindCloseDir(&e);
    EXPECT_EQ(e.state, nullptr);
    EXPECT_EQ(names, (std::set<std::string>{"Song.OVM", "b.ovm", "Sub.ovm"}));
    EXPECT_TRUE(sawDir);
}

TEST(DirListing, NoMatchLeavesNoState) {
    TempDir dir;
    DirEntry e;
    std::string pattern = dir.path() + "/*.none";
    EXPECT_FALSE(FindFirstDirEntry(pattern.c_str(), &e));
    EXPECT_EQ(e.state, nullptr);
    FindCloseDir(&e);  // harmless
}

TEST(SystemWrappers, CurrentDirUsesForwardSlashes) {
    TempDir dir;
    char before[4096];
    // The current directory belongs to the whole process, so it is saved here and restored below,
    // before TempDir goes away and other tests run.
    GetCurrentDir(sizeof before, before);
    std::string sub = dir.file("one");
    mkdir(sub.c_str(), 0755);
    mkdir((sub + "/two").c_str(), 0755);
    ASSERT_TRUE(SetCurrentDir((sub + "/two").c_str()));
    char now[4096];
    GetCurrentDir(sizeof now, now);
    EXPECT_NE(std::string(now).find("/one/two"), std::string::npos);
    EXPECT_EQ(std::string(now).find('\\'), std::string::npos);
    ASSERT_TRUE(SetCurrentDir(before));
    EXPECT_FALSE(SetCurrentDir(dir.file("nope").c_str()));
}

TEST(SystemWrappers, CounterAndCompare) {
    volatile int32_t n = 41;
    EXPECT_EQ(AtomicIncrement(&n), 42);
    EXPECT_EQ(CompareNoCase("Default.OVS", "default.ovs"), 0);
    // In ASCII 'B' (66) sorts before 'a' (97); a negative result shows that case is folded before
    // ordering.
    EXPECT_LT(CompareNoCase("a", "B"), 0);
    EventHandle h = CreateEventHandle();
    ASSERT_NE(h, nullptr);
    SetEventHandle(h);
    CloseEventHandle(h);
}
