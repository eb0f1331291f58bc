// PlugEdition loaded by path into a host of our own, driven through its
// AEffect record as a VST 2 host drives it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/plugins/MultiFx.h"
#include "layouts/InfoChanLayout.h"
#include "support/TestSupport.h"
#include "tests/vsti/host/FakeHost.h"
#include "tests/vsti/host/SongBytes.h"

using namespace vstitest;

namespace {

// Each test starts with the host's answers reset and calls Open itself once they are as it wants
// them. TearDown closes whatever is still open, which matters because the library refuses a second
// instance while one lives.
class Edition : public ::testing::Test {
protected:
    // Tests change the version, the time flags and giveTime, so those are put back here; the
    // counters run on. A null entry point fails here, and gtest then skips the test body.
    void SetUp() override {
        Host().version = kVstVersion;
        Host().giveTime = true;
        Host().time = VstTimeInfo{};
        Host().time.sampleRate = 44100.0;
        Host().time.tempo = 120.0;
        Host().time.flags = kVstPpqPosValid | kVstTempoValid;
        m_main = Entry();
        ASSERT_NE(m_main, nullptr) << LoadError();
    }
    void TearDown() override { Close(); }

    // The start-up order of a VST 2 host: create, open, then rate and block size, and mains on
    // last, so both are known before playing starts.
    void Open() {
        m_fx = m_main(HostCallback);
        ASSERT_NE(m_fx, nullptr);
        ASSERT_EQ(m_fx->magic, kEffectMagic);
        Dispatch(m_fx, effOpen);
        Dispatch(m_fx, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(m_fx, effSetBlockSize, 0, 512);
        Dispatch(m_fx, effMainsChanged, 0, 1);
    }
    // Clearing m_fx makes a second call do nothing, so a test may close early, or never open, and
    // TearDown can still run.
    void Close() {
        if (m_fx) Dispatch(m_fx, effClose);
        m_fx = nullptr;
    }
    // The buffer is filled with 'x' first, so an opcode that writes nothing comes back as 256
    // letters and not as a chance empty string. strnlen stops at the buffer's end if no terminator
    // was written.
    std::string Text(VstInt32 op, VstInt32 index = 0) {
        char buf[256];
        std::memset(buf, 'x', sizeof buf);
        Dispatch(m_fx, op, index, 0, buf);
        return std::string(buf, strnlen(buf, sizeof buf));
    }
    // The plug-in answers the size and points data at the bytes. They are copied, so later calls
    // can't change the result. A size of zero or less, or a null pointer, gives an empty vector.
    std::vector<uint8_t> GetChunk() {
        void* data = nullptr;
        const VstIntPtr size = Dispatch(m_fx, effGetChunk, 0, 0, &data);
        if (size <= 0 || !data) return {};
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }

    VstPluginMainProc m_main = nullptr;
    AEffect* m_fx = nullptr;
};

TEST_F(Edition, AnInstrumentWith32OutputsAndMidiIn) {
    const int idleBefore = Host().idleWishes.load();
    Open();
    EXPECT_EQ(m_fx->numInputs, 0);
    EXPECT_EQ(m_fx->numOutputs, 32);
    EXPECT_EQ(m_fx->numPrograms, 1);
    EXPECT_EQ(m_fx->numParams, 0);
    EXPECT_EQ(m_fx->uniqueID, FourCC('O', 'V', 'L', 'E'));
    EXPECT_TRUE(m_fx->flags & effFlagsIsSynth);
    EXPECT_TRUE(m_fx->flags & effFlagsProgramChunks);
    EXPECT_TRUE(m_fx->flags & effFlagsCanReplacing);
    EXPECT_FALSE(m_fx->flags & effFlagsHasEditor);
    EXPECT_NE(m_fx->processReplacing, nullptr);
    EXPECT_EQ(Dispatch(m_fx, effGetPlugCategory), kPlugCategSynth);
    EXPECT_GT(Host().idleWishes.load(), idleBefore);
    // Mains on asks for the host's MIDI.
    EXPECT_GT(Host().midiWishes.load(), 0);
}

TEST_F(Edition, NamesForHosts) {
    Open();
    EXPECT_EQ(Text(effGetEffectName), "Orvel Rivuved");
    EXPECT_EQ(Text(effGetVendorString), "Rivuved");
    EXPECT_EQ(Text(effGetProductString).rfind("Orvel Rivuved VSTi", 0), 0u);
    EXPECT_EQ(Dispatch(m_fx, effGetVendorVersion), 1);
    EXPECT_FALSE(Text(effGetProgramName).empty());
    EXPECT_EQ(Text(effGetProgramNameIndexed, 0), Text(effGetProgramName));
    // There is one program, so index 1 is out of range: the answer is 0 and the null buffer must
    // not be written to.
    EXPECT_EQ(Dispatch(m_fx, effGetProgramNameIndexed, 1, 0, nullptr), 0);
}

TEST_F(Edition, CanDoTable) {
    Open();
    struct Case {
        const char* text;
        VstIntPtr answer;
    };
    const Case cases[] = {
        {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"sendVstEvents", -1},
        {"sendVstMidiEvent", -1}, {"receiveVstTimeInfo", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Dispatch(m_fx, effCanDo, 0, 0, text.data()), c.answer) << c.text;
    }
}

TEST_F(Edition, OutputPropertiesTable) {
    Open();
    struct Case {
        VstInt32 index;
        bool known;
        const char* label;
        const char* shortLabel;
    };
    // Outputs come in stereo pairs numbered from 1, so the number is index / 2 + 1: 18 gives 10,
    // and 30 and 31 both give 16. Indexes 32 and -1 lie just outside the 32 outputs.
    const Case cases[] = {
        {0, true, "Orvel Output 01", "Orvel01"},  {1, true, "Orvel Output 01", "Orvel01"},
        {2, true, "Orvel Output 02", "Orvel02"},  {18, true, "Orvel Output 10", "Orvel10"},
        {30, true, "Orvel Output 16", "Orvel16"}, {31, true, "Orvel Output 16", "Orvel16"},
        {32, false, "", ""},                      {-1, false, "", ""},
    };
    for (const Case& c : cases) {
        VstPinProperties pin;
        std::memset(&pin, 0x55, sizeof pin);
        EXPECT_EQ(Dispatch(m_fx, effGetOutputProperties, c.index, 0, &pin) != 0, c.known) << c.index;
        if (!c.known) continue;
        EXPECT_STREQ(pin.label, c.label) << c.index;
        EXPECT_STREQ(pin.shortLabel, c.shortLabel) << c.index;
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo) << c.index;
        // Nothing past the short label is touched.
        EXPECT_EQ(uint8_t(pin.future[0]), 0x55) << c.index;
    }
}

TEST_F(Edition, SixteenShortLabelsTellThePairsApart) {
    Open();
    std::set<std::string> labels;
    for (VstInt32 pair = 0; pair < 16; ++pair) {
        VstPinProperties pin{};
        ASSERT_NE(Dispatch(m_fx, effGetOutputProperties, 2 * pair, 0, &pin), 0);
        // The short label and its terminator fit the pin record's 8 bytes.
        ASSERT_LT(strnlen(pin.shortLabel, sizeof pin.shortLabel), sizeof pin.shortLabel);
        labels.insert(pin.shortLabel);
    }
    EXPECT_EQ(labels.size(), 16u);
}

TEST_F(Edition, HostWithoutVersionGetsNothing) {
    // Changed before any instance exists, as the refusal has to come from the creating call. m_fx
    // stays null, so TearDown has nothing to close.
    Host().version = 0;
    EXPECT_EQ(m_main(HostCallback), nullptr);
}

TEST_F(Edition, OneInstancePerProcess) {
    Open();
    EXPECT_EQ(m_main(HostCallback), nullptr);
    // The first one still works.
    EXPECT_EQ(Text(effGetEffectName), "Orvel Rivuved");
}

TEST_F(Edition, CreateCloseCreateAgain) {
    Open();
    HostOutputs out(256);
    m_fx->processReplacing(m_fx, nullptr, out.ptr.data(), 256);
    Close();
    Open();
    HostOutputs again(256);
    m_fx->processReplacing(m_fx, nullptr, again.ptr.data(), 256);
    EXPECT_TRUE(again.AllEqual(0.0f));
    EXPECT_EQ(Text(effGetEffectName), "Orvel Rivuved");
}

TEST_F(Edition, NoTimeInformationClearsAll32Outputs) {
    Open();
    // Turned off only after Open, so the instance starts normally and just the block finds no
    // time. HostOutputs starts filled with kMark, so the zeros must come from the plug-in.
    Host().giveTime = false;
    HostOutputs out(512);
    m_fx->processReplacing(m_fx, nullptr, out.ptr.data(), 512);
    EXPECT_TRUE(out.AllEqual(0.0f));
}

TEST_F(Edition, AStoppedSongIsSilentWithAndWithoutTempo) {
    Open();
    // None of the three sets has kVstTransportPlaying, so the song stands still with position and
    // tempo, with position only, and with neither.
    for (VstInt32 flags : {VstInt32(kVstPpqPosValid | kVstTempoValid), VstInt32(kVstPpqPosValid), VstInt32(0)}) {
        Host().time.flags = flags;
        const int asked = Host().timeRequests.load();
        // 5000 frames is far more than the 512 announced in Open, and the call is process, not
        // processReplacing; here too the kMark values must be overwritten.
        HostOutputs out(5000);
        m_fx->process(m_fx, nullptr, out.ptr.data(), 5000);
        EXPECT_TRUE(out.AllEqual(0.0f)) << flags;
        // One question to the host per block.
        EXPECT_EQ(Host().timeRequests.load(), asked + 1) << flags;
    }
}

TEST_F(Edition, ABlockOfNoFramesTouchesNothing) {
    Open();
    HostOutputs out(16);
    m_fx->processReplacing(m_fx, nullptr, out.ptr.data(), 0);
    EXPECT_TRUE(out.AllEqual(HostOutputs::kMark));
}

TEST_F(Edition, HostSampleRates) {
    Open();
    // The block after a rate of 0 must still come out silent, and the return to 44100 shows that
    // the instance goes on working.
    for (float rate : {48000.0f, 96000.0f, 0.0f, 44100.0f}) {
        Dispatch(m_fx, effSetSampleRate, 0, 0, nullptr, rate);
        HostOutputs out(2048);
        m_fx->processReplacing(m_fx, nullptr, out.ptr.data(), 2048);
        EXPECT_TRUE(out.AllEqual(0.0f)) << rate;
    }
}

TEST_F(Edition, MidiEventsAreTaken) {
    Open();
    VstMidiEvent on{};
    on.type = kVstMidiType;
    on.byteSize = kVstMidiEventByteSize;
    on.deltaFrames = 100;
    // Note on, first channel, note 60 at velocity 100, due 100 frames into the next block. The
    // block of 512 frames below is long enough to reach it.
    on.midiData[0] = char(0x90);
    on.midiData[1] = 60;
    on.midiData[2] = 100;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&on);
    EXPECT_EQ(Dispatch(m_fx, effProcessEvents, 0, 0, &list), 1);
    HostOutputs out(512);
    m_fx->processReplacing(m_fx, nullptr, out.ptr.data(), 512);
}

TEST_F(Edition, TheSongTravelsThroughChunks) {
    Open();
    const std::vector<uint8_t> first = GetChunk();
    // A native song file: the header chunk carries the magic.
    ASSERT_GT(first.size(), 16u);
    EXPECT_NE(std::string(first.begin(), first.begin() + 16).find("DARE3"), std::string::npos);

    std::vector<uint8_t> song = SongBytes("From the project", 140);
    EXPECT_EQ(Dispatch(m_fx, effSetChunk, 0, VstIntPtr(song.size()), song.data()), VstIntPtr(song.size()));
    // Asked at once, before any frame made the song current, it is the new one.
    const ReadBack back = ReadSong(GetChunk());
    EXPECT_EQ(back.title, "From the project");
    EXPECT_EQ(back.bpm, 140u);
    // And it stays after frames have run.
    HostOutputs out(512);
    m_fx->processReplacing(m_fx, nullptr, out.ptr.data(), 512);
    EXPECT_EQ(ReadSong(GetChunk()).title, "From the project");
}

// An effect slot object that only names its library.
class NamedFx : public MultiFx {
public:
    explicit NamedFx(std::string path) : m_path(std::move(path)) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return m_path.c_str(); }

private:
    std::string m_path;
};

std::vector<std::string> g_createdEffects;

MultiFx* RecordEffect(const char* path, int32_t) {
    g_createdEffects.push_back(path);
    return new NamedFx(path);
}

TEST_F(Edition, ChunkSongsFindTheirPluginsInTheConfiguredFoldersOnly) {
    Open();
    // A library the song names by a folder of its own: only its name counts,
    // and one that lies only in that folder is not loaded.
    rivtest::TempDir elsewhere;
    const std::vector<uint8_t> library = rivtest::ReadFileBytes(std::string(RIV_RUN_DIR) + "/EchoBank.so");
    ASSERT_FALSE(library.empty());
    // Stranger.so gets the bytes of a real library, so if it is missing afterwards the cause is
    // its folder and not its contents.
    ASSERT_TRUE(rivtest::WriteFileBytes(elsewhere.file("Stranger.so"), library));
    std::vector<uint8_t> bytes;
    {
        Song song;
        // No EchoBank.so is written to this folder, so the library can only be found by looking
        // its bare name up in RIV_RUN_DIR.
        song.SetLoadedEffect(0, new NamedFx(elsewhere.file("EchoBank.so")));
        song.SetLoadedEffect(1, new NamedFx(elsewhere.file("Stranger.so")));
        MemoryWriteStream out;
        SongSaver saver;
        ASSERT_EQ(saver.Save(&out, kSaveNative, &song, nullptr), 0);
        bytes.assign(out.Data(), out.Data() + out.ByteSize());
    }
    Dispatch(m_fx, effSetChunk, 0, VstIntPtr(bytes.size()), bytes.data());
    const std::vector<uint8_t> kept = GetChunk();
    // What the tracker kept, read with both folders on offer.
    SongPluginSetup setup;
    // Offering the second folder is what makes the test strict: had the edition kept Stranger.so,
    // this read would find it and record a second path.
    setup.effectFolders = {RIV_RUN_DIR, elsewhere.path()};
    setup.createEffect = RecordEffect;
    g_createdEffects.clear();
    auto* in = new MemoryReadStream(kept.data(), kept.size());
    SongReader reader(setup);
    LoadContext context;
    Song* song = reader.Load(in, &context);
    delete in;
    ASSERT_NE(song, nullptr);
    delete song;
    // The whole list is compared, so an extra plugin, a repeated one or a path in the song's own
    // folder fails.
    EXPECT_EQ(g_createdEffects, std::vector<std::string>{std::string(RIV_RUN_DIR) + "/EchoBank.so"});
}

// A click whose press and release reach the edition's window together, as a
// click of a millisecond does, still presses a button: BPM "+".
TEST_F(Edition, AClickOfAMillisecondPressesAButton) {
    Open();
    const LayoutRegion& plus = RegionAt(kInfoChanLayout, InfoChanRegion::BpmUp);
    SDL_Event click[2] = {};
    for (int i = 0; i < 2; ++i) {
        click[i].type = i == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        click[i].button.button = SDL_BUTTON_LEFT;
        click[i].button.state = i == 0 ? SDL_PRESSED : SDL_RELEASED;
        click[i].button.x = kInfoChanLayout.originX + plus.x + plus.w / 2;
        click[i].button.y = kInfoChanLayout.originY + plus.y + plus.h / 2;
    }
    const uint32_t before = ReadSong(GetChunk()).bpm;
    uint32_t after = before;
    // Until the edition's first frames have put up the button.
    const auto until = std::chrono::steady_clock::now() + rivtest::kPatientWait;
    // A click sent before the button is up does nothing, so it is repeated every 100 ms until the
    // tempo changes or the wait runs out.
    while (after == before && std::chrono::steady_clock::now() < until) {
        // One call adds both events, so they lie together in SDL's queue; with two calls a frame
        // could run in between.
        ASSERT_EQ(SDL_PeepEvents(click, 2, SDL_ADDEVENT, 0, 0), 2) << SDL_GetError();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = ReadSong(GetChunk()).bpm;
    }
    // Several of the repeated clicks may have counted before the chunk was read, so the rise can
    // be more than one step and only its direction is checked.
    EXPECT_GT(after, before);
}

}  // namespace
