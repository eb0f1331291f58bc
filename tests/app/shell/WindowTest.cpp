/*
 * Checks how window messages act on the application, and how SDL events turn into those messages.
 * The fixture creates a main window and a second one owned by it, a real input device, a video
 * object that counts calls, and fake hooks that record what the window procedure asks for. Some
 * tests hand a message straight to DispatchWindowMessage and then read the counters and the input
 * state; another pushes SDL events and reads the messages back from PeekWindowMessage. The hooks
 * have to be registered before a message is dispatched and removed before the fixture is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "app/input/Input.h"
#include "app/shell/Window.h"
#include "app/video/Video.h"

namespace {

// UpdateBounds is counted and still does its real work, while Present is counted and shows
// nothing.
class CountingVideo : public GVideoDDraw {
public:
    void UpdateBounds() override {
        ++bounds;
        GVideoDDraw::UpdateBounds();
    }
    void Present() override { ++presents; }
    int bounds = 0;
    int presents = 0;
};

// Stands in for the application behind the window procedure. The getters return whatever a test
// has put in the fields, and the requests only raise counters, so asking to quit or to close the
// editor has no further effect here.
struct FakeHooks : WindowProcHooks {
    GVideo* Video() override { return video; }
    GInput* Input() override { return input; }
    GWindow* MainWindow() override { return main; }
    void SetAppActive(bool a) override { active = a ? 1 : 0; }
    void AskQuit() override { ++askQuit; }
    bool IsVstEditorOpen() override { return vstOpen; }
    void RequestCloseVstEditor() override { ++closeVst; }
    bool SoftwareCursor() override { return softwareCursor; }
    // Null means that no field is being edited; a test switches text entry on and off through this
    // alone.
    char* EditedText() override { return editing ? text : nullptr; }
    void RequestEndTextEntry() override { ++endEntry; }
    void ClearModifiers() override { ++clearModifiers; }

    GVideo* video = nullptr;
    GInput* input = nullptr;
    GWindow* main = nullptr;
    // Stays -1 until SetAppActive is called, which tells "never called" apart from a call with
    // false (0) or true (1).
    int active = -1;
    int askQuit = 0, closeVst = 0, endEntry = 0, clearModifiers = 0;
    bool vstOpen = false, softwareCursor = false, editing = false;
    // Holds the longest text, its terminator and one spare character.
    char text[kMaxEditChars + 2] = {};
};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        main.reset(CreateWindowObject());
        main->Create(nullptr, 0, DispatchWindowMessage, "Orvel Rivuved beta 0.81", "MI_IDI_ICON1", nullptr, false);
        ASSERT_NE(main->GetHandle(), nullptr);
        main->SetClientSize(800, 600);
        other.reset(CreateWindowObject());
        // The second window plays the editor: it goes through the same procedure as the main one,
        // and is told apart by its handle.
        other->Create(nullptr, 0, DispatchWindowMessage, "Edit VST", nullptr, main.get(), false);
        video.Init(800, 600, 32, main->GetHandle(), false, false);
        input.reset(CreateInputDevice());
        hooks.video = &video;
        hooks.input = input.get();
        hooks.main = main.get();
        // Registered once the fields it hands out are filled in.
        SetWindowProcHooks(&hooks);
        // Drops the events that creating and sizing the windows queued, so a test does not start
        // with them.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The hooks object is a member of the fixture, so the procedure must let go of the pointer
        // before that member is destroyed.
        SetWindowProcHooks(nullptr);
        video.ReleaseAllSurfaces();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Members are destroyed in reverse order: the input and video objects go before the windows,
    // and the owned window goes before its owner.
    std::unique_ptr<GWindow> main, other;
    CountingVideo video;
    std::unique_ptr<GInput> input;
    FakeHooks hooks;
};

// Sets the id alone; the other fields keep their defaults until a test fills them.
WindowMessage Msg(WindowMsg id) {
    WindowMessage m;
    m.id = id;
    return m;
}

// Each row holds one message, the state it arrives in and all the effects expected of it, so an
// effect that should not happen is checked as well, as a zero, a -1 or an empty mouse position.
TEST_F(MainWindow, ProcedureByMessage) {
    struct Row {
        const char* name;
        WindowMessage msg;
        bool editing, vstOpen, onOther;
        intptr_t result;
        int askQuit, closeVst, endEntry, active, bounds, presents;
        float wheel;
        std::optional<std::pair<int, int>> mouse;
    };
    auto size = [](SizeKind k) { WindowMessage m = Msg(WindowMsg::Size); m.size = k; return m; };
    auto key = [](uint32_t vk) { WindowMessage m = Msg(WindowMsg::KeyDown); m.virtualKey = vk; return m; };
    auto mouse = [](WindowMsg id, int x, int y, bool l, bool r) {
        WindowMessage m = Msg(id); m.x = x; m.y = y; m.left = l; m.right = r; return m;
    };
    WindowMessage wheel = Msg(WindowMsg::MouseWheel);
    wheel.wheelSteps = -2.0f;
    // Close depends on the window: on the main one it asks to quit even with the editor open, on
    // the other it closes the editor. Escape depends on the editor being open: it then closes the
    // editor from either window, and otherwise asks to quit. Escape while editing does two things,
    // so its row has askQuit 1 and endEntry 1. Pressing a mouse button ends text entry, but
    // releasing one does not.
    const Row rows[] = {
        {"destroy", Msg(WindowMsg::Destroy), false, false, false, 0, 0, 0, 0, -1, 0, 0, 0, {}},
        {"move", Msg(WindowMsg::Move), false, false, false, 0, 0, 0, 0, -1, 1, 0, 0, {}},
        {"erase", Msg(WindowMsg::EraseBackground), false, false, false, 0, 0, 0, 0, -1, 1, 0, 0, {}},
        {"minimised", size(SizeKind::Minimised), false, false, false, 0, 0, 0, 0, 0, 1, 0, 0, {}},
        {"hidden", size(SizeKind::MaxHide), false, false, false, 0, 0, 0, 0, 0, 1, 0, 0, {}},
        {"restored", size(SizeKind::Restored), false, false, false, 0, 0, 0, 0, 1, 1, 0, 0, {}},
        {"maximised", size(SizeKind::Maximised), false, false, false, 0, 0, 0, 0, 1, 1, 0, 0, {}},
        {"close box", Msg(WindowMsg::Close), false, false, false, 0, 1, 0, 0, -1, 0, 0, 0, {}},
        {"close box, editor open", Msg(WindowMsg::Close), false, true, false, 0, 1, 0, 0, -1, 0, 0, 0, {}},
        {"editor's close box", Msg(WindowMsg::Close), false, true, true, 0, 0, 1, 0, -1, 0, 0, 0, {}},
        {"set cursor", Msg(WindowMsg::SetCursor), false, false, false, 1, 0, 0, 0, -1, 0, 0, 0, {}},
        {"esc", key(kVkEscape), false, false, false, 0, 1, 0, 0, -1, 0, 0, 0, {}},
        {"esc while editing", key(kVkEscape), true, false, false, 0, 1, 0, 1, -1, 0, 0, 0, {}},
        {"esc, editor open", key(kVkEscape), false, true, false, 0, 0, 1, 0, -1, 0, 0, 0, {}},
        {"esc in the editor window", key(kVkEscape), false, true, true, 0, 0, 1, 0, -1, 0, 0, 0, {}},
        {"other key", key(0), false, false, false, 0, 0, 0, 0, -1, 0, 0, 0, {}},
        {"sys key down", Msg(WindowMsg::SysKeyDown), false, false, false, 0, 0, 0, 0, -1, 0, 0, 0, {}},
        {"sys key up", Msg(WindowMsg::SysKeyUp), false, false, false, 0, 0, 0, 0, -1, 0, 0, 0, {}},
        {"left down", mouse(WindowMsg::LButtonDown, 10, 20, true, false), false, false, false, 1, 0, 0, 0, -1, 0, 0, 0, {{10, 20}}},
        {"left down editing", mouse(WindowMsg::LButtonDown, 10, 20, true, false), true, false, false, 1, 0, 0, 1, -1, 0, 0, 0, {{10, 20}}},
        {"right down editing", mouse(WindowMsg::RButtonDown, 30, 40, false, true), true, false, false, 1, 0, 0, 1, -1, 0, 0, 0, {{30, 40}}},
        {"move mouse", mouse(WindowMsg::MouseMove, 799, 599, false, false), false, false, false, 1, 0, 0, 0, -1, 0, 0, 0, {{799, 599}}},
        {"left up", mouse(WindowMsg::LButtonUp, 1, 2, false, false), true, false, false, 1, 0, 0, 0, -1, 0, 0, 0, {{1, 2}}},
        {"wheel", wheel, false, false, false, 1, 0, 0, 0, -1, 0, 0, -2.0f, {}},
        {"moving", Msg(WindowMsg::Moving), false, false, false, 0, 0, 0, 0, -1, 1, 1, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The fixture is shared by all the rows, so the counters start again for each; otherwise
        // one row's effects would be added to the next.
        hooks.askQuit = hooks.closeVst = hooks.endEntry = 0;
        hooks.active = -1;
        hooks.editing = r.editing;
        hooks.vstOpen = r.vstOpen;
        video.bounds = video.presents = 0;
        // No row uses (-7, -7), so finding it afterwards shows that the message left the mouse
        // alone.
        input->SetMouseState(-7, -7, false, false);
        input->SettleMouse();  // no tick between the rows
        // Taking the wheel also empties it, so steps from an earlier row are not counted in this
        // one.
        input->TakeWheel();
        WindowMessage m = r.msg;
        m.window = r.onOther ? other->GetHandle() : main->GetHandle();
        EXPECT_EQ(DispatchWindowMessage(m), r.result);
        EXPECT_EQ(hooks.askQuit, r.askQuit);
        EXPECT_EQ(hooks.closeVst, r.closeVst);
        EXPECT_EQ(hooks.endEntry, r.endEntry);
        EXPECT_EQ(hooks.active, r.active);
        EXPECT_EQ(video.bounds, r.bounds);
        EXPECT_EQ(video.presents, r.presents);
        EXPECT_FLOAT_EQ(input->TakeWheel(), r.wheel);
        if (r.mouse) {
            EXPECT_EQ(input->GetMouseX(), r.mouse->first);
            EXPECT_EQ(input->GetMouseY(), r.mouse->second);
            EXPECT_EQ(input->IsLeftButtonDown(), r.msg.left);
            EXPECT_EQ(input->IsRightButtonDown(), r.msg.right);
        } else {
            EXPECT_EQ(input->GetMouseX(), -7);
        }
    }
}

TEST_F(MainWindow, ActivationClearsRepeatsAndModifiers) {
    // A counter left at 5 must fall back to idle on activation, or a repeat begun before the
    // switch would carry on after it.
    input->SetRepeatCounter(3, 1, 2, 5);
    EXPECT_EQ(DispatchWindowMessage(Msg(WindowMsg::Activate)), 0);
    EXPECT_EQ(input->GetRepeatCounter(3, 1, 2), GInput::kIdle);
    EXPECT_EQ(hooks.clearModifiers, 1);
}

TEST_F(MainWindow, MouseIsScaledFromAStretchedWindow) {
    main->SetClientSize(1600, 1200);
    const WindowSize s = main->GetClientSize();
    // The scale follows from the client size, so the cases mean nothing unless the window really
    // got the size asked for.
    ASSERT_EQ(s.w, 1600);
    ASSERT_EQ(s.h, 1200);
    // The picture is 800 x 600 in a 1600 x 1200 window, so positions are halved and fractions
    // dropped: 1599 gives 799, and (3, 5) gives (1, 2). Positions outside the window are scaled
    // too, not clamped: (-4, -2) gives (-2, -1).
    const struct { int cx, cy, x, y; } cases[] = {
        {1599, 1199, 799, 599}, {0, 0, 0, 0}, {800, 600, 400, 300}, {1, 1, 0, 0}, {3, 5, 1, 2}, {-4, -2, -2, -1},
    };
    for (const auto& c : cases) {
        WindowMessage m = Msg(WindowMsg::MouseMove);
        m.window = main->GetHandle();
        m.x = c.cx;
        m.y = c.cy;
        DispatchWindowMessage(m);
        EXPECT_EQ(input->GetMouseX(), c.x) << c.cx;
        EXPECT_EQ(input->GetMouseY(), c.y) << c.cy;
    }
}

TEST_F(MainWindow, TextEntryTakesAtMost24Characters) {
    hooks.editing = true;
    auto type = [&](uint32_t c) {
        WindowMessage m = Msg(WindowMsg::Char);
        m.character = c;
        DispatchWindowMessage(m);
    };
    type(8);  // backspace on an empty text
    EXPECT_STREQ(hooks.text, "");
    // Types 'a' to 'y'; the text is full after 'x', so the 25th character is dropped.
    for (int i = 0; i < 25; ++i) type('a' + i);
    EXPECT_EQ(std::strlen(hooks.text), 24u);
    EXPECT_EQ(std::string(hooks.text), "abcdefghijklmnopqrstuvwx");
    // Backspace takes off the 'x', which makes room for exactly one more character.
    type(8);
    type(0xE9);  // Latin-1 kept
    EXPECT_EQ(std::string(hooks.text), "abcdefghijklmnopqrstuvw\xE9");
    EXPECT_EQ(hooks.endEntry, 0);
    // Enter and Escape as characters each ask for the end of text entry, and neither is added to
    // the text.
    type(13);
    type(27);
    EXPECT_EQ(hooks.endEntry, 2);
    hooks.editing = false;
    type('z');  // no field edited: nothing
    EXPECT_EQ(std::strlen(hooks.text), 24u);
}

TEST_F(MainWindow, WindowOperations) {
    main->SetText("caption");
    EXPECT_STREQ(main->GetText(), "caption");
    EXPECT_EQ(main->GetHandle(), main->GetWindowHandle());
    // A created window stays hidden until it is shown.
    EXPECT_FALSE(main->IsVisible());
    main->Show(true);
    EXPECT_TRUE(main->IsVisible());
    main->SetClientSize(640, 480);
    EXPECT_EQ(main->GetClientSize().w, 640);
    EXPECT_EQ(main->GetClientSize().h, 480);
    // A handle leads back to its window object, and a null handle gives null instead of failing.
    EXPECT_EQ(GWindow::FromHandle(main->GetHandle()), main.get());
    EXPECT_EQ(other->Owner(), main.get());
    EXPECT_EQ(GWindow::FromHandle(nullptr), nullptr);
    // Messages without a window object go to the shared procedure.
    hooks.askQuit = 0;
    EXPECT_EQ(DispatchMessageToWindow(Msg(WindowMsg::Close)), 0);
    EXPECT_EQ(hooks.askQuit, 1);
}

// SDL copies the event into its queue, so the caller may change and reuse its own afterwards. The
// cast is there because SDL_PushEvent takes a pointer to non-const.
void Push(const SDL_Event& ev) { SDL_PushEvent(const_cast<SDL_Event*>(&ev)); }

// Nine events are pushed and twelve messages expected: the motion also gives a SetCursor, Escape
// also gives a Char, and the typed text gives one Char for each character kept.
TEST_F(MainWindow, WindowEventsBecomeMessages) {
    const uint32_t id = main->GetHandle()->Id();
    // Typed text is delivered while a field is edited.
    hooks.editing = true;
    WindowMessage m;
    // Empties the queue first, so that what is read later was queued after this point.
    while (PeekWindowMessage(&m)) {}
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = id;
    ev.motion.x = 100;
    ev.motion.y = 50;
    ev.motion.state = SDL_BUTTON_LMASK;
    Push(ev);
    ev = {};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.windowID = id;
    ev.button.button = SDL_BUTTON_RIGHT;
    ev.button.x = 3;
    ev.button.y = 4;
    Push(ev);
    ev = {};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.windowID = id;
    ev.wheel.y = 1;
    ev.wheel.preciseY = 1.0f;
    Push(ev);
    ev = {};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = id;
    ev.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    Push(ev);
    // Type and window id are kept from the Escape event. Alt being held makes this a SysKeyDown,
    // with no Char after it.
    ev.key.keysym.scancode = SDL_SCANCODE_F4;
    ev.key.keysym.mod = KMOD_LALT;
    Push(ev);
    ev = {};
    ev.type = SDL_TEXTINPUT;
    ev.text.windowID = id;
    // The literal is split before the "a" because a hex escape takes in all the hex digits that
    // follow, and "a" is one of them.
    std::strcpy(ev.text.text, "\xC3\xA9\xE2\x82\xAC" "a");  // e acute, euro sign, a
    Push(ev);
    ev = {};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = id;
    ev.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Push(ev);
    ev.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(ev);
    ev.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(ev);

    std::vector<WindowMessage> got;
    while (PeekWindowMessage(&m)) got.push_back(m);
    // The window system's own events (shown, exposed...) may come first.
    std::vector<WindowMessage> mine;
    bool started = false;
    for (const WindowMessage& g : got) {
        // The motion is pushed first and yields SetCursor ahead of MouseMove, so the first
        // SetCursor marks where the test's own messages begin.
        if (g.id == WindowMsg::SetCursor) started = true;
        if (started) mine.push_back(g);
    }
    const WindowMsg want[] = {WindowMsg::SetCursor, WindowMsg::MouseMove, WindowMsg::RButtonDown,
                              WindowMsg::MouseWheel, WindowMsg::KeyDown, WindowMsg::Char,
                              WindowMsg::SysKeyDown, WindowMsg::Char, WindowMsg::Char,
                              WindowMsg::Size, WindowMsg::Activate, WindowMsg::Close};
    // Stops here on a wrong count, since the checks below use fixed indexes.
    ASSERT_EQ(mine.size(), std::size(want));
    for (size_t i = 0; i < mine.size(); ++i) {
        EXPECT_EQ(mine[i].id, want[i]) << i;
        EXPECT_EQ(mine[i].window, main->GetHandle()) << i;
    }
    EXPECT_EQ(mine[1].x, 100);
    EXPECT_TRUE(mine[1].left);
    EXPECT_TRUE(mine[2].right);
    EXPECT_TRUE(mine[2].left);  // still held from the motion
    EXPECT_FLOAT_EQ(mine[3].wheelSteps, 1.0f);
    EXPECT_EQ(mine[4].virtualKey, kVkEscape);
    EXPECT_EQ(mine[5].character, 27u);
    // The two bytes C3 A9 arrive as the single character E9. The euro sign has no place in Latin-1
    // and is dropped, so 'a' comes next.
    EXPECT_EQ(mine[7].character, 0xE9u);
    EXPECT_EQ(mine[8].character, uint32_t('a'));
    EXPECT_EQ(mine[9].size, SizeKind::Minimised);
    // Losing the focus is also an Activate message, with active false.
    EXPECT_FALSE(mine[10].active);
}

}  // namespace
