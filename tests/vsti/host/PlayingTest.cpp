// PlugEdition making sound in a host of our own: a song handed over as a
// chunk plays with the host's transport at the host's rate, and host MIDI
// plays the song's instrument.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/files/SongSaver.h"
#include "tests/engine/player/PlayerHarness.h"
#include "tests/vsti/host/FakeHost.h"
#include "vsti/MemoryStreams.h"

using namespace vstitest;
using namespace playertest;

namespace {

constexpr int kBlock = 512;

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
    // Runs blocks of host time (the transport moving when playing) for about
    // `seconds` of audio, pausing now and then so the tracker's frames run;
    // the loudest sample of each output pair, as sums over the pair.
    std::vector<float> Run(double rate, double seconds, bool playing) {
        Host().time.sampleRate = rate;
        Host().time.flags = kVstPpqPosValid | kVstTempoValid | (playing ? kVstTransportPlaying : 0);
        HostOutputs out(kBlock);
        std::vector<float> peak(32, 0.0f);
        const int blocks = int(seconds * rate / kBlock);
        for (int b = 0; b < blocks; ++b) {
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
        const std::vector<float> loud = Run(rate, 0.5, true);
        EXPECT_GT(loud[0] + loud[1], 0.001f) << rate;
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
    const std::vector<float> peak = Run(44100.0, 0.5, false);
    EXPECT_GT(peak[0] + peak[1], 0.001f);
}

}  // namespace
