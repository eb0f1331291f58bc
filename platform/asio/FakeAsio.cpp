/*
 * Provides a driver without hardware: the backend answers AsioHost from a FakeAsioDevice, and a
 * test moves the sound along by hand. The two share the device through a shared_ptr, so its
 * settings and counters can still be read after an unload. After CreateBuffers and Start,
 * BufferSwitch or Switch calls the host's callback on the caller's thread, and the sample readers
 * then show what was written. One recursive mutex in the device guards both sides, which lets a
 * callback call back into the driver.
 */
#include "platform/asio/FakeAsio.h"

#include <cstdio>
#include <cstring>

namespace plat {

using Lock = std::lock_guard<std::recursive_mutex>;

class FakeAsioBackend : public AsioDriverBackend {
public:
    explicit FakeAsioBackend(std::shared_ptr<FakeAsioDevice> device) : m_dev(std::move(device)) {
        Lock lk(m_dev->m_lock);
        m_dev->m_counts.loads++;
    }
    ~FakeAsioBackend() override { Exit(); }

    bool Init(AsioDriverInfo* info) override {
        Lock lk(m_dev->m_lock);
        std::strncpy(info->name, "Fake", sizeof(info->name) - 1);
        info->driverVersion = 1;
        // The scripted failure returns before m_initialised is set, so inits counts successes and
        // a later Exit does nothing.
        if (Fails(FakeAsioDevice::Step::Init)) {
            std::snprintf(info->errorMessage, sizeof(info->errorMessage), "fake device: init fails");
            return false;
        }
        m_dev->m_initialised = true;
        m_dev->m_counts.inits++;
        return true;
    }

    void Exit() override {
        Lock lk(m_dev->m_lock);
        if (!m_dev->m_initialised) return;
        // Takes m_lock again, which the recursive mutex allows. With no buffers it returns
        // InvalidMode and disposes isn't raised, so the counter shows buffers really freed.
        DisposeBuffers();
        m_dev->m_initialised = false;
        m_dev->m_counts.exits++;
    }

    AsioResult GetChannels(int32_t* inputs, int32_t* outputs) override {
        Lock lk(m_dev->m_lock);
        if (Fails(FakeAsioDevice::Step::GetChannels)) return AsioResult::NotPresent;
        *inputs = m_dev->m_config.inputs;
        *outputs = m_dev->m_config.outputs;
        return AsioResult::Ok;
    }

    AsioResult GetBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferred,
                             int32_t* granularity) override {
        Lock lk(m_dev->m_lock);
        if (Fails(FakeAsioDevice::Step::GetBufferSize)) return AsioResult::NotPresent;
        *minSize = m_dev->m_config.minSize;
        *maxSize = m_dev->m_config.maxSize;
        *preferred = m_dev->m_config.preferred;
        *granularity = m_dev->m_config.granularity;
        return AsioResult::Ok;
    }

    AsioResult GetSampleRate(double* rate) override {
        Lock lk(m_dev->m_lock);
        if (Fails(FakeAsioDevice::Step::GetSampleRate)) return AsioResult::NoClock;
        *rate = m_dev->m_config.sampleRate;
        return AsioResult::Ok;
    }

    AsioResult CanSampleRate(double rate) override {
        Lock lk(m_dev->m_lock);
        return rate == m_dev->m_config.sampleRate ? AsioResult::Ok : AsioResult::NoClock;
    }

    AsioResult SetSampleRate(double rate) override {
        Lock lk(m_dev->m_lock);
        if (rate <= 0.0) return AsioResult::InvalidParameter;
        // The new rate becomes the one rate CanSampleRate accepts; sampleRateDidChange isn't
        // called.
        m_dev->m_config.sampleRate = rate;
        return AsioResult::Ok;
    }

    AsioResult GetChannelInfo(AsioChannelInfo* info) override {
        Lock lk(m_dev->m_lock);
        const FakeAsioDevice::Config& c = m_dev->m_config;
        int32_t count = info->isInput ? c.inputs : c.outputs;
        if (info->channel < 0 || info->channel >= count) return AsioResult::InvalidParameter;
        // The scripted failure strikes one output, c.failChannel; other outputs and the inputs
        // still answer.
        if (!info->isInput && info->channel == c.failChannel && Fails(FakeAsioDevice::Step::GetChannelInfo))
            return AsioResult::NotPresent;
        info->isActive = (!info->isInput && m_dev->FindBuffer(info->channel)) ? 1 : 0;
        info->channelGroup = 0;
        info->type = c.sampleType;
        std::snprintf(info->name, sizeof(info->name), "%s %d", info->isInput ? "in" : "out", int(info->channel + 1));
        return AsioResult::Ok;
    }

    AsioResult CreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames,
                             const AsioCallbacks& callbacks) override {
        Lock lk(m_dev->m_lock);
        const FakeAsioDevice::Config& c = m_dev->m_config;
        if (Fails(FakeAsioDevice::Step::CreateBuffers)) return AsioResult::NoMemory;
        if (frames < c.minSize || frames > c.maxSize) return AsioResult::InvalidParameter;
        std::vector<FakeAsioDevice::Buffer> buffers;
        size_t bytes = size_t(frames) * size_t(AsioBytesPerSample(c.sampleType));
        for (int32_t i = 0; i < count; ++i) {
            // Input buffers are accepted and left alone; only outputs are kept.
            int32_t limit = infos[i].isInput ? c.inputs : c.outputs;
            if (infos[i].channelNum < 0 || infos[i].channelNum >= limit) return AsioResult::InvalidParameter;
            FakeAsioDevice::Buffer b;
            // Input 0 is kept as -1 and input 1 as -2, so they can't match an output number in
            // FindBuffer. They get halves like the outputs, which keeps m_buffers in step with
            // infos for the loop below.
            b.channel = infos[i].isInput ? -1 - infos[i].channelNum : infos[i].channelNum;
            b.half[0].assign(bytes, 0);
            b.half[1].assign(bytes, 0);
            buffers.push_back(std::move(b));
        }
        m_dev->m_buffers = std::move(buffers);
        for (int32_t i = 0; i < count; ++i) {
            infos[i].buffers[0] = m_dev->m_buffers[size_t(i)].half[0].data();
            infos[i].buffers[1] = m_dev->m_buffers[size_t(i)].half[1].data();
        }
        m_dev->m_frames = frames;
        m_dev->m_callbacks = callbacks;
        m_dev->m_counts.creates++;
        return AsioResult::Ok;
    }

    AsioResult DisposeBuffers() override {
        Lock lk(m_dev->m_lock);
        // m_frames 0 marks a device without buffers, a rule that prepared() relies on too.
        if (m_dev->m_frames == 0) return AsioResult::InvalidMode;
        m_dev->m_running = false;
        m_dev->m_buffers.clear();
        m_dev->m_frames = 0;
        m_dev->m_callbacks = AsioCallbacks();
        m_dev->m_counts.disposes++;
        return AsioResult::Ok;
    }

    AsioResult Start() override {
        Lock lk(m_dev->m_lock);
        if (Fails(FakeAsioDevice::Step::Start)) return AsioResult::HwMalfunction;
        m_dev->m_running = true;
        // Each run begins with half 0, whatever half the last one ended on.
        m_dev->m_nextIndex = 0;
        m_dev->m_counts.starts++;
        return AsioResult::Ok;
    }

    AsioResult Stop() override {
        Lock lk(m_dev->m_lock);
        m_dev->m_running = false;
        m_dev->m_counts.stops++;
        return AsioResult::Ok;
    }

    AsioResult ControlPanel() override { return AsioResult::Ok; }

private:
    // Compares with a single configured step, which goes on failing until the configuration
    // changes.
    bool Fails(FakeAsioDevice::Step step) const { return m_dev->m_config.failAt == step; }

    std::shared_ptr<FakeAsioDevice> m_dev;
};

// Just the lowest bit of index counts: 3 calls the host for half 1 and makes 0 the next.
// m_nextIndex is set before the callback, so a Start from inside it can still reset it to 0. The
// lock stays held meanwhile, so another thread's Stop waits until the callback returns.
bool FakeAsioDevice::BufferSwitch(int32_t index) {
    Lock lk(m_lock);
    if (!m_running || !m_callbacks.bufferSwitch) return false;
    m_counts.switches++;
    m_nextIndex = (index & 1) ^ 1;
    m_callbacks.bufferSwitch(index & 1, 0, m_callbacks.user);
    return true;
}

bool FakeAsioDevice::Switch() {
    // Held across both reading m_nextIndex and the switch, so two threads calling this can't pick
    // the same half.
    Lock lk(m_lock);
    return BufferSwitch(m_nextIndex);
}

int32_t FakeAsioDevice::SendMessage(int32_t selector, int32_t value, void* message) {
    Lock lk(m_lock);
    // The device needn't be running for a message. 0 is also the answer when the host gave no
    // asioMessage or the buffers are gone.
    if (!m_callbacks.asioMessage) return 0;
    return m_callbacks.asioMessage(selector, value, message, nullptr, m_callbacks.user);
}

bool FakeAsioDevice::initialised() const {
    Lock lk(m_lock);
    return m_initialised;
}

bool FakeAsioDevice::prepared() const {
    Lock lk(m_lock);
    return m_frames > 0;
}

bool FakeAsioDevice::running() const {
    Lock lk(m_lock);
    return m_running;
}

int32_t FakeAsioDevice::bufferFrames() const {
    Lock lk(m_lock);
    return m_frames;
}

FakeAsioDevice::Counts FakeAsioDevice::counts() const {
    Lock lk(m_lock);
    return m_counts;
}

// Takes no lock; its callers hold m_lock, and the pointer is good until m_buffers is replaced or
// cleared.
const FakeAsioDevice::Buffer* FakeAsioDevice::FindBuffer(int32_t channel) const {
    for (const Buffer& b : m_buffers)
        if (b.channel == channel) return &b;
    return nullptr;
}

std::vector<uint8_t> FakeAsioDevice::OutputBytes(int32_t channel, int index) const {
    Lock lk(m_lock);
    const Buffer* b = FindBuffer(channel);
    if (!b) return {};
    return b->half[index & 1];
}

int32_t FakeAsioDevice::Int32Sample(int32_t channel, int index, int32_t frame) const {
    Lock lk(m_lock);
    const Buffer* b = FindBuffer(channel);
    // In a 1024-byte half, frame 255 ends at 1024 and passes, while 256 would end at 1028 and
    // gives 0. So 0 may mean silence or no such sample. The sample type isn't checked; the caller
    // must know the device uses 4-byte integers.
    if (!b || frame < 0 || size_t(frame) * 4 + 4 > b->half[index & 1].size()) return 0;
    const uint8_t* p = b->half[index & 1].data() + size_t(frame) * 4;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int16_t FakeAsioDevice::Int16Sample(int32_t channel, int index, int32_t frame) const {
    Lock lk(m_lock);
    const Buffer* b = FindBuffer(channel);
    if (!b || frame < 0 || size_t(frame) * 2 + 2 > b->half[index & 1].size()) return 0;
    const uint8_t* p = b->half[index & 1].data() + size_t(frame) * 2;
    // Low byte first: bytes FE FF become 0xFFFE, which as int16_t is -2.
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

void InstallFakeAsioDriver(const char* name, std::shared_ptr<FakeAsioDevice> device) {
    // The factory's copy of the shared_ptr keeps the device alive while it is in the driver list.
    // failAt is read at each load, so a test can set the Load failure after installing; the null
    // then makes LoadDriver return false.
    AsioDriverList::Add(name, [device]() -> std::unique_ptr<AsioDriverBackend> {
        {
            Lock lk(device->m_lock);
            if (device->m_config.failAt == FakeAsioDevice::Step::Load) return nullptr;
        }
        return std::make_unique<FakeAsioBackend>(device);
    });
}

}  // namespace plat
