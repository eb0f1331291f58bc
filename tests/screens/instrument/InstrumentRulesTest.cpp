// The rules of the instrument and filter editors that need no window: the
// piano's hit table, envelope points under the mouse, the value rows' limits
// and texts, the filter rows, and the predefined envelopes in "Env.cfg".
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/config/EnvPresets.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"
#include "engine/model/Instrument.h"
#include "screens/instrument/EnvelopePanel.h"
#include "screens/instrument/FilterValues.h"
#include "screens/instrument/InstrEdScreen.h"
#include "screens/instrument/InstrumentValues.h"
#include "screens/instrument/PianoKeys.h"
#include "support/TestSupport.h"

namespace rivtest {
namespace {

// White keys are 14 pixels apart from x 8, so an octave takes 7 * 14 = 98. Black keys cover the
// upper part down to y 567, and below them the white key answers. A#7 is white step 7 * 7 + 5 = 54
// to the right of C#0's left edge at 17, which gives note 7 * 12 + 10 = 94. A point off the
// keyboard gives -1.
TEST(PianoKeys, EveryPointOfTheKeyboardHitsTheKeyItsPictureShows) {
    struct Case {
        const char* what;
        int x, y;
        int note;
    };
    const Case cases[] = {
        {"C-0, lower half", 12, 590, 0},
        {"C-0, upper half left of C#", 10, 520, 0},
        {"C#0 over C-0 and D-0", 18, 520, 1},
        {"C#0 right edge", 27, 567, 1},
        {"D-0 under C#0's bottom edge", 24, 568, 2},
        {"D#0", 35, 540, 3},
        {"E-0 upper half, no black key after it", 45, 520, 4},
        {"F-0 upper half", 58, 520, 5},
        {"F#0", 60, 520, 6},
        {"B-0 upper half", 105, 515, 11},
        {"C-1: white keys overlap, the lower wins", 106, 590, 11},
        {"C-1", 110, 590, 12},
        {"A#7, the last black key", 17 + 14 * 54, 530, 94},
        {"B-7, the last key", 790, 599, 95},
        {"above the keyboard", 100, 511, -1},
        {"right of the keyboard", 794, 590, -1},
        {"left of the keyboard", 7, 590, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PianoNoteAt(c.x, c.y), c.note) << c.what;
}

// Eight octaves of 12 notes make 96 keys, 8 * 5 = 40 of them black. The black rectangles lie over
// the white ones, so they have to come first in the list for a search from its start to find them.
TEST(PianoKeys, NinetySixKeysEachNoteOnceBlackKeysFirst) {
    std::set<int> notes;
    bool seenWhite = false;
    int blacks = 0;
    for (const PianoKey& k : PianoKeys()) {
        notes.insert(k.note);
        if (k.black) {
            ++blacks;
            EXPECT_FALSE(seenWhite) << "black key " << int(k.note) << " registered after a white key";
        } else {
            seenWhite = true;
        }
        // The bottom row lies below the black keys, so a white key's centre there is not covered
        // by one.
        EXPECT_EQ(PianoNoteAt((k.left + k.right) / 2, k.bottom), k.note) << "bottom centre of " << int(k.note);
    }
    // The set drops duplicates: 96 entries running from 0 to 95 mean that no note is missing or
    // doubled.
    EXPECT_EQ(notes.size(), size_t(kPianoKeyCount));
    EXPECT_EQ(*notes.begin(), 0);
    EXPECT_EQ(*notes.rbegin(), 95);
    EXPECT_EQ(blacks, 40);
}

TEST(PianoKeys, SoundingNotesLightTheirKeyAndRedrawTheBlackKeysOverAWhiteOne) {
    // A lit white key is painted over its black neighbours, so LitKeyOf also names the x of those
    // to paint again, with -1 for an unused place. C-0 has one neighbour at 17, D-1 has two at 98
    // + 17 and 98 + 31, and B-0 has A#0 at 17 + 5 * 14 = 87.
    const LitKey c0 = LitKeyOf(0), d1 = LitKeyOf(14), cs0 = LitKeyOf(1), b0 = LitKeyOf(11), top = LitKeyOf(120);
    EXPECT_FALSE(c0.black);
    EXPECT_EQ(c0.x, 8);
    EXPECT_EQ(c0.overlap[0], 17);
    EXPECT_EQ(c0.overlap[1], -1);
    EXPECT_EQ(d1.x, 98 + 22);
    EXPECT_EQ(d1.overlap[0], 98 + 17);
    EXPECT_EQ(d1.overlap[1], 98 + 31);
    EXPECT_TRUE(cs0.black);
    EXPECT_EQ(cs0.x, 17);
    EXPECT_EQ(b0.overlap[0], 87);
    EXPECT_EQ(top.x, LitKeyOf(95).x) << "notes above 95 light the top key";
}

// The zone's note is the key plus the transpose, 40 + 12 = 52. A sum outside the notes, such as 5
// - 12 = -7, gives -1, which means there is no zone to set.
TEST(PianoKeys, AClickSetsTheZoneOfTheNoteItsLabelShows) {
    EXPECT_EQ(PianoZoneNote(40, 0), 40);
    EXPECT_EQ(PianoZoneNote(40, 12), 52);
    EXPECT_EQ(PianoZoneNote(5, -12), -1);
    EXPECT_EQ(PianoZoneNote(95, 40), -1);
}

Envelope FivePoints() {
    Envelope e;
    e.Reset();  // x 0, 40, 80, 120, 160
    return e;
}

// The point's x is the mouse x less 5, held between its neighbours; it may stand on a neighbour's
// x but not pass it. Its y is 64 less the rows below base divided by 1.62: (300 - 273) / 1.62 =
// 16.7, cut to 16, gives 48. The top argument caps the value, at 64 for volume and 63 for panning.
TEST(EnvelopeRules, DraggedPointsKeepTheirOrderAndStopAtThePanelEdges) {
    struct Case {
        const char* what;
        int point, mx, my, base, top;
        int x, y;
    };
    // Volume: value 64 at y 273, each value 1.62 pixels lower; panning from 405.
    const Case cases[] = {
        {"first point stays at x 0", 0, 200, 300, 273, 64, 0, 64 - 16},
        {"middle point stops at its left neighbour", 2, 10, 300, 273, 64, 40, 64 - 16},
        {"middle point stops at its right neighbour", 2, 400, 300, 273, 64, 120, 64 - 16},
        {"last point runs to 420", 4, 900, 300, 273, 64, 420, 64 - 16},
        {"volume point above the panel stops at 64", 1, 45, 100, 273, 64, 40, 64},
        {"volume point below the panel stops at 0", 1, 45, 600, 273, 64, 40, 0},
        {"panning point above the panel stops at 63", 1, 45, 300, 405, 63, 40, 63},
        {"panning point below the panel stops at 0", 1, 45, 599, 405, 63, 40, 0},
    };
    for (const Case& c : cases) {
        Envelope e = FivePoints();
        DragEnvelopePoint(e, c.point, c.mx, c.my, c.base, c.top);
        EXPECT_EQ(e.points[c.point].x, c.x) << c.what;
        EXPECT_EQ(e.points[c.point].y, c.y) << c.what;
    }
}

// The way back from values to pixels: x moves right by 5, and value 0 lies trunc(64 * 1.62) =
// trunc(103.68) = 103 rows below value 64.
TEST(EnvelopeRules, PointsSitAtTheirPixels) {
    const EnvPixel top = EnvelopePointPixel({0, 64}, 273), bottom = EnvelopePointPixel({420, 0}, 273);
    EXPECT_EQ(top.x, 5);
    EXPECT_EQ(top.y, 273);
    EXPECT_EQ(bottom.x, 425);
    EXPECT_EQ(bottom.y, 273 + 103);
}

TEST(EnvelopeRules, IndexStepsStopAtZeroAndInsideThePoints) {
    Envelope e = FivePoints();
    StepEnvelopeIndex(e, EnvIndex::Sustain, -1);
    EXPECT_EQ(e.GetSustainPoint(), 0);
    // Ten steps are more than the five points allow, so the index has to stop at 4, a valid point.
    for (int i = 0; i < 10; ++i) StepEnvelopeIndex(e, EnvIndex::LoopEnd, 1);
    EXPECT_EQ(e.GetLoopEnd(), 4) << "held to the last point";
    for (int i = 0; i < 10; ++i) StepEnvelopeIndex(e, EnvIndex::LoopStart, 1);
    // The loop start is bounded by the loop end and not just by the point count, so the loop
    // cannot turn round.
    EXPECT_LE(e.GetLoopStart(), e.GetLoopEnd());
}

TEST(InstrumentValues, RowsStopAtTheirEndsAndShowTheirLimits) {
    struct Case {
        const char* what;
        InstrEdRow row;
        int start, delta;
        const char* text;
    };
    // Volume, panning and fade-out are shown in hex (128 is 80, 4095 is FFF), finetune as a signed
    // decimal. Each case starts on its limit and steps outwards, so the value must stay as it is.
    const Case cases[] = {
        {"volume + stops at 128", InstrEdRow::Volume, 128, 1, "          80"},
        {"volume - stops at 0", InstrEdRow::Volume, 0, -1, "          00"},
        {"panning + stops at FF", InstrEdRow::Panning, 255, 1, "          FF"},
        {"finetune + stops at +127", InstrEdRow::FineTune, 127, 1, "        +127"},
        {"finetune - stops at -128", InstrEdRow::FineTune, -128, -1, "        -128"},
        {"fade-out + stops at FFF", InstrEdRow::FadeOut, 4095, 1, "         FFF"},
    };
    for (const Case& c : cases) {
        Instrument ins;
        Sample s;
        StepRow(c.row, ins, &s, 0);  // a first store puts the start value in range
        // The start value goes in through the model's setters, so that only the step under test
        // passes through the row code. Fade-out belongs to the instrument, the other three rows to
        // the sample.
        switch (c.row) {
        case InstrEdRow::Volume: s.SetVolume(uint8_t(c.start)); break;
        case InstrEdRow::Panning: s.SetPanning(uint8_t(c.start)); break;
        case InstrEdRow::FineTune: s.SetFineTune(int8_t(c.start)); break;
        case InstrEdRow::FadeOut: ins.SetFadeOut(uint16_t(c.start)); break;
        }
        StepRow(c.row, ins, &s, c.delta);
        char text[32];
        FormatRow(c.row, RowValue(c.row, ins, &s), text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.what;
    }
}

TEST(InstrumentValues, SlidersCoverTheRowsRanges) {
    Instrument ins;
    Sample s;
    SetRowFromSlider(InstrEdRow::FineTune, ins, &s, 0.0f);
    EXPECT_EQ(s.GetFineTune(), -128);
    SetRowFromSlider(InstrEdRow::FineTune, ins, &s, 1.0f);
    EXPECT_EQ(s.GetFineTune(), 127);
    // Slider positions count from 0, so finetune 0 sits at 128, its distance from -128.
    EXPECT_EQ(RowSliderPosition(InstrEdRow::FineTune, 0), 128);
    SetRowFromSlider(InstrEdRow::FadeOut, ins, &s, 1.0f);
    EXPECT_EQ(ins.GetFadeOut(), 4095);
    SetRowFromSlider(InstrEdRow::Volume, ins, &s, 0.5f);
    // Half of the volume's range 0..128.
    EXPECT_EQ(s.GetVolume(), 64);
}

// An instrument without a sample still draws its rows: RowValue takes a null sample and gives
// volume 0, panning 128 (80 hex, the middle) and finetune 0.
TEST(InstrumentValues, WithoutASampleTheRowsShowTheirDefaults) {
    Instrument ins;
    char text[32];
    FormatRow(InstrEdRow::Volume, RowValue(InstrEdRow::Volume, ins, nullptr), text, sizeof text);
    EXPECT_STREQ(text, "          00");
    FormatRow(InstrEdRow::Panning, RowValue(InstrEdRow::Panning, ins, nullptr), text, sizeof text);
    EXPECT_STREQ(text, "          80");
    FormatRow(InstrEdRow::FineTune, RowValue(InstrEdRow::FineTune, ins, nullptr), text, sizeof text);
    EXPECT_STREQ(text, "        +000");
}

// Volume and finetune ignore both the step and the slider while the flag is set. Panning goes from
// its default 128 to 129 and fade-out from 0 to 1, so those two rows must not test the flag.
TEST(InstrumentValues, TheSynthFlagHoldsVolumeAndFinetuneButNotPanningOrFadeOut) {
    Instrument ins;
    ins.m_bHasSynth = 1;
    Sample s;
    s.SetVolume(10);
    StepRow(InstrEdRow::Volume, ins, &s, 1);
    SetRowFromSlider(InstrEdRow::FineTune, ins, &s, 1.0f);
    StepRow(InstrEdRow::Panning, ins, &s, 1);
    StepRow(InstrEdRow::FadeOut, ins, &s, 1);
    EXPECT_EQ(s.GetVolume(), 10);
    EXPECT_EQ(s.GetFineTune(), 0);
    EXPECT_EQ(s.GetPanning(), 129);
    EXPECT_EQ(ins.GetFadeOut(), 1);
}

TEST(InstrumentValues, RelativeNoteStepsAndNames) {
    struct Case {
        const char* what;
        int start;
        RelativeStep step;
        int result;
    };
    // The range -48..71 is ten octaves around C-4 at 0. An octave step that would leave it goes to
    // the end instead of being refused: 65 + 12 = 77 becomes 71, -40 - 12 = -52 becomes -48.
    const Case cases[] = {
        {"octave up from 65 stops at 71", 65, RelativeStep::OctaveUp, 71},
        {"octave down from -40 stops at -48", -40, RelativeStep::OctaveDown, -48},
        {"octave up", 0, RelativeStep::OctaveUp, 12},
        {"halftone up stops at 71", 71, RelativeStep::HalftoneUp, 71},
        {"halftone down stops at -48", -48, RelativeStep::HalftoneDown, -48},
    };
    for (const Case& c : cases) EXPECT_EQ(StepRelativeNote(c.start, c.step), c.result) << c.what;
    char text[64];
    FormatRelativeNote(71, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(24, ' ') + "B-9");
    FormatRelativeNote(-48, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(24, ' ') + "C-0");
    FormatRelativeNote(0, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(24, ' ') + "C-4");
}

// Value A is kept in cutoff and B in lfoDepth, and B <= A has to hold after each change. Only
// lowering A moves B: 100/100 becomes 99/99, raising B is held at 99, and raising A to 100 leaves
// B at 99.
TEST(FilterValues, ValueBNeverStandsAboveValueA) {
    InstrumentFilter f;
    f.cutoff = 100.0f;
    f.lfoDepth = 100.0f;
    StepFilterValue(f, FilterValue::A, -1);
    EXPECT_EQ(f.lfoDepth, 99.0f) << "lowering A drags B down";
    StepFilterValue(f, FilterValue::B, 1);
    EXPECT_EQ(f.lfoDepth, 99.0f) << "raising B above A leaves it at A";
    StepFilterValue(f, FilterValue::A, 1);
    EXPECT_EQ(f.lfoDepth, 99.0f) << "raising A leaves B";
    // The slider's range is 0..10000, so 0.25 gives 2500. B's full slider asks for 10000 and is
    // held to A's 2500.
    SetFilterValueFromSlider(f, FilterValue::A, 0.25f);
    EXPECT_EQ(f.cutoff, 2500.0f);
    SetFilterValueFromSlider(f, FilterValue::B, 1.0f);
    EXPECT_EQ(f.lfoDepth, 2500.0f);
    f.cutoff = 0.5f;
    StepFilterValue(f, FilterValue::A, -1);
    EXPECT_EQ(f.cutoff, 0.0f) << "a result of 0 or less is 0";
    // 9999.5 + 1 would pass the upper end and is held to 10000, as 0.5 - 1 was held to 0 before.
    f.cutoff = 9999.5f;
    StepFilterValue(f, FilterValue::A, 1);
    EXPECT_EQ(f.cutoff, 10000.0f);
}

TEST(FilterValues, RateNeverBelowOne) {
    InstrumentFilter f;
    // One step down from 3.0 lands on the floor of 1.0 and not on 2.0, so steps near the lower end
    // are not plain subtractions of 1.
    f.lfoRate = 3.0f;
    StepFilterValue(f, FilterValue::Rate, -1);
    EXPECT_EQ(f.lfoRate, 1.0f) << "3.0 stepped down gives 1.0";
    StepFilterValue(f, FilterValue::Rate, -1);
    EXPECT_EQ(f.lfoRate, 1.0f);
    SetFilterValueFromSlider(f, FilterValue::Rate, 0.0f);
    EXPECT_EQ(f.lfoRate, 1.0f);
    f.lfoRate = 99.5f;
    StepFilterValue(f, FilterValue::Rate, 1);
    EXPECT_EQ(f.lfoRate, 100.0f);
}

TEST(FilterValues, KindStaysWithinTheEnginesKinds) {
    InstrumentFilter f;
    f.type = 8;
    StepFilterKind(f, 1);
    EXPECT_EQ(f.type, 8u);
    f.type = 1;
    StepFilterKind(f, -1);
    EXPECT_EQ(f.type, 1u);
    // Kinds run from 1 to 8. A stored number outside is read as the nearest end, and a step starts
    // from that held value: 200 counts as 8, so one step down gives 7 and not 199.
    f.type = 200;  // as a file may hold it
    EXPECT_EQ(HeldFilterKind(f), 8u);
    StepFilterKind(f, -1);
    EXPECT_EQ(f.type, 7u);
    f.type = 0;
    EXPECT_EQ(HeldFilterKind(f), 1u);
    // A shape of 9 does not reach lfoKind, which reads 0 afterwards, while 5 is stored as given.
    SetFilterShape(f, 9);
    EXPECT_EQ(f.lfoKind, 0u);
    SetFilterShape(f, 5);
    EXPECT_EQ(f.lfoKind, 5u);
}

// The start folder of the program for one test.
class StartDir {
public:
    // The old folder is saved in the initialiser, before the body replaces the global. The writers
    // are installed here because StorePreset needs them to write "Env.cfg".
    explicit StartDir(const std::string& dir) : m_saved(m_szStartDir) {
        m_szStartDir = dir;
        InstallSettingsWriters(ProgramSettingsWriters());
    }
    // Puts back the folder only; the settings writers stay installed.
    ~StartDir() { m_szStartDir = m_saved; }

private:
    std::string m_saved;
};

TEST(PresetEnvelopes, AStoredPresetComesBackFromEnvCfg) {
    TempDir dir;
    // Declared after the temporary folder, so it is destroyed first and the global no longer names
    // the folder when that goes.
    StartDir start(dir.path());
    EnvPresets presets;
    Envelope edited = FivePoints();
    edited.SetEnabled(true);
    edited.SetLoopOn(true);
    edited.SetLoopEnd(3);
    edited.points[2].y = 7;
    ASSERT_TRUE(StorePreset(presets, kEnvPanning, 5, edited));
    // A second object, so the preset can only have come from the file and not from memory.
    EnvPresets reread;
    ASSERT_TRUE(reread.ReadEnvFile(dir.file("Env.cfg").c_str()));
    Envelope loaded;
    LoadPreset(reread, kEnvPanning, 5, loaded);
    // Comparing the stored records covers the points, flags and loop in one check. The strings are
    // built from begin and end, so zero bytes inside a record do not cut them short.
    uint8_t a[kEnvelopeRecordSize], b[kEnvelopeRecordSize];
    edited.ToBytes(a);
    loaded.ToBytes(b);
    EXPECT_EQ(std::string(a, a + sizeof a), std::string(b, b + sizeof b));
}

TEST(PresetEnvelopes, AFailedWriteIsReported) {
    TempDir dir;
    // The folder does not exist, which makes the write fail without touching any file rights.
    StartDir start(dir.file("no such folder"));
    EnvPresets presets;
    EXPECT_FALSE(StorePreset(presets, kEnvVolume, 0, FivePoints()));
    EXPECT_EQ(presets.GetPreset(0)->GetPointCount(), 5) << "the preset itself is kept for the next try";
}

}  // namespace
}  // namespace rivtest
