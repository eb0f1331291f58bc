// The end of a block for the other threads: what the displays and scripts
// read of it is copied where they read it (ShownRender), from frame 0 up to
// the frames they reach at the output rate (fewer for the track channels,
// which are the most blocks).
#include <algorithm>

#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

void SndEngine::PublishBlock(uint32_t frames) {
    ShownRender& shown = *m_pShown;
    const int32_t rate = m_nSampleRate;
    const size_t values = 2 * size_t(std::min(frames, ShownFrames(rate)));
    const size_t trackValues = 2 * size_t(std::min(frames, ShownFrames(rate, kShownTrackReferenceFrames)));

    // A channel that did not render keeps its last block; one that rendered
    // and fell idle at a later tick of the block shows what it rendered.
    for (int set = 0; set < 2; ++set) {
        const ChannelSet c = Channels(set);
        for (uint64_t bits = m_blockRendered[set]; bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            if (c.track)
                shown.PublishTrackChannel(i, c.Buffer(i), trackValues);
            else
                shown.PublishVirtualChannel(i, c.Buffer(i), values);
        }
        m_blockRendered[set] = 0;
    }

    for (int b = 0; b < kOutputBuses; ++b) {
        if (m_busTouched[b])
            shown.PublishBus(b, m_outBus[b], values);
        else if (m_busCleared[b])
            shown.ClearBus(b);
    }
    for (int e = 0; e < kEffectRoutes; ++e) {
        const MultiFx* fx = m_pEffectSlots[e];
        if (fx && fx->m_bEnabled) shown.PublishEffectInput(e, m_send[e], values);
    }
    // A sub-group no piece fed is left alone, unless the export zeroed it.
    for (int g = 0; g < kSubGroups; ++g)
        if (m_bClearSilent || (m_blockSubGroups & (1u << g))) shown.PublishSubGroup(g, m_subGroup[g], values);
    m_blockSubGroups = 0;
    shown.SetActiveSubGroups(m_subWritten);
    for (int k = 0; m_pSong && k < m_pSong->GetSynthSlotCount(); ++k) {
        if (Synth* synth = m_pSong->GetSynth(m_pSong->GetSynthSlot(k)))
            synth->m_shownOutput.Publish(synth->m_afOutput, values);
    }

    // The channels past both the block's scans and the scan now stayed idle
    // all through the block: their voices did not move.
    const ChannelSet tracks = Channels(0);
    const int voiceEnd = std::max(tracks.count, std::min(m_blockTrackEnd, m_nTrackChannels));
    m_blockTrackEnd = 0;
    for (int i = 0; i < voiceEnd; ++i) {
        const MixChannel* ch = tracks.channels[i];
        for (int k = 0; k < kMaxVoices; ++k) {
            const MixVoice& v = ch->m_voices[k];
            const bool plays = k < ch->m_nVoices && v.m_pPos;
            shown.SetVoice(i, k, plays ? v.GetBlock() : nullptr, plays ? v.m_pPos : nullptr);
        }
    }
}
