#pragma once
// Samples and their shared, reference-counted value blocks.
//
// Values are 32-bit floats on the 16-bit scale (full scale 32768), interleaved
// left/right when stereo. Counts, loop points and selections are in values, not
// frames; for stereo data every edit keeps whole frames.
#include <atomic>
#include <cstdint>

#include "engine/core/Relaxed.h"

constexpr uint32_t kSampleGuardBefore = 2;  // guard values before the first value
constexpr uint32_t kSampleGuardAfter = 6;   // guard values after the last value
constexpr uint8_t kSampleVolumeMax = 128;
constexpr uint8_t kLoopNone = 0;
constexpr uint8_t kLoopForward = 1;
constexpr uint8_t kLoopPingPong = 2;
constexpr int kSampleNameSize = 256;        // at most 255 characters
// A clone chain is never followed further than this (links are kept acyclic anyway).
constexpr int kMaxCloneDepth = 64;

// The heap block of one set of values: count + 8 floats, zeroed at creation, the
// values two floats in. Shared by the sample that made it, by clones that lost their
// source, and by playing voices: whoever holds a pointer into it holds a reference.
// The reference count is atomic; the last Release frees the block.
class SampleBlock {
public:
    // Null when count + 8 floats cannot be allocated. The new block has one reference.
    static SampleBlock* Create(uint32_t count);
    void AddRef();
    void Release();
    float* GetValues() { return m_pFloats + kSampleGuardBefore; }
    const float* GetValues() const { return m_pFloats + kSampleGuardBefore; }
    uint32_t GetCount() const { return m_nCount; }
    uint32_t GetRefs() const { return m_nRefs.load(std::memory_order_acquire); }

private:
    SampleBlock() = default;
    ~SampleBlock();
    SampleBlock(const SampleBlock&) = delete;
    SampleBlock& operator=(const SampleBlock&) = delete;

    std::atomic<uint32_t> m_nRefs{1};
    uint32_t m_nCount = 0;
    float* m_pFloats = nullptr;
};

// One reference to a block: let go when replaced or destroyed; a copy holds a
// reference of its own.
class SampleBlockRef {
public:
    SampleBlockRef() = default;
    ~SampleBlockRef() { Adopt(nullptr); }
    SampleBlockRef(const SampleBlockRef& other) : m_pBlock(other.m_pBlock) {
        if (m_pBlock) m_pBlock->AddRef();
    }
    SampleBlockRef& operator=(const SampleBlockRef& other) {
        if (other.m_pBlock) other.m_pBlock->AddRef();
        Adopt(other.m_pBlock);
        return *this;
    }
    // Takes over the caller's reference of block (null allowed).
    void Adopt(SampleBlock* block) {
        SampleBlock* old = m_pBlock;
        m_pBlock = block;
        if (old) old->Release();
    }
    SampleBlock* Get() const { return m_pBlock; }

private:
    SampleBlock* m_pBlock = nullptr;
};

class SampleData {
public:
    SampleData() = default;
    // Unlinks from its source; clones still linked to this block keep its values as
    // their own data (they stop being clones), so no clone is ever left dangling.
    ~SampleData();
    SampleData(const SampleData&) = delete;
    SampleData& operator=(const SampleData&) = delete;

    // Replaces the values with a copy of count values (null values with a count give
    // zeros). Unlinks from a source and clears the clone mark; loop points stay.
    // takeOwnership: the array was allocated with new[] and is freed here, also
    // when false is returned. Returns false when the new block cannot be allocated (the data is then empty).
    bool SetData(float* values, uint32_t count, bool stereo, bool takeOwnership);
    // Frees the values, unlinks from a previous source, marks this block as a clone of
    // source (null allowed) and stores the id. A link that would close a cycle is not
    // made (the block is then linked to nothing, keeping the mark and the id).
    void LinkClone(SampleData* source, uint32_t cloneId);
    // Own values become count values of block, shared: one reference is added.
    // Unlinks from a source and clears the clone mark, as SetData does.
    void ShareBlock(SampleBlock* block, uint32_t count, bool stereo);
    // The same, taking over the caller's reference instead of adding one.
    void AdoptBlock(SampleBlock* block, uint32_t count, bool stereo);

    // Through the clone links.
    float* GetValues();
    const float* GetValues() const;
    uint32_t GetLength() const;
    uint8_t GetStereo() const;
    // The block that holds the values read through the links (null when none).
    SampleBlock* GetBlock() const;
    // The block data that values are read from after following the links (this when
    // not a clone, null when a clone chain ends in nothing).
    const SampleData* Resolve() const;
    SampleData* Resolve();

    SampleBlock* m_pBlock = nullptr;   // own values (one reference held), null when none
    uint32_t m_nLength = 0;            // own value count
    uint32_t m_nRefCount = 0;          // clone blocks linked to this one
    uint8_t m_bStereo = 0;
    // The sample editor moves the loop while notes start.
    Relaxed<uint32_t> m_nLoopStart = 0;
    Relaxed<uint32_t> m_nLoopEnd = 0;
    Relaxed<uint8_t> m_nLoopType = kLoopNone;
    uint8_t m_bClone = 0;
    SampleData* m_pSource = nullptr;   // not owned
    uint32_t m_nCloneId = 0;           // source instrument << 8 | source sample

    // Clones linked to this block, so they can be detached when it goes away.
    SampleData* m_pFirstClone = nullptr;
    SampleData* m_pNextClone = nullptr;
    SampleData* m_pPrevClone = nullptr;

private:
    void FreeValues();
    void Unlink();
    void DetachClones();
};

class Sample {
public:
    Sample();
    ~Sample();
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    // channels: 1 mono, anything else stereo. A clone that gets data stops being one.
    // takeOwnership: values came from new[] and are freed on every path. False
    // when memory ran out.
    bool SetData(float* values, uint32_t count, int channels, bool takeOwnership);
    // SetData with a copy of values the caller keeps.
    bool CopyData(const float* values, uint32_t count, int channels);
    // New own data of count zeroed values for the caller to fill (then FinishData);
    // null when memory runs out (the sample is then unchanged).
    float* AllocData(uint32_t count, int channels);
    // Through the clone link; null / 0 without values.
    float* GetData();
    const float* GetData() const;
    uint32_t GetLength() const;
    int GetChannels() const;
    // The value block with one reference added for the caller (a voice keeps it while
    // it plays and calls SampleBlock::Release when done); null without values.
    SampleBlock* AcquireBlock() const;

    void SetName(const char* name);
    const char* GetName() const { return m_szName; }
    int8_t GetRelativeNote() const { return m_nRelNote; }
    void SetRelativeNote(int8_t v) { m_nRelNote = v; }
    int8_t GetFineTune() const { return m_nFineTune; }
    void SetFineTune(int8_t v) { m_nFineTune = v; }
    uint8_t GetVolume() const { return m_nVolume; }
    void SetVolume(uint8_t v) { m_nVolume = v > kSampleVolumeMax ? kSampleVolumeMax : v; }
    uint8_t GetPanning() const { return m_nPanning; }
    void SetPanning(uint8_t v) { m_nPanning = v; }
    uint8_t GetBits() const { return m_nBits; }
    void SetBits(uint8_t v) { m_nBits = v; }

    // The sample's own loop (a clone keeps its own loop). FinishData clamps them.
    void SetLoopType(uint8_t type) { m_pData->m_nLoopType = type; }
    uint8_t GetLoopType() const { return m_pData->m_nLoopType; }
    void SetLoopStart(uint32_t v) { m_pData->m_nLoopStart = v; }
    uint32_t GetLoopStart() const { return m_pData->m_nLoopStart; }
    void SetLoopEnd(uint32_t v) { m_pData->m_nLoopEnd = v; }
    uint32_t GetLoopEnd() const { return m_pData->m_nLoopEnd; }

    bool IsClone() const { return m_pData->m_bClone != 0; }
    int GetCloneSourceSample() const { return int(m_pData->m_nCloneId & 0xFF); }
    int GetCloneSourceInstrument() const { return int((m_pData->m_nCloneId >> 8) & 0xFF); }
    // Links this sample's block to the source sample's block (null: to nothing) with
    // the id instrument << 8 | sample. Song::LinkSampleClone is the usual way.
    void SetCloneLink(Sample* source, int instrument, int sample);

    // Must follow every change of the values or loop. Holds the volume within 0..128
    // and the loop within the values in whole frames
    // (loop start < loop end <= length; a loop that cannot exist is switched off; a
    // count of 0 switches it off at 0..0; without a value block the loop is left for
    // when values come); sets the mono guard values after the last value.
    void FinishData();
    // FinishData after the values were replaced under a loop set beforehand: a
    // loop the values leave empty keeps its type (it plays as none until its
    // points are set) instead of being switched off.
    void FinishReplacedData();
    // A new sample with a private copy of the values (through the link) and all
    // settings; null when memory runs out.
    Sample* Clone() const;
    void ToggleSign();
    bool Is16BitExact() const;
    bool Is8BitExact() const;

    // Selection edits: only with an active selection; the bounds are held within the
    // values and to whole frames. The result becomes the sample's own data; afterwards
    // the loop is 0 .. new count - 1 (type kept) and FinishData runs.
    void CropToSelection();
    // The removed values as a new[] array the caller owns (null, 0, 0 when nothing).
    float* CutSelection(uint32_t* outCount, int* outChannels);
    float* CopySelection(uint32_t* outCount, int* outChannels) const;
    // Inserts whole frames of the values before the selection start; nothing when
    // count is 0 or channels differ. The caller keeps its array.
    void PasteAtSelection(const float* values, uint32_t count, int channels);
    void DeleteSelection();

    // Selection helpers for editors.
    void SetSelection(uint32_t start, uint32_t end, bool active);
    bool HasSelection() const { return m_bSelActive != 0; }

    SampleData* m_pData;         // owned, never null
    // The instrument editor changes these while notes start.
    Relaxed<int8_t> m_nRelNote = 0;
    Relaxed<int8_t> m_nFineTune = 0;
    Relaxed<uint8_t> m_nVolume = 0;
    Relaxed<uint8_t> m_nPanning = 128;
    uint8_t m_nBits = 8;
    char m_szName[kSampleNameSize] = {};
    uint32_t m_nSelStart = 0;
    uint32_t m_nSelEnd = 0;      // exclusive
    uint8_t m_bSelActive = 0;

private:
    // The active selection held within the values and to whole frames; false when none.
    bool GetFrameSelection(uint32_t* start, uint32_t* end) const;
    // Makes block (count values, its reference taken over) the sample's own data and
    // applies the after-edit rules.
    void StoreEdit(SampleBlock* block, uint32_t count, bool cropped);
    enum class EmptyLoop { SwitchOff, KeepType };
    void Finish(EmptyLoop emptyLoop);
};
