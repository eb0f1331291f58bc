/*
 * Turns an XM stream into a song: header and order table first, then the patterns, then the
 * instruments with their samples. One reader runs through the stream and each part begins where
 * the one before it ended, so pattern data that is not kept must still be read past. Packed bytes
 * go through PackedCells and DecodeCell into the song's cells, while effects without a counterpart
 * are counted and reported in one message. A stream that ends among the patterns or instruments
 * keeps what was read, but a bad module or pattern header makes ReadModule return 1.
 */
#include "engine/import/XmImporter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/import/ByteReader.h"
#include "engine/import/XmInstrumentReader.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"

namespace {

constexpr char kSignature[] = "Extended Module: ";
constexpr size_t kSignatureSize = 17;
constexpr uint32_t kFixedHeader = 60;       // bytes before the header-size field's block
constexpr uint32_t kHeaderFields = 20;      // header size .. BPM, before the order table
constexpr uint32_t kPatternHeader = 9;
constexpr uint32_t kInstrumentHeader = 29;
// Smallest span of an instrument that has samples: 29 + 4 for the sample header size + 208 = 241
// bytes.
constexpr uint32_t kInstrumentWithSamples = kInstrumentHeader + 4 + XmInstrumentReader::kBodySize;

// Packed pattern data of one pattern, read byte by byte within its size.
class PackedCells {
public:
    explicit PackedCells(std::vector<uint8_t> data) : m_data(std::move(data)) {}
    bool AtEnd() const { return m_pos >= m_data.size(); }
    // Past the end this gives 0, so a cell cut off by the end of the data gets zeros for its
    // missing fields.
    uint8_t Next() { return m_pos < m_data.size() ? m_data[m_pos++] : 0; }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
};

// Counts of the cells whose effect was dropped, by XM effect number.
using DroppedEffects = std::array<uint32_t, 256>;

// An XM effect's letter as trackers show it: 0..9, then A..Z.
char EffectLetter(uint32_t effect) {
    // Effect 16 gives 'G' and 35 gives 'Z'; from 36 on there is no letter left.
    return effect < 10 ? char('0' + effect) : effect < 36 ? char('A' + (effect - 10)) : '?';
}

// One load message naming the dropped effects and how many cells held each.
void ReportDroppedEffects(const DroppedEffects& dropped, LoadContext* context) {
    if (!context) return;
    std::string list;
    uint32_t beyond = 0;
    for (uint32_t e = 0; e < dropped.size(); ++e) {
        if (!dropped[e]) continue;
        // Numbers without a letter share one total: 3 cells with effect 16 and 1 with effect 40
        // read "G in 3 cells, unknown numbers in 1 cell".
        if (e >= 36) {
            beyond += dropped[e];
            continue;
        }
        if (!list.empty()) list += ", ";
        list += EffectLetter(e);
        list += " in " + std::to_string(dropped[e]) + (dropped[e] == 1 ? " cell" : " cells");
    }
    if (beyond) {
        if (!list.empty()) list += ", ";
        list += "unknown numbers in " + std::to_string(beyond) + (beyond == 1 ? " cell" : " cells");
    }
    if (!list.empty()) context->AddMessage("XM: effects this player does not have were left out: %s", list.c_str());
}

void DecodeCell(PackedCells& in, PatternCell* cell, DroppedEffects& dropped) {
    uint8_t first = in.Next();
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
    // With bit 7 set, the low five bits tell which fields follow and absent ones stay 0: 0x83 0x31
    // 0x01 is note 49 with instrument 1 and nothing else. With bit 7 clear, the byte is itself the
    // note and the other four fields follow.
    if (first & 0x80) {
        if (first & 0x01) note = in.Next();
        if (first & 0x02) instrument = in.Next();
        if (first & 0x04) volume = in.Next();
        if (first & 0x08) effect = in.Next();
        if (first & 0x10) param = in.Next();
    } else {
        note = first;
        instrument = in.Next();
        volume = in.Next();
        effect = in.Next();
        param = in.Next();
    }
    // The null test comes after the reads because the next cell starts where this one's bytes end.
    // Effects in such cells are not counted as dropped.
    if (!cell) return;
    // Notes 1..96 become 0..95, and 97, XM's key off, becomes 129. Other values, 0 included, are
    // stored as 128.
    if (note >= 1 && note <= 96) {
        cell->note = uint8_t(note - 1);
    } else if (note == 97) {
        cell->note = 129;
    } else {
        cell->note = 128;
    }
    cell->instrument = instrument;
    // 0x10..0x50 is a volume, doubled to 0..128: 0x30 gives 64. From 0x60 up the byte is a volume
    // column command, kept whole under the 0x8000 mark, so 0x6A is stored as 0x806A. Other values
    // leave the cell's volume as it was.
    if (volume >= 0x10 && volume <= 0x50) {
        cell->volume = uint16_t((volume - 0x10) * 2);
    } else if (volume >= 0x60) {
        cell->volume = uint16_t(0x8000 | volume);
    }
    if (effect <= 15) {
        cell->effect = effect;
        // Set volume: 0..64 becomes 0..128; larger values are full volume.
        cell->param = effect == 12 ? uint8_t(std::min<uint8_t>(param, 64) * 2) : param;
    } else {
        // Effects the song model has no counterpart for are dropped whole, so
        // that they do not play as an arpeggio.
        ++dropped[effect];
        cell->effect = 0;
        cell->param = 0;
    }
}

}  // namespace

bool XmImporter::Probe(FileStream* stream) {
    ByteReader reader(stream);
    if (!reader.IsValid()) return false;
    uint8_t head[336];
    size_t got = reader.ReadUpTo(head, sizeof head);
    return got >= kSignatureSize && std::memcmp(head, kSignature, kSignatureSize) == 0;
}

int XmImporter::ReadModule(ByteReader& reader) {
    uint8_t fixed[kFixedHeader];
    reader.Read(fixed, sizeof fixed);
    uint32_t headerSize = reader.U32LE();
    uint16_t songLength = reader.U16LE();
    uint16_t restart = reader.U16LE();
    uint16_t channels = reader.U16LE();
    uint16_t patterns = reader.U16LE();
    uint16_t instruments = reader.U16LE();
    reader.U16LE();  // flags: the frequency table is not used
    uint16_t tempo = reader.U16LE();
    uint16_t bpm = reader.U16LE();
    // One test covers the whole group of reads above, before their values are used.
    if (!reader.Ok() || std::memcmp(fixed, kSignature, kSignatureSize) != 0) {
        LogPrintf("* ERROR (corrupted module) header\n");
        if (m_pContext) m_pContext->AddMessage("XM: the file is too short for a module header");
        return 1;
    }
    // The size counts its own four bytes and the eight 16-bit fields after it, 20 in all. A
    // smaller value would wrap the subtraction below.
    if (headerSize < kHeaderFields) {
        LogPrintf("* ERROR (corrupted module) header size %u\n", headerSize);
        if (m_pContext) m_pContext->AddMessage("XM: invalid header size %u", headerSize);
        return 1;
    }
    // The order table fills the rest of the declared header, at most 256 entries.
    uint8_t order[256] = {};
    // A declared size of 276 gives the full 256 entries; with 84 only 64 are read and the others
    // stay 0.
    uint32_t orderBytes = std::min<uint32_t>(headerSize - kHeaderFields, sizeof order);
    if (!reader.Read(order, orderBytes)) {
        if (m_pContext) m_pContext->AddMessage("XM: the file ends inside the order table");
        return 1;
    }

    char title[21];
    std::memcpy(title, fixed + 17, 20);
    title[20] = '\0';
    m_pSong->SetTitle(title);
    m_pSong->SetBpm(bpm);
    m_pSong->SetTempo(tempo);
    // Only the song's track count is limited. ReadPatterns gets the file's own channel count,
    // since the packed cells must be walked with it to stay in step.
    m_pSong->SetNumChannels(std::min<uint32_t>(channels, kMaxTracks));
    m_pSong->SetPatternList(order);
    m_pSong->SetPatternPosLength(std::min<uint32_t>(songLength, 256));
    m_pSong->SetPatternPosRestart(restart);

    // The size is counted from byte 60, where its field stands, so this also passes over header
    // bytes beyond the order table.
    if (!reader.SeekTo(int64_t(kFixedHeader) + headerSize)) {
        if (m_pContext) m_pContext->AddMessage("XM: the file ends inside the module header");
        return 1;
    }
    DroppedEffects dropped = {};
    const bool patternsRead = ReadPatterns(reader, patterns, channels, dropped);
    // Reported before the result is looked at, so the message also appears when a later pattern is
    // refused.
    ReportDroppedEffects(dropped, m_pContext);
    if (!patternsRead) return 1;
    // A file cut short among the patterns has no instruments left to read.
    if (reader.Ok()) ReadInstruments(reader, instruments);
    return 0;
}

// An unknown packing type or too many rows gives false and fails the load. A stream that ends
// early gives true, and the patterns so far stay in the song.
bool XmImporter::ReadPatterns(ByteReader& reader, uint32_t count, uint32_t channels, DroppedEffects& dropped) {
    if (count > kMaxPatterns && m_pContext) {
        m_pContext->AddMessage("XM: only the first %u of %u patterns were loaded", kMaxPatterns, count);
    }
    for (uint32_t p = 0; p < count; ++p) {
        int64_t start = reader.Pos();
        uint32_t headerLength = reader.U32LE();
        uint8_t packing = reader.U8();
        uint16_t rows = reader.U16LE();
        uint16_t packedSize = reader.U16LE();
        if (!reader.Ok()) {
            if (m_pContext) m_pContext->AddMessage("XM: the file ends at pattern %u of %u", p, count);
            return true;  // keeps the patterns read so far
        }
        if (packing != 0) {
            LogPrintf("* ERROR (corrupted module) pattern(%i) invalid packed type\n", int(p));
            if (m_pContext) m_pContext->AddMessage("XM: pattern %u has an unknown packing type %u", p, packing);
            return false;
        }
        if (rows > kMaxRows) {
            LogPrintf("* ERROR (corrupted module) pattern(%i) invalid lenght\n", int(p));
            if (m_pContext) m_pContext->AddMessage("XM: pattern %u has %u rows (at most 256)", p, rows);
            return false;
        }
        // A header shorter than the fields just read never moves the reader back.
        int64_t dataStart = start + std::max<uint32_t>(headerLength, kPatternHeader);
        reader.SeekTo(dataStart);
        std::vector<uint8_t> packed(packedSize);
        size_t got = reader.ReadUpTo(packed.data(), packed.size());
        packed.resize(got);
        // Patterns past the limit are read and discarded so that the reader still arrives at the
        // first instrument.
        if (p >= kMaxPatterns) continue;

        Pattern* pattern = new Pattern();
        // A pattern of 0 rows becomes one of 64 rows, and its packed bytes are not decoded.
        pattern->SetNumRows(rows == 0 ? 64 : rows);
        if (packedSize != 0 && rows != 0) {
            PackedCells cells(std::move(packed));
            // Cells come row by row, channel by channel. When the data end early, the remaining
            // cells are left as they were created.
            for (uint32_t r = 0; r < rows && !cells.AtEnd(); ++r) {
                for (uint32_t c = 0; c < channels && !cells.AtEnd(); ++c) {
                    // Channels past the 64 tracks are decoded and dropped.
                    DecodeCell(cells, pattern->GetCell(int(c), int(r)), dropped);
                }
            }
        }
        // Added before the test below, so the rows decoded from a cut-short pattern are kept.
        m_pSong->AddPattern(pattern);
        if (got < packedSize) {
            if (m_pContext) m_pContext->AddMessage("XM: the file ends inside pattern %u", p);
            return true;
        }
    }
    return true;
}

void XmImporter::ReadInstruments(ByteReader& reader, uint32_t count) {
    if (count > kMaxInstruments && m_pContext) {
        m_pContext->AddMessage("XM: only the first %u of %u instruments were loaded", kMaxInstruments, count);
    }
    uint32_t keep = std::min(count, kMaxInstruments);
    for (uint32_t i = 0; i < keep; ++i) {
        int64_t start = reader.Pos();
        uint32_t headerSize = reader.U32LE();
        char name[23];
        reader.Text(name, sizeof name, 22);
        reader.U8();  // type
        uint16_t samples = reader.U16LE();
        if (!reader.Ok()) {
            if (m_pContext) m_pContext->AddMessage("XM: the file ends at instrument %u of %u", i + 1, count);
            return;
        }
        Instrument* ins = new Instrument();
        ins->SetName(name);
        char what[48];
        std::snprintf(what, sizeof what, "XM instrument %u", i + 1);
        bool complete = true;
        if (samples == 0) {
            // Without samples the next instrument starts at the declared size, but never before
            // the end of the 29 bytes just read.
            reader.SeekTo(start + std::max<uint32_t>(headerSize, kInstrumentHeader));
        } else {
            reader.U32LE();  // sample header size: always 40 bytes
            complete = XmInstrumentReader::ReadBody(reader, ins);
            if (complete) {
                // The sample headers start at the declared size, not where the body ended: with
                // 263, the 22 bytes after the first 241 are skipped.
                reader.SeekTo(start + std::max<uint32_t>(headerSize, kInstrumentWithSamples));
                complete = XmInstrumentReader::ReadSamples(reader, ins, samples, m_pContext, what);
            }
        }
        // An incomplete instrument is added too, keeping its place and name; the loop then stops
        // because the data have run out.
        m_pSong->AddInstrument(ins);
        if (!complete) {
            if (m_pContext) m_pContext->AddMessage("%s: the file ends inside its header", what);
            return;
        }
    }
}
