/*
 * Owns a song's patterns, instruments, synths and loaded effects, and keeps the order list, tempo
 * and mixer settings beside them. Setters that take a pointer take ownership as well: the previous
 * occupant is destroyed, and a rejected object is destroyed rather than handed back. Values the
 * render thread reads go through LoadShared and StoreShared, which keep each value whole but
 * promise no order between values. Many setters store what they are given, so Validate has to run
 * afterwards to bring the fields into range. LinkSampleClone ties a sample already marked as a
 * clone to its source once both are in their slots.
 */
#include "engine/model/Song.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Log.h"
#include "engine/model/SharedValue.h"

namespace {

// Swaps NaN and infinities for the fallback. Range checks alone would let NaN through, since each
// comparison with it is false.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// The result comes from new[] and belongs to the caller. Null means either null text or no memory;
// the n + 1 covers the terminator.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

}  // namespace

Song::Song() {
    for (int r = 0; r < kEffectRoutes; ++r) {
        EffectRoute& route = m_aEffectRouting[r];
        for (int k = 0; k < kRouteSends; ++k) {
            // Sends point forward by default: route 0 aims at 1, 2 and so on, and a send that
            // would pass the last route gets kRouteNone. All start switched off, at level 1.
            int target = r + k + 1;
            route.target[k] = target >= kEffectRoutes ? kRouteNone : target;
            route.level[k] = 1.0f;
            route.on[k] = 0;
        }
    }
}

Song::~Song() {
    delete[] m_szComments;
    for (Pattern*& p : m_pPatterns) {
        delete p;
        p = nullptr;
    }
    for (Instrument*& inst : m_pInstruments) {
        delete inst;
        inst = nullptr;
    }
    for (Synth*& s : m_pSynths) {
        DestroyModelSynth(s);
        s = nullptr;
    }
    m_nSynthSlots = 0;
    for (char*& path : m_szEffectPaths) {
        delete[] path;
        path = nullptr;
    }
    for (MultiFx*& fx : m_pEffects) {
        DestroyModelEffect(fx);
        fx = nullptr;
    }
}

// The value is stored as given; the limits are applied by Validate.
void Song::SetBpm(uint32_t bpm) { StoreShared(m_nBpm, bpm); }
uint32_t Song::GetBpm() const { return LoadShared(m_nBpm); }
void Song::SetTempo(uint32_t tempo) { StoreShared(m_nTempo, tempo); }
uint32_t Song::GetTempo() const { return LoadShared(m_nTempo); }

void Song::SetNumChannels(int n) {
    if (n < kSongMinChannels) n = kSongMinChannels;
    if (n > kSongMaxChannels) n = kSongMaxChannels;
    StoreShared(m_nNumChannels, int32_t(n));
}

int Song::GetNumChannels() const { return LoadShared(m_nNumChannels); }

void Song::SetPatternList(const uint8_t list[kOrderListSize]) {
    if (!list) return;
    // Each entry is stored on its own, so a reader on another thread can meet a mix of old and new
    // entries while the loop runs.
    for (int i = 0; i < kOrderListSize; ++i) StoreShared(m_aPatternList[i], list[i]);
}

int Song::GetPatternPosIndex(int pos) const {
    // A position outside the list reads as 0, which callers cannot tell from an entry that holds
    // pattern 0.
    if (pos < 0 || pos >= kOrderListSize) return 0;
    return LoadShared(m_aPatternList[pos]);
}

void Song::SetPatternPosIndex(uint16_t pos, uint8_t pattern) {
    if (pos >= kOrderListSize) return;
    StoreShared(m_aPatternList[pos], pattern);
}

void Song::SetPatternPosLength(uint32_t length) { StoreShared(m_nPatternPosLength, length); }
uint32_t Song::GetPatternPosLength() const { return LoadShared(m_nPatternPosLength); }
void Song::SetPatternPosRestart(uint32_t restart) { StoreShared(m_nPatternPosRestart, restart); }
uint32_t Song::GetPatternPosRestart() const { return LoadShared(m_nPatternPosRestart); }

// Takes ownership even when the song is full: the pattern is then deleted and -1 returned, so the
// caller must not use it again.
int Song::AddPattern(Pattern* pattern) {
    if (!pattern) return -1;
    if (m_nNumPatterns < 0) m_nNumPatterns = 0;
    // Slots filled by SetPattern are skipped rather than overwritten.
    while (m_nNumPatterns < kSongPatterns && m_pPatterns[m_nNumPatterns]) ++m_nNumPatterns;
    if (m_nNumPatterns >= kSongPatterns) {
        delete pattern;
        return -1;
    }
    int index = m_nNumPatterns++;
    m_pPatterns[index] = pattern;
    return index;
}

bool Song::SetPattern(int i, Pattern* pattern) {
    if (i < 0 || i >= kSongPatterns) {
        delete pattern;
        return false;
    }
    // Storing the pattern a slot already holds must not delete it. The pattern count is left alone
    // here; AddPattern steps over slots filled this way.
    if (m_pPatterns[i] != pattern) delete m_pPatterns[i];
    m_pPatterns[i] = pattern;
    return true;
}

Pattern* Song::GetPattern(int i) const {
    if (i < 0 || i >= kSongPatterns) return nullptr;
    return m_pPatterns[i];
}

int Song::AddInstrument(Instrument* instrument) {
    if (!instrument) return -1;
    if (m_nNumInstruments < 0) m_nNumInstruments = 0;
    while (m_nNumInstruments < kSongInstruments && m_pInstruments[m_nNumInstruments]) ++m_nNumInstruments;
    if (m_nNumInstruments >= kSongInstruments) {
        delete instrument;
        return -1;
    }
    int index = m_nNumInstruments++;
    m_pInstruments[index] = instrument;
    return index;
}

bool Song::SetInstrument(uint16_t i, Instrument* instrument) {
    if (i >= kSongInstruments) {
        delete instrument;
        return false;
    }
    if (m_pInstruments[i] != instrument) delete m_pInstruments[i];
    m_pInstruments[i] = instrument;
    return true;
}

Instrument* Song::GetInstrument(int i) const {
    if (i < 0 || i >= kSongInstruments) return nullptr;
    return m_pInstruments[i];
}

// Only the pointers change places; swapping an index with itself or with an empty slot works too.
void Song::SwapInstruments(uint16_t a, uint16_t b) {
    if (a >= kSongInstruments || b >= kSongInstruments) return;
    Instrument* t = m_pInstruments[a];
    m_pInstruments[a] = m_pInstruments[b];
    m_pInstruments[b] = t;
}

void Song::SwapSamples(uint16_t instrA, uint16_t sampleA, uint16_t instrB, uint16_t sampleB) {
    Instrument* a = GetInstrument(instrA);
    Instrument* b = GetInstrument(instrB);
    // Both instruments must be free of a synth, by flag and by pointer, or nothing is swapped.
    if (!a || !b || a->m_bHasSynth || a->m_pSynth || b->m_bHasSynth || b->m_pSynth) return;
    if (sampleA >= kInstrumentSampleSlots || sampleB >= kInstrumentSampleSlots) return;
    Sample* t = a->m_pSamples[sampleA];
    a->m_pSamples[sampleA] = b->m_pSamples[sampleB];
    b->m_pSamples[sampleB] = t;
}

bool Song::SetSynth(uint16_t i, Synth* synth) {
    if (i >= kSongSynths) {
        DestroyModelSynth(synth);
        return false;
    }
    if (m_pSynths[i] != synth) DestroyModelSynth(m_pSynths[i]);
    m_pSynths[i] = synth;
    // Rebuilds the packed list of occupied slots in rising order: synths in slots 0, 3 and 7 give
    // the entries 0, 3, 7 and a count of 3. It must be redone whenever a slot changes.
    m_nSynthSlots = 0;
    for (int k = 0; k < kSongSynths; ++k)
        if (m_pSynths[k]) m_aSynthSlots[m_nSynthSlots++] = uint8_t(k);
    return true;
}

Synth* Song::GetSynth(int i) const {
    if (i < 0 || i >= kSongSynths) return nullptr;
    return m_pSynths[i];
}

void Song::SetEffectPath(int i, const char* path) {
    if (i < 0 || i >= kEffectSlots) return;
    // Copied before the old path is freed, so the argument may be the string that GetEffectPath
    // returned. Null text, or a failed copy, leaves the slot without a path.
    char* copy = CopyText(path);
    delete[] m_szEffectPaths[i];
    m_szEffectPaths[i] = copy;
}

const char* Song::GetEffectPath(int i) const {
    if (i < 0 || i >= kEffectSlots) return nullptr;
    return m_szEffectPaths[i];
}

bool Song::SetLoadedEffect(int i, MultiFx* effect) {
    if (i < 0 || i >= kEffectSlots) {
        DestroyModelEffect(effect);
        return false;
    }
    // Setting the effect already in the slot keeps it; a different one, or null, destroys the old
    // effect.
    if (m_pEffects[i] != effect) DestroyModelEffect(m_pEffects[i]);
    m_pEffects[i] = effect;
    return true;
}

MultiFx* Song::GetLoadedEffect(int i) const {
    if (i < 0 || i >= kEffectSlots) return nullptr;
    return m_pEffects[i];
}

// Hands ownership to the caller. The slot is emptied so that neither the destructor nor a later
// SetLoadedEffect destroys the effect again.
MultiFx* Song::TakeLoadedEffect(int i) {
    if (i < 0 || i >= kEffectSlots) return nullptr;
    MultiFx* fx = m_pEffects[i];
    m_pEffects[i] = nullptr;
    return fx;
}

MultiFx* Song::GetEffectSlot(int i) const {
    // Reads the separate m_pEffectSlots table, which may be unset, and not the effects owned
    // through SetLoadedEffect.
    if (!m_pEffectSlots || i < 0 || i >= kEffectSlots) return nullptr;
    return m_pEffectSlots[i];
}

int Song::CountInstruments() const {
    int n = 0;
    // Counts occupied slots, which can differ from m_nNumInstruments because SetInstrument leaves
    // that number alone.
    for (const Instrument* inst : m_pInstruments) n += inst ? 1 : 0;
    return n;
}

int Song::CountSamples() const {
    int n = 0;
    for (const Instrument* inst : m_pInstruments) {
        if (!inst) continue;
        for (int s = 0; s < kInstrumentSamples; ++s) n += inst->m_pSamples[s] ? 1 : 0;
    }
    return n;
}

void Song::SetTitle(const char* title) {
    if (!title) title = "";
    // strncpy leaves a long title unterminated, so the zero is written separately.
    std::strncpy(m_szTitle, title, kSongTitleMax);
    m_szTitle[kSongTitleMax] = 0;
}

void Song::SetComments(char* comments) {
    // Takes over the array, which must come from new[] because it is released with delete[].
    // Passing the current pointer again keeps it.
    if (comments != m_szComments) delete[] m_szComments;
    m_szComments = comments;
}

void Song::SetInfo(const char* info) {
    if (!info) info = "";
    std::strncpy(m_szInfo, info, kSongTextSize - 1);
    m_szInfo[kSongTextSize - 1] = 0;
}

void Song::SetMasterVolume(float v) { StoreShared(m_fMasterVolume, v); }
float Song::GetMasterVolume() const { return LoadShared(m_fMasterVolume); }

EffectRoute* Song::GetEffectRoute(int i) {
    if (i < 0 || i >= kEffectRoutes) return nullptr;
    return &m_aEffectRouting[i];
}

SubGroup* Song::GetSubGroup(int i) {
    if (i < 0 || i >= kSubGroups) return nullptr;
    return &m_aSubGroups[i];
}

void Song::LinkSampleClone(uint8_t instr, uint8_t sample, uint8_t srcInstr, uint8_t srcSample) {
    if (instr == srcInstr && sample == srcSample) return;
    Instrument* targetInstrument = GetInstrument(instr);
    Sample* target = targetInstrument ? targetInstrument->GetSample(sample) : nullptr;
    // The target must already carry the clone mark; a sample with data of its own is left
    // untouched, as linking would free its values.
    if (!target || !target->IsClone()) return;

    Instrument* sourceInstrument = GetInstrument(srcInstr);
    Sample* source = sourceInstrument ? sourceInstrument->GetSample(srcSample) : nullptr;
    if (source && source->IsClone()) {
        // One step along the source's own link.
        srcInstr = uint8_t(source->GetCloneSourceInstrument());
        srcSample = uint8_t(source->GetCloneSourceSample());
        sourceInstrument = GetInstrument(srcInstr);
        source = sourceInstrument ? sourceInstrument->GetSample(srcSample) : nullptr;
        if (!source) {
            LogPrintf("warning: clone source %i:%i is missing\n", srcInstr, srcSample);
            // The target keeps the clone mark and the id of the missing source, but has no values
            // to play.
            target->SetCloneLink(nullptr, srcInstr, srcSample);
            return;
        }
    }
    // After the step along the link the source can be the target itself, when the two samples were
    // clones of each other. Copying is then skipped, and SetCloneLink refuses the loop.
    if (source && source != target) {
        target->SetRelativeNote(source->GetRelativeNote());
        target->SetFineTune(source->GetFineTune());
        target->SetVolume(source->GetVolume());
        target->SetPanning(source->GetPanning());
        target->SetLoopStart(source->GetLoopStart());
        target->SetLoopEnd(source->GetLoopEnd());
        target->SetLoopType(source->GetLoopType());
    }
    // The link comes before FinishData, which needs the source's length and channels to clamp the
    // copied loop. A null source still stores the id.
    target->SetCloneLink(source, srcInstr, srcSample);
    target->FinishData();
}

void Song::Validate() {
    uint32_t bpm = GetBpm();
    if (bpm < kSongMinBpm) bpm = kSongMinBpm;
    if (bpm > kSongMaxBpm) bpm = kSongMaxBpm;
    SetBpm(bpm);
    uint32_t tempo = GetTempo();
    if (tempo < kSongMinTempo) tempo = kSongMinTempo;
    if (tempo > kSongMaxTempo) tempo = kSongMaxTempo;
    SetTempo(tempo);
    int channels = GetNumChannels();
    if (channels < 0) channels = 0;
    if (channels > kSongMaxChannels) channels = kSongMaxChannels;
    // Stored directly because SetNumChannels would hold the count to kSongMinChannels, while 0 is
    // accepted here.
    StoreShared(m_nNumChannels, int32_t(channels));
    if (m_nNumInstruments < 0) m_nNumInstruments = 0;
    if (m_nNumInstruments > kSongInstruments) m_nNumInstruments = kSongInstruments;
    for (Instrument* inst : m_pInstruments) {
        if (inst) inst->Validate();
    }
    uint32_t length = GetPatternPosLength();
    // Length is settled before the restart position, which must lie below it: with length 10 a
    // restart of 10 becomes 9, and the minimum of 1 keeps length - 1 from wrapping.
    if (length < 1) length = 1;
    if (length > uint32_t(kOrderListSize)) length = kOrderListSize;
    SetPatternPosLength(length);
    if (GetPatternPosRestart() >= length) SetPatternPosRestart(length - 1);
    if (m_nNumPatterns < 0) m_nNumPatterns = 0;
    if (m_nNumPatterns > kSongPatterns) m_nNumPatterns = kSongPatterns;

    for (Pattern* p : m_pPatterns) {
        if (p) p->Validate();
    }
    m_szTitle[kSongTextSize - 1] = 0;
    m_szInfo[kSongTextSize - 1] = 0;
    float master = Finite(GetMasterVolume(), 1.0f);
    // Negative volume becomes 0 and a non-finite one 1; there is no upper limit.
    SetMasterVolume(master < 0.0f ? 0.0f : master);
    for (EffectRoute& route : m_aEffectRouting) {
        for (int k = 0; k < kRouteSends; ++k) {
            // Targets outside the effect slots are turned into kRouteNone, so the send leads
            // nowhere instead of indexing past the slots.
            if (route.target[k] < kRouteNone || route.target[k] >= kEffectSlots) route.target[k] = kRouteNone;
            route.level[k] = Finite(route.level[k], 1.0f);
        }
    }
    for (SubGroup& group : m_aSubGroups) {
        if (group.flag2 >= kOutputBuses) group.flag2 = kOutputBuses - 1;
        // Volume and pan are checked for being finite only; finite values outside the usual range
        // pass unchanged.
        group.volume = Finite(group.volume, 1.0f);
        group.pan = Finite(group.pan, 0.5f);
        for (int k = 0; k < kSubGroupSends; ++k) {
            // A bad target falls back to the slot with the send's own number, so send 1 goes to
            // slot 1.
            if (group.sendTarget[k] >= kEffectSlots) group.sendTarget[k] = uint8_t(k);
            group.sendLevel[k] = Finite(group.sendLevel[k], 1.0f);
        }
    }
}
