// The four instrument screens in the program's frame: opened, clicked and
// dragged with the mouse as a user does, their texts read back through the
// fonts' recorder, their regions against their layouts.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/shell/AppGlobals.h"
#include "app/video/Video.h"
#include "engine/core/PackFile.h"
#include "engine/mixer/MixChannel.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "layouts/InsEExtLayout.h"
#include "layouts/InstrEdLayout.h"
#include "layouts/InstrFltLayout.h"
#include "layouts/SampleEdLayout.h"
#include "screens/instrument/InstrFltScreen.h"
#include "screens/instrument/SampleView.h"

namespace rivtest {
namespace {

class InstrumentScreens : public ScreensRig {
protected:
    // Instrument 1 with its key map on sample 0 and three samples (the third
    // stereo), current; the screen shown.
    Instrument& Open(ScreenId screen, uint32_t currentSample = 0) {
        Start();
        auto* ins = new Instrument;
        ins->ResetKeyMap();
        for (int k = 0; k < 3; ++k) {
            auto* s = new Sample;
            // The third sample gets 2000 values on 2 channels. The data is a ramp from 0 to 4900
            // that repeats every 50 values, so the waveform has something to draw, and the loop is
            // skipped if no data could be allocated.
            float* v = s->AllocData(k == 2 ? 2000 : 1000, k == 2 ? 2 : 1);
            for (int i = 0; v && i < (k == 2 ? 2000 : 1000); ++i) v[i] = float((i % 50) * 100);
            s->FinishData();
            s->SetVolume(64);
            ins->SetSample(k, s, true);
        }
        // The song counts instruments from 0 and the selection from 1, so slot 0 goes with
        // SelectInstrInBlock(1). The instrument has to be in the song before it is selected and
        // the screen opened.
        CurrentSong().SetInstrument(0, ins);
        main->SelectInstrInBlock(1);
        main->SetCurSample(currentSample);
        manager->ToggleScreen(screen);
        Frames(2);
        return *ins;
    }
    // Finds a text by the exact position it was drawn at. A miss returns a text naming the
    // position, so a failed comparison shows where nothing was drawn. After changing data a test
    // has to draw a frame before it reads.
    std::string TextAt(int x, int y) const {
        for (const DrawnText& t : texts)
            if (t.x == x && t.y == y) return t.text;
        return "<none at " + std::to_string(x) + "," + std::to_string(y) + ">";
    }
    // Press, move with the button held, release, with a frame after each: the screens read the
    // mouse once a frame, so without the frames the steps would merge and no drag would be seen.
    void Drag(int x0, int y0, int x1, int y1) {
        Mouse(x0, y0, true, false);
        Frame();
        Mouse(x1, y1, true, false);
        Frame();
        Mouse(x1, y1, false, false);
        Frame();
    }
    uint32_t Pixel(int x, int y) const { return video->BackBuffer()->GetPixel(x, y); }
};

TEST_F(InstrumentScreens, EachOpensAndClosesWithExit) {
    struct Case {
        ScreenId id;
        int exitX, exitY;
    };
    const Case cases[] = {{ScreenId::InstrEd, 740, 412}, {ScreenId::SampleEd, 730, 580},
                          {ScreenId::InsEExt, 730, 580}, {ScreenId::InstrFlt, 730, 580}};
    Open(ScreenId::InstrEd);
    // Open has already shown this screen; closing it lets every case start from the pattern
    // screen.
    manager->ToggleScreen(ScreenId::InstrEd);
    for (const Case& c : cases) {
        manager->ToggleScreen(c.id);
        Frames(2);
        EXPECT_TRUE(manager->IsVisible(c.id)) << SlotOf(c.id);
        // An editor takes the pattern's place while it is open, and its exit button has to bring
        // the pattern back.
        EXPECT_FALSE(manager->IsVisible(ScreenId::Pattern));
        Click(c.exitX, c.exitY);
        EXPECT_FALSE(manager->IsVisible(c.id)) << SlotOf(c.id);
        EXPECT_TRUE(manager->IsVisible(ScreenId::Pattern));
    }
}

TEST_F(InstrumentScreens, TheMenuButtonsOpenEachScreen) {
    struct Case {
        const char* what;
        int x, y;
        ScreenId id;
    };
    // The menu column's rows 6 and 7 (y 22 + 17 k), both columns.
    const Case cases[] = {{"Instr Ext", 386, 132, ScreenId::InsEExt},
                          {"Filter", 386, 149, ScreenId::InstrFlt},
                          {"Instr Ed", 474, 132, ScreenId::InstrEd},
                          {"Sample Ed", 474, 149, ScreenId::SampleEd}};
    // Opening and closing a screen sets up the instrument and leaves the menu with no editor open.
    // The clicks fall 8 pixels below a row's top: row 6 begins at 22 + 17 * 6 = 124, hence 132.
    Open(ScreenId::InstrEd);
    manager->ToggleScreen(ScreenId::InstrEd);
    Frames(2);
    for (const Case& c : cases) {
        Click(c.x, c.y);
        EXPECT_TRUE(manager->IsVisible(c.id)) << c.what;
        Click(c.x, c.y);
        EXPECT_FALSE(manager->IsVisible(c.id)) << c.what << " closes again";
    }
}

TEST_F(InstrumentScreens, APianoClickSetsTheZoneAndItsLabelShowsIt) {
    Instrument& ins = Open(ScreenId::InstrEd, 2);
    // White key k begins at 8 + 14 * k, and the click falls 5 pixels inside it. Key 14 is two
    // octaves of seven up, so note 24. The current sample, 2, is what the click assigns.
    Click(8 + 14 * 14 + 5, 590);  // white key 14: C-2
    EXPECT_EQ(ins.GetZoneSample(24, 0, 127), 2);
    Frame();
    // Labels of white keys stand 2 pixels inside the key, at 10 + 14 * k.
    EXPECT_EQ(TextAt(10 + 14 * 14, 582), "02");
    EXPECT_EQ(TextAt(10, 582), "00") << "the other keys keep sample 0";
    Shot("instr_ed_piano");
}

TEST_F(InstrumentScreens, WithATransposeTheClickSetsTheNoteItsLabelShows) {
    Instrument& ins = Open(ScreenId::InstrEd, 1);
    ins.m_nTranspose = 12;
    Click(8 + 14 * 14 + 5, 590);  // key C-2 shows note C-3's zone
    // Key 24 plus the transpose of 12 sets note 36; note 24 has to keep sample 0, or the click and
    // the label would speak of different notes.
    EXPECT_EQ(ins.GetZoneSample(36, 0, 127), 1);
    EXPECT_EQ(ins.GetZoneSample(24, 0, 127), 0);
    Frame();
    EXPECT_EQ(TextAt(10 + 14 * 14, 582), "01");
}

TEST_F(InstrumentScreens, AClickOverSplitVelocitiesDecidesEveryVelocity) {
    Instrument& ins = Open(ScreenId::InstrEd, 2);
    ins.ClearZones(26);
    // Sample 1 answers velocities 0..63 and sample 0 answers 64..127. The click's zone has to come
    // before both, so that layer 0 gives sample 2 at either velocity.
    ins.SetZone(26, 1, 0, 63);
    ins.SetZone(26, 0, 64, 127);
    Click(8 + 14 * 15 + 5, 590);  // D-2
    EXPECT_EQ(ins.GetZoneSample(26, 0, 10), 2);
    EXPECT_EQ(ins.GetZoneSample(26, 0, 100), 2);
    EXPECT_EQ(ins.GetZoneCount(26), 3) << "the imported zones stay behind it";
}

TEST_F(InstrumentScreens, LabelsStackTheLayersAndShowFFWithoutAZone) {
    Instrument& ins = Open(ScreenId::InstrEd);
    ins.ClearZones(0);
    ins.ClearZones(2);
    // The layers are added as 1, 2, 0, an order unlike the sample numbers, so the labels must
    // follow the order of the layers. Each further layer stands 8 pixels higher: 582, 574, 566.
    for (int s : {1, 2, 0}) ins.AddZoneSample(2, s, 0, 127);
    Frame();
    EXPECT_EQ(TextAt(10, 582), "FF") << "C-0 has no zone";
    EXPECT_EQ(TextAt(24, 582), "01");
    EXPECT_EQ(TextAt(24, 574), "02");
    EXPECT_EQ(TextAt(24, 566), "00");
    EXPECT_EQ(TextAt(17, 550), "00") << "black keys are labelled higher";
}

// A white key's label is black without a shadow (a black shadow on the white
// key would smear the digits); a black key's is white with one. Both show the
// same glyphs: the black pixels of the one match the white pixels of the other.
TEST_F(InstrumentScreens, WhiteKeyLabelsCarryNoShadow) {
    Open(ScreenId::InstrEd);
    const uint32_t white = video->PackColour(255, 255, 255);
    constexpr int kBoxW = 12, kBoxH = 9;
    int inked = 0;
    for (int dy = 0; dy < kBoxH; ++dy) {
        for (int dx = 0; dx < kBoxW; ++dx) {
            // Open maps both keys to sample 0, so both labels read "00" and their boxes can be
            // compared pixel by pixel. A shadow on the white key would add black pixels with no
            // white partner on the black key.
            const bool onWhiteKey = Pixel(10 + dx, 582 + dy) == 0;
            const bool onBlackKey = Pixel(17 + dx, 550 + dy) == white;
            EXPECT_EQ(onWhiteKey, onBlackKey) << "at +" << dx << ",+" << dy;
            inked += onBlackKey;
        }
    }
    // Two empty boxes would match as well, so this makes sure that there were digits to compare.
    EXPECT_GT(inked, 0) << "the labels were drawn";
}

TEST_F(InstrumentScreens, ValueRowsStopAtTheirLimitsByMouse) {
    Instrument& ins = Open(ScreenId::InstrEd);
    ins.GetSample(0)->SetVolume(127);
    // The first click reaches 128 and the other two must change nothing.
    for (int i = 0; i < 3; ++i) Click(780, 258);  // volume "+"
    EXPECT_EQ(ins.GetSample(0)->GetVolume(), 128);
    EXPECT_EQ(TextAt(575, 254), "          80");
    Click(782, 325);  // fade-out "+"
    EXPECT_EQ(ins.GetFadeOut(), 1);
    // Three octaves are 3 * 12 = 36 halftones, from C-4 to C-7.
    for (int i = 0; i < 3; ++i) Click(578 + 8, 466);  // " Octave up "
    EXPECT_EQ(ins.GetSample(0)->GetRelativeNote(), 36);
    EXPECT_EQ(TextAt(572, 444), std::string(24, ' ') + "C-7");
}

TEST_F(InstrumentScreens, AnEnvelopePointDraggedAboveThePanelStopsAt64) {
    Instrument& ins = Open(ScreenId::InstrEd);
    Envelope* e = ins.GetEnvelope(kEnvVolume, 0);
    e->SetEnabled(true);
    Frame();
    // The point's row by the same formula the panel draws with, since the press has to hit the
    // point to take hold of it. Its x is 45: value 40 plus the panel's 5.
    const int py = 273 + int(1.62f * float(64 - e->points[1].y));
    Drag(45, py, 300, 150);
    // The mouse ends above the panel and far to the right of the next point, so both limits are
    // met in one drag.
    EXPECT_EQ(e->points[1].y, 64);
    EXPECT_EQ(e->points[1].x, 80) << "held at its right neighbour";
    EXPECT_EQ(main->instrumentEditorSelections[kEnvVolume], 1u) << "the dragged point is selected";
    Drag(5, 273 + 52, 200, 273 + 52);
    EXPECT_EQ(e->points[0].x, 0) << "the first point stays at x 0";
    Shot("instr_ed_envelope");
}

TEST_F(InstrumentScreens, ARightClickedPresetIsWrittenToEnvCfg) {
    TempDir dir;
    const std::string saved = m_szStartDir;
    // Set before the screen is opened, so the right click writes into the temporary folder and not
    // into the program's own.
    m_szStartDir = dir.path();
    Instrument& ins = Open(ScreenId::InstrEd);
    ins.GetEnvelope(kEnvPanning, 0)->points[1].y = 11;
    // The preset buttons are 20 pixels apart from x 275; this presses the right button inside
    // button 3.
    Mouse(275 + 20 * 3 + 5, 383 + 5, false, true);
    Frame();
    Mouse(275 + 20 * 3 + 5, 383 + 5, false, false);
    Frame();
    EnvPresets reread;
    // EXPECT and not ASSERT: a failure must not leave the test before the start folder is put back
    // below.
    EXPECT_TRUE(reread.ReadEnvFile(dir.file("Env.cfg").c_str()));
    // Presets lie in one list, kPerRun for each envelope kind, so panning preset 3 follows all the
    // presets of the kinds before it.
    EXPECT_EQ(reread.GetPreset(EnvPresets::kPerRun * kEnvPanning + 3)->points[1].y, 11);
    m_szStartDir = saved;
}

TEST_F(InstrumentScreens, FilterPositionLinesOnlyWhileTheFilterIsOn) {
    Instrument& ins = Open(ScreenId::InstrFlt);
    ins.GetEnvelope(kEnvCutoff, 0)->SetEnabled(true);
    MixChannel* ch = sndPlayer->GetEngine().GetTrackChannel(5);
    // The channel plays instrument index 0, the one on show. The position is set after Start, so
    // that Start cannot replace it; 200 is drawn at x 203 in this panel.
    ch->m_nInstrument = 0;
    ch->m_cutoffEnv.Start(ins.GetEnvelope(kEnvCutoff, 0));
    ch->m_cutoffEnv.position = 200.0f;
    const uint32_t line = GetSkinColours().linesColour;
    Frame();
    EXPECT_NE(Pixel(203, 290), line) << "filter off";
    // Only this switch changes between the two frames, so the line's appearance can have no other
    // cause.
    ins.m_filter.on = 1;
    Frame();
    EXPECT_EQ(Pixel(203, 290), line) << "filter on";
    Shot("instr_flt_lines");
}

TEST_F(InstrumentScreens, FilterCaptionsFollowTheKind) {
    Instrument& ins = Open(ScreenId::InstrFlt);
    ins.m_filter.type = 1;
    Frame();
    EXPECT_EQ(TextAt(4, 252), FilterKindName(1, 1));
    EXPECT_EQ(TextAt(67, 516), FilterKindName(1, 0));
    // Seven clicks lead from kind 1 to kind 8; the other three check that it stays there.
    for (int i = 0; i < 10; ++i) Click(152, 520);  // kind "+"
    EXPECT_EQ(ins.m_filter.type, 8u);
    Frame();
    EXPECT_EQ(TextAt(4, 384), FilterKindName(8, 2));
    EXPECT_EQ(TextAt(67, 516), FilterKindName(8, 0));
}

TEST_F(InstrumentScreens, TheSampleEditorSelectsByDragAndServesItsKeys) {
    Instrument& ins = Open(ScreenId::SampleEd, 1);
    Sample& s = *ins.GetSample(1);
    // Dragged from right to left: the start must still be the smaller position. Only x counts, so
    // the change in y has no effect on the selection.
    Drag(300, 400, 100, 420);
    EXPECT_TRUE(s.HasSelection());
    EXPECT_EQ(s.m_nSelStart, SelectionPosition(100, 1000, 1));
    EXPECT_EQ(s.m_nSelEnd, SelectionPosition(300, 1000, 1));
    Shot("sample_ed_selection");
    Mouse(200, 400, false, true);
    Frame();
    Mouse(200, 400, false, false);
    Frame();
    EXPECT_FALSE(s.HasSelection()) << "a right click clears";
    // Goes through the link that serves the editor's keys, so the keyboard path is tested and not
    // the mouse.
    links->EditorHostLink()->SampleEdit(SampleEditOp::SelectAll);
    EXPECT_TRUE(s.HasSelection());
    EXPECT_EQ(s.m_nSelEnd, 1000u);
    links->EditorHostLink()->SampleEdit(SampleEditOp::Crop);
    EXPECT_EQ(s.GetLength(), 1000u) << "crop of the whole sample keeps it";
    EXPECT_TRUE(sndPlayer->IsAudioRunning()) << "the edit's bracket ends with the audio running";
    // The edit leaves the audio switched on, so the test turns it off before the fixture is taken
    // down.
    sndPlayer->SetAudioRunning(false);
}

TEST_F(InstrumentScreens, TheOutputSwitchOnAnEmptySlotCreatesTheInstrument) {
    Open(ScreenId::InsEExt);
    // Block entry 5 is song index 4, which is still empty; the check below makes sure that the
    // click is what creates the instrument.
    main->SelectInstrInBlock(5);
    Frames(2);
    ASSERT_EQ(CurrentSong().GetInstrument(4), nullptr);
    Click(7 + 8, 267 + 8);
    Instrument* ins = CurrentSong().GetInstrument(4);
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(ins->GetMidiSettings()[kMidiOn], 1);
    ASSERT_NE(ins->GetSample(0), nullptr);
    EXPECT_EQ(ins->GetSample(0)->GetLength(), 0u);
    Frame();
    // The new instrument's channel is its first one, shown as 01.
    EXPECT_EQ(TextAt(88, 287), "01") << "the new instrument shows its channel";
    Shot("ins_e_ext");
}

// With RIV_TEST_SHOT_DIR set: the four screens in the program's own skin, to look at.
TEST_F(InstrumentScreens, ShotsInTheProgramsSkin) {
    if (!std::getenv("RIV_TEST_SHOT_DIR")) GTEST_SKIP() << "only for shots";
    PackFile skin((std::string(RIV_RUN_DIR) + "/Skins/Default.ovs").c_str());
    if (!skin.IsOpen()) GTEST_SKIP() << "no skin in the run folder";
    m_pDefaultSkinPack = &skin;
    Instrument& ins = Open(ScreenId::InstrEd, 1);
    ins.GetEnvelope(kEnvVolume, 0)->SetEnabled(true);
    ins.GetEnvelope(kEnvVolume, 0)->SetSustainOn(true);
    ins.GetEnvelope(kEnvPanning, 0)->SetLoopOn(true);
    ins.GetEnvelope(kEnvPanning, 0)->SetLoopEnd(3);
    ins.SetZone(30, 2, 0, 127);
    Frames(2);
    Shot("skin_instr_ed");
    Sample& s = *ins.GetSample(1);
    s.SetLoopType(kLoopForward);
    s.SetLoopStart(200);
    s.SetLoopEnd(700);
    s.SetSelection(300, 500, true);
    // The names below belong to these screens by position, so both lists have to keep the same
    // order.
    const ScreenId others[] = {ScreenId::SampleEd, ScreenId::InsEExt, ScreenId::InstrFlt};
    const char* names[] = {"skin_sample_ed", "skin_ins_e_ext", "skin_instr_flt"};
    for (int k = 0; k < 3; ++k) {
        // Toggling the next screen while one is open switches over to it, so no screen is closed
        // inside the loop and only the last one needs it afterwards.
        manager->ToggleScreen(others[k]);
        Frames(2);
        Shot(names[k]);
    }
    manager->ToggleScreen(ScreenId::InstrFlt);
    Frame();
}

// Every region a screen registers is one of its layout's, or, for the marks
// that move with the data (envelope points, piano keys, waveform and loop
// handles), lies inside one of its panels.
bool Conforms(const ScreenLayout& l, const int* r) {
    // r holds left, top, right and bottom on the screen, while a layout region holds a position
    // relative to the layout's origin and a size. An exact match is accepted for any region; lying
    // inside counts only for panels, so a misplaced button within a larger button is still
    // reported.
    for (size_t i = 0; i < l.regionCount; ++i) {
        const LayoutRegion& g = l.regions[i];
        const int left = l.originX + g.x, top = l.originY + g.y;
        if (r[0] == left && r[1] == top && r[2] == left + g.w && r[3] == top + g.h) return true;
        if (g.kind == RegionKind::Panel && r[0] >= left && r[1] >= top && r[2] <= left + g.w && r[3] <= top + g.h)
            return true;
    }
    return false;
}

TEST_F(InstrumentScreens, EveryRegionIsOneOfTheLayoutsOrInsideItsPanels) {
    const struct {
        ScreenId id;
        const ScreenLayout* layout;
    } cases[] = {{ScreenId::InstrEd, &kInstrEdLayout},
                 {ScreenId::SampleEd, &kSampleEdLayout},
                 {ScreenId::InsEExt, &kInsEExtLayout},
                 {ScreenId::InstrFlt, &kInstrFltLayout}};
    Instrument& ins = Open(ScreenId::InstrEd);
    // The loop is set so that the sample editor's loop handles are among the regions checked.
    ins.GetSample(0)->SetLoopType(kLoopForward);
    ins.GetSample(0)->SetCloneLink(nullptr, 0, 0);
    manager->ToggleScreen(ScreenId::InstrEd);
    for (const auto& c : cases) {
        manager->ToggleScreen(c.id);
        Frame();
        // The regions are those registered by the frame just drawn, so the frame has to come
        // before the loop.
        GWidgets& w = Widgets();
        int mine = 0;
        for (int i = 0; i < w.RegionCount(); ++i) {
            const int* r = w.RegionRect(i);
            if (r[1] < kEditY) continue;  // the panels above the editor area
            ++mine;
            EXPECT_TRUE(Conforms(*c.layout, r)) << c.layout->name << " registers {" << r[0] << ", " << r[1] << ", "
                                                << r[2] << ", " << r[3] << "}";
        }
        // A screen that registered nothing would pass the loop without a single check; this asks
        // for more than five regions in the editor area.
        EXPECT_GT(mine, 5) << c.layout->name;
        // Closed again, so the next screen is opened from the same state and its regions are not
        // mixed with this one's.
        manager->ToggleScreen(c.id);
    }
}

}  // namespace
}  // namespace rivtest
