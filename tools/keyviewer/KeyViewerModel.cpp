/*
 * Turns the bytes of a key-binding file into rows of display text, works out how far a scroll
 * request moves the lists, and writes the rows out as web pages. LoadKeyFile reads the file whole
 * and hands the bytes to ParseKeyFile, which builds a row per record through CommandText and
 * KeyText. The same rows later go to WriteExport, which takes finished texts from ExportFiles and
 * stores them one after another. Apart from the name table, built once on first use, nothing is
 * remembered between calls; the caller keeps the rows and the scroll position.
 */
#include "tools/keyviewer/KeyViewerModel.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <memory>

#include "app/input/Input.h"
#include "platform/fs/Fs.h"

namespace keyviewer {

namespace {

// The first four bytes are skipped; the record count is a 32-bit number at offset 4.
constexpr size_t kHeaderSize = 8;
// A record holds the command at 0, the key at 4, and one byte each for Ctrl, Shift and Alt at 8, 9
// and 10. The last two bytes are stepped over unread.
constexpr size_t kRecordSize = 13;
// Far beyond any key table; a bigger file is not a key file.
constexpr long kMaxFileSize = 1 << 20;
constexpr size_t kPaddedWidth = 9;

// In command order; the note, digit and screen names are padded when the table is built.
const char* const kRawNames[] = {
    "Play Song", "Play Pattern", "Stop", "Jump 16 lines upwards", "Jump 16 lines downwards",
    "Jump to line 0", "Jump to last line", "Jump to next track", "Jump to previous track",
    "Delete note or volume", "Insert note", "Delete previous note", "Cut track", "Copy track",
    "Paste Track", "Cut pattern", "Copy pattern", "Paste pattern", "Cut block", "Copy block",
    "Paste block", "Select octave 1", "Select octave 2", "Select octave 3", "Select octave 4",
    "Select octave 5", "Select octave 6", "Select octave 7", "Increase CursorAdd",
    "Decrease CursorAdd", "Note Off", "Increase Song Position", "Decrease Song Position",
    "Increase Pattern Number", "Decrease Pattern Number", "Select instr.block 1",
    "Select instr.block 2", "Select instr.block 3", "Select instr.block 4", "Select no instrument",
    "Select instr. 1", "Select instr. 2", "Select instr. 3", "Select instr. 4", "Select instr. 5",
    "Select instr. 6", "Select instr. 7", "Select instr. 8", "Delete instrument", "Delete sample",
    "Select previous instr.", "Select next instr.", "Solo", "Play Song from current pos.",
    "Play current note", "Play current line",
    // 56..93
    "C0", "C#0", "D0", "D#0", "E0", "F0", "F#0", "G0", "G#0", "A0", "A#0", "B0",
    "C1", "C#1", "D1", "D#1", "E1",
    "C1", "C#1", "D1", "D#1", "E1", "F1", "F#1", "G1", "G#1", "A1", "A#1", "B1",
    "C2", "C#2", "D2", "D#2", "E2", "F2", "F#2", "G2", "A2",
    // 94..113
    "Cursor Up", "Cursor Down", "Cursor Left", "Cursor Right",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F",
    "Solo Channel", "Jump to pattern line 0", "Jump to pattern line 16", "Jump to pattern line 32",
    "Jump to pattern line 48",
    "Jump to track 0", "Jump to track 1", "Jump to track 2", "Jump to track 3", "Jump to track 4",
    "Jump to track 5", "Jump to track 6", "Jump to track 7", "Jump to track 8", "Jump to track 9",
    "Jump to track 10", "Jump to track 11", "Jump to track 12", "Jump to track 13",
    "Jump to track 14", "Jump to track 15",
    "Delete Note, Vol, Ins and Effect", "Delete Volume and Effect", "Delete Effect", "Insert line",
    "Delete previous line", "Record Pattern", "Adv. Edit",
    // 142..150
    "About", "Config", "Disk Op.", "Help  ", "Instr.Ed.", "Instr.Ed.Ext.", "Pattern", "Sample Ed.",
    "Main Screen",
    "Write Macro 0", "Write Macro 1", "Write Macro 2", "Write Macro 3", "Write Macro 4",
    "Write Macro 5", "Write Macro 6", "Write Macro 7", "Write Macro 8", "Write Macro 9",
    "Read Macro 0", "Read Macro 1", "Read Macro 2", "Read Macro 3", "Read Macro 4",
    "Read Macro 5", "Read Macro 6", "Read Macro 7", "Read Macro 8", "Read Macro 9",
    "Transpose Instr. Track Down", "Transpose Instr. Track Up", "Transpose Instr. Pattern Down",
    "Transpose Instr. Pattern Up", "Transpose Instr. Block Down", "Transpose Instr. Block Up",
    "Transpose Track Down", "Transpose Track Up", "Transpose Pattern Down", "Transpose Pattern Up",
    "Transpose Block Down", "Transpose Block Up",
    "Sample-Range All", "Sample-Show Range", "Sample-Zoom Out", "Sample-Cut", "Sample-Copy",
    "Sample-Paste", "Sample-Crop", "Scale Fade Vol in Track", "Scale Fade Vol in Pattern",
    "Scale Fade Vol in Block", "Octave Down", "Octave Up", "Play Pattern from current pos.",
    "Select instr.block 5", "Select instr.block 6", "Select instr.block 7", "Select instr.block 8",
    "Change Instr. Bank",
};

// The array takes its size from the list, so a name added or dropped stops the build here.
static_assert(std::size(kRawNames) == size_t(kCommandNameCount));

// The names shown padded to nine characters.
bool IsPadded(int index) { return (index >= 56 && index <= 113) || (index >= 142 && index <= 144); }

const std::array<std::string, kCommandNameCount>& Names() {
    static const std::array<std::string, kCommandNameCount> names = [] {
        std::array<std::string, kCommandNameCount> out;
        for (int i = 0; i < kCommandNameCount; ++i) {
            out[size_t(i)] = kRawNames[i];
            // The size test matters because resize also shortens: without it Cursor Right, index
            // 97, would be cut to nine characters. C0 becomes C0 and seven spaces.
            if (IsPadded(i) && out[size_t(i)].size() < kPaddedWidth) out[size_t(i)].resize(kPaddedWidth, ' ');
        }
        return out;
    }();
    return names;
}

// Reads four bytes, lowest first, so 2C 01 00 00 gives 300 on a machine of either byte order and
// at an unaligned address. The casts come before the shifts so that a top byte of 80 or more is
// not shifted into the sign of an int.
int32_t GetI32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

constexpr const char* kHtmlHead =
    "<html>\n<head>\n<title>Orvel Keyboard Config</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n";

std::string SingleHtml(const std::vector<Row>& rows) {
    std::string s = kHtmlHead;
    s += "</head>\n<body bgcolor=\"#FFFFFF\" text=\"#000000\">\n<table width=\"80%\" border=\"1\" align=\"center\">\n";
    for (const Row& r : rows) s += "  <tr>\n    <td>" + r.command + "</td>\n    <td>" + r.keys + "</td>\n  </tr>\n";
    s += "\n</table>\n</body>\n</html>";
    return s;
}

std::string ScriptRows(const std::vector<Row>& rows) {
    std::string s = "document.write(\"<table width=\\\"80%\\\" border=\\\"1\\\" align=\\\"center\\\">\")\n";
    for (const Row& r : rows) s += "WriteLine(\"" + r.command + "\", \"" + r.keys + "\")\n";
    s += "document.write(\"</table>\")\n";
    return s;
}

constexpr const char* kScriptCode =
    "function WriteLine(command, key) {\n\t\tdocument.write(\"<tr><td>\" +command+ \"</td><td>\" +key+ "
    "\"</td></tr>\")\n\t}";

std::string ScriptPage() {
    // The head loads Code.js and the body then loads keyb.js, whose calls need WriteLine to exist
    // already. The table appears where the second script tag stands, because document.write
    // inserts at that point.
    std::string s = kHtmlHead;
    s += "<script language=JavaScript src=Code.js></script>\n</head>\n\n<body bgcolor=\"#FFFFFF\" text=\"#000000\">\n"
         "<script language=JavaScript src=keyb.js></script>\n</body>\n</html>";
    return s;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

const std::string& CommandName(int index) {
    static const std::string kNone;
    return index >= 0 && index < kCommandNameCount ? Names()[size_t(index)] : kNone;
}

// 200 gives Change Instr. Bank, 201 gives 201 and -1 gives -1, so an unknown command still shows
// up as a row.
std::string CommandText(int32_t index) {
    if (index >= 0 && index < kCommandNameCount) return CommandName(index);
    return std::to_string(index);
}

std::string KeyText(int32_t key, bool ctrl, bool shift, bool alt) {
    std::string s = " ";
    if (ctrl) s += "Ctrl + ";
    if (shift) s += "Shift + ";
    if (alt) s += "Alt + ";
    if (key >= 0 && key < kKeyCodeCount) return s + KeyCodeName(uint32_t(key));
    return s + std::to_string(key);
}

bool ParseKeyFile(const std::vector<uint8_t>& bytes, std::vector<Row>* rows) {
    rows->clear();
    if (bytes.size() < kHeaderSize) return false;
    const int32_t count = GetI32(bytes.data() + 4);
    // Dividing the space left avoids a product that could overflow, and keeps the loop's reads
    // inside the buffer. With 34 bytes, 26 follow the header and allow two records; a count of 3
    // is refused. Bytes after the counted records are ignored.
    if (count < 0 || size_t(count) > (bytes.size() - kHeaderSize) / kRecordSize) return false;
    rows->reserve(size_t(count));
    const uint8_t* p = bytes.data() + kHeaderSize;
    for (int32_t i = 0; i < count; ++i, p += kRecordSize)
        rows->push_back({CommandText(GetI32(p)), KeyText(GetI32(p + 4), p[8] != 0, p[9] != 0, p[10] != 0)});
    return true;
}

bool LoadKeyFile(const std::string& folder, std::vector<Row>* rows) {
    rows->clear();
    const std::string path = plat::ResolveCaseInsensitive(folder.empty() ? kKeyFileName : folder + "/" + kKeyFileName);
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    // Some systems let fopen open a directory for reading, hence the second test.
    if (!f || plat::IsDirectory(path)) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Checked after each chunk, so a huge source is dropped less than one chunk past the
        // limit; exactly 1048576 bytes are still accepted.
        if (bytes.size() > size_t(kMaxFileSize)) return false;
    }
    // fread returns 0 at the end and on an error alike; without this test a half-read file would
    // go to the parser.
    if (std::ferror(f.get())) return false;
    return ParseKeyFile(bytes, rows);
}

// Line steps move scroll and selection together: from 5, LineUp gives 4 for both. Page steps keep
// the scroll position and select a line eight away from it, so PageDown at 5 selects 13 and PageUp
// at 5 selects -3, which is no line.
ListStep StepLists(ScrollAction action, int pos, int trackPos) {
    switch (action) {
    case ScrollAction::LineUp:
        if (pos > 0) return {true, pos - 1, pos - 1};
        break;
    case ScrollAction::LineDown:
        // The test looks at the position before the step: 200 still moves to 201, and 201 is
        // refused.
        if (pos <= kLastStepPosition) return {true, pos + 1, pos + 1};
        break;
    case ScrollAction::PageUp:
        if (pos > 0) return {true, pos, pos - kPageLines};
        break;
    case ScrollAction::PageDown:
        if (pos <= kLastStepPosition) return {true, pos, pos + kPageLines};
        break;
    case ScrollAction::ThumbTrack:
        return {true, trackPos, trackPos};
    }
    return {};
}

std::vector<ExportFile> ExportFiles(ExportChoice choice, const std::vector<Row>& rows) {
    switch (choice) {
    case ExportChoice::SingleHtml: return {{"keyb.html", SingleHtml(rows)}};
    case ExportChoice::Javascript:
        // The page comes last, so a failure on either script stops the export before the page is
        // written.
        return {{"keyb.js", ScriptRows(rows)}, {"Code.js", kScriptCode}, {"keyb.html", ScriptPage()}};
    case ExportChoice::Cancel: break;
    }
    return {};
}

ExportResult WriteExport(const std::string& folder, ExportChoice choice, const std::vector<Row>& rows) {
    // Cancel yields an empty file list, which would otherwise run through the loop and count as
    // Done.
    if (choice == ExportChoice::Cancel) return ExportResult::Cancelled;
    for (const ExportFile& file : ExportFiles(choice, rows)) {
        const std::string path = folder.empty() ? file.name : folder + "/" + file.name;
        std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "w"));
        if (!f) return ExportResult::CantOpen;
        const bool written = std::fwrite(file.text.data(), 1, file.text.size(), f.get()) == file.text.size();
        // Closing flushes buffered data, so a full disk may show up here and not in fwrite.
        // release gives up ownership so the file is closed once, and fclose stands first so that a
        // short write still closes it.
        if (std::fclose(f.release()) != 0 || !written) return ExportResult::CantOpen;
    }
    return ExportResult::Done;
}

}  // namespace keyviewer
