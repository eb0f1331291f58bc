// Mouse and keys through the running program's window events, as a user's
// come: a click held for one frame and one whose press and release both fall
// between two frames reach every list row and button; every one of a quick
// series of clicks on a stepper counts; Right Ctrl plays the song, also as
// X's test input sends it; Ctrl, Shift or Alt let go while the clearing
// dialog is open counts as let go once it is closed; an envelope point
// follows a drag that passes back over its old square.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/InfoChanLayout.h"
#include "layouts/OpLeftLayout.h"
#include "layouts/ZapLayout.h"
#include "tests/screens/program/ProgramRig.h"

namespace {

using rivtest::TempDir;

// What the frame hook does, by frame number.
int g_frame = 0;
std::vector<std::pair<int, std::function<void()>>> g_steps;

void At(int frame, std::function<void()> step) { g_steps.emplace_back(frame, std::move(step)); }

// Runs step every frame from first to last until it answers true.
void EachFrame(int first, int last, std::function<bool()> step) {
    auto done = std::make_shared<bool>(false);
    for (int f = first; f <= last; ++f)
        At(f, [done, step] {
            if (!*done) *done = step();
        });
}

void RunSteps() {
    ++g_frame;
    for (const auto& s : g_steps)
        if (s.first == g_frame) s.second();
}

// Runs the program through the steps, then finds each wanted report line.
void RunAndExpect(const TempDir& dir, int lastFrame, const std::vector<std::string>& lines) {
    At(lastFrame, [] { m_pMain->quit = 1; });
    const rivtest::ChildResult r = rivtest::RunProgramIn(dir, RunSteps);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const std::string& line : lines)
        EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << "want \"" << line << "\" in\n" << r.err;
}

// A start folder of the program's, the report lines wanted, and the frame
// the next steps start at.
class Clicks : public ::testing::Test {
protected:
    void SetUp() override {
        rivtest::LayOut(dir.path(), rivtest::kAll);
        g_steps.clear();
    }
    void Run() { RunAndExpect(dir, frame, want); }

    TempDir dir;
    std::vector<std::string> want;
    int frame = 5;
};

void Push(SDL_Event ev) {
    if (SDL_PushEvent(&ev) != 1) std::fprintf(stderr, "event not queued: %s\n", SDL_GetError());
}

// The main window's events (window id 0 is the main window).
void Button(int x, int y, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = x;
    ev.button.y = y;
    Push(ev);
}

void MoveHeld(int x, int y) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.state = SDL_BUTTON_LMASK;
    ev.motion.x = x;
    ev.motion.y = y;
    Push(ev);
}

void Report(const std::string& what, long value) { std::fprintf(stderr, "%s: %ld\n", what.c_str(), value); }

enum class ClickKind { OneFrame, BetweenFrames };

// A press and a release a few milliseconds apart.
void PushClick(std::pair<int, int> at) {
    Button(at.first, at.second, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    Button(at.first, at.second, false);
}

using Where = std::function<std::pair<int, int>()>;

// A click starting at frame: held through one frame, or pressed and released
// a few milliseconds apart before the next frame. Where is asked at the press.
void ClickAt(int frame, ClickKind kind, const Where& where) {
    if (kind == ClickKind::OneFrame) {
        auto pressedAt = std::make_shared<std::pair<int, int>>();
        At(frame, [=] {
            *pressedAt = where();
            Button(pressedAt->first, pressedAt->second, true);
        });
        At(frame + 1, [=] { Button(pressedAt->first, pressedAt->second, false); });
        return;
    }
    At(frame, [=] { PushClick(where()); });
}

Where Fixed(int x, int y) {
    return [=] { return std::make_pair(x, y); };
}

// The centre of a region of a layout.
Where CentreOf(const ScreenLayout& layout, const LayoutRegion& r) {
    return Fixed(layout.originX + r.x + r.w / 2, layout.originY + r.y + r.h / 2);
}

// Instrument list rows are 15 pixels apart from y 4, the sample rows from
// y 130; the list areas start at x 550.
constexpr int kListX = 600;
int ListRowY(int row) { return 4 + 15 * row + 7; }
int SampleRowY(int row) { return 130 + 15 * row + 7; }

// The disk-op row listing name (rows are 14 pixels apart from y 7).
Where DiskOpRow(const char* name) {
    return [=] {
        const DiskOpBrowser& b = DiskOp();
        int row = -1;
        for (size_t r = 0; r < b.EntryCount(); ++r)
            if (b.Entry(r)->name == name) row = int(r - b.position);
        return std::make_pair(300, 7 + 14 * row + 5);
    };
}

constexpr int kOrderLength = 8;

// The pattern editor with the panels, as at start-up.
void ShowTheEditor() {
    for (ScreenId id : {ScreenId::DiskOp, ScreenId::SynthList, ScreenId::MultiFx, ScreenId::About})
        if (m_pScreenManager->IsVisible(id)) m_pScreenManager->ToggleScreen(id);
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST_F(Clicks, AShortClickReachesEveryListRowAndButton) {
    struct Case {
        const char* name;
        std::function<void()> setUp;  // two frames before the click
        Where where;
        std::function<long()> result;  // four frames after it
        long want;
    };
    mkdir(dir.file("browse").c_str(), 0755);
    mkdir(dir.file("browse/inner").c_str(), 0755);
    const LayoutRegion& bar = RegionAt(kInfoChanLayout, InfoChanRegion::OrderScroll);
    const std::vector<Case> cases = {
        {"instrument row 3", [] { m_pMain->SelectInstrInBlock(1); }, Fixed(kListX, ListRowY(2)),
         [] { return long(m_pMain->GetCurInstrument()); }, 3},
        {"sample row 2", [] { m_pMain->SetCurSample(0); }, Fixed(kListX, SampleRowY(2)),
         [] { return long(m_pMain->GetCurSample()); }, 2},
        {"song synth row 4",
         [] {
             m_pScreenManager->OpenScreen(ScreenId::SynthList);
             m_pMain->SelectSynthInBlock(1);
         },
         Fixed(kListX, ListRowY(3)), [] { return long(m_pMain->GetCurSynth()); }, 4},
        {"effect slot row 5",
         [] {
             m_pScreenManager->OpenScreen(ScreenId::MultiFx);
             m_pMain->SelectEffectInBlock(1);
         },
         Fixed(kListX, ListRowY(4)), [] { return long(m_pMain->GetCurEffect()); }, 4},
        {"disk-op folder row",
         [browse = dir.file("browse")] {
             m_pScreenManager->OpenScreen(ScreenId::DiskOp);
             DiskOp().EnterFolder(browse);
         },
         DiskOpRow("inner"), [] { return long(EndsWith(DiskOp().listedFolder, "inner")); }, 1},
        {"order list bar bottom",
         [] {
             m_pSndPlayer->SetPatternPosLength(kOrderLength);
             m_pMain->SetSongPosition(0);
         },
         Fixed(kInfoChanLayout.originX + bar.x + bar.w / 2, kInfoChanLayout.originY + bar.y + bar.h),
         [] { return long(m_pMain->GetCurOrderIndex()); }, kOrderLength - 1},
        {"BPM +", [] { m_pSndPlayer->SetBpm(125); },
         CentreOf(kInfoChanLayout, RegionAt(kInfoChanLayout, InfoChanRegion::BpmUp)),
         [] { return long(m_pSndPlayer->GetBpm()); }, 126},
        {"About button", [] {}, CentreOf(kOpLeftLayout, RegionAt(kOpLeftLayout, OpLeftRegion::About)),
         [] { return long(m_pScreenManager->IsVisible(ScreenId::About)); }, 1},
    };
    const std::pair<ClickKind, const char*> kinds[] = {{ClickKind::OneFrame, "held one frame"},
                                                       {ClickKind::BetweenFrames, "between two frames"}};
    for (const Case& c : cases) {
        for (const auto& kind : kinds) {
            At(frame, ShowTheEditor);
            At(frame + 1, c.setUp);
            ClickAt(frame + 3, kind.first, c.where);
            const std::string name = std::string(c.name) + ", " + kind.second;
            want.push_back(name + ": " + std::to_string(c.want));
            At(frame + 7, [name, result = c.result] { Report(name, result()); });
            frame += 10;
        }
    }
    Run();
}

// Quick clicks: count of them pushed one per frame from frame on, or all
// between two frames (a frame that took long).
void QuickClicksAt(int frame, int count, bool betweenTwoFrames, const Where& where) {
    if (!betweenTwoFrames) {
        for (int i = 0; i < count; ++i) ClickAt(frame + i, ClickKind::BetweenFrames, where);
        return;
    }
    At(frame, [=] {
        const auto p = where();
        for (int i = 0; i < count; ++i) PushClick(p);
    });
}

TEST_F(Clicks, EveryQuickClickOfAStepperCounts) {
    struct Case {
        const char* name;
        std::function<void()> setUp;  // two frames before the clicks
        Where where;
        std::function<long()> result;  // once every click can have been read
        long want;
    };
    constexpr int kClicks = 12;
    auto channels = [] { return long(m_pSndPlayer->GetSong()->GetNumChannels()); };
    auto setChannels = [](int n) { return [n] { m_pSndPlayer->GetSong()->SetNumChannels(n); }; };
    const Where removeChannels = CentreOf(kOpLeftLayout, RegionAt(kOpLeftLayout, OpLeftRegion::RemoveChannels));
    const Where addChannels = CentreOf(kOpLeftLayout, RegionAt(kOpLeftLayout, OpLeftRegion::AddChannels));
    const std::vector<Case> cases = {
        {"-Ch", setChannels(kSongMaxChannels), removeChannels, channels, kSongMaxChannels - 2 * kClicks},
        {"+Ch", setChannels(10), addChannels, channels, 10 + 2 * kClicks},
        {"BPM +", [] { m_pSndPlayer->SetBpm(125); },
         CentreOf(kInfoChanLayout, RegionAt(kInfoChanLayout, InfoChanRegion::BpmUp)),
         [] { return long(m_pSndPlayer->GetBpm()); }, 125 + kClicks},
    };
    const std::pair<bool, const char*> paces[] = {{false, "a click a frame"}, {true, "all between two frames"}};
    for (const Case& c : cases) {
        for (const auto& pace : paces) {
            At(frame, ShowTheEditor);
            At(frame + 1, c.setUp);
            QuickClicksAt(frame + 3, kClicks, pace.first, c.where);
            const std::string name = std::string(c.name) + ", " + std::to_string(kClicks) + " clicks, " + pace.second;
            want.push_back(name + ": " + std::to_string(c.want));
            // Each click is read as a press on one tick and a release on the next.
            const int done = frame + 3 + 3 * kClicks + 4;
            At(done, [name, result = c.result] { Report(name, result()); });
            frame = done + 2;
        }
    }
    Run();
}

TEST_F(Clicks, RightCtrlPlaysTheSong) {
    struct Case {
        const char* name;
        std::vector<std::pair<SDL_Scancode, bool>> keys;
    };
    const Case cases[] = {
        {"Right Ctrl", {{SDL_SCANCODE_RCTRL, true}, {SDL_SCANCODE_RCTRL, false}}},
        // X's test input (xdotool) presses the left Control first for a right one.
        {"Right Ctrl after the left one",
         {{SDL_SCANCODE_LCTRL, true}, {SDL_SCANCODE_RCTRL, true}, {SDL_SCANCODE_LCTRL, false},
          {SDL_SCANCODE_RCTRL, false}}},
    };
    // The engine takes play and stop at its own tick, which a loaded machine
    // may hold back for many frames: each state is waited for, within bounds.
    // A case starts on the frame after the last one played, and the program
    // ends after the last case (frames waited out in full would outlast the
    // child's time limit on a loaded machine under a sanitizer).
    constexpr int kWaitFrames = 300;
    struct Progress {
        size_t at = 0;        // the case under way
        int waited = 0;       // its frames until now
        bool pushed = false;  // its keys went in
    };
    auto progress = std::make_shared<Progress>();
    const std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const Case& c : all) {
        want.push_back(std::string(c.name) + " before: 0");
        want.push_back(std::string(c.name) + " plays: 1");
    }
    const int frames = int(all.size()) * (2 * kWaitFrames + 1);
    EachFrame(frame, frame + frames, [progress, all] {
        Progress& p = *progress;
        const Case& c = all[p.at];
        const std::string name = c.name;
        const auto next = [&p, &all] {
            p = Progress{p.at + 1};
            if (p.at < all.size()) return false;
            m_pMain->quit = 1;
            return true;
        };
        if (p.waited++ == 0) {
            m_pSndPlayer->PostStop(0, 1);
            return false;
        }
        if (!p.pushed) {
            if (!m_pSndPlayer->IsPlaying() && p.waited <= kWaitFrames) {
                Report(name + " before", 0);
                for (const auto& k : c.keys) rivtest::PushKey(k.first, k.second);
                p.pushed = true;
            }
        } else if (m_pSndPlayer->IsPlaying()) {
            Report(name + " plays", 1);
            return next();
        }
        if (p.waited < 2 * kWaitFrames) return false;
        Report(name + " plays", 0);
        return next();
    });
    frame += frames + 1;
    Run();
}

void PressAndLetGo(SDL_Scancode key) {
    rivtest::PushKey(key, true);
    rivtest::PushKey(key, false);
}

TEST_F(Clicks, AModifierLetGoInTheClearingDialogIsLetGo) {
    // With Rec on, the clearing dialog opens with a modifier held, the
    // modifier goes up while it is open and Cancel is clicked: then Space
    // toggles Rec and z opens no dialog.
    struct Case {
        const char* name;
        SDL_Scancode modifier;
        bool byKey;       // Ctrl+Z opens the dialog, else the Zap button
        int letGoAfterMs; // after the dialog opened
    };
    const Case cases[] = {
        {"Ctrl+Z at once", SDL_SCANCODE_LCTRL, true, 0},
        {"Ctrl let go 0.4 s after Z", SDL_SCANCODE_LCTRL, true, 400},
        {"Shift held over the Zap button", SDL_SCANCODE_LSHIFT, false, 0},
        {"Alt held over the Zap button", SDL_SCANCODE_LALT, false, 0},
    };
    const Where zap = CentreOf(kOpLeftLayout, RegionAt(kOpLeftLayout, OpLeftRegion::Zap));
    const Where cancel = CentreOf(kZapLayout, RegionAt(kZapLayout, ZapRegion::Cancel));
    auto dialogShown = [] { return long(m_pScreenManager->IsVisible(ScreenId::Dialog)); };
    auto rec = [] { return long(m_pMain->IsEditMode()); };
    for (const Case& c : cases) {
        const std::string name = c.name;
        At(frame, ShowTheEditor);
        At(frame + 1, [] {
            if (!m_pMain->IsEditMode()) m_pMain->ToggleEditMode();
        });
        At(frame + 3, [c] {
            rivtest::PushKey(c.modifier, true);
            if (!c.byKey) return;
            PressAndLetGo(SDL_SCANCODE_Z);
            if (c.letGoAfterMs == 0) rivtest::PushKey(c.modifier, false);
        });
        if (!c.byKey) ClickAt(frame + 4, ClickKind::BetweenFrames, zap);
        At(frame + 7, [=] {
            Report(name + " dialog", dialogShown());
            if (c.byKey && c.letGoAfterMs == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(c.letGoAfterMs));
            rivtest::PushKey(c.modifier, false);
        });
        ClickAt(frame + 9, ClickKind::BetweenFrames, cancel);
        At(frame + 12, [=] {
            Report(name + " cancelled", dialogShown());
            Report(name + " Rec before Space", rec());
            PressAndLetGo(SDL_SCANCODE_SPACE);
        });
        At(frame + 14, [=] {
            Report(name + " Rec after Space", rec());
            PressAndLetGo(SDL_SCANCODE_Z);
        });
        At(frame + 16, [=] { Report(name + " dialog after z", dialogShown()); });
        for (const char* line : {" dialog: 1", " cancelled: 0", " Rec before Space: 1", " Rec after Space: 0",
                                 " dialog after z: 0"})
            want.push_back(name + line);
        frame += 20;
    }
    Run();
}

TEST_F(Clicks, AnEnvelopePointFollowsADragBackOverItsOldSquare) {
    struct Case {
        const char* name;
        ScreenId screen;
        int kind;
    };
    const Case cases[] = {{"volume envelope", ScreenId::InstrEd, kEnvVolume},
                          {"cutoff envelope", ScreenId::InstrFlt, kEnvCutoff}};
    // Point 1 of a new envelope (x 40, value 32) sits at (45, 324) in both
    // screens' upper panel; its square is (42, 321)-(48, 327).
    constexpr int kPointX = 45, kPointY = 324;
    constexpr int kAwayX = 70, kAwayY = 340;
    constexpr int kBackX = 47, kBackY = 327;
    // Where the pointer let go: x = 47 - 5, value trunc((327 - 273) * 0.61728394) = 33.
    for (const Case& c : cases) {
        const std::string name = c.name;
        want.push_back(name + " x: 42");
        want.push_back(name + " y: 31");
        const int kind = c.kind;
        const ScreenId screen = c.screen;
        At(frame, [=] {
            auto* ins = new Instrument;
            ins->GetEnvelope(kind, 0)->SetEnabled(true);
            m_pSndPlayer->GetSong()->SetInstrument(0, ins);
            m_pMain->SelectInstrInBlock(1);
            m_pScreenManager->OpenScreen(screen);
        });
        At(frame + 3, [] { Button(kPointX, kPointY, true); });
        At(frame + 5, [] { MoveHeld(kAwayX, kAwayY); });
        At(frame + 7, [] { MoveHeld(kBackX, kBackY); });
        At(frame + 9, [] { Button(kBackX, kBackY, false); });
        At(frame + 11, [=] {
            Instrument* ins = m_pSndPlayer->GetSong()->GetInstrument(0);
            const EnvelopePoint* p = ins ? ins->GetEnvelope(kind, 0)->GetPoint(1) : nullptr;
            Report(name + " x", p ? long(p->x) : -1);
            Report(name + " y", p ? long(p->y) : -1);
            m_pScreenManager->OpenScreen(ScreenId::Pattern);
        });
        frame += 15;
    }
    Run();
}

}  // namespace
