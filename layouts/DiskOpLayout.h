#pragma once
// The layout of the disk-op screen: the nine kind buttons down the left, the
// action buttons beside them, the folder and drive buttons (their labels are
// drawn by the screen), the file-name field, and the list with its scroll bar.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class DiskOpRegion : uint8_t {
    Modules,
    Instruments,
    Samples,
    Synths,
    Effects,
    Visuals,
    Games,
    Skins,
    OtherPlugins,
    Save,
    Delete,
    MakeDir,
    Load,
    Exit,
    FolderUp,
    AllFiles,
    RootDrive,
    HomeDrive,
    FolderName,
    NameField,
    ScrollUp,
    ScrollBar,
    ScrollDown,
    List,
};

// Kind button k lies at y = 21 + 18 k.
constexpr int16_t DiskOpKindRow(int k) { return int16_t(21 + 18 * k); }

inline constexpr LayoutRegion kDiskOpRegions[] = {
    {4, DiskOpKindRow(0), ButtonW(8), 16, RegionKind::Toggle, "Modules"},   // Modules
    {4, DiskOpKindRow(1), ButtonW(8), 16, RegionKind::Toggle, "Instrs"},    // Instruments
    {4, DiskOpKindRow(2), ButtonW(8), 16, RegionKind::Toggle, "Samples"},   // Samples
    {4, DiskOpKindRow(3), ButtonW(8), 16, RegionKind::Toggle, "Synths"},    // Synths
    {4, DiskOpKindRow(4), ButtonW(8), 16, RegionKind::Toggle, "Effects"},   // Effects
    {4, DiskOpKindRow(5), ButtonW(8), 16, RegionKind::Toggle, "Visuals"},   // Visuals
    {4, DiskOpKindRow(6), ButtonW(8), 16, RegionKind::Toggle, "Games"},     // Games
    {4, DiskOpKindRow(7), ButtonW(8), 16, RegionKind::Toggle, "Skins"},     // Skins
    {4, DiskOpKindRow(8), ButtonW(8), 16, RegionKind::Toggle, "Plug-ins"},  // OtherPlugins
    {85, 4, TextW(6), 20, RegionKind::Button, "Save"},                      // Save
    {85, 27, TextW(7), 20, RegionKind::Button, "Delete"},                   // Delete
    {85, 50, TextW(8), 20, RegionKind::Button, "Make Dir"},                 // MakeDir
    {85, 73, TextW(6), 20, RegionKind::Button, "Load"},                     // Load
    {85, 96, TextW(6), 20, RegionKind::Button, "Exit"},                     // Exit
    {166, 6, TextW(3), 20, RegionKind::Button, ""},                         // FolderUp
    {166, 29, TextW(3), 20, RegionKind::Button, ""},                        // AllFiles
    {166, 52, TextW(3), 20, RegionKind::Button, ""},                        // RootDrive
    {166, 75, TextW(3), 20, RegionKind::Button, ""},                        // HomeDrive
    {4, 198, 200, 18, RegionKind::Panel, ""},                               // FolderName
    {6, 229, 200, 15, RegionKind::TextField, ""},                           // NameField
    {499, 3, 16, 14, RegionKind::Button, "-"},                              // ScrollUp
    {500, 19, 15, 206, RegionKind::ScrollBar, ""},                          // ScrollBar
    {499, 225, 16, 16, RegionKind::Button, "+"},                            // ScrollDown
    {206, 1, 289, 242, RegionKind::Panel, ""},                              // List
};
static_assert(std::size(kDiskOpRegions) == size_t(DiskOpRegion::List) + 1, "one region per name");

inline constexpr ScreenLayout kDiskOpLayout = {"DiskOp",       kBgDiskOp, 0, 0, 519, kTopH, kDiskOpRegions,
                                               std::size(kDiskOpRegions), int16_t(DiskOpRegion::Exit)};
