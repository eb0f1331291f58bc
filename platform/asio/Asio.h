#pragma once
// ASIO-style sound devices: a list of installed drivers, one loaded driver per
// host object, channel and buffer queries, double-buffered output with a
// buffer-switch callback, and the float-to-integer sample conversion.
// Backends: "JACK" (a JACK client, see AsioJack.cpp) and the hand-driven fake
// of FakeAsio.h for tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

// Results of every host call.
enum class AsioResult : int32_t {
    Ok = 0,
    NotPresent = -1000,   // no driver loaded, or the device is gone
    HwMalfunction = -999,
    InvalidParameter = -998,
    InvalidMode = -997,   // call out of order (start without buffers, ...)
    NoClock = -995,
    NoMemory = -994,
};

// Sample formats; the numbers are the ones ASIO devices report.
enum AsioSampleType : int32_t {
    kAsioInt16MSB = 0,
    kAsioInt24MSB = 1,
    kAsioInt32MSB = 2,
    kAsioFloat32MSB = 3,
    kAsioFloat64MSB = 4,
    kAsioInt16LSB = 16,
    kAsioInt24LSB = 17,
    kAsioInt32LSB = 18,
    kAsioFloat32LSB = 19,
    kAsioFloat64LSB = 20,
};

// Bytes one sample of the type takes: 2, 3, 8, or 4 for every other type.
int AsioBytesPerSample(int32_t type);

// Device-buffer conversion of frames float values (full scale +-1.0) into dst:
// Int16LSB trunc(v x 32767.49999), Int32LSB trunc(v x 2147483647.49999), values
// beyond full scale clamped. Returns the bytes written; 0 for other types.
size_t AsioConvertFromFloat(int32_t type, const float* src, void* dst, size_t frames);

struct AsioDriverInfo {
    int32_t asioVersion = 2;      // in: host's ASIO version
    int32_t driverVersion = 0;    // out
    char name[32] = {};           // out
    char errorMessage[124] = {};  // out: why Init failed
    void* sysRef = nullptr;       // in: window handle or null
};

struct AsioBufferInfo {
    int32_t isInput = 0;   // in
    int32_t channelNum = 0;  // in
    void* buffers[2] = {nullptr, nullptr};  // out: the two half-buffers, owned by the driver
};

struct AsioChannelInfo {
    int32_t channel = 0;   // in
    int32_t isInput = 0;   // in
    int32_t isActive = 0;  // out: buffers exist for the channel
    int32_t channelGroup = 0;
    int32_t type = kAsioInt32LSB;  // out: AsioSampleType
    char name[32] = {};
};

// Messages of AsioCallbacks::asioMessage.
enum AsioMessageSelector : int32_t {
    kAsioSelectorSupported = 1,
    kAsioEngineVersion = 2,
    kAsioResetRequest = 3,  // the device asks the host to reload the driver (server gone, size changed);
                            // message: a text saying why, or null
};

// Called by the driver on its own thread. bufferSwitch (half-buffer index 0/1,
// directProcess) asks the host to fill the output half-buffers of that index.
struct AsioCallbacks {
    void (*bufferSwitch)(int32_t index, int32_t directProcess, void* user) = nullptr;
    void (*sampleRateDidChange)(double rate, void* user) = nullptr;
    int32_t (*asioMessage)(int32_t selector, int32_t value, void* message, double* opt, void* user) = nullptr;
    void* user = nullptr;
};

// One driver object, as a backend implements it. AsioHost checks the call order
// and arguments before any of these run.
class AsioDriverBackend {
public:
    virtual ~AsioDriverBackend() = default;
    // Connects to the device; false with a message in info->errorMessage.
    virtual bool Init(AsioDriverInfo* info) = 0;
    virtual void Exit() = 0;
    virtual AsioResult GetChannels(int32_t* inputs, int32_t* outputs) = 0;
    virtual AsioResult GetBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferred,
                                     int32_t* granularity) = 0;
    virtual AsioResult GetSampleRate(double* rate) = 0;
    virtual AsioResult CanSampleRate(double rate) = 0;
    virtual AsioResult SetSampleRate(double rate) = 0;
    virtual AsioResult GetChannelInfo(AsioChannelInfo* info) = 0;
    virtual AsioResult CreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames,
                                     const AsioCallbacks& callbacks) = 0;
    virtual AsioResult DisposeBuffers() = 0;
    virtual AsioResult Start() = 0;
    virtual AsioResult Stop() = 0;
    virtual AsioResult ControlPanel() = 0;
};

using AsioDriverFactory = std::function<std::unique_ptr<AsioDriverBackend>()>;

// The installed-driver list, process-wide. By default it holds the one driver
// "JACK"; tests add fakes or clear it. Call from the main thread.
class AsioDriverList {
public:
    static constexpr int kMaxDrivers = 16;
    static constexpr int kNameSize = 32;
    // Fills up to max names (kNameSize characters each); returns how many.
    static int GetNames(char (*names)[kNameSize], int max);
    static int Count();
    // Adds (or replaces) a driver; false when the list is full or the name empty.
    static bool Add(const char* name, AsioDriverFactory factory);
    static void Remove(const char* name);
    static void Clear();
    // Back to the default list.
    static void Reset();
};

// The host side of one ASIO-style device: load a driver by name, then Init,
// query, CreateBuffers, Start ... Stop, DisposeBuffers, Exit. Each step checks
// that the one before it was taken; the destructor undoes whatever is still in
// force (stop, dispose, exit, unload), so no device outlives its host object.
class AsioHost {
public:
    AsioHost() = default;
    ~AsioHost();
    AsioHost(const AsioHost&) = delete;
    AsioHost& operator=(const AsioHost&) = delete;

    bool LoadDriver(const char* name);
    // Stops, disposes, exits and unloads whatever is in force.
    void RemoveCurrentDriver();
    bool IsLoaded() const { return m_backend != nullptr; }

    AsioResult Init(AsioDriverInfo* info);
    AsioResult Exit();
    AsioResult GetChannels(int32_t* inputs, int32_t* outputs);
    AsioResult GetBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferred, int32_t* granularity);
    AsioResult GetSampleRate(double* rate);
    AsioResult CanSampleRate(double rate);
    AsioResult SetSampleRate(double rate);
    AsioResult GetChannelInfo(AsioChannelInfo* info);
    AsioResult CreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames, const AsioCallbacks* callbacks);
    AsioResult DisposeBuffers();
    AsioResult Start();
    AsioResult Stop();
    AsioResult ControlPanel();

private:
    enum class State { Loaded, Initialised, Prepared, Running };
    std::unique_ptr<AsioDriverBackend> m_backend;
    State m_state = State::Loaded;
};

// Output ports the "JACK" driver registers (1..64); default 2, or the value of
// env RIV_JACK_OUTPUTS. Read at the driver's Init.
void SetJackAsioOutputs(int outputs);
int GetJackAsioOutputs();
// Whether the JACK driver connects its ports to the physical playback ports
// when it starts (default yes; env RIV_JACK_NO_CONNECT=1 turns it off).
void SetJackAsioAutoConnect(bool connect);
// JACK client name of the driver (default "Rivuved"; JACK appends a number
// when the name is taken).
void SetJackAsioClientName(const char* name);

}  // namespace plat
