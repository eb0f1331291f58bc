/*
 * Two outputs that need no sound device: a periodic timer drives the client, and the clock decides
 * how far playback has got. Open resets the position and prepares the timer, then each GetPosition
 * adds the bytes that the time since the last query is worth. Opening again keeps the timer but
 * starts the disk writer's file anew.
 */
#include "engine/drivers/ClockDrivers.h"

#include "engine/core/FileStream.h"

#include <vector>

uint32_t ClockPosition::Advance(uint32_t now, uint32_t modulo) {
    // Unsigned, so it stays right when the millisecond clock wraps: 5 - 0xFFFFFFFB is 10.
    uint32_t elapsed = now - m_last;
    m_last = now;
    // Four bytes a frame, 16-bit stereo: 10 ms at 44,100 Hz are 1,764 bytes.
    double bytes = double(m_rate) * double(elapsed) * 4.0 / 1000.0;
    // Summed in 64 bits before wrapping: 65,000 + 1,764 in a buffer of 65,536 gives 1,228.
    m_position = uint32_t((uint64_t(m_position) + uint64_t(bytes)) % modulo);
    return m_position;
}

NoSoundDriver::~NoSoundDriver() { delete m_timer; }

int32_t NoSoundDriver::Open(void*, int32_t, int8_t, int32_t* sampleRate, TimerClient* client) {
    if (sampleRate) m_sampleRate = *sampleRate;
    m_pos.Reset(m_clock(), m_sampleRate);
    if (!m_timer) m_timer = CreatePeriodicTimer();
    if (!m_timer) return 0;
    m_timer->Init(client, 10);
    return 1;
}

void NoSoundDriver::GetPosition(uint32_t* position) {
    uint32_t p = m_pos.Advance(m_clock(), kBufferSize);
    if (position) *position = p;
}

DiskWriterDriver::~DiskWriterDriver() {
    delete m_timer;
    if (m_file) {
        m_file->Close();
        delete m_file;
    }
}

int32_t DiskWriterDriver::Open(void*, int32_t, int8_t, int32_t* sampleRate, TimerClient* client) {
    if (sampleRate) m_sampleRate = *sampleRate;
    m_pos.Reset(m_clock(), m_sampleRate);
    // Closed before the new file is created, as both may have the same path.
    if (m_file) {
        m_file->Close();
        delete m_file;
    }
    std::string path = m_folder.empty() ? kFileName : m_folder + "/" + kFileName;
    m_file = FileOpen(path.c_str(), "wb");
    if (!m_file) return 0;  // a file that cannot be created is a failed start, not silence
    if (!m_timer) m_timer = CreatePeriodicTimer();
    if (!m_timer) return 0;
    m_timer->Init(client, 10);
    return 1;
}

int32_t DiskWriterDriver::Write(float** buses, int32_t frames, uint32_t) {
    // Reports the frames as taken even when there is nothing to store.
    if (!m_file || !buses || !buses[0] || frames <= 0) return frames;
    uint8_t bytes[4096];
    const float* v = buses[0];
    size_t n = size_t(frames) * 2, fill = 0;
    for (size_t i = 0; i < n; ++i) {
        // Stored low byte first, left and right interleaved as in the bus; the local buffer holds
        // 1,024 frames between writes.
        uint16_t s = uint16_t(BusValueTo16(v[i]));
        bytes[fill++] = uint8_t(s);
        bytes[fill++] = uint8_t(s >> 8);
        if (fill == sizeof bytes) {
            m_file->Write(bytes, 1, fill);
            fill = 0;
        }
    }
    if (fill) m_file->Write(bytes, 1, fill);
    FileFlush(m_file);
    return frames;
}

void DiskWriterDriver::GetPosition(uint32_t* position) {
    uint32_t p = m_pos.Advance(m_clock(), kBufferSize);
    if (position) *position = p;
}

bool DiskWriterDriver::HasWriteError() const { return m_file && m_file->HasWriteError(); }
