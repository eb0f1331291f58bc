#pragma once
// The rows an offline render has started, each with the state that decides the
// rows after it: the order position, the row, and every pattern loop in
// progress. A row started again in the same state means the song loops without end.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class RowVisits {
public:
    // Forgets every row.
    void Clear();
    // Records the row about to start; true when it was started before in the same
    // state. loopCount and loopStart hold one entry a pattern track; a track whose
    // count is -1 and start 0 runs no loop.
    bool Visit(int32_t listPos, int32_t row, const int32_t* loopCount, const uint8_t* loopStart);

private:
    // Rows met with no loop in progress, one bit per order position and row.
    std::vector<uint64_t> m_plain;
    // Every other state, as bytes: position and row (16 bits each), then each
    // track in a loop: its number, count (16 bits) and start.
    std::unordered_set<std::string> m_looped;
};
