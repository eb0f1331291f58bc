/*
 * Runs the engine from the device's buffer-switch callback. Open loads the device, creates its
 * output buffers and starts it; from then on OnBufferSwitch fills each half by calling
 * RenderBlock, which calls the client's OnTimer and expects the audio through Write before that
 * call returns. The staging pointers are set only during such a tick, and the result is then
 * scaled and converted into the device's buffers. AsioTimer carries start and stop requests to the
 * callback and its answer back.
 */
#include "engine/drivers/AsioDriver.h"

#include "engine/core/Log.h"
#include "platform/timer/Timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool AsioTimer::Init(TimerClient* client, uint32_t) {
    m_client = client;
    m_ack = false;
    m_request = false;
    return true;
}

bool AsioTimer::WaitFor(bool state) {
    uint32_t start = plat::TimeGetTime();
    // The answer comes from Acknowledge, which RenderBlock calls from inside the buffer switch;
    // this side just polls for it.
    while (m_ack.load() != state) {
        if (plat::TimeGetTime() - start >= kHandshakeTimeoutMs) {
            LogPrintf("* WARNING: ASIO device does not answer\n");
            m_timedOut = true;
            return false;
        }
        plat::SleepMs(1);
    }
    m_timedOut = false;
    return true;
}

void AsioTimer::Start(uint32_t) {
    m_request = true;
    WaitFor(true);
}

void AsioTimer::Stop() {
    m_request = false;
    // IsRunning reads m_ack, so clearing it here makes the timer report stopped without an answer.
    if (!WaitFor(false)) m_ack = false;  // the device is gone: nothing runs any more
}

// Sized once for the largest number of pairs, 16 x 2,048 x 2 = 65,536 floats, whatever device is
// opened later.
AsioDriver::AsioDriver() : m_stagingData(size_t(kMaxPairs) * kStagingFrames * 2, 0.0f) {}

AsioDriver::~AsioDriver() {
    // Stop, dispose and exit whatever is in force, even when the device stopped calling.
    m_host.RemoveCurrentDriver();
}

void AsioDriver::Fail() { m_host.RemoveCurrentDriver(); }

// An odd last output belongs to no pair: 5 outputs give 2 pairs.
int32_t AsioDriver::GetPairCount() const { return std::min(m_outputChannels / 2, kMaxPairs); }

bool AsioDriver::GetSampleType(int32_t* type) const {
    if (type) *type = m_sampleType;
    return m_typeSupported;
}

int32_t AsioDriver::Open(void* window, int32_t, int8_t device, int32_t* sampleRate, TimerClient* client) {
    // The old device goes first, since its callback uses the buffers and the timer released below.
    m_host.RemoveCurrentDriver();
    m_buffers.clear();
    m_timer.reset();
    m_typeSupported = false;
    m_outputChannels = 0;
    m_lost = false;
    m_lostClaimed = false;

    char names[plat::AsioDriverList::kMaxDrivers][plat::AsioDriverList::kNameSize];
    int count = plat::AsioDriverList::GetNames(names, plat::AsioDriverList::kMaxDrivers);
    if (device < 0 || device >= count) return 0;
    if (!m_host.LoadDriver(names[int(device)])) return 0;

    plat::AsioDriverInfo info;
    info.asioVersion = 2;
    info.sysRef = window;
    if (m_host.Init(&info) != plat::AsioResult::Ok) {
        Fail();
        return 0;
    }
    int32_t inputs = 0, outputs = 0;
    bool ok = m_host.GetChannels(&inputs, &outputs) == plat::AsioResult::Ok;
    int32_t minSize = 0, maxSize = 0, preferred = 0, granularity = 0;
    ok = m_host.GetBufferSize(&minSize, &maxSize, &preferred, &granularity) == plat::AsioResult::Ok && ok;
    if (!ok || outputs <= 0 || preferred <= 0) {
        Fail();
        return 0;
    }
    m_outputChannels = outputs;
    m_buffers.assign(size_t(outputs), plat::AsioBufferInfo());
    for (int32_t i = 0; i < outputs; ++i) {
        m_buffers[size_t(i)].isInput = 0;
        m_buffers[size_t(i)].channelNum = i;
    }
    m_callbacks = plat::AsioCallbacks();
    m_callbacks.bufferSwitch = &AsioDriver::BufferSwitchProc;
    m_callbacks.asioMessage = &AsioDriver::MessageProc;
    // Comes back as the user argument of both static callbacks, which reach the object through it.
    m_callbacks.user = this;
    if (m_host.CreateBuffers(m_buffers.data(), outputs, preferred, &m_callbacks) != plat::AsioResult::Ok) {
        Fail();
        return 0;
    }
    // Each output asked must answer, but only the type of output 0 is kept and used for all of
    // them.
    for (int32_t i = 0; i < std::min<int32_t>(outputs, 32); ++i) {
        plat::AsioChannelInfo ci;
        ci.channel = i;
        ci.isInput = 0;
        if (m_host.GetChannelInfo(&ci) != plat::AsioResult::Ok) {
            Fail();
            return 0;
        }
        if (i == 0) m_sampleType = ci.type;
    }
    // Another type does not fail the opening: the device then runs on zeros.
    m_typeSupported = m_sampleType == plat::kAsioInt16LSB || m_sampleType == plat::kAsioInt32LSB;
    m_bytesPerSample = plat::AsioBytesPerSample(m_sampleType);
    m_bufferSize = preferred;
    double rate = 0.0;
    // Written as !(rate > 0.0) so that a NaN is refused as well.
    if (m_host.GetSampleRate(&rate) != plat::AsioResult::Ok || !(rate > 0.0)) {
        Fail();
        return 0;
    }
    m_deviceRate = int32_t(rate);
    if (sampleRate) *sampleRate = m_deviceRate;
    // The timer, the counters and the staging pointers must be ready before Start, because buffer
    // switches may arrive as soon as the device runs.
    m_timer = std::make_unique<AsioTimer>();
    m_timer->Init(client, 0);
    m_counter = 0;
    m_framesWritten = 0;
    m_framesWanted = 0;
    std::fill(std::begin(m_staging), std::end(m_staging), nullptr);
    if (m_host.Start() != plat::AsioResult::Ok) {
        Fail();
        return 0;
    }
    return 1;
}

void AsioDriver::BufferSwitchProc(int32_t index, int32_t, void* user) {
    static_cast<AsioDriver*>(user)->OnBufferSwitch(index);
}

int32_t AsioDriver::MessageProc(int32_t selector, int32_t, void* message, double*, void* user) {
    auto* self = static_cast<AsioDriver*>(user);
    // The exchange lets only the first reset request through, so the reason is never written twice
    // or changed under a reader.
    if (selector != plat::kAsioResetRequest || !self || self->m_lostClaimed.exchange(true)) return 0;
    const char* why = message ? static_cast<const char*>(message) : "the device asked to be reset";
    std::snprintf(self->m_lostReason, sizeof self->m_lostReason, "%s", why);
    // Pairs with the acquire load in GetLostReason: whoever sees true also sees the finished text.
    self->m_lost.store(true, std::memory_order_release);
    return 0;
}

const char* AsioDriver::GetLostReason() { return m_lost.load(std::memory_order_acquire) ? m_lostReason : nullptr; }

// Produces up to n frames in the staging blocks, n being at most kStagingFrames, and returns how
// many the tick delivered. Without a running timer it delivers n frames of silence.
int32_t AsioDriver::RenderBlock(int32_t n) {
    const int pairs = GetPairCount();
    int32_t produced = n;
    if (!m_typeSupported) {
        // Nothing to convert to: the device gets zeros (cleared in OnBufferSwitch).
    } else if (m_timer && m_timer->IsRunning() && m_timer->Client()) {
        for (int b = 0; b < pairs; ++b) m_staging[b] = m_stagingData.data() + size_t(b) * kStagingFrames * 2;
        m_framesWritten = 0;
        m_framesWanted = n;
        m_timer->Client()->OnTimer();
        // From here on Write takes nothing until the next tick.
        std::fill(std::begin(m_staging), std::end(m_staging), nullptr);
        m_framesWanted = 0;
        produced = m_framesWritten;
    } else {
        for (int b = 0; b < pairs; ++b)
            std::fill_n(m_stagingData.data() + size_t(b) * kStagingFrames * 2, size_t(n) * 2, 0.0f);
    }
    // Answered after the tick, so once Stop sees the answer this block's OnTimer has returned and
    // the next block finds the timer stopped. After Start, the first tick likewise comes with the
    // following block.
    if (m_timer) m_timer->Acknowledge();
    return produced;
}

void AsioDriver::OnBufferSwitch(int32_t index) {
    if (index < 0 || index > 1) return;
    const int pairs = GetPairCount();
    float left[kStagingFrames], right[kStagingFrames];
    int32_t pos = 0;
    // A half larger than the staging block takes several ticks: 5,000 frames go as 2,048, 2,048
    // and 904. A tick that delivers less moves pos by that much, and the next one is asked for the
    // rest.
    while (pos < m_bufferSize) {
        int32_t n = std::min(m_bufferSize - pos, kStagingFrames);
        int32_t w = RenderBlock(n);
        // A tick that produced nothing would loop forever: pad the rest with silence.
        if (w <= 0 || w > n) {
            if (w <= 0) {
                for (int b = 0; b < pairs; ++b)
                    std::fill_n(m_stagingData.data() + size_t(b) * kStagingFrames * 2, size_t(n) * 2, 0.0f);
            }
            w = n;
        }
        pos += w;
        for (int b = 0; b < pairs; ++b) {
            const float* s = m_stagingData.data() + size_t(b) * kStagingFrames * 2;
            for (int32_t i = 0; i < w; ++i) {
                // Splits the interleaved frame and scales it: a bus value of 65,536 becomes 0.5.
                left[i] = s[2 * i] * kOutputScale;
                right[i] = s[2 * i + 1] * kOutputScale;
            }
            // pos already includes this block, so it starts at pos - w; at 4 bytes a sample the
            // second full block starts at byte 8,192.
            size_t offset = size_t(pos - w) * size_t(m_bytesPerSample);
            uint8_t* l = static_cast<uint8_t*>(m_buffers[size_t(2 * b)].buffers[index]);
            uint8_t* r = static_cast<uint8_t*>(m_buffers[size_t(2 * b + 1)].buffers[index]);
            if (m_typeSupported) {
                if (l) plat::AsioConvertFromFloat(m_sampleType, left, l + offset, size_t(w));
                if (r) plat::AsioConvertFromFloat(m_sampleType, right, r + offset, size_t(w));
            } else {
                // An unconvertible format gets zeroed buffers, never stale data.
                if (l) std::memset(l + offset, 0, size_t(w) * size_t(m_bytesPerSample));
                if (r) std::memset(r + offset, 0, size_t(w) * size_t(m_bytesPerSample));
            }
        }
    }
}

// Appends frames to the current tick's staging blocks and returns how many fitted; outside a tick
// it returns 0. Several calls in one tick follow each other.
int32_t AsioDriver::Write(float** buses, int32_t frames, uint32_t) {
    if (!m_staging[0] || !buses || frames <= 0) return 0;
    int32_t m = std::min(frames, kStagingFrames - m_framesWritten);
    if (m <= 0) return 0;
    for (int b = 0; b < GetPairCount(); ++b) {
        if (!buses[b]) continue;
        std::memcpy(m_staging[b] + size_t(m_framesWritten) * 2, buses[b], sizeof(float) * size_t(m) * 2);
    }
    m_framesWritten += m;
    // GetBufferSize reports four times this value, so it shrinks with each write of the tick.
    m_framesWanted -= m;
    return m;
}

void AsioDriver::GetPosition(uint32_t* position) {
    // Moves on by a fixed step at each query, independent of the frames played.
    m_counter += 8192;
    if (position) *position = m_counter;
}
