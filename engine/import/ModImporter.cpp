/*
 * Reads a module strictly forward: the whole header first, then the patterns row by row, then the
 * data of the 31 samples, which is the order they have in the file. ReadModule turns each file
 * period into a note number through PeriodToNote and fills the song that the base class made. A
 * short header or an unusable signature fails the load; a file that ends later still loads, with
 * zeros in place of the missing bytes and one message at the end.
 */
#include "engine/import/ModImporter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/import/ByteReader.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"

namespace {

constexpr uint32_t kSignatureOffset = 1080;
constexpr uint32_t kSampleHeaderOffset = 20;
constexpr uint32_t kSampleHeaderSize = 30;
constexpr uint32_t kSongLengthOffset = 950;
constexpr uint32_t kOrderOffset = 952;
constexpr uint32_t kOrderEntries = 128;
constexpr uint32_t kRows = 64;

// Entry i is the period of note i; a period maps to the first entry not above it.
constexpr uint16_t kPeriods[130] = {
    3500, 3500, 3500, 3500, 3500, 3500, 3500, 3500, 3500, 3500, 3500, 3500,
    3424, 3232, 3048, 2880, 2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812,
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960,  906,
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480,  453,
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240,  226,
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,
    107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,   56,
    53,   50,   47,   45,   42,   40,   37,   35,   33,   31,   30,   28,
    // 96..129
};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

}  // namespace

int ModImporter::SignatureChannels(const uint8_t s[4]) {
    if (!std::memcmp(s, "M.K.", 4) || !std::memcmp(s, "M!K!", 4) || !std::memcmp(s, "FLT4", 4)) return 4;
    if (!std::memcmp(s, "OCTA", 4) || !std::memcmp(s, "CD81", 4)) return 8;
    if (!std::memcmp(s, "TDZ", 3) && IsDigit(s[3])) return s[3] - '0';
    if (IsDigit(s[0]) && !std::memcmp(s + 1, "CHN", 3)) return s[0] - '0';
    // Two-digit form: "12CH" gives 1 * 10 + 2 = 12, and the largest count possible is 99.
    if (IsDigit(s[0]) && IsDigit(s[1]) && s[2] == 'C' && s[3] == 'H') return (s[0] - '0') * 10 + (s[1] - '0');
    return -1;
}

uint16_t ModImporter::NotePeriod(int note) { return note >= 0 && note < 130 ? kPeriods[note] : 0; }

// The table falls from 3500 to 28, so the first entry not above the period is the nearest one at
// or below it. A period of 430 passes 453 and stops at 428, entry 48. Period 0 means no note, and
// anything from 3500 up gives note 0.
uint8_t ModImporter::PeriodToNote(uint32_t period) {
    if (period == 0) return 128;
    for (int i = 0; i < 96; ++i) {
        if (kPeriods[i] <= period) return uint8_t(i);
    }
    return 128;  // below the shortest period: past the last note
}

bool ModImporter::Probe(FileStream* stream) {
    ByteReader reader(stream);
    if (!reader.IsValid()) return false;
    uint8_t head[kHeaderSize];
    if (reader.ReadUpTo(head, sizeof head) != sizeof head) return false;
    // A count of 0, as in "0CHN", passes here, but ReadModule refuses it.
    return SignatureChannels(head + kSignatureOffset) >= 0;
}

int ModImporter::ReadModule(ByteReader& reader) {
    uint8_t head[kHeaderSize];
    // Kept apart from the signature test so that the message can tell a short file from an unknown
    // one.
    bool whole = reader.Read(head, sizeof head);
    int channels = whole ? SignatureChannels(head + kSignatureOffset) : -1;
    if (channels <= 0) {
        LogPrintf("\t- format not supported or corrupt file\n");
        if (m_pContext) {
            m_pContext->AddMessage(whole ? "MOD: unknown signature or no channels" : "MOD: the file is too short for a module header");
        }
        return 1;
    }

    char title[21];
    std::memcpy(title, head, 20);
    title[20] = '\0';
    m_pSong->SetTitle(title);
    m_pSong->SetNumChannels(std::min<int>(channels, kMaxTracks));
    m_pSong->SetBpm(125);
    m_pSong->SetTempo(6);

    // The file supplies 128 entries; the other 128 stay 0.
    uint8_t order[256] = {};
    std::memcpy(order, head + kOrderOffset, kOrderEntries);
    m_pSong->SetPatternList(order);
    m_pSong->SetPatternPosLength(std::min<uint32_t>(head[kSongLengthOffset], kOrderEntries));
    m_pSong->SetPatternPosRestart(0);

    // The highest entry of all 128 counts, also past the song length, because the samples start
    // after the last stored pattern and a wrong count would shift them all. A highest entry of 9
    // means 10 patterns.
    uint32_t patterns = 1 + *std::max_element(order, order + kOrderEntries);
    bool cutShort = false;
    // Sized by the file's own channel count, not by the 64 tracks kept: with 99 channels a row is
    // 396 bytes, and all of them must be read to reach the next row.
    std::vector<uint8_t> row(size_t(channels) * 4);
    for (uint32_t p = 0; p < patterns; ++p) {
        Pattern* pattern = new Pattern();
        pattern->SetNumRows(kRows);
        for (uint32_t r = 0; r < kRows; ++r) {
            size_t got = reader.ReadUpTo(row.data(), row.size());
            if (got < row.size()) {
                cutShort = true;
                // Zeroed bytes decode to an empty cell: period 0 becomes note 128, with
                // instrument, effect and parameter 0.
                std::fill(row.begin() + got, row.end(), 0);
            }
            for (int c = 0; c < std::min<int>(channels, kMaxTracks); ++c) {
                const uint8_t* b = &row[size_t(c) * 4];
                PatternCell& cell = *pattern->GetCell(c, int(r));
                // The four bytes 11 AC 2C 28 (hex) give period 0x1AC = 428, note 48; instrument
                // 0x10 + 2 = 18; effect 12 with volume 40, stored as 80.
                cell.note = PeriodToNote(uint32_t(b[0] & 0x0F) << 8 | b[1]);
                cell.instrument = uint8_t((b[0] & 0xF0) + (b[2] >> 4));
                cell.effect = b[2] & 0x0F;
                // Set volume: 0..64 becomes 0..128; larger values are full volume.
                cell.param = cell.effect == 12 ? uint8_t(std::min<uint8_t>(b[3], 64) * 2) : b[3];
            }
        }
        m_pSong->AddPattern(pattern);
    }

    for (uint32_t i = 0; i < kSamples; ++i) {
        const uint8_t* h = head + kSampleHeaderOffset + i * kSampleHeaderSize;
        char name[22];
        std::memcpy(name, h, 21);
        name[21] = '\0';
        // Lengths and loop points are big-endian counts of 16-bit words, so they are doubled to
        // get bytes; each byte is one sample value.
        uint32_t length = uint32_t(Be16(h + 22)) * 2;
        uint8_t fine = h[24] & 0x0F;
        uint8_t volume = h[25];
        uint32_t loopStart = uint32_t(Be16(h + 26)) * 2;
        uint32_t loopLength = uint32_t(Be16(h + 28)) * 2;

        // An instrument is added even when its sample is empty, so the instrument numbers in the
        // cells keep pointing at the right slots.
        Instrument* ins = new Instrument();
        ins->ResetKeyMap();
        ins->SetName(name);
        Sample* sample = new Sample();
        sample->SetVolume(uint8_t(std::min<uint8_t>(volume, 64) * 2));
        // The nibble is a signed value, -8 to 7, moved to the upper half of the byte: 15 becomes
        // 0xF0, which is -16, and 7 becomes 112.
        sample->SetFineTune(int8_t(uint8_t(fine << 4)));
        if (length > 0) {
            std::vector<uint8_t> bytes(length, 0);
            if (reader.ReadUpTo(bytes.data(), length) < length) cutShort = true;
            std::vector<float> values(length);
            // Signed 8-bit values are raised to the 16-bit scale: -128 becomes -32768.
            for (uint32_t k = 0; k < length; ++k) values[k] = float(int8_t(bytes[k])) * 256.0f;
            sample->SetData(values.data(), length, 1, false);
            sample->SetBits(8);
        }
        // Loop points past the sample's end are held at it.
        uint32_t loopEnd = std::min(loopStart + loopLength, length);
        loopStart = std::min(loopStart, loopEnd);
        sample->SetLoopStart(loopStart);
        sample->SetLoopEnd(loopEnd);
        // A loop length of one word, 2 bytes, means no loop. With 300 bytes of data, a loop from
        // 100 with length 400 is held to 100..300 and still loops.
        sample->SetLoopType(loopLength > 2 && loopEnd > loopStart ? 1 : 0);
        ins->AddSample(sample);
        m_pSong->AddInstrument(ins);  // slot i of a fresh song
    }
    if (cutShort && m_pContext) m_pContext->AddMessage("MOD: the file ends early; the missing data were filled with silence");
    return 0;
}
