#pragma once
// What the key viewer shows and writes, without any display: the rows of a
// key-binding file, the stepping of its two lists, and the HTML exports.
#include <cstdint>
#include <string>
#include <vector>

namespace keyviewer {

constexpr int kCommandNameCount = 201;
// The lists step line by line up to here (the last named command).
constexpr int kLastStepPosition = kCommandNameCount - 1;
constexpr int kPageLines = 8;
constexpr const char* kKeyFileName = "keyb.cfg";
constexpr const char* kCantOpen = "Can't open file.";

// The viewer's own command name of index 0..200, padded as the lists show it.
const std::string& CommandName(int index);

struct Row {
    std::string command;
    std::string keys;
};

// Left text: the command's name below 201, else its index in decimal.
std::string CommandText(int32_t index);
// Right text: " ", then "Ctrl + ", "Shift + ", "Alt + " as set, then the key's name
// (a code outside 0..99 in decimal).
std::string KeyText(int32_t key, bool ctrl, bool shift, bool alt);

// The rows of a key file's bytes; false (and no rows) when the file is shorter
// than its header or its record count says.
bool ParseKeyFile(const std::vector<uint8_t>& bytes, std::vector<Row>* rows);
// "keyb.cfg" of folder (any case of the name); false when missing or damaged.
bool LoadKeyFile(const std::string& folder, std::vector<Row>* rows);

enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, ThumbTrack };

// What one scroll request of the command list does to both lists: the new
// scroll position and the line both select (outside the rows: no line).
struct ListStep {
    bool acts = false;
    int scroll = 0;
    int select = 0;
};

// pos: the command list's scroll position (its first shown line, from 0);
// trackPos: where the thumb is dragged (ThumbTrack only).
ListStep StepLists(ScrollAction action, int pos, int trackPos = 0);

enum class ExportChoice { SingleHtml, Javascript, Cancel };

struct ExportFile {
    std::string name;
    std::string text;
};

// The files of an export, in the order they are written (none for Cancel).
std::vector<ExportFile> ExportFiles(ExportChoice choice, const std::vector<Row>& rows);

enum class ExportResult { Done, Cancelled, CantOpen };

// Writes the export's files into folder, stopping at the first that cannot be written.
ExportResult WriteExport(const std::string& folder, ExportChoice choice, const std::vector<Row>& rows);

}  // namespace keyviewer
