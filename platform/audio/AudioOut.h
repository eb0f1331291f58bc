#pragma once
// Audio output devices over SDL2: the device list, the PCM format, and the
// device object whose callback pulls bytes from one of our buffers. Headless
// runs use SDL_AUDIODRIVER=dummy (or disk, which writes what is played to
// SDL_DISKAUDIOFILE). Inside a host (plat::IsInsideHost) there are no
// devices and none opens.
#include <cstdint>
#include <string>

namespace plat {

// Linear PCM: 8-bit unsigned or 16-bit signed little-endian, mono or stereo.
struct AudioFormat {
    uint32_t sampleRate = 44100;
    uint16_t channels = 2;
    uint16_t bitsPerSample = 16;

    uint32_t BlockAlign() const { return uint32_t(channels) * bitsPerSample / 8; }
    uint32_t BytesPerSecond() const { return sampleRate * BlockAlign(); }
    // 1,000..384,000 Hz, 1 or 2 channels, 8 or 16 bits.
    bool IsValid() const;
};

// Output devices as SDL lists them. A driver that only reaches its default
// device (dummy, disk, some servers) counts as one device. 0 when audio cannot
// be started at all.
int AudioOutputCount();
// Name of device index, "" when the index is out of range.
std::string AudioOutputName(int index);
// -1 (the default device) or 0..count-1; false for every index when audio
// cannot be started.
bool IsAudioOutputIndex(int index);

// One open SDL output device. Its callback thread calls fill(user, dst, bytes)
// for every block the device takes; fill must write all bytes (silence where it
// has nothing). The device starts paused. A driver that only reaches its
// default device (dummy, disk) opens one output device at a time.
class AudioOut {
public:
    using Fill = void (*)(void* user, uint8_t* dst, uint32_t bytes);

    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // index -1 opens the default device. False with *error set when the index
    // is out of range, the format is not valid, or SDL cannot open the device.
    bool Open(int index, const AudioFormat& format, Fill fill, void* user, std::string* error);
    void SetPaused(bool paused);
    // Returns once the callback no longer runs.
    void Close();
    bool IsOpen() const { return m_device != 0; }
    // Bytes of our format the device takes per callback (its own buffering).
    uint32_t DeviceBufferBytes() const { return m_bufferBytes; }
    // The name of the opened device ("" for the default one).
    const std::string& DeviceName() const { return m_name; }

private:
    static void Callback(void* self, uint8_t* stream, int len);

    uint32_t m_device = 0;
    uint32_t m_bufferBytes = 0;
    Fill m_fill = nullptr;
    void* m_user = nullptr;
    std::string m_name;
};

// Writes bytes of silence of the format (0x80 for 8-bit, 0 for 16-bit).
void FillSilence(const AudioFormat& format, uint8_t* dst, uint32_t bytes);

}  // namespace plat
