#pragma once
// DirectSound-style output: one looping ring of PCM that the caller writes
// through Lock/Unlock while the device plays it, with a play cursor (what is
// being heard) and a write cursor (the first byte it is still safe to change).
#include "platform/audio/AudioOut.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// The one or two regions a Lock hands out (the second when it wraps).
struct SoundLock {
    uint8_t* p1 = nullptr;
    uint32_t n1 = 0;
    uint8_t* p2 = nullptr;
    uint32_t n2 = 0;
};

enum : uint32_t {
    kLockFromWriteCursor = 1,  // the offset is the write cursor
    kLockEntireBuffer = 2,     // the whole ring as one region; offset and size ignored
};

// The ring, its cursors and the lock, without the device: the device's
// callback calls Consume for each block it takes (so can a test).
class LoopBuffer {
public:
    static constexpr uint32_t kMinBytes = 4;
    static constexpr uint32_t kMaxBytes = 0x0FFFFFFF;

    // Size rounded down to whole frames; false when that is outside
    // kMinBytes..kMaxBytes or the format is not valid. Zeroed, stopped, cursors 0.
    bool Create(const AudioFormat& format, uint32_t bytes);
    // Frees the memory; size 0. A Lock this thread holds is ended first.
    void Destroy();
    // True while the calling thread holds this ring's Lock.
    bool IsLockedByMe() const { return m_lockOwner.load() == std::this_thread::get_id(); }
    uint32_t Size() const { return m_size; }
    const AudioFormat& Format() const { return m_format; }

    // Locks bytes from offset for writing. The ring stays locked (the device
    // waits to read it) until Unlock on the same thread, so keep it short. One
    // lock at a time: another thread's Lock waits; a second Lock on the holding
    // thread fails. Also false for a size of 0 or above the ring, or an offset
    // at or past its end.
    bool Lock(uint32_t offset, uint32_t bytes, SoundLock* out, uint32_t flags = 0);
    // Ends the lock. False when the regions are not those Lock gave or claim
    // more bytes than it gave; the lock is released in any case.
    bool Unlock(const SoundLock& written);

    // Starts playing at the current position; a buffer not looping stops (and
    // returns to 0) at its end.
    void Play(bool looping);
    void Stop();
    bool IsPlaying() const;
    bool IsLooping() const;
    // Moves the play position (rounded down to a frame); false past the end.
    bool SetCurrentPosition(uint32_t position);
    // play: the byte being heard; write: where the device reads next, so
    // writing there or later is safe. Both equal when stopped.
    void GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Bytes the device holds between taking data and playing it (the play
    // cursor trails the write cursor by this much while playing).
    void SetDeviceLag(uint32_t bytes);

    // The device's pull: copies what plays next into dst (whole frames),
    // silence while stopped.
    void Consume(uint8_t* dst, uint32_t bytes);
    // Bytes taken from the ring since Create.
    uint64_t BytesPlayed() const { return m_played.load(); }

private:
    AudioFormat m_format;
    std::vector<uint8_t> m_ring;
    std::atomic<uint32_t> m_size{0};
    // The ring's bytes: held from Lock to Unlock and while Consume copies.
    std::mutex m_dataMutex;
    // The cursors and flags; taken after m_dataMutex when both are held.
    mutable std::mutex m_stateMutex;
    uint32_t m_read = 0;            // next byte the device takes
    uint64_t m_takenSincePlay = 0;  // limits the lag right after Play
    uint32_t m_lag = 0;
    bool m_playing = false;
    bool m_looping = false;
    SoundLock m_lock;               // what the current Lock handed out
    std::atomic<std::thread::id> m_lockOwner{};
    std::atomic<uint64_t> m_played{0};
};

class SoundBuffer;

// A DirectSound-style device: one SDL output device that plays the sum of the
// buffers created on it that are playing (sums saturate). Buffers have the
// device's format. Open, Close and the Create and Release of its buffers are
// made on one thread (or kept apart by the caller); the buffers' other
// operations may come from any thread.
class SoundDevice {
public:
    SoundDevice() = default;
    ~SoundDevice() { Close(); }
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    static int DeviceCount() { return AudioOutputCount(); }
    static std::string DeviceName(int index) { return AudioOutputName(index); }

    // index -1 is the default device. False with *error set when the index is
    // out of range, the format is not valid or the device cannot be opened.
    bool Open(int index, const AudioFormat& format, std::string* error = nullptr);
    // Stops the device (waits for its callback; a Lock this thread holds on one
    // of its buffers is ended first). Buffers still created on it keep their
    // memory but are detached: they no longer play.
    void Close();
    bool IsOpen() const { return m_out.IsOpen(); }
    const AudioFormat& Format() const { return m_format; }

private:
    friend class SoundBuffer;
    static void Fill(void* self, uint8_t* dst, uint32_t bytes);
    void Mix(uint8_t* dst, uint32_t bytes);

    AudioFormat m_format;
    AudioOut m_out;
    std::mutex m_mixMutex;                // the buffer list, taken by the callback
    std::vector<SoundBuffer*> m_buffers;
    std::vector<uint8_t> m_scratch;       // one buffer's block while mixing several
    std::vector<int32_t> m_sum;
};

// A looping buffer created on a SoundDevice. Do not create or release another
// buffer while holding a Lock: the device's callback may be waiting for it
// while holding what those need.
class SoundBuffer {
public:
    SoundBuffer() = default;
    ~SoundBuffer() { Release(); }
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // The size a buffer created with 0 bytes gets, as a primary buffer: half a
    // second of the format (88,200 bytes at 44,100 Hz 16-bit stereo).
    static uint32_t PrimarySize(const AudioFormat& format);

    // bytes 0 gives PrimarySize. False with *error set when the device is not
    // open or the size is out of range. Created stopped, silent, cursors at 0.
    bool Create(SoundDevice& device, uint32_t bytes, std::string* error = nullptr);
    // Detaches from the device (waits until its callback no longer reads this
    // buffer) and frees the memory. A Lock this thread holds is ended.
    void Release();
    bool IsCreated() const { return m_ring.Size() > 0; }
    // False once the device was closed under it.
    bool IsAttached() const { return m_device.load() != nullptr; }

    uint32_t Size() const { return m_ring.Size(); }
    const AudioFormat& Format() const { return m_ring.Format(); }
    bool Lock(uint32_t offset, uint32_t bytes, SoundLock* out, uint32_t flags = 0) {
        return m_ring.Lock(offset, bytes, out, flags);
    }
    bool Unlock(const SoundLock& written) { return m_ring.Unlock(written); }
    // False when the buffer is not attached to an open device.
    bool Play(bool looping);
    void Stop() { m_ring.Stop(); }
    bool IsPlaying() const { return m_ring.IsPlaying(); }
    bool SetCurrentPosition(uint32_t position) { return m_ring.SetCurrentPosition(position); }
    void GetCurrentPosition(uint32_t* play, uint32_t* write) const { m_ring.GetCurrentPosition(play, write); }
    uint64_t BytesPlayed() const { return m_ring.BytesPlayed(); }

private:
    friend class SoundDevice;
    LoopBuffer m_ring;
    std::atomic<SoundDevice*> m_device{nullptr};
};

}  // namespace plat
