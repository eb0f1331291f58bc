/*
 * Holds the copies of rendered blocks and voice positions that other threads look at, and limits
 * how much of a block is copied.
 */
#include "engine/mixer/ShownRender.h"

#include <algorithm>

static_assert(ShownBlock::kValues == kRenderBufferValues, "a shown block holds a whole render block");

uint32_t ShownFrames(int32_t rate, uint32_t referenceFrames) {
    // Scales in 64 bits so the product cannot overflow: 512 frames at 48000 reach 557, so 559 are
    // published.
    const uint64_t reached = uint64_t(referenceFrames) * uint64_t(std::max(rate, 0)) / kShownReferenceRate;
    return uint32_t(std::min<uint64_t>(reached + 2, kRenderMaxFrames));
}

ShownRender::ShownRender() : m_blocks(new ShownBlock[kBlocks]) {
    std::fill(std::begin(m_busSilent), std::end(m_busSilent), uint8_t(1));   // blocks start as zeros
}

ShownVoice ShownRender::Voice(int i, int k) const {
    if (i < 0 || i >= kMaxTrackChannels || k < 0 || k >= kMaxVoices) return {};
    const VoiceSlot& v = m_voices[i][k];
    return {v.block, v.pos};
}

void ShownRender::PublishBus(int b, const float* values, size_t count) {
    if (b < 0 || b >= kOutputBuses) return;
    m_blocks[size_t(kBusBase + b)].Publish(values, count);
    m_busSilent[b] = 0;
}

void ShownRender::ClearBus(int b) {
    // The flag makes repeated clears cheap; PublishBus lowers it again.
    if (b < 0 || b >= kOutputBuses || m_busSilent[b]) return;
    m_blocks[size_t(kBusBase + b)].Publish(nullptr, ShownBlock::kValues);
    m_busSilent[b] = 1;
}
