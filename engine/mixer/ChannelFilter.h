#pragma once
// Built-in filters of a mixing channel (nine kinds chosen by index) and the
// peaking equaliser band. Each object filters one side of an interleaved
// stereo block in place: it touches samples[0], samples[2], ... only.
//
// Each kind's recursion is written once, as its Step: one frame in any
// arithmetic T, float for Process, or vector lanes that run the filters of
// several channel sides side by side (BlockFilter.h). A Step reads the
// object's coefficients and state through get(member) and gives its state
// back through put(member, value); lane by lane it does the same float
// operations in the same order, so both give the same values.
#include <cstdint>

class ChannelFilter {
public:
    virtual ~ChannelFilter() = default;
    virtual void Process(float* samples, int32_t frames);
    virtual void SetParam1(float value);
    virtual void SetParam2(float value);
    virtual void Reset();
    // 1: first parameter's name, 2: second parameter's name, else the kind's name.
    virtual const char* GetName(int32_t index);
};

// Kind indexes as instruments store them.
enum ChannelFilterKind : uint32_t {
    kFilterNone = 0,
    kFilterLpf2P = 1,
    kFilterLpf = 2,
    kFilterLpf2 = 3,
    kFilterBandpass = 4,
    kFilterNotch = 5,
    kFilterLpf3 = 6,
    kFilterAllpass = 7,
    kFilterDcRemoval = 8,
    kFilterKindCount = 9,
};

// A new filter object of the given kind (kind 0, or any unknown kind: pass-through).
ChannelFilter* CreateChannelFilter(uint32_t kind);

// The histories of a second-order section after a frame: input and output
// move one place on.
template <class T>
__attribute__((always_inline)) inline void ShiftHistories(T in, T out, T& x1, T& x2, T& y1, T& y2) {
    y2 = y1;
    y1 = out;
    x2 = x1;
    x1 = in;
}

// Process of every kind: its Step over one side of an interleaved block.
template <class Kind>
void ProcessSide(Kind& filter, float* samples, int32_t frames) {
    typename Kind::template Step<float> step([&](auto member) { return filter.*member; });
    for (int32_t i = 0; i < frames; ++i) samples[2 * i] = step(samples[2 * i]);
    step.Save([&](auto member, float value) { filter.*member = value; });
}

// Parameter conditioning shared by the kinds.
float ClampFilterFrequency(float hz);   // 1 .. 10,000 Hz
float FloorFilterAmount(float value);   // at least 0.01

class Lpf2PFilter : public ChannelFilter {
public:
    Lpf2PFilter();
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fQ = 0.0f;
    float m_fCutoff = 0.0f;
    float m_fC = 0.0f;
    float m_fOneMinusC = 1.0f;
    float m_fFeedback = 0.0f;
    float m_fS1 = 0.0f;
    float m_fS2 = 0.0f;

    template <class T>
    struct Step {
        T c, omc, g, s1, s2;
        template <class Get>
        explicit Step(Get get)
            : c(get(&Lpf2PFilter::m_fC)), omc(get(&Lpf2PFilter::m_fOneMinusC)), g(get(&Lpf2PFilter::m_fFeedback)),
              s1(get(&Lpf2PFilter::m_fS1)), s2(get(&Lpf2PFilter::m_fS2)) {}
        __attribute__((always_inline)) T operator()(T in) {
            s1 = c * (in + g * (s1 - s2)) + omc * s1;
            s2 = c * s1 + omc * s2;
            return s2;
        }
        template <class Put>
        void Save(Put put) const {
            put(&Lpf2PFilter::m_fS1, s1);
            put(&Lpf2PFilter::m_fS2, s2);
        }
    };
};

class LpfFilter : public ChannelFilter {
public:
    LpfFilter();
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fDamping = 0.0f;
    float m_fCutoff = 0.0f;
    float m_fC = 0.0f;
    float m_fPos = 0.0f;
    float m_fVel = 0.0f;

    template <class T>
    struct Step {
        T c, r, p, v;
        template <class Get>
        explicit Step(Get get)
            : c(get(&LpfFilter::m_fC)), r(get(&LpfFilter::m_fDamping)), p(get(&LpfFilter::m_fPos)),
              v(get(&LpfFilter::m_fVel)) {}
        __attribute__((always_inline)) T operator()(T in) {
            v = v + c * (in - p);
            p = p + v;
            const T out = p;
            v = r * v;
            return out;
        }
        template <class Put>
        void Save(Put put) const {
            put(&LpfFilter::m_fPos, p);
            put(&LpfFilter::m_fVel, v);
        }
    };
};

class Lpf2Filter : public LpfFilter {
public:
    Lpf2Filter();
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    const char* GetName(int32_t index) override;

    float m_fCosW = 1.0f;
};

class BandpassFilter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fY1 = 0.0f;
    float m_fY2 = 0.0f;
    float m_fFrequency = 0.0f;
    float m_fAmount = 0.0f;
    float m_fCosW = 0.0f;
    float m_fA0 = 0.0f;
    float m_fB1 = 0.0f;
    float m_fB2 = 0.0f;

    template <class T>
    struct Step {
        T a0, b1, b2, y1, y2;
        template <class Get>
        explicit Step(Get get)
            : a0(get(&BandpassFilter::m_fA0)), b1(get(&BandpassFilter::m_fB1)), b2(get(&BandpassFilter::m_fB2)),
              y1(get(&BandpassFilter::m_fY1)), y2(get(&BandpassFilter::m_fY2)) {}
        __attribute__((always_inline)) T operator()(T in) {
            const T out = a0 * in + b1 * y1 + b2 * y2;
            y2 = y1;
            y1 = out;
            return out;
        }
        template <class Put>
        void Save(Put put) const {
            put(&BandpassFilter::m_fY1, y1);
            put(&BandpassFilter::m_fY2, y2);
        }
    };
};

class NotchFilter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fY1 = 0.0f;
    float m_fY2 = 0.0f;
    float m_fX1 = 0.0f;
    float m_fX2 = 0.0f;
    float m_fCosW = 0.0f;
    float m_fA0 = 0.0f;
    float m_fA1 = 0.0f;
    float m_fB1 = 0.0f;
    float m_fB2 = 0.0f;
    float m_fAmount = 0.0f;
    float m_fFrequency = 0.0f;

    template <class T>
    struct Step {
        T a0, a1, b1, b2, x1, x2, y1, y2;
        template <class Get>
        explicit Step(Get get)
            : a0(get(&NotchFilter::m_fA0)), a1(get(&NotchFilter::m_fA1)), b1(get(&NotchFilter::m_fB1)),
              b2(get(&NotchFilter::m_fB2)), x1(get(&NotchFilter::m_fX1)), x2(get(&NotchFilter::m_fX2)),
              y1(get(&NotchFilter::m_fY1)), y2(get(&NotchFilter::m_fY2)) {}
        __attribute__((always_inline)) T operator()(T in) {
            const T out = a0 * (in + x2) + a1 * x1 + b1 * y1 + b2 * y2;
            ShiftHistories(in, out, x1, x2, y1, y2);
            return out;
        }
        template <class Put>
        void Save(Put put) const {
            put(&NotchFilter::m_fX1, x1);
            put(&NotchFilter::m_fX2, x2);
            put(&NotchFilter::m_fY1, y1);
            put(&NotchFilter::m_fY2, y2);
        }
    };
};

class Lpf3Filter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fAmount = 0.0f;
    float m_fState = 0.0f;

    template <class T>
    struct Step {
        T a, s;
        template <class Get>
        explicit Step(Get get) : a(get(&Lpf3Filter::m_fAmount)), s(get(&Lpf3Filter::m_fState)) {}
        __attribute__((always_inline)) T operator()(T in) {
            s = s + a * (in - s);
            return s;
        }
        template <class Put>
        void Save(Put put) const {
            put(&Lpf3Filter::m_fState, s);
        }
    };
};

class AllpassFilter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fFrequency = 0.0f;
    float m_fAmount = 0.0f;
    float m_fCosW = 0.0f;
    float m_fSinW = 0.0f;
    float m_fCosOverR = 0.0f;
    float m_fSinOverR = 0.0f;
    float m_fRCos = 0.0f;
    float m_fRSin = 0.0f;
    float m_fC0 = 0.0f, m_fC1 = 0.0f, m_fC2 = 0.0f, m_fC3 = 0.0f, m_fC4 = 0.0f;
    float m_fX1 = 0.0f;
    float m_fX2 = 0.0f;
    float m_fY1 = 0.0f;
    float m_fY2 = 0.0f;

    template <class T>
    struct Step {
        T c0, c1, c2, c3, c4, x1, x2, y1, y2;
        template <class Get>
        explicit Step(Get get)
            : c0(get(&AllpassFilter::m_fC0)), c1(get(&AllpassFilter::m_fC1)), c2(get(&AllpassFilter::m_fC2)),
              c3(get(&AllpassFilter::m_fC3)), c4(get(&AllpassFilter::m_fC4)), x1(get(&AllpassFilter::m_fX1)),
              x2(get(&AllpassFilter::m_fX2)), y1(get(&AllpassFilter::m_fY1)), y2(get(&AllpassFilter::m_fY2)) {}
        __attribute__((always_inline)) T operator()(T in) {
            const T out = c0 * in + c1 * x1 + c2 * x2 + c3 * y1 + c4 * y2;
            ShiftHistories(in, out, x1, x2, y1, y2);
            return out;
        }
        template <class Put>
        void Save(Put put) const {
            put(&AllpassFilter::m_fX1, x1);
            put(&AllpassFilter::m_fX2, x2);
            put(&AllpassFilter::m_fY1, y1);
            put(&AllpassFilter::m_fY2, y2);
        }
    };
};

class DcRemovalFilter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fPos = 0.0f;
    float m_fVel = 0.0f;

    template <class T>
    struct Step {
        T p, v;
        template <class Get>
        explicit Step(Get get) : p(get(&DcRemovalFilter::m_fPos)), v(get(&DcRemovalFilter::m_fVel)) {}
        __attribute__((always_inline)) T operator()(T in) {
            v = v + 0.000004567f * (in - p);
            p = p + v;
            v = 0.96f * v;
            return in - p;
        }
        template <class Put>
        void Save(Put put) const {
            put(&DcRemovalFilter::m_fPos, p);
            put(&DcRemovalFilter::m_fVel, v);
        }
    };
};

// One equaliser band of one side: the peaking equaliser with Q = 1.
class PeakingEq {
public:
    PeakingEq();
    virtual ~PeakingEq() = default;
    void Update();
    void Process(float* samples, int32_t frames);

    float m_fRate = 44100.0f;
    float m_fGain = 0.0f;        // dB
    float m_fFrequency = 11050.0f;
    float m_fA0 = 1.0f, m_fA1 = 0.0f, m_fA2 = 0.0f;
    float m_fB0 = 1.0f, m_fB1 = 0.0f, m_fB2 = 0.0f;
    float m_fX0 = 0.0f, m_fX1 = 0.0f, m_fX2 = 0.0f;
    float m_fY1 = 0.0f, m_fY2 = 0.0f;

    // The coefficients divided by a0 once for the block, then one value a frame.
    template <class T>
    struct Step {
        T kb0, kb1, kb2, ka1, ka2, x0, x1, x2, y1, y2;
        template <class Get>
        explicit Step(Get get)
            : kb0(get(&PeakingEq::m_fB0) / get(&PeakingEq::m_fA0)), kb1(get(&PeakingEq::m_fB1) / get(&PeakingEq::m_fA0)),
              kb2(get(&PeakingEq::m_fB2) / get(&PeakingEq::m_fA0)), ka1(get(&PeakingEq::m_fA1) / get(&PeakingEq::m_fA0)),
              ka2(get(&PeakingEq::m_fA2) / get(&PeakingEq::m_fA0)), x0(get(&PeakingEq::m_fX0)),
              x1(get(&PeakingEq::m_fX1)), x2(get(&PeakingEq::m_fX2)), y1(get(&PeakingEq::m_fY1)),
              y2(get(&PeakingEq::m_fY2)) {}
        __attribute__((always_inline)) T operator()(T in) {
            x2 = x1;
            x1 = x0;
            x0 = in;
            const T out = kb0 * x0 + kb1 * x1 + kb2 * x2 - ka1 * y1 - ka2 * y2;
            y2 = y1;
            y1 = out;
            return out;
        }
        template <class Put>
        void Save(Put put) const {
            put(&PeakingEq::m_fX0, x0);
            put(&PeakingEq::m_fX1, x1);
            put(&PeakingEq::m_fX2, x2);
            put(&PeakingEq::m_fY1, y1);
            put(&PeakingEq::m_fY2, y2);
        }
    };
};

// The nine kinds in the order of their index (the index instruments store):
// the one list that both CreateChannelFilter and the block filtering follow.
template <class... Kinds>
struct FilterKindList {
    static constexpr uint32_t kCount = sizeof...(Kinds);
};
using ChannelFilterKinds = FilterKindList<ChannelFilter, Lpf2PFilter, LpfFilter, Lpf2Filter, BandpassFilter,
                                          NotchFilter, Lpf3Filter, AllpassFilter, DcRemovalFilter>;
static_assert(ChannelFilterKinds::kCount == kFilterKindCount, "one class a kind index");

// Calls visit(static_cast<Kind*>(nullptr)) with the class of the kind of that
// index; false (and no call) for an index outside the list.
template <class Visit, class First, class... Rest>
bool VisitFilterKind(uint32_t kind, Visit&& visit, FilterKindList<First, Rest...>) {
    if (kind == 0) {
        visit(static_cast<First*>(nullptr));
        return true;
    }
    if constexpr (sizeof...(Rest) > 0)
        return VisitFilterKind(kind - 1, visit, FilterKindList<Rest...>());
    else
        return false;
}

template <class Visit>
bool VisitFilterKind(uint32_t kind, Visit&& visit) {
    return VisitFilterKind(kind, visit, ChannelFilterKinds());
}
