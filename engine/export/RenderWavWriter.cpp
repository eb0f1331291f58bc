/*
 * Converts blocks of float stereo to PCM bytes and gathers them in a buffer that reaches the file
 * in large pieces. Open writes a header with zero sizes, WriteFrames converts, queues and counts,
 * and Close flushes, seeks back to fill in the sizes and finishes the file. A failed write sets a
 * flag that turns away later frames and makes Close report failure.
 */
#include "engine/export/RenderWavWriter.h"

#include "engine/core/FileStream.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>
#include <immintrin.h>

#include "engine/core/SimdLevel.h"

namespace {

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// The value limited to the 16-bit range, then truncated toward zero.
float Limit(float v) {
    // Clamping would let a NaN through to the integer conversion, where the result is undefined.
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, -32768.0f, 32767.0f);
}

// Write16 sixteen values at a time: the same masks, limits and truncation in
// wider vectors; the packing works within 128-bit halves, so the middle two
// quarters of the result change places before the store.
__attribute__((target("avx2"), always_inline)) inline __m256i Limited8(const float* v) {
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 infinity = _mm256_castsi256_ps(_mm256_set1_epi32(0x7F800000));
    __m256 x = _mm256_loadu_ps(v);
    x = _mm256_and_ps(x, _mm256_cmp_ps(_mm256_and_ps(x, magnitude), infinity, _CMP_LT_OQ));
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-32768.0f)), _mm256_set1_ps(32767.0f)));
}

__attribute__((target("avx2"))) size_t Write16Avx2(uint8_t* out, const float* values, size_t n) {
    size_t i = 0;
    // Takes whole groups of 16 and returns how many values it wrote, so that Write16 can go on
    // from there. Of 45 values it handles 32, the 128-bit loop 8 and the scalar loop the last 5.
    for (; i + 16 <= n; i += 16) {
        const __m256i packed = _mm256_packs_epi32(Limited8(values + i), Limited8(values + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i),
                            _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return i;
}

// 16-bit little-endian values of n floats, each limited and truncated as Limit
// says: a value that is not finite becomes 0.
void Write16(uint8_t* out, const float* values, size_t n) {
    size_t i = UseAvx2() ? Write16Avx2(out, values, n) : 0;
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 infinity = _mm_castsi128_ps(_mm_set1_epi32(0x7F800000));
    // The limits must come before the conversion: a float beyond the integer range converts to the
    // most negative integer, which would turn a huge positive peak into -32768.
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    auto limited = [&](const float* v) {
        __m128 x = _mm_loadu_ps(v);
        // Not finite (NaN or infinite): the magnitude is not below infinity.
        x = _mm_and_ps(x, _mm_cmplt_ps(_mm_and_ps(x, magnitude), infinity));
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(x, low), high));
    };
    for (; i + 8 <= n; i += 8) {
        const __m128i packed = _mm_packs_epi32(limited(values + i), limited(values + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), packed);
    }
#endif
    for (; i < n; ++i) Put16(out + 2 * i, uint32_t(uint16_t(int16_t(int32_t(Limit(values[i]))))));
}

}  // namespace

bool RenderWavWriter::Open(const std::string& path, uint32_t rate, uint32_t bits) {
    // Ends a file still open from an earlier call; its result is not passed on.
    Close();
    if (bits != 8 && bits != 16 && bits != 32) return false;
    m_stream = m_file.Open(path.c_str());
    if (!m_stream) return false;
    m_rate = rate;
    m_bits = bits;
    m_dataSize = 0;
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 for a file without data.
    m_riffSize = 36;
    m_full = false;
    m_failed = false;
    m_pending = 0;
    // Bytes per stereo frame: 4 at 16 bits, which makes 176400 bytes a second at a rate of 44100.
    const uint32_t align = bits / 8 * 2;
    uint8_t h[44] = {};
    std::copy_n("RIFF", 4, h);
    Put32(h + 4, 0);
    std::copy_n("WAVEfmt ", 8, h + 8);
    Put32(h + 16, m_formatSize);
    Put16(h + 20, 1);
    Put16(h + 22, 2);
    Put32(h + 24, rate);
    Put32(h + 28, align * rate);
    Put16(h + 32, align);
    Put16(h + 34, bits);
    std::copy_n("data", 4, h + 36);
    Put32(h + 40, 0);
    m_dataSizeAt = 40;
    // A header that fails to write still leaves the writer open and Open true; Failed and Close
    // tell of it.
    if (m_stream->Write(h, 1, sizeof h) != sizeof h) m_failed = true;
    m_open = true;
    return true;
}

void RenderWavWriter::WriteFrames(const float* stereo, uint32_t frames) {
    // A failed file is not kept: nothing more goes to it.
    if (!m_open || m_failed || !stereo || frames == 0) return;
    const uint32_t bytesPerValue = m_bits / 8;
    uint64_t bytes = uint64_t(frames) * 2 * bytesPerValue;
    // Summed in 64 bits, since a 32-bit sum could wrap and pass the test.
    if (uint64_t(m_dataSize) + bytes > kMaxDataBytes) {
        m_full = true;
        // Only whole frames fit: 10 bytes of room at 16 bits take 2 frames.
        uint64_t room = (kMaxDataBytes - m_dataSize) / (2 * bytesPerValue);
        frames = uint32_t(room);
        bytes = uint64_t(frames) * 2 * bytesPerValue;
        if (frames == 0) return;
    }
    // The buffer starts empty, so the first block also comes through here and sizes it. A block
    // larger than the buffer makes it grow.
    if (m_pending + bytes > m_buffer.size()) {
        FlushPending();
        if (bytes > m_buffer.size()) m_buffer.resize(std::max(size_t(bytes), kWriteChunkBytes));
    }
    uint8_t* p = m_buffer.data() + m_pending;
    const size_t values = size_t(frames) * 2;
    switch (m_bits) {
        case 8:
            // 8-bit WAV data is unsigned around 128: -32768 gives 0, silence 128 and 32767 gives
            // 255.
            for (size_t i = 0; i < values; ++i) *p++ = uint8_t(int32_t(Limit(stereo[i]) / 256.0f) + 128);
            break;
        case 16:
            Write16(p, stereo, values);
            break;
        default:
            for (size_t i = 0; i < values; ++i) {
                // v x 65536 fits a 32-bit integer: |v| <= 32768.
                double w = std::clamp(std::trunc(double(Limit(stereo[i])) * 65536.0), -2147483648.0, 2147483647.0);
                Put32(p, uint32_t(int32_t(w)));
                p += 4;
            }
    }
    m_pending += size_t(bytes);
    // Both sizes include bytes still waiting in the buffer; the limit above keeps them within 32
    // bits.
    m_dataSize += uint32_t(bytes);
    m_riffSize += uint32_t(bytes);
}

void RenderWavWriter::FlushPending() {
    if (m_pending == 0) return;
    if (m_stream->Write(m_buffer.data(), 1, m_pending) != m_pending) m_failed = true;
    // Emptied after a failure too, since a failed file is not kept.
    m_pending = 0;
}

bool RenderWavWriter::Close() {
    // A repeated Close gives the earlier result again.
    if (!m_open) return !m_failed;
    // The pending bytes must go out before the seeks below move the write position.
    FlushPending();
    uint8_t b[4];
    Put32(b, m_dataSize);
    if (m_stream->Seek64(m_dataSizeAt, 0) != 0 || m_stream->Write(b, 1, 4) != 4) m_failed = true;
    Put32(b, m_riffSize);
    if (m_stream->Seek64(4, 0) != 0 || m_stream->Write(b, 1, 4) != 4) m_failed = true;
    if (m_stream->HasWriteError()) m_failed = true;
    if (!m_file.Finish(!m_failed)) m_failed = true;
    m_stream = nullptr;
    m_open = false;
    return !m_failed;
}
