#pragma once
// The instrument part of the XM layout, shared by the XM module importer and
// the XI instrument importer: the block from the key map to the fade-out,
// then the 40-byte sample headers and the delta-coded sample data.
#include <cstdint>

class ByteReader;
class Instrument;
struct LoadContext;

namespace XmInstrumentReader {

// Size of the block from the key map to the fade-out (after the sample
// header size field of an XM instrument; at offset 66 of an XI file).
constexpr uint32_t kBodySize = 208;
constexpr uint32_t kSampleHeaderSize = 40;
// Samples an instrument keeps; headers past these are read, their data skipped.
constexpr uint32_t kMaxSamples = 16;

// Reads the key map, both envelopes and the fade-out into the instrument.
// False when the block is cut short (the instrument is left as far as read).
bool ReadBody(ByteReader& reader, Instrument* instrument);

// Reads count sample headers and then the data of every sample, adding at
// most kMaxSamples samples to the instrument and skipping the data of the
// rest. Sample data cut short by the end of the file give shorter samples.
// False when the headers themselves are cut short. context may be null.
bool ReadSamples(ByteReader& reader, Instrument* instrument, uint32_t count, LoadContext* context,
                 const char* what);

}  // namespace XmInstrumentReader
