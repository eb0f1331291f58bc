/*
 * Drives windows and screens through a fake backend and checks which actions fire, in what order
 * and with what item. Events come in two ways: some tests hand them to a given window, others pass
 * a system event to DispatchGlEvent, which picks the window by its id. Actions bound by name land
 * in runner.fired in firing order, and runner.hooks lets a test run code in the middle of a
 * dispatch. Presses, releases and modal screens each follow a routing rule of their own, so one
 * click can reach no screen, one screen or several.
 */
#include "toolkit/rig/ToolkitRig.h"

namespace tk::rig {
namespace {

using DispatchTest = ToolkitTest;

TEST_F(DispatchTest, ANewWindowIsHiddenAtTheOriginWithAHundredSquareClient) {
    GUIWindow* w = CreateGUIWindow(backend, "Main", nullptr);
    ASSERT_NE(w, nullptr);
    windows.push_back(w);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(backend.lastNative->pos.x, 0);
    EXPECT_EQ(backend.lastNative->size.x, 100);
    EXPECT_EQ(backend.lastNative->size.y, 100);
    // Creation also enters the window under its native id, the key by which system events find it.
    EXPECT_EQ(FindGUIWindow(backend.lastNative->Id()), w);
    // A new window already asks for a redraw, so tests that look for a fresh mark must call
    // ClearRedraw first.
    EXPECT_TRUE(w->NeedsRedraw());
}

TEST_F(DispatchTest, AWindowThatCannotDrawIsNotMade) {
    backend.failRenderer = true;
    EXPECT_EQ(CreateGUIWindow(backend, "Main", nullptr), nullptr);
    // nextId - 1 is the id handed out last, so a window whose renderer failed must leave no entry
    // behind in the lookup.
    EXPECT_EQ(FindGUIWindow(backend.nextId - 1), nullptr);
}

TEST_F(DispatchTest, CloseFiresItsActionAndTheWindowStays) {
    GUIWindow* w = MakeWindow("Main");
    // With no action bound the close event fires nothing, and it may come with null data.
    w->DispatchEvent(kEventClose, nullptr);
    EXPECT_TRUE(runner.fired.empty());
    w->SetEventAction(kEventClose, "OnClose");
    plat::GlEvent e;
    e.kind = plat::GlEventKind::Close;
    e.windowId = backend.lastNative->Id();
    EXPECT_TRUE(DispatchGlEvent(e));
    ASSERT_EQ(runner.Names(), std::vector<std::string>{"OnClose"});
    // A close action runs without an item, unlike key and resize actions, so its handler has no
    // fields to read.
    EXPECT_FALSE(runner.fired[0].hadItem);
    // Close only reports the request. The window stays created until something destroys it.
    EXPECT_TRUE(w->IsCreated());
}

TEST_F(DispatchTest, KeysSetTheirStateAndFireWithTheirName) {
    GUIWindow* w = MakeWindow("Main");
    w->SetEventAction(kEventKeyDown, "Down");
    w->SetEventAction(kEventKeyUp, "Up");
    Key(w, kEventKeyDown, kKeyF1);
    EXPECT_TRUE(w->IsKeyDown(kKeyF1));
    Key(w, kEventKeyUp, kKeyF1);
    EXPECT_FALSE(w->IsKeyDown(kKeyF1));
    // A key with no code still fires the action, with an empty "Key" text, but must mark no key as
    // down. The loop below proves that by finding each key up.
    Key(w, kEventKeyDown, kKeyNone);
    ASSERT_EQ(runner.fired.size(), 3u);
    const GUIEventItem& down = runner.fired[0].item;
    EXPECT_EQ(*down.GetString("Type"), "GUIItem");
    EXPECT_EQ(*down.GetString("SubType"), "Window");
    EXPECT_EQ(*down.GetString("Name"), "Main");
    EXPECT_EQ(*down.GetString("Action"), "KeyDown");
    EXPECT_EQ(*down.GetString("Key"), "F1");
    EXPECT_EQ(*runner.fired[1].item.GetString("Action"), "KeyUp");
    EXPECT_EQ(*runner.fired[2].item.GetString("Key"), "");
    for (int32_t k = 0; k < kKeyCodeCount; ++k) EXPECT_FALSE(w->IsKeyDown(k));
    // 83 is one past the last key code (Z is 82), and asking for it must answer false.
    EXPECT_FALSE(w->IsKeyDown(83));
}

TEST_F(DispatchTest, ResizeReportsTheClientSize) {
    GUIWindow* w = MakeWindow("Main", 320, 200);
    w->SetEventAction(kEventResized, "OnSize");
    plat::GlEvent e;
    e.kind = plat::GlEventKind::Resized;
    e.windowId = backend.lastNative->Id();
    // Cleared first, so that the mark checked below can only come from the resize.
    w->ClearRedraw();
    DispatchGlEvent(e);
    EXPECT_TRUE(w->NeedsRedraw());
    ASSERT_EQ(runner.fired.size(), 1u);
    // The test puts no size into the event, so 320 and 200 come from the window's own client area.
    EXPECT_EQ(*runner.fired[0].item.GetNumber("Width"), 320);
    EXPECT_EQ(*runner.fired[0].item.GetNumber("Height"), 200);
    EXPECT_EQ(*runner.fired[0].item.GetString("Action"), "Resize");
}

TEST_F(DispatchTest, PressesGoToTheTopmostVisibleScreenUnderThePoint) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* low = AddScreen(w, "low", {0, 0, 200, 200});
    // Added later, so it lies above "low" and covers 50 to 150 on both axes. The point 60,60 is in
    // both screens and goes to "high"; 10,10 is only in "low"; 300,300 is in neither and fires
    // nothing. Once "high" is hidden, 60,60 falls through to "low".
    GUIScreen* high = AddScreen(w, "high", {50, 50, 100, 100});
    BindAction(*low, "LButtonDown", "LowDown");
    BindAction(*high, "LButtonDown", "HighDown");
    Send(w, kEventLButtonDown, 60, 60);
    Send(w, kEventLButtonDown, 10, 10);
    Send(w, kEventLButtonDown, 300, 300);
    high->SetVisible(false, false);
    Send(w, kEventLButtonDown, 60, 60);
    EXPECT_EQ(runner.Names(), (std::vector<std::string>{"HighDown", "LowDown", "LowDown"}));
    // Positions are relative to the screen that gets the event: 60 - 50 = 10.
    EXPECT_EQ(*runner.fired[0].item.GetNumber("MouseScrX"), 10);
    EXPECT_EQ(*runner.fired[0].item.GetString("SubType"), "Screen");
}

TEST_F(DispatchTest, AModalScreenTakesEveryEventAndIsCentred) {
    GUIWindow* w = MakeWindow("Main", 640, 480);
    GUIScreen* back = AddScreen(w, "back", {0, 0, 640, 480});
    GUIScreen* dlg = CreateGUIScreen("dlg");
    SetVec(*dlg, "Size", 590, 100);
    BindAction(*back, "LButtonDown", "BackDown");
    BindAction(*back, "LButtonUp", "BackUp");
    BindAction(*dlg, "LButtonUp", "DlgUp");
    ASSERT_TRUE(w->AddScreen(dlg, true));
    // The modal screen is centred in the client area: (640 - 590) / 2 = 25 and (480 - 100) / 2 =
    // 190.
    EXPECT_EQ(dlg->Current().x, 25);
    EXPECT_EQ(dlg->Current().y, 190);
    // The flag reads 0 while the modal screen is up and turns to 1 when it is removed.
    EXPECT_EQ(*w->GetModalDoneFlag(), 0);

    GUIScreen* second = CreateGUIScreen("second");
    // Only one modal screen can be up at a time. The refused one is not counted, and the caller
    // still holds its reference and has to release it.
    EXPECT_FALSE(w->AddScreen(second, true));
    EXPECT_EQ(w->GetNumScreens(), 2);
    ReleaseGUIObject(second);

    // The point 5,5 lies outside the dialog but inside "back". The press is swallowed, because the
    // dialog has no press action and "back" is cut off; the release reaches the dialog although
    // the point misses it.
    Send(w, kEventLButtonDown, 5, 5);
    Send(w, kEventLButtonUp, 5, 5);
    EXPECT_EQ(runner.Names(), std::vector<std::string>{"DlgUp"});

    EXPECT_TRUE(w->RemoveScreen(dlg));
    EXPECT_EQ(*w->GetModalDoneFlag(), 1);
    // RemoveScreen leaves the caller with a reference to drop.
    ReleaseGUIObject(dlg);
    Send(w, kEventLButtonUp, 5, 5);
    EXPECT_EQ(runner.Names(), (std::vector<std::string>{"DlgUp", "BackUp"}));
}

TEST_F(DispatchTest, ALargeModalScreenSitsAtTheOrigin) {
    GUIWindow* w = MakeWindow("Main", 200, 100);
    GUIScreen* dlg = CreateGUIScreen("dlg");
    // A modal screen's own position is not used. Centring would give (200 - 300) / 2 = -50 and
    // (100 - 300) / 2 = -100, and negative results are raised to 0 so that the top left corner
    // stays in view.
    SetVec(*dlg, "Pos", 40, 40);
    SetVec(*dlg, "Size", 300, 300);
    ASSERT_TRUE(w->AddScreen(dlg, true));
    EXPECT_EQ(dlg->Current().x, 0);
    EXPECT_EQ(dlg->Current().y, 0);
}

TEST_F(DispatchTest, ReleasesGoToEveryVisibleScreen) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* a = AddScreen(w, "a", {0, 0, 100, 100});
    GUIScreen* b = AddScreen(w, "b", {300, 300, 100, 100});
    GUIScreen* hidden = AddScreen(w, "hidden", {0, 0, 10, 10});
    hidden->SetVisible(false, false);
    BindAction(*a, "LButtonUp", "A");
    BindAction(*b, "LButtonUp", "B");
    BindAction(*hidden, "LButtonUp", "Hidden");
    // Releases are not tested against the rectangle, so "a" hears of one that lies outside it.
    // Each screen gets the point in its own coordinates: 350 - 0 for "a" and 350 - 300 = 50 for
    // "b". Hidden screens are left out.
    Send(w, kEventLButtonUp, 350, 350);
    EXPECT_EQ(runner.Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(*runner.fired[0].item.GetNumber("MouseScrX"), 350);
    EXPECT_EQ(*runner.fired[1].item.GetNumber("MouseScrX"), 50);
}

TEST_F(DispatchTest, ShowingAScreenBringsItToFrontAfterTheEventAndHidesWhatLiesInside) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* big = AddScreen(w, "big", {0, 0, 400, 400});
    GUIScreen* inside = AddScreen(w, "inside", {10, 10, 100, 100});
    GUIScreen* partly = AddScreen(w, "partly", {350, 350, 100, 100});
    BindAction(*inside, "LButtonDown", "Show");
    std::vector<std::string> orderDuringAction;
    bool insideVisibleDuringAction = false;
    // Runs while the press is still being dispatched. It records that the order and the visibility
    // of "inside" have not changed yet, since both changes wait until the event is over.
    runner.hooks["Show"] = [&](GUIEventItem*) {
        big->SetVisible(true, true);
        insideVisibleDuringAction = inside->IsVisible();
        orderDuringAction.push_back(w->GetScreen(0)->GetName());
    };
    Send(w, kEventLButtonDown, 20, 20);
    EXPECT_TRUE(insideVisibleDuringAction);
    EXPECT_EQ(orderDuringAction, std::vector<std::string>{"big"});
    // The last index is the front, so "big" has moved from 0 to 2.
    EXPECT_EQ(w->GetScreen(2), big);
    // "inside" spans 10 to 110 and fits wholly within 0 to 400, so it is hidden. "partly" reaches
    // 450 and stays visible.
    EXPECT_FALSE(inside->IsVisible());
    EXPECT_TRUE(partly->IsVisible());
}

TEST_F(DispatchTest, ScreensInAnotherWindowAreRefusedAndRemovalOfStrangersFails) {
    GUIWindow* w1 = MakeWindow("One");
    GUIWindow* w2 = MakeWindow("Two");
    GUIScreen* s = AddScreen(w1, "s", {0, 0, 10, 10});
    EXPECT_FALSE(w2->AddScreen(s, false));
    EXPECT_EQ(w2->GetNumScreens(), 0);
    // Adding a screen again to the window that holds it succeeds but makes no second entry.
    EXPECT_TRUE(w1->AddScreen(s, false));
    EXPECT_EQ(w1->GetNumScreens(), 1);
    w2->ClearRedraw();
    EXPECT_FALSE(w2->RemoveScreen(s));
    EXPECT_FALSE(w2->NeedsRedraw());
    // Removing null counts as success, while removing another window's screen fails and leaves the
    // redraw mark alone.
    EXPECT_TRUE(w2->RemoveScreen(nullptr));
    EXPECT_EQ(w1->FindScreen("s"), s);
    EXPECT_EQ(w1->GetScreen(-1), nullptr);
    EXPECT_EQ(w1->GetScreen(1), nullptr);
}

TEST_F(DispatchTest, AnActionThatDestroysItsWindowEndsTheDispatchSafely) {
    // Made directly and kept out of the fixture's windows list, because the hook deletes it during
    // the test.
    GUIWindow* w = CreateGUIWindow(backend, "Main", nullptr);
    GUIScreen* s = AddScreen(w, "s", {0, 0, 100, 100});
    GUIScreen* t = AddScreen(w, "t", {0, 0, 100, 100});
    BindAction(*s, "LButtonUp", "Kill");
    BindAction(*t, "LButtonUp", "Later");
    runner.hooks["Kill"] = [&](GUIEventItem*) { DeleteGUIWindow(w); };
    Send(w, kEventLButtonUp, 5, 5);
    // The release is meant for both screens. "Kill" destroys the window first and "Later" still
    // fires, so the dispatch must not depend on the window or its screen list living on after an
    // action.
    EXPECT_EQ(runner.Names(), (std::vector<std::string>{"Kill", "Later"}));
}

TEST_F(DispatchTest, SystemEventsReachTheirWindowWithSignedPositionsAndCapture) {
    GUIWindow* w = MakeWindow("Main");
    GUIScreen* s = AddScreen(w, "s", {0, 0, 100, 100});
    BindAction(*s, "LButtonDown", "Down");
    BindAction(*s, "MouseMove", "Move");
    FakeNativeWindow* native = backend.lastNative;
    plat::GlEvent e;
    e.windowId = native->Id();
    e.kind = plat::GlEventKind::MouseDown;
    e.button = plat::kGlButtonLeft;
    e.x = 10;
    e.y = 10;
    DispatchGlEvent(e);
    // The press captured the mouse, so moves outside the window still arrive. The position must
    // stay signed: -20 is expected, not a large unsigned value. The release then ends the capture,
    // which gives the pair true, false.
    e.kind = plat::GlEventKind::MouseMove;
    e.x = -20;
    DispatchGlEvent(e);
    e.kind = plat::GlEventKind::MouseUp;
    DispatchGlEvent(e);
    EXPECT_EQ(native->captures, (std::vector<bool>{true, false}));
    ASSERT_EQ(runner.fired.size(), 2u);
    EXPECT_EQ(*runner.fired[1].item.GetNumber("MouseScrX"), -20);
    // No window has this id, so the event is reported as not handled.
    e.windowId = 4242;
    EXPECT_FALSE(DispatchGlEvent(e));
}

TEST_F(DispatchTest, TheManagerListsWindowsAndForgetsDestroyedOnes) {
    GUIManager manager(std::make_unique<FakeBackend>());
    GUIWindow* a = MakeWindow("A");
    GUIWindow* b = MakeWindow("B");
    manager.AddWindow(a);
    manager.AddWindow(b);
    // Adding a window twice keeps one entry, and removing it twice below does no harm either.
    manager.AddWindow(a);
    EXPECT_EQ(manager.GetNumWindows(), 2);
    EXPECT_EQ(manager.FindWindow("B"), b);
    EXPECT_EQ(manager.GetWindow(0), a);
    EXPECT_EQ(manager.GetWindow(2), nullptr);
    EXPECT_EQ(a->GetManager(), &manager);
    manager.RemoveWindow(a);
    manager.RemoveWindow(a);
    EXPECT_EQ(manager.GetNumWindows(), 1);
    // Destroying a window takes it off the manager's list, so no pointer to it is left there.
    b->Destroy();
    EXPECT_EQ(manager.GetNumWindows(), 0);
}

}  // namespace
}  // namespace tk::rig
