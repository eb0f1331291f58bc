// Voice mixing loops: resampling with no, linear or cubic interpolation,
// forward and ping-pong loops, the volume/pan ramp, the cut fade and start
// delays. Every mode, direction and gain behaviour is a separate
// instantiation, so the inner loops carry no tests; the number of frames
// before a loop point is worked out once per run instead of per frame.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/mixer/MixPitch.h"
#include "engine/mixer/SndEngine.h"

namespace {

alignas(16) CubicCoeffs g_cubicTable[kInterpTableSize];
float g_linearTable[kInterpTableSize];

struct TablesInit {
    TablesInit() {
        BuildCubicTable(g_cubicTable);
        BuildLinearTable(g_linearTable);
    }
} g_tablesInit;

enum InterpKind { kNone = 0, kLinear = 1, kCubic = 2 };

// Gain behaviour of a run of frames.
enum GainKind {
    kConstant = 0,  // gains fixed
    kSlide = 1,     // gains change by a fixed amount before every frame (ramp or fade)
};

// The state a run of frames works on; positions are value offsets from base.
struct RunState {
    const float* base;
    int64_t pos;
    uint32_t frac;
    uint32_t step;
    float gainL, gainR;
    float slideL, slideR;
};

#if defined(__SSE2__)
// Four frames at a time for constant gains with any interpolation: the same
// multiplications and additions in the same order as the one-frame loop below
// (so the same values), done in four lanes. Reads the same neighbours of each
// frame, no further.
template <int Interp, bool Stereo, bool Accumulate, bool Back>
inline void RenderGroups(float* __restrict out, const float* base, uint64_t& accRef, uint64_t step, uint32_t groups,
                         float gainL, float gainR) {
    constexpr int64_t C = Stereo ? 2 : 1;
    const __m128 gl = _mm_set1_ps(gainL), gr = _mm_set1_ps(gainR);
    uint64_t acc = accRef;
    for (uint32_t g = 0; g < groups; ++g) {
        __m128 sl, sr;
        if (Interp == kNone) {
            // The value at each frame's position, four frames into one vector.
            alignas(16) float l[4], r[4];
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                const float* v = Back ? base - int64_t(acc >> 18) * C : base + int64_t(acc >> 18) * C;
                l[k] = v[0];
                if (Stereo) r[k] = v[1];
                acc += step;
            }
            sl = _mm_load_ps(l);
            sr = Stereo ? _mm_load_ps(r) : sl;
        } else if (Interp == kCubic) {
            // Per frame the products c0 v[-D], c1 v[0], c2 v[D], c3 v[2D] in lanes 0..3.
            __m128 pl[4], pr[4];
            // Unrolled so the four products stay in registers for the transpose.
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                const float* v = Back ? base - int64_t(acc >> 18) * C : base + int64_t(acc >> 18) * C;
                const __m128 c = _mm_load_ps(&g_cubicTable[uint32_t(acc >> 8) & (kInterpTableSize - 1)].c0);
                __m128 vl, vr = _mm_setzero_ps();
                if (!Stereo) {
                    vl = Back ? _mm_shuffle_ps(_mm_loadu_ps(v - 2), _mm_loadu_ps(v - 2), _MM_SHUFFLE(0, 1, 2, 3))
                              : _mm_loadu_ps(v - 1);
                } else if (!Back) {
                    __m128 a = _mm_loadu_ps(v - 2), b = _mm_loadu_ps(v + 2);
                    vl = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
                    vr = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
                } else {
                    __m128 a = _mm_loadu_ps(v - 4), b = _mm_loadu_ps(v);
                    vl = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
                    vr = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
                    vl = _mm_shuffle_ps(vl, vl, _MM_SHUFFLE(0, 1, 2, 3));
                    vr = _mm_shuffle_ps(vr, vr, _MM_SHUFFLE(0, 1, 2, 3));
                }
                pl[k] = _mm_mul_ps(c, vl);
                if (Stereo) pr[k] = _mm_mul_ps(c, vr);
                acc += step;
            }
            _MM_TRANSPOSE4_PS(pl[0], pl[1], pl[2], pl[3]);
            sl = _mm_add_ps(_mm_add_ps(_mm_add_ps(pl[1], pl[0]), pl[2]), pl[3]);
            if (Stereo) {
                _MM_TRANSPOSE4_PS(pr[0], pr[1], pr[2], pr[3]);
                sr = _mm_add_ps(_mm_add_ps(_mm_add_ps(pr[1], pr[0]), pr[2]), pr[3]);
            } else {
                sr = sl;
            }
        } else {
            // Per frame the weight w, and the values at the position and one frame ahead.
            alignas(16) float w[4];
            __m128 f[4];
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                const float* v = Back ? base - int64_t(acc >> 18) * C : base + int64_t(acc >> 18) * C;
                w[k] = g_linearTable[uint32_t(acc >> 8) & (kInterpTableSize - 1)];
                if (Stereo)
                    f[k] = _mm_loadu_ps(Back ? v - 2 : v);  // [ahead or here] L, R pairs
                else
                    f[k] = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Back ? v - 1 : v)));
                acc += step;
            }
            const __m128 W = _mm_load_ps(w);
            const __m128 IW = _mm_sub_ps(_mm_set1_ps(1.0f), W);
            __m128 hereL, aheadL, hereR = _mm_setzero_ps(), aheadR = _mm_setzero_ps();
            if (Stereo) {
                _MM_TRANSPOSE4_PS(f[0], f[1], f[2], f[3]);
                // Rows: first frame's L, R, second frame's L, R.
                hereL = Back ? f[2] : f[0];
                hereR = Back ? f[3] : f[1];
                aheadL = Back ? f[0] : f[2];
                aheadR = Back ? f[1] : f[3];
            } else {
                __m128 a = _mm_movelh_ps(f[0], f[1]), b = _mm_movelh_ps(f[2], f[3]);
                __m128 first = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
                __m128 second = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
                hereL = Back ? second : first;
                aheadL = Back ? first : second;
            }
            sl = _mm_add_ps(_mm_mul_ps(W, aheadL), _mm_mul_ps(IW, hereL));
            sr = Stereo ? _mm_add_ps(_mm_mul_ps(W, aheadR), _mm_mul_ps(IW, hereR)) : sl;
        }
        const __m128 ol = _mm_mul_ps(sl, gl), orr = _mm_mul_ps(sr, gr);
        __m128 lo = _mm_unpacklo_ps(ol, orr), hi = _mm_unpackhi_ps(ol, orr);
        float* o = out + 8 * size_t(g);
        if (Accumulate) {
            lo = _mm_add_ps(_mm_loadu_ps(o), lo);
            hi = _mm_add_ps(_mm_loadu_ps(o + 4), hi);
        }
        _mm_storeu_ps(o, lo);
        _mm_storeu_ps(o + 4, hi);
    }
    accRef = acc;
}
#endif

// Renders n frames. Back: running backwards (neighbours mirrored, position
// moves down). Hold: the position stays where it is (the fade at a sample's
// end) while the fraction keeps running.
template <int Interp, bool Stereo, bool Accumulate, bool Back, bool Slide, bool Hold>
inline void RenderRun(float* __restrict out, RunState& st, uint32_t n) {
    constexpr int64_t C = Stereo ? 2 : 1;
    constexpr int64_t D = Back ? -C : C;  // one frame "ahead" in the reading direction
    const float* __restrict lin = g_linearTable;
    const CubicCoeffs* __restrict cub = g_cubicTable;
    const float* const base = st.base + st.pos;
    float gL = st.gainL, gR = st.gainR;
    const float dL = st.slideL, dR = st.slideR;
    // acc holds the fraction plus everything advanced in this run, so each
    // frame's position follows from it without a chain through the last frame.
    uint64_t acc = st.frac;
    const uint64_t step = st.step;
    uint32_t k = 0;
#if defined(__SSE2__)
    if (!Slide && !Hold) {
        uint32_t groups = n / 4;
        RenderGroups<Interp, Stereo, Accumulate, Back>(out, base, acc, step, groups, gL, gR);
        k = 4 * groups;
    }
#endif
    for (; k < n; ++k) {
        if (Slide) {
            gL += dL;
            gR += dR;
        }
        int64_t whole = Hold ? 0 : int64_t(acc >> 18);
        const float* v = Back ? base - whole * C : base + whole * C;
        uint32_t t = uint32_t(acc >> 8) & (kInterpTableSize - 1);
        float sL, sR;
        if (Interp == kNone) {
            sL = v[0];
            sR = Stereo ? v[1] : sL;
        } else if (Interp == kLinear) {
            float w = lin[t];
            float iw = 1.0f - w;
            sL = w * v[D] + iw * v[0];
            sR = Stereo ? w * v[D + 1] + iw * v[1] : sL;
        } else {
            const CubicCoeffs c = cub[t];
            sL = c.c1 * v[0] + c.c0 * v[-D] + c.c2 * v[D] + c.c3 * v[2 * D];
            sR = Stereo ? c.c1 * v[1] + c.c0 * v[-D + 1] + c.c2 * v[D + 1] + c.c3 * v[2 * D + 1] : sL;
        }
        if (Accumulate) {
            out[2 * k] += sL * gL;
            out[2 * k + 1] += sR * gR;
        } else {
            out[2 * k] = sL * gL;
            out[2 * k + 1] = sR * gR;
        }
        acc += step;
    }
    int64_t moved = Hold ? 0 : int64_t(acc >> 18) * C;
    st.pos += Back ? -moved : moved;
    st.frac = uint32_t(acc) & kFracMask;
    st.gainL = gL;
    st.gainR = gR;
}

// Frames that can be rendered while the position stays short of a limit
// dist values away (in the direction of travel); UINT32_MAX when unbounded.
inline uint32_t FramesBefore(int64_t dist, uint32_t frac, uint32_t step, int64_t channels) {
    if (dist <= 0) return 0;
    uint64_t frames = uint64_t((dist + channels - 1) / channels);
    if (step == 0) return UINT32_MAX;
    uint64_t room = (frames << 18) - frac;
    uint64_t n = (room + step - 1) / step;
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

inline uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

inline void Zero(float* out, uint32_t frames) {
    if (frames) std::memset(out, 0, size_t(frames) * 2 * sizeof(float));
}

// How a voice behaves at its limit.
enum LimitRule { kRuleEnd, kRuleForward, kRulePingPong };

template <int Interp, bool Stereo, bool Accumulate>
struct VoiceBody {
    template <bool Back, bool Slide, bool Hold>
    static void Run(float*& out, RunState& st, uint32_t n) {
        if (n == 0) return;
        RenderRun<Interp, Stereo, Accumulate, Back, Slide, Hold>(out, st, n);
        out += 2 * size_t(n);
    }

    // Main part: plays until the frames are done or the fade begins.
    static void Main(float*& out, MixChannel* ch, MixVoice* v, RunState& st, uint32_t& frames, int64_t end,
                     int64_t loopStart, int64_t loopEnd, LimitRule rule) {
        constexpr int64_t C = Stereo ? 2 : 1;
        while (frames > 0 && v->m_nFadeFrames == 0) {
            uint32_t n;
            if (!v->m_bBackwards) {
                int64_t limit = v->m_nLoopMode == 0 ? end : loopEnd;
                n = FramesBefore(limit - st.pos, st.frac, st.step, C);
            } else {
                n = FramesBefore(st.pos - loopStart, st.frac, st.step, C);
            }
            if (n > frames) n = frames;
            uint32_t ramp = v->m_nRampFrames < n ? v->m_nRampFrames : n;
            if (ramp) {
                st.slideL = v->m_fRampL;
                st.slideR = v->m_fRampR;
                if (v->m_bBackwards)
                    Run<true, true, false>(out, st, ramp);
                else
                    Run<false, true, false>(out, st, ramp);
                v->m_nRampFrames = uint8_t(v->m_nRampFrames - ramp);
            }
            if (v->m_bBackwards)
                Run<true, false, false>(out, st, n - ramp);
            else
                Run<false, false, false>(out, st, n - ramp);
            frames -= n;
            if (frames == 0) break;

            // The limit is reached with frames left.
            if (v->m_bBackwards) {
                st.pos = loopStart;
                v->m_bBackwards = 0;
            } else if (rule == kRuleForward) {
                st.pos = loopStart + (st.pos - loopEnd) % (loopEnd - loopStart);
            } else if (rule == kRulePingPong) {
                st.pos = loopEnd - C;
                v->m_bBackwards = 1;
            } else {
                ch->m_bSounding = 0;
                v->m_nRampFrames = 0;
                v->m_nFadeFrames = kCutFadeFrames;
                v->m_fFadeL = st.gainL * -0.00390625f;
                v->m_fFadeR = st.gainR * -0.00390625f;
            }
        }
    }

    // Fade part: the cut fade or the fade at a sample's end.
    static void Fade(float*& out, MixVoice* v, RunState& st, uint32_t& frames, int64_t end, int64_t loopStart,
                     int64_t loopEnd, LimitRule rule) {
        constexpr int64_t C = Stereo ? 2 : 1;
        st.slideL = v->m_fFadeL;
        st.slideR = v->m_fFadeR;
        while (frames > 0 && v->m_nFadeFrames > 0) {
            uint32_t budget = frames < v->m_nFadeFrames ? frames : v->m_nFadeFrames;
            uint32_t n;
            if (!v->m_bBackwards) {
                int64_t limit = v->m_nLoopMode == 0 ? end : loopEnd;
                if (st.pos > limit) st.pos = limit;
                n = Min(budget, FramesBefore(limit - st.pos, st.frac, st.step, C));
                if (n == 0 && rule != kRuleEnd) {
                    // Already at the limit: one frame there before the loop rule.
                    Run<false, true, true>(out, st, 1);
                    n = 1;
                } else {
                    Run<false, true, false>(out, st, n);
                }
                if (st.pos > limit) st.pos = limit;
                if (rule == kRuleEnd) {
                    // Held at the limit for the rest of the fade.
                    Run<false, true, true>(out, st, budget - n);
                    n = budget;
                }
            } else {
                n = Min(budget, FramesBefore(st.pos - loopStart, st.frac, st.step, C));
                Run<true, true, false>(out, st, n);
            }
            v->m_nFadeFrames -= n;
            frames -= n;
            if (frames == 0 || v->m_nFadeFrames == 0) break;
            if (v->m_bBackwards) {
                st.pos = loopStart;
                v->m_bBackwards = 0;
            } else if (rule == kRuleForward) {
                st.pos = loopStart + (st.pos - loopEnd) % (loopEnd - loopStart);
            } else {
                st.pos = loopEnd - C;
                v->m_bBackwards = 1;
            }
        }
    }

    static void Mix(float* out, MixChannel* ch, MixVoice* v, uint8_t* fadingFlag, uint32_t frames) {
        constexpr int64_t C = Stereo ? 2 : 1;
        const bool sounding = ch->m_bSounding != 0;
        if (!sounding && v->m_nFadeFrames == 0) return;
        if (v->m_pPos == nullptr) {
            if (!Accumulate) Zero(out, frames);
            return;
        }
        RunState st;
        st.base = v->m_pPos;
        st.pos = 0;
        st.frac = v->m_nFrac;
        st.step = v->m_nStep;
        st.gainL = v->m_fGainL;
        st.gainR = v->m_fGainR;
        st.slideL = st.slideR = 0.0f;
        const int64_t end = v->m_pEnd ? v->m_pEnd - v->m_pPos : 0;
        const int64_t loopStart = v->m_pLoopStart ? v->m_pLoopStart - v->m_pPos : 0;
        int64_t loopEnd = v->m_pLoopEnd ? v->m_pLoopEnd - v->m_pPos : 0;
        if (loopEnd > end) loopEnd = end;
        // A loop shorter than one frame cannot be followed: the voice ends there.
        LimitRule rule = kRuleEnd;
        if (loopEnd - loopStart >= C) {
            if (v->m_nLoopMode == 1) rule = kRuleForward;
            if (v->m_nLoopMode == 2) rule = kRulePingPong;
        }

        if (sounding) {
            uint32_t d = v->m_nStartDelay < frames ? v->m_nStartDelay : frames;
            if (!Accumulate) Zero(out, d);
            out += 2 * size_t(d);
            frames -= d;
            v->m_nStartDelay -= d;
            Main(out, ch, v, st, frames, end, loopStart, loopEnd, rule);
        }
        if (frames > 0 && v->m_nFadeFrames != 0) {
            uint32_t d = v->m_nStartDelay < frames ? v->m_nStartDelay : frames;
            if (!Accumulate) Zero(out, d);
            out += 2 * size_t(d);
            frames -= d;
            v->m_nStartDelay -= d;
            *fadingFlag = 1;
            Fade(out, v, st, frames, end, loopStart, loopEnd, rule);
            if (!Accumulate) Zero(out, frames);
        }
        v->m_pPos = v->m_pPos + st.pos;
        v->m_nFrac = st.frac;
        v->m_fGainL = st.gainL;
        v->m_fGainR = st.gainR;
    }
};

template <bool Stereo>
void MixVoiceAny(int32_t mode, float* out, MixChannel* ch, MixVoice* v, uint8_t* fadingFlag, uint32_t frames,
                 bool accumulate) {
    if (!accumulate) *fadingFlag = 0;
    switch (mode) {
    case kInterpLinear:
        if (accumulate)
            VoiceBody<kLinear, Stereo, true>::Mix(out, ch, v, fadingFlag, frames);
        else
            VoiceBody<kLinear, Stereo, false>::Mix(out, ch, v, fadingFlag, frames);
        break;
    case kInterpCubic:
        if (accumulate)
            VoiceBody<kCubic, Stereo, true>::Mix(out, ch, v, fadingFlag, frames);
        else
            VoiceBody<kCubic, Stereo, false>::Mix(out, ch, v, fadingFlag, frames);
        break;
    default:
        if (accumulate)
            VoiceBody<kNone, Stereo, true>::Mix(out, ch, v, fadingFlag, frames);
        else
            VoiceBody<kNone, Stereo, false>::Mix(out, ch, v, fadingFlag, frames);
        break;
    }
}

}  // namespace

void BuildCubicTable(CubicCoeffs* table) {
    for (int i = 0; i < kInterpTableSize; ++i) {
        float t = float(i) / 1024.0f;
        float t2 = t * t, t3 = t2 * t;
        table[i].c0 = (1.0f - 0.5f * t) * t2 - 0.5f * t;
        table[i].c1 = 1.5f * t3 - 2.5f * t2 + 1.0f;
        table[i].c2 = ((2.0f - 1.5f * t) * t + 0.5f) * t;
        table[i].c3 = 0.5f * t3 - 0.5f * t2;
    }
}

void BuildLinearTable(float* table) {
    for (int i = 0; i < kInterpTableSize; ++i) table[i] = float(i) / 1024.0f;
}

const CubicCoeffs* GetCubicTable() { return g_cubicTable; }
const float* GetLinearTable() { return g_linearTable; }

void SndEngine::MixVoiceMono(float* out, MixChannel* channel, MixVoice* voice, uint8_t* fadingFlag, uint32_t frames,
                             bool accumulate) {
    MixVoiceAny<false>(m_nInterpolation, out, channel, voice, fadingFlag, frames, accumulate);
}

void SndEngine::MixVoiceStereo(float* out, MixChannel* channel, MixVoice* voice, uint8_t* fadingFlag,
                               uint32_t frames, bool accumulate) {
    MixVoiceAny<true>(m_nInterpolation, out, channel, voice, fadingFlag, frames, accumulate);
}

void SndEngine::RenderChannel(float* out, MixChannel* channel, int index, uint8_t* fadingFlags, uint32_t frames) {
    if (!channel || !fadingFlags) return;
    uint8_t* flag = &fadingFlags[index];
    *flag = 0;
    if (frames > kChannelBufferFrames) frames = kChannelBufferFrames;
    int n = channel->m_nVoices;
    if (n > kMaxVoices) n = kMaxVoices;
    for (int k = 0; k < n; ++k) {
        MixVoice* v = &channel->m_voices[k];
        if (v->m_nChannels == 2)
            MixVoiceStereo(out, channel, v, flag, frames, k != 0);
        else
            MixVoiceMono(out, channel, v, flag, frames, k != 0);
    }
}

float PeakLevel(const float* values, uint32_t n) {
    float peak = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        float a = values[2 * i] < 0.0f ? -values[2 * i] : values[2 * i];
        peak = a > peak ? a : peak;
    }
    return peak;
}
