/*
 * Plays bus 0 by converting it to 16-bit stereo and storing it in a ring that the device loops
 * over. In both drivers Open prepares the ring and sets up the timer for the client, and Write
 * stores a block at the latency plus the caller's byte offset, wrapping at the ring's end.
 * GetPosition reports where the device stands in that ring. The latency can change between blocks,
 * and each Write uses the value it finds. The destructors drop the timer before the buffers and
 * the device.
 */
#include "engine/drivers/DeviceDrivers.h"

#include "engine/core/Log.h"
#include "engine/drivers/ClockDrivers.h"

#include <algorithm>
#include <cstring>

namespace {

// Stores frames of bus 0 as 16-bit stereo into a ring of ringBytes, starting at byte start.
void StoreBus0(uint8_t* ring, uint32_t ringBytes, uint32_t start, const float* bus, int32_t frames) {
    // Positions count 16-bit values from here on. With a ring of 35,280 bytes there are 17,640
    // values, so start 35,278 is the last one and the next value goes to index 0.
    const uint32_t values = ringBytes / 2;
    if (values == 0) return;
    uint32_t index = (start / 2) % values;
    for (int32_t i = 0; i < frames * 2; ++i) {
        uint16_t v = uint16_t(BusValueTo16(bus[i]));
        // The low byte goes first, whatever the byte order of the processor.
        ring[2 * index] = uint8_t(v);
        ring[2 * index + 1] = uint8_t(v >> 8);
        if (++index >= values) index = 0;
    }
}

plat::AudioFormat Stereo16(int32_t rate) {
    plat::AudioFormat f;
    f.sampleRate = uint32_t(rate);
    f.channels = 2;
    f.bitsPerSample = 16;
    return f;
}

}  // namespace

// ---- Wave Out ----

WaveOutDriver::~WaveOutDriver() {
    m_timer.reset();  // stops the tick first
    // A negative value means Open never got as far as saving the volume. Restoring it needs the
    // device still open.
    if (m_savedVolume >= 0.0f) SetVolume(m_savedVolume);
    m_device.Close();  // the device no longer plays from the ring
}

int32_t WaveOutDriver::Open(void*, int32_t, int8_t device, int32_t* sampleRate, TimerClient* client) {
    if (plat::WaveOutDevice::DeviceCount() == 0 || !sampleRate) return 0;
    plat::AudioFormat format = Stereo16(*sampleRate);
    // Clearing the low two bits keeps whole 4-byte stereo frames, so left and right do not swap at
    // the wrap: a rate of 11,023 gives 8,818 bytes, cut to 8,816.
    m_ringSize = RingSizeFor(*sampleRate) & ~3u;
    if (m_ringSize == 0) return 0;
    m_ring.assign(m_ringSize, 0);
    std::string error;
    // Device index 0 is the first device the platform lists (the default one on servers).
    if (!m_device.Open(device, format, &WaveOutDriver::OnDone, this, &error)) {
        LogPrintf("\terror: %s\n", error.c_str());
        return 0;
    }
    // The device is handed a pointer into m_ring, so the vector must not be resized while the
    // header is queued.
    m_header.data = m_ring.data();
    m_header.bytes = m_ringSize;
    m_header.loops = 0xFFFFFFFFu;
    if (!m_device.Write(&m_header)) {
        LogPrintf("\terror: unprepared\n");
        m_device.Close();
        return 0;
    }
    m_latency = kDefaultLatency;
    // Taken before the driver sets its own level, for the destructor to put back.
    m_savedVolume = GetVolume();
    SetVolume(0.8f);
    m_timer.reset(CreatePeriodicTimer());
    if (!m_timer) return 0;
    m_timer->Init(client, 10);
    return 1;
}

void WaveOutDriver::OnDone(plat::WaveBuffer* buffer, void* user) {
    // The looping header came to its end: queue it again so the ring keeps playing.
    auto* self = static_cast<WaveOutDriver*>(user);
    if (buffer == &self->m_header) self->m_device.Write(buffer);
}

// At most the ring size and in whole frames: 10,001 becomes 10,000.
void WaveOutDriver::SetLatency(uint32_t bytes) { m_latency = std::min(bytes, m_ringSize) & ~3u; }

void WaveOutDriver::GetPosition(uint32_t* position) {
    uint64_t played = m_device.GetPosition();
    // The device's position can exceed the ring, so the remainder is the place within it. Before
    // Open has set a ring size the answer is 0.
    if (position) *position = m_ringSize ? uint32_t(played % m_ringSize) : 0;
}

int32_t WaveOutDriver::Write(float** buses, int32_t frames, uint32_t byteOffset) {
    // The frame count is returned even when nothing is stored, so the result does not tell a
    // caller that a block was skipped.
    if (!buses || !buses[0] || frames <= 0 || m_ringSize == 0) return frames;
    // Summed in 64 bits so a large offset cannot overflow. With latency 35,000, offset 1,000 and a
    // ring of 35,280 the block starts at byte 720.
    uint32_t start = uint32_t((uint64_t(m_latency) + byteOffset) % m_ringSize);
    m_device.LockData();
    StoreBus0(m_ring.data(), m_ringSize, start, buses[0], frames);
    m_device.UnlockData();
    return frames;
}

float WaveOutDriver::GetVolume() {
    const uint32_t level = m_device.GetVolume() & 0xFFFF;
    // A volume of 0.5 becomes level 32,767, which would otherwise read back as slightly less than
    // 0.5. A level changed elsewhere no longer matches and is converted from the device.
    if (m_setVolume >= 0.0f && level == m_setLevel) return m_setVolume;
    return float(level) / 65535.0f;
}

void WaveOutDriver::SetVolume(float v) {
    const float volume = std::clamp(v, 0.0f, 1.0f);
    const uint32_t level = uint32_t(volume * 65535.0f) & 0xFFFF;
    // The same level goes into the lower and upper 16 bits; GetVolume looks at the lower half
    // only.
    m_device.SetVolume(level | level << 16);
    m_setVolume = volume;
    m_setLevel = level;
}

// ---- DirectSound ----

DirectSoundDriver::DirectSoundDriver() {
    // The cap of 255 lets the count fit the uint8_t that GetDeviceCount returns.
    int n = std::min(plat::SoundDevice::DeviceCount(), kMaxDevices);
    for (int i = 0; i < n; ++i) m_names.push_back(plat::SoundDevice::DeviceName(i));
}

DirectSoundDriver::~DirectSoundDriver() {
    m_timer.reset();
    m_secondary.Release();
    m_primary.Release();
    m_device.Close();
}

const char* DirectSoundDriver::GetDeviceName(int32_t device) {
    return device >= 0 && device < int32_t(m_names.size()) ? m_names[size_t(device)].c_str() : "";
}

uint32_t DirectSoundDriver::DefaultLatencyFor(uint32_t bufferBytes) {
    if (bufferBytes > 18000) return 18000;
    // Stays below the buffer size in whole frames: 17,640 bytes give 17,636. Sizes under 2 give 0,
    // as the subtraction would wrap.
    return bufferBytes >= 2 ? (bufferBytes - 2) & ~3u : 0;
}

uint32_t DirectSoundDriver::GetBufferSize() { return m_mode == 1 ? m_primarySize : m_mode == 2 ? m_secondarySize : 0; }

int32_t DirectSoundDriver::Open(void*, int32_t mode, int8_t device, int32_t* sampleRate, TimerClient* client) {
    if (!sampleRate || (mode != 0 && mode != 1)) return 0;
    if (device < 0 || device >= int32_t(m_names.size())) {
        LogPrintf("\t\t- error abriendo dsound device\n");
        return 0;
    }
    m_timer.reset(CreatePeriodicTimer());
    if (!m_timer) return 0;
    m_timer->Init(client, 10);
    plat::AudioFormat format = Stereo16(*sampleRate);
    std::string error;
    if (!m_device.Open(device, format, &error)) {
        LogPrintf("\t\t- error abriendo dsound device\n");
        return 0;
    }
    m_chosen = device;
    // The primary buffer is created in both modes, though mode 1 plays only the secondary one.
    if (!m_primary.Create(m_device, 0, &error)) {
        LogPrintf("\t\t- error creando buffer de sonido primario\n");
        return 0;
    }
    m_primarySize = m_primary.Size();
    if (mode == 0) {
        m_mode = 1;
        m_ringSize = m_primarySize;
        if (!m_primary.Play(true)) {
            LogPrintf("\t\t- error colocando a play el buffer primario\n");
            // Back to 0 so that InUse returns null and Write drops its blocks.
            m_mode = 0;
            return 0;
        }
    } else {
        m_mode = 2;
        uint32_t bytes = uint32_t(int64_t(*sampleRate) * 800 / 1000) & ~3u;
        if (!m_secondary.Create(m_device, bytes, &error)) {
            LogPrintf("\t\t- error creando buffer de sonido secundario\n");
            m_mode = 0;
            return 0;
        }
        // The ring length is the size the buffer reports, not the size asked for.
        m_secondarySize = m_secondary.Size();
        m_ringSize = m_secondarySize;
        if (!m_secondary.Play(true)) {
            LogPrintf("\t\t- error colocando a play el buffer secundario\n");
            m_mode = 0;
            return 0;
        }
    }
    m_latency = DefaultLatencyFor(m_ringSize);
    // Lets GetLatency answer correctly before the first Write.
    m_latencyInEffect = m_latency;
    return 1;
}

// GetLatency shows the new value only after the next Write has taken it over. With no buffer in
// use the size is 0, and so is the latency.
void DirectSoundDriver::SetLatency(uint32_t bytes) { m_latency = std::min(bytes, GetBufferSize()) & ~3u; }

void DirectSoundDriver::GetPosition(uint32_t* position) {
    plat::SoundBuffer* b = InUse();
    uint32_t play = 0, write = 0;
    if (b) b->GetCurrentPosition(&play, &write);
    // This is the write cursor, not the play cursor; 0 when no buffer is in use.
    if (position) *position = write;
}

int32_t DirectSoundDriver::Write(float** buses, int32_t frames, uint32_t byteOffset) {
    // Copied once so that the block is placed by the same latency that GetLatency reports.
    m_latencyInEffect = m_latency;
    plat::SoundBuffer* b = InUse();
    if (!b || !buses || !buses[0] || frames <= 0) return frames;
    plat::SoundLock lock;
    if (!b->Lock(0, 0, &lock, plat::kLockEntireBuffer) || !lock.p1) return frames;  // the block is dropped
    // StoreBus0 does the wrapping, which is why the entire buffer is locked: 18,000 plus 20,000 in
    // a ring of 35,280 starts at byte 2,720.
    StoreBus0(lock.p1, m_ringSize, m_latencyInEffect + byteOffset, buses[0], frames);
    plat::SoundLock written = lock;
    written.n1 = std::min(lock.n1, uint32_t(frames) * 4);
    b->Unlock(written);
    return frames;
}
