/*
 * Fills an instrument from the layout that XM and XI files share. ReadBody must run first, as it
 * consumes the key map, envelopes and fade-out that come ahead of the samples, and the caller
 * places the reader at the first sample header before ReadSamples. That method takes in all
 * headers, then decodes each kept sample through ReadDeltaData and fits its loop to the decoded
 * length with StoreLoop. Values are floats on the 16-bit scale for both sample widths.
 */
#include "engine/import/XmInstrumentReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/import/ByteReader.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/import/Importers.h"

namespace XmInstrumentReader {
namespace {

constexpr int kEnvPoints = 12;

// One envelope's raw fields. The file mixes the volume and panning fields, so both sets are
// gathered before either is stored.
struct EnvelopeFields {
    uint16_t points[kEnvPoints][2];
    uint8_t count, sustain, loopStart, loopEnd, type;
};

// Bit 0 of the type enables the envelope, bit 1 its sustain and bit 2 its loop: type 3 is enabled
// with sustain and no loop. The count is held to 12 because points has no more entries.
void StoreEnvelope(Envelope& env, const EnvelopeFields& f) {
    int count = std::min<int>(f.count, kEnvPoints);
    env.SetEnabled((f.type & 1) != 0);
    env.SetNumPoints(uint8_t(count));
    for (int i = 0; i < count; ++i) env.SetPoint(i, f.points[i][0], f.points[i][1]);
    env.SetSustainOn((f.type & 2) != 0);
    env.SetSustainPoint(f.sustain);
    env.SetLoopOn((f.type & 4) != 0);
    env.SetLoopStart(f.loopStart);
    env.SetLoopEnd(f.loopEnd);
}

// Length and loop fields are in bytes, for 16-bit samples too.
struct SampleHeader {
    uint32_t length, loopStart, loopLength;
    uint8_t volume;
    int8_t fineTune;
    uint8_t type;
    uint8_t panning;
    int8_t relNote;
    char name[23];
};

// Decodes the delta-coded values of one sample, reading no more than the
// file holds; returns the values actually present.
std::vector<float> ReadDeltaData(ByteReader& reader, uint32_t byteLength, bool is16) {
    // Bounded by what the file still holds, so a huge declared length cannot cause a huge
    // reservation.
    uint64_t available = std::min<uint64_t>(byteLength, uint64_t(reader.Remaining()));
    uint64_t valueCount = is16 ? available / 2 : available;
    std::vector<float> values;
    values.reserve(size_t(valueCount));
    // The even block size keeps the two bytes of a 16-bit value in the same block.
    std::vector<uint8_t> blockBuf(65536);
    uint8_t* block = blockBuf.data();
    uint64_t bytesLeft = is16 ? valueCount * 2 : valueCount;
    uint8_t sum8 = 0;
    uint16_t sum16 = 0;
    uint64_t readBytes = 0;
    while (bytesLeft > 0) {
        size_t n = size_t(std::min<uint64_t>(bytesLeft, blockBuf.size()));
        size_t got = reader.ReadUpTo(block, n);
        readBytes += got;
        // A lone last byte is no value. It is already counted in readBytes, so the skip at the end
        // does not pass over it twice.
        if (is16) got &= ~size_t(1);
        if (got == 0) break;
        if (is16) {
            for (size_t i = 0; i < got; i += 2) {
                // Each stored value is the difference from the one before, and the sum must wrap
                // at 16 bits: 0x7FFF plus 2 is 0x8001, read as -32767.
                sum16 = uint16_t(sum16 + uint16_t(block[i] | (block[i + 1] << 8)));
                values.push_back(float(int16_t(sum16)));
            }
        } else {
            for (size_t i = 0; i < got; ++i) {
                sum8 = uint8_t(sum8 + block[i]);
                // Scaled to the 16-bit range: bytes 10 and 250 sum to 10 and, after wrapping, 4,
                // giving 2560 and 1024.
                values.push_back(float(int8_t(sum8)) * 256.0f);
            }
        }
        if (got < n) break;
        bytesLeft -= got;
    }
    // Whatever is left of the declared length (an odd byte of 16-bit data,
    // or what the file no longer holds) is stepped over.
    if (byteLength > readBytes) reader.Skip(std::min<uint64_t>(byteLength - readBytes, uint64_t(reader.Remaining())));
    return values;
}

// Converts the loop from bytes to values and clips it to the decoded length. In a 16-bit sample,
// start 100 and length 50 become 50..75, or 50..60 if only 60 values were decoded. The sum is
// 64-bit so that large fields do not wrap.
void StoreLoop(Sample* sample, const SampleHeader& h, uint32_t length, bool is16) {
    uint64_t start = h.loopStart;
    uint64_t end = uint64_t(h.loopStart) + h.loopLength;
    if (is16) {
        start /= 2;
        end /= 2;
    }
    end = std::min<uint64_t>(end, length);
    start = std::min(start, end);
    sample->SetLoopStart(uint32_t(start));
    sample->SetLoopEnd(uint32_t(end));
    int kind = h.type & 3;
    if (kind == 3) return;  // keeps the sample's default
    // A loop of no length cannot be played: it is no loop.
    sample->SetLoopType(uint8_t(end > start ? kind : 0));
}

}  // namespace

bool ReadBody(ByteReader& reader, Instrument* instrument) {
    uint8_t keyMap[96];
    reader.Read(keyMap, sizeof keyMap);
    EnvelopeFields vol{}, pan{};
    for (auto& p : vol.points) {
        p[0] = reader.U16LE();
        p[1] = reader.U16LE();
    }
    for (auto& p : pan.points) {
        p[0] = reader.U16LE();
        p[1] = reader.U16LE();
    }
    vol.count = reader.U8();
    pan.count = reader.U8();
    vol.sustain = reader.U8();
    vol.loopStart = reader.U8();
    vol.loopEnd = reader.U8();
    pan.sustain = reader.U8();
    pan.loopStart = reader.U8();
    pan.loopEnd = reader.U8();
    vol.type = reader.U8();
    pan.type = reader.U8();
    uint8_t vibrato[4];
    reader.Read(vibrato, sizeof vibrato);
    uint16_t fadeOut = reader.U16LE();
    // Nothing is stored until the whole block of 96 + 96 + 10 + 4 + 2 = 208 bytes is in, so a
    // failed read changes nothing in the instrument.
    if (!reader.Ok()) return false;

    StoreEnvelope(instrument->m_envelopes[0][0], vol);
    StoreEnvelope(instrument->m_envelopes[1][0], pan);
    instrument->SetFadeOut(fadeOut);
    for (int note = 0; note < 96; ++note) instrument->SetZone(note, keyMap[note], 0, 127);
    return true;
}

// Works in two passes because the headers of all samples come before the first sample's data. A
// cut-short header returns before a sample is added.
bool ReadSamples(ByteReader& reader, Instrument* instrument, uint32_t count, LoadContext* context,
                 const char* what) {
    SampleHeader kept[kMaxSamples];
    uint32_t keptCount = std::min(count, kMaxSamples);
    // 64 bits wide, since it sums many 32-bit lengths.
    uint64_t droppedBytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        SampleHeader h{};
        h.length = reader.U32LE();
        h.loopStart = reader.U32LE();
        h.loopLength = reader.U32LE();
        h.volume = reader.U8();
        h.fineTune = reader.I8();
        h.type = reader.U8();
        h.panning = reader.U8();
        h.relNote = reader.I8();
        reader.U8();
        reader.Text(h.name, sizeof h.name, 22);
        if (!reader.Ok()) {
            LogPrintf("\t- sample header %u cut short\n", i);
            return false;
        }
        if (i < keptCount) {
            kept[i] = h;
        } else {
            droppedBytes += h.length;
        }
    }
    if (count > kMaxSamples && context) {
        context->AddMessage("%s: only the first %u of its %u samples were loaded", what, kMaxSamples, count);
    }

    bool cutShort = false;
    for (uint32_t i = 0; i < keptCount; ++i) {
        const SampleHeader& h = kept[i];
        bool is16 = (h.type & 0x10) != 0;
        Sample* sample = new Sample();
        sample->SetName(h.name);
        sample->SetRelativeNote(h.relNote);
        sample->SetFineTune(h.fineTune);
        // Volume 0..64 becomes 0..128; larger values count as 64.
        sample->SetVolume(uint8_t(std::min<uint8_t>(h.volume, 64) * 2));
        sample->SetPanning(h.panning);
        uint32_t length = 0;
        // An empty sample gets no data but is still added, so the samples after it keep their
        // numbers.
        if (h.length != 0) {
            // Counted in whole values: 7 bytes of 16-bit data want 3, so an odd byte is not
            // reported as cut short.
            uint64_t wanted = is16 ? h.length / 2 : h.length;
            std::vector<float> values = ReadDeltaData(reader, h.length, is16);
            if (values.size() < wanted) cutShort = true;
            length = uint32_t(values.size());
            if (length > 0) sample->SetData(values.data(), length, 1, false);
            sample->SetBits(is16 ? 16 : 8);
        }
        StoreLoop(sample, h, length, is16);
        instrument->AddSample(sample);
    }
    if (cutShort && context) context->AddMessage("%s: sample data cut short by the end of the file", what);
    // Data of the samples that were not kept.
    reader.Skip(std::min<uint64_t>(droppedBytes, uint64_t(reader.Remaining())));
    return true;
}

}  // namespace XmInstrumentReader
