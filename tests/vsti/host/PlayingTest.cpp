// PlugEdition making sound in a host of our own: a song handed over as a
// chunk plays with the host's transport at the host's rate, and host MIDI
// plays the song's instrument.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

#include "engine/core/MemoryStreams.h"
#include "engine/files/SongSaver.h"
#include "support/JackTestServer.h"
#include "support/TestSupport.h"
#include "tests/engine/player/PlayerHarness.h"
#include "tests/vsti/host/FakeHost.h"
#include "tests/vsti/host/SongBytes.h"

using namespace vstitest;
using namespace playertest;

namespace {

constexpr int kBlock = 512;
// The first output pair's peaks together, above silence.
constexpr float kSounding = 0.001f;

// One looped instrument; a note on row 0 of track 0 unless `withNote` is off.
std::vector<uint8_t> SongWithInstrument(bool withNote) {
    Song* song = MakeSong(4, 64);
    if (withNote) SetCell(song, 0, 0, 0, C4, 1, 64);
    MemoryWriteStream out;
    SongSaver saver;
    EXPECT_EQ(saver.Save(&out, kSaveNative, song, nullptr), 0);
    delete song;
    return std::vector<uint8_t>(out.Data(), out.Data() + out.ByteSize());
}

class Playing : public ::testing::Test {
protected:
    void SetUp() override {
        Host().version = kVstVersion;
        Host().giveTime = true;
        Host().time = VstTimeInfo{};
        Host().time.tempo = 125.0;
        Host().time.flags = kVstPpqPosValid | kVstTempoValid;
        VstPluginMainProc entry = Entry();
        ASSERT_NE(entry, nullptr) << LoadError();
        m_fx = entry(HostCallback);
        ASSERT_NE(m_fx, nullptr);
        Dispatch(m_fx, effMainsChanged, 0, 1);
    }
    void TearDown() override {
        if (m_fx) Dispatch(m_fx, effClose);
    }
    void Hand(std::vector<uint8_t> song) {
        Dispatch(m_fx, effSetChunk, 0, VstIntPtr(song.size()), song.data());
    }
    std::vector<uint8_t> Chunk() {
        void* data = nullptr;
        const VstIntPtr size = Dispatch(m_fx, effGetChunk, 0, 0, &data);
        if (size <= 0 || !data) return {};
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    // Runs blocks of host time (the transport moving when playing) for about
    // `seconds` of audio, pausing now and then so the tracker's frames run;
    // the loudest sample of each output pair, as sums over the pair.
    // With untilSounding, the run goes on (up to kPatientWait) until the first
    // pair sounds: the tracker's thread takes a song or the host's MIDI at its
    // next frame, which comes late on a loaded machine.
    std::vector<float> Run(double rate, double seconds, bool playing, bool untilSounding = false) {
        Host().time.sampleRate = rate;
        Host().time.flags = kVstPpqPosValid | kVstTempoValid | (playing ? kVstTransportPlaying : 0);
        HostOutputs out(kBlock);
        std::vector<float> peak(32, 0.0f);
        const int blocks = int(seconds * rate / kBlock);
        const auto until = std::chrono::steady_clock::now() + rivtest::kPatientWait;
        const auto sounding = [&] { return peak[0] + peak[1] > kSounding; };
        for (int b = 0; b < blocks || (untilSounding && !sounding() && std::chrono::steady_clock::now() < until); ++b) {
            m_fx->processReplacing(m_fx, nullptr, out.ptr.data(), kBlock);
            for (int o = 0; o < 32; ++o)
                for (float x : out.buf[o]) peak[o] = std::max(peak[o], std::fabs(x));
            if (playing) Host().time.ppqPos += kBlock / rate * Host().time.tempo / 60.0;
            if (b % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return peak;
    }
    AEffect* m_fx = nullptr;
};

TEST_F(Playing, TheSongPlaysWithTheHostTransportAtItsRate) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        Dispatch(m_fx, effSetSampleRate, 0, 0, nullptr, rate);
        Hand(SongWithInstrument(true));
        // Stopped, the song is silent.
        const std::vector<float> quiet = Run(rate, 0.3, false);
        EXPECT_EQ(quiet[0], 0.0f) << rate;
        const std::vector<float> loud = Run(rate, 0.5, true, true);
        EXPECT_GT(loud[0] + loud[1], kSounding) << rate;
        EXPECT_LE(loud[0], 1.0f) << rate;
        // The instrument goes to the first bus only.
        for (int o = 2; o < 32; ++o) EXPECT_EQ(loud[o], 0.0f) << rate << " output " << o;
        Host().time.ppqPos = 0.0;
        Run(rate, 0.1, false);
    }
}

TEST_F(Playing, HostMidiPlaysTheInstrument) {
    Dispatch(m_fx, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Hand(SongWithInstrument(false));
    EXPECT_EQ(Run(44100.0, 0.2, false)[0], 0.0f);
    VstMidiEvent on{};
    on.type = kVstMidiType;
    on.byteSize = kVstMidiEventByteSize;
    on.deltaFrames = 200;
    on.midiData[0] = char(0x90);
    on.midiData[1] = 60;
    on.midiData[2] = 100;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&on);
    Dispatch(m_fx, effProcessEvents, 0, 0, &list);
    const std::vector<float> peak = Run(44100.0, 0.5, false, true);
    EXPECT_GT(peak[0] + peak[1], kSounding);
}

// A native song file: the header chunk, then the top chunks; each chunk is
// an id, a length and the body.
constexpr size_t kChunkHead = 8;

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void PutU32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Where the first top chunk after the header starts.
size_t FirstTopChunk(const std::vector<uint8_t>& song) { return kChunkHead + U32At(song, 4); }

std::vector<uint8_t> CutTo(std::vector<uint8_t> song, double share) {
    song.resize(size_t(double(song.size()) * share));
    return song;
}

std::vector<uint8_t> TopLengthChanged(std::vector<uint8_t> song, int64_t by) {
    const size_t at = FirstTopChunk(song) + 4;
    PutU32At(song, at, uint32_t(int64_t(U32At(song, at)) + by));
    return song;
}

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed, const std::vector<uint8_t>& keepHeadOf = {}) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = uint8_t(random());
    if (!keepHeadOf.empty()) std::copy(keepHeadOf.begin(), keepHeadOf.begin() + long(FirstTopChunk(keepHeadOf)), bytes.begin());
    return bytes;
}

TEST_F(Playing, AChunkThatDoesNotLoadWholeIsRefused) {
    Dispatch(m_fx, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    const std::vector<uint8_t> song = SongWithInstrument(true);
    ASSERT_GT(song.size(), 1000u);
    Hand(song);
    Run(44100.0, 0.05, false);
    const std::vector<uint8_t> kept = Chunk();
    ASSERT_TRUE(ReadSong(kept).loaded);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a top chunk longer than the file", TopLengthChanged(song, 100000)},
        {"a top chunk 3 bytes short", TopLengthChanged(song, -3)},
        {"cut at 10 %", CutTo(song, 0.10)},
        {"cut at 50 %", CutTo(song, 0.50)},
        {"cut before the end mark", CutTo(song, double(song.size() - kChunkHead) / double(song.size()))},
        {"cut to 9 bytes", CutTo(song, 9.0 / double(song.size()))},
        {"300 bytes of 0xEE", std::vector<uint8_t>(300, 0xEE)},
        {"random bytes", RandomBytes(song.size(), 1)},
        {"random bytes after a good header", RandomBytes(song.size(), 2, song)},
    };
    for (const Case& c : cases) {
        Hand(c.bytes);
        Run(44100.0, 0.05, false);
        EXPECT_EQ(Chunk(), kept) << c.name << ": the song the host had stays, byte for byte";
    }
    // A whole song is taken again.
    Hand(SongBytes("Whole again", 131));
    EXPECT_EQ(ReadSong(Chunk()).title, "Whole again");
}

TEST(InAHost, NoJackClientOfOursWhileItLoadsPlaysAndCloses) {
    if (!std::getenv("RIV_JACK_RUNNING")) GTEST_SKIP() << "needs jackd (scripts/test starts it)";
    rivtest::PrivateJackServer server(256, "rivedition");
    ASSERT_TRUE(server.Running());
    rivtest::JackClientWatch watch;
    ASSERT_TRUE(watch.Watching());
    // Even asked for JACK MIDI, the edition takes its MIDI from the host only.
    setenv("RIV_MIDI_API", "jack", 1);
    Host().version = kVstVersion;
    Host().giveTime = true;
    Host().time = VstTimeInfo{};
    Host().time.sampleRate = 44100.0;
    Host().time.tempo = 125.0;
    Host().time.flags = kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying;
    VstPluginMainProc entry = Entry();
    ASSERT_NE(entry, nullptr) << LoadError();
    AEffect* fx = entry(HostCallback);
    ASSERT_NE(fx, nullptr);
    Dispatch(fx, effOpen);
    Dispatch(fx, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(fx, effMainsChanged, 0, 1);
    std::vector<uint8_t> song = SongWithInstrument(true);
    Dispatch(fx, effSetChunk, 0, VstIntPtr(song.size()), song.data());
    HostOutputs out(kBlock);
    for (int b = 0; b < 100; ++b) {
        fx->processReplacing(fx, nullptr, out.ptr.data(), kBlock);
        Host().time.ppqPos += kBlock / 44100.0 * Host().time.tempo / 60.0;
        if (b % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Dispatch(fx, effClose);
    unsetenv("RIV_MIDI_API");
    const std::vector<std::string> seen = watch.Seen();
    EXPECT_TRUE(seen.empty()) << "a client of ours: " << seen.front();
}

}  // namespace
