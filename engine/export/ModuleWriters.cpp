/*
 * Turns a song into the bytes of an XM or a MOD module. Each Build assembles the whole file in a
 * byte vector and Save hands that vector to WriteAll, so a song that cannot be built puts nothing
 * in the stream. An empty vector signals the failure, with the reason left in m_error. Sizes known
 * only after their content are written as zero and patched later. Empty slots below the highest
 * used one are still written, because modules refer to patterns, instruments and samples by
 * position.
 */
#include "engine/export/ModuleWriters.h"

#include "engine/core/FileStream.h"
#include "engine/import/ModImporter.h"
#include "engine/model/Envelope.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void Put8(std::vector<uint8_t>& o, uint32_t v) { o.push_back(uint8_t(v)); }
void Put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
    Put16(o, v);
    Put16(o, v >> 16);
}
void Put16Be(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v >> 8));
    o.push_back(uint8_t(v));
}
// A fixed-width field: longer text is cut and gets no terminator, shorter or null text is filled
// with zeros. "abc" at width 5 gives three letters and two zeros.
void PutText(std::vector<uint8_t>& o, const char* text, size_t width) {
    size_t n = text ? std::min(std::strlen(text), width) : 0;
    for (size_t i = 0; i < width; ++i) o.push_back(i < n ? uint8_t(text[i]) : 0);
}
// Overwrites four bytes already in the vector, low byte first; at + 4 must not pass its size.
void Patch32(std::vector<uint8_t>& o, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) o[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A value truncated toward zero and held within lo..hi (finite values only).
int32_t Saturate(float v, int32_t lo, int32_t hi) {
    // Clamping leaves a NaN as it is, and converting that to an integer is undefined, so it
    // becomes 0 here.
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(double(v));
    return int32_t(std::clamp(t, double(lo), double(hi)));
}

int HighestPattern(const Song* song) {
    // Searched from the top because slots may have gaps: with only slots 0 and 5 filled this gives
    // 5, and the XM builder then writes six patterns. The -1 for an empty song turns into a count
    // of 0.
    for (int i = kSongPatterns - 1; i >= 0; --i)
        if (song->GetPattern(i)) return i;
    return -1;
}

int HighestInstrument(const Song* song) {
    for (int i = kSongInstruments - 1; i >= 0; --i)
        if (song->GetInstrument(i)) return i;
    return -1;
}

const PatternCell* CellAt(const Pattern* p, int track, int row) {
    // A missing pattern, track or cell gives null, for which the callers put a default cell.
    if (!p) return nullptr;
    const PatternTrack* t = p->GetTrack(track);
    return t ? t->GetCell(row) : nullptr;
}

// Effects 16..20 have no counterpart in either format: they are dropped.
void ExportEffect(const PatternCell& c, uint8_t* effect, uint8_t* param) {
    // Effect 12 keeps its number but its parameter is halved, so 128 is written as 64; the other
    // effects up to 15 pass unchanged.
    if (c.effect > 15) {
        *effect = 0;
        *param = 0;
        return;
    }
    *effect = c.effect;
    *param = c.effect == 12 ? uint8_t(c.param / 2) : c.param;
}

bool WriteAll(FileStream* stream, const std::vector<uint8_t>& bytes, std::string& error) {
    // Checked before the bytes, so a closed stream replaces whatever message Build left.
    if (!stream || !stream->IsOpen()) {
        error = "the file is not open";
        return false;
    }
    // Build has already set the reason, so error is left alone.
    if (bytes.empty()) return false;
    // The flush belongs to the test: buffered bytes may fail only when they leave the buffer.
    if (stream->Write(bytes.data(), 1, bytes.size()) != bytes.size() || stream->Flush() != 0 ||
        stream->HasWriteError()) {
        error = "the file could not be written completely";
        return false;
    }
    return true;
}

}  // namespace

// ---------------- XM ----------------

int XmWriter::Save(FileStream* stream, const Song* song) {
    std::vector<uint8_t> bytes = Build(song);
    return WriteAll(stream, bytes, m_error) ? 0 : 1;
}

std::vector<uint8_t> XmWriter::Build(const Song* song) {
    std::vector<uint8_t> o;
    m_error.clear();
    if (!song) {
        m_error = "no song";
        return o;
    }
    const int patterns = HighestPattern(song) + 1;
    const int instruments = HighestInstrument(song) + 1;
    PutText(o, "Extended Module: ", 17);
    PutText(o, song->GetTitle(), 20);
    o[17 + 19] = 0;  // at most 19 characters of the title
    Put8(o, 0x1A);
    PutText(o, kTrackerName, 20);
    Put16(o, 0x0104);
    // The header size counts from this field on: 4 bytes here and 16 in the eight 16-bit fields
    // after it, which leaves 256 for the order list.
    Put32(o, 276);
    Put16(o, std::min<uint32_t>(song->GetPatternPosLength(), 256));
    Put16(o, song->GetPatternPosRestart());
    Put16(o, uint32_t(song->GetNumChannels()));
    Put16(o, uint32_t(patterns));
    Put16(o, uint32_t(instruments));
    Put16(o, 1);
    Put16(o, song->GetTempo());
    Put16(o, song->GetBpm());
    // A negative order entry is written as pattern 0.
    for (int i = 0; i < kOrderListSize; ++i) Put8(o, uint32_t(std::max(0, song->GetPatternPosIndex(i))));
    for (int p = 0; p < patterns; ++p)
        if (!WritePattern(o, song, p)) return {};
    for (int i = 0; i < instruments; ++i) WriteInstrument(o, song, i);
    return o;
}

bool XmWriter::WritePattern(std::vector<uint8_t>& o, const Song* song, int slot) {
    const Pattern* pat = song->GetPattern(slot);
    // An empty slot becomes 64 rows of empty cells, so the patterns behind it keep their numbers.
    const int rows = pat ? pat->GetNumRows() : 64;
    const int channels = song->GetNumChannels();
    // The pattern header's length, this field included: 4 + 1 + 2 + 2 bytes.
    Put32(o, 9);
    Put8(o, 0);
    Put16(o, uint32_t(rows));
    // The packed size is known only after the cells, so its place is remembered and filled in at
    // the end.
    size_t sizeAt = o.size();
    Put16(o, 0);
    size_t start = o.size();
    for (int r = 0; r < rows; ++r) {
        for (int ch = 0; ch < channels; ++ch) {
            PatternCell empty;
            const PatternCell* cp = CellAt(pat, ch, r);
            const PatternCell& c = cp ? *cp : empty;
            // XM keeps 0 for "no note", so notes move up by one (48 is written as 49) and a
            // note-off is 97.
            uint8_t note = c.note <= kNoteMax ? uint8_t(c.note + 1) : c.note == kNoteOff ? 97 : 0;
            uint8_t ins = c.instrument;
            // The volume column holds 16 plus half the volume: 100 becomes 66. A cell with a
            // volume command, or a volume above the maximum, leaves the column at 0, which counts
            // as empty below.
            uint8_t vol = (!c.HasVolumeCommand() && c.volume <= kVolumeMax) ? uint8_t(c.volume / 2 + 16) : 0;
            uint8_t eff, prm;
            ExportEffect(c, &eff, &prm);
            // With these four fields filled a mask would save nothing, so the cell is stored as
            // five plain bytes.
            if (ins && vol && eff && prm) {
                Put8(o, note);
                Put8(o, ins);
                Put8(o, vol);
                Put8(o, eff);
                Put8(o, prm);
            } else {
                // The set top bit tells a reader that this is a mask and not a note; the low bits
                // name the fields that follow. A note with an instrument alone gives 0x83 and two
                // bytes, an empty cell the single byte 0x80.
                uint8_t mask = 0x80 | (note ? 1 : 0) | (ins ? 2 : 0) | (vol ? 4 : 0) | (eff ? 8 : 0) | (prm ? 16 : 0);
                Put8(o, mask);
                if (note) Put8(o, note);
                if (ins) Put8(o, ins);
                if (vol) Put8(o, vol);
                if (eff) Put8(o, eff);
                if (prm) Put8(o, prm);
            }
        }
    }
    size_t packed = o.size() - start;
    if (packed > 0xFFFF) {
        // The size field cannot hold it; a wrapped size would corrupt the file.
        m_error = "pattern " + std::to_string(slot) + " holds too many notes for the XM format";
        return false;
    }
    o[sizeAt] = uint8_t(packed);
    o[sizeAt + 1] = uint8_t(packed >> 8);
    return true;
}

void XmWriter::WriteInstrument(std::vector<uint8_t>& o, const Song* song, int slot) {
    const Instrument* ins = song->GetInstrument(slot);
    // The header size at this spot is patched once the header is complete. A missing instrument,
    // or one without samples, gets the short form of 29 bytes: size, name, type and a sample count
    // of 0.
    size_t start = o.size();
    Put32(o, 0);
    PutText(o, ins ? ins->GetName() : "", 22);
    Put8(o, 0);
    // The count is the highest used sample slot plus one, so the note map below can use slot
    // numbers unchanged.
    int samples = 0;
    if (ins)
        for (int s = kInstrumentSamples - 1; s >= 0; --s)
            if (ins->GetSample(s)) {
                samples = s + 1;
                break;
            }
    Put16(o, uint32_t(samples));
    // The width chosen for each sample's header, kept so that the data pass writes just as many
    // bytes as the header promised.
    bool sixteen[kInstrumentSamples] = {};
    if (samples > 0) {
        // The length of one sample header: three 32-bit fields, six single bytes and a 22-byte
        // name.
        Put32(o, 40);
        for (int n = 0; n < 96; ++n) {
            int s = ins->GetZoneSample(n, 0, 127);
            // A note without a sample in range is marked 255.
            Put8(o, s >= 0 && s < samples ? uint32_t(s) : 255);
        }
        const Envelope* ve = ins->GetEnvelope(kEnvVolume, 0);
        const Envelope* pe = ins->GetEnvelope(kEnvPanning, 0);
        // Both point tables come first, 12 points of 4 bytes each, with zeros for the missing
        // ones; counts, loop points and flags follow in separate pairs, volume before panning.
        for (const Envelope* e : {ve, pe})
            for (int p = 0; p < 12; ++p) {
                const EnvelopePoint* pt = e ? e->GetPoint(p) : nullptr;
                Put16(o, pt ? pt->x.Load() : 0);
                Put16(o, pt ? pt->y.Load() : 0);
            }
        // Limited to the 12 points stored above, however many the envelope has.
        Put8(o, ve ? std::min<uint32_t>(ve->GetPointCount(), 12) : 0);
        Put8(o, pe ? std::min<uint32_t>(pe->GetPointCount(), 12) : 0);
        for (const Envelope* e : {ve, pe}) {
            Put8(o, e ? e->GetSustainPoint() : 0);
            Put8(o, e ? e->GetLoopStart() : 0);
            Put8(o, e ? e->GetLoopEnd() : 0);
        }
        for (const Envelope* e : {ve, pe})
            Put8(o, e ? uint32_t((e->IsEnabled() ? 1 : 0) | (e->IsSustainOn() ? 2 : 0) | (e->IsLoopOn() ? 4 : 0)) : 0);
        Put8(o, 0);
        Put8(o, 0);
        Put8(o, 0);
        Put8(o, 0);
        Put16(o, ins->GetFadeOut());
        Put16(o, 0);
    }
    // The size ends here: sample headers and data are not part of it.
    Patch32(o, start, uint32_t(o.size() - start));
    // Sample headers, then their data.
    for (int s = 0; s < samples; ++s) {
        const Sample* smp = ins->GetSample(s);
        if (!smp || smp->GetLength() == 0 || !smp->GetData()) {
            // A zeroed header has length 0, so the data pass can skip the sample while later ones
            // keep their place.
            for (int k = 0; k < 40; ++k) Put8(o, 0);
            continue;
        }
        const int ch = smp->GetChannels() == 2 ? 2 : 1;
        // Lengths and loop points count single values over both channels: 2000 values of a stereo
        // sample are 1000 frames.
        const uint32_t frames = smp->GetLength() / uint32_t(ch);
        sixteen[s] = !smp->Is8BitExact();
        const uint32_t unit = sixteen[s] ? 2 : 1;
        uint32_t loopStart = std::min(smp->GetLoopStart() / uint32_t(ch), frames);
        uint32_t loopEnd = std::min(smp->GetLoopEnd() / uint32_t(ch), frames);
        uint8_t loopType = smp->GetLoopType() <= 2 ? smp->GetLoopType() : 0;
        // A loop that is empty or reversed after the limits above is written as no loop.
        if (loopEnd <= loopStart) loopType = 0;
        // XM wants these three in bytes: a 16-bit loop over frames 100 to 300 gives start 200 and
        // length 400.
        Put32(o, frames * unit);
        Put32(o, loopType ? loopStart * unit : 0);
        Put32(o, loopType ? (loopEnd - loopStart) * unit : 0);
        Put8(o, smp->GetVolume() / 2u);
        Put8(o, uint8_t(smp->GetFineTune()));
        // The value 16 marks 16-bit data beside the loop type in the low bits, so type 1 in 16
        // bits is 17.
        Put8(o, uint32_t(loopType) + (sixteen[s] ? 16 : 0));
        Put8(o, smp->GetPanning());
        Put8(o, uint8_t(smp->GetRelativeNote()));
        Put8(o, 0);
        PutText(o, smp->GetName(), 22);
    }
    for (int s = 0; s < samples; ++s) {
        const Sample* smp = ins->GetSample(s);
        if (!smp || smp->GetLength() == 0 || !smp->GetData()) continue;
        const int ch = smp->GetChannels() == 2 ? 2 : 1;
        const uint32_t frames = smp->GetLength() / uint32_t(ch);
        const float* v = smp->GetData();
        // Values are stored as differences from the one before, starting from 0: 100, 150, 120
        // become 100, 50, -30. A step too wide for the type wraps, and the reader's own wrapping
        // sum undoes it: -32768 to 32767 is stored as -1.
        int32_t prev = 0;
        for (uint32_t f = 0; f < frames; ++f) {
            // A stereo sample is mixed to one channel as the mean of both sides.
            float x = ch == 2 ? (v[2 * f] + v[2 * f + 1]) * 0.5f : v[f];
            if (sixteen[s]) {
                int32_t cur = Saturate(x, -32768, 32767);
                Put16(o, uint32_t(uint16_t(int16_t(cur - prev))));
                prev = cur;
            } else {
                int32_t cur = Saturate(x, -32768, 32767) / 256;
                Put8(o, uint32_t(uint8_t(int8_t(cur - prev))));
                prev = cur;
            }
        }
    }
}

// ---------------- MOD ----------------

void ModWriter::Signature(int c, char out[4]) {
    // The limit keeps the count within two digits. 4 gives "4CHN" and 12 gives "12CH"; no
    // terminator is written.
    c = std::clamp(c, 1, kMaxChannels);
    if (c <= 9) {
        out[0] = char('0' + c);
        out[1] = 'C';
        out[2] = 'H';
        out[3] = 'N';
    } else {
        out[0] = char('0' + c / 10);
        out[1] = char('0' + c % 10);
        out[2] = 'C';
        out[3] = 'H';
    }
}

int ModWriter::Save(FileStream* stream, const Song* song) {
    std::vector<uint8_t> bytes = Build(song);
    return WriteAll(stream, bytes, m_error) ? 0 : 1;
}

std::vector<uint8_t> ModWriter::Build(const Song* song) {
    std::vector<uint8_t> o;
    m_error.clear();
    if (!song) {
        m_error = "no song";
        return o;
    }
    const int channels = std::min(song->GetNumChannels(), kMaxChannels);
    PutText(o, song->GetTitle(), 20);

    // What the header pass decided for each sample, kept so that the data pass writes as many
    // bytes as the header states.
    struct SampleInfo {
        const Sample* sample = nullptr;
        uint32_t words = 0;
        int channels = 1;
    } info[31];
    for (int i = 0; i < 31; ++i) {
        const Instrument* ins = song->GetInstrument(i);
        const Sample* smp = ins ? ins->GetSample(0) : nullptr;
        if (smp && (smp->GetLength() == 0 || !smp->GetData())) smp = nullptr;
        PutText(o, ins ? ins->GetName() : "", 22);
        SampleInfo& si = info[i];
        si.sample = smp;
        si.channels = smp && smp->GetChannels() == 2 ? 2 : 1;
        // MOD counts lengths in 16-bit words: 1000 values of a stereo sample are 500 frames,
        // written as 500 bytes or 250 words. An odd last frame is dropped.
        si.words = smp ? std::min<uint32_t>(smp->GetLength() / uint32_t(si.channels * 2), 65535) : 0;
        Put16Be(o, si.words);
        // The fine tune shrinks to a signed nibble: -32 becomes -2, stored as 0x0E.
        Put8(o, smp ? uint32_t(uint8_t(int8_t(smp->GetFineTune() / 16))) & 0x0F : 0);
        Put8(o, smp ? smp->GetVolume() / 2u : 64);
        uint32_t ls = 0, ll = 0;
        if (smp && smp->GetLoopType() != kLoopNone && smp->GetLoopEnd() > smp->GetLoopStart()) {
            uint32_t unit = uint32_t(si.channels * 2);
            // The start is limited first, so the room left for the loop length, words minus start,
            // cannot go below zero.
            ls = std::min(smp->GetLoopStart() / unit, si.words);
            ll = (smp->GetLoopEnd() - smp->GetLoopStart()) / unit;
            ll = std::min(ll, si.words - ls);
        }
        Put16Be(o, ls);
        Put16Be(o, ll);
    }
    const uint32_t length = std::min<uint32_t>(song->GetPatternPosLength(), 128);
    Put8(o, length);
    Put8(o, std::min<uint32_t>(song->GetPatternPosRestart(), 127));
    // The file stores no pattern count; a reader takes it from the highest entry of the table. All
    // 128 entries are therefore looked at, also those past the song's length.
    int highest = 0;
    for (int i = 0; i < 128; ++i) {
        int p = std::max(0, song->GetPatternPosIndex(i));
        Put8(o, uint32_t(p));
        highest = std::max(highest, p);
    }
    char sig[4];
    Signature(channels, sig);
    o.insert(o.end(), sig, sig + 4);
    for (int p = 0; p <= highest; ++p) {
        const Pattern* pat = song->GetPattern(p);
        for (int r = 0; r < 64; ++r) {
            for (int ch = 0; ch < channels; ++ch) {
                // Rows past a shorter pattern's end are written empty.
                const PatternCell* cp = pat && r < pat->GetNumRows() ? CellAt(pat, ch, r) : nullptr;
                PatternCell empty;
                const PatternCell& c = cp ? *cp : empty;
                uint16_t period = ModImporter::NotePeriod(std::min<int>(c.note, 129));
                uint8_t eff, prm;
                ExportEffect(c, &eff, &prm);
                // The instrument number is split over two bytes: number 0x12 with effect 12 puts
                // 0x10 beside the high period bits here and 0x2C in the third byte.
                Put8(o, uint32_t((period >> 8) | (c.instrument & 0xF0)));
                Put8(o, period & 0xFFu);
                Put8(o, uint32_t(((c.instrument << 4) | (eff & 0x0F)) & 0xFF));
                Put8(o, prm);
            }
        }
    }
    for (const SampleInfo& si : info) {
        if (!si.sample) continue;
        const float* v = si.sample->GetData();
        // The word count was rounded down from the sample's length, so the reads below stay inside
        // its data.
        uint32_t bytes = si.words * 2;
        for (uint32_t b = 0; b < bytes; ++b) {
            float x = v[size_t(b) * size_t(si.channels)];  // left channel of a stereo sample
            // MOD stores plain signed 8-bit values, not differences as XM does.
            Put8(o, uint32_t(uint8_t(int8_t(std::clamp(Saturate(x, -32768, 32767) / 256, -128, 127)))));
        }
    }
    return o;
}
