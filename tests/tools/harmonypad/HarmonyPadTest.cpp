// HarmonyPad: note names, chord captions for a root, and the program under X.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "tests/tools/ToolSmoke.h"
#include "tools/harmonypad/HarmonyPadModel.h"

using harmony::HarmonyPadModel;

TEST(HarmonyPad, NoteNames) {
    struct Case {
        int value;
        const char* name;
    } cases[] = {{2, "C "}, {3, "C# "}, {13, "B "}, {14, "C "}, {26, "C "}, {1, ""}, {27, ""}, {0, ""}};
    // Names are given for 2 to 26 and repeat every 12 values, so 2, 14 and 26 are all C. Values
    // outside that range give an empty text. Each name ends with a blank, so names can be strung
    // together.
    for (const Case& c : cases) EXPECT_EQ(harmony::NoteName(c.value), c.name) << c.value;
}

TEST(HarmonyPad, CaptionsForRootsCAndB) {
    struct Case {
        int root;
        std::array<const char*, harmony::kChordCount> captions;
    } cases[] = {
        {1,
         {"C Major:  C E G ", "C Minor:  C D# G ", "C Sus4:  C F G ", "C Sus2:  C D G ", "C Dim:  C D# F# ",
          "C Aug:  C E G# ", "C 7:  C E G A# ", "C Min7:  C D# G A# ", "C Add2:  C D E G "}},
        {12,
         {"B Major:  B D# F# ", "B Minor:  B D F# ", "B Sus4:  B E F# ", "B Sus2:  B C# F# ", "B Dim:  B D F ",
          "B Aug:  B D# G ", "B 7:  B D# F# A ", "B Min7:  B D F# A ", "B Add2:  B C# D# F# "}},
    };
    // The two ends of the root range, 1 for C and 12 for B. Nearly all notes of a chord on B lie
    // past the end of the octave and must wrap: four semitones above B is D#.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        HarmonyPadModel m;
        m.SelectRoot(c.root);
        const auto captions = m.Captions();
        for (size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(captions[i], c.captions[i]) << harmony::kChords[i].label;
    }
}

TEST(HarmonyPad, EachChordShowsOnlyItsOwnNotes) {
    HarmonyPadModel m;
    m.SelectRoot(3);  // D, after a four-note chord the next shows three notes
    const auto captions = m.Captions();
    // Captions 6 and 8 hold four notes and caption 4 holds three, so a note left over from another
    // chord would show at the end of the shorter one.
    EXPECT_EQ(captions[6], "D 7:  D F# A C ");
    EXPECT_EQ(captions[8], "D Add2:  D E F# A ");
    EXPECT_EQ(captions[4], "D Dim:  D F G# ");
}

TEST(HarmonyPad, DesignCaptionsBeforeAnyRoot) {
    HarmonyPadModel m;
    EXPECT_EQ(m.Captions()[0], "Major");
    EXPECT_EQ(m.Captions()[8], "Add2");
    // A root outside 1 to 12 is ignored and the one before it stays: 13 leaves the model at 0, and
    // the later 0 leaves it at 5.
    m.SelectRoot(13);
    EXPECT_EQ(m.Root(), 0);
    m.SelectRoot(5);
    m.SelectRoot(0);
    EXPECT_EQ(m.Root(), 5);
    EXPECT_EQ(harmony::ChordCaption(0, harmony::kChords[0]), "");
}

TEST(HarmonyPadSmoke, ShowsAndCloses) {
    if (!toolsmoke::HaveDisplay()) GTEST_SKIP() << "no X display";
    // The program runs in one folder and its output goes to another, so the logs do not mix with
    // its files.
    rivtest::TempDir start, logs;
    const toolsmoke::ToolRun r = toolsmoke::RunTool("HarmonyPad", start.path(), "G#,close", logs.path());
    // A program that hangs is stopped after 60 seconds by RunTool's timeout and fails here with a
    // nonzero code.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("shown: Quick HarmonyPad"), std::string::npos) << r.out;
}
