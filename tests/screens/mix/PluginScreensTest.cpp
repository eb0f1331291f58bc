// The effect slot and song synth screens: the parameter list's rows, steps,
// slider and scroll, the " Edit " button of a plug-in with its own window,
// and "Delete", which only posts the empty slot for the next frame.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>

#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "layouts/MultiFxLayout.h"
#include "screens/mix/ParamList.h"

namespace rivtest {
namespace {

// Twenty is more than the fourteen rows of one page, so a stub built with the default count has
// something to scroll: its list stops at scroll 8, where parameters 8 to 19 fill twelve rows.
constexpr int kStubParams = 20;

// The parameter operations both plug-in kinds share.
template <typename Base>
class StubPlugin : public Base {
public:
    // All 32 names and values are filled whatever the count is. Tests rely on the starting value
    // 0.25: one increment on an untouched parameter gives 0.251.
    explicit StubPlugin(int count = kStubParams, bool editor = false) : m_count(count), m_editor(editor) {
        for (int i = 0; i < kMaxParams; ++i) {
            m_names[i] = "Param " + std::to_string(i);
            m_values[i] = 0.25f;
        }
    }
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    const char* GetPath() override { return "stub.so"; }
    const char* GetName() override { return "Stub plug-in"; }
    int32_t GetNumParams() override { return m_count; }
    // The pointer refers into m_names, which is not written after construction, so it stays valid
    // as long as the plug-in lives.
    const char* GetParamName(int32_t i) override { return InRange(i) ? m_names[i].c_str() : ""; }
    const char* GetParamDisplay(int32_t) override { return "shown"; }
    const char* GetParamLabel(int32_t) override { return "dB"; }
    void SetParameter(int32_t i, float v) override {
        if (InRange(i)) m_values[i] = v;
    }
    float GetParameter(int32_t i) override { return InRange(i) ? m_values[i] : 0.0f; }
    bool IsStereoIn() override { return true; }
    bool HasEditor() override { return m_editor; }

private:
    static constexpr int kMaxParams = 32;
    // Both upper bounds matter: a stub built with a count above 32 still reports that count, but
    // indices from 32 on must not reach the arrays. Outside the range a read gives "" or 0 and a
    // write is dropped.
    bool InRange(int32_t i) const { return i >= 0 && i < m_count && i < kMaxParams; }
    int m_count;
    bool m_editor;
    std::array<std::string, kMaxParams> m_names;
    std::array<float, kMaxParams> m_values;
};

// Tells how an effect leaves its slot by counting Unload calls and destructor runs separately.
// Both counters are dereferenced without a null test, so they must be set before the effect is
// unloaded or destroyed; ShowEffect sets them right after construction.
class StubEffect : public StubPlugin<MultiFx> {
public:
    using StubPlugin::StubPlugin;
    ~StubEffect() override { ++*ends; }
    int32_t Unload() override {
        ++*unloads;
        return 0;
    }
    int* unloads = nullptr;
    int* ends = nullptr;
};
using StubSynth = StubPlugin<Synth>;

// Clicks on the slider and the scroll bar are built by hand from this y and the region's bare x,
// whereas Centre adds the layout's own origin. The two ways agree only while originX is 0 and
// originY equals this value, so move them together.
constexpr int kEditY = 248;

// The centre of a layout region in window coordinates.
struct Point {
    int x, y;
};
Point Centre(size_t region) {
    const LayoutRegion& r = kMultiFxLayout.regions[region];
    return {kMultiFxLayout.originX + r.x + r.w / 2, kMultiFxLayout.originY + r.y + r.h / 2};
}
// The cast makes the enumerator an index into the layout's region table, so the enum and the table
// must keep the same order.
Point Centre(MultiFxRegion name) { return Centre(size_t(name)); }
Point RowCentre(int row, ParamRowPart part) { return Centre(ParamRowRegion(row, part)); }

// Fixture that puts a stub into the current slot, opens its screen and then works it through mouse
// input alone. Tests read the outcome from three places: the plug-in's parameter values, the
// fields of main, and the texts drawn.
class PluginScreens : public ScreensRig {
protected:
    // An effect installed in the current slot and the effect screen shown.
    StubEffect* ShowEffect(int count = kStubParams, bool editor = false) {
        Start();
        auto* fx = new StubEffect(count, editor);
        // The counters are attached before SetEffect hands the effect over, because from then on
        // the engine may unload and destroy it.
        fx->unloads = &unloads;
        fx->ends = &ends;
        sndPlayer->GetEngine().SetEffect(main->GetCurEffect(), fx);
        manager->ToggleScreen(ScreenId::MultiFx);
        Frames(2);
        return fx;
    }
    StubSynth* ShowSynth(int count = kStubParams, bool editor = false) {
        Start();
        auto* synth = new StubSynth(count, editor);
        // GetCurSynth counts from 1 and the song's slots from 0, so current synth 1 is stored in
        // slot 0.
        CurrentSong().SetSynth(uint16_t(main->GetCurSynth() - 1), synth);
        manager->ToggleScreen(ScreenId::SynthList);
        Frames(2);
        return synth;
    }
    // Compares whole strings, so "Param 1" is not found merely because "Param 13" was drawn.
    bool Drawn(const std::string& text) const {
        for (const DrawnText& t : texts)
            if (t.text == text) return true;
        return false;
    }
    // A row counts as shown when at least one text lies exactly on its line, whose y is kEditY +
    // kParamRowY plus one kParamRowStep per row. Rows past the last parameter draw no text there
    // and are left out.
    int ParamRowsShown() const {
        int n = 0;
        for (int r = 0; r < kParamRows; ++r)
            if (!TextsAt(kEditY + kParamRowY + kParamRowStep * r).empty()) ++n;
        return n;
    }
    void ClickAt(Point p) { Click(p.x, p.y); }
    // Each parameter row set across its slider by clicks, then stepped down and up.
    template <typename Plugin>
    void DriveRows(Plugin* plugin) {
        // Row r is taken to be parameter r below, which holds only while the list is at scroll 0.
        // The minimum keeps the loop off empty rows for plug-ins with less than a page of
        // parameters.
        const int rows = std::min(kParamRows, int(plugin->GetNumParams()));
        for (int r = 0; r < rows; ++r) {
            const LayoutRegion& s = kMultiFxLayout.regions[ParamRowRegion(r, ParamRowPart::Slider)];
            const int y = kEditY + s.y + s.h / 2;
            // The slider must be at least 8 pixels wide, or the step becomes 0 and the loop never
            // ends. Integer division can also miss the right end: a width of 100 steps by 12 and
            // stops at 96, hence the separate click on the end below.
            for (int x = s.x; x <= s.x + s.w; x += s.w / 8) {
                Click(x, y);
                // Spreads the changes over real time, so that audio rendering alongside can meet
                // the values in between.
                SDL_Delay(3);
            }
            Click(s.x + s.w, y);
            EXPECT_FLOAT_EQ(plugin->GetParameter(r), 1.0f) << "row " << r << " set at its right end";
            // The value stands at 1.0 here, where an increment has no room. Stepping down first
            // makes the later comparison with "before" meaningful.
            Hold(RowCentre(r, ParamRowPart::Decrement), 2);
            const float before = plugin->GetParameter(r);
            Hold(RowCentre(r, ParamRowPart::Increment), 4);
            EXPECT_GT(plugin->GetParameter(r), before) << "row " << r;
        }
    }
    int unloads = 0, ends = 0;
    // Keeps the left button down for the given number of frames. The frame after the release lets
    // the screen see the button up before the next press.
    void Hold(Point p, int frames) {
        Mouse(p.x, p.y, true, false);
        Frames(frames);
        Mouse(p.x, p.y, false, false);
        Frame();
    }
};

TEST(ParamListArithmetic, ScrollLimitsNeverWrapForSmallOrEmptyLists) {
    // The expected numbers follow two rules: the limit is the count less 12, not below 0, and the
    // positions are the count less 13, not below 1. With 20 parameters that gives 8 and 7. At its
    // bottom the effect's bar reaches positions - 1, here 6, while the synth's bar reaches the
    // limit, 8.
    struct Case {
        const char* name;
        int count, limit, positions, effectBarAtEnd, synthBarAtEnd;
    };
    const Case cases[] = {
        {"empty", 0, 0, 1, 0, 0},
        {"fewer than a page", 5, 0, 1, 0, 0},
        {"thirteen", 13, 1, 1, 0, 1},
        {"twenty", 20, 8, 7, 6, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParamScrollLimit(c.count), c.limit) << c.name;
        EXPECT_EQ(ParamBarPositions(c.count), c.positions) << c.name;
        EXPECT_EQ(ParamScrollFromBar(PluginSlot::Effect, c.count, 1.0f), c.effectBarAtEnd) << c.name;
        EXPECT_EQ(ParamScrollFromBar(PluginSlot::Synth, c.count, 1.0f), c.synthBarAtEnd) << c.name;
        EXPECT_EQ(ParamScrollFromBar(PluginSlot::Effect, c.count, 0.0f), 0) << c.name;
    }
}

TEST_F(PluginScreens, AnEffectOfTwentyParametersShowsFourteenRowsAndScrollsToEight) {
    ShowEffect();
    EXPECT_TRUE(Drawn("Stub plug-in"));
    EXPECT_TRUE(Drawn("Param 0"));
    EXPECT_TRUE(Drawn("Param 13"));
    EXPECT_FALSE(Drawn("Param 14"));
    EXPECT_EQ(ParamRowsShown(), kParamRows);
    // Twelve clicks are four more than the limit of 8, so the last ones must leave the scroll
    // where it is.
    for (int i = 0; i < 12; ++i) ClickAt(Centre(MultiFxRegion::ScrollDown));
    Frame();
    EXPECT_EQ(main->effectParamScroll, 8);
    EXPECT_TRUE(Drawn("Param 19"));
    EXPECT_EQ(ParamRowsShown(), kParamRows - 2) << "the last two rows stay empty";
    ClickAt(Centre(MultiFxRegion::ScrollUp));
    Frame();
    EXPECT_EQ(main->effectParamScroll, 7);
}

TEST_F(PluginScreens, TheEffectScrollBarReachesSixAtItsBottom) {
    ShowEffect();
    const LayoutRegion& bar = RegionAt(kMultiFxLayout, MultiFxRegion::ScrollBar);
    // The bottom edge of the bar stands for fraction 1.0. For twenty parameters the effect's bar
    // has seven positions, 0 to 6, so it ends two short of what the buttons reach.
    ClickAt({bar.x + bar.w / 2, kEditY + bar.y + bar.h});
    Frame();
    EXPECT_EQ(main->effectParamScroll, 6);
}

TEST_F(PluginScreens, StepsStopAtOneAndTheSliderSetsTheMousesFraction) {
    StubEffect* fx = ShowEffect();
    // One step is 0.001, so from 0.9995 it would pass 1.0 and has to be cut there. The decrement
    // from 0.0005 tests the same at 0.
    fx->SetParameter(0, 0.9995f);
    ClickAt(RowCentre(0, ParamRowPart::Increment));
    EXPECT_FLOAT_EQ(fx->GetParameter(0), 1.0f);
    ClickAt(RowCentre(0, ParamRowPart::Increment));
    EXPECT_FLOAT_EQ(fx->GetParameter(0), 1.0f);
    fx->SetParameter(1, 0.0005f);
    ClickAt(RowCentre(1, ParamRowPart::Decrement));
    EXPECT_FLOAT_EQ(fx->GetParameter(1), 0.0f);
    const LayoutRegion& s = kMultiFxLayout.regions[ParamRowRegion(2, ParamRowPart::Slider)];
    // Parameter 2 starts at 0.25, the very value the quarter click should give. Moving it to 1.0
    // first proves that the second click sets it; the tolerance covers whole-pixel rounding.
    ClickAt({s.x + s.w, kEditY + s.y + s.h / 2});
    EXPECT_FLOAT_EQ(fx->GetParameter(2), 1.0f);
    ClickAt({s.x + s.w / 4, kEditY + s.y + s.h / 2});
    EXPECT_NEAR(fx->GetParameter(2), 0.25f, 0.02f);
}

TEST_F(PluginScreens, AnEffectWithItsOwnWindowShowsEditAndNoRows) {
    ShowEffect(kStubParams, true);
    EXPECT_EQ(ParamRowsShown(), 0);
    ClickAt(Centre(MultiFxRegion::Edit));
    EXPECT_TRUE(main->openVstEditorRequest);
    // Target 0 means the effect slot; the synth screen posts 1 through the same request.
    EXPECT_EQ(main->vstEditorTarget, 0u);
    // Cleared by hand so that the request does not stay pending after the checks.
    main->openVstEditorRequest = 0;
}

TEST_F(PluginScreens, DeleteOnlyPostsTheEmptySlotForTheFramesStep) {
    ShowEffect();
    const Point del = Centre(MultiFxRegion::Delete);
    // Press and release are sent in separate frames to show that the press alone leaves the effect
    // in its slot.
    Mouse(del.x, del.y, true, false);
    Frame();
    EXPECT_NE(sndPlayer->GetEngine().GetEffect(main->GetCurEffect()), nullptr) << "acts on release";
    Mouse(del.x, del.y, false, false);
    Frame();
    EXPECT_TRUE(main->pendingEffect == nullptr && !main->clearEffectRequest) << "the posted change was taken";
    EXPECT_EQ(sndPlayer->GetEngine().GetEffect(main->GetCurEffect()), nullptr);
    // One Unload and one destructor run show that the effect was taken down fully and not twice.
    // Its pointer is dead from here on, which is why the test never keeps it.
    EXPECT_EQ(unloads, 1) << "removed by the engine's slot change, not deleted in place";
    EXPECT_EQ(ends, 1);
    // The slot was emptied during the previous frame; one more frame draws the screen from the
    // empty slot.
    Frame();
    EXPECT_TRUE(Drawn("No Effect"));
}

TEST_F(PluginScreens, AnEmptySlotShowsNoEffectAndNoRows) {
    Start();
    manager->ToggleScreen(ScreenId::MultiFx);
    Frames(2);
    EXPECT_TRUE(Drawn("No Effect"));
    EXPECT_EQ(ParamRowsShown(), 0);
    ClickAt(Centre(MultiFxRegion::ScrollDown));
    Frame();
    EXPECT_EQ(main->effectParamScroll, 0);
}

TEST_F(PluginScreens, TheSynthListScrollsToEightByButtonAndBar) {
    StubSynth* synth = ShowSynth();
    EXPECT_EQ(ParamRowsShown(), kParamRows);
    for (int i = 0; i < 12; ++i) ClickAt(Centre(MultiFxRegion::ScrollDown));
    Frame();
    EXPECT_EQ(main->GetSynthParamScroll(), 8);
    EXPECT_EQ(ParamRowsShown(), kParamRows - 2);
    // Steps back from 8 first, so that the bar click has to bring the scroll to 8 again by itself.
    ClickAt(Centre(MultiFxRegion::ScrollUp));
    const LayoutRegion& bar = RegionAt(kMultiFxLayout, MultiFxRegion::ScrollBar);
    ClickAt({bar.x + bar.w / 2, kEditY + bar.y + bar.h});
    Frame();
    EXPECT_EQ(main->GetSynthParamScroll(), 8);
    // At scroll 8 the first row belongs to parameter 8, so its value moves from 0.25 to 0.251.
    ClickAt(RowCentre(0, ParamRowPart::Increment));
    EXPECT_FLOAT_EQ(synth->GetParameter(8), 0.251f);
}

TEST_F(PluginScreens, ASynthWithItsOwnWindowOpensItAsTargetOne) {
    ShowSynth(kStubParams, true);
    EXPECT_EQ(ParamRowsShown(), 0);
    ClickAt(Centre(MultiFxRegion::Edit));
    EXPECT_TRUE(main->openVstEditorRequest);
    EXPECT_EQ(main->vstEditorTarget, 1u);
    main->openVstEditorRequest = 0;
}

TEST_F(PluginScreens, DeletingTheSynthPostsTheEmptySlot) {
    ShowSynth();
    const int slot = int(main->GetCurSynth()) - 1;
    ClickAt(Centre(MultiFxRegion::Delete));
    Frames(2);
    EXPECT_EQ(CurrentSong().GetSynth(slot), nullptr);
    EXPECT_EQ(ParamRowsShown(), 0);
}

// Our own effects in the current slot, their parameter rows stepped and
// dragged while the saw plays into them: the render processes as they move.
TEST_F(PluginScreens, RealEffectParametersMoveWhileTheAudioPlays) {
    const char* libraries[] = {"EchoBank.so", "JetSweep.so"};
    Start();
    for (const char* library : libraries) {
        SCOPED_TRACE(library);
        const std::string path = std::string(RIV_RUN_DIR) + "/" + library;
        MultiFx* fx = CreateEffectPlugin(path.c_str(), sndPlayer->GetEngine().m_nSampleRate);
        ASSERT_NE(fx, nullptr) << path;
        // In the second round this replaces the first library's effect, so fx from the round
        // before must not be used again.
        sndPlayer->GetEngine().SetEffect(main->GetCurEffect(), fx);
        ASSERT_EQ(sndPlayer->GetEngine().GetEffect(main->GetCurEffect()), fx);
        manager->ToggleScreen(ScreenId::MultiFx);
        Frames(2);
        Instrument* ins = PlaySaw(4);
        // Opens the instrument's send to the slot under test; the saw reaches the effect through
        // it.
        ins->m_aSends[main->GetCurEffect()].on = 1;
        DriveRows(fx);
        EXPECT_TRUE(sndPlayer->IsPlaying());
        sndPlayer->SetAudioRunning(false);
        sndPlayer->Stop(0, 1);
        // The same call opened the screen above, so this one closes it. Left open, the next
        // round's toggle would hide the screen and its clicks would miss the rows.
        manager->ToggleScreen(ScreenId::MultiFx);
        Frame();
    }
}

// A synth in the current song synth slot, rendering for the instrument that
// plays through it while its parameter rows move.
TEST_F(PluginScreens, SynthParametersMoveWhileItRenders) {
    StubSynth* synth = ShowSynth();
    const int slot = int(main->GetCurSynth()) - 1;
    Instrument* ins = PlaySaw(4);
    ins->m_bUseSongSynth = 1;
    // The instrument's setting takes the slot counted from 0, as SetSynth does, and not the number
    // from GetCurSynth.
    ins->GetMidiSettings()[kMidiSynthSlot] = uint8_t(slot);
    ins->GetMidiSettings()[kMidiOn] = 1;
    DriveRows(synth);
    EXPECT_TRUE(sndPlayer->IsPlaying());
    sndPlayer->SetAudioRunning(false);
}

}  // namespace
}  // namespace rivtest
