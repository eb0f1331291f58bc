// Editor state: construction, frame copies and the requests run once per frame.
#include <gtest/gtest.h>

#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "engine/plugins/UnloadedPlugin.h"
#include "tests/app/editor/EditorRig.h"

using rivtest::EditorRig;

namespace rivtest {
// The single definition of the static declared in EditorRig.h; other test sources that use the rig
// link against this one.
FakeHost* FakeHost::current = nullptr;
int FakeHost::ToggleCallback(WidgetParams*) {
    // Null once a rig has been destroyed, in which case the callback does nothing.
    if (current) current->ToggleDialog();
    return 0;
}
}  // namespace rivtest

namespace {

// Counts its live instances through a pointer, so tests can see when an effect is freed. The
// counter must outlive every instance. A nonzero initResult plays an effect whose initialisation
// fails.
struct CountingFx : MultiFx {
    explicit CountingFx(int* alive, int32_t initResult = 0) : m_alive(alive), m_init(initResult) { ++*m_alive; }
    ~CountingFx() override { --*m_alive; }
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return m_init; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return "fx/echo.so"; }
    int* m_alive;
    int32_t m_init;
};

// The caller gets ownership and normally passes it on through SetPendingSample.
Sample* NamedSample(const char* name) {
    Sample* s = new Sample();
    s->SetName(name);
    return s;
}

}  // namespace

TEST(EditorState, StartsAsTheTableSays) {
    GMain m;
    // Instruments and synths are numbered from 1 here, while effects and samples start at 0.
    EXPECT_EQ(m.GetCurInstrument(), 1u);
    EXPECT_EQ(m.GetCurSynth(), 1u);
    EXPECT_EQ(m.GetCurEffect(), 0);
    EXPECT_EQ(m.GetCurSample(), 0u);
    EXPECT_EQ(m.GetVisibleChannelCount(), 16);
    EXPECT_EQ(m.GetFirstVisibleChannel(), 0);
    EXPECT_EQ(m.cursorAdd, 1u);
    EXPECT_EQ(m.selectionActive, 0);
    EXPECT_EQ(m.blockClipboard.GetNumRows(), 256);
    EXPECT_EQ(m.patternClipboard.GetNumRows(), 256);
    EXPECT_EQ(m.trackClipboard.GetNumRows(), 256);
    EXPECT_TRUE(m.blockClipboard.GetCell(63, 255)->IsEmpty());
    EXPECT_TRUE(m.trackClipboard.GetCell(255)->IsEmpty());
    EXPECT_EQ(m.env.GetMacro(9)->volume, 0);
    EXPECT_FALSE(m.env.GetPreset(31)->IsEnabled());
}

TEST(EditorState, SettersTakeEffectFromTheNextFrame) {
    EditorRig rig;
    rig.main.SetCurSample(3);
    // The second call replaces the first before any frame runs, so 3 never becomes current.
    rig.main.SetCurSample(5);
    EXPECT_EQ(rig.main.GetCurSample(), 0u);
    rig.Frame();
    EXPECT_EQ(rig.main.GetCurSample(), 5u);

    rig.main.SetInstrBlock(2);
    // Blocks hold eight instruments: 2 * 8 + 3 = 19. Both calls are combined in the frame, and
    // until then the current number stays 1.
    rig.main.SelectInstrInBlock(3);
    EXPECT_EQ(rig.main.GetCurInstrument(), 1u);
    rig.Frame();
    EXPECT_EQ(rig.main.GetCurInstrument(), 19u);
}

TEST(EditorState, EachRequestRunsInItsOwnAudioBracket) {
    EditorRig rig;
    Song* song = rig.player.song;
    song->SetInstrument(0, new Instrument());
    Instrument* withSample = new Instrument();
    withSample->SetSample(0, new Sample(), true);
    song->SetInstrument(1, withSample);
    // Drops whatever setting up the rig logged, so the comparison below covers one frame only.
    rig.player.Take();

    // What each bracket changed is in place when the audio runs again.
    std::vector<std::string> seen;
    // Adds five marks each time the audio restarts: instrument slots 0 and 4, synth slot 2,
    // instrument slot 7 and effect slot 3. Entry n therefore shows the song after the nth bracket.
    rig.player.onAudioOn = [&] {
        seen.push_back(std::string(song->GetInstrument(0) ? "i" : "-") + (song->GetInstrument(4) ? "I" : "-") +
                       (song->GetSynth(2) ? "S" : "-") + (song->GetInstrument(7) ? "s" : "-") +
                       (rig.player.engine.GetEffect(3) ? "F" : "-"));
    };
    int alive = 0;
    rig.main.RequestDeleteInstrument();                                    // instrument 1 (slot 0)
    rig.main.SetPendingInstrument(4, new Instrument(), "lead.ovi");
    rig.main.SetPendingSynth(2, new rivtest::TestSynth());
    // Slot 7 holds no instrument, so the sample load has to create one; that is what the "s" mark
    // detects.
    rig.main.SetPendingSample(7, 0, NamedSample("kick.wav"), "kick.wav");
    rig.main.SetPendingEffect(3, new CountingFx(&alive));
    rig.Frame();
    // The first four requests also stop the voices with "stop 1 1"; the effect request only
    // switches the audio off and on.
    EXPECT_EQ(rig.player.Take(),
              "audio off, stop 1 1, audio on, audio off, stop 1 1, audio on, audio off, stop 1 1, audio on, "
              "audio off, stop 1 1, audio on, audio off, audio on");
    // The adjacent literals "----" and "-" join into five dashes: after the first bracket
    // instrument slot 0 is already empty and nothing has been loaded. Each later entry gains one
    // mark, which fixes the order delete, instrument, synth, sample, effect.
    EXPECT_EQ(seen, (std::vector<std::string>{"----" "-", "-I---", "-IS--", "-ISs-", "-ISsF"}));
    EXPECT_STREQ(rig.main.instrumentFileName, "lead.ovi");
    EXPECT_STREQ(rig.main.sampleFileName, "kick.wav");
    EXPECT_STREQ(song->GetEffectPath(3), "fx/echo.so");

    // Requests are gone: the next frame brackets nothing.
    rig.Frame();
    EXPECT_EQ(rig.player.Take(), "");
    // The effect has to go before the test ends: alive is declared after rig and so is destroyed
    // first, and the effect's destructor writes to it.
    rig.player.engine.SetEffect(3, nullptr);
    EXPECT_EQ(alive, 0);
}

TEST(EditorState, DeleteRequestsOnEmptySlotsDoNothing) {
    EditorRig rig;
    rig.player.Take();
    rig.main.RequestDeleteInstrument();
    rig.main.RequestDeleteSample();
    rig.Frame();
    // With nothing to delete, no audio bracket is opened, so playback is not interrupted. The
    // request flags are still cleared, or they would fire later once the slot is filled.
    EXPECT_EQ(rig.player.Take(), "");
    EXPECT_EQ(rig.main.deleteInstrumentRequest, 0);
    EXPECT_EQ(rig.main.deleteSampleRequest, 0);
}

TEST(EditorState, DeleteSampleFreesTheCurrentSample) {
    EditorRig rig;
    Instrument* instrument = new Instrument();
    instrument->SetSample(2, new Sample(), true);
    rig.player.song->SetInstrument(0, instrument);
    rig.main.SetCurSample(2);
    // Makes sample 2 current before the delete is posted, since RequestDeleteSample takes no index
    // and works on the current one.
    rig.Frame();
    rig.main.RequestDeleteSample();
    rig.Frame();
    EXPECT_EQ(instrument->GetSample(2), nullptr);
}

TEST(EditorState, LoadedSampleNamesANewInstrumentInSlotZeroOnly) {
    struct Case {
        const char* file;
        int slot;
        bool existing;
        const char* name;
    };
    // A new instrument is named after the file, cut at the last dot: "a.b.wav" gives "a.b", and
    // "plain" stays whole. The last row loads into slot 3 of an existing instrument, whose name
    // must survive.
    const Case cases[] = {
        {"kick.wav", 0, false, "kick"},
        {"a.b.wav", 0, false, "a.b"},
        {"plain", 0, false, "plain"},
        {"snare.wav", 3, true, "Keep"},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        if (c.existing) {
            Instrument* instrument = new Instrument();
            instrument->SetName("Keep");
            rig.player.song->SetInstrument(5, instrument);
        }
        rig.main.SetPendingSample(5, c.slot, NamedSample(c.file), c.file);
        rig.Frame();
        Instrument* instrument = rig.player.song->GetInstrument(5);
        ASSERT_NE(instrument, nullptr) << c.file;
        EXPECT_STREQ(instrument->GetName(), c.name) << c.file;
        EXPECT_NE(instrument->GetSample(c.slot), nullptr) << c.file;
    }
}

TEST(EditorState, ReplacedInstrumentHandsOnItsMixerSettings) {
    EditorRig rig;
    Instrument* old = new Instrument();
    // Each value is one that the loaded instrument is checked for afterwards, so a setting left
    // out of the hand-over shows up as a failed line.
    old->m_filter.volume = 0.25f;
    old->m_fPan = 0.1f;
    old->SetMuted(true);
    old->SetGroupOutputOn(false);
    old->m_aSends[2].on = 1;
    old->m_aSends[2].level = 0.3f;
    old->m_aSends[2].target = 6;
    old->m_aSubGroupFeed[1] = 1;
    rig.player.song->SetInstrument(4, old);

    Instrument* loaded = new Instrument();
    // Differs from the old target of 6, so the check below can tell a kept target from a copied
    // one.
    loaded->m_aSends[2].target = 2;
    rig.main.SetPendingInstrument(4, loaded, "x.ovi");
    rig.Frame();
    // The new object itself must be in the slot, with the old settings copied onto it. The pointer
    // old is not used after the frame, since the replaced instrument no longer belongs to the
    // song.
    ASSERT_EQ(rig.player.song->GetInstrument(4), loaded);
    EXPECT_FLOAT_EQ(loaded->m_filter.volume, 0.25f);
    EXPECT_FLOAT_EQ(loaded->m_fPan, 0.1f);
    EXPECT_TRUE(loaded->IsMuted());
    EXPECT_FALSE(loaded->IsGroupOutputOn());
    EXPECT_EQ(loaded->m_aSends[2].on, 1);
    EXPECT_FLOAT_EQ(loaded->m_aSends[2].level, 0.3f);
    EXPECT_EQ(loaded->m_aSends[2].target, 2);   // targets stay the loaded ones
    EXPECT_EQ(loaded->m_aSubGroupFeed[1], 1);

    // Into an empty slot the loaded values stay.
    Instrument* fresh = new Instrument();
    // There is no earlier instrument in slot 9 to take settings from, so 0.9 must come through
    // unchanged.
    fresh->m_fPan = 0.9f;
    rig.main.SetPendingInstrument(9, fresh, "y.ovi");
    rig.Frame();
    EXPECT_FLOAT_EQ(fresh->m_fPan, 0.9f);
}

TEST(EditorState, NullSynthEmptiesOnlyItsSlot) {
    EditorRig rig;
    rig.player.song->SetSynth(0, new rivtest::TestSynth());
    rig.player.song->SetSynth(1, new rivtest::TestSynth());
    // A null pointer counts as a request of its own, to empty the slot, and not as "nothing
    // pending". The synth in slot 0 shows that the neighbours are left alone.
    rig.main.SetPendingSynth(1, nullptr);
    rig.Frame();
    EXPECT_NE(rig.player.song->GetSynth(0), nullptr);
    EXPECT_EQ(rig.player.song->GetSynth(1), nullptr);
}

TEST(EditorState, EffectPathIsStoredOnlyForAnEffectThatLoaded) {
    EditorRig rig;
    int alive = 0;
    rig.main.SetPendingEffect(2, new CountingFx(&alive, 1));   // initialisation fails
    rig.Frame();
    // A failed Init means that the effect is freed, the engine slot stays empty and no path is
    // stored, so the song does not refer to an effect that never ran.
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(rig.player.engine.GetEffect(2), nullptr);
    EXPECT_EQ(rig.player.song->GetEffectPath(2), nullptr);

    rig.main.SetPendingEffect(2, new CountingFx(&alive));
    rig.Frame();
    EXPECT_EQ(alive, 1);
    EXPECT_STREQ(rig.player.song->GetEffectPath(2), "fx/echo.so");

    // Removing all effects also drops one posted in the same frame.
    rig.main.SetPendingEffect(5, new CountingFx(&alive));
    // Slot 2 still holds the effect loaded above and slot 5 has one pending, so two objects must
    // be freed for alive to drop to 0. This also empties the engine before alive goes out of
    // scope.
    rig.main.RequestClearEffects();
    rig.Frame();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(rig.player.engine.GetEffect(5), nullptr);
}

// An effect of one parameter from a named library.
struct ParamFx : MultiFx {
    explicit ParamFx(const char* path) : m_path(path) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return m_path.c_str(); }
    const char* GetName() override { return m_name.c_str(); }
    void SetName(const char* name) override { m_name = name; }
    int32_t GetNumParams() override { return 1; }
    void SetParameter(int32_t, float v) override { m_param = v; }
    float GetParameter(int32_t) override { return m_param; }
    // The name "fresh" and the parameter value 0 show that no kept state was applied.
    std::string m_path, m_name = "fresh";
    float m_param = 0.0f;
};

TEST(EditorState, ALibraryLoadedAgainIntoASlotLeftUnloadedTakesTheKeptState) {
    // The first row expects the name, parameter and volume of the kept record. The second expects
    // the values that a ParamFx has without any hand-over.
    struct Case {
        const char* what;
        const char* loaded;
        const char* name;
        float param, volume;
    } cases[] = {{"the same library", "/plugins/echo.so", "Kept echo", 0.75f, 0.3f},
                 {"another library", "/plugins/reverb.so", "fresh", 0.0f, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRig rig;
        KeptPluginRecord record;
        // The folder and the separators differ from "/plugins/echo.so", so the two can only match
        // on the file name "echo.so".
        record.path = "C:\\Tracker\\echo.so";
        record.name = "Kept echo";
        record.hasName = record.settingsRead = record.faulted = true;
        record.params = {0.75f};
        auto* kept = new UnloadedEffect(record);
        // The volume is set on the placeholder and not in the record, so the hand-over has to read
        // it from the effect that occupies the slot.
        kept->m_fVolume = 0.3f;
        rig.player.engine.SetEffect(2, kept);
        rig.main.SetPendingEffect(2, new ParamFx(c.loaded));
        rig.Frame();
        // Gives null if the placeholder is still in the slot, so the assertion also proves that
        // the swap took place.
        auto* now = dynamic_cast<ParamFx*>(rig.player.engine.GetEffect(2));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->m_name, c.name);
        // Exact comparison works because the float is handed over without any arithmetic.
        EXPECT_EQ(now->m_param, c.param);
        EXPECT_EQ(now->m_fVolume, c.volume);
    }
}

TEST(EditorState, ReplacedPendingObjectsAreFreed) {
    // Declared outside the inner block so that it outlives the rig, whose destruction frees the
    // last pending effect and lowers the count.
    int alive = 0;
    {
        EditorRig rig;
        rig.main.SetPendingEffect(0, new CountingFx(&alive));
        rig.main.SetPendingEffect(0, new CountingFx(&alive));
        // The first effect is freed as soon as the second is posted; no frame has run yet.
        EXPECT_EQ(alive, 1);
        // What is still pending when the state goes is freed too (ASan checks the rest).
        rig.main.SetPendingSong(new Song(), "a.ovm", false);
        rig.main.SetPendingSong(new Song(), "b.ovm", false);
        rig.main.SetPendingInstrument(0, new Instrument(), "a");
        rig.main.SetPendingInstrument(0, new Instrument(), "b");
        rig.main.SetPendingSample(0, 0, new Sample(), "a");
        rig.main.SetPendingSample(0, 0, new Sample(), "b");
        rig.main.SetPendingSynth(0, new rivtest::TestSynth());
        rig.main.SetPendingSynth(0, new rivtest::TestSynth());
    }
    EXPECT_EQ(alive, 0);
}

TEST(EditorState, SongLoadedDuringPlayRestartsInTheSameMode) {
    struct Case {
        uint8_t playFlags;
        bool playing;
        const char* log;
    };
    // Every load stops with keep set, so the playing state can still be read after the swap. If
    // playback was on, a full "stop 0 1" and a new play follow, with flag 1 for pattern mode and 0
    // otherwise. When stopped, nothing follows "audio on".
    const Case cases[] = {
        {1, true, "audio off, stop 1 1, SetSong, audio on, stop 0 1, play 1"},
        {0, true, "audio off, stop 1 1, SetSong, audio on, stop 0 1, play 0"},
        {0, false, "audio off, stop 1 1, SetSong, audio on"},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        if (c.playing) rig.player.PostPlay(c.playFlags);
        // Both solo modes are requested beforehand to show that loading a song switches them off.
        rig.main.soloNext = rig.main.soloChannelNext = 1;
        // PostPlay has logged its own line, which must not count towards the expected text.
        rig.player.Take();
        Song* loaded = new Song();
        loaded->SetNumChannels(8);
        rig.main.SetPendingSong(loaded, "tune.ovm", false);
        rig.Frame();
        EXPECT_EQ(rig.player.Take(), c.log);
        EXPECT_EQ(rig.player.song, loaded);
        // The editor keeps its own song pointer; it has to follow the player's, because the old
        // song is deleted in SetSong.
        EXPECT_EQ(rig.main.song, loaded);
        EXPECT_STREQ(rig.main.songFileName, "tune.ovm");
        EXPECT_FALSE(rig.main.IsSolo());
        EXPECT_FALSE(rig.main.IsSoloChannel());
    }
}

TEST(EditorState, LoadMessagesAreShownOnePerAnswer) {
    // Unknown chunks: the question first, then one message per yes, then closed.
    EditorRig rig;
    rig.main.loadContext.AddMessage("Can't load effect %s", "a.so");
    rig.main.loadContext.AddMessage("second");
    // The last argument reports unknown chunks, which puts the question ahead of the two stored
    // messages.
    rig.main.SetPendingSong(new Song(), "x.ovm", true);
    rig.Frame();
    EXPECT_EQ(rig.main.dialogOpen, 1u);
    EXPECT_TRUE(rig.host.visible[ScreenId::Dialog]);
    EXPECT_EQ(rig.host.question, "  NEW Chunks Found!!");
    ASSERT_NE(rig.host.yes, nullptr);
    // Called directly and not through TakeAnswer, so the host's fields stay until the callback
    // sets the next question. Three answers go from question to first message, to second message,
    // to a closed box.
    rig.host.yes(nullptr);
    EXPECT_EQ(rig.host.question, "Can't load effect a.so");
    rig.host.yes(nullptr);
    EXPECT_EQ(rig.host.question, "second");
    EXPECT_TRUE(rig.host.visible[ScreenId::Dialog]);
    rig.host.yes(nullptr);
    EXPECT_FALSE(rig.host.visible[ScreenId::Dialog]);

    // Messages without unknown chunks: the first message at once.
    EditorRig direct;
    // Constructing this rig moved m_pMain and FakeHost::current to it, so the callbacks of the
    // first rig must not be called from here on.
    direct.main.loadContext.AddMessage("only");
    direct.main.SetPendingSong(new Song(), "y.ovm", false);
    direct.Frame();
    EXPECT_EQ(direct.host.question, "only");
    EXPECT_TRUE(direct.host.visible[ScreenId::Dialog]);

    // Nothing to say: no box.
    EditorRig quiet;
    quiet.main.SetPendingSong(new Song(), "z.ovm", false);
    quiet.Frame();
    EXPECT_FALSE(quiet.host.visible[ScreenId::Dialog]);
    EXPECT_EQ(quiet.main.dialogOpen, 0u);
}

TEST(EditorState, SoloChannelMutesAllButTheCursorChannelAndUndoesEverything) {
    EditorRig rig;
    // A mute set by hand before solo. Solo off unmutes every channel and does not bring this one
    // back, as the last loop checks.
    rig.player.muted[9] = true;
    rig.main.cursorChannelNext = 3;
    rig.Frame();
    rig.main.ToggleSoloChannel();
    rig.Frame();
    // All 64 player tracks are checked, although the song has only 16 channels: solo mutes those
    // beyond the song too.
    for (int ch = 0; ch < 64; ++ch) EXPECT_EQ(rig.player.muted[ch], ch != 3) << ch;
    rig.main.ToggleSoloChannel();
    rig.Frame();
    for (int ch = 0; ch < 64; ++ch) EXPECT_FALSE(rig.player.muted[ch]) << ch;
}

TEST(EditorState, AutomaticChannelCountFollowsTheSong) {
    struct Case {
        int channels, view;
    };
    // The view is the smallest of 4, 8, 16, 24 and 32 that holds the song's channels: 12 gives 16
    // and 20 gives 24. A song of 40 stops at the widest view, 32.
    for (const Case c : {Case{2, 4}, Case{6, 8}, Case{12, 16}, Case{20, 24}, Case{40, 32}}) {
        EditorRig rig;
        rig.player.song->SetNumChannels(c.channels);
        // Setting 5 selects the automatic count; setting 3, used in the next test, stands for a
        // fixed 24.
        rig.config.PATTERN_CHANNELS = 5;
        rig.main.ApplyEngineSettings();
        rig.Frame();
        EXPECT_EQ(rig.main.GetVisibleChannelCount(), c.view) << c.channels;
    }
}

TEST(EditorState, EngineSettingsReachTheEngine) {
    EditorRig rig;
    rig.config.AMPLIFICATION = 0.5f;
    rig.config.INTERPOLATION = 2;
    rig.config.PATTERN_CHANNELS = 3;   // 24
    rig.main.cursorColumnNext = 6;
    rig.main.ApplyEngineSettings();
    // No frame runs in this test: volume and interpolation reach the player and engine at once,
    // while the view values wait in the "Next" fields for the following frame.
    EXPECT_FLOAT_EQ(rig.player.outputVolume, 0.5f);
    // The engine value is one higher than the configured 2.
    EXPECT_EQ(rig.player.engine.GetInterpolation(), 3);
    EXPECT_EQ(rig.main.visibleChannelsNext, 24);
    EXPECT_EQ(rig.main.patternChannelsNext, 24u);
    EXPECT_EQ(rig.main.wideLayoutNext, 0u);
    // The column set to 6 above goes back to 0 when the settings are applied.
    EXPECT_EQ(rig.main.cursorColumnNext, 0);
}

TEST(EditorState, QueuedRowMovesAllApplyInOneFrame) {
    EditorRig rig;
    rig.player.row = 1;
    // Each call queues a move and none overwrites another, unlike the plain setters, where the
    // last value wins. The row stays at 1 until the frame.
    for (int i = 0; i < 3; ++i) rig.main.CursorUpOrExtend(true);
    EXPECT_EQ(rig.player.row, 1);
    rig.Frame();
    EXPECT_EQ(rig.player.row, 62);   // 1 -> 0 -> 63 -> 62
    EXPECT_EQ(rig.main.GetCursorRow(), 62);
    rig.main.CursorDownOrExtend(true);
    rig.main.CursorDownOrExtend(true);
    rig.Frame();
    // Two steps down wrap at the end of the 64 rows: 62 to 63 to 0.
    EXPECT_EQ(rig.player.row, 0);
}

TEST(EditorState, CursorIsKeptInsideTheSongAndTheView) {
    EditorRig rig;
    rig.main.cursorChannelNext = 15;
    rig.main.firstChannelNext = 0;
    rig.Frame();
    EXPECT_EQ(rig.main.cursorChannel, 15);
    // Leaves channel 15 outside the song. The cursor does not move to the last channel, 7, but
    // returns to 0 along with the first visible channel.
    rig.player.song->SetNumChannels(8);
    rig.Frame();
    EXPECT_EQ(rig.main.cursorChannel, 0);   // beyond the song: back to the start
    EXPECT_EQ(rig.main.firstChannel, 0);

    rig.SetView(4);
    // Channel 7 exists in the song of 8 but lies outside a view of 4 starting at 0, so it is held
    // at 0 + 4 - 1 = 3 and not reset.
    rig.main.cursorChannelNext = 7;
    rig.main.firstChannelNext = 0;
    rig.Frame();
    EXPECT_EQ(rig.main.cursorChannel, 3);   // held inside the view
}
