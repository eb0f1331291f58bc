/*
 * Turns native song files and instrument files into model objects. Both are sequences of
 * length-prefixed chunks: a body is read inside a scope entered with its length, and leaving the
 * scope moves on to what follows, so unknown or damaged parts cost only themselves. Load and
 * LoadInstrumentFile set the members (stream, chunk reader, song, context) that the Read methods
 * share, so those work only during a load. Plug-in records first become placeholders holding path
 * and parameters; real plug-ins replace them in a second pass, after the chunks are read. A
 * damaged or shortened song still loads, with messages and an incomplete mark in the context.
 */
#include "engine/files/SongReader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/files/OggSampleCodec.h"
#include "engine/files/SongFileFormat.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/PluginCall.h"
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/Synth.h"
#include "engine/plugins/UnloadedPlugin.h"

using namespace songfile;

namespace {

bool Finite(float v) { return std::isfinite(v); }

// A NaN fails both comparisons and comes back unchanged, so callers test Finite first.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Bit 0 of the flags byte is a switch of its own; the bits above it are the bus number. Flags 5
// gives bus 2 if there are that many; a number past the end becomes the last bus.
uint8_t Bus(uint32_t flags) {
    uint32_t bus = flags >> 1;
    return uint8_t(bus < uint32_t(kOutputBuses) ? bus : kOutputBuses - 1);
}

}  // namespace

namespace {

// Guards g_defaultSetup, which holds containers and cannot be copied while another thread assigns
// it.
std::mutex g_setupLock;
SongPluginSetup g_defaultSetup;

}  // namespace

void SetDefaultSongPluginSetup(const SongPluginSetup& setup) {
    std::lock_guard<std::mutex> hold(g_setupLock);
    g_defaultSetup = setup;
}

// Returns a copy that is built while the lock is still held, so the caller can use it without
// locking.
SongPluginSetup GetDefaultSongPluginSetup() {
    std::lock_guard<std::mutex> hold(g_setupLock);
    return g_defaultSetup;
}

Instrument* ReadNativeInstrumentFile(const char* path) { return SongReader().LoadInstrumentFile(path); }

// A setup without an effect creator gets the standard one here, which lets CreateEffect call
// through the member without testing it.
SongReader::SongReader(SongPluginSetup setup) : m_setup(std::move(setup)) {
    if (!m_setup.createEffect) m_setup.createEffect = &CreateEffectPlugin;
}

SongReader::~SongReader() = default;

// ---- lists, skips and messages ----

bool SongReader::NextChunk(uint32_t* id, uint32_t* length) {
    // A chunk header is 8 bytes, id then length. Testing first makes running out of data a plain
    // end of the list: nothing is read, so the reader is not put into a failed state.
    if (m_in->Left() < 8) return false;
    *id = m_in->U32();
    *length = m_in->U32();
    return m_in->Ok();
}

bool SongReader::NextSmallChunk(uint16_t* id, uint16_t* length) {
    // Inside a pattern the header is half as wide, 16 bits each for id and length, so one record
    // there holds at most 65535 bytes.
    if (m_in->Left() < 4) return false;
    *id = m_in->U16();
    *length = m_in->U16();
    return m_in->Ok();
}

// Goes to the log only, not to the user's messages; the flag remembers that the file held
// something this reader skipped.
void SongReader::NoteUnknown(const char* logLine) {
    LogPrintf("%s", logLine);
    m_bUnknownChunks = 1;
}

// Formats once and sends the same text to the log and to the load context. Text longer than
// kMessageSize is cut. With no context, as for an instrument file, only the log gets it.
void SongReader::Message(const char* format, ...) {
    char text[LoadContext::kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogPrintf("%s\n", text);
    if (m_pContext) m_pContext->AddMessage("%s", text);
}

// A scope that cannot be left properly means the body did not match its stated length. That is
// reported and marks the load incomplete, but reading goes on with the next chunk.
void SongReader::LeaveChecked(const Scope& scope, const char* what) {
    if (m_in->Leave(scope)) return;
    Message("Damaged data in %s", what);
    if (m_pContext) m_pContext->incomplete = true;
}

// Walks a list of chunks up to an end chunk, a failed reader or fewer than 8 bytes left. The
// callback gets the id with the scope already entered; it reads the body and returns a name for
// damage messages, or returns null for an id it does not know, and the body is then skipped.
template <class ReadFn>
void SongReader::ReadList(const char* unknownLine, ReadFn read) {
    uint32_t id = 0, len = 0;
    while (m_in->Ok() && NextChunk(&id, &len)) {
        if (KindOf(id) == kKindEnd) break;
        Scope scope = m_in->Enter(len);
        if (const char* what = read(id)) {
            LeaveChecked(scope, what);
        } else {
            NoteUnknown(unknownLine);
            m_in->Leave(scope);
        }
    }
}

// ---- song ----

bool SongReader::Probe(FileStream* stream) {
    // Accepts a stream that starts with a header chunk of version 0 or 1 followed by the five
    // magic bytes. The position is not put back here.
    if (!stream || !stream->IsOpen()) return false;
    ChunkReader in(stream);
    uint32_t id = in.U32();
    in.U32();
    if (!in.Ok() || KindOf(id) != kKindHeader || VersionOf(id) > 1) return false;
    char magic[5];
    return in.Bytes(magic, 5) && std::memcmp(magic, kMagic, 5) == 0;
}

// The finished song passes to the caller and the reader drops its pointer. Null comes back only
// when Read refuses, which means no stream; a damaged file gives a partly filled song instead, so
// callers look at the context's incomplete mark.
Song* SongReader::Load(FileStream* stream, LoadContext* context) {
    m_pContext = context;
    m_pSong = new Song;
    if (Read(stream) != 0) {
        delete m_pSong;
        m_pSong = nullptr;
        return nullptr;
    }
    Song* song = m_pSong;
    m_pSong = nullptr;
    return song;
}

// Returns 0 once there is a song and a stream, even if the content was damaged or cut short.
int32_t SongReader::Read(FileStream* stream) {
    if (!m_pSong) return 1;
    Song* s = m_pSong;
    // Defaults for whatever the file does not supply. Without Info and Patterns chunks the result
    // is still a usable song: 125 BPM, tempo 6, 10 channels and an order list of one entry that
    // points to pattern 0.
    s->SetBpm(125);
    s->SetTempo(6);
    s->SetNumChannels(10);
    uint8_t order[kOrderListSize] = {};
    s->SetPatternList(order);
    s->SetPatternPosLength(1);
    s->SetPatternPosRestart(0);
    s->AddPattern(new Pattern);

    m_pStream = stream;
    if (!stream) return 1;
    m_in = std::make_unique<ChunkReader>(stream);
    uint32_t id = 0, length = 0;
    bool more = NextChunk(&id, &length);
    // The header is optional. If the first chunk is something else, it goes straight to the loop
    // below as ordinary content.
    if (more && KindOf(id) == kKindHeader && VersionOf(id) <= 1) {
        ReadHeader(id, length);
        more = NextChunk(&id, &length);
    }
    bool endFound = false;
    while (more) {
        if (KindOf(id) == kKindEnd) {
            LogPrintf("\t\t- EOF Chunk found.\n");
            endFound = true;
            break;
        }
        ReadTopChunk(id, length);
        more = NextChunk(&id, &length);
    }
    // The end chunk is the sign that the file was written to its end. Data that runs out without
    // one may have lost chunks.
    if (!endFound && m_pContext) m_pContext->incomplete = true;
    // The reader works on this stream, so it is dropped together with the closing. The FileStream
    // object itself is not deleted here.
    FileClose(stream);
    m_in.reset();
    // Plug-ins are created only after all chunks are in and the file is closed, so their code
    // starts when the rest of the song is in place.
    MakeSongPlugins();
    LogPrintf("\t- song loaded correctly\n");
    return 0;
}

// Nothing is refused here: a wrong magic is passed over and a newer format number only logs a
// warning. Probe is the strict check.
void SongReader::ReadHeader(uint32_t, uint32_t length) {
    Scope scope = m_in->Enter(length);
    char magic[5];
    if (m_in->Bytes(magic, 5) && std::memcmp(magic, kMagic, 5) == 0) {
        uint32_t format = m_in->U32();
        if (m_in->Ok() && format > kNewestReadableFormat)
            LogPrintf("warning: file stored with a NEWer tracker version\n");
    }
    m_in->Leave(scope);
}

// Looks the kind up in a table, checks the version range and hands the body to its reader. Id
// 0x00050002, for example, is kind 5, version 2: the mixer settings in their newer layout.
void SongReader::ReadTopChunk(uint32_t id, uint32_t length) {
    const uint32_t kind = KindOf(id);
    const uint32_t version = VersionOf(id);
    Scope scope = m_in->Enter(length);
    // Kind, versions read, trace line, warning for another version, what it holds.
    struct Entry {
        uint32_t kind, minVersion, maxVersion;
        const char* found;
        const char* unsupported;
        const char* what;
    };
    static const Entry kTable[] = {
        {kKindInfo, 1, 3, "\t\t- Info Chunk found.\n", "\t\t\t- warning: info chunk version not supported.\n",
         "the song information"},
        {kKindPatterns, 1, 1, "\t\t- Patterns Chunk found.\n", "\t\t\t- warning: patterns chunk version not supported.\n",
         "the patterns"},
        {kKindInstruments, 1, 1, "\t\t- Instruments Chunk found.\n",
         "\t\t\t- warning: instruments chunk version not supported.\n", "the instruments"},
        {kKindMultiFx, 1, 1, "    - MultiFX Chunk found.\n", "\t\t\t- warning: multifxs chunk version not supported.\n",
         "the effects"},
        {kKindMixer, 1, 2, "    - Mixer Chunk found.\n", "\t\t\t- warning: mixer chunk version not supported.\n",
         "the mixer settings"},
        {kKindSynths, 1, 1, "    - MultiFX Chunk found.\n", "\t\t\t- warning: synth chunk version not supported.\n",
         "the synths"},
    };
    const Entry* entry = nullptr;
    for (const Entry& e : kTable) {
        if (e.kind == kind) entry = &e;
    }
    if (!entry) {
        NoteUnknown("\t\t- Unknown Chunk found.\n");
        m_in->Leave(scope);
        return;
    }
    // A known kind in another version is skipped whole, because its field layout cannot be
    // assumed. It counts as unknown content, not as damage.
    if (version < entry->minVersion || version > entry->maxVersion) {
        NoteUnknown(entry->unsupported);
        m_in->Leave(scope);
        return;
    }
    LogPrintf("%s", entry->found);
    switch (kind) {
        case kKindInfo: ReadInfo(id); break;
        case kKindPatterns: ReadPatterns(); break;
        case kKindInstruments: ReadInstruments(); break;
        case kKindMultiFx: ReadMultiFx(); break;
        case kKindMixer: ReadMixer(version); break;
        case kKindSynths: ReadSynths(); break;
        default: break;
    }
    LeaveChecked(scope, entry->what);
}

// The fields have no lengths of their own, so values the song has no use for are still read to
// keep the position right.
void SongReader::ReadInfo(uint32_t id) {
    const uint32_t version = VersionOf(id);
    Song* s = m_pSong;
    std::string title = m_in->String();
    s->SetTitle(title.c_str());
    m_in->String();
    std::string comments = m_in->String();
    if (m_in->Ok()) {
        // The size plus one takes in the terminating zero. If memory is short, only the comments
        // are missing and the load continues.
        char* text = new (std::nothrow) char[comments.size() + 1];
        if (text) {
            std::memcpy(text, comments.c_str(), comments.size() + 1);
            s->SetComments(text);
        }
    }
    m_in->String();
    m_in->U32();
    m_in->U32();
    uint8_t bpm = m_in->U8();
    uint8_t tempo = m_in->U8();
    uint8_t channels = m_in->U8();
    // The three values are applied together or not at all; after a short read the defaults set in
    // Read stay.
    if (!m_in->Ok()) return;
    s->SetBpm(bpm);
    s->SetTempo(tempo);
    s->SetNumChannels(channels);
    // Version 2 added the info text, version 3 a further value that is read and dropped.
    if (version >= 2) {
        std::string info = m_in->String();
        s->SetInfo(info.c_str());
    }
    if (version >= 3) m_in->U32();
}

// ---- patterns ----

void SongReader::ReadPatterns() {
    // The order list comes first, then one record per pattern. If the fixed part is short, the
    // song keeps the one-entry order from Read.
    Song* s = m_pSong;
    m_in->U8();  // the channel count; the Info chunk sets it
    uint8_t order[kOrderListSize];
    m_in->Bytes(order, sizeof order);
    uint8_t length = m_in->U8();
    uint8_t restart = m_in->U8();
    if (!m_in->Ok()) return;
    s->SetPatternList(order);
    // A stored 0 stands for the full list, since a length of 0 would leave nothing to play.
    s->SetPatternPosLength(length == 0 ? kOrderListSize : length);
    s->SetPatternPosRestart(restart);
    ReadList("\t\t\t\t\t- Unknown Pattern Data SubChunk found.\n", [&](uint32_t id) -> const char* {
        if (id != ChunkId(kKindListItem, 1)) return nullptr;
        ReadPattern();
        return "a pattern";
    });
}

void SongReader::ReadPattern() {
    uint8_t number = m_in->U8();
    uint16_t rows = m_in->U16();
    if (!m_in->Ok()) return;
    // Refused before anything is allocated; the song keeps whatever it had under this number.
    if (rows < kPatternMinRows || rows > kPatternMaxRows) {
        Message("Pattern %u skipped: %u rows", unsigned(number), unsigned(rows));
        return;
    }
    Pattern* pattern = new (std::nothrow) Pattern;
    if (!pattern) {
        Message("Pattern %u skipped: out of memory", unsigned(number));
        return;
    }
    // The row count has to be set before the tracks are read: ReadTrack checks its range against
    // it.
    pattern->SetNumRows(rows);
    // The song gets the pattern before its tracks, so tracks read before a damaged place are kept.
    m_pSong->SetPattern(number, pattern);
    uint16_t id = 0, len = 0;
    // Same scheme as ReadList but with the small headers: 0x0101 is track data, and any id with
    // 0xFF in the high byte ends the pattern.
    while (NextSmallChunk(&id, &len)) {
        if ((id >> 8) == kSmallKindEnd) break;
        Scope scope = m_in->Enter(len);
        if (id == kSmallIdTrack) {
            ReadTrack(pattern);
            char what[40];
            std::snprintf(what, sizeof what, "pattern %u", unsigned(number));
            LeaveChecked(scope, what);
        } else {
            NoteUnknown("\t\t\t\t\t\t- Unknown Track SubChunk found.\n");
            m_in->Leave(scope);
        }
    }
}

// One record covers a run of rows in one track, both ends included. The file stores the last row
// before the first.
void SongReader::ReadTrack(Pattern* pattern) {
    uint8_t track = m_in->U8();
    uint8_t last = m_in->U8();
    uint8_t first = m_in->U8();
    if (!m_in->Ok()) return;
    // Keeps the GetCell calls below inside the pattern. Because first <= last is also required,
    // checking last against the row count covers the whole run.
    if (track >= kPatternTracks || first > last || last >= pattern->GetNumRows()) {
        Message("Track record skipped: track %u, rows %u..%u", unsigned(track), unsigned(first), unsigned(last));
        return;
    }
    for (int row = first; row <= last; ++row) {
        // Starts from the present cell, so fields left out of a packed record keep their values.
        PatternCell cell = ReadCell(pattern->GetCell(track, row));
        uint8_t b = m_in->U8();
        // With bit 7 set the byte is a mask of the fields that follow; otherwise it is the effect
        // number itself and the other four fields follow in full, 6 bytes in all. 0x8A has bits
        // 0x08 and 0x02, so only note and volume follow: 4 bytes.
        if (b & 0x80) {
            if (b & 0x01) cell.effect = m_in->U8();
            if (b & 0x02) cell.note = m_in->U8();
            if (b & 0x04) cell.instrument = m_in->U8();
            if (b & 0x08) cell.volume = m_in->U16();
            if (b & 0x10) cell.param = m_in->U8();
        } else {
            cell.effect = b;
            cell.note = m_in->U8();
            cell.instrument = m_in->U8();
            cell.volume = m_in->U16();
            cell.param = m_in->U8();
        }
        // A cell cut off in the middle is not stored; the rows before it stay.
        if (!m_in->Ok()) return;
        // Notes and effects index the player's tables: what no editor can enter is
        // read as nothing.
        if (cell.note > kNoteMax && cell.note != kNoteEmpty && cell.note != kNoteOff) cell.note = kNoteEmpty;
        // The parameter goes too, or it would act as a parameter of effect 0.
        if (cell.effect > kEffectMax) {
            cell.effect = 0;
            cell.param = 0;
        }
        WriteCell(pattern->GetCell(track, row), cell);
    }
}

// ---- instruments ----

void SongReader::ReadInstruments() {
    // Accepts item versions 1 to 6; the version is passed down because the body layout depends on
    // it.
    ReadList("\t\t\t\t- Unknown Instruments SubChunk found.\n", [&](uint32_t id) -> const char* {
        uint32_t version = VersionOf(id);
        if (KindOf(id) != kKindListItem || version < 1 || version > kInstrumentVersion) return nullptr;
        ReadInstrument(version, nullptr);
        return "an instrument";
    });
}

void SongReader::ReadInstrument(uint32_t version, Instrument* instrument) {
    bool raw = instrument != nullptr;
    if (!raw) {
        uint8_t slot = m_in->U8();
        if (!m_in->Ok()) return;
        if (slot >= kSongInstruments) {
            Message("Instrument skipped: slot %u", unsigned(slot));
            return;
        }
        instrument = new (std::nothrow) Instrument;
        if (!instrument) {
            Message("Instrument %u skipped: out of memory", unsigned(slot));
            return;
        }
        // Handed to the song before its body is read, so a record that breaks off leaves an
        // instrument with the fields read so far.
        m_pSong->SetInstrument(slot, instrument);
    }
    ReadInstrumentBody(version, instrument);
    // The sub-chunks begin directly after the last body field, so after a short body there is no
    // known place to continue from.
    if (!m_in->Ok()) return;
    ReadInstrumentSubChunks(instrument, raw);
}

// Before version 5 each note has one sample number, used over the full value range. From version 5
// a note has a list of zones, each with several samples and a low and high limit, then a
// fixed-pitch byte. A zone with samples 3 and 4 and limits 0 and 63 becomes two AddZoneSample
// calls with the same limits.
void SongReader::ReadKeyMap(uint32_t version, Instrument* ins) {
    ins->ClearKeyMap();
    for (int note = 0; note < kKeyZoneNotes && m_in->Ok(); ++note) {
        if (version < 5) {
            ins->SetZone(note, m_in->U8(), 0, kKeyZoneMaxValue);
            continue;
        }
        uint8_t zones = m_in->U8();
        for (int k = 0; k < zones && m_in->Ok(); ++k) {
            uint8_t layers = m_in->U8();
            // The layer count is one byte, so 255 entries hold the largest zone a file can state.
            uint8_t samples[255];
            m_in->Bytes(samples, layers);
            uint8_t low = m_in->U8();
            uint8_t high = m_in->U8();
            // Leaves before the samples are added: after a short read the array is not completely
            // filled.
            if (!m_in->Ok()) break;
            for (int l = 0; l < layers; ++l) ins->AddZoneSample(note, samples[l], low, high);
        }
        ins->m_aFixedPitch[note] = m_in->U8();
    }
}

// Version 1 stores the filter in another order, with extra values between that are read only to
// keep the position. lfoKind, reserved2 and type are not in this layout and keep the values the
// instrument was created with.
void SongReader::ReadFilterV1(Instrument* ins) {
    InstrumentFilter& f = ins->m_filter;
    f.on = m_in->U8();
    f.cutoff = m_in->F32();
    f.lfoDepth = m_in->F32();
    m_in->U8();
    m_in->U32();
    f.lfoRate = m_in->F32();
    f.lfoPhase = m_in->F32();
    m_in->U8();
    m_in->U32();
    f.resonance = m_in->F32();
    f.reserved1 = m_in->F32();
    m_in->U8();
    m_in->U32();
    f.reserved3 = m_in->F32();
    f.reserved4 = m_in->U32();
    m_in->U8();
    m_in->U32();
}

// Reads the fixed part shared by songs and instrument files. The fields carry no tags or lengths,
// so each version branch must consume exactly the bytes that version stored; one byte too many or
// too few shifts everything after it.
void SongReader::ReadInstrumentBody(uint32_t version, Instrument* ins) {
    ChunkReader& in = *m_in;
    std::string name = in.String();
    ins->SetName(name.c_str());
    ReadKeyMap(version, ins);
    if (!in.Ok()) return;
    ins->SetFadeOut(in.U16());
    in.U32();
    ins->SetMuted(in.U8() != 0);
    uint8_t group = in.U8();
    ins->SetGroupOutputOn(group != 0);
    // From version 5 the byte also carries the group in its upper bits: 7 means on, with group 3.
    // For version 3 and later the on state set just above is replaced further down by a separate
    // flag.
    if (version >= 5) ins->SetOutputGroup(uint8_t(group >> 1));
    ins->m_nNewNoteAction = in.U8();
    ins->m_filter.volume = in.F32();
    if (version == 1) {
        in.U32();
    } else if (version == 2) {
        in.U32();
        in.U16();
        in.U16();
        in.U32();
    } else {
        // The file centres pan on 0 and the model on 0.5, so a stored -0.5 becomes 0 and 0.5
        // becomes 1.
        ins->m_fPan = in.F32() + 0.5f;
        ins->m_nTranspose = in.I16();
        ins->m_nFineTune = in.I16();
        in.U32();  // has-synth: the instrument synth chunk sets it
    }
    if (!in.Ok()) return;
    if (version >= 2) {
        // All 64 bytes are consumed whatever kEffectMapSize is; only that many entries are
        // applied.
        uint8_t map[64];
        in.Bytes(map, sizeof map);
        for (int i = 0; i < kEffectMapSize; ++i) ins->SetEffectMap(i, map[i]);
    }
    if (version == 1) {
        ReadFilterV1(ins);
    } else {
        InstrumentFilter& f = ins->m_filter;
        f.on = in.U8();
        f.cutoff = in.F32();
        f.lfoDepth = in.F32();
        f.lfoKind = in.U32();
        f.lfoRate = in.F32();
        f.resonance = in.F32();
        f.reserved1 = in.F32();
        f.reserved2 = in.U32();
        f.reserved3 = in.F32();
        f.type = in.U32();
    }
    if (version >= 4) ins->m_bUseSongSynth = in.U8();
    if (!in.Ok()) return;

    Relaxed<uint8_t>* midi = ins->m_midi;
    // Versions before 4 have no synth slot and only the first entry of the controller map; the
    // other entries keep their initial values.
    if (version >= 4) {
        midi[kMidiSynthSlot] = in.U8();
        midi[kMidiBank] = in.U8();
        midi[kMidiBank + 1] = in.U8();
        midi[kMidiSendBank] = in.U8();
        midi[kMidiChannel] = in.U8();
        for (int i = 0; i < kMidiControllerMapSize; ++i) midi[kMidiControllerMap + i] = in.U8();
    } else {
        midi[kMidiBank] = in.U8();
        midi[kMidiBank + 1] = in.U8();
        midi[kMidiSendBank] = in.U8();
        midi[kMidiChannel] = in.U8();
        midi[kMidiControllerMap] = in.U8();
    }
    // The list is in file order. Sorting it by index would put the bytes into the wrong settings.
    for (int b : {kMidiPort, kMidiOn, kMidiBalance, kMidiSendBalance, kMidiProgram, kMidiTranspose, kMidiSendVolume,
                  kMidiVolume})
        midi[b] = in.U8();

    // The target byte exists from version 4 on. Versions 2 and 3 hold 8 other bytes in its place,
    // version 1 nothing, and the send then keeps its initial target.
    for (InstrumentSend& send : ins->m_aSends) {
        send.on = in.U8();
        send.level = in.F32();
        if (version >= 4) {
            send.target = in.U8();
        } else if (version >= 2) {
            in.U32();
            in.U32();
        }
    }
    // 22 bytes that only version 3 has, read to reach the next field.
    if (version == 3) {
        in.U8();
        for (int i = 0; i < 5; ++i) in.U32();
        in.U8();
    }
    if (version >= 3) {
        // Stored the other way round: 0 means that the group output is on. This overrides the
        // state taken from the group byte above.
        ins->SetGroupOutputOn(in.U8() == 0);
        in.Bytes(ins->m_aSubGroupFeed, kInstrumentSubGroups);
    }
    if (version >= 5) {
        for (EqBand& band : ins->m_aEq) {
            uint8_t on = in.U8();
            float gain = in.F32();
            float frequency = in.F32();
            // A band that is off keeps its settings too, so switching it on again finds them.
            band.on = on != 0;
            // A gain of 3.0 becomes 1.0, while a NaN or infinity leaves the band's initial gain. A
            // frequency is taken only when it is finite and above zero.
            if (Finite(gain)) band.gain = gain < -1.0f ? -1.0f : (gain > 1.0f ? 1.0f : gain);
            if (Finite(frequency) && frequency > 0.0f) band.frequency = frequency;
        }
    } else if (version >= 3) {
        // Versions 3 and 4 hold 27 bytes here that are not used; the sub-chunks start right after
        // them.
        for (int i = 0; i < 3; ++i) in.U8();
        for (int i = 0; i < 6; ++i) in.U32();
    }
    if (version >= 6) ins->m_nColour = in.U32();
}

void SongReader::ReadInstrumentSubChunks(Instrument* ins, bool raw) {
    // Samples, envelopes and the synth may come in any order, and each one is independent: an
    // unknown or damaged one does not stop the next.
    ReadList("\t\t\t\t\t- Unknown Instrument Data SubChunk found.\n", [&](uint32_t id) -> const char* {
        uint32_t kind = KindOf(id), version = VersionOf(id);
        if (kind == kKindSample && version == 1) {
            ReadSample(ins, raw);
            return "a sample";
        }
        if (kind == kKindEnvelope && version >= 1 && version <= kEnvelopeVersion) {
            ReadEnvelope(version, ins);
            return "an envelope";
        }
        if (kind == kKindInstrumentSynth && version == 1) {
            ReadInstrumentSynth(ins);
            return "an instrument synth";
        }
        return nullptr;
    });
}

void SongReader::ReadSample(Instrument* ins, bool raw) {
    ChunkReader& in = *m_in;
    uint8_t slot = in.U8();
    if (!in.Ok()) return;
    Sample* sample = new (std::nothrow) Sample;
    if (!sample) {
        Message("Sample %u skipped: out of memory", unsigned(slot));
        return;
    }
    // SetSample gives back the sample that was in the slot, and it is deleted here. When two
    // records name the same slot, the later one wins. The new sample is placed before its data is
    // read, so an early end leaves it owned by the instrument.
    delete ins->SetSample(slot, sample, !raw);
    std::string name = in.String();
    sample->SetName(name.c_str());
    sample->SetVolume(in.U8());
    sample->SetPanning(in.U8());
    sample->SetFineTune(in.I8());
    sample->SetRelativeNote(in.I8());
    sample->SetBits(in.U8());
    sample->SetLoopStart(in.U32());
    sample->SetLoopEnd(in.U32());
    sample->SetLoopType(in.U8());
    if (in.Ok()) {
        ReadList("\t\t\t\t\t\t\t- Unknown Samples Instruments Instrument Data SubChunk found.\n",
                 [&](uint32_t id) -> const char* {
                     uint32_t version = VersionOf(id);
                     if (KindOf(id) != kKindSampleData || version < kDataFloat || version > kDataOgg) return nullptr;
                     ReadSampleData(version, sample);
                     return "sample data";
                 });
    }
    // Reached also when the fields or the data broke off, so a partly read sample is finished like
    // a complete one.
    sample->FinishData();
}

void SongReader::ReadSampleData(uint32_t format, Sample* sample) {
    ChunkReader& in = *m_in;
    // Counts single values over all channels, not frames: a stereo sample of 1000 frames has 2000.
    // Any channel byte other than 1 is read as stereo.
    uint32_t count = in.U32();
    int channels = in.U8() == 1 ? 1 : 2;
    if (!in.Ok()) return;
    if (count == 0) {
        sample->SetData(nullptr, 0, channels, false);
        return;
    }
    if (format == kDataOgg) {
        uint32_t size = in.U32();
        if (!in.Ok()) return;
        // The stored size is 4 larger than the stream that follows: 1004 means 1000 bytes. The
        // signed 64-bit type turns a size below 4 into a negative number, which the next check
        // refuses, instead of a huge one.
        int64_t oggBytes = int64_t(size) - 4;
        // A Vorbis packet of one byte decodes to at most 4096 frames of up to two
        // channels; more values than that cannot come out of the stream.
        constexpr uint64_t kMaxOggValues = uint64_t(1) << 28;
        if (oggBytes < 0 || oggBytes > in.Left() || uint64_t(count) > uint64_t(oggBytes) * 8192u ||
            count > kMaxOggValues) {
            Message("Sample \"%s\" skipped: bad compressed data size", LoadMessageName(sample->GetName()).c_str());
            return;
        }
        // The declared count only caps the decode: memory follows what the stream
        // really decodes to, and the sample keeps only that.
        int64_t start = in.Pos();
        std::vector<float> decodedValues;
        OggSampleDecoder decoder;
        decoder.Open();
        size_t decoded = decoder.Decode(decodedValues, count, m_pStream, uint32_t(oggBytes), channels);
        decoder.Close();
        in.SeekTo(start + oggBytes);  // the decoder read the stream itself
        // Keeps whole frames only: 7 decoded stereo values become 6.
        decoded -= decoded % size_t(channels);
        if (decoded == 0) {
            // Damaged, or a stream of another channel count: refused.
            sample->SetData(nullptr, 0, channels, false);
            Message("Sample \"%s\" skipped: its compressed data cannot be decoded",
                    LoadMessageName(sample->GetName()).c_str());
            return;
        }
        if (!sample->CopyData(decodedValues.data(), uint32_t(decoded), channels)) {
            Message("Sample \"%s\" skipped: out of memory", LoadMessageName(sample->GetName()).c_str());
            return;
        }
        // The expected count is rounded to whole frames in the same way, so a stereo count of 7
        // with 6 values decoded does not count as cut short.
        if (decoded < size_t(count) - count % uint32_t(channels))
            Message("Sample \"%s\": compressed data cut short", LoadMessageName(sample->GetName()).c_str());
        return;
    }
    const size_t width = format == kDataFloat ? 4 : format == kDataInt16 ? 2 : 1;
    // Compared in 64 bits, since a large count times 4 overflows 32, and done before AllocData so
    // that a damaged count cannot request memory for data the file does not have.
    if (uint64_t(count) * width > uint64_t(in.Left())) {
        Message("Sample \"%s\" skipped: %u values do not fit in the chunk", LoadMessageName(sample->GetName()).c_str(),
                unsigned(count));
        in.MarkShort();
        return;
    }
    float* values = sample->AllocData(count, channels);
    if (!values) {
        Message("Sample \"%s\" skipped: out of memory", LoadMessageName(sample->GetName()).c_str());
        return;
    }
    uint8_t buf[4096];
    // The buffer holds 1024 floats, 2048 16-bit or 4096 8-bit values. 4096 divides evenly by each
    // width, so no value is split between two blocks.
    const size_t perBlock = sizeof buf / width;
    for (uint32_t i = 0; i < count;) {
        size_t n = count - i < perBlock ? count - i : perBlock;
        // A failed read ends the conversion; the blocks already converted stay in the sample.
        if (!in.Bytes(buf, n * width)) return;
        for (size_t k = 0; k < n; ++k) {
            const uint8_t* p = buf + k * width;
            float v;
            if (format == kDataFloat) {
                v = BitsFloat(LoadLe32(p));
                if (!Finite(v)) v = 0.0f;  // a non-number would poison the mix
            } else if (format == kDataInt16) {
                // Put together byte by byte, low byte first, so the result does not depend on the
                // machine's byte order. Values stay in the 16-bit range and are not scaled to 1.0.
                v = float(int16_t(uint16_t(p[0] | p[1] << 8)));
            } else {
                // Brings 8-bit data to the 16-bit range: -128 becomes -32768 and 127 becomes
                // 32512.
                v = float(int8_t(p[0])) * 256.0f;
            }
            values[i + k] = v;
        }
        i += uint32_t(n);
    }
}

void SongReader::ReadEnvelope(uint32_t version, Instrument* ins) {
    ChunkReader& in = *m_in;
    // Version 1 has no index byte; its envelopes are the first of their kind.
    uint8_t index = version >= 2 ? in.U8() : 0;
    uint8_t kind = in.U8();
    uint8_t enabled = in.U8();
    uint8_t count = in.U8();
    if (!in.Ok()) return;
    // Kinds count from 1 in the file and from 0 in GetEnvelope. A combination the instrument does
    // not have is reported and skipped below.
    Envelope* target = ins->GetEnvelope(int(kind) - 1, index);
    if (!target || count > kEnvelopeMaxPoints) {
        Message("Envelope skipped: kind %u, index %u, %u points", unsigned(kind), unsigned(index), unsigned(count));
        return;
    }
    // Works on a copy that replaces the envelope only after the whole record was read, so a cut
    // record changes nothing. Starting from the present envelope also keeps realTime for versions
    // that do not store it.
    Envelope env = *target;
    env.SetEnabled(enabled != 0);
    env.SetNumPoints(count);
    for (int i = 0; i < count; ++i) {
        uint16_t x = in.U16();
        uint16_t y = in.U16();
        env.SetPoint(i, x, y);
    }
    env.SetSustainOn(in.U8() != 0);
    env.SetSustainPoint(in.U8());
    env.SetLoopOn(in.U8() != 0);
    env.SetLoopStart(in.U8());
    env.SetLoopEnd(in.U8());
    if (version >= 3) env.realTime = in.U8();
    if (in.Ok()) *target = env;
}

std::vector<float> SongReader::ReadStoredParameters() {
    ChunkReader& in = *m_in;
    uint32_t n = in.U32();
    if (!in.Ok()) return {};
    // The 64-bit product matters: 0x40000000 values times 4 is 0 in 32 bits and would pass.
    // Checking before the vector is made keeps a damaged count from requesting gigabytes.
    if (uint64_t(n) * 4 > uint64_t(in.Left())) {
        in.MarkShort();
        return {};
    }
    std::vector<float> values(n);
    for (float& v : values) v = in.F32();
    return values;
}

// Must be the last read of a plug-in record, because whatever comes next is taken as a chunk
// header. A record without the tail has nothing left and gives false, as does another chunk or a
// damaged mark.
bool SongReader::ReadPluginMark() {
    ChunkReader& in = *m_in;
    uint32_t id = 0, length = 0;
    if (!NextChunk(&id, &length) || id != kIdPluginMark) return false;
    Scope scope = in.Enter(length);
    const uint8_t flags = in.U8();
    return in.Leave(scope) && (flags & kPluginMarkFaulted) != 0;
}

// True when the placeholder is to stay where it is, and the user is then told so. A negative index
// means the plug-in has no place in a song to name.
bool SongReader::StaysUnloaded(const KeptPluginRecord& kept, PluginPlace place, int index) {
    if (!kept.faulted) return false;
    const std::string file = PluginBaseName(kept.path);
    // Short enough for the question box's two lines: the place and file first.
    if (index < 0) Message("%s left unloaded: it faulted", file.c_str());
    else Message("%s %s left unloaded: it faulted", PluginPlaceText(place, index, true).c_str(), file.c_str());
    return true;
}

// Only path, parameters and fault mark are kept; the three values between are passed over. No
// plug-in code runs here: MakeInstrumentSynth does the creating later.
void SongReader::ReadInstrumentSynth(Instrument* ins) {
    ChunkReader& in = *m_in;
    KeptPluginRecord kept;
    kept.path = in.String();
    if (!in.Ok()) return;
    in.U32();
    in.U8();
    in.U8();
    kept.params = ReadStoredParameters();
    kept.faulted = ReadPluginMark();
    ins->SetSynth(new UnloadedSynth(std::move(kept)));
}

// Creates the real plug-in from a placeholder's path and then applies the kept settings to it.
// Null when creation failed. The placeholder is not removed here; the caller replaces it, and
// reads the path for its messages while it still can.
template <class Plugin, class Kept>
Plugin* SongReader::MakeFromKept(Kept& kept, PluginPlace place, int index, Creator<Plugin> create) {
    // Without an index the caller's place note says where the plug-in goes.
    std::optional<PluginPlaceScope> scope;
    // Held in an optional outside the condition so that the place stays noted until the function
    // returns, through both the creation and the applying of the record.
    if (index >= 0) scope.emplace(place, index, m_pSong);
    Plugin* plugin = (this->*create)(kept.Kept().path);
    if (plugin) ApplyKeptRecord(kept, plugin);
    return plugin;
}

// Does nothing for an instrument without a synth or with one that is no placeholder: the cast
// gives null in both cases.
void SongReader::MakeInstrumentSynth(Instrument* ins, int index) {
    auto* kept = dynamic_cast<UnloadedSynth*>(ins->GetSynth());
    if (!kept || StaysUnloaded(kept->Kept(), PluginPlace::InstrumentSynth, index)) return;
    Synth* synth = MakeFromKept(*kept, PluginPlace::InstrumentSynth, index, &SongReader::CreateSongSynth);
    // Copied because SetSynth below replaces the placeholder that owns the string, and the path is
    // needed after it.
    const std::string path = kept->Kept().path;
    ins->SetSynth(synth);
    // The instrument ends up without a synth, and its name is overwritten with the error so that
    // the failure shows in the song itself.
    if (!synth) {
        std::string name = "ERROR SYNTH: " + path;
        ins->SetName(name.c_str());
        LogPrintf("ERROR: Can't load Synth: %s\n", path.c_str());
    }
}

// Second pass over the song: instrument synths, then effects, then song synths. A faulted plug-in
// keeps its placeholder, and with it the stored record; one that cannot be created leaves its slot
// empty.
void SongReader::MakeSongPlugins() {
    Song* s = m_pSong;
    for (int i = 0; i < kSongInstruments; ++i) {
        if (Instrument* ins = s->GetInstrument(i)) MakeInstrumentSynth(ins, i);
    }
    for (int slot = 0; slot < kEffectSlots; ++slot) {
        auto* kept = dynamic_cast<UnloadedEffect*>(s->GetLoadedEffect(slot));
        if (!kept || StaysUnloaded(kept->Kept(), PluginPlace::EffectSlot, slot)) continue;
        MultiFx* fx = MakeFromKept(*kept, PluginPlace::EffectSlot, slot, &SongReader::CreateEffect);
        if (!fx) {
            // The path is read from the placeholder, so the messages have to come before
            // SetLoadedEffect replaces it. Version 1 records show the stored path as it is, later
            // ones just the file name.
            const std::string& path = kept->Kept().path;
            Message("Can't load effect %s", kept->Kept().recordVersion == 1 ? path.c_str() : PluginBaseName(path).c_str());
            LogPrintf("ERROR: Can't load Effect: %s\n", path.c_str());
        }
        s->SetLoadedEffect(slot, fx);
    }
    for (int slot = 0; slot < kSongSynths; ++slot) {
        auto* kept = dynamic_cast<UnloadedSynth*>(s->GetSynth(slot));
        if (!kept || StaysUnloaded(kept->Kept(), PluginPlace::SongSynth, slot)) continue;
        Synth* synth = MakeFromKept(*kept, PluginPlace::SongSynth, slot, &SongReader::CreateSongSynth);
        if (!synth) {
            Message("Can't load Synth %s", PluginBaseName(kept->Kept().path).c_str());
            LogPrintf("ERROR: Can't load Synth: %s\n", kept->Kept().path.c_str());
        }
        s->SetSynth(uint16_t(slot), synth);
    }
}

// ---- effects, mixer, synths ----

MultiFx* SongReader::CreateEffect(const std::string& storedPath) {
    // The folder of this load, if there is one, goes ahead of the folders from the setup. An
    // effect that is not found gives null without the creator being called.
    std::vector<std::string> folders;
    if (m_pContext && !m_pContext->pluginFolder.empty()) folders.push_back(m_pContext->pluginFolder);
    folders.insert(folders.end(), m_setup.effectFolders.begin(), m_setup.effectFolders.end());
    std::string found = ResolvePluginPath(storedPath, folders);
    if (found.empty()) return nullptr;
    return m_setup.createEffect(found.c_str(), m_setup.sampleRate);
}

// Serves instrument synths and song synths alike. Unlike for effects, the load context's folder is
// not searched.
Synth* SongReader::CreateSongSynth(const std::string& storedPath) {
    std::string found = ResolvePluginPath(storedPath, m_setup.synthFolders);
    if (found.empty()) return nullptr;
    return CreateModelSynth(found.c_str(), m_setup.sampleRate);
}

void SongReader::ReadMultiFx() {
    ReadList("\t\t\t- Unknown MultiFX SubChunk found.\n", [&](uint32_t id) -> const char* {
        uint32_t version = VersionOf(id);
        if (KindOf(id) != kKindListItem || (version != 1 && version != kEffectVersion)) return nullptr;
        ReadEffect(version);
        return "an effect";
    });
}

void SongReader::ReadEffect(uint32_t version) {
    ChunkReader& in = *m_in;
    uint8_t slot = in.U8();
    KeptPluginRecord kept;
    kept.recordVersion = version;
    kept.path = in.String();
    if (!in.Ok()) return;
    if (slot >= kEffectSlots) {
        Message("Effect skipped: slot %u", unsigned(slot));
        return;
    }
    std::string name = in.String();
    // The slot settings, as far as the record holds them.
    uint8_t flags = 0, mute = 0;
    // NaN stands for "not in the record". The Finite tests below then skip both a version 1 record
    // and a damaged value, and the effect keeps its initial setting.
    float volume = NAN, pan = NAN;
    if (version == 1) {
        // Version 1 stores a plain on/off byte. It is reduced to bit 0, so that it reads like the
        // flags of version 2.
        flags = in.U8() != 0 ? 1 : 0;
    } else {
        flags = in.U8();
        volume = in.F32();
        pan = in.F32();
        mute = in.U8();
        kept.name = name;
        kept.hasName = in.Ok();
    }
    // Taken before the parameters are read, so damage in the parameters does not throw away slot
    // settings that were complete.
    kept.settingsRead = in.Ok();
    kept.params = ReadStoredParameters();
    kept.faulted = ReadPluginMark();
    // The record has been moved into the placeholder; from here on it is read through fx->Kept().
    auto* fx = new UnloadedEffect(std::move(kept));
    if (fx->Kept().settingsRead) {
        fx->m_bEnabled = flags & 1;
        if (version != 1) {
            fx->m_nOutputBus = Bus(flags);
            if (Finite(volume)) fx->m_fVolume = volume;
            if (Finite(pan)) fx->m_fPan = Clamp01(pan);
            fx->m_bMute = mute;
        }
    }
    m_pSong->SetLoadedEffect(slot, fx);
}

// Version 1 holds the master volume alone. The groups and routes of version 2 are read into local
// arrays and copied to the song only when all of them arrived, so a cut chunk leaves the song's
// own mixer setup whole.
void SongReader::ReadMixer(uint32_t version) {
    ChunkReader& in = *m_in;
    Song* s = m_pSong;
    float master = in.F32();
    if (!in.Ok()) return;
    s->SetMasterVolume(master);
    if (version < 2) return;
    SubGroup groups[kSubGroups];
    for (SubGroup& g : groups) {
        uint8_t flags = in.U8();
        // Bit 0 is the switch and the rest is the second flag: 3 gives on with flag2 at 1.
        g.on = flags & 1;
        g.flag2 = uint8_t(flags >> 1);
        g.volume = in.F32();
        g.pan = in.F32();
        for (int k = 0; k < kSubGroupSends; ++k) {
            g.sendOn[k] = in.U8();
            g.sendLevel[k] = in.F32();
            g.sendTarget[k] = in.U8();
        }
    }
    EffectRoute routes[kEffectRoutes];
    for (EffectRoute& r : routes) {
        for (int k = 0; k < kRouteSends; ++k) {
            r.on[k] = in.U8();
            r.target[k] = in.I32();
            r.level[k] = in.F32();
        }
    }
    if (!in.Ok()) return;
    for (int g = 0; g < kSubGroups; ++g) *s->GetSubGroup(g) = groups[g];
    for (int r = 0; r < kEffectRoutes; ++r) *s->GetEffectRoute(r) = routes[r];
}

void SongReader::ReadSynths() {
    ReadList("\t\t\t- Unknown Synth SubChunk found.\n", [&](uint32_t id) -> const char* {
        if (id != ChunkId(kKindListItem, 1)) return nullptr;
        ReadSynth();
        return "a synth";
    });
}

void SongReader::ReadSynth() {
    ChunkReader& in = *m_in;
    uint8_t slot = in.U8();
    KeptPluginRecord kept;
    kept.path = in.String();
    if (!in.Ok()) return;
    if (slot >= kSongSynths) {
        Message("Synth skipped: slot %u", unsigned(slot));
        return;
    }
    kept.name = in.String();
    kept.hasName = true;
    kept.params = ReadStoredParameters();
    uint8_t flags = in.U8();
    InstrumentSend sends[kInstrumentSends];
    for (InstrumentSend& send : sends) {
        send.on = in.U8();
        send.level = in.F32();
        send.target = in.U8();
    }
    float pan = in.F32();
    float volume = in.F32();
    uint8_t directOff = in.U8();
    uint8_t routes[kInstrumentSubGroups];
    in.Bytes(routes, sizeof routes);
    // The settings come after the parameters in this record, so a short parameter list costs the
    // settings too; the synth then keeps its initial ones. In an effect record the order is the
    // reverse.
    kept.settingsRead = in.Ok();
    kept.faulted = ReadPluginMark();
    auto* synth = new UnloadedSynth(std::move(kept));
    if (synth->Kept().settingsRead) {
        // Bit 0 means muted here, while in an effect's flags it means enabled.
        synth->m_bMute = flags & 1;
        synth->m_nOutputBus = Bus(flags);
        for (int i = 0; i < kInstrumentSends; ++i) {
            synth->m_aSends[i] = sends[i];
            // Values that cannot be used get a working replacement: level 1.0, and for a target
            // out of range the send's own number.
            if (!Finite(synth->m_aSends[i].level)) synth->m_aSends[i].level = 1.0f;
            if (synth->m_aSends[i].target >= kInstrumentSends) synth->m_aSends[i].target = uint8_t(i);
        }
        // Pan is centred on 0 in the file: 0 becomes 0.5, and 0.8 becomes 1.3 and is then limited
        // to 1.
        if (Finite(pan)) synth->m_fPan = Clamp01(pan + 0.5f);
        if (Finite(volume)) synth->m_fVolume = volume;
        // The file stores "direct output off", so 0 switches it on.
        synth->m_bDirectOutput = directOff == 0;
        std::copy(std::begin(routes), std::end(routes), synth->m_aSubGroupRoutes);
    }
    m_pSong->SetSynth(slot, synth);
}

// ---- instrument file ----

Instrument* SongReader::LoadInstrumentFile(const char* path) {
    // Returns null when the file cannot be opened or starts with none of the known magics;
    // otherwise the caller receives the instrument, even one that is cut short. Unlike a song
    // there is no header chunk and no slot number: magic, body, then sub-chunks.
    Instrument* ins = new (std::nothrow) Instrument;
    if (!ins) return nullptr;
    FileStream* stream = path ? FileOpen(path, "rb") : nullptr;
    if (!stream) {
        delete ins;
        return nullptr;
    }
    // No song and no context take part, so messages reach only the log, and the synth below is
    // made without a place in a song.
    m_pSong = nullptr;
    m_pContext = nullptr;
    m_pStream = stream;
    m_in = std::make_unique<ChunkReader>(stream);
    uint32_t version = 0;
    char magic[9];
    // The version 1 magic is 4 bytes and the others are 9, so a mismatch goes back to the start.
    // After a match the reader stands on the first byte of the body, which ReadInstrumentBody
    // depends on.
    if (m_in->Bytes(magic, 4) && std::memcmp(magic, kInstrumentMagicV1, 4) == 0) {
        version = 1;
    } else if (m_in->SeekTo(0) && m_in->Bytes(magic, 9)) {
        if (std::memcmp(magic, kInstrumentMagicV3, 9) == 0) version = 3;
        if (std::memcmp(magic, kInstrumentMagicV5, 9) == 0) version = 5;
    }
    if (version != 0) {
        ReadInstrumentBody(version, ins);
        if (m_in->Ok()) ReadInstrumentSubChunks(ins, true);
        if (!m_in->Ok()) LogPrintf("instrument file ends inside the instrument: %s\n", path);
        // There is no song pass for a single instrument, so its synth is made here. The -1 says
        // that it has no slot. Validate follows when everything is in.
        MakeInstrumentSynth(ins, -1);
        ins->Validate();
    } else {
        delete ins;
        ins = nullptr;
    }
    // The chunk reader uses the stream, so it goes first.
    m_in.reset();
    FileClose(stream);
    delete stream;
    m_pStream = nullptr;
    return ins;
}

// Recognises the same three magics as LoadInstrumentFile. The byte count is checked too, so a file
// of 4 to 8 bytes can match only the short magic.
bool NativeInstrumentImporter::Probe(const char* path) {
    FileStream* stream = path ? FileOpen(path, "rb") : nullptr;
    if (!stream) return false;
    char magic[9] = {};
    size_t n = stream->Read(magic, 1, sizeof magic);
    FileClose(stream);
    delete stream;
    return (n >= 4 && std::memcmp(magic, kInstrumentMagicV1, 4) == 0) ||
           (n == 9 && (std::memcmp(magic, kInstrumentMagicV3, 9) == 0 || std::memcmp(magic, kInstrumentMagicV5, 9) == 0));
}

Instrument* NativeInstrumentImporter::Load(const char* path) { return SongReader(m_setup).LoadInstrumentFile(path); }
