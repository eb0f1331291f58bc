/*
 * Serialises a song, or a single instrument, into a tree of chunks that carry an id and a length.
 * Save runs one step per section in a fixed order; a step opens its chunk, writes its fields,
 * closes any nested list with an end chunk and then patches the length in. The steps share m_out,
 * which gathers write errors, along with the song and the compression flag set at the start.
 * SaveInstrument reuses the instrument step in a raw form behind a magic. SetFaultedPlugin has to
 * be called before saving, since the plug-in records consult its values as they are written.
 */
#include "engine/files/SongWriter.h"

#include <cmath>
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/files/OggSampleCodec.h"
#include "engine/files/ReplaceFile.h"
#include "engine/files/SongFileFormat.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "engine/plugins/UnloadedPlugin.h"

using namespace songfile;

namespace {

// Entries in the file, independent of kEffectMapSize; WriteInstrument fills any surplus entry with
// its own index.
constexpr int kEffectMapStored = 64;
// In bytes, and a multiple of each value width, so no value is split between blocks: 1024 floats,
// 2048 16-bit or 4096 8-bit values.
constexpr size_t kValueBlock = 4096;

// A negative count from a plug-in becomes 0 instead of a huge unsigned loop bound.
uint32_t ParamCount(int32_t n) { return n > 0 ? uint32_t(n) : 0u; }

// The channel count as the reader will take it (2..64), so no stored track is cut.
int Channels(const Song* song) {
    int n = song ? song->GetNumChannels() : kPatternTracks;
    return n < kSongMinChannels ? kSongMinChannels : n > kSongMaxChannels ? kSongMaxChannels : n;
}

// Clamps where a plain byte write would wrap: 300 is stored as 255, not 44, and -5 as 0, not 251.
uint32_t ZoneBound(int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

int32_t SongWriter::Save(FileStream* stream, const Song* song, const uint8_t* compression) {
    LogPrintf("\t- saving M3 data\n");
    m_out = ChunkWriter(stream);
    m_pSong = song;
    // A null pointer means no compression, the same as a zero value.
    m_bCompress = compression && *compression;
    if (!stream || !song || !stream->IsOpen()) return 1;
    int (SongWriter::*steps[])() = {&SongWriter::WriteHeader,     &SongWriter::WriteInfo,  &SongWriter::WritePatterns,
                                    &SongWriter::WriteInstruments, &SongWriter::WriteMultiFx, &SongWriter::WriteMixer,
                                    &SongWriter::WriteSynths};
    for (auto step : steps) {
        if ((this->*step)() != 0) return 1;
    }
    // Ends the top-level list of chunks, as the steps do for their own nested lists.
    m_out.EndChunk();
    // Flushed before the error check so that bytes still in the buffer can report their failure.
    // The stream is left open for the caller to close.
    stream->Flush();
    if (!m_out.Ok() || stream->HasWriteError()) return 1;
    return 0;
}

// Writes the magic and then one raw instrument into a replacement file. There is no song here, so
// nothing reached from WriteInstrument may use m_pSong. Samples are stored as plain values because
// compression is switched off.
uint32_t SongWriter::SaveInstrument(const char* path, const Instrument* instrument, int* error) {
    if (error) *error = 0;
    if (!instrument) return 1;
    ReplaceFile file;
    bool complete = false;
    if (FileStream* stream = file.Open(path)) {
        m_out = ChunkWriter(stream);
        m_pSong = nullptr;
        m_bCompress = false;
        m_out.Bytes(kInstrumentMagicV5, sizeof kInstrumentMagicV5);
        complete = WriteInstrument(instrument, 0, true) == 0 && m_out.Ok();
    }
    // Runs even when the open failed; complete is then still false and the result is 1.
    const bool saved = file.Finish(complete);
    if (error) *error = file.Error();
    return saved ? 0 : 1;
}

void SongWriter::SetFaultedPlugin(const std::string& file, bool ask) {
    // An empty name turns the matching off, because IsMarked tests for it first.
    m_faultedFile = file;
    m_askFaulted = ask;
}

template <class Plugin>
bool SongWriter::IsMarked(Plugin* plugin) const {
    // A record already kept as faulted stays marked, whatever file name was set, so the mark
    // survives saving the song again.
    const KeptPluginRecord* kept = KeptRecordOf(plugin);
    if (kept && kept->faulted) return true;
    return !m_faultedFile.empty() && SamePluginFile(plugin->GetPath(), m_faultedFile.c_str());
}

template <class Plugin>
void SongWriter::WriteParameters(Plugin* plugin, bool marked) {
    // A kept record is ours to read; a live plug-in that faulted may fault again.
    const bool ask = !marked || m_askFaulted || KeptRecordOf(plugin);
    // When the plug-in must not be asked, a count of 0 is still written, which keeps the fields
    // after it in place.
    uint32_t n = ask ? ParamCount(plugin->GetNumParams()) : 0;
    m_out.U32(n);
    for (uint32_t i = 0; i < n; ++i) m_out.F32(plugin->GetParameter(int32_t(i)));
}

void SongWriter::WriteMark(bool marked) {
    // A plug-in without a fault gets no mark at all, so callers must write this after the record's
    // last field, where its absence shifts nothing.
    if (!marked) return;
    m_out.U32(kIdPluginMark);
    m_out.U32(kPluginMarkLength);
    m_out.U8(kPluginMarkFaulted);
}

int SongWriter::WriteHeader() {
    m_out.U32(kIdHeader);
    // A fixed length, with no patching afterwards: it has to be kept in step with the magic and
    // version written below.
    m_out.U32(kHeaderLength);
    m_out.Bytes(kMagic, sizeof kMagic);
    m_out.U32(kFormatVersion);
    return Result();
}

int SongWriter::WriteInfo() {
    const Song* s = m_pSong;
    // The fields carry no tags, so their order is the format. The constant entries must stay, or
    // the values after them would be read from the wrong place.
    int64_t start = m_out.BeginChunk(ChunkId(kKindInfo, kInfoVersion));
    m_out.String(s->GetTitle());
    m_out.String("");
    m_out.String(s->GetComments() ? s->GetComments() : "");
    m_out.String("");
    m_out.U32(0);
    m_out.U32(0);
    m_out.U8(s->GetBpm());
    m_out.U8(s->GetTempo());
    m_out.U8(uint32_t(Channels(s)));
    m_out.String(s->GetInfo());
    m_out.U32(kFormatVersion);
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WritePatterns() {
    const Song* s = m_pSong;
    int64_t start = m_out.BeginChunk(ChunkId(kKindPatterns, 1));
    m_out.U8(uint32_t(Channels(s)));
    // The whole order table is stored, whatever length of it the song plays.
    for (int i = 0; i < kOrderListSize; ++i) m_out.U8(uint32_t(s->GetPatternPosIndex(i)));
    m_out.U8(s->GetPatternPosLength());  // 256 becomes 0
    m_out.U8(s->GetPatternPosRestart());
    for (int i = 0; i < kSongPatterns && m_out.Ok(); ++i) {
        // Empty slots are left out. Each pattern carries its own number, so the gaps come back on
        // loading.
        if (const Pattern* p = s->GetPattern(i)) WritePattern(p, i);
    }
    // The end chunk goes in before the length is patched, so the length covers it.
    m_out.EndChunk();
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WritePattern(const Pattern* pattern, int number) {
    int64_t start = m_out.BeginChunk(ChunkId(kKindListItem, 1));
    m_out.U8(uint32_t(number));
    int rows = pattern->GetNumRows();
    rows = rows < kPatternMinRows ? kPatternMinRows : rows > kPatternMaxRows ? kPatternMaxRows : rows;
    m_out.U16(uint32_t(rows));
    int channels = Channels(m_pSong);
    // Each channel gets a track chunk, even when the pattern has no track there; WriteTrack then
    // stores one empty cell.
    for (int t = 0; t < channels; ++t) WriteTrack(pattern, t);
    m_out.U16(kSmallIdEnd);
    m_out.U16(0);
    m_out.PatchChunkLength(start);
    return Result();
}

// Stores only the rows from the first to the last cell in use. With cells at rows 4 and 12 of 64,
// last is 12 and first is 4, and nine cells follow. A missing or empty track gives 0 and 0 and a
// single empty cell.
int SongWriter::WriteTrack(const Pattern* pattern, int track) {
    int64_t start = m_out.BeginSmallChunk(kSmallIdTrack);
    const PatternTrack* t = pattern->GetTrack(track);
    int rows = t ? t->GetNumRows() : 0;
    if (rows > kPatternMaxRows) rows = kPatternMaxRows;
    auto cellAt = [&](int row) { return ReadCell(t->GetCell(row)); };
    int last = 0;
    for (int r = rows - 1; r >= 0; --r) {
        if (!cellAt(r).IsEmpty()) {
            last = r;
            break;
        }
    }
    int first = 0;
    // The test against rows keeps cellAt away from a null track, where rows is 0 but last is 0 as
    // well.
    for (int r = 0; r <= last && r < rows; ++r) {
        if (!cellAt(r).IsEmpty()) {
            first = r;
            break;
        }
    }
    m_out.U8(uint32_t(track));
    m_out.U8(uint32_t(last));
    m_out.U8(uint32_t(first));
    for (int r = first; r <= last; ++r) {
        PatternCell c = rows > 0 ? cellAt(r) : PatternCell();
        const PatternCell empty;
        // Bit 7 marks the packed form, and each low bit announces a field that differs from an
        // empty cell. A lone note takes two bytes, 0x82 and the note; an empty cell between used
        // ones takes just 0x80.
        uint8_t flags = 0x80;
        if (c.effect != empty.effect) flags |= 0x01;
        if (c.note != empty.note) flags |= 0x02;
        if (c.instrument != empty.instrument) flags |= 0x04;
        if (c.volume != empty.volume) flags |= 0x08;
        if (c.param != empty.param) flags |= 0x10;
        // The full form starts with the effect, whose bit 7 must be clear to be told apart.
        if (flags == 0x9F && c.effect < 0x80) {
            m_out.U8(c.effect);
            m_out.U8(c.note);
            m_out.U8(c.instrument);
            m_out.U16(c.volume);
            m_out.U8(c.param);
            continue;
        }
        // A cell with every field set and an effect of 0x80 or more also comes here, as 0x9F and
        // six bytes of fields, one byte more than the full form.
        m_out.U8(flags);
        if (flags & 0x01) m_out.U8(c.effect);
        if (flags & 0x02) m_out.U8(c.note);
        if (flags & 0x04) m_out.U8(c.instrument);
        if (flags & 0x08) m_out.U16(c.volume);
        if (flags & 0x10) m_out.U8(c.param);
    }
    m_out.PatchSmallChunkLength(start);
    return Result();
}

int SongWriter::WriteInstruments() {
    int64_t start = m_out.BeginChunk(ChunkId(kKindInstruments, 1));
    for (int i = 0; i < kSongInstruments && m_out.Ok(); ++i) {
        if (const Instrument* ins = m_pSong->GetInstrument(i)) WriteInstrument(ins, i, false);
    }
    m_out.EndChunk();
    m_out.PatchChunkLength(start);
    return Result();
}

// With raw set, as for an instrument file, the chunk header, slot, colour and length are left out.
// The plain fields come first, then the samples, envelopes and synth as nested chunks up to the
// end chunk.
int SongWriter::WriteInstrument(const Instrument* ins, int slot, bool raw) {
    int64_t start = 0;
    if (!raw) {
        start = m_out.BeginChunk(ChunkId(kKindListItem, kInstrumentVersion));
        m_out.U8(uint32_t(slot));
    }
    m_out.String(ins->GetName());
    // Key map: every note's zones in list order, then its fixed-pitch flag.
    for (int note = 0; note < kKeyZoneNotes; ++note) {
        int zones = ins->GetZoneCount(note);
        // The count is stored in one byte, so zones past 255 are dropped rather than letting the
        // count wrap and disagree with the zones that follow.
        if (zones > 255) zones = 255;
        m_out.U8(uint32_t(zones));
        for (int k = 0; k < zones; ++k) {
            const KeyZone* z = ins->GetZone(note, k);
            int layers = z->m_nNumLayers > kKeyZoneMaxLayers ? kKeyZoneMaxLayers : z->m_nNumLayers;
            // A zone without layers is stored as one layer holding its first sample entry, so the
            // file has no zone with a layer count of 0.
            if (layers == 0) {
                m_out.U8(1);
                m_out.U8(z->m_aSamples[0]);
            } else {
                m_out.U8(uint32_t(layers));
                for (int l = 0; l < layers; ++l) m_out.U8(z->m_aSamples[l]);
            }
            m_out.U8(ZoneBound(z->m_nLow));
            m_out.U8(ZoneBound(z->m_nHigh));
        }
        m_out.U8(ins->m_aFixedPitch[note]);
    }
    m_out.U16(ins->GetFadeOut());
    m_out.U32(0);
    m_out.U8(ins->m_bMuted);
    // Bit 0 is the on flag and the group number sits above it: group 3 switched on is stored as 7.
    m_out.U8(uint32_t(ins->m_bGroupOutput & 1) | uint32_t(ins->m_nOutputGroup) << 1);
    m_out.U8(ins->m_nNewNoteAction);
    m_out.F32(ins->m_filter.volume);
    // Stored relative to the centre: 0.5 in memory becomes 0, and 0.25 becomes -0.25.
    m_out.F32(ins->m_fPan - 0.5f);
    m_out.I16(ins->m_nTranspose);
    m_out.I16(ins->m_nFineTune);
    m_out.U32(ins->m_bHasSynth);
    for (int i = 0; i < kEffectMapStored; ++i) m_out.U8(i < kEffectMapSize ? ins->m_aEffectMap[i].Load() : uint32_t(i));
    const InstrumentFilter& f = ins->m_filter;
    m_out.U8(f.on);
    m_out.F32(f.cutoff);
    m_out.F32(f.lfoDepth);
    m_out.U32(f.lfoKind);
    m_out.F32(f.lfoRate);
    m_out.F32(f.resonance);
    m_out.F32(f.reserved1);
    m_out.U32(f.reserved2);
    m_out.F32(f.reserved3);
    m_out.U32(f.type);
    m_out.U8(ins->m_bUseSongSynth);
    const Relaxed<uint8_t>* midi = ins->m_midi;
    m_out.U8(midi[kMidiSynthSlot]);
    m_out.U8(midi[kMidiBank]);
    m_out.U8(midi[kMidiBank + 1]);
    m_out.U8(midi[kMidiSendBank]);
    m_out.U8(midi[kMidiChannel]);
    for (int i = 0; i < kMidiControllerMapSize; ++i) m_out.U8(midi[kMidiControllerMap + i]);
    for (int b : {kMidiPort, kMidiOn, kMidiBalance, kMidiSendBalance, kMidiProgram, kMidiTranspose, kMidiSendVolume,
                  kMidiVolume})
        m_out.U8(midi[b]);
    for (const InstrumentSend& send : ins->m_aSends) {
        m_out.U8(send.on);
        m_out.F32(send.level);
        m_out.U8(send.target);
    }
    // The group output flag again, this time inverted: 1 when the instrument does not go to a
    // group.
    m_out.U8(ins->m_bGroupOutput ? 0 : 1);
    m_out.Bytes(ins->m_aSubGroupFeed, kInstrumentSubGroups);
    for (const EqBand& band : ins->m_aEq) {
        m_out.U8(band.on ? 1 : 0);
        m_out.F32(band.gain);
        m_out.F32(band.frequency);
    }
    if (!raw) m_out.U32(ins->m_nColour);

    for (int i = 0; i < kInstrumentSampleSlots && m_out.Ok(); ++i) {
        if (const Sample* s = ins->GetSample(i)) WriteSample(s, i);
    }
    // Goes through the kinds within each index, so the first envelope of each kind precedes the
    // second ones. The kind is stored counting from 1.
    for (int index = 0; index < kEnvelopesPerKind; ++index) {
        for (int kind = 0; kind < kEnvKinds; ++kind) WriteEnvelope(ins->GetEnvelope(kind, index), kind + 1, index);
    }
    if (Synth* synth = ins->GetSynth()) WriteInstrumentSynth(synth);
    m_out.EndChunk();
    // A raw instrument has no header of its own; start is still 0 and must not be patched.
    if (!raw) m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WriteSample(const Sample* s, int slot) {
    int64_t start = m_out.BeginChunk(ChunkId(kKindSample, 1));
    m_out.U8(uint32_t(slot));
    m_out.String(s->GetName());
    m_out.U8(s->GetVolume());
    m_out.U8(s->GetPanning());
    m_out.I8(s->GetFineTune());
    m_out.I8(s->GetRelativeNote());
    m_out.U8(s->GetBits());
    m_out.U32(s->GetLoopStart());
    m_out.U32(s->GetLoopEnd());
    m_out.U8(s->GetLoopType());
    WriteSampleData(s);
    m_out.EndChunk();
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WriteSampleData(const Sample* s) {
    const float* values = s->GetData();  // through the clone link
    uint32_t count = s->GetLength();
    // A sample without values gets no data chunk, and its other fields are kept.
    if (!values || count == 0) return Result();
    uint32_t channels = uint32_t(s->GetChannels());
    // Picks the narrowest format that holds the values exactly, with float as the fallback.
    // Compression takes precedence over this, even for samples that would fit in 8 bits.
    uint32_t format = m_bCompress ? kDataOgg : s->Is8BitExact() ? kDataInt8 : s->Is16BitExact() ? kDataInt16 : kDataFloat;
    int64_t start = m_out.BeginChunk(ChunkId(kKindSampleData, format));
    m_out.U32(count);
    m_out.U8(channels);
    if (format == kDataOgg) {
        int64_t sizeAt = m_out.Tell();
        // Holds the place of the size, which is known only after encoding. For 1000 Ogg bytes the
        // patch below stores 1004.
        m_out.U32(0);
        OggSampleEncoder encoder;
        // The count covers the values of both channels, so the encoder gets it divided: 88200
        // stereo values are 44100 frames.
        encoder.Setup(values, channels == 2, kOggRate, count / channels, m_out.Stream());
        // Fail marks the writer itself, so the whole save is reported as failed.
        if (!encoder.Encode()) m_out.Fail();
        encoder.Close();
        // The size counts the Ogg bytes and the size field itself.
        m_out.PatchU32(sizeAt, m_out.Tell() - sizeAt);
    } else {
        uint8_t buf[kValueBlock];
        size_t width = format == kDataFloat ? 4 : format == kDataInt16 ? 2 : 1;
        size_t perBlock = kValueBlock / width;
        // Converts and writes block by block: 5000 16-bit values go out as 2048, 2048 and 904.
        for (uint32_t i = 0; i < count && m_out.Ok();) {
            size_t n = count - i < perBlock ? count - i : perBlock;
            for (size_t k = 0; k < n; ++k) {
                float v = values[i + k];
                uint8_t* p = buf + k * width;
                if (format == kDataFloat) {
                    StoreLe32(p, FloatBits(v));
                } else if (format == kDataInt16) {
                    uint16_t x = uint16_t(SaturateToInt16(v));
                    p[0] = uint8_t(x);
                    p[1] = uint8_t(x >> 8);
                } else {
                    // Keeps the high byte of the 16-bit value, so 0x4000 is stored as 0x40.
                    p[0] = uint8_t(SaturateToInt16(v) >> 8);
                }
            }
            m_out.Bytes(buf, n * width);
            i += uint32_t(n);
        }
    }
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WriteEnvelope(const Envelope* env, int kind, int index) {
    if (!env) return Result();
    int64_t start = m_out.BeginChunk(ChunkId(kKindEnvelope, kEnvelopeVersion));
    m_out.U8(uint32_t(index));
    m_out.U8(uint32_t(kind));
    m_out.U8(env->enabled);
    // Read once, so the limit check and the count written rest on the same value.
    const uint8_t stored = env->count;
    uint8_t count = stored > kEnvelopeMaxPoints ? kEnvelopeMaxPoints : stored;
    m_out.U8(count);
    for (int i = 0; i < count; ++i) {
        m_out.U16(env->points[i].x);
        m_out.U16(env->points[i].y);
    }
    m_out.U8(env->sustainOn);
    m_out.U8(env->sustainPoint);
    m_out.U8(env->loopOn);
    m_out.U8(env->loopStart);
    m_out.U8(env->loopEnd);
    m_out.U8(env->realTime);
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WriteInstrumentSynth(Synth* synth) {
    int64_t start = m_out.BeginChunk(ChunkId(kKindInstrumentSynth, 1));
    // Decided before any parameter is read, because it settles whether the plug-in may be asked
    // for them.
    const bool marked = IsMarked(synth);
    m_out.String(synth->GetPath());
    m_out.U32(0);
    m_out.U8(0);
    m_out.U8(0);
    WriteParameters(synth, marked);
    WriteMark(marked);
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WriteMultiFx() {
    int64_t start = m_out.BeginChunk(ChunkId(kKindMultiFx, 1));
    for (int i = 0; i < kEffectSlots; ++i) {
        if (MultiFx* fx = m_pSong->GetSlotEffect(i)) WriteEffect(fx, i);
    }
    m_out.EndChunk();
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WriteEffect(MultiFx* fx, int slot) {
    int64_t start = m_out.BeginChunk(ChunkId(kKindListItem, kEffectVersion));
    const bool marked = IsMarked(fx);
    m_out.U8(uint32_t(slot));
    m_out.String(fx->GetPath());
    m_out.String(fx->GetName());
    // Packed like the instrument's group byte: enabled on bus 2 is stored as 5.
    m_out.U8(uint32_t(fx->m_bEnabled & 1) | uint32_t(fx->m_nOutputBus) << 1);
    m_out.F32(fx->m_fVolume);
    m_out.F32(fx->m_fPan);
    m_out.U8(fx->m_bMute);
    WriteParameters(fx, marked);
    WriteMark(marked);
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WriteMixer() {
    Song* s = const_cast<Song*>(m_pSong);  // the getters of sub-groups and routes are not const
    int64_t start = m_out.BeginChunk(ChunkId(kKindMixer, kMixerVersion));
    m_out.F32(s->GetMasterVolume());
    // Sub-groups and routes are written in full, including those switched off. They carry no slot
    // numbers, so position alone identifies them.
    for (int g = 0; g < kSubGroups; ++g) {
        const SubGroup* sg = s->GetSubGroup(g);
        m_out.U8(uint32_t(sg->on & 1) | uint32_t(sg->flag2) << 1);
        m_out.F32(sg->volume);
        m_out.F32(sg->pan);
        for (int k = 0; k < kSubGroupSends; ++k) {
            m_out.U8(sg->sendOn[k]);
            m_out.F32(sg->sendLevel[k]);
            m_out.U8(sg->sendTarget[k]);
        }
    }
    for (int r = 0; r < kEffectRoutes; ++r) {
        const EffectRoute* route = s->GetEffectRoute(r);
        for (int k = 0; k < kRouteSends; ++k) {
            m_out.U8(route->on[k]);
            m_out.I32(route->target[k]);
            m_out.F32(route->level[k]);
        }
    }
    m_out.PatchChunkLength(start);
    return Result();
}

int SongWriter::WriteSynths() {
    int64_t start = m_out.BeginChunk(ChunkId(kKindSynths, 1));
    for (int i = 0; i < kSongSynths && m_out.Ok(); ++i) {
        if (Synth* synth = m_pSong->GetSynth(i)) WriteSynth(synth, i);
    }
    m_out.EndChunk();
    m_out.PatchChunkLength(start);
    return Result();
}

// The parameters sit in the middle of this record, with the output, send and pan fields after
// them. Their count must therefore match the values written, or those later fields would be
// misread.
int SongWriter::WriteSynth(Synth* synth, int slot) {
    int64_t start = m_out.BeginChunk(ChunkId(kKindListItem, 1));
    const bool marked = IsMarked(synth);
    m_out.U8(uint32_t(slot));
    m_out.String(synth->GetPath());
    m_out.String(synth->GetName());
    WriteParameters(synth, marked);
    m_out.U8(uint32_t(synth->m_bMute & 1) | uint32_t(synth->m_nOutputBus) << 1);
    for (const InstrumentSend& send : synth->m_aSends) {
        m_out.U8(send.on);
        m_out.F32(send.level);
        m_out.U8(send.target);
    }
    m_out.F32(synth->m_fPan - 0.5f);
    m_out.F32(synth->m_fVolume);
    m_out.U8(synth->m_bDirectOutput ? 0 : 1);
    m_out.Bytes(synth->m_aSubGroupRoutes, kInstrumentSubGroups);
    // Placed after the routes rather than next to the parameters, since the mark is optional and
    // has to come last.
    WriteMark(marked);
    m_out.PatchChunkLength(start);
    return Result();
}
