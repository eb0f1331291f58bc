/*
 * Plays a song offline in fixed blocks and writes it as one mix or as a set of stems. Files
 * decides which sources get a file, and Render opens a writer for each, brings the player to a
 * known start under an audio hold and then loops: render a block, find each source's buffer,
 * append it. Afterwards the player's settings are put back and the writers closed. The report
 * keeps the first failed file and the first reason for stopping early.
 */
#include "engine/export/SongRenderer.h"

#include "engine/export/RenderWavWriter.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "engine/player/SndPlayer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A name longer than the buffer is cut, not overrun. Base "mix" and number 3 with the master
// format give "mix_Master03.wav".
std::string Name(const char* fmt, const char* base, int n) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, fmt, base, n);
    return buf;
}

// The writer can be neither copied nor moved, so it sits behind a pointer that lets the stem move
// into the vector.
struct Stem {
    RenderFile file;
    std::unique_ptr<RenderWavWriter> writer;
};

}  // namespace

std::vector<RenderFile> SongRenderer::Files(SndPlayer& player, const char* baseName, const RenderOptions& options) {
    using Source = RenderFile::Source;
    const std::string base = baseName ? baseName : "";
    std::vector<RenderFile> files;
    if (!options.stems) {
        files.push_back({Source::Master, 0, base + ".wav"});
        return files;
    }
    const Song* song = player.GetSong();
    if (!song) return files;
    const SndEngine& engine = player.GetEngine();
    // A bus gets a file only when some instrument has its group output on and set to it. File
    // names count from 1, the stored index from 0.
    for (int n = 1; n <= 16; ++n) {
        bool used = false;
        for (int i = 0; i < kSongInstruments && !used; ++i) {
            const Instrument* ins = song->GetInstrument(i);
            used = ins && ins->IsGroupOutputOn() && ins->GetOutputGroup() == n - 1;
        }
        if (used) files.push_back({Source::Master, n - 1, Name("%s_Master%02i.wav", base.c_str(), n)});
    }
    for (int n = 1; n <= 8; ++n)
        if (engine.m_pEffectSlots[n - 1])
            files.push_back({Source::Effect, n - 1, Name("%s_Effect%02i.wav", base.c_str(), n)});
    // The four sub groups are listed without a test for use, so a stem render of a song has at
    // least these files.
    for (int n = 1; n <= 4; ++n) files.push_back({Source::SubGroup, n - 1, Name("%s_SubGroup%02i.wav", base.c_str(), n)});
    for (int n = 1; n <= kSongInstruments; ++n)
        if (song->GetInstrument(n - 1))
            files.push_back({Source::Instrument, n - 1, Name("%s_Instr%03i.wav", base.c_str(), n)});
    for (int n = 1; n <= kSongSynths; ++n)
        if (song->GetSynth(n - 1)) files.push_back({Source::Synth, n - 1, Name("%s_Synth%03i.wav", base.c_str(), n)});
    return files;
}

int SongRenderer::Render(SndPlayer& player, const char* baseName, const RenderOptions& options,
                         RenderReport* reportOut) {
    using Source = RenderFile::Source;
    RenderReport report;
    SndEngine& engine = player.GetEngine();
    Song* song = player.GetSong();
    // Kept because the render runs the player at the file's rate; it is set back at the end.
    const int32_t savedRate = engine.m_nSampleRate;
    const int32_t rate = int32_t(options.rate);
    // Only the first failure is kept, so later ones cannot hide the file that failed first.
    auto noteFailure = [&report](const std::string& path, int error) {
        if (!report.failedFile.empty()) return;
        report.failedFile = path;
        report.error = error;
    };

    // A file that cannot be created is skipped while the others render; the
    // mix alone renders nothing then.
    std::vector<Stem> stems;
    for (RenderFile& f : Files(player, baseName, options)) {
        Stem s{std::move(f), std::make_unique<RenderWavWriter>()};
        if (s.writer->Open(s.file.path, options.rate, options.bits)) {
            stems.push_back(std::move(s));
            continue;
        }
        noteFailure(s.file.path, s.writer->Error());
        if (!options.stems) {
            report.end = RenderReport::End::NoFile;
            report.message = "Can't create " + s.file.path;
            if (reportOut) *reportOut = report;
            return 1;
        }
    }

    // The render starts from silence whatever the frame: nothing of earlier
    // playback may sound in the file, and a posted stop would wait for a tick.
    SndPlayer::AudioHold hold(player);
    player.Stop(0, 1);
    engine.SetTickPos(0.0f);
    player.SetSampleRate(rate);
    player.JumpToPatternListPos(0);
    player.SetStopAtRevisit(true);
    player.Play(0);
    player.SetStopAtSongEnd(1);
    if (options.stems) engine.SetClearSilent(true);
    // Nothing shows the channels while the file is written.
    engine.SetChannelBuffersRead(false);

    // Two values a frame. Effects and synths share the scratch block, which works because
    // WriteFrames has converted it before the next stem fills it.
    std::vector<float> scratch(2 * kBlockFrames, 0.0f);
    const std::vector<float> silence(2 * kBlockFrames, 0.0f);
    // The time limit in frames, computed in 64 bits; a rate that is not positive counts as 44100.
    const uint64_t limit = uint64_t(kMaxSeconds) * uint64_t(rate > 0 ? rate : 44100);
    bool ended = false;
    while (!ended) {
        ended = engine.Render(kBlockFrames);
        // The last block is written up to the tick that ended the song: what
        // follows it is the start of the row the song would go on with.
        const uint32_t frames = ended ? std::min(engine.GetSongEndFrame(), kBlockFrames) : kBlockFrames;
        report.frames += frames;
        for (Stem& s : stems) {
            // A source that stays null is written as silence, so its file keeps the length of the
            // others.
            const float* src = nullptr;
            switch (s.file.source) {
                case Source::Master:
                    src = engine.GetOutputBus(s.file.index);
                    break;
                case Source::SubGroup:
                    src = engine.GetSubGroupBuffer(s.file.index);
                    break;
                case Source::Instrument: {
                    Instrument* ins = song ? song->GetInstrument(s.file.index) : nullptr;
                    // An instrument not in use gets silence instead of whatever its buffer holds.
                    src = ins && engine.IsInstrumentUsed(s.file.index) ? ins->m_mixBuffer : silence.data();
                    break;
                }
                case Source::Effect: {
                    MultiFx* fx = engine.m_pEffectSlots[s.file.index];
                    const float* send = engine.GetEffectSendBuffer(s.file.index);
                    if (!fx || !send) break;
                    const bool stereo = fx->IsStereoOut();
                    // The pan splits the volume linearly, and 32768 brings the result to the
                    // writer's 16-bit scale. Volume 1 at centre pan 0.5 gives a factor of 16384 a
                    // side.
                    const float gl = (1.0f - fx->m_fPan) * fx->m_fVolume * 32768.0f;
                    const float gr = fx->m_fPan * fx->m_fVolume * 32768.0f;
                    for (uint32_t i = 0; i < kBlockFrames; ++i) {
                        // A mono effect has one value a frame, which feeds both sides.
                        float l = stereo ? send[2 * i] : send[i];
                        float r = stereo ? send[2 * i + 1] : send[i];
                        scratch[2 * i] = l * gl;
                        scratch[2 * i + 1] = r * gr;
                    }
                    src = scratch.data();
                    break;
                }
                case Source::Synth: {
                    ::Synth* sy = song ? song->GetSynth(s.file.index) : nullptr;
                    if (!sy) break;
                    const bool stereo = sy->IsStereoOut();
                    // Twice the effects' scale, so volume 1 at centre pan gives 32768 a side.
                    const float gl = (1.0f - sy->m_fPan) * sy->m_fVolume * 65536.0f;
                    const float gr = sy->m_fPan * sy->m_fVolume * 65536.0f;
                    for (uint32_t i = 0; i < kBlockFrames; ++i) {
                        float l = stereo ? sy->m_afOutput[2 * i] : sy->m_afOutput[i];
                        float r = stereo ? sy->m_afOutput[2 * i + 1] : sy->m_afOutput[i];
                        scratch[2 * i] = l * gl;
                        scratch[2 * i + 1] = r * gr;
                    }
                    src = scratch.data();
                    break;
                }
            }
            s.writer->WriteFrames(src ? src : silence.data(), frames);
            // Only a reason still at SongEnd is replaced, so the first cause stands. The stem loop
            // is not left here: the remaining stems still get this block.
            if (s.writer->Full() && report.end == RenderReport::End::SongEnd) {
                report.end = RenderReport::End::FileFull;
                report.message = "The render reached the largest size a WAV file can hold";
                ended = true;
            }
        }
        // Records the reason only; this branch does not leave the loop.
        if (player.IsRevisited() && report.end == RenderReport::End::SongEnd) {
            report.end = RenderReport::End::Revisit;
            report.message = "The song loops back to a position it has played; the render stops there";
        }
        // Tested before the other exits, so a song that ends just at the time limit is not
        // reported as cut short. The test after it also holds for an empty list, so a stem render
        // with no file open stops after one block.
        if (ended) break;
        // A full disk: nothing written from here on would be kept.
        if (std::all_of(stems.begin(), stems.end(), [](const Stem& s) { return s.writer->Failed(); })) break;
        // Checked after a whole block, so the files may pass the limit by less than one block.
        if (report.frames >= limit) {
            report.end = RenderReport::End::TimeLimit;
            report.message = "The render stopped at its time limit";
            break;
        }
    }

    // The player's settings go back while the hold object still lives; it is destroyed when the
    // function returns.
    if (options.stems) engine.SetClearSilent(false);
    engine.SetChannelBuffersRead(true);
    player.SetStopAtSongEnd(0);
    player.SetStopAtRevisit(false);
    player.Stop(0, 1);
    player.SetSampleRate(savedRate);

    // Each writer is closed, failed ones too, because the sizes are patched and the file put in
    // place only there. The count covers the files that closed whole.
    for (Stem& s : stems) {
        if (s.writer->Close()) ++report.files;
        else noteFailure(s.file.path, s.writer->Error());
    }
    // One failed stem makes the whole result non-zero, even when the others are in place.
    const bool ok = report.failedFile.empty();
    // A message that already tells why the render stopped is not replaced.
    if (!ok && report.message.empty()) report.message = "A render file could not be written completely";
    if (reportOut) *reportOut = report;
    return ok ? 0 : 1;
}
