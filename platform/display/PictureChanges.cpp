/*
 * Finds the changed rows of a picture by comparing each with a kept copy that is updated in the
 * same pass, so a second Take of the same picture returns 0 even if the bands were never shown.
 */
#include "platform/display/PictureChanges.h"

#include <cstring>

namespace plat {

int PictureChanges::Take(const uint8_t* pixels, int32_t pitch, int32_t rowBytes, int32_t rows,
                         RowBand bands[kMaxBands]) {
    if (!pixels || rowBytes <= 0 || rows <= 0) return 0;
    if (!m_known || rowBytes != m_rowBytes || rows != m_rows) {
        m_rowBytes = rowBytes;
        m_rows = rows;
        m_copy.resize(size_t(rowBytes) * size_t(rows));
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(&m_copy[size_t(y) * size_t(rowBytes)], pixels + size_t(y) * size_t(pitch), size_t(rowBytes));
        m_known = true;
        bands[0] = {0, rows};
        return 1;
    }
    int n = 0;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(pitch);
        uint8_t* kept = &m_copy[size_t(y) * size_t(rowBytes)];
        if (std::memcmp(row, kept, size_t(rowBytes)) == 0) continue;
        std::memcpy(kept, row, size_t(rowBytes));
        // With a gap of 8, a band whose end is 5 takes in a change at row 13 (13 - 5 = 8) and then
        // ends at 14; a change at row 14 would start a new band.
        if (n > 0 && y - bands[n - 1].end <= kJoinGap) {
            bands[n - 1].end = y + 1;
        } else if (n < kMaxBands) {
            bands[n++] = {y, y + 1};
        } else {
            bands[n - 1].end = y + 1;  // out of bands: the last one grows
        }
    }
    return n;
}

}  // namespace plat
