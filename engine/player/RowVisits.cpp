/*
 * Answers whether a row has already started in the same state, testing and recording in a single
 * call, so it must be asked once for each row start.
 */
#include "engine/player/RowVisits.h"

#include "engine/model/Pattern.h"
#include "engine/model/Song.h"

namespace {

constexpr int kBitsPerWord = 64;
constexpr size_t kPlainBits = size_t(kOrderListSize) * size_t(kPatternMaxRows);

}  // namespace

void RowVisits::Clear() {
    m_plain.assign(kPlainBits / kBitsPerWord, 0);
    m_looped.clear();
}

bool RowVisits::Visit(int32_t listPos, int32_t row, const int32_t* loopCount, const uint8_t* loopStart) {
    // Most rows have no loop in progress at all: one pass without branches finds that.
    uint32_t looping = 0;
    // A count of -1 plus 1 is 0, so the OR stays 0 when each track has count -1 and start 0; a
    // count of 0 already marks a loop.
    for (int t = 0; t < kPatternTracks; ++t) looping |= uint32_t(loopCount[t] + 1) | loopStart[t];
    if (looping == 0 && listPos >= 0 && listPos < kOrderListSize && row >= 0 && row < kPatternMaxRows) {
        if (m_plain.empty()) m_plain.assign(kPlainBits / kBitsPerWord, 0);
        const size_t bit = size_t(listPos) * size_t(kPatternMaxRows) + size_t(row);
        uint64_t& word = m_plain[bit / kBitsPerWord];
        const uint64_t mask = uint64_t(1) << (bit % kBitsPerWord);
        const bool seen = (word & mask) != 0;
        word |= mask;
        return seen;
    }
    std::string state;
    auto put16 = [&state](uint32_t v) {
        state.push_back(char(v & 0xFF));
        state.push_back(char((v >> 8) & 0xFF));
    };
    put16(uint32_t(listPos));
    put16(uint32_t(row));
    for (int t = 0; t < kPatternTracks; ++t) {
        if (loopCount[t] == -1 && loopStart[t] == 0) continue;
        // The track number goes in because idle tracks are skipped: the same count and start on
        // tracks 1 and 2 must give different keys.
        state.push_back(char(t));
        put16(uint32_t(loopCount[t]));
        state.push_back(char(loopStart[t]));
    }
    // insert reports false when the key was already in the set, which is the revisit.
    return !m_looped.insert(std::move(state)).second;
}
