#include "app/diskop/DiskOpScreen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/shell/AppGlobals.h"
#include "app/video/Font.h"
#include "app/video/Video.h"

namespace {

constexpr int kKindButtons = 9;
constexpr int kKindOfButton[kKindButtons] = {0, 1, 2, 3, 4, 5, 6, 7, 10};
constexpr int kListTop = 7;
constexpr int kListRowHeight = 14;
constexpr int kListBottom = 243;
constexpr uint32_t kPressedBitmap = 10;

enum RowAction : uint8_t { kRowNone, kRowFolder, kRowFile };
RowAction g_rowAction[kDiskOpRows];
std::string g_rowName[kDiskOpRows];

char g_disabled[] = "DISABLED";
uint32_t g_folderScroll = 0;

int FolderUpCallback(WidgetParams*) {
    DiskOp().FolderUp();
    return 0;
}
int AllFilesCallback(WidgetParams*) {
    DiskOp().ToggleAllFiles();
    return 0;
}
int SelectDriveCallback(WidgetParams* p) {
    if (p) DiskOp().SelectDrive(int(p->data0));
    return 0;
}
int ScrollUpCallback(WidgetParams*) {
    DiskOp().ScrollUp();
    return 0;
}
int ScrollDownCallback(WidgetParams*) {
    DiskOp().ScrollDown();
    return 0;
}
int ScrollBarCallback(WidgetParams* p) {
    DiskOpBrowser& b = DiskOp();
    const size_t n = b.EntryCount();
    if (p && n > size_t(kDiskOpRows)) b.position = uint32_t(float(n - kDiskOpRows) * p->fracY);
    b.ClampPosition();
    return 0;
}
int NoAction(WidgetParams*) { return 0; }

WidgetCallback SaveCallbackOf(int kind) {
    switch (kind) {
    case kDiskOpModules: return OpenSaveDialog;
    case kDiskOpInstruments: return SaveInstrumentAs;
    case kDiskOpSamples: return SaveSampleAs;
    default: return nullptr;
    }
}

// The file-name field of the kind, or null.
char* NameFieldOf(int kind) {
    if (!m_pMain) return nullptr;
    switch (kind) {
    case kDiskOpModules: return m_pMain->songFileName;
    case kDiskOpInstruments: return m_pMain->instrumentFileName;
    case kDiskOpSamples: return m_pMain->sampleFileName;
    default: return nullptr;
    }
}

void RunRow(int row) {
    if (row < 0 || row >= kDiskOpRows) return;
    const std::string name = g_rowName[row];
    if (g_rowAction[row] == kRowFolder) DiskOp().EnterFolder(name);
    else if (g_rowAction[row] == kRowFile) DiskOpPickFile(name.c_str());
}

int RowAt(int y) {
    if (y < kListTop) return -1;
    const int row = (y - kListTop) / kListRowHeight;
    return row < kDiskOpRows && g_rowAction[row] != kRowNone ? row : -1;
}

void ScrollWhileHeld(int y) {
    if (y <= 6) DiskOp().ScrollUp();
    else if (y >= kListBottom) DiskOp().ScrollDown();
}

}  // namespace

int DiskOpRowCallback(WidgetParams* p) {
    if (!p) return 0;
    DiskOpBrowser& b = DiskOp();
    const int y = p->regionTop + p->relY;
    if (p->released) {
        const int row = b.hoveredRow;
        b.hoveredRow = -1;
        RunRow(row);
        return 0;
    }
    b.hoveredRow = RowAt(y);
    ScrollWhileHeld(y);
    return 0;
}

int DiskOpRowDrag(WidgetParams*, int, int y, int[4]) {
    DiskOp().hoveredRow = -1;
    ScrollWhileHeld(y);
    return 0;
}

void GDiskOpBrowserScreen::FirstStart() { DiskOpFirstStart(); }

void GDiskOpBrowserScreen::DrawBackground() {
    originX = 0;
    originY = 0;
    pressedBitmap = int32_t(GetSkinBitmap(kPressedBitmap, false));
    if (!m_pVideo) return;
    m_pVideo->DrawSurface(0, 0, int(GetSkinBitmap(BackgroundId(), false)));
    const int row = DiskOp().hoveredRow;
    if (row >= 0 && row < kDiskOpRows)
        m_pVideo->DrawSurfaceArea(208, kListTop + kListRowHeight * row, 0, 0, 290, kListRowHeight, pressedBitmap, false);
}

void GDiskOpBrowserScreen::Update() {
    DiskOpBrowser& b = DiskOp();
    GWidgets& w = Widgets();
    GFont& font = GetFont(FontId::Std);
    const SkinColours& colours = GetSkinColours();
    const int pressed = pressedBitmap;

    // 1. Kinds.
    static WidgetParams kindParams[kKindButtons];
    for (int i = 0; i < kKindButtons; ++i) {
        WidgetParams& p = kindParams[i];
        p.data0 = uint32_t(kKindOfButton[i]);
        p.flags = kEventRelease;
        const int y = 21 + 18 * i;
        if (b.kind == kKindOfButton[i]) w.AddButton(4, y, 8, "", SetDiskOpKind, 0, &p, 0, 0, pressed, 0);
        else w.AddButtonRegion(4, y, 8, "", SetDiskOpKind, 0, &p, 0, 0, pressed, 0);
    }
    // 2. Save, Delete, Make Dir, Load, Exit.
    static WidgetParams textParams[5];
    const struct { int y; int w; WidgetCallback cb; } texts[5] = {
        {4, 6, SaveCallbackOf(b.kind)}, {27, 7, nullptr}, {50, 8, nullptr}, {73, 6, NoAction}, {96, 6, ToggleDiskOp},
    };
    for (int i = 0; i < 5; ++i) {
        textParams[i].flags = kEventRelease;
        w.AddTextRegion(85, texts[i].y, texts[i].w, "", texts[i].cb, 0, &textParams[i], 0, 0, pressed);
    }
    // 3. Folder up and all files.
    static WidgetParams upParams, allParams;
    upParams.flags = allParams.flags = kEventRelease;
    w.AddTextRegion(166, 6, 3, "", FolderUpCallback, 0, &upParams, 0, 0, pressed);
    w.AddTextRegion(166, 29, 3, "", AllFilesCallback, 0, &allParams, 0, 0, pressed);
    font.DrawText(171, 9, "../");
    font.DrawText(171, 32, b.allFiles ? "all" : "*.*");
    // 4. Drives: the root and the home folder.
    static WidgetParams driveParams[kDiskOpDrives];
    static const char* const kDriveLabels[kDiskOpDrives] = {"/", "~"};
    for (int d = 0; d < kDiskOpDrives; ++d) {
        driveParams[d].data0 = uint32_t(d);
        driveParams[d].flags = kEventRelease;
        w.AddTextRegion(166, 52 + 23 * d, 3, "", SelectDriveCallback, 0, &driveParams[d], 0, 0, pressed);
        font.DrawText(171, 55 + 23 * d, kDriveLabels[d]);
    }
    // 5.
    if (b.NeedsRebuild() || b.loadNow) DiskOpLoad();
    // 6.
    char folder[512];
    std::snprintf(folder, sizeof folder, "%s", b.listedFolder.c_str());
    font.DrawScrollingText(6, 201, &g_folderScroll, 24, folder);
    static WidgetParams fieldParams;
    const bool registering = w.Mode() == 0;
    if (char* field = NameFieldOf(b.kind)) {
        font.DrawTextClipped(6, 229, 24, field, 0);
        if (registering) w.AddTextField(6, 229, 206, 244, field, 0, &fieldParams);
    } else {
        font.DrawTextClipped(6, 229, 24, g_disabled, 0);
    }
    // 7.
    for (RowAction& a : g_rowAction) a = kRowNone;
    if (!b.listReady) return;
    // 8.
    b.ClampPosition();
    const size_t n = b.EntryCount();
    const int shown = n < size_t(kDiskOpRows) ? int(n) : kDiskOpRows;
    entryCount = int(n);
    firstEntry = int(b.position);
    // 9.
    static WidgetParams minusParams, plusParams, barParams, rowParams;
    minusParams.flags = plusParams.flags = kEventRelease;
    if (registering) {
        w.AddRegion(499, 3, 515, 17, ScrollUpCallback, nullptr, &minusParams);
        w.AddRegion(499, 225, 515, 241, ScrollDownCallback, nullptr, &plusParams);
    }
    barParams.flags = kEventLeftPress | kEventLeftHeld;
    barParams.repeatDelay = 0;
    const int steps = n > 16 ? int(n - 16) : 1;
    w.AddScrollBar(500, 19, 515, 225, steps, 0, int(b.position), ScrollBarCallback, 0, &barParams, -1, 0, 0,
                   0xFFFFFFFFu);
    rowParams.flags = kEventLeftPress | kEventLeftHeld | kEventRelease;
    rowParams.repeatDelay = 0;
    rowParams.bitmap = kNoPressedBitmap;
    if (registering) w.AddRegion(206, 1, 495, kListBottom, DiskOpRowCallback, DiskOpRowDrag, &rowParams);
    // 10.
    for (int i = 0; i < shown; ++i) {
        const size_t r = b.position + size_t(i);
        const DiskOpEntry* e = b.Entry(r);
        if (!e) break;
        char name[32];
        std::snprintf(name, sizeof name, "%.24s", e->name.c_str());
        const int y = 6 + kListRowHeight * i;
        g_rowName[i] = e->name;
        if (b.IsDirRow(r)) {
            g_rowAction[i] = kRowFolder;
            font.DrawTextClipped(211, y, 24, name, colours.fontColour1);
            char dir[] = "     <DIR>";
            font.DrawTextClipped(411, y, 10, dir, colours.fontColour1);
        } else {
            g_rowAction[i] = kRowFile;
            font.DrawTextClipped(211, y, 24, name, 0);
            char size[16];
            std::snprintf(size, sizeof size, "%10u", e->size);
            font.DrawTextClipped(411, y, 10, size, 0);
        }
    }
}
