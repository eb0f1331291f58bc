// The player's own load chain: SndPlayer::LoadSong with its importer order
// (the native song file with stand-in plug-ins, XM, MOD), then LoadInstrument
// and LoadSample for what no song importer takes, each with its probes and
// Validate. Whatever loaded is played for a few seconds through the mixer.
#include <memory>

#include "FuzzSupport.h"
#include "PluginFakes.h"
#include "engine/core/FileStream.h"
#include "engine/import/ModImporter.h"
#include "engine/import/XmImporter.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"

namespace {

constexpr uint32_t kBlockFrames = 1024;
constexpr int kBlocks = 44100 * 3 / kBlockFrames;   // about three seconds
constexpr int kNoteTracks = 4;

SongImporter* MakeNativeReader() { return new SongReader(FuzzPluginSetup()); }
SongImporter* MakeXm() { return new XmImporter(); }
SongImporter* MakeMod() { return new ModImporter(); }

// A song that plays the instrument on a few tracks, a few notes apart.
Song* SongFor(Instrument* instrument) {
    Song* song = new Song();
    song->SetBpm(125);
    song->SetTempo(6);
    song->SetNumChannels(kNoteTracks);
    uint8_t order[kOrderListSize] = {};
    song->SetPatternList(order);
    song->SetPatternPosLength(1);
    Pattern* pattern = new Pattern();
    for (int t = 0; t < kNoteTracks; ++t) {
        PatternCell* cell = pattern->GetCell(t, 4 * t);
        cell->note = uint8_t(36 + 7 * t);
        cell->instrument = 1;
    }
    song->AddPattern(pattern);
    song->SetInstrument(0, instrument);
    return song;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzWriteTemp(data, size, ".bin");
    static SndPlayer* player = [] {
        FuzzPluginSetup();
        SndPlayer* p = new SndPlayer();
        p->SetSongImporters({MakeNativeReader, MakeXm, MakeMod});
        SndEngine& engine = p->GetEngine();
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        engine.ResetAllChannels();
        engine.SetInterpolation(kInterpCubic);
        p->SetSampleRate(44100);
        return p;
    }();

    LoadContext context;
    Song* song = nullptr;
    if (FileStream* stream = FileOpen(path.c_str(), "rb")) {
        bool unknown = false;
        song = player->LoadSong(stream, &unknown, &context);
        FileClose(stream);
        delete stream;
    }
    if (context.count > LoadContext::kMaxMessages) __builtin_trap();
    if (!song) {
        Instrument* instrument = player->LoadInstrument(path.c_str(), &context);
        if (!instrument) {
            // Any file loads as a sample (the raw importer takes what the others refuse).
            Sample* sample = player->LoadSample(path.c_str(), true);
            if (!sample) return 0;
            instrument = new Instrument();
            instrument->AddSample(sample);
            instrument->ResetKeyMap();
            instrument->Validate();
        }
        song = SongFor(instrument);
    }
    player->SetSong(song);
    player->SetStopAtSongEnd(1);
    player->JumpToPatternListPos(0);
    player->Play(0);
    for (int block = 0; block < kBlocks; ++block)
        if (player->GetEngine().Render(kBlockFrames)) break;
    player->Stop(0, 1);
    player->SetStopAtSongEnd(0);
    return 0;
}
