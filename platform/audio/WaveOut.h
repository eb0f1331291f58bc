#pragma once
// Wave-out-style output: the caller queues buffers, the device plays them in
// order and marks each done; a 64-bit count of the bytes played, device
// volume in software.
#include "platform/audio/AudioOut.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace plat {

// One buffer handed to the device. The caller owns it and its data and keeps
// both alive until the buffer is done (or the device reset or closed). While
// the buffer is queued its data may only change between LockData/UnlockData.
struct WaveBuffer {
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;      // a whole number of sample frames
    uint32_t loops = 1;      // times it is played in a row; 0 counts as 1
    void* user = nullptr;    // free for the caller

    enum : uint32_t { kQueued = 1, kDone = 2 };
    std::atomic<uint32_t> state{0};
    bool IsQueued() const { return state.load() & kQueued; }
    bool IsDone() const { return state.load() & kDone; }
};

// The queue and play position of a wave-out device, without the device: the
// device's callback calls Consume for each block it takes (so can a test).
class WaveQueue {
public:
    // Called on the consuming thread, outside the queue's lock, when a buffer
    // has been played to its end (all loops). It may Write buffers (a looping
    // ring re-queues itself this way); it must not Reset or Close the device.
    using DoneProc = void (*)(WaveBuffer* buffer, void* user);

    void SetFormat(const AudioFormat& format);
    void SetDoneProc(DoneProc proc, void* user);

    // Queues a buffer behind the others. False for null, empty or partial-frame
    // data and for a buffer that is already queued.
    bool Write(WaveBuffer* buffer);
    // Fills bytes of dst (whole frames) with what plays next, volume applied,
    // and silence once the queue runs dry. Returns the bytes taken from buffers.
    uint32_t Consume(uint8_t* dst, uint32_t bytes);
    // Drops every queued buffer (each is marked done without a DoneProc call)
    // and sets the position back to 0.
    void Reset();

    // Bytes played since the start or the last Reset.
    uint64_t Position() const { return m_position.load(); }
    size_t QueuedCount() const;

    // Volume as the wave-out interface packs it: left channel in the low 16
    // bits, right in the high 16 bits, 0xFFFF full. Mono uses the left value.
    void SetVolume(uint32_t packed) { m_volume.store(packed); }
    uint32_t GetVolume() const { return m_volume.load(); }

    // Held while changing the data of a queued buffer; Consume reads under it.
    // Write may be called while holding it. Not recursive: a second LockData on
    // the holding thread does nothing, and one UnlockData ends it.
    void LockData();
    void UnlockData();
    bool IsDataLockedByMe() const { return m_dataOwner.load() == std::this_thread::get_id(); }

private:
    void Copy(uint8_t* dst, const uint8_t* src, uint32_t start, uint32_t bytes, uint32_t volume) const;

    std::mutex m_dataMutex;      // the buffers' bytes; taken before m_mutex
    std::atomic<std::thread::id> m_dataOwner{};
    mutable std::mutex m_mutex;  // the queue
    AudioFormat m_format;
    std::deque<WaveBuffer*> m_queue;
    uint32_t m_offset = 0;       // bytes of the front buffer already played in this loop
    uint32_t m_loopsPlayed = 0;  // of the front buffer
    DoneProc m_done = nullptr;
    void* m_doneUser = nullptr;
    std::atomic<uint64_t> m_position{0};
    std::atomic<uint32_t> m_volume{0xFFFFFFFFu};
};

// A wave-out device: a WaveQueue played by an SDL output device. Playing starts
// at Open; a queue that runs dry plays silence and the position stands still.
class WaveOutDevice {
public:
    WaveOutDevice() = default;
    ~WaveOutDevice() { Close(); }
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    static int DeviceCount() { return AudioOutputCount(); }
    static std::string DeviceName(int index) { return AudioOutputName(index); }

    // index -1 is the default device. False with *error set when the index is
    // out of range, the format is not valid or the device cannot be opened.
    bool Open(int index, const AudioFormat& format, WaveQueue::DoneProc done, void* user,
              std::string* error = nullptr);
    bool Write(WaveBuffer* buffer) { return IsOpen() && m_queue.Write(buffer); }
    uint64_t GetPosition() const { return m_queue.Position(); }
    uint32_t GetVolume() const { return m_queue.GetVolume(); }
    void SetVolume(uint32_t packed) { m_queue.SetVolume(packed); }
    void LockData() { m_queue.LockData(); }
    void UnlockData() { m_queue.UnlockData(); }
    // Drops the queued buffers (marked done, no DoneProc call); position 0.
    void Reset() { m_queue.Reset(); }
    // Stops the device (waits for its callback; a LockData this thread holds is
    // ended first), then drops the queue.
    void Close();
    bool IsOpen() const { return m_out.IsOpen(); }
    const AudioFormat& Format() const { return m_format; }
    size_t QueuedCount() const { return m_queue.QueuedCount(); }

private:
    static void Fill(void* self, uint8_t* dst, uint32_t bytes);

    AudioFormat m_format;
    WaveQueue m_queue;
    AudioOut m_out;
};

// Scales one 16-bit sample or one 8-bit unsigned sample by a 0..0xFFFF volume.
int16_t ScaleSample16(int16_t sample, uint32_t volume);
uint8_t ScaleSample8(uint8_t sample, uint32_t volume);

}  // namespace plat
