// OVDebug's texts and hook, OVSystem's folder and file queries, "ExecuteDir"
// over a folder tree, and the command-line run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/DirListing.h"
#include "engine/core/FileStream.h"
#include "engine/core/Process.h"
#include "script/ScriptTestHelpers.h"
#include "script/app/ScriptCommandLine.h"

namespace {

using rivtest::ScriptHostTest;

class SystemTest : public ScriptHostTest {
protected:
    void Touch(const std::string& relative) {
        // An ofstream creates a file but not its folders, so the parents come first: "list/d/x"
        // makes list and list/d. A file that already exists is emptied.
        std::filesystem::create_directories(std::filesystem::path(dir.file(relative)).parent_path());
        std::ofstream(dir.file(relative)) << "";
    }
};

TEST_F(SystemTest, DebugTextsVerbatim) {
    // The percent signs must come through unchanged. Used as a printf format, the text would read
    // arguments that were never passed.
    EXPECT_TRUE(Run("function Main() ovDebug:WARNING('disk full') ovDebug:ODS('100%s %d done') end"));
    EXPECT_TRUE(log.Has("WARNING:disk full"));
    EXPECT_TRUE(log.Has("100%s %d done"));
}

TEST_F(SystemTest, HookRunsOnceAndNotInsideItself) {
    // CapturingLog::OnText passes its texts to RunODSHook, so the ODS call inside Hook comes back
    // by the same path. Without a guard against re-entry "hooked one" would be hooked again,
    // without end. "two" is logged after the second SetODSHook call and must not reach Hook.
    EXPECT_TRUE(Run(R"(
function Main()
  ovApp:RegisterScript("h", ovScript)
  ovApp:RegisterAction("Hook", "h", "Hook")
  ovDebug:SetODSHook("Hook")
  ovDebug:ODS("one")
  ovDebug:SetODSHook("")
  ovDebug:ODS("two")
end
function Hook(p) ovDebug:ODS("hooked " .. p:Get("Text")) end
)"));
    EXPECT_EQ(log.Count("hooked one"), 1u);
    EXPECT_FALSE(log.HasPart("hooked hooked"));
    EXPECT_FALSE(log.HasPart("hooked two"));
}

TEST_F(SystemTest, FilesInDirWithExtensions) {
    for (const char* f : {"list/a.wav", "list/b.WAV", "list/c.txt", "list/d/x"}) Touch(f);
    // The current folder is noted here and compared at the end, because listing another folder
    // must not leave the process in it.
    char before[1024];
    GetCurrentDir(sizeof before, before);
    // With a null function just the main chunk runs, which defines Main and leaves the script on
    // disk as t.ovc. The later ExecuteScriptFile call runs Main with the folder in params.
    EXPECT_TRUE(Run(R"(
function Main(p)
  local ext = OVDictionary()
  ext:Set("wav", 1)
  local all = ovSystem:GetFilesInDir(p:Get("Dir"))
  local some = ovSystem:GetFilesInDir(p:Get("Dir"), ext)
  local text = all:GetNumItems() .. ":"
  for i = 0, some:GetNumItems() - 1 do
    local n = some:GetItemName(i)
    text = text .. " " .. n .. "=" .. some:Get(n)
  end
  ovDebug:ODS(text)
  local none = ovSystem:GetFilesInDir(p:Get("Dir") .. "/missing")
  ovDebug:ODS("missing " .. none:GetNumItems())
end)", nullptr));
    ScriptRef<OVDictionary> params(OVDictionary::Create());
    params->SetString("Dir", dir.file("list").c_str());
    log.texts.clear();
    EXPECT_TRUE(ExecuteScriptFile(nullptr, dir.file("t.ovc").c_str(), "Main", params.get(), true));
    ASSERT_FALSE(log.texts.empty());
    const std::string& text = log.texts[0];
    // The unfiltered list has six items: ".", "..", d, a.wav, b.WAV and c.txt. The x inside d is
    // not among them, as the listing does not descend.
    EXPECT_EQ(text.substr(0, 2), "6:") << text;
    // The extension filter ignores case and does not apply to folders, so these five remain and
    // c.txt is dropped.
    for (const char* item : {" .=Dir", " ..=Dir", " d=Dir", " a.wav=File", " b.WAV=File"}) {
        EXPECT_NE(text.find(item), std::string::npos) << item << " in " << text;
    }
    EXPECT_EQ(text.find("c.txt"), std::string::npos);
    EXPECT_TRUE(log.Has("missing 0"));
    char after[1024];
    GetCurrentDir(sizeof after, after);
    EXPECT_STREQ(before, after);
}

TEST_F(SystemTest, FileQueriesTimeAndDrives) {
    Touch("here.txt");
    EXPECT_TRUE(Run(R"(
function Main(p)
  local d = p:Get("Dir")
  ovDebug:ODS(string.format("%s %s %s", ovSystem:ExistFile(d .. "/here.txt") and "yes" or "no",
      ovSystem:ExistFile(d .. "/nothere") and "yes" or "no", ovSystem:ExistFile(d) and "yes" or "no"))
  local h, m, s = ovSystem:GetSystemTime()
  if h >= 0 and h < 24 and m >= 0 and m < 60 and s >= 0 and s < 62 then ovDebug:ODS("time ok") end
  local drives = ovSystem:GetDiskDrives()
  ovDebug:ODS("root " .. drives:Get("/") .. "|")
end)", nullptr));
    ScriptRef<OVDictionary> params(OVDictionary::Create());
    params->SetString("Dir", dir.path().c_str());
    EXPECT_TRUE(ExecuteScriptFile(nullptr, dir.file("t.ovc").c_str(), "Main", params.get(), true));
    // The three answers are for a file, a missing name and the folder itself: ExistFile says yes
    // to files but not to folders.
    EXPECT_TRUE(log.Has("yes no no"));
    EXPECT_TRUE(log.Has("time ok"));
    // In Lua, joining nil to a string raises an error, so this text shows that the drive list has
    // an item named "/".
    EXPECT_TRUE(log.Has("root |"));
}

TEST_F(SystemTest, ExecuteDirWalksTheTree) {
    const std::string body = "function Each() ovDebug:ODS('ran ' .. ovScript:GetPath()) end";
    for (const char* f : {"tree/a.OVC", "tree/sub/b.ovc"}) {
        Touch(f);
        std::ofstream(dir.file(f)) << body;
    }
    // This name contains ".ovc" but does not end in it, so it must not run. In contrast, a.OVC
    // above must run in spite of its capitals.
    Touch("tree/a.ovc.bak");
    std::ofstream(dir.file("tree/a.ovc.bak")) << body;
    std::ofstream(dir.file("tree/none.ovc")) << "x = 1";
    // The link points back to the top of the tree. A walk that followed it would log the same
    // scripts again, which the count of two texts below rules out.
    std::filesystem::create_directory_symlink(dir.file("tree"), dir.file("tree/sub/loop"));
    // The folder is given with and without a closing slash, and the logged paths must be the same,
    // with neither a doubled nor a missing slash.
    for (const char* folder : {"/tree/", "/tree"}) {
        log.texts.clear();
        const std::string path = dir.path() + folder;
        EXPECT_TRUE(Run("function Main(p) ovApp:ExecuteDir(p:Get('Dir'), 'Each') end", nullptr));
        ScriptRef<OVDictionary> params(OVDictionary::Create());
        params->SetString("Dir", path.c_str());
        EXPECT_TRUE(ExecuteScriptFile(nullptr, dir.file("t.ovc").c_str(), "Main", params.get(), true));
        EXPECT_TRUE(log.Has("ran " + dir.path() + "/tree/")) << folder;
        EXPECT_TRUE(log.Has("ran " + dir.path() + "/tree/sub/")) << folder;
        EXPECT_EQ(log.texts.size(), 2u) << folder << ": the .bak is skipped, a file without Each is silent";
    }
}

TEST_F(SystemTest, CommandLineExitCodesAndTexts) {
    // The command line runs without the fixture's host and listener, and its texts are read from
    // stderr instead. Both are put back at the end, so TearDown finds what SetUp left.
    StopScriptHost();
    SetScriptLogListener(nullptr);
    // broken() stands on the third line of this file, which is where the ":3:" expected below
    // comes from.
    const std::string good = WriteScript("good.ovc", "function Main() ovDebug:ODS('hello') end\n"
                                                     "function Bad()\n  broken()\nend\n");
    const std::string syntax = WriteScript("syntax.ovc", "function (");
    // The first line raises, so the chunk stops before Main is defined.
    const std::string failing = WriteScript("failing.ovc", "x = nil + 1\nfunction Main() end");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    // A missing function gives exit code 1 here, although ExecuteScriptFile returns true for it.
    const std::vector<Case> cases = {
        {{good}, 0, "WARNING"},   // main chunk only: nothing printed
        {{good, "Main"}, 0, "hello"},
        {{good, "Missing"}, 1, "The script function (Missing) in script (" + good + ") does not exist"},
        {{good, "Bad"}, 1, "ERROR: " + good + ":3: attempt to call global 'broken' (a nil value)"},
        {{dir.file("none.ovc")}, 1, "Can't open (" + dir.file("none.ovc") + ") script file"},
        {{syntax}, 1, "Can't init (" + syntax + ") script file"},
        {{failing, "Main"}, 1, "attempt to perform arithmetic on a nil value"},
        {{}, 1, "usage:"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = {"Rivuved", "--script"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        // The pointers lead into the strings of storage, so storage must not change once argv is
        // filled. For {good, "Main"} the count passed on is 4.
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(s.data());
        testing::internal::CaptureStderr();
        const int code = RunScriptCommandLine(int(argv.size()), argv.data());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << storage.back();
        // True for the first case alone, where the text must be absent; in the others it must
        // appear.
        if (c.args.size() == 1 && c.code == 0) {
            EXPECT_EQ(err.find(c.text), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find(c.text), std::string::npos) << err;
        }
    }
    EXPECT_TRUE(IsScriptCommandLine(2, std::vector<char*>{(char*)"x", (char*)"--script"}.data()));
    StartScriptHost();
    SetScriptLogListener(&log);
}

}  // namespace
