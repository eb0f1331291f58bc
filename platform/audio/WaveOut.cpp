/*
 * Plays caller-owned buffers back to back. Write appends them to m_queue, and the output callback
 * Fill asks Consume for each block, which copies and scales bytes, advances the position and hands
 * finished buffers back through the done callback. Two locks divide the state: m_dataMutex guards
 * the buffers' bytes, m_mutex the queue, and where both are held m_dataMutex is taken first. The
 * format has to be set before the first Write, which checks sizes against it.
 */
#include "platform/audio/WaveOut.h"

#include <algorithm>
#include <cstring>

namespace plat {

int16_t ScaleSample16(int16_t sample, uint32_t volume) {
    volume &= 0xFFFFu;
    if (volume == 0xFFFFu) return sample;
    // The product fits in 32 bits, since -32768 * 65534 is still above INT32_MIN. Division
    // truncates toward zero: 1000 at volume 0x8000 gives 32768000 / 65535 = 500.
    return int16_t(int32_t(sample) * int32_t(volume) / 0xFFFF);
}

uint8_t ScaleSample8(uint8_t sample, uint32_t volume) {
    volume &= 0xFFFFu;
    if (volume == 0xFFFFu) return sample;
    // Silence is 128 here, so the distance from 128 is scaled: 228 at 0x8000 gives 100 * 32768 /
    // 65535 = 50, then 178.
    return uint8_t((int32_t(sample) - 128) * int32_t(volume) / 0xFFFF + 128);
}

void WaveQueue::SetFormat(const AudioFormat& format) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_format = format;
}

void WaveQueue::SetDoneProc(DoneProc proc, void* user) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_done = proc;
    m_doneUser = user;
}

bool WaveQueue::Write(WaveBuffer* buffer) {
    if (!buffer || !buffer->data || buffer->bytes == 0) return false;
    std::lock_guard<std::mutex> lk(m_mutex);
    const uint32_t block = m_format.BlockAlign();
    if (block == 0 || buffer->bytes % block != 0) return false;
    // One buffer has one state word, so it can't stand in the queue twice. A done buffer passes
    // and can be reused.
    if (buffer->state.load() & WaveBuffer::kQueued) return false;
    buffer->state.store(WaveBuffer::kQueued);
    m_queue.push_back(buffer);
    return true;
}

void WaveQueue::Copy(uint8_t* dst, const uint8_t* src, uint32_t start, uint32_t bytes, uint32_t volume) const {
    if (volume == 0xFFFFFFFFu || (m_format.channels == 1 && (volume & 0xFFFFu) == 0xFFFFu)) {
        std::memcpy(dst, src, bytes);
        return;
    }
    const uint32_t left = volume & 0xFFFFu;
    const uint32_t right = m_format.channels == 2 ? volume >> 16 : left;
    if (m_format.bitsPerSample == 8) {
        // Buffers hold whole frames, so the channel of a byte follows from its
        // offset in the buffer.
        for (uint32_t i = 0; i < bytes; ++i) {
            dst[i] = ScaleSample8(src[i], (m_format.channels == 2 && ((start + i) & 1)) ? right : left);
        }
        return;
    }
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        int16_t s = int16_t(uint16_t(src[i] | (src[i + 1] << 8)));
        const bool isRight = m_format.channels == 2 && (((start + i) >> 1) & 1);
        uint16_t v = uint16_t(ScaleSample16(s, isRight ? right : left));
        dst[i] = uint8_t(v);
        dst[i + 1] = uint8_t(v >> 8);
    }
}

void WaveQueue::LockData() {
    if (IsDataLockedByMe()) return;  // not recursive: a second call does nothing
    m_dataMutex.lock();
    // Set after locking and cleared before unlocking, so a thread finds its own id here only while
    // it holds the mutex.
    m_dataOwner.store(std::this_thread::get_id());
}

void WaveQueue::UnlockData() {
    if (!IsDataLockedByMe()) return;
    m_dataOwner.store(std::thread::id{});
    m_dataMutex.unlock();
}

uint32_t WaveQueue::Consume(uint8_t* dst, uint32_t bytes) {
    const uint32_t volume = m_volume.load();
    uint32_t taken = 0;
    // The same order as a thread that calls Write between LockData and UnlockData; the reverse
    // order could deadlock with it.
    std::unique_lock<std::mutex> data(m_dataMutex);
    std::unique_lock<std::mutex> lk(m_mutex);
    while (bytes > 0) {
        if (m_queue.empty()) {
            FillSilence(m_format, dst, bytes);
            break;
        }
        WaveBuffer* front = m_queue.front();
        const uint32_t n = std::min(bytes, front->bytes - m_offset);
        Copy(dst, front->data + m_offset, m_offset, n, volume);
        dst += n;
        bytes -= n;
        taken += n;
        m_offset += n;
        m_position.fetch_add(n);
        if (m_offset < front->bytes) continue;
        m_offset = 0;
        // With loops 2, the first pass makes m_loopsPlayed 1 and the buffer starts again at offset
        // 0; the second pass retires it.
        if (++m_loopsPlayed < std::max<uint32_t>(front->loops, 1)) continue;
        m_loopsPlayed = 0;
        m_queue.pop_front();
        front->state.store(WaveBuffer::kDone);
        if (m_done) {
            DoneProc done = m_done;
            void* user = m_doneUser;
            // Both locks are dropped so that the callback can call Write or LockData. The queue
            // may change meanwhile, so the loop looks at it afresh afterwards.
            lk.unlock();
            data.unlock();
            done(front, user);
            data.lock();
            lk.lock();
        }
    }
    return taken;
}

void WaveQueue::Reset() {
    std::lock_guard<std::mutex> lk(m_mutex);
    for (WaveBuffer* b : m_queue) b->state.store(WaveBuffer::kDone);
    m_queue.clear();
    m_offset = 0;
    m_loopsPlayed = 0;
    m_position.store(0);
}

size_t WaveQueue::QueuedCount() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_queue.size();
}

bool WaveOutDevice::Open(int index, const AudioFormat& format, WaveQueue::DoneProc done, void* user,
                         std::string* error) {
    Close();
    m_format = format;
    m_queue.SetFormat(format);
    m_queue.SetDoneProc(done, user);
    m_queue.SetVolume(0xFFFFFFFFu);
    // The queue is set up first, because Fill can run once the device is open.
    if (!m_out.Open(index, format, &WaveOutDevice::Fill, this, error)) return false;
    m_out.SetPaused(false);
    return true;
}

void WaveOutDevice::Close() {
    m_queue.UnlockData();  // only when this thread holds it: the callback may wait for it
    m_out.Close();
    m_queue.Reset();
}

void WaveOutDevice::Fill(void* self, uint8_t* dst, uint32_t bytes) {
    static_cast<WaveOutDevice*>(self)->m_queue.Consume(dst, bytes);
}

}  // namespace plat
