/*
 * Builds XM, MOD and WAV images in memory from plain values, so that a test controls each field it
 * wants to get wrong. For modules a test fills in the structs and calls Build, which walks them in
 * file order and appends to one Bytes buffer. Wave files are put together from chunk bodies, then
 * chunks, then the RIFF wrapper. XM counts and sizes come from the containers unless a declared
 * value replaces them, and nothing checks that a declared value agrees with the stored data.
 */
#pragma once
// Small writers of XM, MOD and WAV files for hand-built test fixtures.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace modwrite {

using rivtest::Bytes;
using ByteVec = std::vector<uint8_t>;

inline Bytes& Append(Bytes& to, const ByteVec& more) { return to.raw(more.data(), more.size()); }

// Delta coding of XM sample data.
inline ByteVec Delta8(const std::vector<int8_t>& values) {
    ByteVec out;
    int8_t last = 0;
    for (int8_t v : values) {
        // The difference is kept modulo 256. For 100 followed by -100 it is -200, stored as 56,
        // and a reader adding in 8 bits gets 156, which is -100 again.
        out.push_back(uint8_t(v - last));
        last = v;
    }
    return out;
}

inline ByteVec Delta16(const std::vector<int16_t>& values) {
    ByteVec out;
    int16_t last = 0;
    for (int16_t v : values) {
        // The difference wraps modulo 65536 and is stored low byte first: 1 followed by 0 gives 01
        // 00 FF FF.
        uint16_t d = uint16_t(v - last);
        out.push_back(uint8_t(d));
        out.push_back(uint8_t(d >> 8));
        last = v;
    }
    return out;
}

struct XmSample {
    uint32_t length = 0;  // bytes; set from data when not given
    // Without this flag Build ignores length. The flag is needed because zero is itself a length
    // that a test may want to declare.
    bool lengthGiven = false;
    uint32_t loopStart = 0, loopLength = 0;
    uint8_t volume = 64;
    int8_t fineTune = 0;
    uint8_t type = 0;
    uint8_t panning = 128;
    int8_t relNote = 0;
    std::string name;
    ByteVec data;  // stored (delta-coded) bytes
};

// An 8- or 16-bit XM sample holding the values.
inline XmSample Sample8(std::vector<int8_t> values) {
    XmSample s;
    s.data = Delta8(values);
    return s;
}

inline XmSample Sample16(std::vector<int16_t> values) {
    XmSample s;
    // Bit 4 of the type marks 16-bit data. The length still counts bytes, so three values make 6.
    s.type = 0x10;
    s.data = Delta16(values);
    return s;
}

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points;
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0, type = 0;
};

struct XmInstrument {
    std::string name;
    uint32_t headerSize = 0;  // 0: 263 with samples, 29 without
    ByteVec headerExtra;      // bytes after the fields (sized to headerSize when 0)
    uint8_t keyMap[96] = {};
    XmEnvelope volume, panning;
    uint16_t fadeOut = 0;
    std::vector<XmSample> samples;
    // This sets the written count and decides between the long and short header, but the entries
    // in samples are written regardless.
    int declaredSamples = -1;  // count written when not -1
};

struct XmPattern {
    uint16_t rows = 64;
    uint8_t packing = 0;
    // Nine bytes cover the length itself, the packing, the rows and the packed size: 4 + 1 + 2 +
    // 2.
    uint32_t headerLength = 9;
    ByteVec packed;
    int packedSize = -1;  // declared size when not -1
};

struct XmModule {
    std::string title = "xm test";
    // The size counts from its own field at offset 60: 20 bytes of fields and 256 order entries.
    uint32_t headerSize = 276;
    uint16_t songLength = 1, restart = 0, channels = 4, tempo = 6, bpm = 125;
    std::vector<uint8_t> order{0};
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    int declaredPatterns = -1, declaredInstruments = -1;

    Bytes Build() const {
        Bytes b;
        b.str("Extended Module: ", 17).str(title, 20).u8(0x1A).str("test writer", 20).u16(0x0104);
        b.u32(headerSize).u16(songLength).u16(restart).u16(channels);
        b.u16(declaredPatterns >= 0 ? uint32_t(declaredPatterns) : uint32_t(patterns.size()));
        b.u16(declaredInstruments >= 0 ? uint32_t(declaredInstruments) : uint32_t(instruments.size()));
        b.u16(1).u16(tempo).u16(bpm);
        // The sum i + 20 is compared because headerSize - 20 would wrap for sizes below 20. The
        // limit of 100000 keeps a huge declared size from producing a huge image.
        for (uint32_t i = 0; i + 20 < headerSize && i < 100000; ++i) b.u8(i < order.size() ? order[i] : 0);
        for (const XmPattern& p : patterns) {
            b.u32(p.headerLength).u8(p.packing).u16(p.rows);
            b.u16(p.packedSize >= 0 ? uint32_t(p.packedSize) : uint32_t(p.packed.size()));
            if (p.headerLength > 9 && p.headerLength < 100000) b.fill(0, p.headerLength - 9);
            Append(b, p.packed);
        }
        for (const XmInstrument& ins : instruments) {
            size_t start = b.size();
            uint32_t count = ins.declaredSamples >= 0 ? uint32_t(ins.declaredSamples) : uint32_t(ins.samples.size());
            // The long header's fields take 241 bytes, and 22 bytes of padding below bring it to
            // 263.
            uint32_t hs = ins.headerSize ? ins.headerSize : (count ? 263 : 29);
            b.u32(hs).str(ins.name, 22).u8(0).u16(count);
            if (count) {
                b.u32(40);
                b.raw(ins.keyMap, 96);
                for (const XmEnvelope* e : {&ins.volume, &ins.panning}) {
                    // Twelve points are written whatever the envelope holds. Further points are
                    // dropped, though the count byte still states them.
                    for (int i = 0; i < 12; ++i) {
                        auto pt = i < int(e->points.size()) ? e->points[i] : std::pair<uint16_t, uint16_t>{0, 0};
                        b.u16(pt.first).u16(pt.second);
                    }
                }
                b.u8(uint32_t(ins.volume.points.size())).u8(uint32_t(ins.panning.points.size()));
                b.u8(ins.volume.sustain).u8(ins.volume.loopStart).u8(ins.volume.loopEnd);
                b.u8(ins.panning.sustain).u8(ins.panning.loopStart).u8(ins.panning.loopEnd);
                b.u8(ins.volume.type).u8(ins.panning.type);
                b.fill(0, 4).u16(ins.fadeOut);
            }
            if (!ins.headerExtra.empty()) {
                // Extra bytes go in as given with no padding after them, so the header can end
                // short of its declared size or run beyond it.
                Append(b, ins.headerExtra);
            } else {
                while (b.size() - start < hs && hs < 100000) b.u8(0);
            }
            // Headers of 40 bytes for the whole instrument come first and the data follow in the
            // same order, as XM lays them out.
            for (const XmSample& s : ins.samples) {
                b.u32(s.lengthGiven ? s.length : uint32_t(s.data.size())).u32(s.loopStart).u32(s.loopLength);
                b.u8(s.volume).u8(uint8_t(s.fineTune)).u8(s.type).u8(s.panning).u8(uint8_t(s.relNote)).u8(0);
                b.str(s.name, 22);
            }
            for (const XmSample& s : ins.samples) Append(b, s.data);
        }
        return b;
    }
};

// Packed XM cells.
inline ByteVec XmFull(uint8_t note, uint8_t ins, uint8_t vol, uint8_t fx, uint8_t param) {
    return {note, ins, vol, fx, param};
}

inline ByteVec XmMasked(uint8_t mask, std::vector<uint8_t> fields) {
    ByteVec out{uint8_t(0x80 | mask)};
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
}

struct ModSample {
    std::string name;
    uint16_t lengthWords = 0;
    uint8_t fineTune = 0, volume = 64;
    uint16_t loopStartWords = 0, loopLengthWords = 1;
    // The header gets lengthWords alone. Data longer than that would shift the samples after it.
    ByteVec data;  // stored bytes (may be shorter than the length)
};

struct ModModule {
    std::string title = "mod test";
    std::string signature = "M.K.";
    int channels = 4;
    uint8_t songLength = 1;
    uint8_t order[128] = {};
    ModSample samples[31];
    std::vector<ByteVec> patterns;  // 64 x channels x 4 bytes each (shorter is padded)

    Bytes Build() const {
        Bytes b;
        b.str(title, 20);
        for (const ModSample& s : samples) {
            b.str(s.name, 22).u16be(s.lengthWords).u8(s.fineTune).u8(s.volume);
            b.u16be(s.loopStartWords).u16be(s.loopLengthWords);
        }
        b.u8(songLength).u8(127).raw(order, 128).str(signature, 4);
        for (const ByteVec& p : patterns) {
            ByteVec full = p;
            // Resizing also cuts a pattern that is too long, so the next one starts where a reader
            // expects it.
            full.resize(size_t(64) * size_t(channels) * 4, 0);
            Append(b, full);
        }
        for (const ModSample& s : samples) Append(b, s.data);
        return b;
    }
};

// Packs one cell in place. Instrument 31, period 428 and effect 0xC with 0x70 become 11 AC FC 70.
// The row must be below 64 and the channel below channels, because growing the pattern makes room
// for no more than that.
inline void ModCell(ByteVec& pattern, int channels, int row, int channel, uint16_t period, uint8_t ins,
                    uint8_t fx, uint8_t param) {
    size_t at = (size_t(row) * size_t(channels) + size_t(channel)) * 4;
    if (pattern.size() < at + 4) pattern.resize(size_t(64) * size_t(channels) * 4, 0);
    pattern[at] = uint8_t((ins & 0xF0) | ((period >> 8) & 0x0F));
    pattern[at + 1] = uint8_t(period);
    pattern[at + 2] = uint8_t(((ins & 0x0F) << 4) | (fx & 0x0F));
    pattern[at + 3] = param;
}

// RIFF chunks.
inline ByteVec RiffChunk(const char* id, const ByteVec& body, int declared = -1) {
    Bytes b;
    b.raw(id, 4).u32(declared >= 0 ? uint32_t(declared) : uint32_t(body.size()));
    Append(b, body);
    // Chunks start at even offsets. The pad byte follows the real body size and isn't counted in
    // the size field.
    if (body.size() & 1) b.u8(0);
    return b.vec();
}

inline ByteVec FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
    Bytes f;
    // Byte rate and frame size are derived: 16-bit stereo at 44100 gives 176400 and 4.
    f.u16(tag).u16(channels).u32(rate).u32(rate * channels * bits / 8).u16(uint16_t(channels * bits / 8)).u16(bits);
    f.fill(0, extra);
    return f.vec();
}

inline ByteVec SmplBody(uint32_t unity, std::vector<std::pair<uint32_t, uint32_t>> loops) {
    Bytes b;
    // The fixed part is nine 32-bit fields, 36 bytes, with the loop count in the eighth. Each loop
    // adds 24 bytes.
    b.u32(0).u32(0).u32(22675).u32(unity).u32(0).u32(0).u32(0).u32(uint32_t(loops.size())).u32(0);
    for (auto& l : loops) b.u32(0).u32(0).u32(l.first).u32(l.second).u32(0).u32(0);
    return b.vec();
}

inline ByteVec Wav(const std::vector<ByteVec>& chunks) {
    Bytes body;
    body.raw("WAVE", 4);
    for (const ByteVec& c : chunks) Append(body, c);
    Bytes b;
    // The size leaves out the 8 bytes of the RIFF header itself.
    b.raw("RIFF", 4).u32(uint32_t(body.size()));
    Append(b, body.vec());
    return b.vec();
}

}  // namespace modwrite
