#pragma once
// The inner loops of the voice mixer that render frames in groups: four at a
// time with SSE2, eight at a time with AVX2 (chosen at run time). Every group
// does the multiplications and additions of the one-frame loop in
// VoiceMixer.cpp in the same order, so all three give the same values; they
// read the same neighbours of each frame and no further. Only VoiceMixer.cpp
// includes this file.
#include <cstdint>

#include <emmintrin.h>
#include <immintrin.h>

#include "engine/mixer/SndEngine.h"

namespace voicemix {

enum InterpKind { kNone = 0, kLinear = 1, kCubic = 2 };

// Where a voice's frames go.
enum DestKind {
    kDestStore = 0,        // the first voice of a channel: out = value x gain
    kDestAdd = 1,          // a later voice: out += value x gain
    kDestScaled = 2,       // a lone voice straight into its instrument: out += (value x gain) x output gain
    kDestScaledStore = 3,  // the same, the first to feed the instrument: out = (value x gain) x output gain
};
// The destination's frames are written, not added to; frames without sound become 0.
constexpr bool Stores(int dest) { return dest == kDestStore || dest == kDestScaledStore; }
constexpr bool Scales(int dest) { return dest == kDestScaled || dest == kDestScaledStore; }

// What a run of groups works on. acc holds the fraction plus everything
// advanced since base (18 fraction bits), so each frame's position follows
// from it without a chain through the frame before.
struct GroupState {
    const float* base;
    uint64_t acc;
    uint64_t step;
    float gainL, gainR;     // in force; with a slide, changed by it before every frame
    float slideL, slideR;
    float outL, outR;       // output gains of kDestScaled and kDestScaledStore
};

// The interpolation tables (VoiceMixer.cpp).
extern CubicCoeffs g_cubic[kInterpTableSize];
extern float g_linear[kInterpTableSize];

// The position of the frame acc stands for, C values a frame.
template <bool Back, int64_t C>
inline const float* At(const float* base, uint64_t acc) {
    return Back ? base - int64_t(acc >> 18) * C : base + int64_t(acc >> 18) * C;
}

inline uint32_t TableIndex(uint64_t acc) { return uint32_t(acc >> 8) & (kInterpTableSize - 1); }

// The values at N frames' positions (no interpolation), left and right, into
// memory: cheaper than building the vectors lane by lane.
template <int N, bool Stereo, bool Back>
__attribute__((always_inline)) inline void Nearest(const float* base, uint64_t& acc, uint64_t step, float* l,
                                                   float* r) {
    constexpr int64_t C = Stereo ? 2 : 1;
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
        const float* v = At<Back, C>(base, acc);
        l[k] = v[0];
        if (Stereo) r[k] = v[1];
        acc += step;
    }
}

// ---------------------------------------------------------------- SSE2

// Values of four frames, left and right (right = left for mono).
template <int Interp, bool Stereo, bool Back>
inline void Values4(const float* base, uint64_t& acc, uint64_t step, __m128& sl, __m128& sr) {
    constexpr int64_t C = Stereo ? 2 : 1;
    if (Interp == kNone) {
        alignas(16) float l[4], r[4];
        Nearest<4, Stereo, Back>(base, acc, step, l, r);
        sl = _mm_load_ps(l);
        sr = Stereo ? _mm_load_ps(r) : sl;
    } else if (Interp == kCubic) {
        // Per frame the products c0 v[-D], c1 v[0], c2 v[D], c3 v[2D] in lanes 0..3.
        __m128 pl[4], pr[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const float* v = At<Back, C>(base, acc);
            const __m128 c = _mm_load_ps(&g_cubic[TableIndex(acc)].c0);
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
            const float* v = At<Back, C>(base, acc);
            w[k] = g_linear[TableIndex(acc)];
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
}

// Four frames' gains, each the one before plus the slide; g holds [left right
// 0 0] in force and becomes the fourth frame's.
inline void SlideGains4(__m128& g, __m128 slide, __m128& gl, __m128& gr) {
    const __m128 g1 = _mm_add_ps(g, slide), g2 = _mm_add_ps(g1, slide);
    const __m128 g3 = _mm_add_ps(g2, slide), g4 = _mm_add_ps(g3, slide);
    const __m128 a = _mm_unpacklo_ps(g1, g2), b = _mm_unpacklo_ps(g3, g4);   // L L R R
    gl = _mm_movelh_ps(a, b);
    gr = _mm_movehl_ps(b, a);
    g = g4;
}

template <int Dest>
inline void Put4(float* o, __m128 sl, __m128 sr, __m128 gl, __m128 gr, __m128 outL, __m128 outR) {
    __m128 ol = _mm_mul_ps(sl, gl), orr = _mm_mul_ps(sr, gr);
    if (Scales(Dest)) {
        ol = _mm_mul_ps(ol, outL);
        orr = _mm_mul_ps(orr, outR);
    }
    __m128 lo = _mm_unpacklo_ps(ol, orr), hi = _mm_unpackhi_ps(ol, orr);
    if (!Stores(Dest)) {
        lo = _mm_add_ps(_mm_loadu_ps(o), lo);
        hi = _mm_add_ps(_mm_loadu_ps(o + 4), hi);
    }
    _mm_storeu_ps(o, lo);
    _mm_storeu_ps(o + 4, hi);
}

template <int Interp, bool Stereo, int Dest, bool Back, bool Slide>
inline void RenderGroups4(float* __restrict out, GroupState& st, uint32_t groups) {
    __m128 gl = _mm_set1_ps(st.gainL), gr = _mm_set1_ps(st.gainR);
    __m128 g = _mm_setr_ps(st.gainL, st.gainR, 0.0f, 0.0f);
    const __m128 slide = _mm_setr_ps(st.slideL, st.slideR, 0.0f, 0.0f);
    const __m128 outL = _mm_set1_ps(st.outL), outR = _mm_set1_ps(st.outR);
    uint64_t acc = st.acc;
    for (uint32_t n = 0; n < groups; ++n) {
        __m128 sl, sr;
        Values4<Interp, Stereo, Back>(st.base, acc, st.step, sl, sr);
        if (Slide) SlideGains4(g, slide, gl, gr);
        Put4<Dest>(out + 8 * size_t(n), sl, sr, gl, gr, outL, outR);
    }
    st.acc = acc;
    if (Slide) {
        st.gainL = _mm_cvtss_f32(g);
        st.gainR = _mm_cvtss_f32(_mm_shuffle_ps(g, g, _MM_SHUFFLE(1, 1, 1, 1)));
    }
}

// ---------------------------------------------------------------- AVX2
// Eight frames a group: frames j and j + 4 share a vector, j in the low half
// and j + 4 in the high half, so every operation of the four-frame group
// above runs on both halves at once and the results come out in frame order.

#define RIV_AVX2 __attribute__((target("avx2")))
#define RIV_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

RIV_AVX2_INLINE __m256 Pair(__m128 lo, __m128 hi) { return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1); }

// The four values from p of one frame and of the frame four later.
RIV_AVX2_INLINE __m256 Load4Pair(const float* lo, const float* hi) { return Pair(_mm_loadu_ps(lo), _mm_loadu_ps(hi)); }

// Two values of frame a and two of frame b in one half.
RIV_AVX2_INLINE __m128 Load2Pair(const float* a, const float* b) {
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
    return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(b));
}

RIV_AVX2_INLINE void Transpose8(__m256& r0, __m256& r1, __m256& r2, __m256& r3) {
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);
    r0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    r1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    r2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    r3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

template <int Interp, bool Stereo, bool Back>
RIV_AVX2_INLINE void Values8(const float* base, uint64_t& acc, uint64_t step, __m256& sl, __m256& sr) {
    constexpr int64_t C = Stereo ? 2 : 1;
    const uint64_t four = 4 * step;
    if (Interp == kNone) {
        alignas(32) float l[8], r[8];
        Nearest<8, Stereo, Back>(base, acc, step, l, r);
        sl = _mm256_load_ps(l);
        sr = Stereo ? _mm256_load_ps(r) : sl;
    } else if (Interp == kCubic) {
        __m256 pl[4], pr[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const uint64_t a = acc, b = acc + four;
            const float* v = At<Back, C>(base, a);
            const float* u = At<Back, C>(base, b);
            const __m256 c = Pair(_mm_load_ps(&g_cubic[TableIndex(a)].c0), _mm_load_ps(&g_cubic[TableIndex(b)].c0));
            __m256 vl, vr = _mm256_setzero_ps();
            if (!Stereo) {
                if (Back) {
                    const __m256 x = Load4Pair(v - 2, u - 2);
                    vl = _mm256_shuffle_ps(x, x, _MM_SHUFFLE(0, 1, 2, 3));
                } else {
                    vl = Load4Pair(v - 1, u - 1);
                }
            } else if (!Back) {
                const __m256 x = Load4Pair(v - 2, u - 2), y = Load4Pair(v + 2, u + 2);
                vl = _mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0));
                vr = _mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1));
            } else {
                const __m256 x = Load4Pair(v - 4, u - 4), y = Load4Pair(v, u);
                vl = _mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0));
                vr = _mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1));
                vl = _mm256_shuffle_ps(vl, vl, _MM_SHUFFLE(0, 1, 2, 3));
                vr = _mm256_shuffle_ps(vr, vr, _MM_SHUFFLE(0, 1, 2, 3));
            }
            pl[j] = _mm256_mul_ps(c, vl);
            if (Stereo) pr[j] = _mm256_mul_ps(c, vr);
            acc += step;
        }
        acc += four;
        Transpose8(pl[0], pl[1], pl[2], pl[3]);
        sl = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(pl[1], pl[0]), pl[2]), pl[3]);
        if (Stereo) {
            Transpose8(pr[0], pr[1], pr[2], pr[3]);
            sr = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(pr[1], pr[0]), pr[2]), pr[3]);
        } else {
            sr = sl;
        }
    } else {
        alignas(32) float w[8];
        __m256 hereL, aheadL, hereR = _mm256_setzero_ps(), aheadR = _mm256_setzero_ps();
        if (Stereo) {
            __m256 f[4];
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                const uint64_t a = acc, b = acc + four;
                const float* v = At<Back, C>(base, a);
                const float* u = At<Back, C>(base, b);
                w[j] = g_linear[TableIndex(a)];
                w[j + 4] = g_linear[TableIndex(b)];
                f[j] = Back ? Load4Pair(v - 2, u - 2) : Load4Pair(v, u);
                acc += step;
            }
            acc += four;
            Transpose8(f[0], f[1], f[2], f[3]);
            hereL = Back ? f[2] : f[0];
            hereR = Back ? f[3] : f[1];
            aheadL = Back ? f[0] : f[2];
            aheadR = Back ? f[1] : f[3];
        } else {
            // Frames 0, 1 | 4, 5 in one vector and 2, 3 | 6, 7 in another, each as
            // [value, next value] pairs.
            const float* p[8];
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k) {
                const float* v = At<Back, C>(base, acc);
                w[k] = g_linear[TableIndex(acc)];
                p[k] = Back ? v - 1 : v;
                acc += step;
            }
            const __m256 x = Pair(Load2Pair(p[0], p[1]), Load2Pair(p[4], p[5]));
            const __m256 y = Pair(Load2Pair(p[2], p[3]), Load2Pair(p[6], p[7]));
            const __m256 first = _mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0));
            const __m256 second = _mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1));
            hereL = Back ? second : first;
            aheadL = Back ? first : second;
        }
        const __m256 W = _mm256_load_ps(w);
        const __m256 IW = _mm256_sub_ps(_mm256_set1_ps(1.0f), W);
        sl = _mm256_add_ps(_mm256_mul_ps(W, aheadL), _mm256_mul_ps(IW, hereL));
        sr = Stereo ? _mm256_add_ps(_mm256_mul_ps(W, aheadR), _mm256_mul_ps(IW, hereR)) : sl;
    }
}

RIV_AVX2_INLINE void SlideGains8(__m128& g, __m128 slide, __m256& gl, __m256& gr) {
    __m128 lo, hi, loR, hiR;
    SlideGains4(g, slide, lo, loR);
    SlideGains4(g, slide, hi, hiR);
    gl = Pair(lo, hi);
    gr = Pair(loR, hiR);
}

template <int Dest>
RIV_AVX2_INLINE void Put8(float* o, __m256 sl, __m256 sr, __m256 gl, __m256 gr, __m256 outL, __m256 outR) {
    __m256 ol = _mm256_mul_ps(sl, gl), orr = _mm256_mul_ps(sr, gr);
    if (Scales(Dest)) {
        ol = _mm256_mul_ps(ol, outL);
        orr = _mm256_mul_ps(orr, outR);
    }
    const __m256 lo = _mm256_unpacklo_ps(ol, orr), hi = _mm256_unpackhi_ps(ol, orr);
    __m256 first = _mm256_permute2f128_ps(lo, hi, 0x20), second = _mm256_permute2f128_ps(lo, hi, 0x31);
    if (!Stores(Dest)) {
        first = _mm256_add_ps(_mm256_loadu_ps(o), first);
        second = _mm256_add_ps(_mm256_loadu_ps(o + 8), second);
    }
    _mm256_storeu_ps(o, first);
    _mm256_storeu_ps(o + 8, second);
}

template <int Interp, bool Stereo, int Dest, bool Back, bool Slide>
RIV_AVX2 __attribute__((noinline)) void RenderGroups8(float* __restrict out, GroupState& st, uint32_t groups) {
    __m256 gl = _mm256_set1_ps(st.gainL), gr = _mm256_set1_ps(st.gainR);
    __m128 g = _mm_setr_ps(st.gainL, st.gainR, 0.0f, 0.0f);
    const __m128 slide = _mm_setr_ps(st.slideL, st.slideR, 0.0f, 0.0f);
    const __m256 outL = _mm256_set1_ps(st.outL), outR = _mm256_set1_ps(st.outR);
    uint64_t acc = st.acc;
    for (uint32_t n = 0; n < groups; ++n) {
        __m256 sl, sr;
        Values8<Interp, Stereo, Back>(st.base, acc, st.step, sl, sr);
        if (Slide) SlideGains8(g, slide, gl, gr);
        Put8<Dest>(out + 16 * size_t(n), sl, sr, gl, gr, outL, outR);
    }
    st.acc = acc;
    if (Slide) {
        st.gainL = _mm_cvtss_f32(g);
        st.gainR = _mm_cvtss_f32(_mm_shuffle_ps(g, g, _MM_SHUFFLE(1, 1, 1, 1)));
    }
}

#undef RIV_AVX2_INLINE
#undef RIV_AVX2

}  // namespace voicemix
