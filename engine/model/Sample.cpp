/*
 * Holds sample values in reference-counted blocks and lets one sample read another's values
 * through clone links. Each Sample owns one SampleData, which either keeps a reference to a block
 * or, as a clone, points at a source; reads follow those links with Resolve to the data at the end
 * of the chain. Edits fill a fresh block and swap it in through AdoptBlock, so a voice still
 * holding the old block goes on reading unchanged values. After a swap the loop and the mono
 * guards must be brought in line by Finish, which the edits run themselves and which callers of
 * SetData, CopyData or AllocData must start.
 */
#include "engine/model/Sample.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Log.h"

// ---- SampleBlock ----

SampleBlock* SampleBlock::Create(uint32_t count) {
    // The sum of count and the 8 guards must fit 32 bits, so UINT32_MAX - 8 is the largest count
    // accepted.
    constexpr uint32_t kGuards = kSampleGuardBefore + kSampleGuardAfter;
    if (count > UINT32_MAX - kGuards) return nullptr;
    SampleBlock* block = new (std::nothrow) SampleBlock;
    if (!block) return nullptr;
    // The trailing parentheses zero the whole array. SetData with null values, AllocData and the
    // guards all depend on that.
    block->m_pFloats = new (std::nothrow) float[size_t(count) + kGuards]();
    if (!block->m_pFloats) {
        delete block;
        return nullptr;
    }
    block->m_nCount = count;
    return block;
}

SampleBlock::~SampleBlock() { delete[] m_pFloats; }

// Relaxed is enough because the caller already has a reference, so the block cannot go away during
// the call.
void SampleBlock::AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }

void SampleBlock::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes what other threads did with the block visible before it is
    // freed.
    if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// ---- SampleData ----

SampleData::~SampleData() {
    // The order matters: a clone being destroyed finds the values for its own clones through its
    // source link, and other data finds them in its own block, so both must still be in place
    // here.
    DetachClones();
    Unlink();
    FreeValues();
}

// Drops one reference; the block lives on while a voice or another sample holds it. The stereo
// flag, the loop and the clone mark stay as they are.
void SampleData::FreeValues() {
    if (m_pBlock) m_pBlock->Release();
    m_pBlock = nullptr;
    m_nLength = 0;
}

// Takes this data out of the source's doubly linked clone list. The clone mark is left set, so
// callers that turn the data into an ordinary one clear it themselves.
void SampleData::Unlink() {
    SampleData* source = m_pSource;
    if (!source) return;
    // No previous clone means this one heads the list, so the source's head pointer has to move on
    // instead.
    if (m_pPrevClone) m_pPrevClone->m_pNextClone = m_pNextClone;
    else source->m_pFirstClone = m_pNextClone;
    if (m_pNextClone) m_pNextClone->m_pPrevClone = m_pPrevClone;
    m_pPrevClone = m_pNextClone = nullptr;
    // Mirrors LinkClone, which raises the count only for a source that is not a clone; lowering it
    // for a clone source would upset the balance.
    if (source->m_bClone && source->m_pSource) {
        LogPrintf("warning: trying to unlink from a clone sample\n");
    } else if (!source->m_bClone && source->m_nRefCount > 0) {
        --source->m_nRefCount;
    }
    m_pSource = nullptr;
}

void SampleData::DetachClones() {
    // What the clones played stays theirs: they share the values they read.
    SampleData* resolved = Resolve();
    SampleBlock* block = resolved ? resolved->m_pBlock : nullptr;
    uint32_t length = resolved ? resolved->m_nLength : 0;
    uint8_t stereo = resolved ? resolved->m_bStereo : 0;
    while (SampleData* clone = m_pFirstClone) {
        // The head moves on before the clone's own pointers are cleared, as the next entry is
        // reachable only through them.
        m_pFirstClone = clone->m_pNextClone;
        clone->m_pNextClone = clone->m_pPrevClone = nullptr;
        clone->m_pSource = nullptr;
        clone->m_bClone = 0;
        clone->m_nCloneId = 0;
        clone->FreeValues();
        // Each former clone takes a reference of its own, so the values outlive this data. Without
        // a block the clones end up empty.
        if (block) {
            block->AddRef();
            clone->m_pBlock = block;
            clone->m_nLength = length;
            clone->m_bStereo = stereo;
        }
    }
    m_nRefCount = 0;
}

bool SampleData::SetData(float* values, uint32_t count, bool stereo, bool takeOwnership) {
    // The new block is filled before the old one goes: values may point into it.
    SampleBlock* block = SampleBlock::Create(count);
    if (block && values && count) std::memcpy(block->GetValues(), values, size_t(count) * sizeof(float));
    // Freed only after the copy above and before the failure check, so both outcomes release the
    // caller's array.
    if (takeOwnership) delete[] values;
    if (!block) {
        FreeValues();
        Unlink();
        m_bClone = 0;
        m_bStereo = stereo ? 1 : 0;
        return false;
    }
    // The reference that Create gave the new block passes to this data, so no AddRef or Release
    // follows.
    AdoptBlock(block, count, stereo);
    return true;
}

void SampleData::ShareBlock(SampleBlock* block, uint32_t count, bool stereo) {
    if (block) block->AddRef();
    AdoptBlock(block, count, stereo);
}

// The caller must bring a reference of its own, even for the block already held here, because
// FreeValues lets go of the old one first. Clones linked to this data stay linked and read the new
// block from now on.
void SampleData::AdoptBlock(SampleBlock* block, uint32_t count, bool stereo) {
    FreeValues();
    Unlink();
    m_bClone = 0;
    m_pBlock = block;
    // The length never exceeds the block: a count of 100 with a block of 80 gives 80, and no block
    // gives 0.
    m_nLength = block ? (count < block->GetCount() ? count : block->GetCount()) : 0;
    m_bStereo = stereo ? 1 : 0;
}

void SampleData::LinkClone(SampleData* source, uint32_t cloneId) {
    FreeValues();
    Unlink();
    m_bClone = 1;
    m_nCloneId = cloneId;
    if (!source) return;
    // A link back to this block (directly or through a chain) would never resolve.
    int depth = 0;
    // Walks from the source towards the end of its chain. Meeting this data would close a cycle,
    // and a chain of more than kMaxCloneDepth blocks is refused too, since Resolve would give up
    // on it.
    for (SampleData* s = source; s; s = s->m_bClone ? s->m_pSource : nullptr) {
        if (s == this || ++depth > kMaxCloneDepth) {
            LogPrintf("warning: refusing a clone link that would form a loop\n");
            return;
        }
    }
    m_pSource = source;
    m_pPrevClone = nullptr;
    // New clones go in at the head of the list, so linking takes the same time however many clones
    // the source has.
    m_pNextClone = source->m_pFirstClone;
    if (m_pNextClone) m_pNextClone->m_pPrevClone = this;
    source->m_pFirstClone = this;
    if (source->m_bClone) LogPrintf("warning: trying to link to a clone sample\n");
    else ++source->m_nRefCount;
}

SampleData* SampleData::Resolve() {
    SampleData* d = this;
    // A clone without a source ends the walk as itself and, having no block, reads as empty. Null
    // comes back only when the chain is longer than the depth limit, so callers check for it.
    for (int depth = 0; d->m_bClone && d->m_pSource; ++depth) {
        if (depth >= kMaxCloneDepth) return nullptr;
        d = d->m_pSource;
    }
    return d;
}

const SampleData* SampleData::Resolve() const { return const_cast<SampleData*>(this)->Resolve(); }

float* SampleData::GetValues() {
    SampleData* d = Resolve();
    return d && d->m_pBlock ? d->m_pBlock->GetValues() : nullptr;
}

const float* SampleData::GetValues() const { return const_cast<SampleData*>(this)->GetValues(); }

uint32_t SampleData::GetLength() const {
    const SampleData* d = Resolve();
    return d && d->m_pBlock ? d->m_nLength : 0;
}

uint8_t SampleData::GetStereo() const {
    const SampleData* d = Resolve();
    return d ? d->m_bStereo : 0;
}

SampleBlock* SampleData::GetBlock() const {
    const SampleData* d = Resolve();
    return d ? d->m_pBlock : nullptr;
}

// ---- Sample ----

Sample::Sample() : m_pData(new SampleData) {}

Sample::~Sample() { delete m_pData; }

bool Sample::SetData(float* values, uint32_t count, int channels, bool takeOwnership) {
    return m_pData->SetData(values, count, channels != 1, takeOwnership);
}

float* Sample::GetData() { return m_pData->GetValues(); }
const float* Sample::GetData() const { return m_pData->GetValues(); }
uint32_t Sample::GetLength() const { return m_pData->GetLength(); }
int Sample::GetChannels() const { return m_pData->GetStereo() ? 2 : 1; }

// The added reference keeps the values alive when the sample is edited or deleted afterwards; a
// pointer from GetData has no such protection.
SampleBlock* Sample::AcquireBlock() const {
    SampleBlock* block = m_pData->GetBlock();
    if (block) block->AddRef();
    return block;
}

void Sample::SetName(const char* name) {
    if (!name) name = "";
    // strncpy writes no terminator when the name fills the room it is given, hence the explicit
    // zero in the last place.
    std::strncpy(m_szName, name, kSampleNameSize - 1);
    m_szName[kSampleNameSize - 1] = 0;
}

void Sample::SetCloneLink(Sample* source, int instrument, int sample) {
    uint32_t id = uint32_t(instrument & 0xFF) << 8 | uint32_t(sample & 0xFF);
    m_pData->LinkClone(source ? source->m_pData : nullptr, id);
}

void Sample::FinishData() { Finish(EmptyLoop::SwitchOff); }

void Sample::FinishReplacedData() { Finish(EmptyLoop::KeepType); }

// Brings volume, loop and guards in line with the current values. For a clone the length and
// channel count come through the link, while the loop being clamped is its own.
void Sample::Finish(EmptyLoop emptyLoop) {
    if (m_nVolume > kSampleVolumeMax) m_nVolume = kSampleVolumeMax;
    SampleData* own = m_pData;
    if (own->m_nLoopType > kLoopPingPong) own->m_nLoopType = kLoopNone;
    const float* values = GetData();
    if (!values) return;
    uint32_t length = GetLength();
    if (length == 0) {
        own->m_nLoopType = kLoopNone;
        own->m_nLoopStart = 0;
        own->m_nLoopEnd = 0;
        LogPrintf("sample without lenght\n");
        return;
    }
    // Loop within the values, in whole frames.
    uint32_t channels = uint32_t(GetChannels());
    // Start rounds down and end rounds up to whole frames. With 9 stereo values, frameEnd is 8,
    // and a loop of 5..7 becomes 4..8.
    uint32_t frameEnd = length - length % channels;
    uint32_t start = own->m_nLoopStart - own->m_nLoopStart % channels;
    uint32_t end = own->m_nLoopEnd;
    // Rounding up near UINT32_MAX would wrap round to a tiny end, so such an end goes straight to
    // frameEnd.
    if (end % channels) end = end > UINT32_MAX - channels ? frameEnd : end + (channels - end % channels);
    if (end > frameEnd) end = frameEnd;
    if (start > end) start = end;
    if (start >= end && own->m_nLoopType != kLoopNone && emptyLoop == EmptyLoop::SwitchOff) {
        LogPrintf("loop switched off: %u..%u of %u values\n", own->m_nLoopStart.Load(), own->m_nLoopEnd.Load(), length);
        own->m_nLoopType = kLoopNone;
    }
    own->m_nLoopStart = start;
    own->m_nLoopEnd = end;
    // Mono guards repeat the last value (written only when they differ, as the
    // block may be shared).
    if (channels == 1 && own->m_pBlock && !own->m_bClone) {
        float* v = own->m_pBlock->GetValues();
        float last = v[length - 1];
        // Linear neighbours past the end then read the last value instead of zero. Clones are left
        // out because the block belongs to their source, which sets its own guards.
        if (v[length] != last) v[length] = last;
        if (v[length + 1] != last) v[length + 1] = last;
    }
}

// The copy is never a clone, even when this sample is one: values come through the link into a
// private block, while loop and settings are this sample's own.
Sample* Sample::Clone() const {
    Sample* copy = new (std::nothrow) Sample;
    if (!copy) return nullptr;
    const float* values = GetData();
    uint32_t length = GetLength();
    if (values) {
        SampleBlock* block = SampleBlock::Create(length);
        if (!block) {
            delete copy;
            return nullptr;
        }
        std::memcpy(block->GetValues(), values, size_t(length) * sizeof(float));
        copy->m_pData->AdoptBlock(block, length, GetChannels() != 1);
    } else {
        copy->m_pData->m_bStereo = GetChannels() != 1;
    }
    copy->m_pData->m_nLoopStart = m_pData->m_nLoopStart;
    copy->m_pData->m_nLoopEnd = m_pData->m_nLoopEnd;
    copy->m_pData->m_nLoopType = m_pData->m_nLoopType;
    copy->m_nRelNote = m_nRelNote;
    copy->m_nFineTune = m_nFineTune;
    copy->m_nVolume = m_nVolume;
    copy->m_nPanning = m_nPanning;
    copy->m_nBits = m_nBits;
    std::memcpy(copy->m_szName, m_szName, sizeof(m_szName));
    copy->m_szName[kSampleNameSize - 1] = 0;
    copy->m_nSelStart = m_nSelStart;
    copy->m_nSelEnd = m_nSelEnd;
    copy->m_bSelActive = m_bSelActive;
    copy->FinishData();
    return copy;
}

void Sample::ToggleSign() {
    const float* values = GetData();
    if (!values) return;
    uint32_t length = GetLength();
    SampleBlock* block = SampleBlock::Create(length);
    if (!block) return;
    float* out = block->GetValues();
    for (uint32_t i = 0; i < length; ++i) {
        // Shifts by half the 16-bit range and wraps, as flipping the top bit of an integer sample
        // does: 0 becomes -32768, 100 becomes -32668 and -100 becomes 32668.
        float x = values[i] + 32768.0f;
        if (x >= 32768.0f) x -= 65536.0f;
        out[i] = x;
    }
    m_pData->AdoptBlock(block, length, GetChannels() != 1);
    FinishData();
}

bool Sample::Is16BitExact() const {
    const float* values = GetData();
    uint32_t length = GetLength();
    for (uint32_t i = 0; values && i < length; ++i) {
        float v = values[i];
        // Written as a negated test so that NaN fails as well, and placed first because converting
        // a float outside the int32_t range is undefined.
        if (!(v >= -32768.0f && v < 32768.0f)) return false;
        if (float(int32_t(v)) != v) return false;
    }
    return true;
}

bool Sample::Is8BitExact() const {
    const float* values = GetData();
    uint32_t length = GetLength();
    for (uint32_t i = 0; values && i < length; ++i) {
        float v = values[i];
        if (!(v >= -32768.0f && v < 32768.0f)) return false;
        // Clearing the low byte leaves a multiple of 256: 512 passes unchanged, while 513 becomes
        // 512 and fails the comparison.
        int32_t t = int32_t(v) & ~0xFF;
        if (float(t) != v) return false;
    }
    return true;
}

void Sample::SetSelection(uint32_t start, uint32_t end, bool active) {
    m_nSelStart = start;
    m_nSelEnd = end;
    m_bSelActive = active ? 1 : 0;
}

bool Sample::GetFrameSelection(uint32_t* start, uint32_t* end) const {
    if (!m_bSelActive) return false;
    uint32_t length = GetLength();
    uint32_t channels = uint32_t(GetChannels());
    // Bounds are cut to the length first, then widened to whole frames: a stereo selection of 3..7
    // in 10 values becomes 2..8. The last check holds the end when the length itself is odd.
    uint32_t s = m_nSelStart < length ? m_nSelStart : length;
    uint32_t e = m_nSelEnd < length ? m_nSelEnd : length;
    if (s > e) s = e;
    s -= s % channels;
    if (e % channels) e += channels - e % channels;
    if (e > length) e = length;
    *start = s;
    *end = e;
    return true;
}

void Sample::StoreEdit(SampleBlock* block, uint32_t count, bool cropped) {
    // GetChannels is read before AdoptBlock unlinks, so an edited clone keeps its source's channel
    // layout.
    m_pData->AdoptBlock(block, count, GetChannels() != 1);
    m_pData->m_nLoopStart = 0;
    // With a count of 0 this wraps to UINT32_MAX, but FinishData then sets the loop to 0..0. For
    // stereo, a count of 8 gives 7, which FinishData rounds up to 8.
    m_pData->m_nLoopEnd = count - 1;
    m_bSelActive = 0;
    m_nSelStart = 0;
    m_nSelEnd = cropped ? 0xFFFFFFFFu : count - 1;
    FinishData();
}

void Sample::CropToSelection() {
    uint32_t s, e;
    if (!GetFrameSelection(&s, &e) || s == e) return;
    const float* values = GetData();
    if (!values) return;
    SampleBlock* block = SampleBlock::Create(e - s);
    if (!block) return;
    std::memcpy(block->GetValues(), values + s, size_t(e - s) * sizeof(float));
    StoreEdit(block, e - s, true);
}

float* Sample::CutSelection(uint32_t* outCount, int* outChannels) {
    if (outCount) *outCount = 0;
    if (outChannels) *outChannels = 0;
    uint32_t s, e;
    const float* values = GetData();
    if (!GetFrameSelection(&s, &e) || s == e || !values) return nullptr;
    uint32_t length = GetLength();
    uint32_t removed = e - s;
    float* cut = new (std::nothrow) float[removed];
    // Both allocations succeed before anything changes, so running out of memory leaves the sample
    // and its selection as they were.
    SampleBlock* block = cut ? SampleBlock::Create(length - removed) : nullptr;
    if (!block) {
        delete[] cut;
        return nullptr;
    }
    std::memcpy(cut, values + s, size_t(removed) * sizeof(float));
    float* rest = block->GetValues();
    std::memcpy(rest, values, size_t(s) * sizeof(float));
    // Closes the gap: in 10 values with 2..6 cut, values 0..1 stay in place and 6..9 move to 2..5.
    std::memcpy(rest + s, values + e, size_t(length - e) * sizeof(float));
    int channels = GetChannels();
    StoreEdit(block, length - removed, false);
    if (outCount) *outCount = removed;
    if (outChannels) *outChannels = channels;
    return cut;
}

float* Sample::CopySelection(uint32_t* outCount, int* outChannels) const {
    if (outCount) *outCount = 0;
    if (outChannels) *outChannels = 0;
    uint32_t s, e;
    const float* values = GetData();
    if (!GetFrameSelection(&s, &e) || s == e || !values) return nullptr;
    float* copy = new (std::nothrow) float[e - s];
    if (!copy) return nullptr;
    std::memcpy(copy, values + s, size_t(e - s) * sizeof(float));
    if (outCount) *outCount = e - s;
    if (outChannels) *outChannels = GetChannels();
    return copy;
}

void Sample::PasteAtSelection(const float* values, uint32_t count, int channels) {
    uint32_t s, e;
    if (!values || count == 0 || channels != GetChannels() || !GetFrameSelection(&s, &e)) return;
    // A trailing half frame is dropped, so 5 stereo values paste as 4; otherwise left and right
    // would swap after the insertion point.
    count -= count % uint32_t(channels);
    uint32_t length = GetLength();
    // The new length plus 8 guards must stay within 32 bits; subtracting on the right keeps the
    // test itself from overflowing.
    if (count == 0 || count > UINT32_MAX - 8 - length) return;
    SampleBlock* block = SampleBlock::Create(length + count);
    if (!block) return;
    const float* old = GetData();
    float* out = block->GetValues();
    if (old) std::memcpy(out, old, size_t(s) * sizeof(float));
    std::memcpy(out + s, values, size_t(count) * sizeof(float));
    // The tail starts at s, not at the selection end, so the selected values are kept and move
    // behind the pasted ones.
    if (old) std::memcpy(out + s + count, old + s, size_t(length - s) * sizeof(float));
    StoreEdit(block, length + count, false);
}

void Sample::DeleteSelection() {
    uint32_t s, e;
    const float* values = GetData();
    if (!GetFrameSelection(&s, &e) || s == e || !values) return;
    uint32_t length = GetLength();
    SampleBlock* block = SampleBlock::Create(length - (e - s));
    if (!block) return;
    float* out = block->GetValues();
    std::memcpy(out, values, size_t(s) * sizeof(float));
    std::memcpy(out + s, values + e, size_t(length - e) * sizeof(float));
    StoreEdit(block, length - (e - s), false);
}

bool Sample::CopyData(const float* values, uint32_t count, int channels) {
    // The cast is harmless because without takeOwnership SetData only reads the array.
    return m_pData->SetData(const_cast<float*>(values), count, channels != 1, false);
}

float* Sample::AllocData(uint32_t count, int channels) {
    SampleBlock* block = SampleBlock::Create(count);
    if (!block) return nullptr;
    m_pData->AdoptBlock(block, count, channels != 1);
    // The pointer stays valid through the sample's reference, until its data is next replaced.
    return block->GetValues();
}
