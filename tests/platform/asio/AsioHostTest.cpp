// The ASIO-style host over the hand-driven fake device: driver list, call order,
// failing steps, clean-up, sample conversion and the buffer switch.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/asio/Asio.h"
#include "platform/asio/FakeAsio.h"

using namespace plat;

namespace {

// The driver list is shared by the whole process, so it is reset on the way in and on the way out;
// otherwise fakes installed by one test would still be listed in the next.
struct DriverListGuard {
    DriverListGuard() { AsioDriverList::Reset(); }
    ~DriverListGuard() { AsioDriverList::Reset(); }
};

// The counters are atomic because a switch may run on another thread than the one checking them.
// lastIndex stays -1 until the first switch, which no real half-buffer index equals.
struct SwitchLog {
    std::atomic<int> calls{0};
    std::atomic<int> lastIndex{-1};
    std::atomic<int> messages{0};
};

void OnSwitch(int32_t index, int32_t, void* user) {
    auto* log = static_cast<SwitchLog*>(user);
    // The index is stored before the call is counted, so a thread that has seen the new count also
    // sees the index belonging to it.
    log->lastIndex.store(index);
    log->calls++;
}

int32_t OnMessage(int32_t, int32_t, void*, double*, void* user) {
    static_cast<SwitchLog*>(user)->messages++;
    return 0;
}

// The callbacks carry only a pointer to the log, which OnSwitch and OnMessage cast back from user;
// user must therefore be a SwitchLog and nothing else.
AsioCallbacks CallbacksFor(SwitchLog* log) {
    AsioCallbacks cb;
    cb.bufferSwitch = OnSwitch;
    cb.asioMessage = OnMessage;
    cb.user = log;
    return cb;
}

// Load, init and create buffers for every output of the fake named "Fake".
struct OpenedFake {
    // Declared first on purpose: the list is reset before the constructor body installs the fake,
    // and again only after the host further down has been destroyed.
    DriverListGuard list;
    // Shared, so a test can keep its own reference and read the device's state after this fixture
    // and its host are gone.
    std::shared_ptr<FakeAsioDevice> device;
    AsioHost host;
    SwitchLog log;
    std::vector<AsioBufferInfo> infos;

    explicit OpenedFake(FakeAsioConfig config = FakeAsioConfig()) : device(std::make_shared<FakeAsioDevice>(config)) {
        InstallFakeAsioDriver("Fake", device);
    }
    // Makes the calls in the order the host insists on and gives up at the first that fails. On
    // success the buffers exist but the driver is not started, so tests call Start themselves.
    bool Open() {
        AsioDriverInfo info;
        if (!host.LoadDriver("Fake") || host.Init(&info) != AsioResult::Ok) return false;
        int32_t in = 0, out = 0, mn, mx, pref, gran;
        if (host.GetChannels(&in, &out) != AsioResult::Ok) return false;
        if (host.GetBufferSize(&mn, &mx, &pref, &gran) != AsioResult::Ok) return false;
        infos.assign(size_t(out), AsioBufferInfo());
        // Entry i stands for output i, which lets tests use the channel number as index into
        // infos. isInput keeps its default, which means an output.
        for (int32_t i = 0; i < out; ++i) infos[size_t(i)].channelNum = i;
        AsioCallbacks cb = CallbacksFor(&log);
        return host.CreateBuffers(infos.data(), out, pref, &cb) == AsioResult::Ok;
    }
};

}  // namespace

TEST(AsioDriverList, DefaultIsJackAndFakesJoinUpToSixteen) {
    DriverListGuard guard;
    char names[AsioDriverList::kMaxDrivers][AsioDriverList::kNameSize];
    ASSERT_EQ(AsioDriverList::GetNames(names, AsioDriverList::kMaxDrivers), 1);
    EXPECT_STREQ(names[0], "JACK");

    auto device = std::make_shared<FakeAsioDevice>();
    // Starts at 1 because JACK already holds one of the places: 1 + 15 fakes fill all 16, and the
    // next new name is refused.
    for (int i = 1; i < AsioDriverList::kMaxDrivers; ++i) InstallFakeAsioDriver(("Fake" + std::to_string(i)).c_str(), device);
    EXPECT_EQ(AsioDriverList::Count(), 16);
    EXPECT_FALSE(AsioDriverList::Add("One too many", [] { return std::unique_ptr<AsioDriverBackend>(); }));
    InstallFakeAsioDriver("Fake3", device);  // replacing keeps the count
    EXPECT_EQ(AsioDriverList::Count(), 16);
    // With room for four names the call returns 4, not the 16 in the list. They are JACK, Fake1,
    // Fake2 and Fake3, so the replaced Fake3 has also kept its place.
    EXPECT_EQ(AsioDriverList::GetNames(names, 4), 4);
    EXPECT_STREQ(names[3], "Fake3");

    // Unlike Reset, Clear takes JACK out as well, which is why a single name is left below and
    // loading JACK fails.
    AsioDriverList::Clear();
    std::string longName(40, 'x');
    InstallFakeAsioDriver(longName.c_str(), device);
    ASSERT_EQ(AsioDriverList::GetNames(names, 16), 1);
    // One character of kNameSize goes to the terminator. The name as GetNames returns it must
    // still load the driver, since that is the only form a caller gets to see.
    EXPECT_EQ(std::strlen(names[0]), size_t(AsioDriverList::kNameSize - 1));
    AsioHost host;
    EXPECT_TRUE(host.LoadDriver(names[0]));
    EXPECT_FALSE(host.LoadDriver("JACK"));  // not in the list now
    EXPECT_FALSE(host.LoadDriver(nullptr));
}

// Takes one host through its states: nothing loaded, loaded, initialised, buffers created.
// NotPresent answers calls made before Init has succeeded, InvalidMode those that don't fit the
// current state, and InvalidParameter bad arguments. A refused call must leave the state alone, as
// the following steps build on it.
TEST(AsioHost, CallsOutOfOrderAreRefused) {
    OpenedFake f;
    AsioHost& host = f.host;
    AsioDriverInfo info;
    int32_t a, b, c, d;
    double rate;
    AsioChannelInfo ci;
    AsioCallbacks cb = CallbacksFor(&f.log);
    AsioBufferInfo bi;

    // Nothing loaded.
    EXPECT_EQ(host.Init(&info), AsioResult::NotPresent);
    EXPECT_EQ(host.Start(), AsioResult::NotPresent);
    ASSERT_TRUE(host.LoadDriver("Fake"));
    // Loaded, not initialised.
    EXPECT_EQ(host.GetChannels(&a, &b), AsioResult::NotPresent);
    EXPECT_EQ(host.GetSampleRate(&rate), AsioResult::NotPresent);
    EXPECT_EQ(host.CreateBuffers(&bi, 1, 512, &cb), AsioResult::NotPresent);
    // The refused null pointer must not count as an initialisation, or the proper Init after it
    // would get InvalidMode.
    EXPECT_EQ(host.Init(nullptr), AsioResult::InvalidParameter);
    ASSERT_EQ(host.Init(&info), AsioResult::Ok);
    EXPECT_EQ(host.Init(&info), AsioResult::InvalidMode);
    // Initialised: bad arguments and a start without buffers.
    EXPECT_EQ(host.GetChannels(nullptr, &b), AsioResult::InvalidParameter);
    EXPECT_EQ(host.GetBufferSize(&a, &b, nullptr, &d), AsioResult::InvalidParameter);
    EXPECT_EQ(host.GetChannelInfo(nullptr), AsioResult::InvalidParameter);
    ci.channel = 2;  // the fake has outputs 0 and 1
    EXPECT_EQ(host.GetChannelInfo(&ci), AsioResult::InvalidParameter);
    EXPECT_EQ(host.Start(), AsioResult::InvalidMode);
    EXPECT_EQ(host.DisposeBuffers(), AsioResult::InvalidMode);
    EXPECT_EQ(host.CreateBuffers(&bi, 1, 512, nullptr), AsioResult::InvalidParameter);
    // Callbacks without a bufferSwitch are as useless as none at all, so they are refused in the
    // same way.
    AsioCallbacks noSwitch;
    EXPECT_EQ(host.CreateBuffers(&bi, 1, 512, &noSwitch), AsioResult::InvalidParameter);
    EXPECT_EQ(host.CreateBuffers(&bi, 0, 512, &cb), AsioResult::InvalidParameter);
    // Each bad argument is tried alone: the channel goes back to 0 before the size test, so that
    // only the 8 frames can be the reason for the refusal.
    bi.channelNum = 5;
    EXPECT_EQ(host.CreateBuffers(&bi, 1, 512, &cb), AsioResult::InvalidParameter);
    bi.channelNum = 0;
    EXPECT_EQ(host.CreateBuffers(&bi, 1, 8, &cb), AsioResult::InvalidParameter);  // below the minimum size
    ASSERT_EQ(host.CreateBuffers(&bi, 1, 512, &cb), AsioResult::Ok);
    EXPECT_NE(bi.buffers[0], nullptr);
    EXPECT_NE(bi.buffers[1], nullptr);
    EXPECT_EQ(host.CreateBuffers(&bi, 1, 512, &cb), AsioResult::InvalidMode);
    EXPECT_EQ(host.Stop(), AsioResult::Ok);  // not running: nothing to do
    // The sizes can still be asked for while buffers exist; 512 is the fake's preferred size when
    // the config leaves it alone.
    EXPECT_EQ(host.GetBufferSize(&a, &b, &c, &d), AsioResult::Ok);
    EXPECT_EQ(c, 512);
}

TEST(AsioHost, RunsTheBufferSwitchOnlyWhileStarted) {
    FakeAsioConfig config;
    config.outputs = 4;
    config.sampleRate = 48000.0;
    OpenedFake f(config);
    ASSERT_TRUE(f.Open());
    AsioChannelInfo ci;
    ci.channel = 3;
    ASSERT_EQ(f.host.GetChannelInfo(&ci), AsioResult::Ok);
    EXPECT_EQ(ci.type, kAsioInt32LSB);
    // Active because Open created buffers for every output, channel 3 included.
    EXPECT_EQ(ci.isActive, 1);
    double rate = 0;
    ASSERT_EQ(f.host.GetSampleRate(&rate), AsioResult::Ok);
    EXPECT_EQ(rate, 48000.0);
    EXPECT_EQ(f.host.CanSampleRate(48000.0), AsioResult::Ok);
    EXPECT_EQ(f.host.CanSampleRate(44100.0), AsioResult::NoClock);

    // Switch reports whether the callback was run. Before Start it must return false and leave the
    // log untouched.
    EXPECT_FALSE(f.device->Switch());
    EXPECT_EQ(f.log.calls.load(), 0);
    ASSERT_EQ(f.host.Start(), AsioResult::Ok);
    EXPECT_TRUE(f.device->Switch());
    EXPECT_EQ(f.log.lastIndex.load(), 0);
    EXPECT_TRUE(f.device->Switch());
    EXPECT_EQ(f.log.lastIndex.load(), 1);
    EXPECT_TRUE(f.device->Switch());
    EXPECT_EQ(f.log.lastIndex.load(), 0);
    // The value returned is OnMessage's own 0, handed back through the host to the device.
    EXPECT_EQ(f.device->SendMessage(kAsioResetRequest, 0), 0);
    EXPECT_EQ(f.log.messages.load(), 1);
    ASSERT_EQ(f.host.Stop(), AsioResult::Ok);
    EXPECT_FALSE(f.device->Switch());
    // Only the three switches between Start and Stop count; the refused ones before and after add
    // nothing.
    EXPECT_EQ(f.log.calls.load(), 3);

    // Restart after a stop starts again at half-buffer 0.
    ASSERT_EQ(f.host.Start(), AsioResult::Ok);
    EXPECT_TRUE(f.device->Switch());
    // The last switch before the stop had index 0, so a driver that merely carried on would give 1
    // here.
    EXPECT_EQ(f.log.lastIndex.load(), 0);
}

// Neither case calls Stop, DisposeBuffers or Exit, so the counts read afterwards come from the
// host's destructor alone. It must stop only a driver that was started, but dispose and exit in
// both cases.
TEST(AsioHost, DestructionStopsDisposesAndExits) {
    struct Case {
        const char* name;
        bool start;
    };
    for (Case c : {Case{"prepared", false}, Case{"running", true}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<FakeAsioDevice> device;
        {
            OpenedFake f;
            device = f.device;
            ASSERT_TRUE(f.Open());
            if (c.start) {
                ASSERT_EQ(f.host.Start(), AsioResult::Ok);
            }
        }
        FakeAsioDevice::Counts n = device->counts();
        EXPECT_FALSE(device->running());
        EXPECT_FALSE(device->prepared());
        EXPECT_FALSE(device->initialised());
        EXPECT_EQ(n.stops, c.start ? 1 : 0);
        EXPECT_EQ(n.disposes, 1);
        EXPECT_EQ(n.exits, 1);
    }
}

// The fake is told to fail at one step, and the calls are made in their normal order until one is
// refused. That must be the chosen step, and once the host is destroyed the device must be back in
// its idle state.
TEST(AsioHost, EachFailingStepFailsItsCallAndLeavesNothingBehind) {
    using Step = FakeAsioStep;
    struct Case {
        Step step;
        const char* name;
    };
    const Case cases[] = {
        {Step::Load, "load"},
        {Step::Init, "init"},
        {Step::GetChannels, "channels"},
        {Step::GetBufferSize, "buffer size"},
        {Step::CreateBuffers, "create buffers"},
        {Step::GetChannelInfo, "channel info"},
        {Step::GetSampleRate, "sample rate"},
        {Step::Start, "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAsioConfig config;
        config.outputs = 6;
        config.failAt = c.step;
        // The last of the six outputs, so asking about channel 0 alone would not meet the fault;
        // infoFails has to walk them all.
        config.failChannel = 5;
        std::shared_ptr<FakeAsioDevice> device;
        // Stays None if every call succeeds, which then fails the comparison with c.step.
        Step failedAt = Step::None;
        {
            OpenedFake f(config);
            device = f.device;
            AsioHost& host = f.host;
            AsioDriverInfo info;
            int32_t in = 0, out = 0, mn = 0, mx = 0, pref = 0, gran = 0;
            double rate = 0;
            std::vector<AsioBufferInfo> infos(6);
            for (int i = 0; i < 6; ++i) infos[size_t(i)].channelNum = i;
            AsioCallbacks cb = CallbacksFor(&f.log);
            // Captures by reference, so out is read when the lambda runs, after GetChannels has
            // filled it, and not as the 0 it holds here.
            auto infoFails = [&] {
                for (int32_t ch = 0; ch < out; ++ch) {
                    AsioChannelInfo ci;
                    ci.channel = ch;
                    if (host.GetChannelInfo(&ci) != AsioResult::Ok) return true;
                }
                return false;
            };
            // Each condition runs only if all before it succeeded, so the chain makes the calls in
            // order and stops at the first failure.
            if (!host.LoadDriver("Fake")) failedAt = Step::Load;
            else if (host.Init(&info) != AsioResult::Ok) failedAt = Step::Init;
            else if (host.GetChannels(&in, &out) != AsioResult::Ok) failedAt = Step::GetChannels;
            else if (host.GetBufferSize(&mn, &mx, &pref, &gran) != AsioResult::Ok) failedAt = Step::GetBufferSize;
            else if (host.CreateBuffers(infos.data(), out, pref, &cb) != AsioResult::Ok) failedAt = Step::CreateBuffers;
            else if (infoFails()) failedAt = Step::GetChannelInfo;
            else if (host.GetSampleRate(&rate) != AsioResult::Ok) failedAt = Step::GetSampleRate;
            else if (host.Start() != AsioResult::Ok) failedAt = Step::Start;
            if (failedAt == Step::Init) {
                EXPECT_STRNE(info.errorMessage, "");
            }
            if (failedAt == Step::Start) {
                EXPECT_FALSE(device->Switch());
            }
        }
        EXPECT_EQ(failedAt, c.step);
        EXPECT_FALSE(device->initialised());
        EXPECT_FALSE(device->prepared());
        EXPECT_FALSE(device->running());
        FakeAsioDevice::Counts n = device->counts();
        // How many calls got through depends on the failing step, so the totals are compared with
        // each other instead of with fixed numbers.
        EXPECT_EQ(n.inits, n.exits);
        EXPECT_EQ(n.creates, n.disposes);
    }
}

TEST(AsioHost, InputBuffersAreAcceptedAndOutputsReported) {
    FakeAsioConfig config;
    config.inputs = 2;
    config.outputs = 2;
    OpenedFake f(config);
    AsioDriverInfo info;
    ASSERT_TRUE(f.host.LoadDriver("Fake"));
    ASSERT_EQ(f.host.Init(&info), AsioResult::Ok);
    // Inputs and outputs share one array: entries 0 and 1 are inputs 0 and 1, entries 2 and 3 are
    // outputs 0 and 1. Entry 2 needs no setting, as the defaults already mean output 0.
    AsioBufferInfo infos[4];
    infos[0].isInput = 1;
    infos[1].isInput = 1;
    infos[1].channelNum = 1;
    infos[3].channelNum = 1;
    AsioCallbacks cb = CallbacksFor(&f.log);
    ASSERT_EQ(f.host.CreateBuffers(infos, 4, 256, &cb), AsioResult::Ok);
    for (const AsioBufferInfo& bi : infos) EXPECT_NE(bi.buffers[0], bi.buffers[1]);
    // 256 frames of 4 bytes make 1,024 bytes for one half-buffer. Output 2 does not exist, so its
    // bytes come back empty.
    EXPECT_EQ(f.device->OutputBytes(1, 0).size(), 256u * 4u);
    EXPECT_TRUE(f.device->OutputBytes(2, 0).empty());
}

TEST(AsioHost, BufferSwitchOnAnotherThreadStopsCleanly) {
    OpenedFake f;
    ASSERT_TRUE(f.Open());
    ASSERT_EQ(f.host.Start(), AsioResult::Ok);
    std::atomic<bool> quit{false};
    std::atomic<int> refused{0};
    // Plays the driver's own thread: it keeps asking for switches, also after Stop, until quit is
    // set.
    std::thread device([&] {
        while (!quit.load()) {
            if (!f.device->Switch()) refused++;
            std::this_thread::yield();
        }
    });
    while (f.log.calls.load() < 50) std::this_thread::yield();
    // Called while switches are running at full speed. Once it returns, no callback may be under
    // way or follow, so the count read next is final; the ten refusals waited for prove that the
    // thread did keep trying.
    ASSERT_EQ(f.host.Stop(), AsioResult::Ok);
    int after = f.log.calls.load();
    while (refused.load() < 10) std::this_thread::yield();
    EXPECT_EQ(f.log.calls.load(), after);  // Stop returned once no switch ran
    // The device thread is still calling Switch here, so disposing has to be harmless to refused
    // switches too.
    ASSERT_EQ(f.host.DisposeBuffers(), AsioResult::Ok);
    quit.store(true);
    device.join();
}

TEST(AsioSamples, BytesPerSampleByType) {
    // The made-up type 99 shows the fallback: an unknown type counts as 4 bytes.
    const std::pair<int32_t, int> table[] = {
        {kAsioInt16LSB, 2},   {kAsioInt16MSB, 2},   {kAsioInt24LSB, 3},   {kAsioInt24MSB, 3},
        {kAsioInt32LSB, 4},   {kAsioInt32MSB, 4},   {kAsioFloat32LSB, 4}, {kAsioFloat64LSB, 8},
        {kAsioFloat64MSB, 8}, {kAsioFloat32MSB, 4}, {99, 4},
    };
    for (auto [type, bytes] : table) EXPECT_EQ(AsioBytesPerSample(type), bytes) << "type " << type;
}

TEST(AsioSamples, FloatToIntegerConversion) {
    const float k = 1.0f / 131072.0f;  // the engine's 2^-17 output scale
    struct Case {
        float value;
        int16_t i16;
        int32_t i32;
    };
    // Results are cut towards zero, not rounded. 32764 * k is 0.24997, and times 32767.49999 that
    // is 8190.87, giving 8190, or -8190 for the negative. Hence -1.0 gives -32767, and only
    // clamping reaches -32768. NaN becomes silence.
    const Case cases[] = {
        {0.0f, 0, 0},
        {32764.0f * k, 8190, 536805375},
        {-32764.0f * k, -8190, -536805375},
        {0.5f, 16383, 1073741823},
        {1.0f, 32767, 2147483647},
        {-1.0f, -32767, -2147483647},
        {2.0f, 32767, 2147483647},        // clamped
        {-2.0f, -32768, -2147483647 - 1},  // clamped
        {std::nanf(""), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Filled with 0xAA so that a byte the conversion fails to write shows up in the result,
        // even where 0 is expected.
        uint8_t b16[2] = {0xAA, 0xAA};
        uint8_t b32[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        ASSERT_EQ(AsioConvertFromFloat(kAsioInt16LSB, &c.value, b16, 1), 2u);
        ASSERT_EQ(AsioConvertFromFloat(kAsioInt32LSB, &c.value, b32, 1), 4u);
        // Put together byte by byte, so the check holds whatever the byte order of the machine
        // running it.
        EXPECT_EQ(int16_t(b16[0] | b16[1] << 8), c.i16);
        EXPECT_EQ(int32_t(uint32_t(b32[0]) | uint32_t(b32[1]) << 8 | uint32_t(b32[2]) << 16 | uint32_t(b32[3]) << 24),
                  c.i32);
    }
    // Byte order of a known value, and other types writing nothing.
    float v = 0.5f;
    uint8_t out[8] = {};
    AsioConvertFromFloat(kAsioInt32LSB, &v, out, 1);
    // 0.5 becomes 1073741823, which is 0x3FFFFFFF; with the lowest byte first that is FF FF FF 3F.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[3], 0x3F);
    uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // These types have a known sample size but no conversion: the return value, the number of
    // bytes written, is 0 and the target keeps its contents.
    for (int32_t type : {kAsioInt24LSB, kAsioFloat32LSB, kAsioInt32MSB, kAsioInt16MSB}) {
        EXPECT_EQ(AsioConvertFromFloat(type, &v, untouched, 1), 0u);
        EXPECT_EQ(untouched[0], 1);
    }
    EXPECT_EQ(AsioConvertFromFloat(kAsioInt16LSB, nullptr, out, 1), 0u);
}

TEST(AsioSamples, FakeKeepsTheWrittenSamplesPerHalfBuffer) {
    FakeAsioConfig config;
    config.sampleType = kAsioInt16LSB;
    config.preferred = 128;
    OpenedFake f(config);
    ASSERT_TRUE(f.Open());
    ASSERT_EQ(f.device->bufferFrames(), 128);
    std::vector<float> ramp(128);
    for (int i = 0; i < 128; ++i) ramp[size_t(i)] = float(i) / 256.0f;
    // Writes only output 1, half-buffer 1. The zeros expected below from half 0 and from output 0
    // show that each has memory of its own.
    AsioConvertFromFloat(kAsioInt16LSB, ramp.data(), f.infos[1].buffers[1], 128);
    EXPECT_EQ(f.device->Int16Sample(1, 1, 0), 0);
    EXPECT_EQ(f.device->Int16Sample(1, 1, 64), 8191);  // trunc(0.25 x 32767.49999)
    EXPECT_EQ(f.device->Int16Sample(1, 0, 64), 0);
    EXPECT_EQ(f.device->Int16Sample(0, 1, 64), 0);
    EXPECT_EQ(f.device->Int16Sample(1, 1, 128), 0);  // outside the buffer
}
