#include "engine/mixer/BlockFilter.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <type_traits>
#include <utility>

#include "engine/core/SimdLevel.h"
#include "engine/mixer/MixChannel.h"


namespace {

// The kinds' Steps run on these in plain vector arithmetic; inlined into the
// AVX2 loops they become AVX2 code. (Built with -Wno-psabi: the warning about
// 32-byte vectors passed without AVX concerns calls that never remain.)
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

constexpr int kMaxGroupChannels = 4;      // channels a group of lanes holds (AVX2)
// Groups of one loop: their recursions overlap. More would spill the Steps'
// coefficients and states out of the vector registers.
constexpr int kInterleavedGroups4 = 4;    // SSE2, two channels a group
constexpr int kInterleavedGroups8 = 2;    // AVX2, four channels a group
constexpr int kMaxInterleavedGroups = 4;

// The filters of up to kMaxGroupChannels channels, lane 2k the left side of
// channel k and 2k + 1 its right. A group with fewer channels repeats its last
// channel: the repeated lanes compute, and write back, the same values.
template <class Kind>
struct LaneGroup {
    Kind* sides[2 * kMaxGroupChannels];
    float* samples[kMaxGroupChannels];
};

template <class V, class Kind>
__attribute__((always_inline)) inline V Gather(const LaneGroup<Kind>& g, float Kind::*member) {
    V v;
    for (int j = 0; j < int(sizeof(V) / sizeof(float)); ++j) v[j] = g.sides[j]->*member;
    return v;
}

template <class V, class Kind>
__attribute__((always_inline)) inline void Scatter(const LaneGroup<Kind>& g, float Kind::*member, V v) {
    for (int j = 0; j < int(sizeof(V) / sizeof(float)); ++j) g.sides[j]->*member = v[j];
}

template <class V, class Kind>
using StepOf = typename Kind::template Step<V>;

template <class V, class Kind>
__attribute__((always_inline)) inline StepOf<V, Kind> StartStep(const LaneGroup<Kind>& g) {
    return StepOf<V, Kind>([&](auto member) { return Gather<V>(g, static_cast<float Kind::*>(member)); });
}

template <class V, class Kind>
__attribute__((always_inline)) inline void SaveStep(const StepOf<V, Kind>& step, const LaneGroup<Kind>& g) {
    step.Save([&](auto member, V v) { Scatter<V>(g, static_cast<float Kind::*>(member), v); });
}

// One frame of two channels: [L R] of each.
inline __m128 LoadPairs(float* const* samples, uint32_t t) {
    const __m128 a = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples[0] + 2 * t)));
    return _mm_loadh_pi(a, reinterpret_cast<const __m64*>(samples[1] + 2 * t));
}

inline void StorePairs(float* const* samples, uint32_t t, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(samples[0] + 2 * t), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(samples[1] + 2 * t), v);
}

// One frame of a group's channels in lanes, and back.
__attribute__((always_inline)) inline void Load(Lanes4& v, float* const* samples, uint32_t t) {
    v = Lanes4(LoadPairs(samples, t));
}
__attribute__((always_inline)) inline void Store(Lanes4 v, float* const* samples, uint32_t t) {
    StorePairs(samples, t, __m128(v));
}
__attribute__((always_inline)) inline void Load(Lanes8& v, float* const* samples, uint32_t t) {
    v = __builtin_shufflevector(Lanes4(LoadPairs(samples, t)), Lanes4(LoadPairs(samples + 2, t)), 0, 1, 2, 3, 4, 5,
                                6, 7);
}
__attribute__((always_inline)) inline void Store(Lanes8 v, float* const* samples, uint32_t t) {
    StorePairs(samples, t, __m128(Lanes4(__builtin_shufflevector(v, v, 0, 1, 2, 3))));
    StorePairs(samples + 2, t, __m128(Lanes4(__builtin_shufflevector(v, v, 4, 5, 6, 7))));
}

// A few groups through their Steps, frame by frame, their
// recursions overlapping. Missing groups repeat the first: they load the same
// frame before anything is stored and store the same values.
template <class V, class Kind, size_t... G>
__attribute__((always_inline)) inline void RunGroups(const LaneGroup<Kind>* groups, int count, uint32_t frames,
                                                     std::index_sequence<G...>) {
    const LaneGroup<Kind>* group[] = {&groups[int(G) < count ? G : 0]...};
    StepOf<V, Kind> step[] = {StartStep<V>(*group[G])...};
    for (uint32_t t = 0; t < frames; ++t) {
        V in[sizeof...(G)], out[sizeof...(G)];
        (Load(in[G], group[G]->samples, t), ...);
        ((out[G] = step[G](in[G])), ...);
        (Store(out[G], group[G]->samples, t), ...);
    }
    ((int(G) < count ? SaveStep<V>(step[G], *group[G]) : void()), ...);
}


// SSE2: groups of two channels.
template <class Kind>
void RunGroups4(const LaneGroup<Kind>* groups, int count, uint32_t frames) {
    RunGroups<Lanes4>(groups, count, frames, std::make_index_sequence<kInterleavedGroups4>());
}

// AVX2: groups of four channels.
template <class Kind>
__attribute__((target("avx2"))) void RunGroups8(const LaneGroup<Kind>* groups, int count, uint32_t frames) {
    RunGroups<Lanes8>(groups, count, frames, std::make_index_sequence<kInterleavedGroups8>());
}

// Every channel of the list through one kind of Kind, each channel's two
// objects given by sides(channel) -> {left, right}.
template <class Kind, class Sides>
void RunKind(const FilterTarget* targets, const int* list, int count, uint32_t frames, Sides sides) {
    const bool wide = UseAvx2();
    const int perGroup = wide ? kMaxGroupChannels : kMaxGroupChannels / 2;
    const int perLoop = wide ? kInterleavedGroups8 : kInterleavedGroups4;
    for (int first = 0; first < count;) {
        LaneGroup<Kind> groups[kMaxInterleavedGroups];
        int made = 0;
        for (; made < perLoop && first < count; ++made) {
            LaneGroup<Kind>& g = groups[made];
            const int n = count - first < perGroup ? count - first : perGroup;
            for (int k = 0; k < kMaxGroupChannels; ++k) {
                const FilterTarget& t = targets[list[first + (k < n ? k : n - 1)]];
                const auto pair = sides(t.channel);
                g.sides[2 * k] = static_cast<Kind*>(pair.first);
                g.sides[2 * k + 1] = static_cast<Kind*>(pair.second);
                g.samples[k] = t.samples;
            }
            first += n;
        }
        if (wide)
            RunGroups8(groups, made, frames);
        else
            RunGroups4(groups, made, frames);
    }
}

template <class A, class B>
struct SidePair {
    A* first;
    B* second;
};

}  // namespace

void FilterChannelBlocks(const FilterTarget* targets, int count, uint32_t frames) {
    if (count <= 0 || frames == 0) return;
    int list[128];
    if (count > int(sizeof list / sizeof list[0])) count = int(sizeof list / sizeof list[0]);

    // The bands in order for every channel; each channel's later stages follow its earlier ones.
    for (int b = 0; b < kNumEqBands; ++b) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (targets[i].channel->m_eq[b].m_bOn) list[n++] = i;
        RunKind<PeakingEq>(targets, list, n, frames, [b](MixChannel* ch) {
            return SidePair<PeakingEq, PeakingEq>{&ch->m_eq[b].m_left, &ch->m_eq[b].m_right};
        });
    }
    // Then the filters, one kind at a time (kind 0 passes the signal as it is).
    for (uint32_t kind = kFilterNone + 1; kind < kFilterKindCount; ++kind) {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const MixChannel* ch = targets[i].channel;
            if (ch->m_bFilterOn && ch->m_nFilterKind == kind) list[n++] = i;
        }
        if (n == 0) continue;
        VisitFilterKind(kind, [&](auto* kindTag) {
            using Kind = std::remove_pointer_t<decltype(kindTag)>;
            if constexpr (!std::is_same_v<Kind, ChannelFilter>) {
                RunKind<Kind>(targets, list, n, frames, [](MixChannel* ch) {
                    return SidePair<ChannelFilter, ChannelFilter>{ch->m_pFilterL, ch->m_pFilterR};
                });
            }
        });
    }
}
