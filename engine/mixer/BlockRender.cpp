// The block render: pieces cut at sequencer tick boundaries; voices, silence
// gates, EQ and filters, song synths, sub-groups, effect sends and outputs,
// instrument mix buffers and buses; then the master effects, the MIDI flush
// and the scaled, clamped output buses.
#include <cmath>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

#include "engine/core/SimdLevel.h"
#include "engine/drivers/CpuMeter.h"
#include "engine/drivers/MidiOutDevice.h"
#include "engine/mixer/BlockFilter.h"
#include "engine/mixer/EnginePlayer.h"
#include "engine/mixer/SndEngine.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "platform/timer/Timer.h"

namespace {

constexpr float kToUnit = 1.0f / 32768.0f;
constexpr float kFromUnit = 32768.0f;
constexpr float kSynthScale = 65536.0f;
constexpr float kGateLevel = 1.0f;

// CPU-meter slots of the render.
constexpr int32_t kCpuVoices = 1;
constexpr int32_t kCpuFilters = 2;
constexpr int32_t kCpuGates = 3;
constexpr int32_t kCpuBuses = 4;
constexpr int32_t kCpuTickToRender = 6;
constexpr int32_t kCpuSequencer = 7;
constexpr int32_t kCpuEffect = 8;
constexpr int32_t kCpuSend = 32;
constexpr int32_t kCpuEffectOut = 64;
constexpr int32_t kCpuOutput = 96;

#define RIV_AVX2 __attribute__((target("avx2")))

// dst (interleaved stereo) = or += src x (gl, gr), eight values a vector.
template <bool Add>
RIV_AVX2 void MixStereoAvx2(float* __restrict dst, const float* __restrict src, float gl, float gr, size_t values) {
    const __m256 g = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    for (size_t i = 0; i + 8 <= values; i += 8) {
        const __m256 v = _mm256_mul_ps(_mm256_loadu_ps(src + i), g);
        _mm256_storeu_ps(dst + i, Add ? _mm256_add_ps(_mm256_loadu_ps(dst + i), v) : v);
    }
}

// dst += src for n values, eight a vector.
RIV_AVX2 void AddValuesAvx2(float* __restrict dst, const float* __restrict src, size_t values) {
    for (size_t i = 0; i + 8 <= values; i += 8)
        _mm256_storeu_ps(dst + i, _mm256_add_ps(_mm256_loadu_ps(dst + i), _mm256_loadu_ps(src + i)));
}

#undef RIV_AVX2

// dst (interleaved stereo) = or += src x (gl, gr) for n frames. dst and src never
// overlap. Two or four frames a vector; each value gets the same one
// multiplication and addition as in the plain loop, so the sums are the same.
void MixStereo(float* __restrict dst, const float* __restrict src, float gl, float gr, uint32_t n, bool add) {
    size_t i = 0;
    const size_t values = 2 * size_t(n);
    if (UseAvx2()) {
        if (add)
            MixStereoAvx2<true>(dst, src, gl, gr, values);
        else
            MixStereoAvx2<false>(dst, src, gl, gr, values);
        i = values / 8 * 8;
    }
#if defined(__SSE2__)
    const __m128 g = _mm_setr_ps(gl, gr, gl, gr);
    if (add) {
        for (; i + 4 <= values; i += 4)
            _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_mul_ps(_mm_loadu_ps(src + i), g)));
    } else {
        for (; i + 4 <= values; i += 4) _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_loadu_ps(src + i), g));
    }
#endif
    for (; i < values; i += 2) {
        dst[i] = add ? dst[i] + src[i] * gl : src[i] * gl;
        dst[i + 1] = add ? dst[i + 1] + src[i + 1] * gr : src[i + 1] * gr;
    }
}

// dst += src for n values: a mix at unit gains, whose multiplications by 1.0
// would change no value.
void AddValues(float* __restrict dst, const float* __restrict src, size_t values) {
    size_t i = 0;
    if (UseAvx2()) {
        AddValuesAvx2(dst, src, values);
        i = values / 8 * 8;
    }
#if defined(__SSE2__)
    for (; i + 4 <= values; i += 4) _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)));
#endif
    for (; i < values; ++i) dst[i] += src[i];
}

// Adds a signal that is stereo, or one value per frame, to a stereo buffer.
void AddToStereo(float* __restrict dst, const float* __restrict src, bool srcStereo, float gl, float gr, uint32_t n) {
    if (srcStereo) {
        MixStereo(dst, src, gl, gr, n, true);
        return;
    }
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 g = _mm_setr_ps(gl, gr, gl, gr);
    for (; i + 2 <= n; i += 2) {
        const __m128 pair = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)));
        const __m128 twice = _mm_unpacklo_ps(pair, pair);   // s0 s0 s1 s1
        _mm_storeu_ps(dst + 2 * i, _mm_add_ps(_mm_loadu_ps(dst + 2 * i), _mm_mul_ps(twice, g)));
    }
#endif
    for (; i < n; ++i) {
        dst[2 * i] += src[i] * gl;
        dst[2 * i + 1] += src[i] * gr;
    }
}

// values[i] *= factor for n values.
void Scale(float* values, size_t n, float factor) {
    for (size_t i = 0; i < n; ++i) values[i] *= factor;
}

bool ValidBus(int b) { return b >= 0 && b < kOutputBuses; }

// out = mix x gain held within the output limit, n values (a NaN stays NaN, as
// neither comparison holds for it: minps and maxps keep their second operand then).
void LimitedCopy(float* __restrict out, const float* __restrict mix, size_t n, float gain) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 g = _mm_set1_ps(gain), high = _mm_set1_ps(kOutputLimit), low = _mm_set1_ps(-kOutputLimit);
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(mix + i), g);
        _mm_storeu_ps(out + i, _mm_max_ps(low, _mm_min_ps(high, v)));
    }
#endif
    for (; i < n; ++i) {
        float v = mix[i] * gain;
        v = v > kOutputLimit ? kOutputLimit : v;
        v = v < -kOutputLimit ? -kOutputLimit : v;
        out[i] = v;
    }
}

// Silence gate of n stereo frames: bit 0 when a left value is above level, bit 1
// for the right; the scan stops once both are known.
uint8_t GateBits(const float* values, uint32_t n, float level) {
    uint8_t bits = 0;
    size_t i = 0;
    const size_t count = 2 * size_t(n);
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 limit = _mm_set1_ps(level);
    // Sixteen values a step; every vector starts on a left value, so lanes 0 and
    // 2 are left and 1 and 3 right in all of them.
    auto over = [&](size_t at) { return _mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(values + at), magnitude), limit); };
    for (; i + 16 <= count && bits != 3; i += 16) {
        const __m128 any = _mm_or_ps(_mm_or_ps(over(i), over(i + 4)), _mm_or_ps(over(i + 8), over(i + 12)));
        const int m = _mm_movemask_ps(any);
        bits |= uint8_t(((m & 5) ? 1 : 0) | ((m & 10) ? 2 : 0));
    }
#endif
    for (; i < count && bits != 3; i += 2) {
        if (std::fabs(values[i]) > level) bits |= 1;
        if (std::fabs(values[i + 1]) > level) bits |= 2;
    }
    return bits;
}

}  // namespace

// --- helpers ---

SndEngine::ChannelSet SndEngine::Channels(int set) {
    if (set == 0)
        return {m_pTrackChannels, GetTrackScanEnd() < kMaxTrackChannels ? GetTrackScanEnd() : kMaxTrackChannels, true,
                m_trackFading, m_trackGate, m_trackDirect, m_trackActive, &m_nTrackActive, m_pTrackBuffers};
    return {m_pVirtualChannels, GetVirtualScanEnd() < kMaxVirtualChannels ? GetVirtualScanEnd() : kMaxVirtualChannels,
            false, m_virtualFading, m_virtualGate, m_virtualDirect, m_virtualActive, &m_nVirtualActive,
            m_pVirtualBuffers};
}

const float* SndEngine::GetTrackChannelBuffer(int i) const {
    return (i >= 0 && i < kMaxTrackChannels) ? m_pTrackBuffers + size_t(i) * kRenderBufferValues : nullptr;
}

const float* SndEngine::GetVirtualChannelBuffer(int i) const {
    return (i >= 0 && i < kMaxVirtualChannels) ? m_pVirtualBuffers + size_t(i) * kRenderBufferValues : nullptr;
}

uint32_t SndEngine::GetActiveSubGroups() const { return m_subWritten; }

const float* SndEngine::GetOutputBus(int b) const { return ValidBus(b) ? m_outBus[b] : nullptr; }

float SndEngine::GetMasterVolume() const {
    return m_pPlayer ? m_pPlayer->GetMasterVolume() : m_fMasterVolume.load(std::memory_order_relaxed);
}

float SndEngine::SamplesPerTick() const { return m_pPlayer ? m_pPlayer->GetSamplesPerTick() : m_fSamplesPerTick; }

float* SndEngine::TouchBus(int b) {
    if (!ValidBus(b)) return nullptr;
    if (!m_busTouched[b]) {
        // Only the block's frames are read afterwards.
        std::memset(m_mixBus[b], 0, 2 * size_t(m_nBlockFrames) * sizeof(float));
        m_busTouched[b] = 1;
    }
    return m_mixBus[b];
}

bool SndEngine::MixesStraightToInstrument(const MixChannel* ch, uint32_t sendSlots) const {
    if (m_bChannelBuffersRead || !m_pSong || ch->m_nVoices != 1) return false;
    constexpr uint8_t kAllGroups = (1u << kSubGroups) - 1;
    if ((ch->m_nSubGroupMask & kAllGroups) || (ch->m_nSendMask & sendSlots) || ch->HasFilterStage()) return false;
    if (ch->m_nOutputBus == 0 || ch->m_bInstrumentMuted || !ValidBus(ch->m_nOutputBus - 1)) return false;
    return m_pSong->GetInstrument(ch->m_nLastInstrument) != nullptr;
}

// An instrument's mix buffer holds the block's frames up to its fill mark,
// which the first contribution of each piece moves on by storing, not adding:
// the same values as zeroing and adding, with no pass to zero it. The stem
// export reads the block's frames; nothing reads further.
bool SndEngine::BeginInstrumentPiece(int slot, Instrument* inst, uint32_t o, uint32_t n) {
    const uint32_t fill = m_instrumentUsed[slot] ? m_instrumentFill[slot] : 0;
    if (fill >= o + n) return false;
    if (fill < o) std::memset(inst->m_mixBuffer + 2 * size_t(fill), 0, 2 * size_t(o - fill) * sizeof(float));
    return true;
}

void SndEngine::EndInstrumentBlock(uint32_t frames) {
    for (int word = 0; word < kSongInstruments / 64 && m_pSong; ++word) {
        for (uint64_t bits = m_usedInBlock[word]; bits; bits &= bits - 1) {
            const int slot = word * 64 + __builtin_ctzll(bits);
            const uint32_t fill = m_instrumentFill[slot];
            Instrument* inst = m_pSong->GetInstrument(slot);
            if (inst && fill < frames)
                std::memset(inst->m_mixBuffer + 2 * size_t(fill), 0, 2 * size_t(frames - fill) * sizeof(float));
        }
    }
}

// --- steps 1 to 3: voices, silence gates, EQ and filters ---

void SndEngine::RenderPieceChannels(uint32_t o, uint32_t n) {
    uint32_t sendSlots = 0;
    for (int e = 0; e < kNumSends; ++e)
        if (m_pEffectSlots[e] && m_pEffectSlots[e]->m_bEnabled) sendSlots |= 1u << e;
    CpuBegin(kCpuVoices);
    for (int set = 0; set < 2; ++set) {
        const ChannelSet c = Channels(set);
        if (c.track && c.count > m_blockTrackEnd) m_blockTrackEnd = c.count;
        int& active = *c.activeCount;
        active = 0;
        for (int i = 0; i < c.count; ++i) {
            MixChannel* ch = c.channels[i];
            // A silent channel renders nothing (its buffer is not read) and, as
            // nothing in the piece can make it sound, takes part in no later step.
            if (ch->IsSilent()) {
                c.fading[i] = 0;
                continue;
            }
            c.active[active++] = uint8_t(i);
            // Mixed in the bus step, in channel order among the others there.
            c.direct[i] = MixesStraightToInstrument(ch, sendSlots);
            if (!c.direct[i]) {
                RenderChannel(c.Buffer(i) + 2 * o, ch, i, c.fading, n);
                m_blockRendered[set] |= uint64_t(1) << i;
            }
        }
    }
    CpuEnd(kCpuVoices);

    // The gates only decide whether the EQ and filter stage runs.
    CpuBegin(kCpuGates);
    for (int set = 0; set < 2; ++set) {
        const ChannelSet c = Channels(set);
        for (int a = 0; a < *c.activeCount; ++a) {
            const int i = c.active[a];
            const bool filtered = !c.direct[i] && c.Sounds(i) && c.channels[i]->HasFilterStage();
            c.gate[i] = filtered ? GateBits(c.Buffer(i) + 2 * o, n, kGateLevel) : 0;
        }
    }
    CpuEnd(kCpuGates);

    // Every channel's bands and filter, a block at a time, several channels side by side.
    CpuBegin(kCpuFilters);
    FilterTarget targets[kMaxTrackChannels + kMaxVirtualChannels];
    int count = 0;
    for (int set = 0; set < 2; ++set) {
        const ChannelSet c = Channels(set);
        for (int a = 0; a < *c.activeCount; ++a) {
            const int i = c.active[a];
            if (c.gate[i] != 0) targets[count++] = {c.channels[i], c.Buffer(i) + 2 * o};
        }
    }
    FilterChannelBlocks(targets, count, n);
    CpuEnd(kCpuFilters);
}

// --- step 4: song synths ---

void SndEngine::RenderPieceSynths(uint32_t o, uint32_t n) {
    if (!m_pSong) return;
    CpuBegin(kCpuFilters);
    for (int k = 0; k < m_pSong->GetSynthSlotCount(); ++k) {
        Synth* synth = m_pSong->GetSynth(m_pSong->GetSynthSlot(k));
        if (!synth) continue;
        float* out = synth->m_afOutput + 2 * o;
        std::memset(out, 0, 2 * n * sizeof(float));
        synth->SetRenderSkip(false);
        synth->Render(out, int32_t(n), 0);
    }
    CpuEnd(kCpuFilters);
}

// --- step 5: sub-groups ---

void SndEngine::RenderPieceSubGroups(uint32_t o, uint32_t n) {
    CpuBegin(kCpuVoices);
    const ChannelSet tracks = Channels(0);   // virtual channels do not feed sub-groups
    constexpr uint8_t kAllGroups = (1u << kSubGroups) - 1;
    // One pass over the channels; each group still sums its channels in track order.
    for (int a = 0; a < *tracks.activeCount; ++a) {
        const int i = tracks.active[a];
        const MixChannel* ch = tracks.channels[i];
        const uint8_t groups = ch->m_nSubGroupMask & kAllGroups;
        if (!groups || !tracks.Sounds(i) || ch->m_bInstrumentMuted) continue;
        for (int g = 0; g < kSubGroups; ++g) {
            const uint32_t bit = 1u << g;
            if (!(groups & bit)) continue;
            MixStereo(m_subGroup[g] + 2 * o, tracks.Buffer(i) + 2 * o, ch->m_fOutGainL, ch->m_fOutGainR, n,
                      (m_subWritten & bit) != 0);
            m_subWritten |= bit;
        }
    }
    for (int g = 0; g < kSubGroups && m_pSong; ++g) {
        float* dst = m_subGroup[g] + 2 * o;
        const uint32_t bit = 1u << g;
        for (int k = 0; k < m_pSong->GetSynthSlotCount(); ++k) {
            Synth* synth = m_pSong->GetSynth(m_pSong->GetSynthSlot(k));
            if (!synth || synth->m_bMute || !synth->m_aSubGroupRoutes[g]) continue;
            const float gl = (1.0f - synth->m_fPan) * synth->m_fVolume * kSynthScale;
            const float gr = synth->m_fPan * synth->m_fVolume * kSynthScale;
            if (!(m_subWritten & bit)) std::memset(dst, 0, 2 * n * sizeof(float));
            AddToStereo(dst, synth->m_afOutput + 2 * o, synth->IsStereoOut(), gl, gr, n);
            m_subWritten |= bit;
        }
    }
    CpuEnd(kCpuVoices);
}

// --- step 6: effect slots 0..7 ---

void SndEngine::AddToSend(int e, bool stereoIn, const float* src, bool srcStereo, float gainL, float gainR, uint32_t o,
                          uint32_t n) {
    float* dst = m_send[e] + 2 * o;
    const uint32_t bit = 1u << e;
    const bool add = (m_sendWritten & bit) != 0;
    if (stereoIn) {
        if (!add) std::memset(dst, 0, 2 * n * sizeof(float));
        AddToStereo(dst, src, srcStereo, gainL, gainR, n);
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            const float v = srcStereo ? src[2 * i] * gainL + src[2 * i + 1] * gainR : src[i] * gainL;
            dst[i] = add ? dst[i] + v : v;
        }
    }
    m_sendWritten |= bit;
}

void SndEngine::RenderPieceEffects(uint32_t o, uint32_t n) {
    for (int e = 0; e < kEffectRoutes; ++e) {
        MultiFx* fx = m_pEffectSlots[e];
        if (!fx || !fx->m_bEnabled) continue;
        const uint32_t bit = 1u << e;
        const bool stereoIn = fx->IsStereoIn();

        // Sends.
        CpuBegin(kCpuSend + e);
        for (int set = 0; set < 2 && e < kNumSends; ++set) {
            const ChannelSet c = Channels(set);
            for (int a = 0; a < *c.activeCount; ++a) {
                const int i = c.active[a];
                const MixChannel* ch = c.channels[i];
                if (!(ch->m_nSendMask & bit) || !c.Sounds(i) || ch->m_bInstrumentMuted) continue;
                const float g = ch->m_sendLevel[e] * kToUnit;
                AddToSend(e, stereoIn, c.Buffer(i) + 2 * o, true, g, g, o, n);
            }
        }
        if (m_pSong) {
            for (int k = 0; k < m_pSong->GetSynthSlotCount(); ++k) {
                Synth* synth = m_pSong->GetSynth(m_pSong->GetSynthSlot(k));
                if (!synth || synth->m_bMute || e >= kInstrumentSends || !synth->m_aSends[e].on) continue;
                const float g = synth->m_aSends[e].level;
                AddToSend(e, stereoIn, synth->m_afOutput + 2 * o, synth->IsStereoOut(), g, g, o, n);
            }
            for (int g = 0; g < kSubGroups; ++g) {
                const SubGroup* sg = m_pSong->GetSubGroup(g);
                if (!sg || !sg->on || !(m_subWritten & (1u << g))) continue;
                for (int k = 0; k < kSubGroupSends; ++k) {
                    if (!sg->sendOn[k] || sg->sendTarget[k] != e) continue;
                    const float level = sg->sendLevel[k] * kToUnit;
                    AddToSend(e, stereoIn, m_subGroup[g] + 2 * o, true, level, level, o, n);
                }
            }
        }
        CpuEnd(kCpuSend + e);

        // Process; an idle input asks for the tail, which may still sound.
        CpuBegin(kCpuEffect + e);
        float* buf = m_send[e] + 2 * o;
        if (m_sendWritten & bit) {
            fx->Process(buf, int32_t(n), 0);
        } else if (fx->Process(buf, int32_t(n), 1) != 0) {
            m_sendWritten |= bit;
        }
        CpuEnd(kCpuEffect + e);

        // Output: routes into later slots, then the slot's bus.
        CpuBegin(kCpuEffectOut + e);
        const bool written = (m_sendWritten & bit) != 0;
        if (written && !fx->m_bMute) {
            const bool stereoOut = fx->IsStereoOut();
            const float v = fx->m_fVolume, q = fx->m_fPan;
            const EffectRoute* route = m_pSong ? m_pSong->GetEffectRoute(e) : nullptr;
            for (int r = 0; route && r < kRouteSends; ++r) {
                const int32_t t = route->target[r];
                // A slot already handled in this piece (itself included) would not hear it.
                if (!route->on[r] || t <= e || t >= kEffectSlots) continue;
                MultiFx* target = m_pEffectSlots[t];
                if (!target || !target->m_bEnabled) continue;
                const float l = route->level[r];
                const bool targetStereo = target->IsStereoIn();
                float gl, gr;
                if (targetStereo) {
                    gl = (1.0f - q) * v * l;
                    gr = q * v * l;
                } else {
                    gl = gr = stereoOut ? v * l * 0.5f : v * l;
                }
                AddToSend(t, targetStereo, buf, stereoOut, gl, gr, o, n);
            }
            if (float* bus = TouchBus(fx->m_nOutputBus))
                AddToStereo(bus + 2 * o, buf, stereoOut, (1.0f - q) * v * kFromUnit, q * v * kFromUnit, n);
        }
        if (m_bClearSilent && !written) std::memset(buf, 0, 2 * n * sizeof(float));
        CpuEnd(kCpuEffectOut + e);
    }
}

// --- step 7: channels, synths and sub-groups to the buses ---

void SndEngine::RenderPieceBuses(uint32_t o, uint32_t n) {
    CpuBegin(kCpuBuses);
    // The instruments fed in this piece, one bit a slot.
    uint64_t usedHere[kSongInstruments / 64] = {};
    auto fed = [&](int slot) {
        m_instrumentUsed[slot] = 1;
        m_instrumentFill[slot] = uint16_t(o + n);
        usedHere[slot / 64] |= uint64_t(1) << (slot % 64);
        m_usedInBlock[slot / 64] |= uint64_t(1) << (slot % 64);
    };
    for (int set = 0; set < 2 && m_pSong; ++set) {
        const ChannelSet c = Channels(set);
        for (int a = 0; a < *c.activeCount; ++a) {
            const int i = c.active[a];
            MixChannel* ch = c.channels[i];
            if (c.direct[i]) {
                // Voices straight into the instrument (eligible: it exists, the bus is valid).
                const int slot = ch->m_nLastInstrument;
                Instrument* inst = m_pSong->GetInstrument(slot);
                const bool store = BeginInstrumentPiece(slot, inst, o, n);
                RenderChannelInto(inst->m_mixBuffer + 2 * o, ch, i, c.fading, n, ch->m_fOutGainL, ch->m_fOutGainR,
                                  store);
                // A voice that played nothing leaves the instrument unfed, as it was
                // (and a store of nothing wrote nothing).
                if (!c.Sounds(i)) continue;
                fed(slot);
                TouchBus(ch->m_nOutputBus - 1);
                continue;
            }
            if (!c.Sounds(i) || ch->m_nOutputBus == 0 || ch->m_bInstrumentMuted) continue;
            const int slot = ch->m_nLastInstrument;
            Instrument* inst = m_pSong->GetInstrument(slot);
            if (!inst || !ValidBus(ch->m_nOutputBus - 1)) continue;
            const bool store = BeginInstrumentPiece(slot, inst, o, n);
            fed(slot);
            TouchBus(ch->m_nOutputBus - 1);
            MixStereo(inst->m_mixBuffer + 2 * o, c.Buffer(i) + 2 * o, ch->m_fOutGainL, ch->m_fOutGainR, n, !store);
        }
    }
    // In slot order; an instrument no channel fed in this piece would only add zeros.
    for (int word = 0; word < kSongInstruments / 64 && m_pSong; ++word) {
        for (uint64_t bits = usedHere[word]; bits; bits &= bits - 1) {
            const int slot = word * 64 + __builtin_ctzll(bits);
            Instrument* inst = m_pSong->GetInstrument(slot);
            if (float* bus = inst ? TouchBus(inst->GetOutputGroup()) : nullptr)
                AddValues(bus + 2 * o, inst->m_mixBuffer + 2 * o, 2 * size_t(n));
        }
    }
    for (int k = 0; m_pSong && k < m_pSong->GetSynthSlotCount(); ++k) {
        Synth* synth = m_pSong->GetSynth(m_pSong->GetSynthSlot(k));
        if (!synth || synth->m_bMute || !synth->m_bDirectOutput) continue;
        float* bus = TouchBus(synth->m_nOutputBus);
        if (!bus) continue;
        AddToStereo(bus + 2 * o, synth->m_afOutput + 2 * o, synth->IsStereoOut(),
                    (1.0f - synth->m_fPan) * synth->m_fVolume * kSynthScale,
                    synth->m_fPan * synth->m_fVolume * kSynthScale, n);
    }
    for (int g = 0; g < kSubGroups && m_pSong; ++g) {
        const SubGroup* sg = m_pSong->GetSubGroup(g);
        float* buf = m_subGroup[g] + 2 * o;
        const bool written = (m_subWritten & (1u << g)) != 0;
        if (sg && sg->on && written) {
            Scale(buf, 2 * size_t(n), sg->volume);
            if (float* bus = TouchBus(sg->flag2)) AddValues(bus + 2 * o, buf, 2 * size_t(n));
        } else if (m_bClearSilent && !written) {
            std::memset(buf, 0, 2 * n * sizeof(float));
        }
    }
    CpuEnd(kCpuBuses);
}

// --- the block ---

bool SndEngine::Render(uint32_t frames) {
    CpuEnd(kCpuTickToRender);
    if (frames > kRenderMaxFrames) frames = kRenderMaxFrames;
    m_nBlockFrames = frames;
    std::memset(m_busTouched, 0, sizeof m_busTouched);
    std::memset(m_instrumentUsed, 0, sizeof m_instrumentUsed);
    std::memset(m_usedInBlock, 0, sizeof m_usedInBlock);

    const float spt = SamplesPerTick();
    const uint32_t s = spt > 0.0f && spt < 4294967040.0f ? uint32_t(spt) : 0;
    uint32_t p = m_fTickPos > 0.0f && m_fTickPos < 4294967040.0f ? uint32_t(m_fTickPos) : 0;
    bool songEnd = false;
    m_nSongEndFrame = frames;
    if (s > 0 && p >= s) {
        // A tick already due (the host sync puts the position at a whole tick) runs first.
        p = (p - s) % s;
        CpuBegin(kCpuSequencer);
        if (m_pPlayer && m_pPlayer->Tick()) {
            songEnd = true;
            m_nSongEndFrame = 0;
        }
        CpuEnd(kCpuSequencer);
    }

    for (uint32_t o = 0; o < frames;) {
        uint32_t n = s > p ? s - p : s;
        // A tick of no length cannot cut the block: the rest is one piece, then one tick.
        if (n == 0 || n > frames - o) n = frames - o;
        m_subWritten = 0;
        m_sendWritten = 0;

        RenderPieceChannels(o, n);
        p += n;
        RenderPieceSynths(o, n);
        RenderPieceSubGroups(o, n);
        RenderPieceEffects(o, n);
        RenderPieceBuses(o, n);
        m_blockSubGroups |= m_subWritten;

        if (p >= s) {
            p = s > 0 ? p - s : 0;
            CpuBegin(kCpuSequencer);
            if (m_pPlayer && m_pPlayer->Tick() && !songEnd) {
                songEnd = true;
                m_nSongEndFrame = o + n;
            }
            CpuEnd(kCpuSequencer);
        }
        o += n;
    }
    m_fTickPos = float(p);
    EndInstrumentBlock(frames);
    FinishBlock(frames);
    PublishBlock(frames);
    return songEnd;
}

void SndEngine::FinishBlock(uint32_t frames) {
    for (int e = kEffectRoutes; e < kEffectSlots; ++e) {
        MultiFx* fx = m_pEffectSlots[e];
        if (!fx || !fx->m_bEnabled) continue;
        float* bus = TouchBus(0);
        if (fx->IsStereoIn() && fx->IsStereoOut()) fx->Process(bus, int32_t(frames), 0);
    }

    const uint32_t now = plat::TimeGetTime();
    for (MidiOutDevice* port : m_pMidiOut)
        if (port) port->Flush(now);

    CpuBegin(kCpuOutput);
    const float master = GetMasterVolume();
    for (int b = 0; b < kOutputBuses; ++b) {
        float* out = m_outBus[b];
        if (m_busTouched[b]) {
            LimitedCopy(out, m_mixBus[b], 2 * size_t(frames), master);
            m_busCleared[b] = 0;
        } else if (!m_busCleared[b]) {
            std::memset(out, 0, kRenderBufferValues * sizeof(float));
            m_busCleared[b] = 1;
        }
    }
    CpuEnd(kCpuOutput);
}
