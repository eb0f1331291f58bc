#pragma once
// Skin bitmap ids of the screen backgrounds: the normal picture; the pressed
// twin is the id after it (the load/save notice has none).
#include <cstdint>

enum BackgroundId : uint32_t {
    kBgInfoChan = 1,
    kBgOpLeft = 3,
    kBgOpRight = 5,
    kBgInsList = 7,
    kBgDiskOp = 9,
    kBgInstrEd = 11,
    kBgPattern = 13,
    kBgConfig = 15,
    kBgSampleEd = 17,
    kBgAbout = 19,
    kBgInstrFlt = 21,
    kBgCpuScan = 23,
    kBgDialog = 25,
    kBgHelp = 27,
    kBgAdvEdit = 29,
    kBgSongInfo = 31,
    kBgFunVis = 33,
    kBgMultiFx = 35,
    kBgInsEExt = 37,
    kBgFunGame = 39,
    kBgMixer = 41,
    kBgZap = 48,
    kBgLoading = 55,
    kBgChanEd = 60,
    kBgSave = 64,
    kBgConsole = 387,
};
