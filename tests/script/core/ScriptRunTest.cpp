// Script instances and the script run: chunk reads, fresh states, errors in the
// main chunk and in functions, and the registry of scripts that stay loaded.
#include <gtest/gtest.h>

#include "engine/core/FileStream.h"
#include "script/ScriptTestHelpers.h"
#include "script/app/AppScriptModule.h"
#include "script/core/OVDictionary.h"
#include "script/core/OVScript.h"
#include "script/core/ScriptInstance.h"

namespace {

using rivtest::ScriptHostTest;

class CountingStream final : public FileStream {
public:
    // Counts calls, not bytes. Read is virtual, so calls made through a FileStream pointer arrive
    // here too.
    size_t Read(void* buffer, size_t itemSize, size_t count) override {
        ++reads;
        return FileStream::Read(buffer, itemSize, count);
    }
    int reads = 0;
};

class ScriptRunTest : public ScriptHostTest {};

// A script of exactly size bytes that logs "done".
std::string ScriptOfSize(size_t size) {
    // This line is 20 characters and the "--" makes 22, so a size of 4096 gets 4073 filler
    // characters and a final newline. A size below 23 would make the unsigned subtraction wrap.
    // The filler is a Lua comment and does not run.
    std::string text = "ovDebug:ODS('done')\n";
    text += "--";
    text.append(size - text.size() - 1, 'x');
    text += '\n';
    return text;
}

TEST_F(ScriptRunTest, ChunkReadsFollowTheFileSize) {
    struct Case {
        size_t size;
        int reads;
    };
    // The counts fit reads of 4096 bytes with an empty one at the end: 4096 + 0 is two reads, 4096
    // + 4096 + 1808 + 0 is four.
    for (const Case c : {Case{4096, 2}, Case{10000, 4}}) {
        const std::string path = WriteScript("sized.ovc", ScriptOfSize(c.size));
        // The counter is checked after Init, so the stream has to stay alive past that call.
        auto* stream = new CountingStream;
        ASSERT_TRUE(stream->Open(path.c_str(), "r"));
        ScriptInstance instance;
        log.texts.clear();
        EXPECT_TRUE(instance.Init(stream, GetAppScriptModule()));
        EXPECT_EQ(stream->reads, c.reads) << c.size;
        EXPECT_TRUE(log.Has("done")) << c.size;
    }
}

TEST_F(ScriptRunTest, ErrorAfterADefinitionStillLetsItBeCalled) {
    ScriptRunReport report;
    // The main chunk runs from the top and stops at boom(). Main is defined by then and can be
    // called, but Later is not. The run returns true in both cases, so a caller learns of the
    // failed chunk from the report.
    EXPECT_TRUE(Run("function Main() ovDebug:ODS('called') end\n"
                    "boom()\n"
                    "function Later() end\n",
                    "Main", &report));
    EXPECT_TRUE(log.Has("called"));
    EXPECT_TRUE(report.mainChunkFailed);
    EXPECT_TRUE(log.HasPart(":2: attempt to call global 'boom'"));
    log.texts.clear();
    EXPECT_TRUE(Run("function Main() end\nboom()\nfunction Later() end\n", "Later"));
    EXPECT_TRUE(log.HasPart("The script function (Later)"));
}

TEST_F(ScriptRunTest, EveryRunHasAFreshState) {
    // Sets a global and ends. The next run must not see it, and as neither script registers
    // itself, no instance may be left over.
    EXPECT_TRUE(Run("leftover = 1 function Main() end"));
    EXPECT_TRUE(Run("function Main() if leftover == nil then ovDebug:ODS('fresh') end end"));
    EXPECT_TRUE(log.Has("fresh"));
    EXPECT_EQ(CountLiveScriptInstances(), 0u);
}

TEST_F(ScriptRunTest, OutcomesOfARun) {
    struct Case {
        const char* name;
        const char* text;
        const char* function;
        bool result;
        const char* logged;
    };
    // A missing function is logged yet counts as success, while a function that raises or a chunk
    // that does not compile gives false. The log is cleared before each case, so a null text means
    // that nothing at all may be logged.
    const Case cases[] = {
        {"runs", "function Main() end", "Main", true, nullptr},
        {"missing function", "x = 1", "Main", true, "The script function (Main) in script ("},
        {"failing function", "function Main() no() end", "Main", false, "Error executing script function (Main)"},
        {"syntax error", "function Main(", "Main", false, "Can't init ("},
        {"no function named", "x = 1", "", true, nullptr},
    };
    for (const Case& c : cases) {
        log.texts.clear();
        EXPECT_EQ(Run(c.text, c.function), c.result) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.HasPart(c.logged)) << c.name;
        } else {
            EXPECT_TRUE(log.texts.empty()) << c.name;
        }
    }
    EXPECT_FALSE(ExecuteScriptFile(nullptr, dir.file("none.ovc").c_str(), "Main", nullptr, true));
    EXPECT_TRUE(log.HasPart("Can't open ("));
}

TEST_F(ScriptRunTest, FunctionErrorNamesFileAndLine) {
    EXPECT_FALSE(Run("function Main()\n  local t = nil\n  return t.x\nend\n"));
    const std::string expected = "ERROR: " + dir.file("t.ovc") + ":3: attempt to index local 't' (a nil value)";
    EXPECT_TRUE(log.Has(expected)) << (log.texts.empty() ? "" : log.texts[0]);
}

TEST_F(ScriptRunTest, WrongArgumentNamesArgumentAndClass) {
    // The object before the colon is not counted in the message: 'x' is argument 1 and the number
    // 5 is argument 2.
    EXPECT_FALSE(Run("function Main() ovApp:RegisterScript('x', 5) end"));
    EXPECT_TRUE(log.HasPart("bad argument #2 to 'RegisterScript' (OVScript expected, got number)"));
    log.texts.clear();
    // The dot passes no object, unlike the colon, so the method finds no value where it expects an
    // OVApp.
    EXPECT_FALSE(Run("function Main() ovApp.Quit() end"));
    EXPECT_TRUE(log.HasPart("OVApp expected, got no value"));
}

TEST_F(ScriptRunTest, DirectoryOfTheScript) {
    EXPECT_TRUE(Run("function Main() ovDebug:ODS('dir=' .. ovScript:GetPath()) end"));
    // The folder comes with a closing slash, so scripts can append a file name directly.
    EXPECT_TRUE(log.Has("dir=" + dir.path() + "/"));
}

TEST_F(ScriptRunTest, NestedRunsAreCapped) {
    const std::string path = dir.file("self.ovc");
    // The script runs itself before it returns, so the depth grows until the host refuses another
    // level. The refusal is logged, the outermost run still succeeds, and the instances must be
    // closed as the calls return.
    WriteScript("self.ovc", "function Main() ovApp:ExecuteScript('" + path + "', 'Main') end");
    EXPECT_TRUE(ExecuteScriptFile(nullptr, path.c_str(), "Main", nullptr, true));
    EXPECT_TRUE(log.HasPart("Scripts nested too deep"));
    EXPECT_EQ(CountLiveScriptInstances(), 0u);
}

TEST_F(ScriptRunTest, ForgedScriptHandleIsRefused) {
    // A plain number is not accepted as a script: the constructor gives nil and the run goes on.
    EXPECT_TRUE(Run("function Main() local s = OVScript(123456) if s == nil then ovDebug:ODS('none') end end"));
    EXPECT_TRUE(log.Has("none"));
}

TEST_F(ScriptRunTest, RegisteringScripts) {
    const std::string keep = "function Main(p) ovApp:RegisterScript(p:Get('Name'), ovScript) end\n"
                             "function Again() ovApp:RegisterScript('second', ovScript) end\n"
                             "function Hi() ovDebug:ODS('hi from ' .. ovScript:GetPath()) end\n";
    ScriptRef<OVDictionary> params(OVDictionary::Create());
    params->SetString("Name", "one");
    const std::string a = WriteScript("a.ovc", keep);
    EXPECT_TRUE(ExecuteScriptFile(nullptr, a.c_str(), "Main", params.get(), true));
    ASSERT_NE(FindRegisteredScript("one"), nullptr);
    ScriptInstance* first = FindRegisteredScript("one")->script->GetInstance();
    ASSERT_NE(first, nullptr);
    // The run is over, but the registration keeps its instance loaded. This is what lets
    // CallFunction reach it below.
    EXPECT_EQ(CountLiveScriptInstances(), 1u);
    // The script already has the name "one", so registering it as "second" is refused with a
    // warning, and the call itself still succeeds.
    EXPECT_TRUE(first->CallFunction("Again", nullptr, nullptr));
    EXPECT_TRUE(log.HasPart("it was registered before with the name (one)"));
    EXPECT_EQ(FindRegisteredScript("second"), nullptr);

    // A second script under the taken name replaces the first; the first stays open.
    EXPECT_TRUE(ExecuteScriptFile(nullptr, a.c_str(), "Main", params.get(), true));
    ScriptInstance* second = FindRegisteredScript("one")->script->GetInstance();
    // The comparison of addresses is meaningful because the first instance is still open, so its
    // address can't have been reused.
    EXPECT_NE(second, first);
    EXPECT_EQ(CountLiveScriptInstances(), 2u);
}

}  // namespace
