// Songs built in code, played by the real player through the engine's render
// and frame: the sequencer clock, the note's pitch and the envelope's level
// as they reach bus 0 and "diskwritter.raw".
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "engine/drivers/ClockDrivers.h"
#include "engine/drivers/CpuMeter.h"
#include "engine/mixer/FatalErrorHandler.h"
#include "engine/player/PlayerFrameLink.h"
#include "tests/engine/frame/EngineFakes.h"
#include "tests/engine/player/PlayerHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using playertest::C4;

constexpr int32_t kRate = 44100;
constexpr uint32_t kTickFrames = 882;   // trunc(44,100 / (125 x 0.4))
constexpr uint32_t kNoteFrame = 6 * kTickFrames;   // row 0 runs tempo (6) ticks after the play's own tick

// A 64-value cycle of a square wave, looped.
Sample* SquareSample() {
    std::vector<float> v(64);
    for (int i = 0; i < 64; ++i) v[size_t(i)] = i < 32 ? 1000.0f : -1000.0f;
    Sample* s = new Sample();
    s->CopyData(v.data(), 64, 1);
    s->SetVolume(128);
    s->SetPanning(128);
    s->SetLoopType(kLoopForward);
    s->SetLoopStart(0);
    s->SetLoopEnd(64);
    s->FinishData();
    return s;
}

// One pattern with C-4 on track 0, row 0; the instrument's volume envelopes hold `level`.
Song* SquareSong(int level) {
    Song* song = playertest::MakeSong(4);
    Instrument* inst = new Instrument();
    inst->AddSample(SquareSample());
    inst->ResetKeyMap();
    for (int k = 0; k < kEnvelopesPerKind; ++k) {
        Envelope* e = inst->GetEnvelope(kEnvVolume, k);
        e->SetNumPoints(2);
        e->SetPoint(0, 0, uint16_t(level));
        e->SetPoint(1, 100, uint16_t(level));
        e->SetEnabled(level >= 0);
    }
    inst->Validate();
    song->SetInstrument(0, inst);
    playertest::SetCell(song, 0, 0, 0, C4, 1);
    return song;
}

std::atomic<uint32_t> g_ms{5000};
std::string g_folder;

OutputDriver* TestDiskWriter(DriverKind kind) {
    if (kind != DriverKind::DiskWriter) return nullptr;
    auto* d = new DiskWriterDriver([] { return g_ms.load(); });
    d->SetFolder(g_folder);
    return d;
}

EngineDeviceMakers TestMakers() {
    EngineDeviceMakers m;
    m.driver = TestDiskWriter;
    m.cpuMeter = enginefake::QuickCpuMeter;
    m.midiOutCount = []() -> uint32_t { return 0; };
    m.midiInCount = []() -> uint32_t { return 0; };
    return m;
}

class NoHandler : public FatalErrorHandler {
public:
    void FatalErrorCallback(int32_t) override { ADD_FAILURE() << "fatal error"; }
};

// Left values of bus 0 of `frames` frames rendered after a play start.
std::vector<float> RenderLeft(SndPlayer& player, uint32_t frames) {
    std::vector<float> left;
    SndEngine& engine = player.GetEngine();
    while (frames > 0) {
        const uint32_t n = frames < 1024 ? frames : 1024;
        engine.Render(n);
        const float* bus = engine.GetOutputBus(0);
        for (uint32_t i = 0; i < n; ++i) left.push_back(bus[2 * i]);
        frames -= n;
    }
    return left;
}

int RisingEdges(const std::vector<float>& v, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < v.size(); ++i)
        if (v[i - 1] < 0.0f && v[i] >= 0.0f) ++n;
    return n;
}

float Peak(const std::vector<float>& v, size_t from, size_t to) {
    float p = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

// The player's own clock with the engine's render, without a device.
struct PlayRig {
    SndPlayer player;
    PlayerFrameLink link{player};
    SndEngine& engine = player.GetEngine();

    explicit PlayRig(Song* song) {
        engine.SetDeviceMakers(TestMakers());
        engine.SetSampleRate(kRate);
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        engine.ResetAllChannels();
        player.SetSampleRate(kRate);
        player.SetSong(song);
    }
};

TEST(PlayerRender, NoteStartsOnItsRowTickAtItsPitchAndEnvelopeLevel) {
    PlayRig rig(SquareSong(32));
    rig.player.Play(0);
    EXPECT_FLOAT_EQ(rig.player.GetSamplesPerTick(), float(kRate) / (125.0f * 0.4f));
    std::vector<float> left = RenderLeft(rig.player, kRate);

    // Silence until the row's tick, sound right after it.
    for (uint32_t i = 0; i < kNoteFrame; ++i) ASSERT_EQ(left[i], 0.0f) << i;
    EXPECT_NE(Peak(left, kNoteFrame, kNoteFrame + 4), 0.0f);

    // C-4: period 7680 - 48 x 64 = 4608, 8,363 Hz through a 64-value cycle.
    const size_t from = kNoteFrame + 1000;
    const double seconds = double(left.size() - from) / kRate;
    EXPECT_NEAR(RisingEdges(left, from, left.size()), 8363.0 / 64.0 * seconds, 1.0);

    // Level: note volume x envelope 32 x fade 65536 / 2^22, at the centre pan's left gain.
    const int32_t noteVolume = rig.engine.GetTrackChannel(0)->m_nNoteVolume;
    ASSERT_GT(noteVolume, 0);
    const int32_t volume = int32_t((int64_t(noteVolume) * 32 * 65536) >> 22);
    EXPECT_FLOAT_EQ(Peak(left, from, left.size()), 1000.0f * float(127 * volume) * 0.003f / 128.0f);
}

TEST(PlayerRender, EnvelopeLevelsScaleTheNote) {
    float peaks[3] = {};
    const int levels[3] = {64, 32, 16};
    for (int k = 0; k < 3; ++k) {
        PlayRig rig(SquareSong(levels[k]));
        rig.player.Play(0);
        std::vector<float> left = RenderLeft(rig.player, 3 * kNoteFrame);
        peaks[k] = Peak(left, 2 * kNoteFrame, left.size());
    }
    ASSERT_GT(peaks[0], 0.0f);
    EXPECT_FLOAT_EQ(peaks[1], peaks[0] * 0.5f);
    EXPECT_FLOAT_EQ(peaks[2], peaks[0] * 0.25f);
}

TEST(PlayerRender, DiskWriterRecordsThePlayedSongAtTheTicksByteCounts) {
    rivtest::TempDir dir;
    g_folder = dir.path();
    g_ms = 5000;
    NoHandler handler;
    std::vector<uint8_t> bytes;
    {
        SndPlayer player;
        PlayerFrameLink link(player);
        player.GetEngine().SetDeviceMakers(TestMakers());
        int32_t rate = kRate;
        ASSERT_EQ(player.StartDevice(nullptr, OutputMode::DiskWriter, 0, &handler, &rate, nullptr, 0), 0);
        EXPECT_STREQ(player.GetDriverName(), "DiskWritter");
        player.SetSong(SquareSong(64));
        player.PostPlay(0);   // handled by the next tick, before it renders
        SndEngine& engine = player.GetEngine();
        engine.Tick();        // first tick: 882 bytes
        g_ms += 10;
        engine.Tick();        // 1,764 bytes
        g_ms += 1000;
        engine.Tick();        // 176,400 bytes
        EXPECT_TRUE(player.IsPlaying());
        bytes = rivtest::ReadFileBytes(dir.file("diskwritter.raw"));
        ASSERT_EQ(bytes.size(), 880u + 1764u + 176400u);
        player.Close();
    }
    std::vector<float> left;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) left.push_back(float(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8))));
    for (uint32_t i = 0; i < kNoteFrame; ++i) ASSERT_EQ(left[i], 0.0f) << i;
    const size_t from = kNoteFrame + 1000;
    const double seconds = double(left.size() - from) / kRate;
    EXPECT_NEAR(RisingEdges(left, from, left.size()), 8363.0 / 64.0 * seconds, 1.0);
    EXPECT_GT(Peak(left, from, left.size()), 100.0f);
}

}  // namespace
