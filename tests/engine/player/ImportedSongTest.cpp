// A module read through the player's importer order plays through the sequencer.
#include <gtest/gtest.h>

#include "../import/ModuleWriters.h"
#include "PlayerHarness.h"
#include "engine/core/FileStream.h"

using namespace playertest;
using namespace modwrite;

// The cell is fetched from the loaded song first and its note value kept, so the last part can
// check the playing track against what the importer stored rather than against the raw file byte
// 49.
TEST(ImportedSong, XmLoadsThroughTheImporterOrderAndPlays) {
    XmModule m;
    m.channels = 2;
    XmPattern p;
    p.rows = 4;
    // Row 0: C-4 of instrument 1 with a volume slide down by 2 on channel 0.
    Bytes packed;
    Append(packed, XmFull(49, 1, 0, 0x0A, 0x02));
    // Two channels by four rows make eight cells. The first is already packed, so the loop starts
    // at 1 and adds seven empty ones.
    for (int cell = 1; cell < 2 * 4; ++cell) Append(packed, XmMasked(0, {}));
    p.packed = packed.vec();
    m.patterns.push_back(p);
    XmInstrument ins;
    ins.samples.push_back(Sample8(std::vector<int8_t>(2000, 40)));
    m.instruments.push_back(ins);

    rivtest::TempDir dir;
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("song.xm"), m.Build().vec()));
    FileStream* stream = FileOpen(dir.file("song.xm").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    Harness h;
    LoadContext context;
    bool unknown = true;
    Song* song = h.player.LoadSong(stream, &unknown, &context);
    FileClose(stream);
    delete stream;
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(unknown);
    const PatternCell* cell = song->GetPattern(0)->GetCell(0, 0);
    ASSERT_NE(cell, nullptr);
    const uint8_t note = cell->note;

    h.player.SetSong(song);
    auto trace = h.Trace(0, 3);
    EXPECT_TRUE(h.player.IsTrackSounding(0));
    EXPECT_EQ(h.player.GetTrackNote(0), note);
    // The slide of 2 in the file shows up as 4 per tick in the player's note volume, so two ticks
    // after row 0 it is 8 lower.
    EXPECT_EQ(trace[1].noteVolume, trace[0].noteVolume - 4);
    EXPECT_EQ(trace[2].noteVolume, trace[0].noteVolume - 8);
}
