// Voice mixing loops: resampling with no, linear or cubic interpolation,
// forward and ping-pong loops, the volume/pan ramp, the cut fade and start
// delays. Every mode, direction, destination and gain behaviour is a separate
// instantiation, so the inner loops carry no tests; the number of frames
// before a loop point is worked out once per run instead of per frame. The
// groups of four or eight frames are in VoiceGroups.h.
#include <cstring>

#include "engine/core/SimdLevel.h"
#include "engine/mixer/MixPitch.h"
#include "engine/mixer/SndEngine.h"
#include "engine/mixer/VoiceGroups.h"

namespace voicemix {

// Filled by g_tablesInit when the program's statics are set up. Until then both tables are all
// zeros, so a cubic voice mixed from another file's static initialiser could come out silent.
alignas(16) CubicCoeffs g_cubic[kInterpTableSize];
float g_linear[kInterpTableSize];

}  // namespace voicemix

namespace {

using namespace voicemix;

struct TablesInit {
    TablesInit() {
        BuildCubicTable(g_cubic);
        BuildLinearTable(g_linear);
    }
} g_tablesInit;

// The state a run of frames works on; positions are value offsets from base.
struct RunState {
    // The voice's read pointer when the mix call began. It stays fixed while pos moves, and the
    // loop start is often a negative offset from it.
    const float* base;
    // Counted in float values, not frames: one stereo frame is a distance of 2.
    int64_t pos;
    uint32_t frac;
    // Source frames per output frame in 18-bit fixed point: 262144 plays at the sample's own rate,
    // 393216 at one and a half times that rate.
    uint32_t step;
    float gainL, gainR;
    float slideL, slideR;   // gain change before every frame of a ramp or fade
    float outL, outR;       // output gains of kDestScaled and kDestScaledStore
};

// Renders n frames. Back: running backwards (neighbours mirrored, position
// moves down). Hold: the position stays where it is (the fade at a sample's
// end) while the fraction keeps running. Slide: the gains change by the slide
// before every frame.
template <int Interp, bool Stereo, int Dest, bool Back, bool Slide, bool Hold>
inline void RenderRun(float* __restrict out, RunState& st, uint32_t n) {
    // Groups of eight come first if the processor has AVX2, then groups of four, then single
    // frames. With n = 15 that is 8 + 4 + 3; without AVX2 it is 12 + 3. A held run goes frame by
    // frame, because the groups have no Hold variant.
    constexpr int64_t C = Stereo ? 2 : 1;
    constexpr int64_t D = Back ? -C : C;  // one frame "ahead" in the reading direction
    const float* __restrict lin = g_linear;
    const CubicCoeffs* __restrict cub = g_cubic;
    GroupState g{st.base + st.pos, st.frac, st.step, st.gainL, st.gainR, st.slideL, st.slideR, st.outL, st.outR};
    uint32_t k = 0;
    if (!Hold) {
        if (n >= 8 && UseAvx2()) {
            RenderGroups8<Interp, Stereo, Dest, Back, Slide>(out, g, n / 8);
            k = n / 8 * 8;
        }
        const uint32_t groups = (n - k) / 4;
        RenderGroups4<Interp, Stereo, Dest, Back, Slide>(out + 2 * size_t(k), g, groups);
        k += 4 * groups;
    }
    // Gains and accumulator are taken back from g, so the single frames carry on where the groups
    // stopped. The accumulator counts from the start of the whole run, which is why base is not
    // moved along with it.
    const float* const base = g.base;
    float gL = g.gainL, gR = g.gainR;
    const float dL = st.slideL, dR = st.slideR;
    uint64_t acc = g.acc;
    const uint64_t step = g.step;
    for (; k < n; ++k) {
        if (Slide) {
            gL += dL;
            gR += dR;
        }
        // A held run keeps reading the same frame while t still follows the fraction.
        int64_t whole = Hold ? 0 : int64_t(acc >> 18);
        const float* v = Back ? base - whole * C : base + whole * C;
        uint32_t t = TableIndex(acc);
        float sL, sR;
        if (Interp == kNone) {
            sL = v[0];
            sR = Stereo ? v[1] : sL;
        } else if (Interp == kLinear) {
            // w is the share of the next frame in the reading direction, so a voice running
            // backwards blends towards the frame at the lower address.
            float w = lin[t];
            float iw = 1.0f - w;
            sL = w * v[D] + iw * v[0];
            sR = Stereo ? w * v[D + 1] + iw * v[1] : sL;
        } else {
            // Reads one frame behind v and two ahead with no bounds test. The sample memory must
            // therefore be readable that far outside the played range, on both sides, since D
            // changes sign when running backwards.
            const CubicCoeffs c = cub[t];
            sL = c.c1 * v[0] + c.c0 * v[-D] + c.c2 * v[D] + c.c3 * v[2 * D];
            sR = Stereo ? c.c1 * v[1] + c.c0 * v[-D + 1] + c.c2 * v[D + 1] + c.c3 * v[2 * D + 1] : sL;
        }
        if (Dest == kDestStore) {
            out[2 * k] = sL * gL;
            out[2 * k + 1] = sR * gR;
        } else if (Dest == kDestAdd) {
            out[2 * k] += sL * gL;
            out[2 * k + 1] += sR * gR;
        } else if (Dest == kDestScaled) {
            // The output gain is applied on top of the voice gain and is not stored in it, so
            // ramps and fades keep working on the voice gain alone.
            out[2 * k] += sL * gL * st.outL;
            out[2 * k + 1] += sR * gR * st.outR;
        } else {
            out[2 * k] = sL * gL * st.outL;
            out[2 * k + 1] = sR * gR * st.outR;
        }
        acc += step;
    }
    // Whole frames become a distance in values and the rest stays as the fraction. A stereo run
    // that ends with acc at 3.5 frames (917504) moves pos by 6 and keeps 131072.
    int64_t moved = Hold ? 0 : int64_t(acc >> 18) * C;
    st.pos += Back ? -moved : moved;
    st.frac = uint32_t(acc) & kFracMask;
    st.gainL = gL;
    st.gainR = gR;
}

// Frames that can be rendered while the position stays short of a limit
// dist values away (in the direction of travel); UINT32_MAX when unbounded.
inline uint32_t FramesBefore(int64_t dist, uint32_t frac, uint32_t step, int64_t channels) {
    // Tested before the zero step: a voice already at its limit gets 0 frames even if it does not
    // move.
    if (dist <= 0) return 0;
    // A partial frame counts as a whole one: 3 values of stereo are 2 frames.
    uint64_t frames = uint64_t((dist + channels - 1) / channels);
    if (step == 0) return UINT32_MAX;
    // Cannot go below zero: frames is at least 1 here and the fraction is less than one frame.
    uint64_t room = (frames << 18) - frac;
    // Rounded up, because a frame that starts short of the limit is still played. For 10 mono
    // frames, fraction 0 and step 393216 this gives 7: positions 0 to 9 in steps of 1.5 are
    // rendered and the next would be 10.5.
    uint64_t n = (room + step - 1) / step;
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

inline uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

inline void Zero(float* out, uint32_t frames) {
    if (frames) std::memset(out, 0, size_t(frames) * 2 * sizeof(float));
}

// How a voice behaves at its limit.
enum LimitRule { kRuleEnd, kRuleForward, kRulePingPong };

// The life of one voice in one block. Mix turns the voice's pointers into offsets, Main plays up
// to the limits, Fade takes over once fade frames are set, and Mix writes position, fraction and
// gains back. All of them share out, st and frames, which move forward together.
template <int Interp, bool Stereo, int Dest>
struct VoiceBody {
    template <bool Back, bool Slide, bool Hold>
    static void Run(float*& out, RunState& st, uint32_t n) {
        // Callers pass zero lengths freely, for example when a ramp covers the whole run.
        if (n == 0) return;
        RenderRun<Interp, Stereo, Dest, Back, Slide, Hold>(out, st, n);
        out += 2 * size_t(n);
    }

    // Main part: plays until the frames are done or the fade begins.
    static void Main(float*& out, MixChannel* ch, MixVoice* v, RunState& st, uint32_t& frames, int64_t end,
                     int64_t loopStart, int64_t loopEnd, LimitRule rule) {
        constexpr int64_t C = Stereo ? 2 : 1;
        // A voice that arrives with a cut fade pending skips this loop, and one that reaches its
        // end here leaves it by setting the fade frames. Either way Mix gives the remaining frames
        // to Fade.
        while (frames > 0 && v->m_nFadeFrames == 0) {
            uint32_t n;
            if (!v->m_bBackwards) {
                // A looping voice stops at the loop end even if the loop is too short to follow,
                // in which case it ends there.
                int64_t limit = v->m_nLoopMode == 0 ? end : loopEnd;
                n = FramesBefore(limit - st.pos, st.frac, st.step, C);
            } else {
                n = FramesBefore(st.pos - loopStart, st.frac, st.step, C);
            }
            // Also brings the unbounded result for a zero step down to the block size.
            if (n > frames) n = frames;
            // Only the ramp frames go through the sliding loop; the rest of the run uses constant
            // gains. A ramp cut short by a loop point goes on in the next pass with the count that
            // is left.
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
            // A run that ends exactly at the limit leaves the position there. The next block then
            // gets n = 0 and applies the rule below before it renders anything.
            if (frames == 0) break;

            // The limit is reached with frames left.
            if (v->m_bBackwards) {
                // The backward run stops before the frame at loopStart, so that frame is played
                // once, as the first one forwards. Overshoot is dropped, but the fraction is kept.
                st.pos = loopStart;
                v->m_bBackwards = 0;
            } else if (rule == kRuleForward) {
                // Overshoot is carried into the loop, which keeps its length exact at high steps.
                // For a loop from 100 to 110, position 113 becomes 103 and 125 becomes 105. The
                // divisor is not zero, because this rule needs a loop of at least one frame.
                st.pos = loopStart + (st.pos - loopEnd) % (loopEnd - loopStart);
            } else if (rule == kRulePingPong) {
                // The turn starts on the last frame of the loop, which is heard twice at step 1:
                // frames 0 to 3 play as 0 1 2 3 3 2 1 0 1.
                st.pos = loopEnd - C;
                v->m_bBackwards = 1;
            } else {
                // The end of the sample becomes a fade from the current gains, so the sound does
                // not stop with a click. Each fade frame takes away 1/256 of the gain held now:
                // from 0.5 the slide is -0.001953125. An unfinished ramp is dropped, since the
                // fade replaces it.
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
            // Never more than the block or the fade has left, so the two counters below cannot
            // wrap.
            uint32_t budget = frames < v->m_nFadeFrames ? frames : v->m_nFadeFrames;
            uint32_t n;
            if (!v->m_bBackwards) {
                int64_t limit = v->m_nLoopMode == 0 ? end : loopEnd;
                // A voice may arrive past its limit, since its last step can overshoot. It is
                // pulled back so that the held frame is read at the limit itself.
                if (st.pos > limit) st.pos = limit;
                n = Min(budget, FramesBefore(limit - st.pos, st.frac, st.step, C));
                if (n == 0 && rule != kRuleEnd) {
                    // Already at the limit: one frame there before the loop rule.
                    Run<false, true, true>(out, st, 1);
                    // Counting this frame guarantees progress; with n = 0 the fade would not move
                    // on before the loop rule.
                    n = 1;
                } else {
                    Run<false, true, false>(out, st, n);
                }
                // The overshoot is cut off here, unlike in Main, so a forward loop in a fade
                // restarts exactly at loopStart.
                if (st.pos > limit) st.pos = limit;
                if (rule == kRuleEnd) {
                    // Held at the limit for the rest of the fade.
                    Run<false, true, true>(out, st, budget - n);
                    // The whole budget is spent, so the break below follows. That is why the final
                    // else further down is reached only by the ping-pong rule.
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

    static void Mix(float* out, MixChannel* ch, MixVoice* v, uint8_t* fadingFlag, uint32_t frames, float outL,
                    float outR) {
        constexpr int64_t C = Stereo ? 2 : 1;
        const bool sounding = ch->m_bSounding != 0;
        if (!sounding && v->m_nFadeFrames == 0) return;
        // A voice without data gives silence where the destination is overwritten and nothing
        // where it is added to.
        if (v->m_pPos == nullptr) {
            if (Stores(Dest)) Zero(out, frames);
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
        st.outL = outL;
        st.outR = outR;
        // A missing end counts as distance 0, so a voice without a loop ends at once instead of
        // reading on.
        const int64_t end = v->m_pEnd ? v->m_pEnd - v->m_pPos : 0;
        const int64_t loopStart = v->m_pLoopStart ? v->m_pLoopStart - v->m_pPos : 0;
        int64_t loopEnd = v->m_pLoopEnd ? v->m_pLoopEnd - v->m_pPos : 0;
        // Keeps a loop from running beyond the sample's data.
        if (loopEnd > end) loopEnd = end;
        // A loop shorter than one frame cannot be followed: the voice ends there.
        LimitRule rule = kRuleEnd;
        if (loopEnd - loopStart >= C) {
            if (v->m_nLoopMode == 1) rule = kRuleForward;
            if (v->m_nLoopMode == 2) rule = kRulePingPong;
        }

        if (sounding) {
            // The delay may span blocks: 300 frames with blocks of 128 are used up as 128, 128 and
            // 44. Storing destinations need zeros for these frames, while adding ones just skip
            // them.
            uint32_t d = v->m_nStartDelay < frames ? v->m_nStartDelay : frames;
            if (Stores(Dest)) Zero(out, d);
            out += 2 * size_t(d);
            frames -= d;
            v->m_nStartDelay -= d;
            Main(out, ch, v, st, frames, end, loopStart, loopEnd, rule);
        }
        // Tested after Main, because Main may have started the fade in this same block. The delay
        // counts here only for a voice whose channel was not sounding; after Main it is already 0
        // if frames are left.
        if (frames > 0 && v->m_nFadeFrames != 0) {
            uint32_t d = v->m_nStartDelay < frames ? v->m_nStartDelay : frames;
            if (Stores(Dest)) Zero(out, d);
            out += 2 * size_t(d);
            frames -= d;
            v->m_nStartDelay -= d;
            *fadingFlag = 1;
            Fade(out, v, st, frames, end, loopStart, loopEnd, rule);
            // The fade can finish before the block does, and a storing destination still holds old
            // data there.
            if (Stores(Dest)) Zero(out, frames);
        }
        // The pointer moves and the end and loop pointers stay absolute, so the next block works
        // out new offsets from the new position.
        v->m_pPos = v->m_pPos + st.pos;
        v->m_nFrac = st.frac;
        v->m_fGainL = st.gainL;
        v->m_fGainR = st.gainR;
    }
};

template <int Interp, bool Stereo>
void MixVoiceTo(DestKind dest, float* out, MixChannel* ch, MixVoice* v, uint8_t* fadingFlag, uint32_t frames,
                float outL, float outR) {
    // Turns the run-time destination into a template argument, so the choice is made once per
    // voice and block.
    switch (dest) {
    case kDestStore: VoiceBody<Interp, Stereo, kDestStore>::Mix(out, ch, v, fadingFlag, frames, outL, outR); break;
    case kDestAdd: VoiceBody<Interp, Stereo, kDestAdd>::Mix(out, ch, v, fadingFlag, frames, outL, outR); break;
    case kDestScaled: VoiceBody<Interp, Stereo, kDestScaled>::Mix(out, ch, v, fadingFlag, frames, outL, outR); break;
    case kDestScaledStore:
        VoiceBody<Interp, Stereo, kDestScaledStore>::Mix(out, ch, v, fadingFlag, frames, outL, outR);
        break;
    }
}

// One voice into out. The first voice of a channel (every kind but kDestAdd)
// clears the channel's fading flag.
template <bool Stereo>
void MixVoiceAny(int32_t mode, DestKind dest, float* out, MixChannel* ch, MixVoice* v, uint8_t* fadingFlag,
                 uint32_t frames, float outL = 1.0f, float outR = 1.0f) {
    if (dest != kDestAdd) *fadingFlag = 0;
    switch (mode) {
    case kInterpLinear: MixVoiceTo<kLinear, Stereo>(dest, out, ch, v, fadingFlag, frames, outL, outR); break;
    case kInterpCubic: MixVoiceTo<kCubic, Stereo>(dest, out, ch, v, fadingFlag, frames, outL, outR); break;
    default: MixVoiceTo<kNone, Stereo>(dest, out, ch, v, fadingFlag, frames, outL, outR); break;
    }
}

}  // namespace

// Catmull-Rom weights for the frame behind, the current one and the two ahead. They add up to 1:
// at i = 512 they are -0.0625, 0.5625, 0.5625 and -0.0625. At i = 0 only c1 is set, so an exact
// position returns the sample value itself.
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
    // Entry 256 is 0.25: a quarter of the next frame and three quarters of the current one.
    for (int i = 0; i < kInterpTableSize; ++i) table[i] = float(i) / 1024.0f;
}

const CubicCoeffs* GetCubicTable() { return g_cubic; }
const float* GetLinearTable() { return g_linear; }

void SndEngine::MixVoiceMono(float* out, MixChannel* channel, MixVoice* voice, uint8_t* fadingFlag, uint32_t frames,
                             bool accumulate) {
    MixVoiceAny<false>(m_nInterpolation, accumulate ? kDestAdd : kDestStore, out, channel, voice, fadingFlag, frames);
}

void SndEngine::MixVoiceStereo(float* out, MixChannel* channel, MixVoice* voice, uint8_t* fadingFlag,
                               uint32_t frames, bool accumulate) {
    MixVoiceAny<true>(m_nInterpolation, accumulate ? kDestAdd : kDestStore, out, channel, voice, fadingFlag, frames);
}

void SndEngine::RenderChannel(float* out, MixChannel* channel, int index, uint8_t* fadingFlags, uint32_t frames) {
    // The index is not checked against the flag array; the caller has to keep it in range.
    if (!channel || !fadingFlags) return;
    uint8_t* flag = &fadingFlags[index];
    *flag = 0;
    if (frames > kChannelBufferFrames) frames = kChannelBufferFrames;
    int n = channel->m_nVoices;
    if (n > kMaxVoices) n = kMaxVoices;
    // The first voice overwrites out and the later ones add to it, so out need not be cleared
    // before the call. They share one flag, which stays set if any of them faded.
    for (int k = 0; k < n; ++k) {
        MixVoice* v = &channel->m_voices[k];
        if (v->m_nChannels == 2)
            MixVoiceStereo(out, channel, v, flag, frames, k != 0);
        else
            MixVoiceMono(out, channel, v, flag, frames, k != 0);
    }
}

void SndEngine::RenderChannelInto(float* out, MixChannel* channel, int index, uint8_t* fadingFlags, uint32_t frames,
                                  float gainL, float gainR, bool store) {
    if (!channel || !fadingFlags) return;
    uint8_t* flag = &fadingFlags[index];
    *flag = 0;
    if (frames > kChannelBufferFrames) frames = kChannelBufferFrames;
    // Only the first voice is rendered, straight into the destination with the output gains
    // applied, so this suits a channel with a single voice.
    MixVoice* v = &channel->m_voices[0];
    const DestKind dest = store ? kDestScaledStore : kDestScaled;
    if (v->m_nChannels == 2)
        MixVoiceAny<true>(m_nInterpolation, dest, out, channel, v, flag, frames, gainL, gainR);
    else
        MixVoiceAny<false>(m_nInterpolation, dest, out, channel, v, flag, frames, gainL, gainR);
}

// Looks at every second value only, the left side of interleaved stereo, and n counts frames:
// -0.5, 0.9, 0.25, 0 with n = 2 gives 0.5. No frames give 0, and a NaN is passed over because its
// comparison fails.
float PeakLevel(const float* values, uint32_t n) {
    float peak = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        float a = values[2 * i] < 0.0f ? -values[2 * i] : values[2 * i];
        peak = a > peak ? a : peak;
    }
    return peak;
}
