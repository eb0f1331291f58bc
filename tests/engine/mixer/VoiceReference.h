/*
 * Renders one voice a frame at a time into interleaved stereo floats, to compare mixed output
 * with. RefMixVoice takes the voice through start delay, sounding frames and fade-out; RefSample
 * reads a frame, RefOut scales it and RefAdvance moves on, while RefLoopRule acts when a run
 * reaches its limit. The progress is kept in the MixVoice and the two flags, so the next call
 * carries on from there.
 */
#pragma once
// A plain frame-by-frame rendering of one voice, written straight from the
// mixing rules (no precomputed run lengths, no specialisation), to check the
// engine's loops value for value.
#include <cstdint>

#include "engine/mixer/MixChannel.h"
#include "engine/mixer/SndEngine.h"

namespace mixtest {

// D is negative when playing backwards, so p[D] is the next frame in playing order either way.
// Nothing is bounds-checked: cubic reads one frame behind the position and two ahead, and those
// must be readable.
inline float RefSample(const MixVoice& v, const float* p, int mode, int side) {
    const int C = v.m_nChannels == 2 ? 2 : 1;
    const int D = v.m_bBackwards ? -C : C;
    // RefAdvance keeps 18 bits of fraction; dropping 8 leaves a table index of 0 to 1023.
    uint32_t t = v.m_nFrac >> 8;
    p += side;
    if (mode == kInterpLinear) {
        float w = GetLinearTable()[t];
        return w * p[D] + (1.0f - w) * p[0];
    }
    if (mode == kInterpCubic) {
        const CubicCoeffs& c = GetCubicTable()[t];
        return c.c1 * p[0] + c.c0 * p[-D] + c.c2 * p[D] + c.c3 * p[2 * D];
    }
    return p[0];
}

// Fraction 0x30000 plus step 0x20000 is 0x50000: one whole frame on, with 0x10000 kept.
inline void RefAdvance(MixVoice& v) {
    const int C = v.m_nChannels == 2 ? 2 : 1;
    uint32_t a = v.m_nFrac + v.m_nStep;
    int64_t moved = int64_t(a >> 18) * C;
    v.m_pPos += v.m_bBackwards ? -moved : moved;
    v.m_nFrac = a & 0x3FFFF;
}

inline void RefOut(float* out, const MixVoice& v, int mode, bool acc) {
    float l = RefSample(v, v.m_pPos, mode, 0);
    float r = v.m_nChannels == 2 ? RefSample(v, v.m_pPos, mode, 1) : l;
    if (acc) {
        out[0] += l * v.m_fGainL;
        out[1] += r * v.m_fGainR;
    } else {
        out[0] = l * v.m_fGainL;
        out[1] = r * v.m_fGainR;
    }
}

// Loops shorter than a frame end the voice, as in the engine.
inline bool RefLoops(const MixVoice& v) {
    const int C = v.m_nChannels == 2 ? 2 : 1;
    return (v.m_nLoopMode == 1 || v.m_nLoopMode == 2) && v.m_pLoopEnd - v.m_pLoopStart >= C;
}

// A backward run restarts forwards exactly at the loop start. A forward loop keeps its overshoot:
// with a loop from 10 to 20, position 23 becomes 13. The wrapping ends because RefLoops demands a
// loop of at least one frame.
inline void RefLoopRule(MixVoice& v) {
    const int C = v.m_nChannels == 2 ? 2 : 1;
    if (v.m_bBackwards) {
        v.m_pPos = v.m_pLoopStart;
        v.m_bBackwards = 0;
    } else if (v.m_nLoopMode == 1) {
        while (v.m_pPos >= v.m_pLoopEnd) v.m_pPos = v.m_pLoopStart + (v.m_pPos - v.m_pLoopEnd);
    } else {
        v.m_pPos = v.m_pLoopEnd - C;
        v.m_bBackwards = 1;
    }
}

inline void RefMixVoice(float* out, uint8_t& sounding, MixVoice& v, uint8_t& fading, uint32_t frames, bool acc,
                        int mode) {
    // When adding, a flag that is already set stays set.
    if (!acc) fading = 0;
    uint32_t f = 0;
    auto delay = [&] {
        while (v.m_nStartDelay > 0 && f < frames) {
            if (!acc) out[2 * f] = out[2 * f + 1] = 0.0f;
            ++f;
            --v.m_nStartDelay;
        }
    };
    auto fadeFrame = [&] {
        // The gain moves before the frame is written, so the last fade frame is the one that
        // reaches zero.
        --v.m_nFadeFrames;
        v.m_fGainL += v.m_fFadeL;
        v.m_fGainR += v.m_fFadeR;
        RefOut(out + 2 * f, v, mode, acc);
        RefAdvance(v);
        ++f;
    };
    const float* end = v.m_pEnd;
    const float* loopEnd = v.m_pLoopEnd < end ? v.m_pLoopEnd : end;
    if (sounding) {
        delay();
        while (f < frames && v.m_nFadeFrames == 0) {
            const float* limit = v.m_nLoopMode == 0 ? end : loopEnd;
            while (f < frames && (v.m_bBackwards ? v.m_pPos > v.m_pLoopStart : v.m_pPos < limit)) {
                if (v.m_nRampFrames > 0) {
                    --v.m_nRampFrames;
                    v.m_fGainL += v.m_fRampL;
                    v.m_fGainR += v.m_fRampR;
                }
                RefOut(out + 2 * f, v, mode, acc);
                RefAdvance(v);
                ++f;
            }
            if (f < frames) {
                if (v.m_bBackwards || RefLoops(v)) {
                    RefLoopRule(v);
                } else {
                    sounding = 0;
                    v.m_nRampFrames = 0;
                    v.m_nFadeFrames = 256;
                    // This is -1/256: a gain of 0.5 falls by 0.001953125 a frame for 256 frames.
                    v.m_fFadeL = v.m_fGainL * -0.00390625f;
                    v.m_fFadeR = v.m_fGainR * -0.00390625f;
                }
            }
        }
    } else if (v.m_nFadeFrames == 0) {
        // A voice neither sounding nor fading writes nothing, not even zeros when replacing.
        return;
    }
    if (f < frames && v.m_nFadeFrames != 0) {
        delay();
        fading = 1;
        while (f < frames && v.m_nFadeFrames > 0) {
            if (!v.m_bBackwards) {
                const float* limit = v.m_nLoopMode == 0 ? end : loopEnd;
                if (v.m_pPos > limit) v.m_pPos = limit;
                while (f < frames && v.m_nFadeFrames > 0) {
                    fadeFrame();
                    // Without a loop the voice stays at the limit and repeats that frame while it
                    // fades; with one it leaves for RefLoopRule.
                    if (v.m_pPos >= limit) {
                        v.m_pPos = limit;
                        if (RefLoops(v)) break;
                    }
                }
            } else {
                while (f < frames && v.m_nFadeFrames > 0 && v.m_pPos > v.m_pLoopStart) fadeFrame();
            }
            if (f < frames && v.m_nFadeFrames > 0) {
                if (!v.m_bBackwards && !RefLoops(v)) break;
                RefLoopRule(v);
            }
        }
        if (!acc)
            for (; f < frames; ++f) out[2 * f] = out[2 * f + 1] = 0.0f;
    }
}

}  // namespace mixtest
