// EchoBank, the three-tap VST delay, loaded by path and driven through its
// AEffect record as a VST 2 host drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/plugins/effects/PluginLoader.h"

using namespace plat::vst2;

namespace {

// Every opcode the plug-in sends to Host, shared by all tests in this process. SetUp adds to it as
// well, so a test that reads it must clear it first.
std::vector<VstInt32> g_hostCalls;

// Answers only the version query; any other opcode gets 0.
VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    g_hostCalls.push_back(opcode);
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Answers 0 to the version query too, which must make both entry points return null.
VstIntPtr HostWithoutVersion(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

// Each test gets an effect of its own, made through the real entry point. The library is a member,
// so it is destroyed only after TearDown, whose effClose still runs plug-in code.
class EchoBank : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_lib.ok()) << m_lib.error();
        m_main = m_lib.get<VstPluginMainProc>("VSTPluginMain");
        ASSERT_NE(m_main, nullptr);
        m_fx = m_main(Host);
        ASSERT_NE(m_fx, nullptr);
        ASSERT_EQ(m_fx->magic, kEffectMagic);
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp failed, and then m_fx may still be null.
        if (m_fx) Dispatch(effClose);
    }

    VstIntPtr Dispatch(VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) {
        return m_fx->dispatcher(m_fx, op, index, value, ptr, opt);
    }
    // The host's usual start: rate, block size, mains on.
    void Start(float rate) {
        // Rate and block size come before the mains switch, since VST 2 hosts set them while the
        // effect is suspended.
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        Dispatch(effSetBlockSize, 0, 512);
        Dispatch(effMainsChanged, 0, 1);
    }
    std::string Text(VstInt32 op, VstInt32 index, size_t size = 65) {
        // The 'x' filler exposes a missing terminator: strnlen then runs on into the filler, or to
        // the end of the buffer, and the text no longer matches.
        std::vector<char> buf(size, 'x');
        Dispatch(op, index, 0, buf.data());
        return std::string(buf.data(), strnlen(buf.data(), size));
    }

    struct Stereo {
        std::vector<float> left, right;
    };
    // Runs the input in blocks through processReplacing (or the accumulating
    // process onto outputs that start at `base`).
    Stereo RunBlocks(const Stereo& in, bool replacing = true, float base = 0.0f, size_t block = 512) {
        // Both output channels get the length of in.left, so in.right must be at least as long.
        // The effect keeps its delay line between calls, so an echo may fall in a later block, or
        // even in the next RunBlocks unless the line is emptied in between.
        Stereo out{std::vector<float>(in.left.size(), base), std::vector<float>(in.left.size(), base)};
        for (size_t done = 0; done < in.left.size(); done += block) {
            // The last block may be short: 44,101 frames make 86 blocks of 512 and one of 69.
            const size_t n = std::min(block, in.left.size() - done);
            float* ins[2] = {const_cast<float*>(in.left.data() + done), const_cast<float*>(in.right.data() + done)};
            float* outs[2] = {out.left.data() + done, out.right.data() + done};
            (replacing ? m_fx->processReplacing : m_fx->process)(m_fx, ins, outs, VstInt32(n));
        }
        return out;
    }
    // With a single unit sample as input, each output index is a tap's delay in frames and each
    // value its gain. Needs at least one frame, as sample 0 is written.
    static Stereo Impulse(size_t frames, float left = 1.0f, float right = 0.0f) {
        Stereo s{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
        s.left[0] = left;
        s.right[0] = right;
        return s;
    }

    fxtest::Library m_lib{RIV_PLUGIN_EchoBank};
    VstPluginMainProc m_main = nullptr;
    AEffect* m_fx = nullptr;
};

using Hits = std::vector<std::pair<size_t, float>>;

// Compares with exact zero, so even the faintest residue counts as a hit and breaks the expected
// list.
Hits NonZero(const std::vector<float>& v) {
    Hits r;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0f) r.push_back({i, v[i]});
    return r;
}

void ExpectHits(const Hits& got, const Hits& want) {
    // A differing count leaves this helper at once, which keeps the loop from indexing past the
    // end of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first);
        EXPECT_NEAR(got[i].second, want[i].second, 1e-6);
    }
}

TEST_F(EchoBank, EntryPointsAndRecord) {
    EXPECT_EQ(m_lib.get<VstPluginMainProc>("main") != nullptr, true);
    const std::set<std::string> symbols = fxtest::ExportedSymbols(RIV_PLUGIN_EchoBank);
    // An empty set means there is no symbol list to compare, and the check is passed over.
    if (!symbols.empty()) {
        EXPECT_EQ(symbols, (std::set<std::string>{"VSTPluginMain", "main"}));
    }

    EXPECT_EQ(m_fx->numPrograms, 32);
    EXPECT_EQ(m_fx->numParams, 13);
    EXPECT_EQ(m_fx->numInputs, 2);
    EXPECT_EQ(m_fx->numOutputs, 2);
    EXPECT_EQ(m_fx->uniqueID, FourCC('k', 'v', '0', '7'));
    EXPECT_TRUE(m_fx->flags & effFlagsCanReplacing);
    EXPECT_TRUE(m_fx->flags & effFlagsCanMono);
    EXPECT_FALSE(m_fx->flags & (effFlagsIsSynth | effFlagsHasEditor | effFlagsProgramChunks));
    EXPECT_NE(m_fx->process, nullptr);
    EXPECT_NE(m_fx->processReplacing, nullptr);
    EXPECT_EQ(Dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(Dispatch(effGetVstVersion), kVstVersion);
    EXPECT_EQ(Dispatch(effGetProgram), 0);
}

TEST_F(EchoBank, MainAsksTheHostVersionFirst) {
    // Drops what SetUp's own call recorded, so the front entry below comes from the "main" entry
    // point.
    g_hostCalls.clear();
    auto legacy = m_lib.get<VstPluginMainProc>("main");
    ASSERT_NE(legacy, nullptr);
    AEffect* other = legacy(Host);
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(g_hostCalls.empty());
    EXPECT_EQ(g_hostCalls.front(), audioMasterVersion);
    EXPECT_EQ(other->uniqueID, m_fx->uniqueID);
    // TearDown closes only m_fx; this second instance has to be closed here.
    other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);

    EXPECT_EQ(m_main(HostWithoutVersion), nullptr);
    EXPECT_EQ(legacy(HostWithoutVersion), nullptr);
    EXPECT_EQ(m_main(nullptr), nullptr);
}

TEST_F(EchoBank, ParameterTextsAndDefaults) {
    const char* names[13] = {"Time 1    ", "Time 2    ", "Time 3    ", "Feedback 1", "Feedback 2",
                             "Feedback 3", "Panpot 1  ", "Panpot 2  ", "Panpot 3  ", "DelayLev 1",
                             "DelayLev 2", "DelayLev 3", "DirectLev "};
    // Times are fractions of 4,000 ms, so 0.125 is 500 ms and 0.0625 is 250 ms. A pan of 0, 0.5 or
    // 1 is left, centre or right, and a level of 0.5 is a gain of 1.
    const float defaults[13] = {0.125f, 0.0625f, 0.25f, 0.2f, 0, 0, 0.5f, 0, 1.0f, 0.5f, 0.5f, 0.5f, 0};
    for (VstInt32 i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        // The padding is part of the expected text: names are filled to 10 characters, labels to
        // 9.
        EXPECT_EQ(Text(effGetParamName, i), names[i]);
        EXPECT_EQ(m_fx->getParameter(m_fx, i), defaults[i]);
    }
    EXPECT_EQ(Text(effGetParamLabel, 0), "    ms   ");
    EXPECT_EQ(Text(effGetParamLabel, 3), "         ");
    EXPECT_EQ(Text(effGetParamLabel, 12), "    dB   ");
    EXPECT_EQ(Text(effGetParamDisplay, 0), "500.000");
    EXPECT_EQ(Text(effGetParamDisplay, 2), "1000.000");
    EXPECT_EQ(Text(effGetParamDisplay, 7), "-1.000");
    EXPECT_EQ(Text(effGetParamDisplay, 9), "0.000");   // level 1.0 = 0 dB
    EXPECT_EQ(Text(effGetParamDisplay, 12), "-inf");   // no direct signal
    EXPECT_EQ(Text(effGetProgramName, 0), "init");
    // Displays fit the ABI's parameter text length.
    m_fx->setParameter(m_fx, 0, 1.0f);
    // The longest time, 4,000 ms, takes exactly 8 characters as "4000.000". With 9 bytes of buffer
    // a missing terminator would give a size of 9 and fail.
    EXPECT_LE(Text(effGetParamDisplay, 0, 9).size(), 8u);
}

TEST_F(EchoBank, IndexesOutsideTheBankAreIgnored) {
    // 13 is the first index past the parameters. Reads must answer 0 or an empty text, and the
    // write of 0.9 must land nowhere.
    for (VstInt32 bad : {13, 14, -1, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(m_fx->getParameter(m_fx, bad), 0.0f);
        m_fx->setParameter(m_fx, bad, 0.9f);
        EXPECT_EQ(Text(effGetParamName, bad), "");
        EXPECT_EQ(Text(effGetParamLabel, bad), "");
        EXPECT_EQ(Text(effGetParamDisplay, bad), "");
    }
    // Program numbers travel in the pointer-sized value argument, so one beyond 32 bits is tried
    // as well.
    for (VstIntPtr bad : {VstIntPtr(32), VstIntPtr(-1), VstIntPtr(1) << 40}) {
        Dispatch(effSetProgram, 0, bad);
        EXPECT_EQ(Dispatch(effGetProgram), 0);
    }
    EXPECT_EQ(m_fx->getParameter(m_fx, 0), 0.125f);
}

TEST_F(EchoBank, ProgramNamesAreCopiedWithinTheirBounds) {
    std::string longName(200, 'n');
    Dispatch(effSetProgramName, 0, 0, longName.data());
    // A host buffer of the ABI's program name length plus the terminator suffices.
    const std::string shortRead = Text(effGetProgramName, 0, kVstMaxProgNameLen + 1);
    // Without a terminator the text would be one character longer than the limit and not match.
    EXPECT_EQ(shortRead, std::string(kVstMaxProgNameLen, 'n'));
    char name[] = "Slapback";
    Dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(Text(effGetProgramName, 0), "Slapback");
    Dispatch(effSetProgram, 0, 5);
    // Names belong to their program: renaming program 0 leaves program 5 as it was.
    EXPECT_EQ(Text(effGetProgramName, 0), "init");
}

TEST_F(EchoBank, ProgramsKeepTheirOwnValues) {
    Start(44100.0f);
    Dispatch(effSetProgram, 0, 3);
    m_fx->setParameter(m_fx, 0, 0.015625f);  // tap 1 at 62.5 ms
    m_fx->setParameter(m_fx, 9, 0.25f);  // half level
    Dispatch(effSetProgram, 0, 4);
    EXPECT_EQ(m_fx->getParameter(m_fx, 0), 0.125f);
    Dispatch(effSetProgram, 0, 3);
    EXPECT_EQ(m_fx->getParameter(m_fx, 0), 0.015625f);
    // Offsets and gains were recomputed: tap 1 now answers after 2,756 frames.
    Dispatch(effMainsChanged, 0, 0);
    const Stereo out = RunBlocks(Impulse(2800));
    // 62.5 ms at 44,100 Hz is 2,756.25 frames, cut to 2,756. Level 0.25 doubles to a gain of 0.5,
    // and the centre pan gives it to both sides. The run of 2,800 frames ends before tap 2 answers
    // at 11,025.
    ExpectHits(NonZero(out.left), {{2756, 0.5f}});
    ExpectHits(NonZero(out.right), {{2756, 0.5f}});
}

// Default program at 44,100 Hz: tap 1 at 500 ms (centre, feedback 0.2), tap 2 at
// 250 ms (left), tap 3 at 1,000 ms (right); the line holds s(n) = in(n) +
// 0.2 s(n - 22,050).
TEST_F(EchoBank, DefaultImpulseResponseAt44100) {
    Start(44100.0f);
    const Stereo out = RunBlocks(Impulse(44101));
    // The line holds 1 at frame 0 and 0.2 at 22,050. Tap 2 reads these 11,025 frames later, at
    // 11,025 and 33,075; tap 1 reads them 22,050 later, at 22,050 and 44,100.
    ExpectHits(NonZero(out.left), {{11025, 1.0f}, {22050, 1.0f}, {33075, 0.2f}, {44100, 0.2f}});
    // At 44,100 two taps meet: tap 1 brings the 0.2 repeat and tap 3 the original impulse, 1.2
    // together.
    ExpectHits(NonZero(out.right), {{22050, 1.0f}, {44100, 1.2f}});
}

TEST_F(EchoBank, RateChangeKeepsTapTimesInMilliseconds) {
    Start(44100.0f);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    const Stereo out = RunBlocks(Impulse(48001));
    // The same milliseconds at 48 kHz: 250 ms is now 12,000 frames, 500 ms is 24,000 and 1,000 ms
    // is 48,000.
    ExpectHits(NonZero(out.left), {{12000, 1.0f}, {24000, 1.0f}, {36000, 0.2f}, {48000, 0.2f}});
    ExpectHits(NonZero(out.right), {{24000, 1.0f}, {48000, 1.2f}});

    // Lowering the rate again keeps every tap inside the shorter line.
    m_fx->setParameter(m_fx, 2, 1.0f);  // tap 3 at 4,000 ms: 192,000 frames at 48 kHz
    Dispatch(effSetSampleRate, 0, 0, nullptr, 22050.0f);
    // No suspend is sent between the two runs, yet the list below has no trace of the first, so a
    // rate change must also empty the line. This impulse is on the right input, which feeds the
    // line just as the left one does.
    const Stereo low = RunBlocks(Impulse(88201, 0.0f, 1.0f));
    // Tap 1 is now 11,025 frames and each pass through the feedback multiplies by 0.2. At 88,200
    // the eighth repeat, 0.0000128, adds to the impulse from tap 3, which is 4,000 ms at this
    // rate.
    ExpectHits(NonZero(low.right), {{11025, 1.0f}, {22050, 0.2f}, {33075, 0.04f}, {44100, 0.008f},
                                    {55125, 0.0016f}, {66150, 0.00032f}, {77175, 0.000064f},
                                    {88200, 1.0000128f}});
}

TEST_F(EchoBank, ProcessingBeforeAnyRateUsesTheDefaultRate) {
    // No effSetSampleRate: the line exists for 44,100 Hz from construction.
    const Stereo out = RunBlocks(Impulse(22051));
    // effOpen and effMainsChanged were not sent either; a fresh effect must already process with
    // its default taps.
    ExpectHits(NonZero(out.left), {{11025, 1.0f}, {22050, 1.0f}});
}

TEST_F(EchoBank, InPlaceProcessingMatchesSeparateBuffers) {
    Start(44100.0f);
    // With the dry signal on, output depends on the current input sample, so writing one channel
    // before both inputs are read would show up.
    m_fx->setParameter(m_fx, 12, 0.5f);  // direct at unity
    Stereo in = Impulse(44101, 1.0f, 0.5f);
    in.left[100] = -0.25f;
    const Stereo separate = RunBlocks(in);
    // Empties the line so that the second run starts from the same state as the first. Mains stay
    // off afterwards, and processing has to work all the same.
    Dispatch(effMainsChanged, 0, 0);
    Stereo buf = in;
    for (size_t done = 0; done < buf.left.size(); done += 512) {
        const size_t n = std::min<size_t>(512, buf.left.size() - done);
        // Inputs and outputs share the same pointers, block by block as in RunBlocks, so the two
        // results can be compared exactly.
        float* io[2] = {buf.left.data() + done, buf.right.data() + done};
        m_fx->processReplacing(m_fx, io, io, VstInt32(n));
    }
    EXPECT_EQ(buf.left, separate.left);
    EXPECT_EQ(buf.right, separate.right);
}

TEST_F(EchoBank, AccumulatingProcessAddsToTheHostBuffers) {
    Start(44100.0f);
    const Stereo replaced = RunBlocks(Impulse(30000));
    Dispatch(effMainsChanged, 0, 0);
    const Stereo added = RunBlocks(Impulse(30000), false, 0.5f);
    for (size_t i = 0; i < replaced.left.size(); ++i) {
        // Exact equality holds only if process makes the finished sample first and then adds it to
        // the buffer once; adding tap by tap could round differently.
        ASSERT_EQ(added.left[i], 0.5f + replaced.left[i]) << i;
        ASSERT_EQ(added.right[i], 0.5f + replaced.right[i]) << i;
    }
    // After suspend a silent input leaves the buffers as they were.
    Dispatch(effMainsChanged, 0, 0);
    // 50,000 frames outlast the longest default tap of 44,100, so anything left in the line would
    // have come out by the end.
    const Stereo silent = RunBlocks(Impulse(50000, 0.0f, 0.0f), false, 0.5f);
    EXPECT_EQ(silent.left, std::vector<float>(50000, 0.5f));
    EXPECT_EQ(silent.right, std::vector<float>(50000, 0.5f));
}

TEST_F(EchoBank, TapTimeAndPanEdges) {
    Start(44100.0f);
    // Only tap 1 sounds; its pan and level decide the two gains.
    m_fx->setParameter(m_fx, 10, 0.0f);
    m_fx->setParameter(m_fx, 11, 0.0f);
    m_fx->setParameter(m_fx, 3, 0.0f);
    m_fx->setParameter(m_fx, 0, 0.0f);  // 0.1 ms: trunc(4.41) = 4 frames
    // The expected gain is twice the level, times min(1, 2 - 2 * pan) on the left and min(1, 2 *
    // pan) on the right. Pan 0.75 at level 1.0 gives 2 * 0.5 = 1 and 2 * 1 = 2.
    struct Case {
        float pan, level, left, right;
    } cases[] = {
        {0.5f, 0.5f, 1.0f, 1.0f}, {0.0f, 0.5f, 1.0f, 0.0f}, {1.0f, 0.5f, 0.0f, 1.0f},
        {0.25f, 0.5f, 1.0f, 0.5f}, {0.75f, 1.0f, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pan " << c.pan << " level " << c.level);
        m_fx->setParameter(m_fx, 6, c.pan);
        m_fx->setParameter(m_fx, 9, c.level);
        Dispatch(effMainsChanged, 0, 0);
        const Stereo out = RunBlocks(Impulse(8));
        Hits left, right;
        // NonZero drops silent samples, so a side with no gain must yield an empty list rather
        // than a hit of 0.
        if (c.left != 0.0f) left.push_back({4, c.left});
        if (c.right != 0.0f) right.push_back({4, c.right});
        ExpectHits(NonZero(out.left), left);
        ExpectHits(NonZero(out.right), right);
    }
}

TEST_F(EchoBank, LongestTapReadsTheOldestValueAndNeverLeavesTheLine) {
    Start(44100.0f);
    // Silences all but tap 1 and turns off the feedback, so that the impulse can come out only
    // once; tap 1's level is set again below.
    for (VstInt32 p : {0, 1, 3, 4, 5, 9, 10}) m_fx->setParameter(m_fx, p, p == 0 ? 1.0f : 0.0f);
    m_fx->setParameter(m_fx, 6, 0.5f);
    m_fx->setParameter(m_fx, 9, 0.5f);
    m_fx->setParameter(m_fx, 11, 0.0f);
    Dispatch(effMainsChanged, 0, 0);
    // 4,000 ms = the whole 176,400-frame line.
    const Stereo out = RunBlocks(Impulse(176401), true, 0.0f, 4096);
    // A delay as long as the line reads the very slot that the current frame writes. The read must
    // come first, or the impulse would appear at frame 0.
    ExpectHits(NonZero(out.left), {{176400, 1.0f}});
    // Values beyond the range, from a host or a file, stay inside the line.
    for (float v : {3.0f, 1.0e20f, INFINITY, NAN, -2.0f}) {
        m_fx->setParameter(m_fx, 0, v);
        RunBlocks(Impulse(1000));
    }
}

TEST_F(EchoBank, SuspendClearsTheLine) {
    Start(44100.0f);
    RunBlocks(Impulse(1000));
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effMainsChanged, 0, 1);
    // The impulse went in 1,000 frames ago. If the line had kept it, tap 2 would bring it out at
    // frame 10,025 of this run.
    const Stereo out = RunBlocks(Impulse(50000, 0.0f, 0.0f));
    EXPECT_TRUE(NonZero(out.left).empty());
    EXPECT_TRUE(NonZero(out.right).empty());
}

TEST_F(EchoBank, DirectLevelAddsTheDrySignal) {
    Start(44100.0f);
    m_fx->setParameter(m_fx, 12, 0.5f);
    // 100 frames end long before the first echo at 11,025, so only the dry signal is heard, each
    // input on its own side.
    const Stereo out = RunBlocks(Impulse(100, 0.5f, -0.25f));
    EXPECT_EQ(out.left[0], 0.5f);
    EXPECT_EQ(out.right[0], -0.25f);
    EXPECT_EQ(Text(effGetParamDisplay, 12), "0.000");
}

}  // namespace

namespace {

// What a host lists: every program by index without switching to it, the
// plug-in's names, and whether each parameter can be automated.
TEST_F(EchoBank, HostsListProgramsByIndex) {
    char name[] = "Slapback";
    Dispatch(effSetProgram, 0, 3);
    Dispatch(effSetProgramName, 0, 0, name);
    // Goes back to program 0, so that "Slapback" can be found only by its index and not as the
    // current name.
    Dispatch(effSetProgram, 0, 0);
    std::vector<char> buf(kVstMaxProgNameLen + 1, 'x');
    struct Case {
        VstInt32 index;
        VstIntPtr answer;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "init"}, {3, 1, "Slapback"}, {31, 1, "init"}, {32, 0, ""}, {-1, 0, ""},
    };
    for (const Case& c : cases) {
        // Refilled for each case, so text left by the case before cannot pass. A refused index
        // must still write an empty string.
        std::fill(buf.begin(), buf.end(), 'x');
        EXPECT_EQ(Dispatch(effGetProgramNameIndexed, c.index, -1, buf.data()), c.answer) << c.index;
        EXPECT_STREQ(buf.data(), c.text) << c.index;
    }
    // Listing does not change the current program.
    EXPECT_EQ(Dispatch(effGetProgram), 0);
    // A long name is cut to the host's program name length.
    std::string longName(200, 'n');
    Dispatch(effSetProgramName, 0, 0, longName.data());
    Dispatch(effGetProgramNameIndexed, 0, -1, buf.data());
    EXPECT_EQ(std::string(buf.data()), std::string(kVstMaxProgNameLen, 'n'));
}

TEST_F(EchoBank, NamesAndMakerForHosts) {
    EXPECT_EQ(Text(effGetEffectName, 0), "EchoBank");
    EXPECT_EQ(Text(effGetVendorString, 0), "Rivuved");
    EXPECT_EQ(Text(effGetProductString, 0), "Rivuved EchoBank");
    // A null destination is answered with 0 and nothing is written.
    EXPECT_EQ(Dispatch(effGetEffectName, 0, 0, nullptr), 0);
    EXPECT_EQ(Dispatch(effGetVendorVersion), 1);
}

TEST_F(EchoBank, EveryParameterCanBeAutomated) {
    for (VstInt32 i = 0; i < m_fx->numParams; ++i) EXPECT_EQ(Dispatch(effCanBeAutomated, i), 1) << i;
    // numParams itself is one past the last index and is refused.
    EXPECT_EQ(Dispatch(effCanBeAutomated, m_fx->numParams), 0);
    EXPECT_EQ(Dispatch(effCanBeAutomated, -1), 0);
}

}  // namespace
