/*
 * Turns the CPU meter's slot percentages into lines of text with their screen positions.
 * BuildCpuTable reads single stages, adds them up into groups and writes the lines in a fixed
 * order, the left column first. The closing total comes from MixStagesPercent, which sums the
 * slots itself rather than the formatted lines.
 */
#include "screens/info/CpuTable.h"

#include <cstdio>

#include "engine/drivers/CpuMeter.h"

namespace {
// The format must hold at most one floating-point conversion; text beyond 63 characters is cut.
std::string Format(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, double(value));
    return text;
}

float SlotSum(CpuMeter& meter, int first, int count) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += meter.GetPercent(first + i);
    return sum;
}

float EffectsPercent(CpuMeter& meter) {
    // Covers slots 8..15, 32..39 and 64..71.
    return SlotSum(meter, kStageEffectProcess, kCpuTableEffectSlots) +
           SlotSum(meter, kStageEffectCopy, kCpuTableEffectSlots) +
           SlotSum(meter, kStageEffectMix, kCpuTableEffectSlots);
}
}  // namespace

float MixStagesPercent(CpuMeter& meter) {
    // The count is 7 - 1 + 1 = 7, slots 1 to 7, so send, precalcs and tick are included. It relies
    // on these stages keeping adjacent numbers.
    return SlotSum(meter, kStageScaling, kStageDoTick - kStageScaling + 1) + meter.GetPercent(kStageClipping) +
           EffectsPercent(meter);
}

CpuTable BuildCpuTable(CpuMeter& meter) {
    auto pct = [&](int slot) { return meter.GetPercent(slot); };
    const float channels = pct(kStageScaling) + pct(kStageFilters) + pct(kStageCalcMax) + pct(kStageMixing);
    const float master = pct(kStageSend) + pct(kStageClipping);
    const float effects = EffectsPercent(meter);

    CpuTable t;
    size_t n = 0;
    // Does not check n: the calls below make 13 + 8 + 1 = 22 lines, exactly kCpuTableLines, so
    // another line needs that constant raised.
    auto add = [&](int x, int y, std::string text) { t[n++] = {std::move(text), x, y}; };
    add(20, 30, Format("PRECALCS        %03.2f", pct(kStagePrecalcs)));
    add(20, 52, Format("CHANNELS        %03.2f", channels));
    add(20, 70, Format(" Scaling   %03.2f", pct(kStageScaling)));
    add(20, 88, Format(" Calc. Max %03.2f", pct(kStageCalcMax)));
    add(20, 106, Format(" Filters   %03.2f", pct(kStageFilters)));
    add(20, 124, Format(" Mixing    %03.2f", pct(kStageMixing)));
    add(20, 146, Format("DO TICK         %03.2f", pct(kStageDoTick)));
    add(20, 168, Format("MASTER          %03.2f", master));
    add(20, 186, Format(" Send      %03.2f", pct(kStageSend)));
    add(20, 204, Format(" Clipping  %03.2f", pct(kStageClipping)));
    add(230, 12, Format("Aprox MHZ       %03.2f", meter.GetMHz()));
    add(230, 34, Format("EFFECTS         %03.2f", effects));
    add(230, 52, " #  Copy Proc. Mix");
    for (int k = 1; k <= kCpuTableEffectSlots; ++k) {
        char text[64];
        // Effects are shown from 1 but metered from 0: k = 1 reads slots 32, 8 and 64, in the
        // heading's order.
        std::snprintf(text, sizeof text, " %X  %03.2f %03.2f %03.2f", unsigned(k),
                      double(pct(kStageEffectCopy + k - 1)), double(pct(kStageEffectProcess + k - 1)),
                      double(pct(kStageEffectMix + k - 1)));
        // The eight rows lie at 68 to 180, leaving 204 free for the total.
        add(230, 68 + 16 * (k - 1), text);
    }
    add(230, 204, Format("TOTAL           %03.2f", MixStagesPercent(meter)));
    return t;
}
