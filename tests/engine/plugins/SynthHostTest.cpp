/*
 * Exercises hosted VST instruments from creation to rendering: start-up calls, note delivery,
 * output layouts, block splitting, refusals and notes sent from a second thread. The tests drive a
 * Synth and then check either the samples in m_afOutput or what the test plug-in recorded about
 * the calls it received. That record lives in the plug-in's library and is read through a second
 * handle, so it can be read only while a synth keeps the library loaded. Notes are not seen by the
 * plug-in at once: the next Render hands them over ahead of its process call, so a test must
 * render before it looks for them.
 */
#include "engine/plugins/Synth.h"
#include "engine/plugins/VstSynthPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

std::string Plugin(const char* name) { return std::string(RIV_TEST_PLUGIN_DIR) + "/" + name + ".so"; }

// RTLD_NOLOAD only finds a library that is already loaded, so a missing one gives R(), which is 0
// for int. The dlclose gives back just the reference taken here, and the synth's own reference
// keeps the library in place.
template <class R>
R PluginCall(const char* name, const char* fn) {
    void* h = dlopen(Plugin(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return R();
    auto get = reinterpret_cast<R (*)()>(dlsym(h, fn));
    R r = get ? get() : R();
    dlclose(h);
    return r;
}

// The log is copied into a string before it is cleared, so the caller still gets the old text.
// Clearing makes the next read show only later calls.
std::string PluginLog(const char* name, bool clear = false) {
    void* h = dlopen(Plugin(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return "<not loaded>";
    auto get = reinterpret_cast<const char* (*)()>(dlsym(h, "TestVstLog"));
    std::string log = get ? get() : "<no log>";
    if (clear) reinterpret_cast<void (*)()>(dlsym(h, "TestVstClearLog"))();
    dlclose(h);
    return log;
}

}  // namespace

TEST(SynthHost, LoadInitAndFirstEvents) {
    std::unique_ptr<Synth> s(CreateSynthPlugin(Plugin("vst_synth").c_str(), 48000));
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->GetName(), "vst_synth");
    EXPECT_EQ(s->m_bActive, 1);
    // The answers given while the plug-in opens still say 44100, and the requested 48000 first
    // appears in the calls after that.
    EXPECT_EQ(PluginLog("vst_synth", true),
              "35,0,[v7 tempo1250000 rate44100 bpm125],"
              "10(48000),11(2048),12(0),10(48000),11(2048),12(0),10(48000),11(2048),12(1),3,2(0),");
    // The two all-notes-off messages reach the plug-in before its first process.
    s->Render(s->m_afOutput, 4, 0);
    EXPECT_EQ(PluginLog("vst_synth", true), "25,[ev1:32:b0 123 0 d0][ev1:32:b0 123 0 d0]");
}

TEST(SynthHost, NotesThroughTheMidiSinkGoToChannelOne) {
    std::unique_ptr<Synth> s(CreateSynthPlugin(Plugin("vst_synth").c_str(), 44100));
    ASSERT_TRUE(s);
    // This render delivers the start-up all-notes-off messages and the log is then cleared, so the
    // log checked below holds only this test's notes.
    s->Render(s->m_afOutput, 1, 0);
    PluginLog("vst_synth", true);
    MidiOutDevice* sink = s->GetMidiSink();
    // The 5 leaves no trace in the log: the status byte is 90, channel one, and not 95. The 1234
    // arrives as d0, while the 7 given directly to NoteOn below arrives as d7.
    sink->NoteOn(60, 5, 100, 1234);
    s->NoteOn(62, 90, 7);
    sink->NoteOff(60, 5, 0);
    s->Render(s->m_afOutput, 2, 0);
    EXPECT_EQ(PluginLog("vst_synth"), "25,[ev1:32:90 60 100 d0][ev1:32:90 62 90 d7][ev1:32:80 60 0 d0]");
    // One note still sounds: 0.25 on both channels, interleaved.
    EXPECT_FLOAT_EQ(s->m_afOutput[0], 0.25f);
    EXPECT_FLOAT_EQ(s->m_afOutput[1], 0.25f);
    // Two stereo frames fill values 0 to 3, so this is the right channel of the second frame.
    EXPECT_FLOAT_EQ(s->m_afOutput[3], 0.25f);
}

TEST(SynthHost, MonoAndStereoOutputLayouts) {
    std::unique_ptr<Synth> mono(CreateSynthPlugin(Plugin("vst_synth_mono").c_str(), 44100));
    ASSERT_TRUE(mono);
    EXPECT_FALSE(mono->IsStereoOut());
    mono->NoteOn(60, 100, 0);
    // Mode 0 adds onto the buffer, so it must start at zero for the 0.25 to be exact.
    std::fill(std::begin(mono->m_afOutput), std::end(mono->m_afOutput), 0.0f);
    EXPECT_EQ(mono->Render(mono->m_afOutput, 3, 0), 1);
    EXPECT_FLOAT_EQ(mono->m_afOutput[0], 0.25f);
    EXPECT_FLOAT_EQ(mono->m_afOutput[2], 0.25f);
    EXPECT_FLOAT_EQ(mono->m_afOutput[3], 0.0f) << "frames consecutive values only";
    // Mode 1 replaces the buffer instead of adding onto it.
    std::fill(std::begin(mono->m_afOutput), std::end(mono->m_afOutput), 9.0f);
    mono->Render(mono->m_afOutput, 2, 1);
    EXPECT_FLOAT_EQ(mono->m_afOutput[0], 0.25f);
    // Two mono frames write values 0 and 1 only, so the third keeps its 9.
    EXPECT_FLOAT_EQ(mono->m_afOutput[2], 9.0f);
    // Render skip: nothing happens and 0 is returned.
    mono->SetRenderSkip(true);
    EXPECT_TRUE(mono->IsRenderSkipped());
    EXPECT_EQ(mono->Render(mono->m_afOutput, 2, 0), 0);
}

TEST(SynthHost, OwnRateAndBlockSizeAnsweredAndNeverExceeded) {
    // An effect initialised last at another rate does not change the synth's answer.
    std::unique_ptr<Synth> s(CreateSynthPlugin(Plugin("vst_synth_mono").c_str(), 48000));
    ASSERT_TRUE(s);
    SetVstHostSampleRate(22050);
    s->SetActive(true);
    EXPECT_EQ(std::string(PluginCall<const char*>("vst_synth_mono", "TestVstHostAnswers")), "rate48000 block2048");
    // The rate is shared by the whole process, and the load test's log expects 44100 at open, so
    // it is put back.
    SetVstHostSampleRate(44100);
    s->NoteOn(60, 100, 0);
    std::fill(std::begin(s->m_afOutput), std::end(s->m_afOutput), 0.0f);
    // A mono synth writes one value per frame, so this many frames fill the buffer exactly. It is
    // more than the 2048 the plug-in was told, which forces the render into pieces.
    s->Render(s->m_afOutput, Synth::kOutputValues, 0);
    EXPECT_EQ(PluginCall<int>("vst_synth_mono", "TestVstMostFrames"), 2048);
    EXPECT_FLOAT_EQ(s->m_afOutput[Synth::kOutputValues - 1], 0.25f) << "the last piece was rendered";
}

TEST(SynthHost, NinetyEightOutputsAreHostedAsMono) {
    std::unique_ptr<Synth> s(CreateSynthPlugin(Plugin("vst_synth_many_outputs").c_str(), 44100));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->IsStereoOut());
    s->NoteOn(60, 100, 0);
    // The note keeps sounding through both passes. Adding onto zeros and replacing them give the
    // same 0.25, and the untouched value 1024 shows that one value is written per frame, not two.
    for (int mode : {0, 1}) {
        std::fill(std::begin(s->m_afOutput), std::end(s->m_afOutput), 0.0f);
        s->Render(s->m_afOutput, 1024, mode);
        EXPECT_FLOAT_EQ(s->m_afOutput[0], 0.25f) << mode;
        EXPECT_FLOAT_EQ(s->m_afOutput[1023], 0.25f) << mode;
        EXPECT_FLOAT_EQ(s->m_afOutput[1024], 0.0f) << mode;
    }
}

TEST(SynthHost, LoadFailureCarriesTheLoadersText) {
    std::string error;
    EXPECT_EQ(CreateSynthPlugin(Plugin("vst_missing_dependency").c_str(), 44100, &error), nullptr);
    EXPECT_NE(error.find("cannot load library: "), std::string::npos) << error;
    EXPECT_NE(error.find("libriv_test_dependency.so"), std::string::npos) << error;
    // Emptied so that the exact comparison below sees only the second call's text.
    error.clear();
    EXPECT_EQ(CreateSynthPlugin(Plugin("vst_stereo").c_str(), 44100, &error), nullptr);
    EXPECT_EQ(error, "the plug-in is not an instrument");
}

TEST(SynthHost, RefusesWhatIsNotAnInstrument) {
    for (const char* p : {"vst_stereo", "not_vst", "fx_v1"}) {
        VstSynthPlugin s;
        EXPECT_FALSE(s.Load(Plugin(p).c_str())) << p;
        EXPECT_EQ(CreateSynthPlugin(Plugin(p).c_str(), 44100), nullptr) << p;
    }
    EXPECT_EQ(CreateSynthPlugin(nullptr, 44100), nullptr);
}

TEST(SynthHost, NoteOffFromAnotherThreadWhileRendering) {
    std::unique_ptr<Synth> s(CreateSynthPlugin(Plugin("vst_synth").c_str(), 44100));
    ASSERT_TRUE(s);
    std::atomic<bool> stop{false};
    std::thread render([&] {
        while (!stop) s->Render(s->m_afOutput, 64, 0);
    });
    // Notes run from 0 to 95 and each is released before the next starts, so none should be left
    // sounding at the end.
    for (int i = 0; i < 2000; ++i) {
        s->NoteOn(uint8_t(i % 96), 100, 0);
        s->NoteOff(uint8_t(i % 96));
    }
    stop = true;
    render.join();
    // Runs after the join, so m_afOutput has a single user again, and hands over note-offs the
    // render thread had not yet picked up.
    s->Render(s->m_afOutput, 1, 0);
    EXPECT_FLOAT_EQ(s->m_afOutput[0], 0.0f) << "every note on was followed by its note off";
}
