#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace plat {

bool LoopBuffer::Create(const AudioFormat& format, uint32_t bytes) {
    if (!format.IsValid()) return false;
    const uint32_t block = format.BlockAlign();
    bytes -= bytes % block;
    if (bytes < kMinBytes || bytes > kMaxBytes) return false;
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

bool LoopBuffer::Lock(uint32_t offset, uint32_t bytes, SoundLock* out, uint32_t flags) {
    if (!out || m_size == 0) return false;
    if (m_lockOwner.load() == std::this_thread::get_id()) return false;  // would wait for itself
    m_dataMutex.lock();
    SoundLock lock;
    if (flags & kLockEntireBuffer) {
        lock.p1 = m_ring.data();
        lock.n1 = m_size;
    } else {
        if (flags & kLockFromWriteCursor) {
            std::lock_guard<std::mutex> state(m_stateMutex);
            offset = m_read;
        }
        if (bytes == 0 || bytes > m_size || offset >= m_size) {
            m_dataMutex.unlock();
            return false;
        }
        lock.p1 = m_ring.data() + offset;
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
    const bool ok = written.p1 == m_lock.p1 && written.n1 <= m_lock.n1 &&
                    (written.p2 == m_lock.p2 || (written.p2 == nullptr && written.n2 == 0)) &&
                    written.n2 <= m_lock.n2;
    m_lock = SoundLock{};
    m_lockOwner.store(std::thread::id{});
    m_dataMutex.unlock();
    return ok;
}

void LoopBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> state(m_stateMutex);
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
        if (m_read == m_size) {
            m_read = 0;
            if (!m_looping) m_playing = false;  // played to its end
        }
    }
}

uint32_t SoundBuffer::PrimarySize(const AudioFormat& format) {
    const uint32_t bytes = format.BytesPerSecond() / 2;
    return bytes - bytes % std::max<uint32_t>(format.BlockAlign(), 1);
}

bool SoundBuffer::Open(int index, const AudioFormat& format, uint32_t bytes, std::string* error) {
    Close();
    if (!format.IsValid()) {
        if (error) *error = "unsupported audio format";
        return false;
    }
    if (!m_ring.Create(format, bytes ? bytes : PrimarySize(format))) {
        if (error) *error = "sound buffer size out of range";
        return false;
    }
    if (!m_out.Open(index, format, &SoundBuffer::Fill, this, error)) return false;
    m_ring.SetDeviceLag(m_out.DeviceBufferBytes());
    m_out.SetPaused(false);  // plays silence until Play
    return true;
}

void SoundBuffer::Close() {
    m_out.Close();
    m_ring.Stop();
}

bool SoundBuffer::Play(bool looping) {
    if (!IsOpen()) return false;
    m_ring.Play(looping);
    return true;
}

void SoundBuffer::Fill(void* self, uint8_t* dst, uint32_t bytes) {
    static_cast<SoundBuffer*>(self)->m_ring.Consume(dst, bytes);
}

}  // namespace plat
