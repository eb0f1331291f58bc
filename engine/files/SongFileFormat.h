#pragma once
// Chunk ids, versions and magics of the native song file (".ovm") and the
// instrument file (".ovi"). A chunk id is kind << 16 | version; records inside a
// pattern use kind << 8 | version in 16 bits.
#include <cstdint>

namespace songfile {

constexpr uint32_t ChunkId(uint32_t kind, uint32_t version) { return kind << 16 | version; }
constexpr uint32_t KindOf(uint32_t id) { return id >> 16; }
constexpr uint32_t VersionOf(uint32_t id) { return id & 0xFFFF; }

constexpr uint32_t kKindHeader = 0xFFFE;
constexpr uint32_t kKindEnd = 0xFFFF;
constexpr uint32_t kIdHeader = ChunkId(kKindHeader, 1);
constexpr uint32_t kIdEnd = ChunkId(kKindEnd, 1);
constexpr char kMagic[5] = {'D', 'A', 'R', 'E', '3'};
constexpr uint32_t kHeaderLength = 9;
constexpr uint32_t kFormatVersion = 7600;
constexpr uint32_t kNewestReadableFormat = 9472;

// Top level.
constexpr uint32_t kKindInfo = 1;
constexpr uint32_t kKindPatterns = 2;
constexpr uint32_t kKindInstruments = 3;
constexpr uint32_t kKindMultiFx = 4;
constexpr uint32_t kKindMixer = 5;
constexpr uint32_t kKindSynths = 6;
constexpr uint32_t kInfoVersion = 3;
constexpr uint32_t kMixerVersion = 2;

// Inside Patterns, Instruments, MultiFX and Synths: one record kind each.
constexpr uint32_t kKindListItem = 1;
constexpr uint32_t kInstrumentVersion = 6;
constexpr uint32_t kInstrumentFileVersion = 5;
constexpr uint32_t kEffectVersion = 2;

// Inside a pattern.
constexpr uint16_t kSmallIdTrack = 0x0101;
constexpr uint16_t kSmallKindEnd = 0xFF;
constexpr uint16_t kSmallIdEnd = 0xFF01;

// Inside instrument data.
constexpr uint32_t kKindSample = 1;
constexpr uint32_t kKindEnvelope = 2;
constexpr uint32_t kKindInstrumentSynth = 3;
constexpr uint32_t kEnvelopeVersion = 3;

// Inside a sample: the version is the data format.
constexpr uint32_t kKindSampleData = 1;
constexpr uint32_t kDataFloat = 1;
constexpr uint32_t kDataInt16 = 2;
constexpr uint32_t kDataInt8 = 3;
constexpr uint32_t kDataOgg = 4;

// An optional tail of a plug-in record (effect, synth, instrument synth) after
// its last field, a chunk of its own. Readers that do not know it skip it with
// the rest of the record, so files without it read as before. Body: u8 flags.
constexpr uint32_t kKindPluginMark = 0xFFFD;
constexpr uint32_t kIdPluginMark = ChunkId(kKindPluginMark, 1);
constexpr uint32_t kPluginMarkLength = 1;
constexpr uint8_t kPluginMarkFaulted = 1;  // the plug-in faulted: the reader leaves it unloaded

// Instrument file magics.
constexpr char kInstrumentMagicV1[4] = {'O', 'V', 'L', 'I'};
constexpr char kInstrumentMagicV3[9] = {'X', 'O', 'V', 'L', 'I', '0', '0', '0', '3'};
constexpr char kInstrumentMagicV5[9] = {'X', 'O', 'V', 'L', 'I', '0', '0', '0', '5'};

// Rate written into Ogg streams, whatever the sample's tuning.
constexpr uint32_t kOggRate = 44100;

}  // namespace songfile
