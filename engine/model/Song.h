#pragma once
// The root of the song model.
//
// Threads: the main thread edits the song while the render thread plays it. Values
// changed while the audio runs (BPM, tempo, order entries, length, restart, channel
// count, master volume) go through the accessors below, which load and store them
// whole (relaxed atomics); every edit that deletes or replaces instruments, samples,
// patterns or synths is made with the audio stopped.
#include "engine/core/Relaxed.h"
#include <cstdint>

#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/PluginLinks.h"

constexpr int kSongPatterns = 256;
constexpr int kSongInstruments = 128;
constexpr int kSongSynths = 128;
constexpr int kOrderListSize = 256;
constexpr int kEffectSlots = 10;
constexpr int kEffectRoutes = 8;        // effect slots 0..7 route to later slots
constexpr int kRouteSends = 4;
constexpr int kSubGroups = 4;
constexpr int kSubGroupSends = 4;
constexpr int kSongMinChannels = 2;
constexpr int kSongMaxChannels = 64;
constexpr uint32_t kSongMinBpm = 32;
constexpr uint32_t kSongMaxBpm = 255;
constexpr uint32_t kSongMinTempo = 1;
constexpr uint32_t kSongMaxTempo = 31;
constexpr int kSongTitleMax = 254;      // characters SetTitle keeps
constexpr int kSongTextSize = 256;
constexpr int32_t kRouteNone = -1;

// Set by the mixer's strips while the render reads it.
struct EffectRoute {
    Relaxed<int32_t> target[kRouteSends];   // effect slot, -1 none
    Relaxed<float> level[kRouteSends];
    Relaxed<uint8_t> on[kRouteSends];
};

// The mixer's strips change it while the render reads it: each value is Relaxed.
struct SubGroup {
    Relaxed<uint8_t> on = 0;
    Relaxed<float> volume = 1.0f;
    Relaxed<uint8_t> sendOn[kSubGroupSends] = {};
    Relaxed<float> sendLevel[kSubGroupSends] = {1.0f, 1.0f, 1.0f, 1.0f};
    Relaxed<uint8_t> sendTarget[kSubGroupSends] = {0, 1, 2, 3};   // effect slots
    Relaxed<float> pan = 0.5f;      // stored, not used by the renderer
    Relaxed<uint8_t> flag2 = 0;     // the sub-group's output bus 0..15
};

class Song {
public:
    Song();
    // Frees comments, patterns, instruments (with their synths), song synths, effect
    // paths and loaded effects not yet handed to the engine.
    ~Song();
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // Tempo and size: stored unchanged (Validate clamps BPM and tempo).
    void SetBpm(uint32_t bpm);
    uint32_t GetBpm() const;
    void SetTempo(uint32_t tempo);
    uint32_t GetTempo() const;
    void SetNumChannels(int n);   // held within 2..64
    int GetNumChannels() const;

    // Order list. Positions outside 0..255 read 0 and are not written.
    void SetPatternList(const uint8_t list[kOrderListSize]);
    int GetPatternPosIndex(int pos) const;
    void SetPatternPosIndex(uint16_t pos, uint8_t pattern);
    void SetPatternPosLength(uint32_t length);
    uint32_t GetPatternPosLength() const;
    void SetPatternPosRestart(uint32_t restart);
    uint32_t GetPatternPosRestart() const;

    // Slots. Every operation that is given an object takes ownership: where it refuses
    // (table full, index out of range) the object is deleted.
    // Index used, or -1 when 256 patterns are counted.
    int AddPattern(Pattern* pattern);
    // Frees the pattern in slot i and stores the new one (null allowed); false out of range.
    bool SetPattern(int i, Pattern* pattern);
    Pattern* GetPattern(int i) const;   // null outside 0..255
    int GetNumPatterns() const { return m_nNumPatterns; }
    // Index used, or -1 when 128 instruments are counted.
    int AddInstrument(Instrument* instrument);
    bool SetInstrument(uint16_t i, Instrument* instrument);
    Instrument* GetInstrument(int i) const;   // null outside 0..127
    int GetNumInstruments() const { return m_nNumInstruments; }
    void SwapInstruments(uint16_t a, uint16_t b);
    // Nothing unless both instruments exist and neither has its own synth.
    void SwapSamples(uint16_t instrA, uint16_t sampleA, uint16_t instrB, uint16_t sampleB);
    // Deletes the synth in slot i and stores the new one.
    bool SetSynth(uint16_t i, Synth* synth);
    Synth* GetSynth(int i) const;   // null outside 0..127
    // The occupied synth slots in ascending order, so that the render need not
    // look at all 128: slot k of GetSynthSlotCount ().
    int GetSynthSlotCount() const { return m_nSynthSlots; }
    int GetSynthSlot(int k) const { return m_aSynthSlots[k]; }
    // Frees the previous path of slot i and stores a copy (null clears it).
    void SetEffectPath(int i, const char* path);
    const char* GetEffectPath(int i) const;   // null when none
    // Effects made by the song loader, waiting to be handed to the engine. The player
    // must take them when the song becomes current, or they would be deleted twice.
    bool SetLoadedEffect(int i, MultiFx* effect);
    MultiFx* GetLoadedEffect(int i) const;
    // Hands the loaded effect of slot i over (the caller owns it; the slot is cleared).
    MultiFx* TakeLoadedEffect(int i);
    // The engine's effect slot i through m_pEffectSlots, null when not linked.
    MultiFx* GetEffectSlot(int i) const;
    // The song's effect of slot i: the engine's slot when the song is linked to
    // the engine, else the effect the loader made and the player has not taken.
    MultiFx* GetSlotEffect(int i) const { return m_pEffectSlots ? GetEffectSlot(i) : GetLoadedEffect(i); }
    int CountInstruments() const;
    int CountSamples() const;

    // Texts.
    void SetTitle(const char* title);
    const char* GetTitle() const { return m_szTitle; }
    // Takes ownership of a new[] buffer (null clears).
    void SetComments(char* comments);
    const char* GetComments() const { return m_szComments; }
    void SetInfo(const char* info);
    const char* GetInfo() const { return m_szInfo; }

    void SetMasterVolume(float v);
    float GetMasterVolume() const;
    EffectRoute* GetEffectRoute(int i);   // null outside 0..7
    SubGroup* GetSubGroup(int i);         // null outside 0..3

    // Makes sample (instr, sample), already marked as a clone, share the data of
    // (srcInstr, srcSample), following a clone source one step.
    void LinkSampleClone(uint8_t instr, uint8_t sample, uint8_t srcInstr, uint8_t srcSample);

    // Clamps everything the player, sequencer and renderer use as an index, a bound
    // or a rate.
    void Validate();

    char m_szTitle[kSongTextSize] = {};
    uint32_t m_nBpm = 125;
    uint32_t m_nTempo = 6;
    uint32_t m_nPatternPosRestart = 0;
    uint32_t m_nPatternPosLength = 0;
    uint8_t m_aPatternList[kOrderListSize] = {};
    int32_t m_nNumChannels = 0;
    int32_t m_nNumPatterns = 0;
    Pattern* m_pPatterns[kSongPatterns] = {};
    int32_t m_nNumInstruments = 0;
    Instrument* m_pInstruments[kSongInstruments] = {};
    char* m_szComments = nullptr;           // owned, new[]
    char* m_szEffectPaths[kEffectSlots] = {};   // owned copies
    MultiFx** m_pEffectSlots = nullptr;     // the engine's ten slots; not owned
    // Effects the song loader made, owned by the song until the player takes them
    // (TakeLoadedEffect) for the engine's slots; ~Song unloads and deletes the rest.
    MultiFx* m_pEffects[kEffectSlots] = {};
    float m_fMasterVolume = 1.0f;
    Synth* m_pSynths[kSongSynths] = {};     // owned
    uint8_t m_aSynthSlots[kSongSynths] = {};   // the occupied slots, ascending
    int m_nSynthSlots = 0;
    EffectRoute m_aEffectRouting[kEffectRoutes];
    SubGroup m_aSubGroups[kSubGroups];
    char m_szInfo[kSongTextSize] = {};
};
