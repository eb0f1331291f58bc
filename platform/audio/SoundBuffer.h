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
    uint32_t m_size = 0;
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

// A LoopBuffer played by an SDL output device.
class SoundBuffer {
public:
    SoundBuffer() = default;
    ~SoundBuffer() { Close(); }
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    static int DeviceCount() { return AudioOutputCount(); }
    static std::string DeviceName(int index) { return AudioOutputName(index); }
    // The size a buffer opened with 0 bytes gets, as a primary buffer: half a
    // second of the format (88,200 bytes at 44,100 Hz 16-bit stereo).
    static uint32_t PrimarySize(const AudioFormat& format);

    // index -1 is the default device; bytes 0 gives PrimarySize. False with
    // *error set when the index is out of range, the format or size is not
    // valid, or the device cannot be opened. Opened stopped.
    bool Open(int index, const AudioFormat& format, uint32_t bytes, std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return m_out.IsOpen(); }

    uint32_t Size() const { return m_ring.Size(); }
    const AudioFormat& Format() const { return m_ring.Format(); }
    bool Lock(uint32_t offset, uint32_t bytes, SoundLock* out, uint32_t flags = 0) {
        return IsOpen() && m_ring.Lock(offset, bytes, out, flags);
    }
    bool Unlock(const SoundLock& written) { return m_ring.Unlock(written); }
    bool Play(bool looping);
    void Stop() { m_ring.Stop(); }
    bool IsPlaying() const { return m_ring.IsPlaying(); }
    bool SetCurrentPosition(uint32_t position) { return m_ring.SetCurrentPosition(position); }
    void GetCurrentPosition(uint32_t* play, uint32_t* write) const { m_ring.GetCurrentPosition(play, write); }
    uint64_t BytesPlayed() const { return m_ring.BytesPlayed(); }

private:
    static void Fill(void* self, uint8_t* dst, uint32_t bytes);

    LoopBuffer m_ring;
    AudioOut m_out;
};

}  // namespace plat
