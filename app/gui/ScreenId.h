#pragma once
// The editor's screens and panels, as the screen manager, the editor state,
// the key commands and the menu buttons name them, and the groups that share
// an area of the frame. The values are the screen manager's slots.
#include <cstdint>

enum class ScreenId : int {
    Pattern, Transport, Menu, DiskOp, ChannelInfo, InstrEd, InsList, SampleEd, SongPos, About, Config, InsEExt,
    MultiFx, InstrFlt, CpuScan, FunGame, Help, Mixer, AdvEdit, SongInfo, FunVis, ChanEd, Dialog, SynthList,
};

constexpr int kScreenCount = 24;

constexpr int SlotOf(ScreenId id) { return int(id); }
constexpr bool IsScreenSlot(int slot) { return slot >= 0 && slot < kScreenCount; }

// Areas of the frame: opening a screen hides the others of its group.
enum ScreenGroup : int32_t {
    kGroupNone = 0,
    kGroupTopArea = 1,    // full-width top screens: configuration, help, song information, game
    kGroupEditArea = 2,   // the editor area below the top panels
    kGroupTopLeft = 3,    // menu column, disk operations, advanced edit
    kGroupTopMiddle = 4,  // transport column, about, CPU scan, visuals
    kGroupInfo = 5,       // channel information and song position
    kGroupInsList = 6,    // the instrument list
    kGroupDialog = 7,     // the dialog pseudo-screen
};
