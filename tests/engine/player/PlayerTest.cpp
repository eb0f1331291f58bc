// The player: device start, song replacement, importer order, tempo,
// transport and its events, positions, mutes and the notifier.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>

#include "PlayerHarness.h"
#include "engine/core/FileStream.h"
#include "engine/core/Sync.h"
#include "support/TestSupport.h"

using namespace playertest;

// The numbers are written out beside the names, so renumbering either enum fails here even when
// the mapping between them still holds. In the table the driver kind is the mode number plus one,
// which leaves 0 free as no driver kind.
TEST(Player, OutputModesMapToDriverKinds) {
    // Each output mode with its number and the engine's driver kind and number.
    const struct {
        OutputMode mode;
        int32_t modeNumber;
        DriverKind kind;
        int32_t kindNumber;
    } table[] = {
        {OutputMode::DirectSoundPrimary, 0, DriverKind::DirectSoundPrimary, 1},
        {OutputMode::DirectSoundSecondary, 1, DriverKind::DirectSoundSecondary, 2},
        {OutputMode::NoSound, 2, DriverKind::NoSound, 3},
        {OutputMode::WaveOut, 3, DriverKind::WaveOut, 4},
        {OutputMode::DiskWriter, 4, DriverKind::DiskWriter, 5},
        {OutputMode::Asio, 5, DriverKind::Asio, 6},
    };
    // A mode added to the engine without a row here stops the build instead of going untested.
    static_assert(std::size(table) == kOutputModes);
    for (const auto& row : table) {
        SCOPED_TRACE(row.modeNumber);
        EXPECT_EQ(int32_t(row.mode), row.modeNumber);
        EXPECT_EQ(int32_t(row.kind), row.kindNumber);
        EXPECT_EQ(DriverKindForOutputMode(row.mode), row.kind);
    }
    // These are the two values just outside the range, -1 and 6. They must give no kind at all
    // rather than a neighbouring one.
    for (const OutputMode none : {OutputMode(-1), OutputMode(kOutputModes)})
        EXPECT_EQ(DriverKindForOutputMode(none), std::nullopt) << int32_t(none);
}

TEST(Player, StartDeviceInitsTheDriverKindOfTheMode) {
    for (const OutputMode mode : {OutputMode::DirectSoundSecondary, OutputMode::NoSound, OutputMode::Asio}) {
        // A fresh player and frame for each mode, so the recorded kind can't be left over from the
        // mode before.
        SndPlayer player;
        FakeFrame frame(&player);
        player.SetFrame(&frame);
        int32_t rate = 44100;
        ASSERT_EQ(player.StartDevice(nullptr, mode, 0, nullptr, &rate, nullptr, 0), 0);
        EXPECT_EQ(frame.initKind, DriverKindForOutputMode(mode)) << int32_t(mode);
        player.Close();
    }
}

TEST(Player, StartDeviceMakesTheDefaultSongCurrent) {
    SndPlayer player;
    FakeFrame frame(&player);
    player.SetFrame(&frame);
    int32_t rate = 44100;
    ASSERT_EQ(player.StartDevice(nullptr, OutputMode::WaveOut, 2, nullptr, &rate, nullptr, 0), 0);
    EXPECT_EQ(frame.initKind, DriverKind::WaveOut);
    EXPECT_EQ(frame.initDevice, 2);
    EXPECT_TRUE(player.IsStarted());
    Song* song = player.GetSong();
    ASSERT_NE(song, nullptr);
    // From here on the checks describe the song that StartDevice creates by itself: a single
    // pattern at index 0, played from a one-entry order list.
    EXPECT_EQ(song->GetBpm(), 125u);
    EXPECT_EQ(song->GetTempo(), 6u);
    EXPECT_EQ(song->GetNumChannels(), 10);
    EXPECT_EQ(song->GetPatternPosLength(), 1u);
    EXPECT_EQ(song->GetPatternPosRestart(), 0u);
    ASSERT_NE(song->GetPattern(0), nullptr);
    EXPECT_EQ(song->GetPattern(0)->GetNumRows(), 64);
    EXPECT_EQ(song->GetPattern(0)->GetNumTracks(), 64);
    EXPECT_EQ(song->GetPattern(1), nullptr);
    // Samples per tick are the rate divided by BPM x 0.4: 44100 / (125 x 0.4) = 44100 / 50 = 882.
    EXPECT_FLOAT_EQ(player.GetSamplesPerTick(), 882.0f);
    EXPECT_EQ(player.GetBpm(), 125.0f);
    player.Close();
    // Close shuts the device down exactly once and drops the song as well, so a pointer from
    // GetSong must not be used after it.
    EXPECT_EQ(frame.shutdowns, 1);
    EXPECT_EQ(player.GetSong(), nullptr);
    EXPECT_FALSE(player.IsStarted());
}

TEST(Player, StartDeviceFailures) {
    {
        SndPlayer player;
        FakeFrame frame(&player);
        player.SetFrame(&frame);
        // kOutputModes is the first number past the last mode. The result is exactly 1 here, while
        // the failures below are only required to be non-zero.
        EXPECT_EQ(player.StartDevice(nullptr, OutputMode(kOutputModes), 0, nullptr, nullptr, nullptr, 0), 1);
        EXPECT_EQ(frame.initKind, DriverKind{}) << "nothing started for a mode above 5";
    }
    {
        SndPlayer player;
        FakeFrame frame(&player);
        // The mode is valid this time and the driver itself refuses. The player must then be left
        // as if never started, with no default song behind.
        frame.failInit = true;
        player.SetFrame(&frame);
        EXPECT_NE(player.StartDevice(nullptr, OutputMode::NoSound, 0, nullptr, nullptr, nullptr, 0), 0);
        EXPECT_FALSE(player.IsStarted());
        EXPECT_EQ(player.GetSong(), nullptr);
    }
    {
        SndPlayer player;   // no frame: no sound device
        EXPECT_NE(player.StartDevice(nullptr, OutputMode::NoSound, 0, nullptr, nullptr, nullptr, 0), 0);
    }
}

namespace {

// Importers that log what the player asks of them.
struct ImporterLog {
    // The log is static because the player creates and deletes the importers itself, so a test has
    // no instance to ask. Being shared, it keeps its lines from one test to the next and has to be
    // cleared before each use.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
};

// Name, answer and outcome are template arguments because the player is given makers that take no
// arguments; each combination therefore needs a type of its own.
template <char Name, bool Accepts, bool Loads>
class LoggingSongImporter : public SongImporter {
public:
    Song* Load(FileStream* stream, LoadContext* context) override {
        // The stream offset goes into the log so that the expected text also proves where the
        // player had placed the stream before the call.
        ImporterLog::lines().push_back(std::string("load ") + Name + " at " + std::to_string(FileTell(stream)));
        // The message is added before the failure exit, so a failing importer leaves one in the
        // context too.
        if (context) context->AddMessage("loaded by %c", Name);
        if (!Loads) return nullptr;
        Song* song = MakeSong();
        // 999 is above the highest BPM of 255. LoadSong has to bring it into range, which the test
        // sees as 255.
        song->SetBpm(999);   // the player validates what it gets
        return song;
    }
    bool Probe(FileStream* stream) override {
        ImporterLog::lines().push_back(std::string("probe ") + Name + " at " + std::to_string(FileTell(stream)));
        uint8_t b[3];
        // Reading moves the stream three bytes on. Without a rewind by the player, the next probe
        // or load would log "at 3" instead of "at 0".
        FileRead(b, 1, 3, stream);   // probes read; the player rewinds
        return Accepts;
    }
    // Only B reports unknown chunks, which ties the flag LoadSong hands back to the importer that
    // really loaded the song.
    bool HasUnknownChunks() override { return Name == 'B'; }
    // Logging the deletion shows that the player frees each importer it makes, and at what moment.
    ~LoggingSongImporter() override { ImporterLog::lines().push_back(std::string("delete ") + Name); }
};

template <typename T>
SongImporter* Make() {
    return new T();
}

using Declines = LoggingSongImporter<'A', false, true>;
using AcceptsB = LoggingSongImporter<'B', true, true>;
using AcceptsC = LoggingSongImporter<'C', true, true>;
using FailsD = LoggingSongImporter<'D', true, false>;

}  // namespace

// LoadSong makes one importer at a time, asks it to probe, and deletes it before making the next
// if it declines. The first that accepts decides the result, whether or not its load succeeds.
TEST(Player, SongImportersAreTriedInOrder) {
    struct Case {
        const char* name;
        std::vector<SongImporterMaker> makers;
        bool loads;
        bool unknown;
        std::vector<std::string> log;
    };
    // In the first case A declines and is gone before B is probed, and C never appears in the log
    // because B accepted. In the second D accepts and fails, so B is never made although it could
    // have loaded the file.
    const Case cases[] = {
        {"first acceptor loads",
         {Make<Declines>, Make<AcceptsB>, Make<AcceptsC>},
         true,
         true,
         {"probe A at 0", "delete A", "probe B at 0", "load B at 0", "delete B"}},
        {"a failed load is not followed by the next importer",
         {Make<FailsD>, Make<AcceptsB>},
         false,
         false,
         {"probe D at 0", "load D at 0", "delete D"}},
        {"none accepts", {Make<Declines>, Make<Declines>}, false, false,
         {"probe A at 0", "delete A", "probe A at 0", "delete A"}},
    };
    rivtest::TempDir dir;
    // The content doesn't matter, since these importers answer by their template arguments. The
    // file only has to be longer than the three bytes a probe reads.
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("song.bin"), std::vector<uint8_t>(64, 7)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImporterLog::lines().clear();
        Harness h;
        h.player.SetSongImporters(c.makers);
        FileStream* stream = FileOpen(dir.file("song.bin").c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        // Starts as the opposite of the expected value, so a LoadSong that never writes the flag
        // fails the check, also in the cases that expect false.
        bool unknown = !c.unknown;
        LoadContext context;
        // LoadSong only returns the song; making it current is a separate SetSong call. The
        // pointer is kept to prove that the player's own song was not swapped.
        Song* current = h.song();
        Song* song = h.player.LoadSong(stream, &unknown, &context);
        EXPECT_EQ(song != nullptr, c.loads);
        EXPECT_EQ(unknown, c.unknown);
        EXPECT_EQ(ImporterLog::lines(), c.log);
        EXPECT_EQ(FileTell(stream), 0) << "left rewound";
        EXPECT_EQ(h.song(), current) << "the current song is untouched";
        if (song) {
            EXPECT_EQ(song->GetBpm(), 255u);
            EXPECT_EQ(context.count, 1u);
        }
        // The song was never given to the player, so the test still owns it. In the failing cases
        // this deletes null, which does nothing.
        delete song;
        FileClose(stream);
        delete stream;
    }
}

// Runs the built-in importers instead of the logging ones. The counts notice an importer that is
// dropped or added without this test being updated.
TEST(Player, DefaultImporterOrder) {
    EXPECT_EQ(SndPlayer::DefaultSongImporters().size(), 3u) << "native song file, XM, MOD";
    EXPECT_EQ(SndPlayer::DefaultSampleImporters().size(), 3u);
    rivtest::TempDir dir;
    // 2000 bytes of one repeated value, which none of the built-in importers may take for a song.
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("junk.bin"), std::vector<uint8_t>(2000, 0x55)));
    FileStream* stream = FileOpen(dir.file("junk.bin").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    Harness h;
    // Both output pointers are null here, so LoadSong must also work for a caller that wants
    // neither the flag nor the messages.
    EXPECT_EQ(h.player.LoadSong(stream, nullptr, nullptr), nullptr);
    // The stream is back at the start even though every probe declined, so a caller can go on to
    // read it itself.
    EXPECT_EQ(FileTell(stream), 0);
    FileClose(stream);
    delete stream;
}

namespace {

class RateImporter : public SampleImporter {
public:
    // Static for the same reason as the importer log: the player makes the instance, so the test
    // sets the values on the class before calling LoadSample.
    static uint32_t rate;
    static int channels;
    Sample* Load(const char*) override { return MakeSample(1000, 100, false, channels); }
    bool Probe(const char*) override { return true; }
    uint32_t GetSourceRate() override { return rate; }
    // The loop runs from 10 to 300 whatever the channel count. LoadSample does the scaling for
    // stereo.
    uint32_t GetLoopStart() override { return 10; }
    uint32_t GetLoopEnd() override { return 300; }
    uint32_t GetUnityNote() override { return 60; }
};
uint32_t RateImporter::rate = 0;
int RateImporter::channels = 1;

SampleImporter* MakeRate() { return new RateImporter(); }

}  // namespace

// LoadSample turns the source rate into a relative note and a fine tune, and multiplies the loop
// points by the channel count.
TEST(Player, LoadSampleConvertsTheRate) {
    struct Case {
        uint32_t rate;
        bool convert;
        int channels;
        int relative, finetune;
        uint32_t loopStart, loopEnd;
    };
    // 8363 Hz is the rate that needs no correction. 44100 / 8363 = 5.273 is 28.78 semitones up,
    // giving note 28 and a fine tune of 0.78 x 128 = 100. Without the convert flag both stay 0,
    // and so they do for a source rate of 0, which has no ratio to work from. With two channels
    // the loop 10 to 300 becomes 20 to 600.
    const Case cases[] = {{44100, true, 1, 28, 100, 10, 300}, {8363, true, 1, 0, 0, 10, 300},
                          {44100, false, 1, 0, 0, 10, 300}, {0, true, 2, 0, 0, 20, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Harness h;
        RateImporter::rate = c.rate;
        RateImporter::channels = c.channels;
        h.player.SetSampleImporters({MakeRate});
        // The name stands for no real file; the importer accepts and loads without looking at it.
        Sample* s = h.player.LoadSample("any", c.convert);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetRelativeNote(), c.relative);
        EXPECT_EQ(s->GetFineTune(), c.finetune);
        EXPECT_EQ(s->GetLoopStart(), c.loopStart);
        EXPECT_EQ(s->GetLoopEnd(), c.loopEnd);
        delete s;
    }
}

namespace {

template <char Name, bool Accepts>
class LoggingInstrumentImporter : public InstrumentImporter {
public:
    Instrument* Load(const char*) override {
        // Unlike a song importer, this one gets the context through an inherited member. The log
        // text shows whether the player had set it by the time Load ran.
        ImporterLog::lines().push_back(std::string("load ") + Name + (m_pContext ? " with context" : ""));
        Instrument* inst = new Instrument();
        // Above the limit, so that LoadInstrument has to bring it down to kFadeOutMax.
        inst->m_nFadeOut = 60000;   // the player validates what it gets
        return inst;
    }
    bool Probe(const char*) override {
        ImporterLog::lines().push_back(std::string("probe ") + Name);
        return Accepts;
    }
};

template <typename T>
InstrumentImporter* MakeInst() {
    return new T();
}

}  // namespace

// LoadInstrument first calls the native loader, and goes on to the importers only if that returns
// null. The importers then work as for songs: the first to accept is the one that loads.
TEST(Player, InstrumentImportersAreTriedAfterTheNativeFile) {
    Harness h;
    EXPECT_EQ(SndPlayer::DefaultInstrumentImporters().size(), 3u) << "XI, SoundFont 2, AKP";
    // With the built-in loaders still in place, a file that doesn't exist must end in null.
    EXPECT_EQ(h.player.LoadInstrument("missing.xi"), nullptr);

    ImporterLog::lines().clear();
    // The native loader logs its call and declines, which proves that it runs ahead of the
    // importers and lets them have their turn.
    h.player.SetInstrumentImporters(
        [](const char*) -> Instrument* {
            ImporterLog::lines().push_back("native");
            return nullptr;
        },
        {MakeInst<LoggingInstrumentImporter<'X', false>>, MakeInst<LoggingInstrumentImporter<'S', true>>,
         MakeInst<LoggingInstrumentImporter<'A', true>>});
    LoadContext context;
    Instrument* inst = h.player.LoadInstrument("file", &context);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetFadeOut(), kFadeOutMax);
    // X declined and S accepted, so the last importer isn't even probed.
    EXPECT_EQ(ImporterLog::lines(), (std::vector<std::string>{"native", "probe X", "probe S", "load S with context"}));
    delete inst;

    ImporterLog::lines().clear();
    // Now the native loader succeeds. The importer behind it would accept anything, so an empty
    // log means it was not asked.
    h.player.SetInstrumentImporters([](const char*) -> Instrument* { return new Instrument(); },
                                    {MakeInst<LoggingInstrumentImporter<'A', true>>});
    inst = h.player.LoadInstrument("native.ovi");
    EXPECT_NE(inst, nullptr);
    EXPECT_TRUE(ImporterLog::lines().empty()) << "the native file needs no importer";
    delete inst;
}

TEST(Player, SetSongHandsTheLoadedEffectsToTheEngine) {
    // Declared before the harness and so destroyed after it: the effects in the engine write to
    // this log when they are deleted.
    std::vector<std::string> log;
    Harness h;
    // Slot 4 is in use before the change and has no counterpart in the new song. SetSong must
    // empty it, not just fill the slots the new song brings.
    h.engine.SetEffect(4, new FakeEffect(&log, "old"));
    Song* song = MakeSong();
    FakeEffect* fx = new FakeEffect(&log, "new");
    fx->m_bEnabled = 1;
    song->SetLoadedEffect(2, fx);
    h.player.SetSong(song);
    EXPECT_EQ(h.engine.GetEffect(2), fx);
    EXPECT_EQ(h.engine.GetEffect(4), nullptr);
    // The loaded effect moves out of the song, so that only one side deletes it. The effect slot
    // of the song still leads to the same object.
    EXPECT_EQ(song->GetLoadedEffect(2), nullptr) << "taken by the engine";
    EXPECT_EQ(song->GetEffectSlot(2), fx);
    EXPECT_EQ(fx->m_bEnabled, 1);
    // Comparing the whole log also shows that the new effect was neither deleted nor switched on
    // or off during the handover.
    EXPECT_EQ(log, std::vector<std::string>{"old deleted"});
    h.player.SetSong(nullptr);
    EXPECT_EQ(log.back(), "new deleted");
}

TEST(Player, SetSongCutsNotesOfTheOldSong) {
    Harness h;
    h.player.PlayNote(C4, 0, 100);
    h.player.Tick();
    // An assertion, since the checks after SetSong would mean nothing if no note had sounded.
    ASSERT_TRUE(h.player.IsTrackSounding(0));
    h.player.SetSong(MakeSong());
    EXPECT_FALSE(h.player.IsTrackSounding(0));
    // The voice reads sample data that belongs to the old song. A position left in place would
    // point into freed memory at the next mix.
    EXPECT_EQ(h.track(0)->m_voices[0].m_pPos, nullptr) << "no voice points into the old song";
    EXPECT_FALSE(h.track(0)->m_volumeEnv.active);
}

// With a frame set, PostPlay and PostStop only queue events, and the state of the player changes
// when the queue is drained.
TEST(Player, TransportPostsEventsThroughTheFrame) {
    Harness h;
    FakeFrame frame(&h.player);
    h.player.SetFrame(&frame);
    h.player.PostPlay(kPlayPatternOnly | kPlayKeepPosition);
    h.player.PostStop(1, 0);
    ASSERT_EQ(frame.events.size(), 2u);
    EXPECT_EQ(frame.events[0].kind, kEngineEventPlay);
    EXPECT_EQ(frame.events[0].playFlags, kPlayPatternOnly | kPlayKeepPosition);
    EXPECT_EQ(frame.events[1].kind, kEngineEventStop);
    EXPECT_EQ(frame.events[1].keepSequencer, 1);
    EXPECT_EQ(frame.events[1].cutAll, 0u);
    EXPECT_FALSE(h.player.IsPlaying()) << "nothing runs before the tick";
    frame.Drain();
    // The queued stop has run as well by now, but its keepSequencer flag of 1 leaves the sequencer
    // going.
    EXPECT_TRUE(h.player.IsPlaying());
    EXPECT_TRUE(h.player.IsPatternMode());
    // The frame is declared after the harness and so destroyed first. Detaching it keeps the
    // player from holding a pointer to a dead frame; the other tests do this for the same reason.
    h.player.SetFrame(nullptr);
}

// ReleaseTrack has two ways to work: while the driver's timer runs it queues an event, and with
// the timer stopped it acts at once, as there is then no tick to collide with.
TEST(Player, ReleaseTrackPostsWhileTheTimerRuns) {
    Harness h;
    FakeFrame frame(&h.player);
    h.player.SetFrame(&frame);
    FakeDriver* driver = new FakeDriver();
    h.engine.m_pDriver = driver;
    h.player.PlayNote(C4, 0, 100);
    h.player.Tick();
    h.player.ReleaseTrack(0);
    ASSERT_EQ(frame.events.size(), 1u);
    EXPECT_EQ(frame.events[0].kind, kEngineEventChannelOff);
    // The note goes on until the event has been handled, so a caller can't expect silence straight
    // after ReleaseTrack.
    EXPECT_TRUE(h.player.IsTrackSounding(0));
    frame.Drain();
    EXPECT_FALSE(h.player.IsTrackSounding(0));

    driver->timer.running = false;
    h.player.PlayNote(C4, 0, 100);
    h.player.Tick();
    h.player.ReleaseTrack(1);
    // Tracks run from 0 to 63, so 64 is the first one outside. The call must neither post an event
    // nor touch a channel.
    h.player.ReleaseTrack(64);
    EXPECT_TRUE(frame.events.empty());
    EXPECT_FALSE(h.player.IsTrackSounding(1)) << "stopped at once";
    h.player.SetFrame(nullptr);
}

// Stop treats notes by their volume envelope: with one, the key is released and the note may ring
// out; without one, the note ends at once.
TEST(Player, PlayAndStop) {
    Harness h;
    Envelope* env = h.song()->GetInstrument(0)->GetEnvelope(kEnvVolume, 0);
    env->SetEnabled(true);
    // Instrument numbers in cells count from 1 and 0 means none, so 1 here is the song's
    // instrument 0, the one whose envelope was switched on.
    SetCell(h.song(), 0, 0, 0, C4, 1);
    SetCell(h.song(), 0, 1, 0, C4, 1);
    h.player.PostPlay(0);   // no frame: runs at once
    EXPECT_TRUE(h.player.IsPlaying());
    // At 6 ticks a row, the first row starts on the sixth tick after the play.
    for (int i = 0; i < 6; ++i) h.player.Tick();
    // Both notes use the same instrument, so the envelope is stopped by hand on track 1 to get one
    // note of each sort.
    h.track(1)->m_volumeEnv.Stop();
    h.player.Stop(0, 0);
    EXPECT_FALSE(h.player.IsPlaying());
    EXPECT_TRUE(h.player.IsTrackSounding(0)) << "a note with a volume envelope is released";
    EXPECT_EQ(h.track(0)->m_bKeyReleased, 1);
    EXPECT_FALSE(h.player.IsTrackSounding(1)) << "a note without one stops";
    // The second argument cuts everything, including the released note that survived the first
    // stop.
    h.player.Stop(1, 1);
    EXPECT_FALSE(h.player.IsTrackSounding(0));
}

TEST(Player, SetAudioRunningWaitsForARunningTick) {
    Harness h;
    FakeFrame frame(&h.player);
    h.player.SetFrame(&frame);
    // The frame claims that a tick is under way, until the thread below clears the flag after 50
    // ms.
    frame.busy = true;
    std::atomic<bool> tickFinished{false};
    std::thread tick([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Must be set before busy is cleared. The other way round, SetAudioRunning could return in
        // between and the check below would fail although it had waited.
        tickFinished = true;
        frame.busy = false;
    });
    h.player.SetAudioRunning(false);
    EXPECT_TRUE(tickFinished.load()) << "returned while a tick was still running";
    tick.join();
    EXPECT_EQ(frame.calls, std::vector<std::string>{"stop"});
    h.player.SetAudioRunning(true);
    EXPECT_EQ(frame.calls.back(), "run");
    h.player.SetFrame(nullptr);
}

// The reset is wrapped in a stop and a run of the audio, so that no tick can enter a plugin while
// it is being switched.
TEST(Player, StopAndResetPluginsRunsWithTheAudioStopped) {
    Harness h;
    FakeFrame frame(&h.player);
    h.player.SetFrame(&frame);
    FakeDriver* driver = new FakeDriver();
    h.engine.m_pDriver = driver;
    // The effects and the synth write to the frame's own call list. That puts their calls in one
    // order with the stop and run of the audio.
    h.engine.SetEffect(0, new FakeEffect(&frame.calls, "fx0"));
    h.engine.SetEffect(8, new FakeEffect(&frame.calls, "fx8"));
    h.song()->SetSynth(3, new FakeSynth(&frame.calls));
    h.player.StopAndResetPlugins();
    // The effect in slot 8 is absent from the list: it is not suspended along with the one in slot
    // 0.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"stop", "synth off", "synth on", "fx0 suspend", "run"}));
    ASSERT_EQ(frame.events.size(), 1u);
    EXPECT_EQ(frame.events[0].kind, kEngineEventStop);
    EXPECT_EQ(frame.events[0].keepSequencer, 0);
    EXPECT_NE(frame.events[0].cutAll, 0u);

    frame.calls.clear();
    // With the timer already stopped there must be no "run" at the end, or the reset would start
    // audio that the user had turned off.
    driver->timer.running = false;
    h.player.StopAndResetPlugins();
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"synth off", "synth on", "fx0 suspend"}))
        << "audio already stopped: left so";
    h.player.SetFrame(nullptr);
    // The effects hold a pointer into the frame, which goes before the engine does, so they are
    // taken out while their log still exists.
    h.engine.SetEffect(0, nullptr);
    h.engine.SetEffect(8, nullptr);
}

TEST(Player, SampleRateChangeRestartsEnabledEffects) {
    std::vector<std::string> log;
    Harness h;
    FakeEffect* on = new FakeEffect(&log, "on");
    h.engine.SetEffect(1, on);
    // Set directly on the field, after the effect is in its slot, so that the log is still empty
    // when the rate changes.
    on->m_bEnabled = 1;
    h.engine.SetEffect(2, new FakeEffect(&log, "off"));
    h.player.SetSampleRate(48000);
    // The enabled effect is switched off and on again to pick up the new rate. The disabled one
    // logs nothing, so it isn't switched on by accident.
    EXPECT_EQ(log, (std::vector<std::string>{"on off", "on on"}));
    EXPECT_FLOAT_EQ(h.player.GetSamplesPerTick(), 960.0f);
    h.engine.SetEffect(1, nullptr);
    h.engine.SetEffect(2, nullptr);
}

TEST(Player, Positions) {
    Harness h;
    Song* song = h.song();
    for (int i = 1; i < 3; ++i) song->AddPattern(new Pattern());
    song->GetPattern(1)->SetNumRows(16);
    // Position and pattern number differ on purpose: position 1 plays pattern 2 and position 2
    // plays pattern 1, so mixing the two up shows in the checks.
    uint8_t order[kOrderListSize] = {0, 2, 1};
    song->SetPatternList(order);
    song->SetPatternPosLength(3);

    h.player.PrevPatternListPos();
    EXPECT_EQ(h.player.GetPatternListPos(), 0);
    h.player.JumpToPatternListPos(2);
    EXPECT_EQ(h.player.GetCurrentPatternIndex(), 1);
    h.player.JumpToPatternListPos(3);   // past the length: ignored
    EXPECT_EQ(h.player.GetPatternListPos(), 2);
    // Position 2 is the last of three. Moving on by hand stops there and does not wrap, unlike
    // playback.
    h.player.NextPatternListPos();
    EXPECT_EQ(h.player.GetPatternListPos(), 2);
    h.player.SetPatternPosIndex(2, 0);
    EXPECT_EQ(h.player.GetCurrentPatternIndex(), 0) << "the entry at the list position reloads";

    // Row 40 exists in pattern 0 with its 64 rows, but not in pattern 1. NextPattern pulls the row
    // back to the last one, 15, and returns it.
    h.player.SetPlayPosRow(40);
    EXPECT_EQ(h.player.NextPattern(), 15);   // pattern 1 has 16 rows
    EXPECT_EQ(h.player.GetPlayPosRow(), 15);
    // SetPlayPosRow itself does not limit the row, so 16 is kept even though the pattern ends at
    // row 15.
    h.player.SetPlayPosRow(16);
    Pattern* p = nullptr;
    // Started at -1, a value none of the results can have, so an output that is never written is
    // noticed.
    int32_t row = -1, index = -1, pos = -1;
    h.player.GetCurrentPlayPos(&p, &row, &index, &pos);
    EXPECT_EQ(p, song->GetPattern(1));
    EXPECT_EQ(row, 16) << "the row count when the row is not below it";
    EXPECT_EQ(index, 1);
    // NextPattern steps through the patterns by number and leaves the list position where it was.
    EXPECT_EQ(pos, 2);

    // 300 steps are more than there are pattern numbers, which shows that the index stops at 255
    // and does not wrap to 0.
    for (int i = 0; i < 300; ++i) h.player.NextPattern();
    EXPECT_EQ(h.player.GetCurrentPatternIndex(), 255);
    EXPECT_EQ(h.player.GetCurrentPattern()->GetNumRows(), 64) << "an empty slot plays the empty pattern";
    for (int i = 0; i < 300; ++i) h.player.PrevPattern();
    EXPECT_EQ(h.player.GetCurrentPatternIndex(), 0);
}

// A mute reaches a track in two ways: SetInstrumentMuted marks the tracks already playing the
// instrument, and a new note takes over the flag of its instrument.
TEST(Player, InstrumentMutes) {
    Harness h;
    h.player.PlayNoteOnTrack(C4, 0, 3, 100);
    h.player.Tick();
    h.player.SetInstrumentMuted(0, true);
    EXPECT_EQ(h.track(3)->m_bInstrumentMuted, 1);
    // Track 4 plays nothing, so muting instrument 0 must leave it alone.
    EXPECT_EQ(h.track(4)->m_bInstrumentMuted, 0);
    h.player.ClearInstrumentMutes();
    EXPECT_EQ(h.track(3)->m_bInstrumentMuted, 0);
    // This sets the flag on the instrument alone, before the note, so track 5 can only have it
    // from the start of the note.
    h.song()->GetInstrument(0)->SetMuted(true);
    h.player.PlayNoteOnTrack(C4, 0, 5, 100);
    h.player.Tick();
    EXPECT_EQ(h.track(5)->m_bInstrumentMuted, 1);
}

// The volume is kept in the song too. 0.5 has an exact float value, so plain equality will do.
TEST(Player, MasterVolume) {
    Harness h;
    h.player.SetMasterVolume(0.5f);
    EXPECT_EQ(h.player.GetMasterVolume(), 0.5f);
    EXPECT_EQ(h.song()->GetMasterVolume(), 0.5f);
}

TEST(Player, NotifierReportsOneSignalForBothChanges) {
    PlayerNotifier n;
    n.Lock();
    EXPECT_TRUE(n.Update(126, 0, 1)) << "BPM and row changed in one render";
    // The change is still recorded. The signal from the first update has not been taken yet, and
    // one wake-up is enough for both.
    EXPECT_FALSE(n.Update(126, 0, 2)) << "a further change raises no new signal";
    n.Unlock();
    bool pos = false, bpm = false;
    n.Take(&pos, &bpm);
    EXPECT_TRUE(pos);
    EXPECT_TRUE(bpm);
    // Taking the flags clears them, so the second call finds nothing.
    n.Take(&pos, &bpm);
    EXPECT_FALSE(pos);
    EXPECT_FALSE(bpm);
    n.Lock();
    // The same values as the last update, the one that returned false. Had that one not been
    // stored, row 2 would count as new here.
    EXPECT_FALSE(n.Update(126, 0, 2)) << "nothing changed";
    n.Unlock();
}

TEST(Player, UpdateNotifierSignalsThePositionEvent) {
    SndPlayer player;
    FakeFrame frame(&player);
    player.SetFrame(&frame);
    ASSERT_EQ(player.StartDevice(nullptr, OutputMode::NoSound, 0, nullptr, nullptr, nullptr, 0), 0);
    // The BPM and the row both differ from the 125 and row 0 of the default song, so each flag has
    // a change to report.
    player.SetBpm(126);
    player.SetPlayPosRow(3);
    player.UpdateNotifier();
    ASSERT_NE(player.GetPositionEvent(), nullptr);
    // There is no second thread in this test, so the signal must already be there when the wait
    // begins.
    player.GetPositionEvent()->Wait();   // signalled once
    bool pos = false, bpm = false;
    player.TakeNotifications(&pos, &bpm);
    EXPECT_TRUE(pos);
    EXPECT_TRUE(bpm);
    player.Close();
}

TEST(Player, SongReplacedWhilePlayingStartsAtItsFirstRow) {
    Harness h;
    h.PlayToFirstRow();
    // Five more rows, so the old song stands at row 5 when it is replaced. A kept position would
    // show up as row 6 below.
    for (int i = 0; i < 6 * 5; ++i) h.player.Tick();
    Song* next = MakeSong();
    SetCell(next, 0, 0, 0, C4, 1);
    h.player.SetSong(next);
    EXPECT_TRUE(h.player.IsPlaying()) << "the sequencer keeps running";
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_EQ(h.player.GetPlayPosRow(), 0);
    EXPECT_TRUE(h.player.IsTrackSounding(0));
}
