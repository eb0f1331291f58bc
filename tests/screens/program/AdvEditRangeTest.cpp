// The advanced edit screen's pattern and song ranges in a running program:
// they reach the song's channels and leave the tracks past the channel count
// (hidden, but kept in the pattern) as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/AdvEditLayout.h"
#include "tests/screens/program/ProgramRig.h"

namespace {

using rivtest::TempDir;

constexpr int kChannels = 4;
constexpr int kShown = 3, kHidden = 10;  // tracks within and past the channel count
constexpr int kOtherPattern = 5;
constexpr uint8_t kSource = 3, kCurrent = 7;

size_t g_button = 0;
int g_frame = 0;

PatternCell NoteCell(uint8_t note) {
    PatternCell c;
    c.note = note;
    c.instrument = kSource;
    return c;
}

std::string CellText(Pattern* p, int track) {
    const PatternCell* c = p ? p->GetCell(track, 2) : nullptr;
    return c ? std::to_string(c->note) + "/" + std::to_string(c->instrument) : "-";
}

void PressOneButton() {
    ++g_frame;
    GMain& main = *m_pMain;
    Song* song = m_pSndPlayer->GetSong();
    if (g_frame == 3) {
        // Tracks past the count keep what they held when the song had more channels.
        song->SetNumChannels(kChannels);
        Pattern* other = new Pattern();
        m_pSndPlayer->SetAudioRunning(false);
        song->SetPattern(kOtherPattern, other);
        m_pSndPlayer->SetAudioRunning(true);
        for (Pattern* p : {song->GetPattern(0), other})
            for (int t : {kShown, kHidden}) *p->GetCell(t, 2) = NoteCell(90);
        main.sourceInstrumentNext = kSource;
        main.curInstrumentNext = kCurrent;
        m_pScreenManager->OpenScreen(ScreenId::AdvEdit);
    }
    rivtest::ClickRegion(g_frame, 8, kAdvEditLayout, kAdvEditLayout.regions[g_button]);
    if (g_frame == 14) {
        Pattern* current = song->GetPattern(0);
        Pattern* other = song->GetPattern(kOtherPattern);
        std::fprintf(stderr, "cells %s %s %s %s\n", CellText(current, kShown).c_str(),
                     CellText(current, kHidden).c_str(), CellText(other, kShown).c_str(),
                     CellText(other, kHidden).c_str());
        main.quit = 1;
    }
}

TEST(AdvEditRange, PatternAndSongRangesStopAtTheChannelCount) {
    struct Case {
        const char* name;
        size_t button;
        const char* cells;  // note/instrument: current pattern shown, hidden; other pattern shown, hidden
    };
    const Case cases[] = {
        {"pattern up", TransposeRegion(TransposeRange::Pattern, TransposeSet::AllNotes, TransposeStep::Up),
         "cells 91/3 90/3 90/3 90/3"},
        {"song 12up stops at B-7",
         TransposeRegion(TransposeRange::Song, TransposeSet::AllNotes, TransposeStep::OctaveUp),
         "cells 95/3 90/3 95/3 90/3"},
        {"pattern remap", size_t(AdvEditRegion::RemapPattern), "cells 90/7 90/3 90/3 90/3"},
        {"song remap", size_t(AdvEditRegion::RemapSong), "cells 90/7 90/3 90/7 90/3"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        rivtest::LayOut(dir.path(), rivtest::kAll);
        g_button = c.button;
        const rivtest::ChildResult r = rivtest::RunProgramIn(dir, PressOneButton);
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.cells), std::string::npos) << c.name << "\n" << r.err;
    }
}

}  // namespace
