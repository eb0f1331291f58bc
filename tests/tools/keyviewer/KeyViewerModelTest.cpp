// Key viewer model: rows of a key file, hostile files, list stepping and the exports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "support/TestSupport.h"
#include "tools/keyviewer/KeyViewerModel.h"

using keyviewer::ExportChoice;
using keyviewer::ExportResult;
using keyviewer::Row;
using keyviewer::ScrollAction;

namespace {

// One binding as KeyFile writes it: two 32-bit values, three flag bytes and two zero bytes, 13
// bytes in all.
struct Record {
    uint32_t command, key;
    uint8_t ctrl = 0, shift = 0, alt = 0;
};

// The count is passed apart from the records so that a test can make the header disagree with what
// follows. The header takes 8 bytes, so a file with two records has 8 + 2 * 13 = 34.
rivtest::Bytes KeyFile(const std::vector<Record>& records, uint32_t count) {
    rivtest::Bytes b;
    b.u32(1).u32(count);
    for (const Record& r : records) b.u32(r.command).u32(r.key).u8(r.ctrl).u8(r.shift).u8(r.alt).u8(0).u8(0);
    return b;
}

// Hands back the rows even when parsing failed, so that callers can check that none were left
// behind.
std::vector<Row> Parse(const rivtest::Bytes& b, bool* ok = nullptr) {
    std::vector<Row> rows;
    const bool parsed = keyviewer::ParseKeyFile(b.vec(), &rows);
    if (ok) *ok = parsed;
    return rows;
}

// One row with a named command and a modifier, and one where both texts fall back to numbers.
const std::vector<Row> kTwoRows{{"Play Song", " Ctrl + K"}, {"250", " 150"}};

}  // namespace

TEST(KeyViewerRows, TextsOfRecords) {
    struct Case {
        const char* name;
        Record record;
        const char* command;
        const char* keys;
    } cases[] = {
        {"named command", {0, 57}, "Play Song", " RControl"},
        {"command beyond the names", {250, 0}, "250", " A"},
        {"key code 150 in decimal", {1, 150, 1}, "Play Pattern", " Ctrl + 150"},
        {"Ctrl and Alt", {2, 10, 1, 0, 1}, "Stop", " Ctrl + Alt + K"},
        {"Shift alone", {3, 99, 0, 1, 0}, "Jump 16 lines upwards", " Shift + No key"},
        {"all three in order", {200, 37, 1, 1, 1}, "Change Instr. Bank", " Ctrl + Shift + Alt + Enter"},
        {"padded note name", {56, 0}, "C0       ", " A"},
        {"padded digit", {113, 0}, "F        ", " A"},
        {"padded screen name", {144, 0}, "Disk Op. ", " A"},
        {"help keeps two blanks", {145, 0}, "Help  ", " A"},
        {"long names are not padded", {95, 0}, "Cursor Down", " A"},
        {"second C1", {73, 0}, "C1       ", " A"},
        {"A2 ends the notes", {93, 0}, "A2       ", " A"},
        {"negative command", {0xFFFFFFFFu, 0xFFFFFFFEu}, "-1", " -2"},
    };
    // The key text starts with a blank and joins its parts with " + ", always in the order Ctrl,
    // Shift, Alt, key. Key numbers here are not those of the toolkit's key map: 57 is RControl in
    // a key file but A there. Commands and keys without a name are shown in decimal and read as
    // signed, so 0xFFFFFFFF becomes -1. Padded names such as "C0" fill nine characters, but
    // others, such as "Stop", are left as they are.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        const std::vector<Row> rows = Parse(KeyFile({c.record}, 1), &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].command, c.command);
        EXPECT_EQ(rows[0].keys, c.keys);
    }
}

TEST(KeyViewerRows, NamesTable) {
    EXPECT_EQ(keyviewer::CommandName(27), "Select octave 7");
    EXPECT_EQ(keyviewer::CommandName(134), "Jump to track 15");
    EXPECT_EQ(keyviewer::CommandName(170), "Read Macro 9");
    EXPECT_EQ(keyviewer::CommandName(195), "Play Pattern from current pos.");
    // 200 is the last command with a name. Past it the lookup gives an empty text, and the number
    // seen in a row is put in by the row code.
    EXPECT_EQ(keyviewer::CommandName(201), "");
    EXPECT_EQ(keyviewer::CommandName(-1), "");
}

TEST(KeyViewerRows, ShortOrDamagedFilesGiveNoRows) {
    struct Case {
        const char* name;
        rivtest::Bytes bytes;
    };
    rivtest::Bytes oneShort = KeyFile({{0, 1}, {1, 2}}, 2);
    // Leaves 33 of the 34 bytes, so only the second record is incomplete. The whole file is
    // refused all the same and the good first record is not returned.
    oneShort.vec().pop_back();
    // The last two counts test the size check. 0x80000000 is negative when read as signed, and
    // 0xFFFFFFF records of 13 bytes come to 3489660915, more than a signed 32-bit product can
    // hold.
    const Case cases[] = {
        {"empty", rivtest::Bytes()},
        {"header cut", rivtest::Bytes().u32(1).u16(2)},
        {"count beyond the records", KeyFile({{0, 1}}, 2)},
        {"last record cut", oneShort},
        {"negative count", KeyFile({{0, 1}}, 0x80000000u)},
        {"huge count", KeyFile({}, 0xFFFFFFFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so that false can only come from the parser.
        bool ok = true;
        EXPECT_TRUE(Parse(c.bytes, &ok).empty());
        EXPECT_FALSE(ok);
    }
    bool ok = false;
    rivtest::Bytes extra = KeyFile({{0, 1}}, 1);
    // Five bytes after the last counted record are ignored; only missing data makes a file bad.
    extra.fill(0xAA, 5);
    EXPECT_EQ(Parse(extra, &ok).size(), 1u);
    EXPECT_TRUE(ok);
    // A count of zero is a valid file without rows, unlike an empty file, which has no header and
    // fails.
    EXPECT_TRUE(Parse(KeyFile({}, 0), &ok).empty());
    EXPECT_TRUE(ok);
}

TEST(KeyViewerRows, TrackersKeyFileLoadsEveryBinding) {
    rivtest::TempDir dir;
    GConfig config;
    // Written by the program's own config class, so writer and reader must agree on the layout.
    // The loader is given only the folder and has to find the file under this spelling, with its
    // capital K.
    ASSERT_EQ(config.WriteKeyFile(dir.file("Keyb.cfg").c_str()), 0);
    std::vector<Row> rows;
    ASSERT_TRUE(keyviewer::LoadKeyFile(dir.path(), &rows));
    ASSERT_EQ(rows.size(), size_t(kKeyCommandCount));
    EXPECT_EQ(rows[0].command, "Play Song");
    EXPECT_EQ(rows[201].command, "201");
    for (const Row& r : rows) EXPECT_EQ(r.keys[0], ' ');

    rivtest::TempDir empty;
    // The rows still hold the bindings loaded above. A failed load must clear them, or the caller
    // would go on showing the old file.
    EXPECT_FALSE(keyviewer::LoadKeyFile(empty.path(), &rows));
    EXPECT_TRUE(rows.empty());
    // A folder that bears the file's name must fail as well.
    ASSERT_EQ(mkdir(empty.file("keyb.cfg").c_str(), 0700), 0);
    EXPECT_FALSE(keyviewer::LoadKeyFile(empty.path(), &rows));
}

TEST(KeyViewerLists, ScrollSteps) {
    struct Case {
        const char* name;
        ScrollAction action;
        int pos, track;
        bool acts;
        int scroll, select;
    } cases[] = {
        {"line up", ScrollAction::LineUp, 5, 0, true, 4, 4},
        {"line up at the top", ScrollAction::LineUp, 0, 0, false, 0, 0},
        {"line down", ScrollAction::LineDown, 200, 0, true, 201, 201},
        {"line down at 201", ScrollAction::LineDown, 201, 0, false, 0, 0},
        {"page up at 3 selects no line", ScrollAction::PageUp, 3, 0, true, 3, -5},
        {"page up at the top", ScrollAction::PageUp, 0, 0, false, 0, 0},
        {"page down", ScrollAction::PageDown, 10, 0, true, 10, 18},
        {"page down at 201", ScrollAction::PageDown, 201, 0, false, 0, 0},
        {"thumb", ScrollAction::ThumbTrack, 3, 42, true, 42, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Line steps move scroll and selection together by one. Page steps leave the scroll
        // position alone and move the selection by 8: 10 + 8 = 18, and 3 - 8 = -5, which is not
        // held at 0, so callers must expect a negative selection. The thumb takes both values from
        // the track position, 42 here, and not from pos.
        const keyviewer::ListStep s = keyviewer::StepLists(c.action, c.pos, c.track);
        EXPECT_EQ(s.acts, c.acts);
        // When a step does not act, its scroll and select values are not checked; the zeros in the
        // table only fill the row.
        if (!c.acts) continue;
        EXPECT_EQ(s.scroll, c.scroll);
        EXPECT_EQ(s.select, c.select);
    }
}

TEST(KeyViewerExport, SingleHtmlByteForByte) {
    rivtest::TempDir dir;
    ASSERT_EQ(keyviewer::WriteExport(dir.path(), ExportChoice::SingleHtml, kTwoRows), ExportResult::Done);
    // The blank that starts each key text is kept inside its cell, and an empty line follows the
    // last row.
    const std::string html(
        "<html>\n<head>\n<title>Orvel Keyboard Config</title>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n</head>\n"
        "<body bgcolor=\"#FFFFFF\" text=\"#000000\">\n<table width=\"80%\" border=\"1\" align=\"center\">\n"
        "  <tr>\n    <td>Play Song</td>\n    <td> Ctrl + K</td>\n  </tr>\n"
        "  <tr>\n    <td>250</td>\n    <td> 150</td>\n  </tr>\n"
        "\n</table>\n</body>\n</html>");
    const auto bytes = rivtest::ReadFileBytes(dir.file("keyb.html"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), html);
    // An empty read stands for a file that was not written: this choice puts the rows into the
    // page itself.
    EXPECT_TRUE(rivtest::ReadFileBytes(dir.file("keyb.js")).empty());
}

TEST(KeyViewerExport, JavascriptPagesByteForByte) {
    rivtest::TempDir dir;
    ASSERT_EQ(keyviewer::WriteExport(dir.path(), ExportChoice::Javascript, kTwoRows), ExportResult::Done);
    // The rows are calls to WriteLine in keyb.js, and the function is defined in Code.js. The page
    // therefore has to load Code.js in its head, before the body runs keyb.js.
    struct Expect {
        const char* file;
        std::string text;
    } files[] = {
        {"keyb.js",
         "document.write(\"<table width=\\\"80%\\\" border=\\\"1\\\" align=\\\"center\\\">\")\n"
         "WriteLine(\"Play Song\", \" Ctrl + K\")\nWriteLine(\"250\", \" 150\")\ndocument.write(\"</table>\")\n"},
        {"Code.js",
         "function WriteLine(command, key) {\n\t\tdocument.write(\"<tr><td>\" +command+ \"</td><td>\" +key+ "
         "\"</td></tr>\")\n\t}"},
        {"keyb.html",
         "<html>\n<head>\n<title>Orvel Keyboard Config</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
         "<script language=JavaScript src=Code.js></script>\n</head>\n\n"
         "<body bgcolor=\"#FFFFFF\" text=\"#000000\">\n<script language=JavaScript src=keyb.js></script>\n"
         "</body>\n</html>"},
    };
    for (const Expect& e : files) {
        SCOPED_TRACE(e.file);
        const auto bytes = rivtest::ReadFileBytes(dir.file(e.file));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), e.text);
    }
}

TEST(KeyViewerExport, CancelWritesNothingAndFailuresStop) {
    rivtest::TempDir dir;
    EXPECT_EQ(keyviewer::WriteExport(dir.path(), ExportChoice::Cancel, kTwoRows), ExportResult::Cancelled);
    // Cancel yields no files at all, yet WriteExport reports it as Cancelled and not as Done.
    EXPECT_TRUE(keyviewer::ExportFiles(ExportChoice::Cancel, kTwoRows).empty());
    EXPECT_TRUE(rivtest::ReadFileBytes(dir.file("keyb.html")).empty());
    EXPECT_TRUE(rivtest::ReadFileBytes(dir.file("keyb.js")).empty());

    // A folder in the way of Code.js: keyb.js is written, keyb.html is not.
    ASSERT_EQ(mkdir(dir.file("Code.js").c_str(), 0700), 0);
    // The first file that cannot be opened ends the export. What was written before it stays in
    // the folder, so a failed export can leave a partial set.
    EXPECT_EQ(keyviewer::WriteExport(dir.path(), ExportChoice::Javascript, kTwoRows), ExportResult::CantOpen);
    EXPECT_FALSE(rivtest::ReadFileBytes(dir.file("keyb.js")).empty());
    EXPECT_TRUE(rivtest::ReadFileBytes(dir.file("keyb.html")).empty());
    // The target folder is not created when it does not exist.
    EXPECT_EQ(keyviewer::WriteExport(dir.file("missing"), ExportChoice::SingleHtml, kTwoRows),
              ExportResult::CantOpen);
}
