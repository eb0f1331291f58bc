/*
 * Lists SDL output devices and runs one opened device per AudioOut. A list query starts the audio
 * subsystem for the length of the call, while an open AudioOut holds its own start from Open until
 * Close; SDL counts starts, so the two may overlap. All starts and stops pass through one global
 * mutex. Once the device is unpaused, SDL's audio thread enters Callback, which forwards each
 * block to the fill function stored by Open.
 */
#include "platform/audio/AudioOut.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/host/InsideHost.h"

namespace plat {

namespace {

std::mutex g_sdlMutex;  // SDL's subsystem start and stop are not thread-safe

// Holds SDL's audio subsystem started for its lifetime (SDL counts the starts).
class AudioSubsystem {
public:
    AudioSubsystem() {
        if (IsInsideHost()) {
            m_error = kInsideHostMessage;
            return;
        }
        std::lock_guard<std::mutex> lk(g_sdlMutex);
        m_ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!m_ok) m_error = SDL_GetError();
    }
    // Ends only a start that succeeded; an unmatched quit would take away the start an open
    // AudioOut relies on.
    ~AudioSubsystem() {
        if (!m_ok) return;
        std::lock_guard<std::mutex> lk(g_sdlMutex);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }

private:
    bool m_ok = false;
    std::string m_error;
};

// Count of devices while the subsystem runs; -1 from SDL means it cannot list
// them and only the default device is reachable.
int CountLocked() {
    int n = SDL_GetNumAudioDevices(0);
    return n < 0 ? 1 : n;
}

}  // namespace

bool AudioFormat::IsValid() const {
    return sampleRate >= 1000 && sampleRate <= 384000 && (channels == 1 || channels == 2) &&
           (bitsPerSample == 8 || bitsPerSample == 16);
}

int AudioOutputCount() {
    AudioSubsystem sys;
    if (!sys.ok()) return 0;
    return CountLocked();
}

std::string AudioOutputName(int index) {
    AudioSubsystem sys;
    if (!sys.ok() || index < 0 || index >= CountLocked()) return "";
    // The count just taken in the range check also refreshes the list that SDL's index refers to.
    // The name is copied into the result before sys ends the subsystem.
    const char* name = SDL_GetAudioDeviceName(index, 0);
    if (name) return name;
    return index == 0 ? "Default audio device" : "";
}

bool IsAudioOutputIndex(int index) {
    AudioSubsystem sys;
    if (!sys.ok()) return false;
    return index == -1 || (index >= 0 && index < CountLocked());
}

void FillSilence(const AudioFormat& format, uint8_t* dst, uint32_t bytes) {
    std::memset(dst, format.bitsPerSample == 8 ? 0x80 : 0, bytes);
}

AudioOut::~AudioOut() { Close(); }

bool AudioOut::Open(int index, const AudioFormat& format, Fill fill, void* user, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Reopening first gives up the old device and its subsystem start, so a failed Open leaves the
    // object closed.
    Close();
    if (!fill) return fail("no fill callback");
    if (!format.IsValid()) return fail("unsupported audio format");
    if (IsInsideHost()) return fail(kInsideHostMessage);
    {
        std::lock_guard<std::mutex> lk(g_sdlMutex);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("can't start audio: ") + SDL_GetError());
    }
    // From here on, every failure has to give back the start made above.
    auto quit = [] {
        std::lock_guard<std::mutex> lk(g_sdlMutex);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    };
    const int count = CountLocked();
    if (index < -1 || index >= count) {
        quit();
        return fail("audio device index " + std::to_string(index) + " out of range (" + std::to_string(count) +
                    " devices)");
    }
    // A driver without a device list only opens its default device.
    const char* listed = index >= 0 ? SDL_GetAudioDeviceName(index, 0) : nullptr;
    m_name = listed ? listed : "";

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = int(format.sampleRate);
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = uint8_t(format.channels);
    // About 10 ms per callback, a power of two.
    uint16_t samples = 64;
    while (samples < format.sampleRate / 100 && samples < 8192) samples = uint16_t(samples * 2);
    // At 44,100 Hz the target is 441 frames, so doubling from 64 ends at 512, about 11.6 ms.
    want.samples = samples;
    want.callback = &AudioOut::Callback;
    want.userdata = this;
    // Stored before the device exists, because Callback uses them without a null check or a lock.
    m_fill = fill;
    m_user = user;
    SDL_AudioSpec have;
    SDL_zero(have);
    // No allowed changes: SDL converts to the device's format, so the callback
    // always sees ours.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(listed, 0, &want, &have, 0);
    if (dev == 0) {
        // The message is copied before quit, since later SDL calls may overwrite it.
        std::string why = std::string("can't open audio device: ") + SDL_GetError();
        quit();
        m_fill = nullptr;
        m_user = nullptr;
        return fail(why);
    }
    m_device = dev;
    // For 512 frames of 16-bit stereo this is 2,048 bytes.
    m_bufferBytes = have.size ? have.size : uint32_t(have.samples) * format.BlockAlign();
    return true;
}

void AudioOut::SetPaused(bool paused) {
    if (m_device) SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

void AudioOut::Close() {
    // Without a device there is no subsystem start to give back, so a repeated Close does nothing.
    if (!m_device) return;
    SDL_CloseAudioDevice(m_device);  // waits for the callback thread
    m_device = 0;
    m_bufferBytes = 0;
    // Cleared only after the device has closed, when no callback can still call through them.
    m_fill = nullptr;
    m_user = nullptr;
    std::lock_guard<std::mutex> lk(g_sdlMutex);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Callback(void* self, uint8_t* stream, int len) {
    auto* out = static_cast<AudioOut*>(self);
    // A negative length would turn into a huge unsigned count, so only positive ones are passed
    // on.
    if (len > 0) out->m_fill(out->m_user, stream, uint32_t(len));
}

}  // namespace plat
