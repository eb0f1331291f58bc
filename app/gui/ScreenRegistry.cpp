/*
 * Ties each screen id to its group, layout, background and fallback class in one constant table,
 * and creates screens from it. CreateEditorScreen looks up the row, asks the installed factory for
 * the screen and falls back to the row's own class when there is no factory or it returns null.
 * GScreenManager's constructor creates all its screens this way, so a factory has to be installed
 * before the manager exists to affect them. Compile-time checks keep the rows in slot order, which
 * lets lookups index the table directly.
 */
#include "app/gui/ScreenRegistry.h"

#include <iterator>
#include <new>

#include "app/gui/EditorScreens.h"
#include "app/gui/ScreenManager.h"
#include "layouts/AboutLayout.h"
#include "layouts/AdvEditLayout.h"
#include "layouts/ChanEdLayout.h"
#include "layouts/ConfigLayout.h"
#include "layouts/CpuScanLayout.h"
#include "layouts/DiskOpLayout.h"
#include "layouts/FunGameLayout.h"
#include "layouts/FunVisLayout.h"
#include "layouts/HelpLayout.h"
#include "layouts/InfoChanLayout.h"
#include "layouts/InsEExtLayout.h"
#include "layouts/InsListLayout.h"
#include "layouts/InstrEdLayout.h"
#include "layouts/InstrFltLayout.h"
#include "layouts/MixerLayout.h"
#include "layouts/MultiFxLayout.h"
#include "layouts/OpLeftLayout.h"
#include "layouts/OpRightLayout.h"
#include "layouts/PatternLayout.h"
#include "layouts/SampleEdLayout.h"
#include "layouts/SongInfoLayout.h"

namespace {

// Gives null instead of throwing when memory runs out, so callers must check the result.
template <typename T>
GScreen* Make() {
    return new (std::nothrow) T();
}

// The background id is copied from the layout, so the two cannot disagree within a row.
#define ROW(id, group, layout, Class) {ScreenId::id, group, &layout, layout.backgroundId, Make<Class>}
#define BARE(id, group, Class) {ScreenId::id, group, nullptr, 0, Make<Class>}

// MultiFx and SynthList share a layout, so a background id alone does not identify a screen.
constexpr ScreenRow kRows[] = {
    ROW(Pattern, kGroupEditArea, kPatternLayout, GPatternScreen),
    ROW(Transport, kGroupTopMiddle, kOpLeftLayout, GTransportPanel),
    ROW(Menu, kGroupTopLeft, kOpRightLayout, GMenuPanel),
    ROW(DiskOp, kGroupTopLeft, kDiskOpLayout, GDiskOpScreen),
    ROW(ChannelInfo, kGroupInfo, kInfoChanLayout, GChannelInfoPanel),
    ROW(InstrEd, kGroupEditArea, kInstrEdLayout, GInstrEdScreen),
    ROW(InsList, kGroupInsList, kInsListLayout, GInsListPanel),
    ROW(SampleEd, kGroupEditArea, kSampleEdLayout, GSampleEdScreen),
    BARE(SongPos, kGroupInfo, GSongPosPanel),
    ROW(About, kGroupTopMiddle, kAboutLayout, GAboutScreen),
    ROW(Config, kGroupTopArea, kConfigLayout, GConfigScreen),
    ROW(InsEExt, kGroupEditArea, kInsEExtLayout, GInsEExtScreen),
    ROW(MultiFx, kGroupEditArea, kMultiFxLayout, GMultiFxScreen),
    ROW(InstrFlt, kGroupEditArea, kInstrFltLayout, GInstrFltScreen),
    ROW(CpuScan, kGroupTopMiddle, kCpuScanLayout, GCpuScanScreen),
    ROW(FunGame, kGroupTopArea, kFunGameLayout, GFunGameScreen),
    ROW(Help, kGroupTopArea, kHelpLayout, GHelpScreen),
    ROW(Mixer, kGroupEditArea, kMixerLayout, GMixerScreen),
    ROW(AdvEdit, kGroupTopLeft, kAdvEditLayout, GAdvEditScreen),
    ROW(SongInfo, kGroupTopArea, kSongInfoLayout, GSongInfoScreen),
    ROW(FunVis, kGroupTopMiddle, kFunVisLayout, GFunVisScreen),
    ROW(ChanEd, kGroupEditArea, kChanEdLayout, GChanEdScreen),
    BARE(Dialog, kGroupDialog, GDialogScreen),
    ROW(SynthList, kGroupEditArea, kMultiFxLayout, GSynthListScreen),
};
#undef ROW
#undef BARE

static_assert(std::size(kRows) == size_t(kScreenCount), "one row per screen");

// The size check alone would accept two swapped rows, and GetScreenRow would then return the wrong
// one.
constexpr bool RowsInSlotOrder() {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (SlotOf(kRows[i].id) != int(i)) return false;
    return true;
}
static_assert(RowsInSlotOrder(), "rows in slot order");

ScreenFactory g_factory = nullptr;

}  // namespace

const ScreenRow* GetScreenRows(size_t* count) {
    if (count) *count = std::size(kRows);
    return kRows;
}

// An id out of range gives row 0, Pattern, so callers that must reject such ids have to check
// first.
const ScreenRow& GetScreenRow(ScreenId id) { return kRows[IsScreenSlot(SlotOf(id)) ? SlotOf(id) : 0]; }

void SetEditorScreenFactory(ScreenFactory factory) { g_factory = factory; }

ScreenFactory GetEditorScreenFactory() { return g_factory; }

GScreen* CreateEditorScreen(ScreenId id) {
    if (!IsScreenSlot(SlotOf(id))) return nullptr;
    const ScreenRow& row = GetScreenRow(id);
    // Set before construction, so that a constructor can already read the group.
    GScreenManager::SetConstructionGroup(row.group);
    GScreen* screen = g_factory ? g_factory(id) : nullptr;
    if (!screen) screen = row.placeholder();
    // Set again afterwards, so the row's group replaces whatever the constructor stored. The
    // caller owns the returned screen.
    if (screen) screen->group = row.group;
    return screen;
}
