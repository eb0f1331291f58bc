// The layout of every screen background: where it lies, how large it is, and
// the regions whose captions and lit looks are part of its pictures. Screens
// fill in their own regions here; the skin generator draws from the same table.
//
// Region coordinates are relative to the screen's origin. Button regions are
// 8 x characters + 8 wide and 16 high, text regions 8 x characters + 9 wide and
// 20 high, the sizes the widget calls give them.
#include "app/gui/ScreenLayout.h"

#include "app/gui/SkinBitmapTable.h"

namespace {

using K = RegionKind;

// Width of a text region for a caption of that many characters: TextW(8) is 8 * 8 + 9 = 73. It is
// one pixel more than ButtonW gives for the same count, so the two cannot be swapped.
constexpr int16_t TextW(int chars) { return int16_t(8 * chars + 9); }
// ButtonW(10) is 88, the full width of a transport or menu column, and ButtonW(1) is 16, which
// makes the scroll arrows square.
constexpr int16_t ButtonW(int chars) { return int16_t(8 * chars + 8); }

// The top panels end at y = 248; the editor area runs from there to the bottom.
constexpr int16_t kTopH = 248;
constexpr int16_t kEditY = 248;
constexpr int16_t kEditH = 600 - 248;

// ---- top panels -----------------------------------------------------------

const LayoutRegion kInfoChan[] = {
    {0, 0, 343, kTopH, K::Panel, ""},
};

// Transport column: rows of 88 x 16 at y = 22 + 17 k; two narrow buttons in row 12.
#define ROW(k) int16_t(22 + 17 * (k))
// The pitch of 17 leaves one free line between buttons 16 high. ROW(12) is 226, so the last row
// ends at 242, inside the 248 lines of the panel. The narrow pair there covers x 0 to 40 and 44 to
// 84 of the 88 pixels.
const LayoutRegion kOpLeft[] = {
    {0, 3, 88, 16, K::Label, "Screens"},
    {0, ROW(0), ButtonW(10), 16, K::Toggle, "About"},
    {0, ROW(1), ButtonW(10), 16, K::Toggle, "Game"},
    {0, ROW(2), ButtonW(10), 16, K::Toggle, "Visuals"},
    {0, ROW(3), ButtonW(10), 16, K::Toggle, "Song Info"},
    {0, ROW(4), ButtonW(10), 16, K::Button, "Zap"},
    {0, ROW(5), ButtonW(10), 16, K::Toggle, "Effects"},
    {0, ROW(6), ButtonW(10), 16, K::Toggle, "Instr Ext"},
    {0, ROW(7), ButtonW(10), 16, K::Toggle, "Filter"},
    {0, ROW(8), ButtonW(10), 16, K::Toggle, "Adv. Edit"},
    {0, ROW(9), ButtonW(10), 16, K::Toggle, "Mixer"},
    {0, ROW(10), ButtonW(10), 16, K::Toggle, "Track Ed"},
    {0, ROW(11), ButtonW(10), 16, K::Button, ""},
    {0, ROW(12), ButtonW(4), 16, K::Button, "+Ch"},
    {44, ROW(12), ButtonW(4), 16, K::Button, "-Ch"},
};

// Uses the same row grid as kOpLeft, so ROW has to stay defined until after this table. x is 0
// here too, because the column's place in the frame (x = 431) comes from its row in kLayouts.
const LayoutRegion kOpRight[] = {
    {0, 3, 88, 16, K::Label, "Tracker"},
    {0, ROW(0), ButtonW(10), 16, K::Button, "Play"},
    {0, ROW(1), ButtonW(10), 16, K::Button, "Play Pat"},
    {0, ROW(2), ButtonW(10), 16, K::Button, "Stop"},
    {0, ROW(3), ButtonW(10), 16, K::Button, "Rec Song"},
    {0, ROW(4), ButtonW(10), 16, K::Button, "Rec Pat"},
    {0, ROW(5), ButtonW(10), 16, K::Button, "Disk Op"},
    {0, ROW(6), ButtonW(10), 16, K::Toggle, "Instr Ed"},
    {0, ROW(7), ButtonW(10), 16, K::Toggle, "Sample Ed"},
    {0, ROW(8), ButtonW(10), 16, K::Toggle, "Synths"},
    {0, ROW(9), ButtonW(10), 16, K::Button, "Config"},
    {0, ROW(10), ButtonW(10), 16, K::Button, "Help"},
    {0, ROW(11), ButtonW(10), 16, K::Toggle, "CPU"},
    {0, ROW(12), ButtonW(10), 16, K::Button, "Quit"},
};
#undef ROW

// One panel over the whole area. Its 281 x 248 repeats the size in the InsList row of kLayouts, so
// the two have to change together.
const LayoutRegion kInsList[] = {
    {0, 0, 281, kTopH, K::Panel, ""},
};

// The buttons step by 23 lines, which leaves 3 free between them. The widest, TextW(8) at x = 85,
// ends at 158 and stays clear of the panel, which runs from 208 to 504 within the 519 pixels of
// the screen.
const LayoutRegion kDiskOp[] = {
    {85, 4, TextW(6), 20, K::Button, "Save"},
    {85, 27, TextW(7), 20, K::Button, "Delete"},
    {85, 50, TextW(8), 20, K::Button, "Make Dir"},
    {85, 73, TextW(6), 20, K::Button, "Load"},
    {85, 96, TextW(6), 20, K::Button, "Exit"},
    {208, 4, 296, 240, K::Panel, ""},
};

// Both buttons end at x = 718 + 73 = 791, and the lower one at y = 243, inside the 800 x 248
// screen.
const LayoutRegion kConfig[] = {
    {718, 198, TextW(8), 20, K::Button, "Save"},
    {718, 223, TextW(8), 20, K::Button, "Exit"},
};

// Tunnel picture at (84, 70); the wave bars and the scroller run over the
// panel below and across it.
const LayoutRegion kAbout[] = {
    {84, 30, 342, 20, K::Label, "Rivuved music tracker"},
    {84, 70, 342, 104, K::Panel, ""},
    {368, 224, TextW(6), 20, K::Button, "Exit"},
};

// Ends at x = 355 + 57 = 412 and y = 245, inside the 431 x 248 that this screen shares with the
// menu column on its right.
const LayoutRegion kCpuScan[] = {
    {355, 225, TextW(6), 20, K::Button, "Exit"},
};

// Help text at (170, 5) downwards, 74 columns; scroll bar on the right.
const LayoutRegion kHelp[] = {
    {5, 6, 150, 16, K::Label, "Help"},
    {5, 29, ButtonW(1), 16, K::Toggle, ""},
    {24, 29, 120, 16, K::Label, "Effects"},
    {166, 2, 612, 244, K::Panel, ""},
    {782, 4, ButtonW(1), 16, K::Button, "^"},
    {782, 20, 16, 209, K::ScrollBar, ""},
    {782, 230, ButtonW(1), 16, K::Button, "v"},
    {5, 223, TextW(8), 20, K::Button, "Exit"},
};

// The right edge is 442 + 73 = 515, four pixels short of the instrument list, which starts at x =
// 519.
const LayoutRegion kAdvEdit[] = {
    {442, 223, TextW(8), 20, K::Button, "Exit"},
};

// Title at (80, 30), counts at x 80, comments at (355, 21) downwards.
const LayoutRegion kSongInfo[] = {
    {6, 6, 150, 16, K::Label, "Song information"},
    {6, 27, 70, 18, K::Label, "Title"},
    {76, 26, 270, 20, K::TextField, ""},
    {6, 119, 70, 17, K::Label, "Channels"},
    {76, 119, 36, 17, K::TextField, ""},
    {6, 137, 70, 17, K::Label, "Instrs"},
    {76, 137, 36, 17, K::TextField, ""},
    {6, 155, 70, 17, K::Label, "Samples"},
    {76, 155, 36, 17, K::TextField, ""},
    {6, 174, 70, 17, K::Label, "Effects"},
    {76, 174, 36, 17, K::TextField, ""},
    {76, 193, 36, 17, K::TextField, ""},
    {351, 2, 150, 16, K::Label, "Comments"},
    {351, 18, 428, 228, K::Panel, ""},
    {782, 19, ButtonW(1), 16, K::Button, "^"},
    {782, 35, 16, 194, K::ScrollBar, ""},
    {782, 230, ButtonW(1), 16, K::Button, "v"},
    {6, 223, TextW(8), 20, K::Button, "Exit"},
};

// The 320 x 240 panel ends at x = 330, left of both buttons. "Exit" ends at 356 + 73 = 429, two
// pixels before the menu column at 431, so a wider button would run into it.
const LayoutRegion kFunVis[] = {
    {10, 4, 320, 240, K::Panel, ""},
    {343, 25, TextW(9), 20, K::Button, "Load"},
    {356, 225, TextW(8), 20, K::Button, "Exit"},
};

// The right column steps by 22 lines and the left pair by 25, arranged so that "Reset" and "Exit"
// share the bottom line y = 223.
const LayoutRegion kFunGame[] = {
    {15, 198, TextW(8), 20, K::Toggle, "Play"},
    {15, 223, TextW(8), 20, K::Button, "Reset"},
    {718, 157, TextW(8), 20, K::Button, "Load"},
    {718, 179, TextW(8), 20, K::Button, "About"},
    {718, 201, TextW(8), 20, K::Button, "Help"},
    {718, 223, TextW(8), 20, K::Button, "Exit"},
};

// Console: no screen shows it yet.
const LayoutRegion kConsole[] = {
    {0, 0, 800, kTopH, K::Panel, ""},
};

// ---- editor area (origin (0, 248) unless said) ----------------------------

const LayoutRegion kPattern[] = {
    {0, 0, 800, kEditH, K::Panel, ""},
};

const LayoutRegion kInstrEd[] = {
    {736, 160, TextW(6), 20, K::Button, "Exit"},
};

// The upper two buttons touch without a gap (267 + 20 = 287), and their right edge, 750 + 49 =
// 799, leaves one pixel of the frame.
const LayoutRegion kSampleEd[] = {
    {750, 267, TextW(5), 20, K::Button, "Conv."},
    {750, 287, TextW(5), 20, K::Button, "ConvW"},
    {725, 328, TextW(8), 20, K::Button, "Exit"},
};

// Ends at x = 798 and y = 348, just inside the 800 x 352 editor area.
const LayoutRegion kInstrFlt[] = {
    {725, 328, TextW(8), 20, K::Button, "Exit"},
};

// "Exit" sits one line higher than in kInstrFlt and kSampleEd (327 against 328), so the position
// cannot be folded into one constant without moving a button.
const LayoutRegion kMultiFx[] = {
    {445, 38, TextW(8), 20, K::Button, "Delete"},
    {725, 327, TextW(8), 20, K::Button, "Exit"},
};

// Same "Exit" position as in kMultiFx.
const LayoutRegion kInsEExt[] = {
    {725, 327, TextW(8), 20, K::Button, "Exit"},
};

// A single panel filling the editor area; this table gives the screen no exit region.
const LayoutRegion kMixer[] = {
    {0, 0, 800, kEditH, K::Panel, ""},
};

// Track editor's right-hand panel, origin (542, 248).
const LayoutRegion kChanEd[] = {
    {183, 327, TextW(8), 20, K::Button, "Exit"},
};

// ---- dialogs and notices --------------------------------------------------

// Question box at (280, 200).
const LayoutRegion kDialog[] = {
    {4, 4, 232, 18, K::Label, "Question"},
    {48, 61, TextW(7), 20, K::Button, "Yes"},
    {145, 61, TextW(7), 20, K::Button, "No"},
};

// Clearing dialog at (280, 200).
const LayoutRegion kZap[] = {
    {4, 4, 248, 18, K::Label, "Clear what?"},
    {11, 50, TextW(8), 20, K::Button, "Song"},
    {94, 50, TextW(8), 20, K::Button, "Patterns"},
    {11, 73, TextW(8), 20, K::Button, "Instrs"},
    {94, 73, TextW(8), 20, K::Button, "Effects"},
    {176, 62, TextW(8), 20, K::Button, "Cancel"},
};

// Save dialog at (150, 150).
const LayoutRegion kSave[] = {
    {4, 3, 92, 14, K::Label, "Save as:"},
    {96, 1, 200, 18, K::TextField, ""},
    {5, 20, TextW(1), 20, K::Toggle, ""},
    {26, 20, 150, 20, K::Label, "Song file"},
    {5, 97, TextW(1), 20, K::Toggle, ""},
    {26, 97, 30, 20, K::Label, "WAV"},
    {26, 77, 150, 18, K::Label, "WAV render"},
    {5, 180, TextW(1), 20, K::Toggle, ""},
    {26, 180, 100, 20, K::Label, "XM"},
    {5, 200, TextW(1), 20, K::Toggle, ""},
    {26, 200, 100, 20, K::Label, "MOD"},
    {5, 220, TextW(1), 20, K::Toggle, ""},
    {26, 220, 100, 20, K::Label, "MIDI"},
    {200, 20, TextW(1), 20, K::Toggle, ""},
    {221, 20, 100, 20, K::Label, "Plain"},
    {430, 20, TextW(1), 20, K::Toggle, ""},
    {392, 20, 36, 20, K::Label, "Ogg"},
    {57, 97, TextW(3), 20, K::Toggle, "32"},
    {114, 97, TextW(3), 20, K::Toggle, "24"},
    {171, 97, TextW(3), 20, K::Toggle, "16"},
    {228, 97, TextW(3), 20, K::Toggle, "8"},
    {57, 120, 110, 20, K::Label, "Rate"},
    {237, 120, ButtonW(1), 16, K::Button, "+"},
    {255, 120, ButtonW(1), 16, K::Button, "-"},
    {290, 97, TextW(3), 23, K::Toggle, "Stm"},
    {306, 227, TextW(10), 20, K::Button, "Cancel"},
    {396, 227, TextW(10), 20, K::Button, "Save"},
};

// Load/save notice at (280, 280); the texts go at (6, 25) and (6, 40). It is
// the one background without a pressed twin (the id after it is another picture).
constexpr uint32_t kLoadingNoticeId = 55;
// The panel is as large as the notice itself, 252 x 60, so both text positions named above fall
// inside it.
const LayoutRegion kLoading[] = {
    {0, 0, 252, 60, K::Panel, ""},
};

// Element count at compile time. The argument must be the array itself: a pointer would compile
// too but give a wrong count.
#define N(a) (sizeof(a) / sizeof((a)[0]))
// Takes the count from the region array, so adding or removing a region needs no second edit in
// kLayouts.
#define L(name, id, x, y, w, h, regions) {name, id, x, y, w, h, regions, N(regions)}

// Origins are frame coordinates. The four default top panels tile the width: 0 + 343, 343 + 88,
// 431 + 88 and 519 + 281 = 800. A background's pressed twin has the next id, so apart from the
// loading notice each row occupies two ids (Pattern has 13 and 14). A new row must not reuse an id
// or a twin's id, because FindScreenLayout returns the first match.
const ScreenLayout kLayouts[] = {
    L("InfoChan", 1, 0, 0, 343, kTopH, kInfoChan),
    L("OpLeft", 3, 343, 0, 88, kTopH, kOpLeft),
    L("OpRight", 5, 431, 0, 88, kTopH, kOpRight),
    L("InsList", 7, 519, 0, 281, kTopH, kInsList),
    L("DiskOp", 9, 0, 0, 519, kTopH, kDiskOp),
    L("InstrEd", 11, 0, kEditY, 800, kEditH, kInstrEd),
    L("Pattern", 13, 0, kEditY, 800, kEditH, kPattern),
    L("Config", 15, 0, 0, 800, kTopH, kConfig),
    L("SampleEd", 17, 0, kEditY, 800, kEditH, kSampleEd),
    L("About", 19, 0, 0, 431, kTopH, kAbout),
    L("InstrFlt", 21, 0, kEditY, 800, kEditH, kInstrFlt),
    L("CPUScan", 23, 0, 0, 431, kTopH, kCpuScan),
    L("Dialog", 25, 280, 200, 240, 90, kDialog),
    L("Help", 27, 0, 0, 800, kTopH, kHelp),
    L("AdvEdit", 29, 0, 0, 519, kTopH, kAdvEdit),
    L("SongInfo", 31, 0, 0, 800, kTopH, kSongInfo),
    L("FunVis", 33, 0, 0, 431, kTopH, kFunVis),
    L("MultiFX", 35, 0, kEditY, 800, kEditH, kMultiFx),
    L("InsEExt", 37, 0, kEditY, 800, kEditH, kInsEExt),
    L("FunGame", 39, 0, 0, 800, kTopH, kFunGame),
    L("Mixer", 41, 0, kEditY, 800, kEditH, kMixer),
    L("Zap", 48, 280, 200, 256, 100, kZap),
    L("Loading", 55, 280, 280, 252, 60, kLoading),
    L("ChanEd", 60, 542, kEditY, 258, kEditH, kChanEd),
    L("Save", 64, 150, 150, 500, 252, kSave),
    L("Console", 387, 0, 0, 800, kTopH, kConsole),
};
#undef L
#undef N

// Gives the layouts as a list of pointers into kLayouts, in the same order. count is written
// without a check and must not be null.
const ScreenLayout* const* Table(size_t* count) {
    // The initialiser runs once, on the first call; later calls return the same list.
    static const ScreenLayout* const* table = [] {
        // Static, because its address leaves the lambda and callers keep using it. The size
        // follows kLayouts, so the loop fills every entry.
        static const ScreenLayout* list[sizeof(kLayouts) / sizeof(kLayouts[0])];
        for (size_t i = 0; i < sizeof(kLayouts) / sizeof(kLayouts[0]); ++i) list[i] = &kLayouts[i];
        return list;
    }();
    *count = sizeof(kLayouts) / sizeof(kLayouts[0]);
    return table;
}

}  // namespace

// count may be null here: the number goes through a local first, since Table needs a valid
// pointer. The returned list stays owned by this module and must not be freed.
const ScreenLayout* const* GetScreenLayouts(size_t* count) {
    size_t n = 0;
    const ScreenLayout* const* t = Table(&n);
    if (count) *count = n;
    return t;
}

bool HasPressedTwin(const ScreenLayout& layout) { return layout.backgroundId != kLoadingNoticeId; }

// Finds a layout by the id of its background or of its pressed twin: 13 and 14 both give Pattern.
// 55 gives the loading notice, but 56 gives null, because that notice has no twin.
const ScreenLayout* FindScreenLayout(uint32_t backgroundId) {
    size_t n = 0;
    const ScreenLayout* const* t = Table(&n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t id = t[i]->backgroundId;
        if (backgroundId == id || (backgroundId == id + 1 && HasPressedTwin(*t[i]))) return t[i];
    }
    // Also the result for id 0, which no row or twin uses.
    return nullptr;
}
