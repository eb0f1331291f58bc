/*
 * Turns float samples into device integers, keeps the process-wide list of installed drivers, and
 * walks one loaded driver through its life. A load looks the name up in the list, calls the
 * factory found there and keeps the resulting backend; later calls are checked against m_state
 * before they reach it. The states go Loaded, Initialised, Prepared, Running, and teardown steps
 * back in the reverse order. The list has its own mutex, while the host object takes no lock, so
 * its callers must serialise their calls.
 */
#include "platform/asio/Asio.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/asio/AsioJack.h"

namespace plat {

int AsioBytesPerSample(int32_t type) {
    switch (type) {
    case kAsioInt16MSB:
    case kAsioInt16LSB:
        return 2;
    case kAsioInt24MSB:
    case kAsioInt24LSB:
        return 3;
    case kAsioFloat64MSB:
    case kAsioFloat64LSB:
        return 8;
    default:
        return 4;
    }
}

namespace {

// trunc(v x scale) within [lo, hi]; NaN becomes 0.
inline double ScaledSample(float v, double scale, double lo, double hi) {
    // The product is formed in double because a float's 24-bit mantissa can't hold 2147483647. NaN
    // needs its own test, since both range comparisons are false for it, and casting NaN or an
    // out-of-range value to an integer is undefined.
    double d = double(v) * scale;
    if (std::isnan(d)) return 0.0;
    if (d < lo) return lo;
    if (d > hi) return hi;
    return d;
}

}  // namespace

size_t AsioConvertFromFloat(int32_t type, const float* src, void* dst, size_t frames) {
    if (!src || !dst) return 0;
    uint8_t* out = static_cast<uint8_t*>(dst);
    if (type == kAsioInt16LSB) {
        for (size_t i = 0; i < frames; ++i) {
            // 1.0 gives 32767.49999, clamped to 32767, while -1.0 gives -32767.49999, which the
            // cast cuts to -32767; reaching -32768 takes input beyond -1.0. 0.5 gives
            // 16383.749995, so 16383, stored as bytes FF 3F.
            int16_t s = int16_t(ScaledSample(src[i], 32767.49999, -32768.0, 32767.0));
            uint16_t u = uint16_t(s);
            out[2 * i] = uint8_t(u);
            out[2 * i + 1] = uint8_t(u >> 8);
        }
        return frames * 2;
    }
    if (type == kAsioInt32LSB) {
        for (size_t i = 0; i < frames; ++i) {
            int32_t s = int32_t(ScaledSample(src[i], 2147483647.49999, -2147483648.0, 2147483647.0));
            // Shifting the unsigned copy puts the low byte first whatever the machine's byte
            // order, and dst needs no alignment.
            uint32_t u = uint32_t(s);
            out[4 * i] = uint8_t(u);
            out[4 * i + 1] = uint8_t(u >> 8);
            out[4 * i + 2] = uint8_t(u >> 16);
            out[4 * i + 3] = uint8_t(u >> 24);
        }
        return frames * 4;
    }
    return 0;
}

// ---- installed drivers

namespace {

struct DriverEntry {
    std::string name;
    AsioDriverFactory factory;
};

struct DriverRegistry {
    std::mutex mutex;
    std::vector<DriverEntry> entries;
    DriverRegistry() { SetDefaults(); }
    // Takes no lock: the constructor runs before the object can be shared, and Reset calls it with
    // the mutex held.
    void SetDefaults() {
        entries.clear();
        entries.push_back({"JACK", [] { return CreateJackAsioBackend(); }});
    }
};

DriverRegistry& Registry() {
    static DriverRegistry registry;
    return registry;
}

// Hands back a copy of the factory, so LoadDriver runs it after the mutex is released and a
// factory may itself use the list. An empty function means no match. name must not be null, which
// LoadDriver checks.
AsioDriverFactory FindFactory(const char* name) {
    DriverRegistry& r = Registry();
    std::lock_guard<std::mutex> lk(r.mutex);
    for (const DriverEntry& e : r.entries)
        if (e.name == name) return e.factory;
    return {};
}

}  // namespace

int AsioDriverList::GetNames(char (*names)[kNameSize], int max) {
    DriverRegistry& r = Registry();
    std::lock_guard<std::mutex> lk(r.mutex);
    int n = 0;
    for (const DriverEntry& e : r.entries) {
        if (n >= max || n >= kMaxDrivers) break;
        if (names) {
            std::memset(names[n], 0, kNameSize);
            std::strncpy(names[n], e.name.c_str(), kNameSize - 1);
        }
        ++n;
    }
    return n;
}

int AsioDriverList::Count() {
    DriverRegistry& r = Registry();
    std::lock_guard<std::mutex> lk(r.mutex);
    return int(r.entries.size());
}

bool AsioDriverList::Add(const char* name, AsioDriverFactory factory) {
    if (!name || !*name || !factory) return false;
    std::string n(name);
    // A 40-character name is stored as its first 31, the form GetNames hands out. LoadDriver and
    // Remove compare the whole string, so they need that shortened form.
    if (n.size() >= size_t(kNameSize)) n.resize(kNameSize - 1);
    DriverRegistry& r = Registry();
    std::lock_guard<std::mutex> lk(r.mutex);
    for (DriverEntry& e : r.entries) {
        if (e.name == n) {
            e.factory = std::move(factory);
            return true;
        }
    }
    // Checked after the search, so an existing driver can be replaced even when the list is full.
    if (r.entries.size() >= size_t(kMaxDrivers)) return false;
    r.entries.push_back({n, std::move(factory)});
    return true;
}

void AsioDriverList::Remove(const char* name) {
    if (!name) return;
    DriverRegistry& r = Registry();
    std::lock_guard<std::mutex> lk(r.mutex);
    for (size_t i = 0; i < r.entries.size(); ++i) {
        if (r.entries[i].name == name) {
            r.entries.erase(r.entries.begin() + long(i));
            return;
        }
    }
}

void AsioDriverList::Clear() {
    DriverRegistry& r = Registry();
    std::lock_guard<std::mutex> lk(r.mutex);
    r.entries.clear();
}

void AsioDriverList::Reset() {
    DriverRegistry& r = Registry();
    std::lock_guard<std::mutex> lk(r.mutex);
    r.SetDefaults();
}

// ---- host

AsioHost::~AsioHost() { RemoveCurrentDriver(); }

// The old driver goes first, so a null or unknown name still leaves the host with nothing loaded.
// A factory may return null, and m_state is then Loaded without a backend; that's why the other
// calls test m_backend before the state.
bool AsioHost::LoadDriver(const char* name) {
    RemoveCurrentDriver();
    if (!name) return false;
    AsioDriverFactory factory = FindFactory(name);
    if (!factory) return false;
    m_backend = factory();
    m_state = State::Loaded;
    return m_backend != nullptr;
}

void AsioHost::RemoveCurrentDriver() {
    if (!m_backend) return;
    Exit();
    m_backend.reset();
    m_state = State::Loaded;
}

AsioResult AsioHost::Init(AsioDriverInfo* info) {
    if (!m_backend) return AsioResult::NotPresent;
    if (!info) return AsioResult::InvalidParameter;
    if (m_state != State::Loaded) return AsioResult::InvalidMode;
    // Cleared so that old text isn't taken for the reason of this attempt. On failure the state
    // stays Loaded, so Init may be called again.
    info->errorMessage[0] = 0;
    if (!m_backend->Init(info)) return AsioResult::NotPresent;
    m_state = State::Initialised;
    return AsioResult::Ok;
}

AsioResult AsioHost::Exit() {
    if (!m_backend) return AsioResult::NotPresent;
    if (m_state == State::Loaded) return AsioResult::Ok;
    // From Initialised this returns InvalidMode, which is ignored because there are no buffers to
    // free; from Prepared or Running it stops and frees them before the device closes.
    DisposeBuffers();
    m_backend->Exit();
    m_state = State::Loaded;
    return AsioResult::Ok;
}

AsioResult AsioHost::GetChannels(int32_t* inputs, int32_t* outputs) {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    if (!inputs || !outputs) return AsioResult::InvalidParameter;
    return m_backend->GetChannels(inputs, outputs);
}

AsioResult AsioHost::GetBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferred, int32_t* granularity) {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    if (!minSize || !maxSize || !preferred || !granularity) return AsioResult::InvalidParameter;
    return m_backend->GetBufferSize(minSize, maxSize, preferred, granularity);
}

AsioResult AsioHost::GetSampleRate(double* rate) {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    if (!rate) return AsioResult::InvalidParameter;
    return m_backend->GetSampleRate(rate);
}

AsioResult AsioHost::CanSampleRate(double rate) {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    // Written as a negation so that NaN is refused too.
    if (!(rate > 0.0)) return AsioResult::InvalidParameter;
    return m_backend->CanSampleRate(rate);
}

AsioResult AsioHost::SetSampleRate(double rate) {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    if (!(rate > 0.0)) return AsioResult::InvalidParameter;
    return m_backend->SetSampleRate(rate);
}

AsioResult AsioHost::GetChannelInfo(AsioChannelInfo* info) {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    if (!info) return AsioResult::InvalidParameter;
    return m_backend->GetChannelInfo(info);
}

AsioResult AsioHost::CreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames,
                                   const AsioCallbacks* callbacks) {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    // Prepared and Running are refused here, so the old buffers have to be disposed of before a
    // new set is made.
    if (m_state != State::Initialised) return AsioResult::InvalidMode;
    if (!infos || count <= 0 || frames <= 0 || !callbacks || !callbacks->bufferSwitch)
        return AsioResult::InvalidParameter;
    // A failed create thus leaves null pointers rather than ones from an earlier set.
    for (int32_t i = 0; i < count; ++i) infos[i].buffers[0] = infos[i].buffers[1] = nullptr;
    AsioResult r = m_backend->CreateBuffers(infos, count, frames, *callbacks);
    if (r == AsioResult::Ok) m_state = State::Prepared;
    return r;
}

AsioResult AsioHost::DisposeBuffers() {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    if (m_state == State::Initialised) return AsioResult::InvalidMode;
    // Stopping first ends the buffer switches before the memory they fill is released.
    Stop();
    m_backend->DisposeBuffers();
    m_state = State::Initialised;
    return AsioResult::Ok;
}

AsioResult AsioHost::Start() {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    if (m_state == State::Running) return AsioResult::Ok;
    if (m_state != State::Prepared) return AsioResult::InvalidMode;
    AsioResult r = m_backend->Start();
    if (r == AsioResult::Ok) m_state = State::Running;
    return r;
}

AsioResult AsioHost::Stop() {
    if (!m_backend || m_state == State::Loaded) return AsioResult::NotPresent;
    if (m_state != State::Running) return AsioResult::Ok;
    m_backend->Stop();
    m_state = State::Prepared;
    return AsioResult::Ok;
}

// Needs a loaded driver but no Init, unlike the queries above.
AsioResult AsioHost::ControlPanel() {
    if (!m_backend) return AsioResult::NotPresent;
    return m_backend->ControlPanel();
}

}  // namespace plat
