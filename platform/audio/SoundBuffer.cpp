/*
 * Keeps rings of PCM that the program writes while a device plays them, and mixes several rings
 * into one output. SDL's callback enters SoundDevice::Fill, then Mix, which holds the buffer
 * list's mutex while each ring's Consume copies out the next bytes. A ring's data mutex stays held
 * from Lock to Unlock, so Consume waits for the writer, while cursor queries need only the state
 * mutex and still answer. Mutexes nest in the order mix, data, state; taking them in another order
 * can deadlock.
 */
#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace plat {

bool LoopBuffer::Create(const AudioFormat& format, uint32_t bytes) {
    // Checked before the division below, as an invalid format can have a frame size of 0.
    if (!format.IsValid()) return false;
    const uint32_t block = format.BlockAlign();
    bytes -= bytes % block;
    if (bytes < kMinBytes || bytes > kMaxBytes) return false;
    // Waits for any Lock to end, so the calling thread must not hold this ring's Lock itself.
    std::lock_guard<std::mutex> data(m_dataMutex);
    std::lock_guard<std::mutex> state(m_stateMutex);
    m_format = format;
    m_ring.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
    m_size = bytes;
    m_read = 0;
    m_takenSincePlay = 0;
    m_playing = false;
    m_looping = false;
    m_played.store(0);
    return true;
}

void LoopBuffer::Destroy() {
    // The empty SoundLock does not match the regions, but Unlock releases the mutex even when it
    // returns false. Without this the next line would lock a mutex the thread already owns.
    if (IsLockedByMe()) Unlock(SoundLock{});
    std::lock_guard<std::mutex> data(m_dataMutex);
    std::lock_guard<std::mutex> state(m_stateMutex);
    // Swapping with an empty vector frees the memory, which clear would keep as capacity.
    std::vector<uint8_t>().swap(m_ring);
    m_size = 0;
    m_read = 0;
    m_playing = false;
    m_looping = false;
}

bool LoopBuffer::Lock(uint32_t offset, uint32_t bytes, SoundLock* out, uint32_t flags) {
    if (!out) return false;
    if (m_lockOwner.load() == std::this_thread::get_id()) return false;  // would wait for itself
    // Stays locked after a successful return, so each failure path below unlocks it by hand.
    m_dataMutex.lock();
    if (m_size == 0) {
        m_dataMutex.unlock();
        return false;
    }
    SoundLock lock;
    if (flags & kLockEntireBuffer) {
        lock.p1 = m_ring.data();
        lock.n1 = m_size;
    } else {
        if (flags & kLockFromWriteCursor) {
            std::lock_guard<std::mutex> state(m_stateMutex);
            // Consume cannot move the cursor on from here until Unlock, because it needs
            // m_dataMutex too.
            offset = m_read;
        }
        if (bytes == 0 || bytes > m_size || offset >= m_size) {
            m_dataMutex.unlock();
            return false;
        }
        lock.p1 = m_ring.data() + offset;
        // In a ring of 1,000 bytes, 300 bytes from offset 900 give 100 bytes at the end and 200 at
        // the start.
        lock.n1 = std::min(bytes, m_size - offset);
        if (lock.n1 < bytes) {
            lock.p2 = m_ring.data();
            lock.n2 = bytes - lock.n1;
        }
    }
    m_lock = lock;
    m_lockOwner.store(std::this_thread::get_id());
    *out = lock;
    return true;
}

bool LoopBuffer::Unlock(const SoundLock& written) {
    if (m_lockOwner.load() != std::this_thread::get_id()) return false;
    // Fewer bytes than granted are accepted, and an unused second region may be left out as null
    // and 0.
    const bool ok = written.p1 == m_lock.p1 && written.n1 <= m_lock.n1 &&
                    (written.p2 == m_lock.p2 || (written.p2 == nullptr && written.n2 == 0)) &&
                    written.n2 <= m_lock.n2;
    m_lock = SoundLock{};
    // Cleared before the mutex is released; afterwards it could wipe the id of the next thread to
    // lock.
    m_lockOwner.store(std::thread::id{});
    m_dataMutex.unlock();
    return ok;
}

void LoopBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> state(m_stateMutex);
    // Play on a ring already playing changes just the looping flag and keeps the lag count.
    if (!m_playing) m_takenSincePlay = 0;
    m_playing = m_size > 0;
    m_looping = looping;
}

void LoopBuffer::Stop() {
    std::lock_guard<std::mutex> state(m_stateMutex);
    m_playing = false;
}

bool LoopBuffer::IsPlaying() const {
    std::lock_guard<std::mutex> state(m_stateMutex);
    return m_playing;
}

bool LoopBuffer::IsLooping() const {
    std::lock_guard<std::mutex> state(m_stateMutex);
    return m_looping;
}

bool LoopBuffer::SetCurrentPosition(uint32_t position) {
    std::lock_guard<std::mutex> state(m_stateMutex);
    if (position >= m_size) return false;
    m_read = position - position % m_format.BlockAlign();
    m_takenSincePlay = 0;
    return true;
}

void LoopBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    std::lock_guard<std::mutex> state(m_stateMutex);
    uint32_t p = m_read;
    if (m_playing && m_size > 0) {
        // Capped by what was taken since Play, so the play cursor never trails back before the
        // starting point, and by the size less 1, so the subtraction below cannot go negative.
        // With size 1,000, read position 100 and a lag of 400, the play cursor is 700.
        const uint32_t lag = uint32_t(std::min<uint64_t>({m_lag, m_takenSincePlay, m_size - 1}));
        const uint32_t behind = lag - lag % m_format.BlockAlign();
        p = (m_read + m_size - behind) % m_size;
    }
    if (play) *play = p;
    if (write) *write = m_read;
}

void LoopBuffer::SetDeviceLag(uint32_t bytes) {
    std::lock_guard<std::mutex> state(m_stateMutex);
    m_lag = bytes;
}

void LoopBuffer::Consume(uint8_t* dst, uint32_t bytes) {
    std::lock_guard<std::mutex> data(m_dataMutex);
    std::lock_guard<std::mutex> state(m_stateMutex);
    while (bytes > 0) {
        // Tested on each pass, since a ring that is not looping can end in mid-block; the rest is
        // then silence. A looping ring shorter than the block is copied repeatedly.
        if (!m_playing || m_size == 0) {
            FillSilence(m_format, dst, bytes);
            return;
        }
        const uint32_t n = std::min(bytes, m_size - m_read);
        std::memcpy(dst, m_ring.data() + m_read, n);
        dst += n;
        bytes -= n;
        m_read += n;
        m_takenSincePlay += n;
        m_played.fetch_add(n);
        // Wrapping at once keeps m_read below the size, which the next copy and Lock at the write
        // cursor depend on.
        if (m_read == m_size) {
            m_read = 0;
            if (!m_looping) m_playing = false;  // played to its end
        }
    }
}

bool SoundDevice::Open(int index, const AudioFormat& format, std::string* error) {
    Close();
    m_format = format;
    if (!m_out.Open(index, format, &SoundDevice::Fill, this, error)) return false;
    // Sized before the device is unpaused because Mix uses both arrays. One sum per byte is enough
    // for 8-bit samples, and larger blocks are mixed in pieces.
    const uint32_t block = std::max<uint32_t>(m_out.DeviceBufferBytes(), 4096);
    m_scratch.assign(block, 0);
    m_sum.assign(block, 0);
    m_out.SetPaused(false);  // silence until a buffer plays
    return true;
}

void SoundDevice::Close() {
    // The list changes only on the thread managing the device; the callback
    // only reads it, so it can be read here without the mix lock. A Lock this
    // thread holds would keep the callback from finishing.
    for (SoundBuffer* b : m_buffers) {
        if (b->m_ring.IsLockedByMe()) b->m_ring.Unlock(SoundLock{});
    }
    // Done before taking m_mixMutex: closing waits for the callback, which may itself be waiting
    // for that mutex.
    m_out.Close();
    std::lock_guard<std::mutex> mix(m_mixMutex);
    for (SoundBuffer* b : m_buffers) {
        b->m_device.store(nullptr);
        b->m_ring.Stop();
    }
    m_buffers.clear();
}

void SoundDevice::Fill(void* self, uint8_t* dst, uint32_t bytes) { static_cast<SoundDevice*>(self)->Mix(dst, bytes); }

void SoundDevice::Mix(uint8_t* dst, uint32_t bytes) {
    std::lock_guard<std::mutex> mix(m_mixMutex);
    // A single buffer needs no summing, and Consume writes the silence itself when it is stopped.
    if (m_buffers.size() == 1) {
        m_buffers[0]->m_ring.Consume(dst, bytes);
        return;
    }
    FillSilence(m_format, dst, bytes);
    const bool eight = m_format.bitsPerSample == 8;
    const uint32_t block = m_format.BlockAlign();
    // Whole frames only, so no sample is split between pieces. The scratch block has at least
    // 4,096 bytes, so the piece is never 0 and the loop advances.
    const uint32_t piece = uint32_t(m_scratch.size()) - uint32_t(m_scratch.size()) % block;
    for (uint32_t at = 0; at < bytes; at += piece) {
        const uint32_t n = std::min(piece, bytes - at);
        const uint32_t samples = eight ? n : n / 2;
        std::fill(m_sum.begin(), m_sum.begin() + samples, 0);
        bool any = false;
        for (SoundBuffer* b : m_buffers) {
            if (!b->m_ring.IsPlaying()) continue;
            any = true;
            b->m_ring.Consume(m_scratch.data(), n);
            for (uint32_t i = 0; i < samples; ++i) {
                // Both formats are summed around zero: 8-bit silence, 128, adds 0, and the 16-bit
                // bytes FF FF become -1.
                m_sum[i] += eight ? int32_t(m_scratch[i]) - 128
                                  : int32_t(int16_t(uint16_t(m_scratch[2 * i] | (m_scratch[2 * i + 1] << 8))));
            }
        }
        if (!any) continue;
        uint8_t* out = dst + at;
        for (uint32_t i = 0; i < samples; ++i) {
            if (eight) {
                // Samples 200 and 220 sum to 72 + 92 = 164, which is clamped to 127 and written as
                // 255.
                out[i] = uint8_t(std::clamp(m_sum[i], -128, 127) + 128);
            } else {
                const uint16_t v = uint16_t(int16_t(std::clamp(m_sum[i], -32768, 32767)));
                out[2 * i] = uint8_t(v);
                out[2 * i + 1] = uint8_t(v >> 8);
            }
        }
    }
}

uint32_t SoundBuffer::PrimarySize(const AudioFormat& format) {
    const uint32_t bytes = format.BytesPerSecond() / 2;
    // 11,025 Hz 8-bit stereo gives 11,025 bytes, rounded down to 11,024. The minimum of 1 avoids a
    // division by zero.
    return bytes - bytes % std::max<uint32_t>(format.BlockAlign(), 1);
}

bool SoundBuffer::Create(SoundDevice& device, uint32_t bytes, std::string* error) {
    Release();
    if (!device.IsOpen()) {
        if (error) *error = "sound device not open";
        return false;
    }
    const AudioFormat& format = device.Format();
    if (!m_ring.Create(format, bytes ? bytes : PrimarySize(format))) {
        if (error) *error = "sound buffer size out of range";
        return false;
    }
    m_ring.SetDeviceLag(device.m_out.DeviceBufferBytes());
    // The ring is complete before it joins the list, so the callback cannot meet a half-made
    // buffer.
    std::lock_guard<std::mutex> mix(device.m_mixMutex);
    device.m_buffers.push_back(this);
    m_device.store(&device);
    return true;
}

void SoundBuffer::Release() {
    // Must come before waiting for the mix mutex, which the callback may hold while it waits for
    // this very Lock.
    if (m_ring.IsLockedByMe()) m_ring.Unlock(SoundLock{});
    if (SoundDevice* device = m_device.load()) {
        std::lock_guard<std::mutex> mix(device->m_mixMutex);  // waits for a running callback
        auto& list = device->m_buffers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_device.store(nullptr);
    }
    // Off the list, the ring is out of the callback's reach and its memory can go.
    m_ring.Destroy();
}

bool SoundBuffer::Play(bool looping) {
    if (!IsAttached()) return false;
    m_ring.Play(looping);
    return true;
}

}  // namespace plat
