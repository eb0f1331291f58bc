// Songs, instruments and samples replaced from another thread while voices
// play them, with the audio ticks running on the timer's thread and with no
// ticks at all (a device that stopped calling, then an offline render). Under
// AddressSanitizer any voice that still read a freed block would fail here.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/player/PlayerFrameLink.h"
#include "tests/engine/player/PlayerHarness.h"

namespace {

using playertest::C4;

constexpr int kTracks = 4;
constexpr int kRounds = 72;
// Every this many rounds the song itself is replaced (its first row plays a
// tempo of ticks after the play starts).
constexpr int kSongEvery = 12;

// Four tracks of notes every two rows; old notes fade on virtual channels.
Instrument* FadingInstrument() {
    Instrument* ins = playertest::MakeInstrument();
    ins->SetNewNoteAction(1);
    ins->SetFadeOut(1);
    for (int e = 0; e < kEnvelopesPerKind; ++e) ins->GetEnvelope(kEnvVolume, e)->SetEnabled(true);
    return ins;
}

Song* BusySong() {
    Song* s = playertest::MakeSong(kTracks, 16);
    s->SetInstrument(0, FadingInstrument());
    for (int t = 0; t < kTracks; ++t)
        for (int row = t % 2; row < 16; row += 2) playertest::SetCell(s, 0, t, row, uint8_t(C4 + t + row), 1);
    return s;
}

// Whether some voice, track or virtual, plays a block other than the one the
// song's instrument 1 sample 0 holds now.
bool VoicePlaysAReplacedBlock(SndPlayer& player) {
    SndEngine& e = player.GetEngine();
    const Instrument* ins = player.GetSong() ? player.GetSong()->GetInstrument(0) : nullptr;
    const Sample* now = ins ? ins->GetSample(0) : nullptr;
    SampleBlock* current = now ? now->m_pData->GetBlock() : nullptr;
    for (int set = 0; set < 2; ++set) {
        const int n = set ? e.GetVirtualChannelCount() : e.GetTrackChannelCount();
        for (int i = 0; i < n; ++i) {
            MixChannel* ch = set ? e.GetVirtualChannel(i) : e.GetTrackChannel(i);
            const MixVoice& v = ch->m_voices[0];
            if ((ch->m_bSounding || v.m_nFadeFrames) && v.GetBlock() && v.GetBlock() != current) return true;
        }
    }
    return false;
}

// One replacement: the song, instrument 1, or its sample 0, without cutting
// the voices that play them. Returns whether a voice went on with replaced data.
bool Replace(SndPlayer& player, int round) {
    if (round % kSongEvery == 0) {
        player.SetSong(BusySong());
        player.PostPlay(0);
        return false;
    }
    switch (round % 2) {
    case 0: {
        SndPlayer::AudioHold hold(player);
        player.GetSong()->SetInstrument(0, FadingInstrument());
        return VoicePlaysAReplacedBlock(player);
    }
    default: {
        SndPlayer::AudioHold hold(player);
        delete player.GetSong()->GetInstrument(0)->SetSample(0, playertest::MakeSample(3000 + round), false);
        return VoicePlaysAReplacedBlock(player);
    }
    }
}

}  // namespace

TEST(ReplacementStress, VoicesKeepTheirDataWhileTicksRun) {
    SndPlayer player;
    PlayerFrameLink link(player);
    int32_t rate = 44100;
    ASSERT_EQ(player.StartDevice(nullptr, OutputMode::NoSound, 0, nullptr, &rate, nullptr, 0), 0) << "the no-sound device";
    player.SetAudioRunning(true);
    player.SetSong(BusySong());
    player.PostPlay(0);
    int keptOn = 0;
    std::thread editor([&] {
        for (int round = 0; round < kRounds; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            keptOn += Replace(player, round) ? 1 : 0;
        }
    });
    editor.join();
    EXPECT_TRUE(player.IsAudioRunning()) << "every hold restarted the audio";
    player.SetAudioRunning(false);
    EXPECT_GT(keptOn, 0) << "voices went on playing what was replaced";
    player.Close();
}

TEST(ReplacementStress, VoicesKeepTheirDataWithoutTicks) {
    playertest::FramedPlayer rig(BusySong());
    SndPlayer& player = rig.player;
    SndEngine& engine = rig.engine;
    player.Play(0);
    int keptOn = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int block = 0; block < 3; ++block) engine.Render(1024);
        std::thread editor([&] { keptOn += Replace(player, round) ? 1 : 0; });
        editor.join();
        if (round % kSongEvery == 0) player.Play(0);   // the posted play waits for a tick that never comes
        engine.Render(1024);
    }
    EXPECT_GT(keptOn, 0) << "voices went on playing what was replaced";
}
