#pragma once
// The CPU scan's table: each stage of the mixing engine's share of the last
// one-second window of the engine's CPU meter, grouped the way the screen
// shows them, and the meter's estimate of the processor clock.
#include <array>
#include <string>

class CpuMeter;

// Meter slots of the engine's stages.
enum CpuStage : int {
    kStageScaling = 1,
    kStageFilters = 2,
    kStageCalcMax = 3,
    kStageMixing = 4,
    kStageSend = 5,
    kStagePrecalcs = 6,
    kStageDoTick = 7,
    kStageEffectProcess = 8,   // + effect slot 0..7
    kStageEffectCopy = 32,     // + effect slot 0..7
    kStageEffectMix = 64,      // + effect slot 0..7
    kStageClipping = 96,
};
constexpr int kCpuTableEffectSlots = 8;

struct CpuTableLine {
    std::string text;
    int x, y;
};

constexpr int kCpuTableLines = 22;
using CpuTable = std::array<CpuTableLine, kCpuTableLines>;

CpuTable BuildCpuTable(CpuMeter& meter);

// The share of the whole mix (the table's total): the stages from scaling to
// the tick, the clipping and the effect slots' three stages.
float MixStagesPercent(CpuMeter& meter);
