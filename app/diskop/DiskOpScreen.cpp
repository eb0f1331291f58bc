/*
 * Draws the disk screen, registers its buttons, name field and list, and hands what the user does
 * to the browser. Update lays out the controls, has the list built when that is due, then draws
 * the rows and notes for each what a click on it means. Presses and holds on the list set
 * hoveredRow, which DrawBackground shows as a lit strip; the release runs that row through the
 * notes Update made. DrawBackground also sets the origin and the pressed picture that Update uses,
 * so it has to run first.
 */
#include "app/diskop/DiskOpScreen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/GuiLinks.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "layouts/DiskOpLayout.h"

namespace {

constexpr int kKindButtons = 9;
// Button and kind numbers part at the end, so the table is needed: button 8 stands for kind 10.
constexpr int kKindOfButton[kKindButtons] = {kDiskOpModules, kDiskOpInstruments, kDiskOpSamples, kDiskOpSynths,
                                             kDiskOpEffects, kDiskOpVisuals,     kDiskOpGames,   kDiskOpSkins,
                                             kDiskOpOther};
static_assert(size_t(DiskOpRegion::OtherPlugins) - size_t(DiskOpRegion::Modules) == kKindButtons - 1,
              "one kind button region per kind, in order");
constexpr int kListTop = 7;
constexpr int kListRowHeight = 14;
// The 17 rows of 14 pixels cover y 7 to 244, so the zone that scrolls down begins inside the last
// row: 243 and 244 still belong to row 16.
constexpr int kListBottom = 243;
constexpr int kRowInset = 2;   // the pressed row strip inside the list's frame
constexpr int kNameChars = 24;

const LayoutRegion& Region(DiskOpRegion region) { return RegionAt(kDiskOpLayout, region); }
const LayoutRegion& KindRegion(int button) { return kDiskOpRegions[size_t(DiskOpRegion::Modules) + size_t(button)]; }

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
    // No stale flag is needed: NeedsRebuild sees that allFiles differs from lastAllFiles. Two
    // toggles before the next Update cancel out.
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
    // With 37 entries there are 20 rows to scroll, so a fracY of 0.5 gives position 10. For a list
    // that fits, ClampPosition alone brings position to 0.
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
    GMain* const editor = DiskOpEditor();
    if (!editor) return nullptr;
    switch (kind) {
    case kDiskOpModules: return editor->songFileName;
    case kDiskOpInstruments: return editor->instrumentFileName;
    case kDiskOpSamples: return editor->sampleFileName;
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
    // Tested before dividing, since integer division rounds toward zero: y 0 would give -7 / 14 =
    // 0 and hit the first row. For y 35, (35 - 7) / 14 is row 2.
    if (y < kListTop) return -1;
    const int row = (y - kListTop) / kListRowHeight;
    // Places below the last entry hold kRowNone and count as no row.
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
        // The row run is the one noted by the last press or hold, not one looked up from the
        // release position. It is cleared before the action, so no strip stays lit.
        b.hoveredRow = -1;
        RunRow(row);
        return 0;
    }
    b.hoveredRow = RowAt(y);
    ScrollWhileHeld(y);
    return 0;
}

int DiskOpRowDrag(WidgetParams*, int, int y, int[4]) {
    // A release after this runs nothing unless a press or hold has noted a row again; the drag can
    // still scroll the list.
    DiskOp().hoveredRow = -1;
    ScrollWhileHeld(y);
    return 0;
}

void GDiskOpBrowserScreen::FirstStart() { DiskOpFirstStart(); }

void GDiskOpBrowserScreen::ScrollDown() { DiskOp().ScrollDown(); }

void GDiskOpBrowserScreen::ScrollUp() { DiskOp().ScrollUp(); }

void GDiskOpBrowserScreen::DrawBackground() {
    GVideo* const video = Shell().Video();
    originX = kDiskOpLayout.originX;
    originY = kDiskOpLayout.originY;
    // Set before the return for a missing video, because Update uses the origin and this picture
    // either way.
    pressedBitmap = int32_t(GetSkinBitmap(kBgDiskOp + 1, false));
    if (!video) return;
    video->DrawSurface(originX, originY, int(GetSkinBitmap(kBgDiskOp, false)));
    const int row = DiskOp().hoveredRow;
    const LayoutRegion& list = Region(DiskOpRegion::List);
    // Row 2 gets its strip at 7 + 14 * 2 = 35, the same y at which RowAt starts to find it.
    if (row >= 0 && row < kDiskOpRows)
        video->DrawSurfaceArea(list.x + kRowInset, kListTop + kListRowHeight * row, originX, originY,
                               list.w - 2 * kRowInset, kListRowHeight, pressedBitmap, false);
}

void GDiskOpBrowserScreen::Update() {
    DiskOpBrowser& b = DiskOp();
    GWidgets& w = Widgets();
    GFont& font = GetFont(FontId::Std);
    const SkinColours& colours = GetSkinColours();
    const bool registering = w.Mode() == 0;

    // Kind buttons: the current kind's is drawn lit.
    static WidgetParams kindParams[kKindButtons];
    // The params are static, so the addresses handed out stay valid after Update returns; data0
    // tells the shared callback which kind was chosen.
    for (int i = 0; i < kKindButtons; ++i) {
        WidgetParams& p = kindParams[i];
        p.data0 = uint32_t(kKindOfButton[i]);
        p.flags = kEventRelease;
        AddLayoutRegion(KindRegion(i), SetDiskOpKind, &p, b.kind == kKindOfButton[i]);
    }
    // Save (by kind), Delete, Make Dir, Load and Exit.
    static WidgetParams textParams[5];
    // Filled anew on each call because Save's callback follows the kind; it is null for all but
    // modules, instruments and samples.
    const struct { DiskOpRegion region; WidgetCallback cb; } texts[5] = {
        {DiskOpRegion::Save, SaveCallbackOf(b.kind)}, {DiskOpRegion::Delete, nullptr},
        {DiskOpRegion::MakeDir, nullptr}, {DiskOpRegion::Load, NoAction}, {DiskOpRegion::Exit, ToggleDiskOp},
    };
    for (int i = 0; i < 5; ++i) {
        textParams[i].flags = kEventRelease;
        AddLayoutRegion(Region(texts[i].region), texts[i].cb, &textParams[i]);
    }
    // Folder up and all files; their labels are drawn here, not in the picture.
    static WidgetParams upParams, allParams;
    upParams.flags = allParams.flags = kEventRelease;
    AddLayoutRegion(Region(DiskOpRegion::FolderUp), FolderUpCallback, &upParams);
    AddLayoutRegion(Region(DiskOpRegion::AllFiles), AllFilesCallback, &allParams);
    DrawButtonLabel(font, DiskOpRegion::FolderUp, "../");
    DrawButtonLabel(font, DiskOpRegion::AllFiles, b.allFiles ? "all" : "*.*");
    // Drives: the root and the home folder.
    static WidgetParams driveParams[kDiskOpDrives];
    static const DiskOpRegion kDriveRegions[kDiskOpDrives] = {DiskOpRegion::RootDrive, DiskOpRegion::HomeDrive};
    static const char* const kDriveLabels[kDiskOpDrives] = {"/", "~"};
    for (int d = 0; d < kDiskOpDrives; ++d) {
        driveParams[d].data0 = uint32_t(d);
        driveParams[d].flags = kEventRelease;
        AddLayoutRegion(Region(kDriveRegions[d]), SelectDriveCallback, &driveParams[d]);
        DrawButtonLabel(font, kDriveRegions[d], kDriveLabels[d]);
    }
    // Done before the folder name and the rows are drawn, so that they show the new list in this
    // same pass.
    if (b.NeedsRebuild() || b.loadNow) DiskOpLoad();
    // The listed folder and the file-name field of the kind.
    const LayoutRegion& folderRegion = Region(DiskOpRegion::FolderName);
    char folder[512];
    std::snprintf(folder, sizeof folder, "%s", b.listedFolder.c_str());
    font.DrawScrollingText(folderRegion.x + 2, folderRegion.y + 3, &g_folderScroll, kNameChars, folder);
    static WidgetParams fieldParams;
    const LayoutRegion& field = Region(DiskOpRegion::NameField);
    if (char* name = NameFieldOf(b.kind)) {
        font.DrawTextClipped(field.x, field.y, kNameChars, name, 0);
        if (registering) w.AddTextField(field.x, field.y, field.x + field.w, field.y + field.h, name, 0, &fieldParams);
    } else {
        font.DrawTextClipped(field.x, field.y, kNameChars, g_disabled, 0);
    }
    // Rows get their actions while they are drawn; none until a list is built.
    for (RowAction& a : g_rowAction) a = kRowNone;
    if (!b.listReady) return;
    b.ClampPosition();
    const size_t n = b.EntryCount();
    const int shown = n < size_t(kDiskOpRows) ? int(n) : kDiskOpRows;
    // Scroll buttons, the scroll bar, and the click region over the rows.
    static WidgetParams minusParams, plusParams, barParams, rowParams;
    minusParams.flags = plusParams.flags = kEventRelease;
    AddLayoutRegion(Region(DiskOpRegion::ScrollUp), ScrollUpCallback, &minusParams);
    AddLayoutRegion(Region(DiskOpRegion::ScrollDown), ScrollDownCallback, &plusParams);
    barParams.flags = kEventLeftPress | kEventLeftHeld;
    barParams.repeatDelay = 0;
    // One step per possible position: 20 entries give 4, for positions 0 to 3. Up to 17 entries
    // give a single step.
    const int steps = n > 16 ? int(n - 16) : 1;
    const LayoutRegion& bar = Region(DiskOpRegion::ScrollBar);
    // The thumb is the bar's piece of the pressed picture.
    w.AddScrollBar(bar.x, bar.y, bar.x + bar.w, bar.y + bar.h, steps, 0, int(b.position), ScrollBarCallback, 0,
                   &barParams, pressedBitmap, originX, originY, 0xFFFFFFFFu);
    // All three events are needed: press and hold note the row, the release runs it.
    rowParams.flags = kEventLeftPress | kEventLeftHeld | kEventRelease;
    rowParams.repeatDelay = 0;
    rowParams.bitmap = kNoPressedBitmap;
    const LayoutRegion& list = Region(DiskOpRegion::List);
    if (registering) w.AddRegion(list.x, list.y, list.x + list.w, list.y + list.h, DiskOpRowCallback, DiskOpRowDrag, &rowParams);
    // The rows: folders in the folder colour, files with their sizes.
    for (int i = 0; i < shown; ++i) {
        const size_t r = b.position + size_t(i);
        const DiskOpEntry* e = b.Entry(r);
        if (!e) break;
        char name[32];
        std::snprintf(name, sizeof name, "%.24s", e->name.c_str());
        // The text starts one pixel above the row's click area: row 3 is drawn at 48 and hit from
        // 49 to 62.
        const int y = 6 + kListRowHeight * i;
        // The whole name is kept for the click; the drawn one is cut to 24 bytes.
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
            // Ten places hold the largest size, 4294967295, and line the numbers up on the right.
            std::snprintf(size, sizeof size, "%10u", e->size);
            font.DrawTextClipped(411, y, 10, size, 0);
        }
    }
}

void GDiskOpBrowserScreen::DrawButtonLabel(GFont& font, DiskOpRegion region, const char* label) {
    const LayoutRegion& r = Region(region);
    // originX and originY are the values DrawBackground stored; 5 and 3 set the text in from the
    // button's corner.
    font.DrawText(originX + r.x + 5, originY + r.y + 3, label);
}
