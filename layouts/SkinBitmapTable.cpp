/*
 * Turns a skin bitmap id into an archive entry name plus the way to read it. Regular runs of ids
 * (backgrounds, the column-thinned picture and knob frames) are computed from the id, and the
 * remaining ones are looked up in a fixed table. The ranges and the table do not overlap, so the
 * order of the tests does not affect the result.
 */
#include "layouts/SkinBitmapTable.h"

#include <cstdio>

namespace {

// The position sets the ids: pair n has ids 2n + 1 and 2n + 2, so inserting or reordering names
// would give existing ids other pictures.
const char* const kBackgrounds[kBackgroundPairs] = {
    "InfoChan", "OpLeft", "OpRight", "InsList", "DiskOp",  "InstrEd", "Pattern",
    "Config",   "SampleEd", "About", "InstrFlt", "CPUScan", "Dialog", "Help",
    "AdvEdit",  "SongInfo", "FunVis", "MultiFX", "InsEExt", "FunGame", "Mixer",
};

struct Fixed {
    uint32_t id;
    const char* name;
};

// Ids here must stay unique and outside the computed ranges, since those are tested first and the
// scan stops at its first match.
const Fixed kFixed[] = {
    {45, "skin\\Misc\\loopini.tga"},     {46, "skin\\Misc\\loopfin.tga"},
    {48, "skin\\BGrounds\\Zap.tga"},     {49, "skin\\BGrounds\\Zapp.tga"},
    {50, "skin\\Misc\\eloopini.tga"},    {51, "skin\\Misc\\eloopfin.tga"},
    {52, "skin\\Misc\\esustain.tga"},    {53, "skin\\Misc\\epoint2.tga"},
    {54, "skin\\Misc\\epoint.tga"},      {55, "skin\\BGrounds\\Loading.tga"},
    {56, "skin\\Misc\\PatExt.tga"},      {57, "skin\\Misc\\PatExtp.tga"},
    {58, "skin\\Misc\\PatVolExt.tga"},   {59, "skin\\Misc\\PatVolExtp.tga"},
    {60, "skin\\BGrounds\\ChanEd.tga"},  {61, "skin\\BGrounds\\ChanEdp.tga"},
    {62, "skin\\Misc\\PatScroll.tga"},   {63, "skin\\Misc\\PatScrollp.tga"},
    {64, "skin\\BGrounds\\Save.tga"},    {65, "skin\\BGrounds\\Savep.tga"},
    {66, "skin\\Misc\\RecChnl.tga"},     {67, "skin\\Misc\\RecChnlp.tga"},
    {68, "skin\\Misc\\Chmo.tga"},        {69, "skin\\Misc\\Chmop.tga"},
    {70, "skin\\Misc\\Synth.tga"},       {71, "skin\\Misc\\Midi.tga"},
    {72, "skin\\Misc\\lineV1.tga"},      {73, "skin\\Misc\\lineV2.tga"},
    {74, "skin\\Misc\\lineH1.tga"},      {75, "skin\\Misc\\lineH2.tga"},
    {76, "skin\\Misc\\lineH3.tga"},      {77, "skin\\Misc\\blackk.tga"},
    {78, "skin\\Misc\\whitek.tga"},      {79, "skin\\Misc\\blackkpress.tga"},
    {80, "skin\\Misc\\whitekpress.tga"}, {81, "skin\\Misc\\lineV3.tga"},
    {82, "skin\\Misc\\cursor.tga"},      {120, "skin\\Misc\\REC.tga"},
    {190, "skin\\Buttons\\C1.tga"},      {191, "skin\\Buttons\\mixdesp1.tga"},
    {192, "skin\\Buttons\\mixdesp2.tga"}, {193, "skin\\Buttons\\mixdesp3.tga"},
    {194, "skin\\Misc\\lineH4.tga"},     {387, "skin\\BGrounds\\Console.tga"},
    {388, "skin\\BGrounds\\Consolep.tga"},
};

// The buffer holds 64 bytes and snprintf cuts off longer text; the knob paths passed here have 22
// characters.
std::string Format(const char* fmt, uint32_t n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, unsigned(n));
    return buf;
}

}  // namespace

// The range check covers negative values too, so a bad pair gives null instead of a read outside
// the table.
const char* GetBackgroundBaseName(int pair) { return pair >= 0 && pair < kBackgroundPairs ? kBackgrounds[pair] : nullptr; }

SkinBitmapEntry GetSkinBitmapEntry(uint32_t id) {
    SkinBitmapEntry e;
    if (id >= 1 && id <= 42) {
        // Ids 13 and 14 both give index 6, "Pattern"; the odd one becomes Pattern.tga and the even
        // one Patternp.tga. Id 0 must stay excluded, because the unsigned subtraction would wrap.
        const char* base = kBackgrounds[(id - 1) / 2];
        e.name = std::string("skin\\BGrounds\\") + base + ((id % 2) ? "" : "p") + ".tga";
        return e;
    }
    if (id == 47) {
        e.name = "data\\aboutgfx.tga";
        e.fromDataPack = true;
        return e;
    }
    if (id >= 83 && id <= 114) {
        e.name = "skin\\Misc\\chanmut.tga";
        // The 32 ids share one picture and differ in the step alone: 83 gives 1, 114 gives 32.
        e.decimateStep = int(id - 82);
        return e;
    }
    if (id >= kKnobSetRed && id < kKnobSetRed + kKnobFrames) {
        // Frame numbers are padded to two digits, so id 200 gives frame 5 and the file 05.tga.
        e.name = Format("skin\\Buttons\\rr\\%02u.tga", id - kKnobSetRed);
        return e;
    }
    if (id >= kKnobSetGreen && id < kKnobSetGreen + kKnobFrames) {
        e.name = Format("skin\\Buttons\\rg\\%02u.tga", id - kKnobSetGreen);
        return e;
    }
    if (id >= kKnobSetBlue && id < kKnobSetBlue + kKnobFrames) {
        e.name = Format("skin\\Buttons\\rb\\%02u.tga", id - kKnobSetBlue);
        return e;
    }
    for (const Fixed& f : kFixed)
        if (f.id == id) {
            e.name = f.name;
            return e;
        }
    // Ids that matched nothing, such as 0, 43 or 44, leave with the default entry and its empty
    // name.
    return e;
}
