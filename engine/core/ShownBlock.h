#pragma once
// The last block of one source of the render (a channel, a bus, an effect's
// input, a synth's output) as the other threads see it: the render copies the
// block's values in at the end of each block, the displays and scripts read
// them while the render works on the next one. A word holds two values (one
// stereo frame, or two frames of a mono block) and is a relaxed atomic, so a
// reader may see values of two blocks but never a torn or racing one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class ShownBlock {
public:
    static constexpr size_t kValues = 4096;   // 2,048 interleaved stereo frames

    // Value i of the block (left and right interleave), 0 outside it.
    float At(size_t i) const {
        if (i >= kValues) return 0.0f;
        const uint64_t word = m_words[i / 2].load(std::memory_order_relaxed);
        float pair[2];
        std::memcpy(pair, &word, sizeof pair);
        return pair[i % 2];
    }

    // Render thread: values [0, count) of values, or zeros for null, become
    // the shown ones (count even, held within the block).
    void Publish(const float* values, size_t count) {
        const size_t words = (count < kValues ? count : kValues) / 2;
        size_t w = 0;
        if (!values) {
            for (; w < words; ++w) m_words[w].store(0, std::memory_order_relaxed);
            return;
        }
        // Four words a step: the stores are plain moves, the loop is what costs.
        for (; w + 4 <= words; w += 4) {
            const float* v = values + 2 * w;
            std::atomic<uint64_t>* out = m_words + w;
            out[0].store(Word(v), std::memory_order_relaxed);
            out[1].store(Word(v + 2), std::memory_order_relaxed);
            out[2].store(Word(v + 4), std::memory_order_relaxed);
            out[3].store(Word(v + 6), std::memory_order_relaxed);
        }
        for (; w < words; ++w) m_words[w].store(Word(values + 2 * w), std::memory_order_relaxed);
    }

private:
    static uint64_t Word(const float* pair) {
        uint64_t word;
        std::memcpy(&word, pair, sizeof word);
        return word;
    }

    std::atomic<uint64_t> m_words[kValues / 2] = {};
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "a word is one plain store");
};
