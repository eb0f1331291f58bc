// The "JACK" ASIO-style driver end to end: a JACK reader client records what
// our ports play. Needs jackd (RIV_JACK_RUNNING set by scripts/test); each
// case runs a private dummy server of its own.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/asio/Asio.h"
#include "platform/jack/Jack.h"
#include "support/JackTestServer.h"
#include "support/TestSupport.h"

using namespace plat;
using namespace std::chrono_literals;

// The reader client takes our port buffers in the same process; JACK orders the
// two clients' cycles through its own futexes, which ThreadSanitizer cannot see,
// so the reader's reads of port buffers are hidden from it (present only there).
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line) __attribute__((weak));
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line) __attribute__((weak));

namespace {

std::string UniqueName(const char* stem) { return rivtest::UniqueJackName(stem); }

// The value channel c carries at stream frame n: decodable back to (c, n mod 4096).
float Pattern(int c, uint64_t n) { return float(c + 1) / 128.0f + float(n % 4096) / 1048576.0f; }

// A host that fills each switch's half-buffers in render pieces of at most
// 2,048 frames, as the output driver does, converting with the device format.
struct PieceHost {
    std::vector<AsioBufferInfo> infos;
    int32_t frames = 0;
    std::atomic<int> switches{0};
    std::atomic<int> resets{0};
    std::mutex lock;
    std::vector<int> firstPieces;  // piece sizes of the first switch
    uint64_t streamPos = 0;        // switch thread only

    static void Switch(int32_t index, int32_t, void* user) { static_cast<PieceHost*>(user)->Fill(index); }
    static int32_t Message(int32_t selector, int32_t, void* message, double*, void* user) {
        auto* self = static_cast<PieceHost*>(user);
        if (selector != kAsioResetRequest) return 0;
        {
            std::lock_guard<std::mutex> lk(self->lock);
            self->resetWhy = message ? static_cast<const char*>(message) : "";
        }
        self->resets++;
        return 0;
    }
    std::string resetWhy;  // the reset request's text
    // Each channel's pattern, 4,096 frames and a piece more, so any piece is one run.
    std::vector<std::vector<float>> table;

    void Fill(int32_t index) {
        if (table.size() != infos.size()) {
            table.assign(infos.size(), std::vector<float>(4096 + 2048));
            for (size_t i = 0; i < table.size(); ++i)
                for (size_t k = 0; k < table[i].size(); ++k) table[i][k] = Pattern(int(i), k);
        }
        std::vector<int> sizes;
        for (int32_t pos = 0; pos < frames;) {
            int32_t n = std::min<int32_t>(frames - pos, 2048);
            size_t at = size_t((streamPos + uint64_t(pos)) % 4096);
            for (size_t i = 0; i < infos.size(); ++i) {
                auto* dst = static_cast<uint8_t*>(infos[i].buffers[index]) + size_t(pos) * 4;
                AsioConvertFromFloat(kAsioInt32LSB, table[i].data() + at, dst, size_t(n));
            }
            sizes.push_back(n);
            pos += n;
        }
        streamPos += uint64_t(frames);
        if (switches.fetch_add(1) == 0) {
            std::lock_guard<std::mutex> lk(lock);
            firstPieces = sizes;
        }
    }
    AsioCallbacks Callbacks() {
        AsioCallbacks cb;
        cb.bufferSwitch = Switch;
        cb.asioMessage = Message;
        cb.user = this;
        return cb;
    }
};

// A JACK client with one input per output of ours, recording every frame.
class Reader {
public:
    // Again after a failed try.
    bool Open(int ports, size_t capacity) {
        Close();
        QuietJackMessages();
        m_client = jack_client_open(UniqueName("rivreader").c_str(), JackNoStartServer, nullptr);
        if (!m_client) return false;
        m_data.assign(size_t(ports), {});
        for (auto& d : m_data) d.reserve(capacity);
        m_capacity = capacity;
        for (int i = 0; i < ports; ++i) {
            std::string n = "in_" + std::to_string(i + 1);
            m_ports.push_back(jack_port_register(m_client, n.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
            if (!m_ports.back()) return false;
        }
        jack_set_process_callback(m_client, &Reader::Process, this);
        return jack_activate(m_client) == 0;
    }
    bool Connect(const std::string& client) {
        for (size_t i = 0; i < m_ports.size(); ++i) {
            std::string src = client + ":out_" + std::to_string(i + 1);
            if (jack_connect(m_client, src.c_str(), jack_port_name(m_ports[i])) != 0) return false;
        }
        return true;
    }
    ~Reader() { Close(); }
    void Close() {
        if (m_client) jack_client_close(m_client);
        m_client = nullptr;
        m_ports.clear();
    }
    // Records afresh until every port holds frames frames from its first sound
    // on; false when that takes more than ten seconds.
    bool Capture(size_t frames) {
        // Right after a connection JACK may still run the two clients in the
        // old order for a cycle (the reader then sees the last cycle).
        std::this_thread::sleep_for(200ms);
        {
            std::lock_guard<std::mutex> lk(m_lock);
            for (auto& d : m_data) d.clear();
            m_cycles.clear();
            m_audible = 0;
        }
        auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(10ms);
            std::lock_guard<std::mutex> lk(m_lock);
            if (m_audible >= frames) return true;
        }
        return false;
    }
    std::vector<std::vector<float>> Data() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_data;
    }
    std::vector<int> Cycles() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_cycles;
    }

private:
    static int Process(jack_nframes_t n, void* self) {
        auto* r = static_cast<Reader*>(self);
        std::lock_guard<std::mutex> lk(r->m_lock);
        bool audible = false;
        // Cheap enough for one cycle on a loaded machine: a scan and a copy.
        if (AnnotateIgnoreReadsBegin) AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        for (size_t i = 0; i < r->m_ports.size(); ++i) {
            const float* port = static_cast<const float*>(jack_port_get_buffer(r->m_ports[i], n));
            auto& d = r->m_data[i];
            size_t start = 0;
            if (d.empty()) {  // silence before the first sound is not kept
                while (start < n && port[start] == 0.0f) ++start;
            }
            size_t take = std::min(size_t(n) - start, r->m_capacity - d.size());
            if (take == 0) continue;
            audible = true;
            size_t old = d.size();
            d.resize(old + take);
            std::memcpy(d.data() + old, port + start, take * sizeof(float));
        }
        if (AnnotateIgnoreReadsEnd) AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
        if (audible) {
            size_t least = r->m_data[0].size();
            for (const auto& d : r->m_data) least = std::min(least, d.size());
            r->m_audible = least;
            r->m_cycles.push_back(int(n));
        }
        return 0;
    }

    jack_client_t* m_client = nullptr;
    std::vector<jack_port_t*> m_ports;
    std::mutex m_lock;
    std::vector<std::vector<float>> m_data;
    std::vector<int> m_cycles;
    size_t m_capacity = 0;
    size_t m_audible = 0;
};

// Where a recording is not every frame of every port decoding to the next frame
// of its stream; "" when it is.
std::string FirstSeam(const std::vector<std::vector<float>>& data, size_t frames) {
    for (size_t c = 0; c < data.size(); ++c) {
        if (data[c].size() < frames) return "port " + std::to_string(c) + " recorded too little";
        float base = float(c + 1) / 128.0f;
        int first = int(std::lround((data[c][0] - base) * 1048576.0f));
        for (size_t k = 0; k < frames; ++k) {
            float want = Pattern(int(c), uint64_t(first) + k);
            if (std::fabs(data[c][k] - want) > 1e-6f)
                return "port " + std::to_string(c) + " frame " + std::to_string(k) + ": " +
                       std::to_string(data[c][k]) + " != " + std::to_string(want);
        }
    }
    return "";
}

// A loaded machine can still make JACK start a cycle before a late client has
// finished the last one (a seam at a random frame of one port). A fault of ours
// shows in every recording, so a seam must be there in five fresh recordings.
void ExpectSeamlessRecording(Reader& reader, size_t frames) {
    std::string seam;
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_TRUE(reader.Capture(frames));
        seam = FirstSeam(reader.Data(), frames);
        if (seam.empty()) return;
    }
    ADD_FAILURE() << seam;
}

struct DriverOptions {
    DriverOptions(int outputs, const std::string& client) {
        SetJackAsioOutputs(outputs);
        SetJackAsioAutoConnect(false);
        SetJackAsioClientName(client.c_str());
    }
    ~DriverOptions() {
        SetJackAsioOutputs(2);
        SetJackAsioAutoConnect(true);
        SetJackAsioClientName(nullptr);
    }
};

// Opens the JACK driver with every output in PieceHost and starts it.
void OpenAndStart(AsioHost& host, PieceHost& ph, int outputs, int32_t* preferred) {
    AsioDriverInfo info;
    ASSERT_TRUE(host.LoadDriver("JACK"));
    ASSERT_EQ(host.Init(&info), AsioResult::Ok) << info.errorMessage;
    int32_t in = -1, out = -1, mn, mx, gran;
    ASSERT_EQ(host.GetChannels(&in, &out), AsioResult::Ok);
    EXPECT_EQ(in, 0);
    ASSERT_EQ(out, outputs);
    ASSERT_EQ(host.GetBufferSize(&mn, &mx, preferred, &gran), AsioResult::Ok);
    for (int32_t ch = 0; ch < out; ++ch) {
        AsioChannelInfo ci;
        ci.channel = ch;
        ASSERT_EQ(host.GetChannelInfo(&ci), AsioResult::Ok);
        EXPECT_EQ(ci.type, kAsioInt32LSB);
    }
    ph.infos.assign(size_t(out), AsioBufferInfo());
    for (int32_t i = 0; i < out; ++i) ph.infos[size_t(i)].channelNum = i;
    ph.frames = *preferred;
    AsioCallbacks cb = ph.Callbacks();
    ASSERT_EQ(host.CreateBuffers(ph.infos.data(), out, *preferred, &cb), AsioResult::Ok);
    ASSERT_EQ(host.Start(), AsioResult::Ok);
}

}  // namespace

TEST(AsioJack, InitFailsQuicklyWithoutAServer) {
    const char* old = std::getenv("JACK_DEFAULT_SERVER");
    std::string saved = old ? old : "";
    setenv("JACK_DEFAULT_SERVER", UniqueName("rivnoserver").c_str(), 1);
    AsioDriverList::Reset();
    auto start = std::chrono::steady_clock::now();
    {
        AsioHost host;
        ASSERT_TRUE(host.LoadDriver("JACK"));
        AsioDriverInfo info;
        EXPECT_EQ(host.Init(&info), AsioResult::NotPresent);
        EXPECT_STRNE(info.errorMessage, "");
        int32_t in, out;
        EXPECT_EQ(host.GetChannels(&in, &out), AsioResult::NotPresent);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    if (old) setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else unsetenv("JACK_DEFAULT_SERVER");
}

TEST(AsioJack, OutputsCarryTheBufferSwitchAsFloat) {
    const auto server = rivtest::OwnJackServer();
    if (!server) GTEST_SKIP() << "RIV_JACK_RUNNING not set";
    ASSERT_TRUE(server->Running());
    AsioDriverList::Reset();
    for (int outputs : {2, 40}) {
        SCOPED_TRACE(std::to_string(outputs) + " outputs");
        std::string client = UniqueName("rivasio");
        DriverOptions options(outputs, client);
        PieceHost ph;
        Reader reader;
        ASSERT_TRUE(rivtest::OpenPatiently(server.get(), [&] { return reader.Open(outputs, 1 << 16); }));
        AsioHost host;
        int32_t preferred = 0;
        OpenAndStart(host, ph, outputs, &preferred);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(reader.Connect(client));
        ExpectSeamlessRecording(reader, size_t(preferred) * 4);
        // One switch per JACK cycle of the created size.
        for (int n : reader.Cycles()) EXPECT_EQ(n, preferred);
        EXPECT_EQ(host.Stop(), AsioResult::Ok);
        int after = ph.switches.load();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(ph.switches.load(), after);
    }
}

// One private server (JACK keeps a machine-wide table of eight servers: the
// area's lock lets no two of its tests run theirs side by side), stopped the
// clean way: first its 3,000-frame cycles, then the host's calls once the
// server has stopped.
TEST(AsioJack, ThreeThousandFrameCyclesThenTheServerStops) {
    const auto server = rivtest::OwnJackServer(3000, "rivasio");
    if (!server) GTEST_SKIP() << "RIV_JACK_RUNNING not set";
    ASSERT_TRUE(server->Running());
    ASSERT_TRUE(JackServerAvailable());
    AsioDriverList::Reset();
    std::string client = UniqueName("rivasio");
    DriverOptions options(2, client);
    PieceHost ph;
    auto reader = std::make_unique<Reader>();
    ASSERT_TRUE(rivtest::OpenPatiently(server.get(), [&] { return reader->Open(2, 1 << 16); }));
    auto host = std::make_unique<AsioHost>();
    int32_t preferred = 0;
    OpenAndStart(*host, ph, 2, &preferred);
    if (HasFatalFailure()) return;
    EXPECT_EQ(preferred, 3000);
    ASSERT_TRUE(reader->Connect(client));
    ExpectSeamlessRecording(*reader, 9000);
    {
        std::lock_guard<std::mutex> lk(ph.lock);
        EXPECT_EQ(ph.firstPieces, (std::vector<int>{2048, 952}));
    }
    for (int n : reader->Cycles()) EXPECT_EQ(n, 3000);
    reader.reset();

    server->Stop();
    rivtest::WaitUntil([&] { return ph.resets.load() != 0; });
    EXPECT_EQ(ph.resets.load(), 1);  // the host is told the device is gone, and why
    {
        std::lock_guard<std::mutex> lk(ph.lock);
        EXPECT_EQ(ph.resetWhy.rfind("the JACK server went away", 0), 0u) << ph.resetWhy;
    }
    // On a thread of its own, so a hang fails the test instead of freezing it.
    auto result = std::make_shared<std::promise<AsioResult>>();
    std::future<AsioResult> done = result->get_future();
    AsioHost* raw = host.release();
    std::thread([raw, result] {
        double rate;
        AsioResult r = raw->GetSampleRate(&rate);
        raw->Stop();
        raw->DisposeBuffers();
        raw->Exit();
        delete raw;
        result->set_value(r);
    }).detach();
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready) << "host calls hang on a stopped server";
    EXPECT_EQ(done.get(), AsioResult::NotPresent);
}

TEST(AsioJack, HalfBuffersOfAnotherSizeStillPlayEveryFrame) {
    const auto server = rivtest::OwnJackServer();
    if (!server) GTEST_SKIP() << "RIV_JACK_RUNNING not set";
    ASSERT_TRUE(server->Running());
    AsioDriverList::Reset();
    std::string client = UniqueName("rivasio");
    DriverOptions options(2, client);
    PieceHost ph;
    Reader reader;
    ASSERT_TRUE(rivtest::OpenPatiently(server.get(), [&] { return reader.Open(2, 1 << 16); }));
    AsioHost host;
    AsioDriverInfo info;
    ASSERT_TRUE(host.LoadDriver("JACK"));
    ASSERT_EQ(host.Init(&info), AsioResult::Ok);
    ph.infos.assign(2, AsioBufferInfo());
    ph.infos[1].channelNum = 1;
    ph.frames = 700;  // no divisor of the server's period
    AsioCallbacks cb = ph.Callbacks();
    ASSERT_EQ(host.CreateBuffers(ph.infos.data(), 2, 700, &cb), AsioResult::Ok);
    ASSERT_EQ(host.Start(), AsioResult::Ok);
    ASSERT_TRUE(reader.Connect(client));
    ExpectSeamlessRecording(reader, 7000);
}
