#pragma once
// What the render shows the other threads of its last block: the blocks the
// displays and scripts draw and meter (track and virtual channels, output
// buses, effect inputs, sub-groups), the sub-groups fed in the last piece and
// where the voices of the track channels play. The render publishes them at
// the end of every block (SndEngine::PublishBlock); any thread reads them
// without a lock and without a data race.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Relaxed.h"
#include "engine/core/ShownBlock.h"
#include "engine/mixer/SndEngine.h"

class SampleBlock;

// The displays and scripts pick a block's frames at positions counted in
// frames of the reference rate: of a track channel none past the first
// kShownTrackReferenceFrames (the scripts' taps, the scopes, the mixer's
// strips), of the other blocks none past the first kShownReferenceFrames
// (the visual feed).
constexpr int32_t kShownReferenceRate = 44100;
constexpr uint32_t kShownReferenceFrames = 512;
constexpr uint32_t kShownTrackReferenceFrames = 256;

// The frames of a block published at rate for reference frames read: those
// they reach, with two to spare for the rounding of the readers' positions,
// at most the whole block. Frames past them keep what they showed.
uint32_t ShownFrames(int32_t rate, uint32_t referenceFrames = kShownReferenceFrames);

// A voice's play position: its sample's block and its position in the block's
// values; both null while the voice is idle.
struct ShownVoice {
    const SampleBlock* block = nullptr;
    const float* pos = nullptr;
};

class ShownRender {
public:
    ShownRender();
    ShownRender(const ShownRender&) = delete;
    ShownRender& operator=(const ShownRender&) = delete;

    // The last blocks; null outside their arrays.
    const ShownBlock* TrackChannel(int i) const { return Block(kTrackBase, kMaxTrackChannels, i); }
    const ShownBlock* VirtualChannel(int i) const { return Block(kVirtualBase, kMaxVirtualChannels, i); }
    const ShownBlock* OutputBus(int b) const { return Block(kBusBase, kOutputBuses, b); }
    // Effect slot e's send buffer after its processing.
    const ShownBlock* EffectInput(int e) const { return Block(kEffectBase, kEffectSlots, e); }
    const ShownBlock* SubGroup(int g) const { return Block(kSubGroupBase, kSubGroups, g); }
    // The sub-groups (bit g for group g) fed in the last block's last piece.
    uint32_t ActiveSubGroups() const { return m_activeSubGroups; }
    // Voice k of track channel i; idle outside the arrays.
    ShownVoice Voice(int i, int k) const;

    // --- render thread: what a block leaves, count values from frame 0 ---
    void PublishTrackChannel(int i, const float* values, size_t count) {
        Publish(kTrackBase, kMaxTrackChannels, i, values, count);
    }
    void PublishVirtualChannel(int i, const float* values, size_t count) {
        Publish(kVirtualBase, kMaxVirtualChannels, i, values, count);
    }
    void PublishEffectInput(int e, const float* values, size_t count) {
        Publish(kEffectBase, kEffectSlots, e, values, count);
    }
    void PublishSubGroup(int g, const float* values, size_t count) {
        Publish(kSubGroupBase, kSubGroups, g, values, count);
    }
    void PublishBus(int b, const float* values, size_t count);
    // Output bus b shows a silent block (written once: a bus that stays silent
    // is not written again).
    void ClearBus(int b);
    void SetActiveSubGroups(uint32_t groups) { m_activeSubGroups = groups; }
    void SetVoice(int i, int k, const SampleBlock* block, const float* pos) {
        if (i < 0 || i >= kMaxTrackChannels || k < 0 || k >= kMaxVoices) return;
        m_voices[i][k].block = block;
        m_voices[i][k].pos = pos;
    }

private:
    static constexpr int kTrackBase = 0;
    static constexpr int kVirtualBase = kTrackBase + kMaxTrackChannels;
    static constexpr int kBusBase = kVirtualBase + kMaxVirtualChannels;
    static constexpr int kEffectBase = kBusBase + kOutputBuses;
    static constexpr int kSubGroupBase = kEffectBase + kEffectSlots;
    static constexpr int kBlocks = kSubGroupBase + kSubGroups;

    const ShownBlock* Block(int base, int count, int i) const {
        return i >= 0 && i < count ? &m_blocks[size_t(base + i)] : nullptr;
    }
    void Publish(int base, int count, int i, const float* values, size_t n) {
        if (i >= 0 && i < count) m_blocks[size_t(base + i)].Publish(values, n);
    }

    struct VoiceSlot {
        Relaxed<const SampleBlock*> block = nullptr;
        Relaxed<const float*> pos = nullptr;
    };

    std::unique_ptr<ShownBlock[]> m_blocks;
    Relaxed<uint32_t> m_activeSubGroups = 0;
    VoiceSlot m_voices[kMaxTrackChannels][kMaxVoices];
    uint8_t m_busSilent[kOutputBuses];   // render thread: the bus shows zeros
};
