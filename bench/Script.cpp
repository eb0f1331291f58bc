// Script host speed: binding calls through ScriptVM, a whole script run, cross-
// thread action requests, an instance's memory, pattern cells, and the data paths
// (ReadArray, SetData).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/FileStream.h"
#include "script/app/Actions.h"
#include "script/app/AppScriptModule.h"
#include "script/core/OVDictionary.h"
#include "script/core/OVScript.h"
#include "script/core/ScriptInstance.h"
#include "script/core/ScriptRun.h"

namespace {

// Most benchmarks here start the script host, write a script to a temporary folder, keep it loaded
// under a name and time repeated calls of one of its functions, then stop the host. Script
// creation and loading stay outside the timed loop, except where a whole run or a new instance is
// what is measured. The cross-thread case instead gives the host a thread of its own and sends it
// requests from the benchmark's thread. The folder is created on the first call and its path
// reused after that.
std::string BenchFolder() {
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / "rivuved-bench-script").string();
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// The stream is a temporary that ends with its statement, so the text is flushed and the file
// closed before the path is returned for loading. A file of the same name is overwritten.
std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = BenchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A registered script kept loaded for repeated calls.
ScriptInstance* LoadKept(const std::string& name, const std::string& text) {
    // Keep is appended on a line of its own, so the text needs no final newline. The name goes
    // into a quoted Lua string and must not contain a single quote.
    const std::string path = WriteScript(name + ".ovc", text + "\nfunction Keep() ovApp:RegisterScript('" + name + "', ovScript) end\n");
    ExecuteScriptFile(nullptr, path.c_str(), "Keep", nullptr, true);
    // The lookup uses the name that Keep registered; without such a registration the result is
    // null.
    ScriptRegistration* r = FindRegisteredScript(name.c_str());
    return r ? r->script->GetInstance() : nullptr;
}

// The Lua loops written out by hand below must agree with this count, or their items per second
// come out wrong.
constexpr int kCallsPerRun = 100000;

void BM_BindingMethodCalls(benchmark::State& state) {
    StartScriptHost();
    // The global is copied to a local before the loop, so the passes do not pay for a global
    // lookup. The loops built by RunCallLoop do pay for it.
    ScriptInstance* s = LoadKept("calls", R"(
d = OVDictionary()
function Loop() local dd = d for i = 1, 100000 do dd:GetNumItems() end end)");
    for (auto _ : state) s->CallFunction("Loop", nullptr, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCallsPerRun);
    StopScriptHost();
}
BENCHMARK(BM_BindingMethodCalls)->Unit(benchmark::kMillisecond);

// One loop of kCallsPerRun calls of each kind; items a second are calls a second.
void RunCallLoop(benchmark::State& state, const char* name, const std::string& setup, const std::string& call) {
    StartScriptHost();
    // The call is pasted in as a whole Lua statement, and the setup runs once at load. For "aget"
    // the loop reads: for i = 1, 100000 do a:Get(5) end.
    ScriptInstance* s = LoadKept(name, setup + "\nfunction Loop() for i = 1, " + std::to_string(kCallsPerRun) + " do " +
                                           call + " end end");
    for (auto _ : state) s->CallFunction("Loop", nullptr, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCallsPerRun);
    // For bench/script_call_cost, which counts the instructions of the runs.
    state.counters["calls_per_run"] = kCallsPerRun;
    StopScriptHost();
}

void BM_CallPlainLuaFunction(benchmark::State& state) {
    // The function is written in Lua, so this is the cost of a call without any binding, to
    // compare the others with.
    RunCallLoop(state, "plain", "function f(x) return x end", "f(5)");
}
BENCHMARK(BM_CallPlainLuaFunction)->Unit(benchmark::kMillisecond);

void BM_CallLuaLibraryMethod(benchmark::State& state) {
    // The colon passes t itself as the argument, so getn receives the table it is stored in.
    RunCallLoop(state, "libmethod", "t = { getn = table.getn }", "t:getn()");
}
BENCHMARK(BM_CallLuaLibraryMethod)->Unit(benchmark::kMillisecond);

void BM_CallArrayGet(benchmark::State& state) {
    RunCallLoop(state, "aget", "a = OVArray(OV_FLOAT, 16)", "a:Get(5)");
}
BENCHMARK(BM_CallArrayGet)->Unit(benchmark::kMillisecond);

void BM_CallArraySet(benchmark::State& state) {
    RunCallLoop(state, "aset", "a = OVArray(OV_FLOAT, 16)", "a:Set(5, 0.5)");
}
BENCHMARK(BM_CallArraySet)->Unit(benchmark::kMillisecond);

void BM_CallDictionaryGet(benchmark::State& state) {
    // The key is stored during setup, so the timed Get looks up one that is present.
    RunCallLoop(state, "dget", "d = OVDictionary() d:Set('k', 1)", "d:Get('k')");
}
BENCHMARK(BM_CallDictionaryGet)->Unit(benchmark::kMillisecond);

void BM_CallPatternCellRead(benchmark::State& state) {
    RunCallLoop(state, "cell", "p = OVSong():GetPattern(0)", "p:GetNote(3, 5)");
}
BENCHMARK(BM_CallPatternCellRead)->Unit(benchmark::kMillisecond);

void BM_PatternCellCalls(benchmark::State& state) {
    StartScriptHost();
    // Each of the 50,000 passes makes two calls, which gives the 100,000 counted below. The
    // remainder keeps both cell coordinates within 0 to 63.
    ScriptInstance* s = LoadKept("cells", R"(
p = OVSong():GetPattern(0)
function Loop()
  local pp = p
  for i = 1, 50000 do pp:SetNote(i % 64, i % 64, 60) pp:GetNote(i % 64, i % 64) end
end)");
    for (auto _ : state) s->CallFunction("Loop", nullptr, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCallsPerRun);
    StopScriptHost();
}
BENCHMARK(BM_PatternCellCalls)->Unit(benchmark::kMillisecond);

void BM_ScriptRun(benchmark::State& state) {
    StartScriptHost();
    const std::string path = WriteScript("small.ovc", "local d = OVDictionary()\nfunction Main() d:Set('a', 1) end\n");
    // The file is written once, but every pass executes it anew from its path.
    for (auto _ : state) ExecuteScriptFile(nullptr, path.c_str(), "Main", nullptr, true);
    StopScriptHost();
}
BENCHMARK(BM_ScriptRun)->Unit(benchmark::kMicrosecond);

void BM_InstanceMemory(benchmark::State& state) {
    StartScriptHost();
    const std::string path = WriteScript("empty.ovc", "x = 1\n");
    size_t bytes = 0;
    for (auto _ : state) {
        // The instance lives for one pass, so its construction and destruction are both timed.
        ScriptInstance instance;
        instance.Init(FileOpen(path.c_str(), "r"), GetAppScriptModule());
        // Memory is read after the script is loaded and before the instance ends; the counter
        // reports the last pass.
        bytes = instance.GetVM()->GetMemoryUse();
    }
    state.counters["bytes"] = double(bytes);
    StopScriptHost();
}
BENCHMARK(BM_InstanceMemory)->Unit(benchmark::kMicrosecond);

void BM_CrossThreadRequests(benchmark::State& state) {
    std::atomic<bool> ready{false};
    // The host is started, used and stopped on this one thread, while the benchmark's thread only
    // invokes actions.
    std::thread scriptThread([&] {
        StartScriptHost();
        const std::string path = WriteScript("loop.ovc", R"(
function Main()
  ovApp:RegisterScript("loop", ovScript)
  ovApp:RegisterAction("Nop", "loop", "Nop")
  ovApp:RegisterAction("Quit", "loop", "Quit")
end
function Nop() end
function Quit() ovApp:Quit() end
function Run() ovApp:Run() end)");
        ExecuteScriptFile(nullptr, path.c_str(), "Main", nullptr, true);
        // This is set once the actions are registered but before Run is called, so the flag alone
        // does not show that requests are accepted. That is why the benchmark's thread also
        // retries Nop until it succeeds.
        ready = true;
        FindRegisteredScript("loop")->script->GetInstance()->CallFunction("Run", nullptr, nullptr);
        StopScriptHost();
    });
    while (!ready) std::this_thread::yield();
    // Until the loop accepts requests.
    while (!InvokeAction("Nop", nullptr, nullptr)) std::this_thread::yield();
    // Nop has an empty body, so the time measured is that of the request itself.
    for (auto _ : state) InvokeAction("Nop", nullptr, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()));
    // Quit has to come before the join, since the script thread ends only after its Run call
    // returns.
    InvokeAction("Quit", nullptr, nullptr);
    scriptThread.join();
}
// Wall time is used because the CPU time of the benchmark's thread would leave out work done on
// the script thread.
BENCHMARK(BM_CrossThreadRequests)->UseRealTime();

void BM_ReadArrayOneMegabyte(benchmark::State& state) {
    StartScriptHost();
    const std::string data = BenchFolder() + "/mega.bin";
    // The file's 1 << 20 bytes equal the 1,048,576 elements of the script's array, and the shift
    // by 20 below counts the same size. Change all three together.
    std::ofstream(data, std::ios::binary) << std::string(1 << 20, 'x');
    // The array is allocated once at load, but each Read opens and closes the file, so both are
    // part of the time.
    ScriptInstance* s = LoadKept("read", "a = OVArray(OV_UBYTE, 1048576)\nfunction Read() local f = OVFile('" + data +
                                             "') f:ReadArray(a) f:Close() end");
    for (auto _ : state) s->CallFunction("Read", nullptr, nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
    StopScriptHost();
}
BENCHMARK(BM_ReadArrayOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_SetDataMillion(benchmark::State& state) {
    StartScriptHost();
    // The array and the sample are globals made at load, which leaves only the SetData call in the
    // timed function.
    ScriptInstance* s = LoadKept("setdata", "a = OVArray(OV_SWORD, 1000000)\ns = OVSample()\n"
                                            "function Set() s:SetData(a, 1) end");
    for (auto _ : state) s->CallFunction("Set", nullptr, nullptr);
    StopScriptHost();
}
BENCHMARK(BM_SetDataMillion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
