/*
 * Runs whole scripts against the toolkit's script classes and judges them by the text they write
 * with ovDebug:ODS and by the operations the renderer recorded. A test usually pushes its SDL
 * events first and then calls Run, which blocks until Main returns; the script's ovApp:Run takes
 * the events from the queue in between. KeptLog collects the text on the way. A script that enters
 * ovApp:Run therefore needs something that leads it to ovApp:Quit, mostly a queued Close.
 */
#include <SDL.h>

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <thread>

#include "script/app/Actions.h"
#include "script/app/AppClasses.h"
#include "script/core/ScriptLog.h"
#include "script/core/ScriptRun.h"
#include "support/TestSupport.h"
#include "toolkit/rig/ToolkitRig.h"
#include "toolkit/script/ScriptGUIRoot.h"

namespace tk::rig {
namespace {

class KeptLog final : public ScriptLogListener {
public:
    void OnText(const char* text) override { texts.push_back(text); }
    // Finds the first text that contains part, so a short part such as "slid 1" would also match
    // "slid 10". Without a match it gives npos, the largest size_t, which matters where two
    // positions are compared.
    size_t IndexOf(const std::string& part) const {
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos) return i;
        return std::string::npos;
    }
    bool Has(const std::string& part) const { return IndexOf(part) != std::string::npos; }
    std::vector<std::string> texts;
};

// Script runs with toolkit windows that draw into a recording renderer, fed
// with SDL events of the dummy video driver.
class ScriptDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the video is initialised, as SDL reads the variable when it chooses its
        // driver.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(plat::InitGlVideo());
        // The event queue belongs to the process, so events left by an earlier test would
        // otherwise reach this one's windows.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        auto fake = std::make_unique<FakeBackend>();
        // The plain pointer is taken before the move, since the session owns the backend from then
        // on.
        backend = fake.get();
        session = std::make_unique<ScriptGUISession>(std::move(fake));
        // The listener is in place before the host starts, so texts written during the start are
        // kept too.
        SetScriptLogListener(&log);
        StartScriptHost(&session->Root());
    }
    void TearDown() override {
        // The order of SetUp reversed: the host was given the session's root and has to stop
        // before the session is destroyed.
        StopScriptHost();
        SetScriptLogListener(nullptr);
        session.reset();
    }
    bool Run(const std::string& text) {
        const std::string path = dir.file("dialog.ovc");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the script is executed.
        std::ofstream(path, std::ios::binary) << text;
        const bool ok = ExecuteScriptFile(nullptr, path.c_str(), "Main", nullptr, true);
        if (!ok)
            for (const std::string& t : log.texts) ADD_FAILURE() << t;
        return ok;
    }
    // This is the id the backend will hand out next, 1000 in a fresh fixture, so events can be
    // addressed to a window that the script has yet to create. Once a window exists the value has
    // moved on, so events for the first one must be pushed before Run.
    uint32_t FirstWindowId() const { return backend->nextId; }
    void Mouse(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = FirstWindowId();
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void Click(int x, int y) {
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Mouse(SDL_MOUSEBUTTONUP, x, y);
    }
    void Key(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = FirstWindowId();
        e.key.keysym.scancode = code;
        // SDL_PushEvent copies the event, so the same structure can be changed and pushed again as
        // the key's release.
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    }
    void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = FirstWindowId();
        // The event holds a fixed array; longer text is cut to fit and stays terminated.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        SDL_PushEvent(&e);
    }
    void Close() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = FirstWindowId();
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
    }

    FakeBackend* backend = nullptr;
    std::unique_ptr<ScriptGUISession> session;
    KeptLog log;
    rivtest::TempDir dir;
};

// The variables w, s and dlg are globals because the handlers use them after Main has set them.
// Clicked does not get past AddScreen(dlg, true) until DlgDone has extracted that screen, and the
// events in between are served inside that call. Hook fills CaptionTrans only for captions that
// begin with T, which leaves the others as examples of an unfilled caption.
const char* kDialog = R"(
function Main()
  ovApp:RegisterScript("s", ovScript)
  local actions = {"Clicked", "Edited", "Toggled", "Slid", "Picked", "Hook", "Closed", "DlgDone", "Key"}
  for i = 1, table.getn(actions) do ovApp:RegisterAction(actions[i], "s", actions[i]) end
  w = OVWindow("Main")
  w:Set("Size", 640, 480)
  w:Set("Title", "Dialog")
  w:Set("Action", "Close", "Closed")
  w:Set("Action", "KeyDown", "Key")
  ovGUI:AddWindow(w)
  ovGUI:SetCaptionHook("Hook")
  s = OVScreen("Page")
  s:Set("Size", 640, 480)
  local function add(kind, name, x, y, wd, ht)
    local c = OVControl(kind, name)
    c:Set("Pos", x, y)
    c:Set("Size", wd, ht)
    s:AddControl(c)
    return c
  end
  add("Button", "ok", 10, 10, 100, 20):Set("Action", "ButtonUp", "Clicked")
  local e = add("Edit", "field", 10, 40, 100, 20)
  e:Set("Caption", "")
  e:Set("Action", "EndEdit", "Edited")
  add("CheckBox", "opt", 10, 70, 100, 20):Set("Action", "EndChecked", "Toggled")
  add("Slider", "vol", 10, 100, 200, 20):Set("Action", "NewValue", "Slid")
  local t = add("Table", "grid", 10, 130, 300, 140)
  t:Set("TableSize", 2, 3)
  t:Set("CellText", 0, 1, "cell")
  t:Set("Action", "CellSelected", "Picked")
  add("Static", "Title label", 10, 280, 200, 20)
  add("List", "log", 10, 310, 200, 60):Set("AddText", "hello")
  add("Oscil", "scope", 220, 310, 100, 60)
  add("Section", "panel", 330, 10, 100, 100)
  w:AddScreen(s)
  ovDebug:ODS("controls " .. s:GetNumControls())
  ovApp:Run()
  ovDebug:ODS("run returned")
end
function Clicked(item)
  ovDebug:ODS("clicked " .. item:Get("Name") .. " on " .. item:Get("Screen") .. " in " .. item:Get("Window"))
  dlg = OVScreen("Dlg")
  dlg:Set("Size", 200, 100)
  local done = OVControl("Button", "done")
  done:Set("Size", 200, 100)
  done:Set("Action", "ButtonUp", "DlgDone")
  dlg:AddControl(done)
  w:AddScreen(dlg, true)
  ovDebug:ODS("modal returned")
end
function DlgDone(item) ovDebug:ODS("dlg done") w:ExtractScreen(dlg) end
function Edited(item) ovDebug:ODS("edited " .. s:GetControl("field"):Get("Caption")) end
function Toggled(item) ovDebug:ODS("toggled " .. (s:GetControl("opt"):Get("Checked") and "true" or "false")) end
function Slid(item) ovDebug:ODS("slid " .. item:Get("Value")) end
function Picked(item) ovDebug:ODS("picked " .. item:Get("Column") .. "," .. item:Get("Row") .. " " .. item:Get("MouseButtonUp")) end
function Key(item) ovDebug:ODS("key " .. item:Get("Key")) end
function Hook(item)
  local c = item:Get("Caption")
  if string.sub(c, 1, 1) == "T" then item:Set("CaptionTrans", "<" .. c .. ">") end
end
function Closed() ovDebug:ODS("closed") ovApp:Quit() end
)";

TEST_F(ScriptDialogTest, ADialogWithEveryControlKindAnswersItsEvents) {
    Click(20, 20);                                   // the button: opens the modal dialog
    // The dialog of 200 by 100 is centred in 640 by 480, so it covers 220 to 420 across and 190 to
    // 290 down, and this point lies in the middle of its button.
    Click(320, 240);                                 // the dialog's button, centred: ends it
    Click(20, 50);                                   // the edit field
    // The text goes in as UTF-8, two bytes for the accented letter, and is expected back from the
    // field as the single byte E9.
    Text("hi\xC3\xA9");
    Key(SDL_SCANCODE_RETURN);
    // The press alone is sent, so the check box must toggle without waiting for a release.
    Mouse(SDL_MOUSEBUTTONDOWN, 20, 80);              // the check box
    // The slider spans x from 10 to 210, so 200 is close to its right end; one press there is
    // expected to raise the value to 1.
    Mouse(SDL_MOUSEBUTTONDOWN, 200, 110);            // the slider's increase button
    Mouse(SDL_MOUSEBUTTONUP, 200, 110);
    // The press is expected to report both columns of the row, 0,1 and 1,1, with MouseButtonUp
    // false; the release reports with true.
    Click(20, 130 + 14 + 2);                         // table row 1
    Key(SDL_SCANCODE_F1);
    // Has to be last: its handler calls ovApp:Quit, and events queued behind it could go unserved.
    Close();
    ASSERT_TRUE(Run(kDialog));
    for (const char* line : {"controls 9", "clicked ok on Page in Main", "dlg done", "modal returned", "edited hi\xE9",
                             "toggled true", "slid 1", "picked 0,1 false", "picked 1,1 false", "picked 0,1 true",
                             "key F1", "closed", "run returned"}) {
        EXPECT_TRUE(log.Has(line)) << line;
    }
    // A missing "dlg done" would give npos and fail here, but a missing right-hand text would pass
    // the comparison; the loop above catches that case.
    EXPECT_LT(log.IndexOf("dlg done"), log.IndexOf("modal returned"));
    EXPECT_LT(log.IndexOf("modal returned"), log.IndexOf("run returned"));
    // The edit field's Enter is a window key too.
    EXPECT_TRUE(log.Has("key Enter"));
}

TEST_F(ScriptDialogTest, CaptionsGoThroughTheHookAndAnUnfilledOneSaysSo) {
    Close();
    ASSERT_TRUE(Run(kDialog));
    RecordingRenderer* rec = backend->lastRenderer;
    ASSERT_NE(rec, nullptr);
    std::vector<std::string> texts;
    // Read before TearDown, because the renderer belongs to the script's window.
    for (const DrawOp& d : rec->Of(Op::Text)) texts.push_back(d.text);
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("<Title label>"));
    EXPECT_TRUE(has("ERROR, Caption not filled in the function Hook"));
    // The cell text begins with a small c, so Hook would have left it unfilled; finding it
    // unchanged shows that cell texts do not go through the hook.
    EXPECT_TRUE(has("cell"));
}

TEST_F(ScriptDialogTest, WindowAndScreenWarnings) {
    // The script never calls ovApp:Run, so no Close is queued. Most of its calls are wrong in some
    // way, such as adding or extracting a screen twice, and the run must still succeed, with the
    // mistakes only logged. Property 17 of the slider is a float, a type without a script name,
    // hence the nil.
    ASSERT_TRUE(Run(R"(
function Main()
  local w = OVWindow("Main")
  ovGUI:GetWindow("Main", false)
  ovGUI:GetWindow("Main")
  ovGUI:AddWindow(w)
  ovDebug:ODS("windows " .. ovGUI:GetNumWindows() .. " " .. ovGUI:GetWindow(0):Get("Name"))
  ovDebug:ODS("close bound [" .. w:Get("Action", "Close") .. "]")
  w:Get("KeyState", "1")
  w:Set("Action", "Paint", "x")
  w:Set("Size", 320, 200)
  local wd, ht = w:Get("Size")
  ovDebug:ODS("size " .. wd .. "x" .. ht)
  local s = OVScreen("s")
  s:Set("Nope", 1)
  s:Set("Action", "Nothing", "x")
  s:Get("Resize")
  ovDebug:ODS("type " .. s:GetPropertyDataType(0) .. " visible " .. (s:Get("Visible") and "true" or "false"))
  s:GetPropertyName(7)
  s:GetPropertyName(-1)
  w:AddScreen(s)
  w:AddScreen(s)
  w:ExtractScreen(s)
  w:ExtractScreen(s)
  local m1, m2 = OVScreen("m1"), OVScreen("m2")
  local c = OVControl("button", "x")
  local sl = OVControl("Slider", "sl")
  ovDebug:ODS("slider float type [" .. (sl:GetPropertyDataType(17) or "nil") .. "]")
  local e = OVControl("Edit", "e")
  e:Set("Edit")
  ovGUI:ExtractWindow(w)
  ovDebug:ODS("windows " .. ovGUI:GetNumWindows())
end)"));
    for (const char* line : {"A window with name (Main) does not exist", "windows 1 Main", "close bound []",
                             "Invalid key name(1)", "Window Action(Paint) does not exist", "size 320x200",
                             "Invalid property (Nope) for the OVScreen",
                             "Can't fill GUIData of the property (Action) for the OVScreen",
                             "Can't get this property (Resize) for OVScreen", "type Vector2 visible true",
                             "Property index (7) out of range", "Property index (-1) out of range",
                             "Can't extract the Screen(s) from the Window(Main)",
                             "Invalid control type (button) or init control failed", "slider float type [nil]",
                             "windows 0"}) {
        EXPECT_TRUE(log.Has(line)) << line;
    }
    // GetWindow is called twice before the window is added; the call with false as its second
    // argument stays silent, so the warning appears once.
    EXPECT_EQ(std::count_if(log.texts.begin(), log.texts.end(),
                            [](const std::string& t) { return t.find("A window with name") != std::string::npos; }),
              1);
}

TEST_F(ScriptDialogTest, AnOscilShowsAFloatArrayAndKeepsIt) {
    Close();
    ASSERT_TRUE(Run(R"(
function Main()
  ovApp:RegisterScript("s", ovScript)
  ovApp:RegisterAction("Closed", "s", "Closed")
  local w = OVWindow("Main")
  w:Set("Size", 200, 100)
  w:Set("Action", "Close", "Closed")
  ovGUI:AddWindow(w)
  local s = OVScreen("s")
  s:Set("Size", 200, 100)
  local o = OVControl("Oscil", "scope")
  o:Set("Size", 102, 42)
  s:AddControl(o)
  w:AddScreen(s)
  local samples = OVArray(8, 100)
  for i = 0, 99 do samples:Set(i, 1.0) end
  o:Set("Data", samples)
  samples = nil
  o:Set("Data", OVArray(0, 4))
  ovApp:Run()
end
function Closed() ovApp:Quit() end)"));
    // The second Set is refused, and the line count below shows that the first array stays in use.
    EXPECT_TRUE(log.Has("Can't fill GUIData for the property (Data) for this GUIControl type (Oscil)"));
    const auto lines = backend->lastRenderer->Of(Op::Line);
    // An assertion that stops the test, because back() on an empty vector is undefined. The list
    // covers every recorded frame, so another repaint of the scope would add to the 100.
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.back().b.y, 40);  // +1.0 at the bottom: the array outlived its script value
}

TEST_F(ScriptDialogTest, ARequestFromAnotherThreadWakesTheWindowWait) {
    bool ran = false;
    // The request is repeated until it is accepted, since this thread may start well before the
    // script reaches ovApp:Run. No Close is queued, so Ping is what ends the loop.
    std::thread other([&] {
        // Until the loop serves requests, they are refused.
        ran = rivtest::WaitUntil([] { return InvokeActionText("Ping", "from afar"); });
    });
    // The result is kept and checked after the join: an ASSERT here could return while the thread
    // is still joinable, and its destructor would end the process. The join also makes it safe to
    // read ran.
    const bool ok = Run(R"(
function Main()
  ovApp:RegisterScript("s", ovScript)
  ovApp:RegisterAction("Ping", "s", "Ping")
  ovGUI:AddWindow(OVWindow("Main"))
  ovApp:Run()
end
function Ping(d) ovDebug:ODS("ping " .. d:Get("Param")) ovApp:Quit() end)");
    other.join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(log.Has("ping from afar"));
}

TEST_F(ScriptDialogTest, TheWindowsOfARunCloseWhenItEnds) {
    ASSERT_TRUE(Run(R"(
function Main()
  local w = OVWindow("Main")
  ovGUI:AddWindow(w)
  local s = OVScreen("s")
  s:AddControl(OVControl("Button", "b"))
  w:AddScreen(s)
end)"));
    // Stopped here, ahead of TearDown, to see the windows go while the session is still alive to
    // be asked.
    StopScriptHost();
    EXPECT_EQ(session->Root().Windows().GetNumWindows(), 0);
    // The script created one window, so nextId - 1 is its id.
    EXPECT_EQ(FindGUIWindow(backend->nextId - 1), nullptr);
    // Started again so that TearDown finds a running host to stop, as after the other tests.
    StartScriptHost(&session->Root());
}

}  // namespace
}  // namespace tk::rig
