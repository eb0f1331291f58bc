// The "JACK" ASIO-style driver: a JACK client with N output ports. JACK's
// process callback asks the host for one half-buffer per buffer switch and
// plays it out, converted from Int32LSB to float; when JACK asks for exactly
// the created buffer size (the usual case) each cycle is one buffer switch.
#include "platform/asio/AsioJack.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/InsideHost.h"
#include "platform/jack/Jack.h"

// Process reads the half-buffers as int32_t, and those are Int32LSB bytes only on a little-endian
// machine.
static_assert(std::endian::native == std::endian::little, "Int32LSB half-buffers are read natively");

namespace plat {

namespace {

constexpr int kMaxOutputs = 64;
constexpr int32_t kMinFrames = 16;
constexpr int32_t kMaxFrames = 16384;

std::atomic<int> g_outputs{0};        // 0: not set, use env or default
std::atomic<int> g_autoConnect{-1};   // -1: not set, use env
std::mutex g_nameLock;
std::string g_clientName = "Rivuved";

std::string ClientName() {
    std::lock_guard<std::mutex> lk(g_nameLock);
    return g_clientName;
}

int ClampOutputs(int n) { return std::clamp(n, 1, kMaxOutputs); }

// Host calls and JACK's callbacks meet here on different threads. m_lock guards the buffers, the
// host's callbacks and the play position; the process thread just tries it and plays silence for
// the cycle when a host call holds it. It is recursive because the host's callbacks run with it
// held and may call Stop or DisposeBuffers on the same thread. The rate, the period and the
// server-gone flag are atomics, so they can be read without it.
class JackAsioBackend : public AsioDriverBackend {
public:
    ~JackAsioBackend() override { Exit(); }

    bool Init(AsioDriverInfo* info) override {
        QuietJackMessages();
        std::strncpy(info->name, "JACK", sizeof(info->name) - 1);
        info->driverVersion = 1;
        if (IsInsideHost()) {
            std::snprintf(info->errorMessage, sizeof(info->errorMessage), "%s", kInsideHostMessage);
            return false;
        }
        jack_status_t status;
        // JackNoStartServer makes the open fail when no server runs instead of launching one.
        m_client = jack_client_open(ClientName().c_str(), JackNoStartServer, &status);
        if (!m_client) {
            std::snprintf(info->errorMessage, sizeof(info->errorMessage), "JACK server not running");
            return false;
        }
        m_serverGone.store(false);
        m_rate.store(double(jack_get_sample_rate(m_client)));
        m_period.store(int32_t(jack_get_buffer_size(m_client)));
        m_outputCount = GetJackAsioOutputs();
        m_ports.assign(size_t(m_outputCount), nullptr);
        m_portBuffers.assign(size_t(m_outputCount), nullptr);
        for (int i = 0; i < m_outputCount; ++i) {
            std::string name = "out_" + std::to_string(i + 1);
            m_ports[size_t(i)] = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                    JackPortIsOutput | JackPortIsTerminal, 0);
            if (!m_ports[size_t(i)]) {
                std::snprintf(info->errorMessage, sizeof(info->errorMessage), "can't register JACK port %s",
                              name.c_str());
                CloseClient();
                return false;
            }
        }
        // JACK wants its callbacks set before activation. m_ports and m_portBuffers have their
        // final size by now, so Process, which walks them without a lock, doesn't see them
        // resized.
        jack_set_process_callback(m_client, &JackAsioBackend::ProcessThunk, this);
        jack_set_buffer_size_callback(m_client, &JackAsioBackend::BufferSizeThunk, this);
        jack_set_sample_rate_callback(m_client, &JackAsioBackend::SampleRateThunk, this);
        jack_on_info_shutdown(m_client, &JackAsioBackend::ShutdownThunk, this);
        // Active from here on; the ports carry silence until Start.
        if (jack_activate(m_client) != 0) {
            std::snprintf(info->errorMessage, sizeof(info->errorMessage), "can't activate JACK client");
            CloseClient();
            return false;
        }
        return true;
    }

    // The lock is let go while the client closes: SampleRateChanged and ServerGone wait for it on
    // JACK's threads, and closing with it held could leave both sides waiting. The port vectors
    // are cleared after the close, when Process can't run any more.
    void Exit() override {
        if (!m_client) return;
        {
            std::lock_guard<std::recursive_mutex> lk(m_lock);
            m_running = false;
        }
        CloseClient();
        std::lock_guard<std::recursive_mutex> lk(m_lock);
        m_channels.clear();
        m_ports.clear();
        m_portBuffers.clear();
        m_callbacks = AsioCallbacks();
        m_frames = 0;
    }

    AsioResult GetChannels(int32_t* inputs, int32_t* outputs) override {
        *inputs = 0;
        *outputs = m_outputCount;
        return AsioResult::Ok;
    }

    // JACK's period is offered as the preferred size, since it gives one switch per cycle, but
    // within the limits CreateBuffers accepts: a period of 8 is reported as 16.
    AsioResult GetBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferred,
                             int32_t* granularity) override {
        *minSize = kMinFrames;
        *maxSize = kMaxFrames;
        *preferred = std::clamp(m_period.load(), kMinFrames, kMaxFrames);
        *granularity = 1;
        return AsioResult::Ok;
    }

    AsioResult GetSampleRate(double* rate) override {
        *rate = m_rate.load();
        return m_serverGone.load() ? AsioResult::NotPresent : AsioResult::Ok;
    }

    AsioResult CanSampleRate(double rate) override {
        return rate == m_rate.load() ? AsioResult::Ok : AsioResult::NoClock;
    }

    // JACK's rate belongs to the server.
    AsioResult SetSampleRate(double rate) override { return CanSampleRate(rate); }

    AsioResult GetChannelInfo(AsioChannelInfo* info) override {
        if (info->isInput || info->channel < 0 || info->channel >= m_outputCount)
            return AsioResult::InvalidParameter;
        std::lock_guard<std::recursive_mutex> lk(m_lock);
        info->isActive = 0;
        for (const Channel& c : m_channels)
            if (c.index == info->channel) info->isActive = 1;
        info->channelGroup = 0;
        info->type = kAsioInt32LSB;
        std::snprintf(info->name, sizeof(info->name), "out_%d", int(info->channel + 1));
        return AsioResult::Ok;
    }

    // Checks and allocates before taking the lock, which keeps the locked part short, as Process
    // plays silence meanwhile. A bad entry, an input or a channel listed twice returns before
    // m_channels is touched.
    AsioResult CreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames,
                             const AsioCallbacks& callbacks) override {
        if (frames < kMinFrames || frames > kMaxFrames || count > m_outputCount) return AsioResult::InvalidParameter;
        std::vector<Channel> channels;
        std::vector<bool> used(size_t(m_outputCount), false);
        for (int32_t i = 0; i < count; ++i) {
            const AsioBufferInfo& bi = infos[i];
            if (bi.isInput || bi.channelNum < 0 || bi.channelNum >= m_outputCount || used[size_t(bi.channelNum)])
                return AsioResult::InvalidParameter;
            used[size_t(bi.channelNum)] = true;
            Channel c;
            c.index = bi.channelNum;
            c.half[0].assign(size_t(frames), 0);
            c.half[1].assign(size_t(frames), 0);
            channels.push_back(std::move(c));
        }
        std::lock_guard<std::recursive_mutex> lk(m_lock);
        m_channels = std::move(channels);
        m_hasBuffer.assign(size_t(m_outputCount), 0);
        for (const Channel& c : m_channels) m_hasBuffer[size_t(c.index)] = 1;
        // m_channels has the order of infos. The addresses are taken after the move and stay good
        // until DisposeBuffers or Exit clears the vectors.
        for (int32_t i = 0; i < count; ++i) {
            infos[i].buffers[0] = m_channels[size_t(i)].half[0].data();
            infos[i].buffers[1] = m_channels[size_t(i)].half[1].data();
        }
        m_callbacks = callbacks;
        m_frames = frames;
        return AsioResult::Ok;
    }

    // Waits for a running cycle to end, so Process isn't reading a half-buffer when it is freed;
    // m_frames 0 then keeps it on silence.
    AsioResult DisposeBuffers() override {
        std::lock_guard<std::recursive_mutex> lk(m_lock);
        m_running = false;
        m_channels.clear();
        m_hasBuffer.assign(size_t(m_outputCount), 0);
        m_callbacks = AsioCallbacks();
        m_frames = 0;
        return AsioResult::Ok;
    }

    AsioResult Start() override {
        if (m_serverGone.load()) return AsioResult::NotPresent;
        {
            std::lock_guard<std::recursive_mutex> lk(m_lock);
            m_nextIndex = 0;
            m_current = 0;
            // Zero makes the next cycle begin with a switch for half 0, whatever an earlier run
            // left unplayed.
            m_left = 0;
            m_readPos = 0;
            m_running = true;
        }
        // Done after releasing the lock, or Process would play silence while the connections are
        // made. Ports are paired by position, so 4 outputs and 2 physical ports connect out_1 and
        // out_2. m_connected limits this to once per client, so Stop and Start keep wiring the
        // user changed in between.
        if (AutoConnect() && !m_connected) {
            m_connected = true;
            const char** physical = jack_get_ports(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                                   JackPortIsPhysical | JackPortIsInput);
            for (int i = 0; physical && physical[i] && i < m_outputCount; ++i)
                jack_connect(m_client, jack_port_name(m_ports[size_t(i)]), physical[i]);
            if (physical) jack_free(physical);
        }
        return AsioResult::Ok;
    }

    // Returns once no buffer switch runs.
    AsioResult Stop() override {
        // Process holds m_lock for the whole cycle, so this waits for it. Called from inside
        // bufferSwitch, the recursive lock lets it through and Process sees m_running false when
        // the callback returns.
        std::lock_guard<std::recursive_mutex> lk(m_lock);
        m_running = false;
        return AsioResult::Ok;
    }

    // JACK has no settings of its own to show.
    AsioResult ControlPanel() override { return AsioResult::NotPresent; }

private:
    struct Channel {
        int32_t index = 0;
        std::vector<int32_t> half[2];
    };

    // SetJackAsioAutoConnect wins over the environment. A variable that is empty or starts with 0
    // leaves connecting on, while 1 or yes turns it off.
    static bool AutoConnect() {
        int v = g_autoConnect.load();
        if (v >= 0) return v != 0;
        const char* env = std::getenv("RIV_JACK_NO_CONNECT");
        return !(env && *env && *env != '0');
    }

    void CloseClient() {
        if (!m_client) return;
        // A client whose server has gone is closed without talking to it.
        if (!m_serverGone.load()) jack_deactivate(m_client);
        jack_client_close(m_client);
        m_client = nullptr;
        m_connected = false;
    }

    // The 0 matters: JACK treats another value from the process callback as a failure and drops
    // the client.
    static int ProcessThunk(jack_nframes_t frames, void* self) {
        static_cast<JackAsioBackend*>(self)->Process(int32_t(frames));
        return 0;
    }
    static int BufferSizeThunk(jack_nframes_t frames, void* self) {
        static_cast<JackAsioBackend*>(self)->m_period.store(int32_t(frames));
        return 0;
    }
    static int SampleRateThunk(jack_nframes_t rate, void* self) {
        static_cast<JackAsioBackend*>(self)->SampleRateChanged(double(rate));
        return 0;
    }
    static void ShutdownThunk(jack_status_t, const char* reason, void* self) {
        static_cast<JackAsioBackend*>(self)->ServerGone(reason);
    }

    // A repeat of the known rate isn't passed on. m_callbacks is used under the lock so that
    // another thread's DisposeBuffers can't clear it halfway through.
    void SampleRateChanged(double rate) {
        double old = m_rate.exchange(rate);
        if (old == rate) return;
        std::lock_guard<std::recursive_mutex> lk(m_lock);
        if (m_callbacks.sampleRateDidChange) m_callbacks.sampleRateDidChange(rate, m_callbacks.user);
    }

    // On JACK's own thread; the server can no longer be asked anything.
    void ServerGone(const char* reason) {
        // Set before waiting for the lock, so Start and CloseClient see the loss at once. The text
        // passed on lives just until the call returns, so the host must copy what it keeps.
        m_serverGone.store(true);
        std::string why = "the JACK server went away";
        if (reason && *reason) why += std::string(" (") + reason + ")";
        std::lock_guard<std::recursive_mutex> lk(m_lock);
        if (m_callbacks.asioMessage)
            m_callbacks.asioMessage(kAsioResetRequest, 0, why.data(), nullptr, m_callbacks.user);
    }

    // Runs once per JACK cycle and switches halves as they run out. With half-buffers of 100
    // frames and a period of 256, the first cycle takes 100, 100 and 56 frames in three switches
    // and leaves m_left 44 and m_readPos 56; the next starts with those 44. With half-buffers of
    // 256 and a period of 64, one switch lasts four cycles.
    void Process(int32_t frames) {
        // The port list is fixed while the client is active.
        for (size_t i = 0; i < m_ports.size(); ++i)
            m_portBuffers[i] = static_cast<float*>(jack_port_get_buffer(m_ports[i], jack_nframes_t(frames)));
        // Waiting here could stall the audio thread behind a host call. Port buffers may hold old
        // data, so giving up still has to write silence. m_frames above 0 also means CreateBuffers
        // has sized m_hasBuffer.
        std::unique_lock<std::recursive_mutex> lk(m_lock, std::try_to_lock);
        if (!lk.owns_lock() || !m_running || m_frames <= 0) {
            for (float* p : m_portBuffers) std::memset(p, 0, sizeof(float) * size_t(frames));
            return;
        }
        // Ports without a buffer stay silent.
        for (size_t i = 0; i < m_portBuffers.size(); ++i)
            if (!m_hasBuffer[i]) std::memset(m_portBuffers[i], 0, sizeof(float) * size_t(frames));
        int32_t pos = 0;
        while (pos < frames) {
            if (m_left == 0) {
                // m_current is the half being played, which later cycles may go on reading;
                // m_nextIndex already names the other.
                m_current = m_nextIndex;
                m_nextIndex ^= 1;
                // The host has to fill the half before returning, as it is read straight after.
                // AsioHost refuses a null bufferSwitch, so it isn't tested here.
                m_callbacks.bufferSwitch(m_current, 1, m_callbacks.user);
                if (!m_running) {  // the host stopped the device from inside the switch
                    // Frames before pos were already written and stay. Returning also keeps the
                    // copy below away from m_channels, which the host may have emptied with
                    // DisposeBuffers.
                    for (float* p : m_portBuffers) std::memset(p + pos, 0, sizeof(float) * size_t(frames - pos));
                    return;
                }
                m_left = m_frames;
                m_readPos = 0;
            }
            int32_t n = std::min(frames - pos, m_left);
            for (const Channel& c : m_channels) {
                const int32_t* src = c.half[m_current].data() + m_readPos;
                float* dst = m_portBuffers[size_t(c.index)] + pos;
                // Scaling by 1/2^31 maps -2147483648 to -1.0 and 1073741824 to 0.5.
                for (int32_t k = 0; k < n; ++k) dst[k] = float(double(src[k]) * (1.0 / 2147483648.0));
            }
            pos += n;
            m_readPos += n;
            m_left -= n;
        }
    }

    jack_client_t* m_client = nullptr;
    int m_outputCount = 0;
    std::vector<jack_port_t*> m_ports;
    std::vector<float*> m_portBuffers;  // process thread only
    bool m_connected = false;
    std::atomic<bool> m_serverGone{false};
    std::atomic<double> m_rate{0.0};
    std::atomic<int32_t> m_period{0};

    // Everything below is shared with the process thread and guarded by m_lock.
    std::recursive_mutex m_lock;
    std::vector<Channel> m_channels;
    std::vector<uint8_t> m_hasBuffer;  // by port
    AsioCallbacks m_callbacks;
    int32_t m_frames = 0;
    bool m_running = false;
    int m_nextIndex = 0;
    int m_current = 0;
    int32_t m_left = 0;     // frames of the current half-buffer not yet played
    int32_t m_readPos = 0;  // where they start
};

}  // namespace

std::unique_ptr<AsioDriverBackend> CreateJackAsioBackend() { return std::make_unique<JackAsioBackend>(); }

// Clamping turns 0 and negatives into 1, so a stored 0 goes on meaning not set; 100 becomes 64.
void SetJackAsioOutputs(int outputs) { g_outputs.store(ClampOutputs(outputs)); }

int GetJackAsioOutputs() {
    int n = g_outputs.load();
    if (n > 0) return n;
    if (const char* env = std::getenv("RIV_JACK_OUTPUTS")) {
        // Text that isn't a number reads as 0 and falls through to 2, while 200 is clamped to 64.
        int v = std::atoi(env);
        if (v > 0) return ClampOutputs(v);
    }
    return 2;
}

void SetJackAsioAutoConnect(bool connect) { g_autoConnect.store(connect ? 1 : 0); }

// Null or an empty name restores the default. A client already open keeps the name it has.
void SetJackAsioClientName(const char* name) {
    std::lock_guard<std::mutex> lk(g_nameLock);
    g_clientName = (name && *name) ? name : "Rivuved";
}

}  // namespace plat
