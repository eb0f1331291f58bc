// Actions and the script thread: registration, synchronous runs, requests from
// other threads served in queue order, refused requests, and "Quit".
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "engine/core/Sync.h"
#include "platform/sync/Sync.h"
#include "script/ScriptTestHelpers.h"
#include "script/core/OVDictionary.h"

namespace {

using rivtest::ScriptHostTest;

// The registered script "s": Log(p) logs p's "Name" (or "none"), Fail raises,
// Quit ends the loop, Nested runs a loop inside an action, Run runs the loop.
const char* kActionScript = R"(
function Main()
  ovApp:RegisterScript("s", ovScript)
  ovApp:RegisterAction("Log", "s", "Log")
  ovApp:RegisterAction("Fail", "s", "Fail")
  ovApp:RegisterAction("Quit", "s", "Quit")
  ovApp:RegisterAction("Nested", "s", "Nested")
end
function Log(p)
  if p == nil then ovDebug:ODS("none")
  elseif p:Exist("Param") then ovDebug:ODS("param " .. p:Get("Param"))
  else ovDebug:ODS("log " .. p:Get("Name")) end
end
function Fail() failed_on_purpose() end
function Quit() ovApp:Quit() end
function Nested() ovDebug:ODS("nested in") ovApp:Run() ovDebug:ODS("nested out") end
function Run() ovApp:Run() ovDebug:ODS("loop ended") end
)";

// A root whose Wait lets the test act before the loop goes on; counts passes.
class GatedRoot final : public GUIManager {
public:
    // The hook gets the number of earlier waits, so the first call sees 0. It runs before the real
    // wait, so a request it queues is already there when the loop starts to wait.
    void Wait(SyncEvent* const* events, int count) override {
        if (onWait) onWait(waits);
        ++waits;
        HeadlessGUIRoot().Wait(events, count);
    }
    // Passes are counted before the hook runs, so its first call sees 1, not 0 as in Wait.
    void Update() override {
        ++passes;
        if (onUpdate) onUpdate(passes);
    }
    std::function<void(int)> onWait;
    std::function<void(int)> onUpdate;
    int waits = 0;
    int passes = 0;
};

class ActionsTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        // The base class started the host without this root, so the host is restarted with it. The
        // base TearDown stops the host before the fixture's members, root among them, are
        // destroyed.
        StopScriptHost();
        StartScriptHost(&root);
        ASSERT_TRUE(Run(kActionScript));
        // The instance outlives its run because the script registered itself as "s". Tests use it
        // to call the script's functions directly.
        script = FindRegisteredScript("s")->script->GetInstance();
        ASSERT_NE(script, nullptr);
    }
    GatedRoot root;
    ScriptInstance* script = nullptr;
};

// The test runs on the thread that started the host, so an action runs inside the call and its
// outcome is the return value: false when the function raises or the name is unknown. Null
// parameters reach the script as nil, and InvokeActionText delivers its text under the key
// "Param".
TEST_F(ActionsTest, ScriptThreadRunsActionsAtOnce) {
    EXPECT_TRUE(InvokeAction("Log", nullptr, nullptr));
    EXPECT_TRUE(log.Has("none"));
    EXPECT_FALSE(InvokeAction("Fail", nullptr, nullptr));
    EXPECT_TRUE(log.HasPart("failed_on_purpose"));
    EXPECT_FALSE(InvokeAction("Unknown", nullptr, nullptr));
    EXPECT_TRUE(log.Has("Action(Unknown) not registered, can't be executed"));
    EXPECT_TRUE(InvokeActionText("Log", "text"));
    EXPECT_TRUE(log.Has("param text"));
}

TEST_F(ActionsTest, ReRegisteringKeepsThePlace) {
    const size_t before = GetActionList().size();
    // False here means that the name was taken, not that nothing happened: the record stays first
    // in the list but now calls "Quit". The new name "Extra" accounts for the one added entry.
    EXPECT_FALSE(RegisterActionRecord("Log", "s", "Quit"));
    EXPECT_TRUE(RegisterActionRecord("Extra", "s", "Log"));
    ASSERT_EQ(GetActionList().size(), before + 1);
    EXPECT_EQ(GetActionList()[0]->name, "Log");
    EXPECT_EQ(GetActionList()[0]->functionName, "Quit");
    // "Extra" exists by now, so this changes its record to point at an unregistered script, and
    // invoking it then fails.
    EXPECT_FALSE(RegisterActionRecord("Extra", "nobody", "Log"));
    EXPECT_FALSE(InvokeAction("Extra", nullptr, nullptr)) << "script not registered";
}

TEST_F(ActionsTest, ScriptMethodsWarn) {
    // SetUp has already run Main once, so the second run meets names that are taken. That is
    // logged as warnings and does not fail the call.
    EXPECT_TRUE(script->CallFunction("Main", nullptr, nullptr));
    EXPECT_TRUE(log.HasPart("Registering an existent action (Log)"));
    EXPECT_TRUE(log.HasPart("Can't register the script, it was registered before with the name (s)"));
}

TEST_F(ActionsTest, RequestsBeforeTheLoopAreRefused) {
    // Starts as true so that the later check proves the request was answered with false. A request
    // that waited for a loop would hang the join, since no loop runs here.
    bool result = true;
    std::thread requester([&] { result = InvokeAction("Log", nullptr, nullptr); });
    requester.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(log.Has("none"));
}

TEST_F(ActionsTest, TwoRequestsRunInQueueOrderInOnePass) {
    std::vector<std::thread> requesters;
    std::atomic<int> served{0};
    // Both requests are queued inside the first wait, before the loop has served anything, so one
    // pass has to handle the two together.
    root.onWait = [&](int wait) {
        if (wait != 0) return;
        for (const char* name : {"first", "second"}) {
            // Taken before the thread starts. The yielding loop below waits for the count to
            // change, so "first" is queued before the thread for "second" exists, and the order
            // does not depend on thread scheduling.
            const size_t queued = CountPendingActions();
            // name is captured by value because the for loop moves on while the thread may still
            // be reading it.
            requesters.emplace_back([&, name] {
                ScriptRef<OVDictionary> p(OVDictionary::Create());
                p->SetString("Name", name);
                if (InvokeAction("Log", p.get(), nullptr)) ++served;
            });
            while (CountPendingActions() == queued) std::this_thread::yield();
        }
    };
    std::vector<std::pair<int, std::string>> seen;
    // Tags the texts with the pass they were logged in and then empties the log. Two entries
    // tagged 1 show that both actions ran before the first Update. "loop ended" is logged after
    // the last Update, so it is still in the log at the end.
    root.onUpdate = [&](int pass) {
        for (const std::string& t : log.texts) seen.emplace_back(pass, t);
        log.texts.clear();
        if (pass == 1) RequestQuit();
    };
    EXPECT_TRUE(script->CallFunction("Run", nullptr, nullptr));
    for (std::thread& t : requesters) t.join();
    EXPECT_EQ(served.load(), 2);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(1, std::string("log first")));
    EXPECT_EQ(seen[1], std::make_pair(1, std::string("log second")));
    EXPECT_TRUE(log.Has("loop ended"));
}

TEST_F(ActionsTest, QuitEndsNestedLoopsAndLaterRunsReturnAtOnce) {
    std::thread requester;
    std::thread quitter;
    // The outer and the nested loop wait on the same root, so the counter runs on across them.
    // Wait 0 belongs to the outer loop and requests "Nested"; wait 1 comes from the loop inside
    // that action and requests "Quit". The single quit has to end both loops.
    root.onWait = [&](int wait) {
        if (wait == 0) requester = std::thread([] { InvokeAction("Nested", nullptr, nullptr); });
        if (wait == 1) quitter = std::thread([] { InvokeAction("Quit", nullptr, nullptr); });
    };
    EXPECT_TRUE(script->CallFunction("Run", nullptr, nullptr));
    requester.join();
    quitter.join();
    EXPECT_TRUE(log.Has("nested in"));
    EXPECT_TRUE(log.Has("nested out"));
    EXPECT_TRUE(log.Has("loop ended"));
    EXPECT_TRUE(IsQuitRequested());
    log.texts.clear();
    // The quit request stays set, so another Run returns to the script without a single further
    // pass.
    const int passes = root.passes;
    EXPECT_TRUE(script->CallFunction("Run", nullptr, nullptr));
    EXPECT_EQ(root.passes, passes);
    EXPECT_TRUE(log.Has("loop ended"));
    bool result = true;
    std::thread late([&] { result = InvokeAction("Log", nullptr, nullptr); });
    late.join();
    EXPECT_FALSE(result) << "after Quit";
}

TEST_F(ActionsTest, StopByteAlreadySetReturnsWithoutWaiting) {
    // The byte is nonzero on entry. A loop that tested it only after a pass would leave passes at
    // 1.
    const unsigned char stop = 1;
    RunActionLoop(&stop);
    EXPECT_EQ(root.passes, 0);
}

TEST_F(ActionsTest, ExecuteActionPassesObjects) {
    EXPECT_TRUE(Run(R"(
function Main()
  local d = OVDictionary()
  d:Set("Name", "second")
  ovApp:ExecuteAction("Log", ovApp, d)
  ovApp:ExecuteAction("Log", d)
  ovApp:ExecuteAction("Nothing")
end)"));
    // The dictionary arrives as p whether or not an object is passed before it, hence two equal
    // texts. The unregistered "Nothing" logs an error but does not fail the run.
    EXPECT_EQ(log.Count("log second"), 2u);
    EXPECT_TRUE(log.HasPart("Error executing Action(Nothing)"));
}

TEST_F(ActionsTest, NamedDictionariesAreShared) {
    EXPECT_TRUE(Run("function Main() ovApp:CreateDictionary('shared') ovApp:GetDictionary('shared'):Set('k', 7) "
                    "ovApp:CreateDictionary('shared') ovApp:GetDictionary('none') end"));
    // This run has its own script state, so reading 7 shows that the host keeps the dictionary by
    // name. It also shows that the second CreateDictionary left the existing contents alone.
    EXPECT_TRUE(Run("function Main() ovDebug:ODS('k=' .. ovApp:GetDictionary('shared'):Get('k')) end"));
    EXPECT_TRUE(log.Has("k=7"));
    EXPECT_TRUE(log.HasPart("Can't create the dictionary (shared) because another one with this name exist"));
    EXPECT_TRUE(log.HasPart("Dictionary (none) does not exist"));
}

}  // namespace
