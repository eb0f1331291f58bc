// A fault inside a hosted plug-in's code is blamed on that plug-in: the hosts
// note which one each thread is calling, and what the fault guard abandoned
// is kept for the internal-error backup. Each case runs in a child process
// with the guard on (the sanitizers leave faults to it there).
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/PluginCall.h"
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/Synth.h"
#include "platform/fault/FaultGuard.h"
#include "tests/engine/plugins/testplugins/TestFault.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Plugin(const char* name) { return std::string(RIV_TEST_PLUGIN_DIR) + "/" + name + ".so"; }

// Runs fn in a child process with the fault guard on and returns what it said.
std::string InChild(const std::function<std::string()>& fn) {
    // The child's memory is its own copy after the fork, so what fn finds can only come back
    // through this pipe. That is also why host pointers are compared inside the child, by Kept,
    // and only text crosses over.
    int fds[2];
    if (pipe(fds) != 0) return "<no pipe>";
    // Pending stdio output would be duplicated by the fork and could then be written twice, so it
    // is flushed first.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        plat::SetFaultGuardEnabled(true);
        const std::string said = fn();
        // _exit skips the exit handlers and static destructors copied from the test process. A
        // failed write ends with code 2, which the parent reports as an abnormal end.
        if (write(fds[1], said.data(), said.size()) < 0) _exit(2);
        _exit(0);
    }
    // The parent must drop its own write end, or the read loop below would never see end of file
    // and would hang.
    close(fds[1]);
    std::string said;
    char buf[256];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) said.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that died or exited with an error gets its raw wait status appended, so the
    // comparison fails even if some text arrived. On Linux exit code 2 shows here as 512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += " <child ended with status " + std::to_string(status) + ">";
    return said;
}

// What the fault path kept, in words; host is the object the case expects blamed.
std::string Kept(const void* host) {
    // The text is built in a fixed order: kind, base name, whether the object matches, then the
    // place if one was noted. Cases without an object to compare pass null, and the part in
    // brackets is left out.
    FaultedPlugin f;
    if (!GetFaultedPlugin(&f)) return "nothing kept";
    std::string s = f.kind == PluginKind::Effect ? "effect " : f.kind == PluginKind::Synth ? "synth " : "none ";
    s += PluginBaseName(f.path);
    if (host) s += f.host == host ? " (that object)" : " (another object)";
    if (f.place != PluginPlace::None) s += " for " + PluginPlaceText(f.place, f.index);
    return s;
}

// True means fn ran to its end, and callers read that as "no fault". False means the call was
// abandoned partway.
template <class F>
bool Guarded(F fn) {
    return plat::RunGuardedCall(fn);
}

void UnloadAndDelete(MultiFx* fx) {
    if (!fx) return;
    fx->Unload();
    delete fx;
}

// Holds 256 interleaved stereo frames, 512 values, which matches the 256 frames passed to each
// Process call here.
std::vector<float> g_block(2 * 256, 0.25f);

// The effect's Process faults under the guard; what was kept.
std::string FaultInProcess(const char* plugin) {
    MultiFx* fx = CreateEffectPlugin(Plugin(plugin).c_str(), 44100);
    if (!fx) return "not loaded";
    if (Guarded([&] { fx->Process(g_block.data(), 256, 0); })) return "no fault";
    // The fault has to be kept before Kept can read it. fx is not unloaded afterwards, because the
    // child process ends right after reporting.
    KeepFaultedPlugin();
    return Kept(fx);
}

}  // namespace

TEST(PluginFault, TheFaultIsBlamedOnThePluginThatWasCalled) {
    struct Case {
        const char* what;
        std::function<std::string()> run;
        const char* blamed;
    };
    const Case cases[] = {
        {"an effect's Process", [] { return FaultInProcess("fx_fault_process"); },
         "effect fx_fault_process.so (that object)"},
        {"a VST effect's process routine", [] { return FaultInProcess("vst_fault_process"); },
         "effect vst_fault_process.so (that object)"},
        {"a VST instrument's process routine",
         [] {
             Synth* synth = CreateSynthPlugin(Plugin("vst_synth_fault").c_str(), 44100);
             if (!synth) return std::string("not loaded");
             if (Guarded([&] { synth->Render(synth->m_afOutput, 256, 0); })) return std::string("no fault");
             KeepFaultedPlugin();
             return Kept(synth);
         },
         "synth vst_synth_fault.so (that object)"},
        {"an effect's create function, made for a slot",
         [] {
             // The scope surrounds both the guarded call and the keeping of the fault. Index 4
             // reads as "slot 05" in the expected text, since the wording counts from one. The
             // fault comes before fx is assigned, so there is no object to compare.
             PluginPlaceScope place(PluginPlace::EffectSlot, 4, nullptr);
             MultiFx* fx = nullptr;
             if (Guarded([&] { fx = CreateEffectPlugin(Plugin("fx_fault_create").c_str(), 44100); }))
                 return std::string("no fault");
             KeepFaultedPlugin();
             return Kept(nullptr);
         },
         "effect fx_fault_create.so for effect slot 05"},
        {"a fault outside any plug-in after calls that returned",
         [] {
             // Loading, processing, setting a parameter and unloading all return normally here,
             // and the place scope has closed too. None of them may still be noted when the null
             // write faults. If KeepFaultedPlugin returned true, the "in a plug-in: " prefix would
             // break the match.
             MultiFx* fx = nullptr;
             {
                 PluginPlaceScope place(PluginPlace::EffectSlot, 1, nullptr);
                 fx = CreateEffectPlugin(Plugin("fx_v1").c_str(), 44100);
             }
             if (!fx) return std::string("not loaded");
             fx->Process(g_block.data(), 256, 0);
             fx->SetParameter(0, 0.5f);
             UnloadAndDelete(fx);
             if (Guarded([] { WriteThroughNull(); })) return std::string("no fault");
             const bool inPlugin = KeepFaultedPlugin();
             return std::string(inPlugin ? "in a plug-in: " : "") + Kept(nullptr);
         },
         "nothing kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InChild(c.run), c.blamed);
    }
}

TEST(PluginFault, OnlyTheFirstFaultIsKept) {
    const std::string said = InChild([] {
        MultiFx* first = CreateEffectPlugin(Plugin("fx_fault_process").c_str(), 44100);
        MultiFx* second = CreateEffectPlugin(Plugin("vst_fault_process").c_str(), 44100);
        if (!first || !second) return std::string("not loaded");
        if (Guarded([&] { first->Process(g_block.data(), 256, 0); })) return std::string("no fault");
        const bool kept = KeepFaultedPlugin();
        if (Guarded([&] { second->Process(g_block.data(), 256, 0); })) return std::string("no second fault");
        const bool keptAgain = KeepFaultedPlugin();
        // This text is put together before the record is forgotten. It must still name the first
        // effect although the second has faulted since, and the second KeepFaultedPlugin call must
        // have returned false.
        std::string s = Kept(first) + (kept ? "" : " <first not kept>") + (keptAgain ? " <second kept>" : "");
        // A new start forgets it.
        ForgetFaultedPlugin();
        return s + "; then " + Kept(nullptr);
    });
    EXPECT_EQ(said, "effect fx_fault_process.so (that object); then nothing kept");
}
