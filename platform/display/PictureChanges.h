#pragma once
// What a present has to show: the bands of rows in which a picture differs
// from the copy kept of the picture shown last. Comparing against that copy
// is exact (a changed pixel is always found) and costs one read of both
// pictures; the copy then takes the changed rows.
#include <cstdint>
#include <vector>

namespace plat {

// Rows first .. end - 1 of a picture.
struct RowBand {
    int32_t first = 0;
    int32_t end = 0;
};

class PictureChanges {
public:
    static constexpr int kMaxBands = 16;
    // Unchanged rows between two changed ones up to this many are shown with
    // them: one band is cheaper to show than two close ones.
    static constexpr int kJoinGap = 8;

    // Compares the picture (rows of rowBytes bytes, pitch bytes apart) with
    // the kept copy and returns how many bands of changed rows it holds, in
    // bands[] from the top; 0 when nothing changed. After Forget, or for a
    // picture of another size, every row counts as changed.
    int Take(const uint8_t* pixels, int32_t pitch, int32_t rowBytes, int32_t rows, RowBand bands[kMaxBands]);
    // The next Take reports the whole picture (the window lost what it showed).
    void Forget() { m_known = false; }

private:
    std::vector<uint8_t> m_copy;
    int32_t m_rowBytes = 0;
    int32_t m_rows = 0;
    bool m_known = false;
};

}  // namespace plat
