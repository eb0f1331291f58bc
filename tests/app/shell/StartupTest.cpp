// Start-up, the main loop, the quit question and the internal-error backup,
// each in a child process started in a folder laid out for it, headless and
// (unless a case says otherwise) without sound.
#include <gtest/gtest.h>
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/config/GConfig.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/shell/Backup.h"
#include "app/shell/Window.h"
#include "engine/core/DirListing.h"
#include "engine/core/FileStream.h"
#include "engine/core/PackWriter.h"
#include "engine/files/SongReader.h"
#include "engine/mixer/EnginePlayer.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "platform/asio/Asio.h"
#include "platform/asio/FakeAsio.h"
#include "platform/fault/FaultGuard.h"
#include "support/TestSupport.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;
using rivtest::ChildResult;
using rivtest::Exists;
using rivtest::LayOut;
using rivtest::RunChild;
using rivtest::RunProgram;
using rivtest::kAll;
using rivtest::kPatientWait;
using rivtest::kConfig;
using rivtest::kData;
using rivtest::kKeys;
using rivtest::kSkin;

// Tests match a part of the child's stderr, since other output may stand around the message they
// look for.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Each case runs the real program on a folder with one thing wrong. Code 1 together with the
// case's own message shows that the start failed at that very step and not at another.
TEST(Startup, EachMissingOrBadFileGivesItsMessageAndExitCode1WithoutSound) {
    struct Case {
        const char* what;
        unsigned layout;
        const char* message;
        bool oldSkin;
    };
    // The masks take one bit out of kAll: kAll & ~kConfig is 15 & ~2 = 13. LayOut then still
    // writes both config files, because kKeys is set, and WriteConfig unlinks Orvel.cfg again.
    const Case cases[] = {
        {"no Orvel.dat", kAll & ~kData, "Can't open Orvel.dat file", false},
        {"no Orvel.cfg", kAll & ~kConfig, "ERROR: can't open config file. Use Config Utility", false},
        {"no Keyb.cfg", kAll & ~kKeys, "ERROR: can't open config file. Use Config Utility", false},
        {"no default skin", kAll & ~kSkin, "Can't open Default skin file", false},
        {"old default skin", kAll & ~kSkin, "Default skin file incompatible", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The waveOut mode on the disk audio driver: a device that started leaves its file.
        LayOut(dir.path(), c.layout, ModeSetting::WaveOut);
        // This must come after LayOut, which makes the Skins folder even when kSkin is off; the
        // pack is saved into that folder.
        if (c.oldSkin) {
            PackWriter pack;
            // The pack is well formed but has a single entry of one zero byte, so the start should
            // get past opening the file and give the incompatible message, not the can't-open one.
            ASSERT_TRUE(pack.Add("skin\\Version078", {0}));
            ASSERT_TRUE(pack.Save(dir.file("Skins/Default.ovs")));
        }
        const std::string audio = dir.file("audio.raw");
        // RunChild sets the dummy audio driver first and applies these pairs afterwards, so "disk"
        // wins.
        const ChildResult r = RunProgram(dir.path(), {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio}});
        EXPECT_FALSE(r.timedOut);
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
        // RunChild leaves the code at -1 for a child ended by a signal, so a crash can't pass as
        // exit code 1.
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        EXPECT_FALSE(Exists(audio)) << "a sound device was started";
    }
}

// All files are in place, so the start gets as far as sound. SDL knows no driver of this name, and
// the pair replaces the dummy driver RunChild sets, which would have started.
TEST(Startup, SoundThatCannotStartGivesItsMessage) {
    TempDir dir;
    LayOut(dir.path(), kAll, ModeSetting::WaveOut);
    const ChildResult r = RunProgram(dir.path(), {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "Can't init sound. Try with another configuration.")) << r.err;
}

// The numbers are stored in users' config files. Reordering ModeSetting would make an existing
// file choose another output, so the numbers are checked as well as the mapping.
TEST(Startup, ModeSettingMapsToTheOutputMode) {
    // The number Orvel.cfg stores, its setting, and the player's output mode.
    const struct {
        int32_t stored;
        ModeSetting setting;
        OutputMode output;
    } table[] = {
        {0, ModeSetting::DirectSoundPrimary, OutputMode::DirectSoundPrimary},
        {1, ModeSetting::DirectSoundSecondary, OutputMode::DirectSoundSecondary},
        {2, ModeSetting::WaveOut, OutputMode::WaveOut},
        {3, ModeSetting::NoSound, OutputMode::NoSound},
        {4, ModeSetting::DiskWriter, OutputMode::DiskWriter},
        {5, ModeSetting::Asio, OutputMode::Asio},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(int32_t(row.setting), row.stored);
        EXPECT_EQ(OutputModeForModeSetting(row.setting), row.output);
    }
    // A config file can hold any number. Just above the last setting (6, 7) and below the first
    // (-1), the mapping falls back to the primary DirectSound mode.
    for (const int32_t unknown : {6, 7, -1})
        EXPECT_EQ(OutputModeForModeSetting(ModeSetting(unknown)), OutputMode::DirectSoundPrimary) << unknown;
}

// --- full starts driven from the frame hook (in the child) ---

int g_frames = 0;
// Set when the question is first seen, so that its message and the check of quit happen once; from
// then on only the key is repeated.
bool g_askedQuit = false;

// Closing the window asks; the quit question's yes answer (the Y key) ends the loop.
void QuitThroughTheQuestion() {
    ++g_frames;
    // Posting SDL_QUIT takes the same way as closing the window, so the test covers the event
    // handling and not just the dialog.
    if (g_frames == 5) {
        SDL_Event ev{};
        ev.type = SDL_QUIT;
        SDL_PushEvent(&ev);
    }
    const DialogState& d = GetDialogState();
    if (!g_askedQuit && m_pScreenManager->IsVisible(ScreenId::Dialog) && d.questionText == kQuitQuestion) {
        g_askedQuit = true;
        std::fprintf(stderr, "quit question after %d frames\n", g_frames);
        // The question must not have set quit by itself. The parent fails the test if this text
        // turns up in stderr.
        if (m_pMain->quit) std::fprintf(stderr, "quit before the answer\n");
        rivtest::PushKey(SDL_SCANCODE_Y, true);
    } else if (g_askedQuit && g_frames % 5 == 0) {
        // A first press that came to nothing would leave the question up for good, so every fifth
        // frame Y is released and pressed anew. The release goes first, to make the next press a
        // fresh one and not a held key. Asked at frame 6, the retries come at frames 10, 15 and so
        // on.
        rivtest::PushKey(SDL_SCANCODE_Y, false);
        rivtest::PushKey(SDL_SCANCODE_Y, true);
    }
    // A bound well inside the parent's time limit, so a quit that never comes ends with its own
    // code 3 and a message instead of a kill.
    if (g_frames > 2000) {
        std::fprintf(stderr, "no quit after %d frames\n", g_frames);
        std::fflush(stderr);
        _exit(3);
    }
}

TEST(Startup, FullStartRunsFramesAndQuitsThroughTheQuitQuestion) {
    TempDir dir;
    LayOut(dir.path(), kAll);
    // fork gives the child its own copy of the globals. What the hook counts never reaches the
    // parent, so every test's child starts with g_frames at 0, and results come back only through
    // stderr, the exit code and files.
    const ChildResult r = RunChild(dir.path(), {}, [] {
        const int rc = rivtest::RunWithHook(QuitThroughTheQuestion);
        std::fprintf(stderr, "frames %d rc %d\n", g_frames, rc);
        return rc;
    });
    EXPECT_FALSE(r.timedOut) << r.err;
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "quit question after")) << r.err;
    EXPECT_FALSE(Contains(r.err, "quit before the answer")) << r.err;
    // An ordinary quit writes no backup; only faults and stop requests do.
    EXPECT_FALSE(Exists(dir.file("backup.ovm")));
}

// A song the backup must carry.
void NameTheSong() {
    // 177 is a marker: the tests load the backup and look for this tempo, which shows that the
    // playing song was saved and not an empty one.
    if (Song* song = m_pSndPlayer->GetSong()) song->SetBpm(177);
}

// Volatile, so the compiler must read it at run time and can't work out the division by zero
// beforehand or drop it.
volatile int g_zero = 0;

// The sanitizers would report these faults themselves: the guard is to take them.
#define RIV_RAW_FAULT __attribute__((no_sanitize("undefined", "address")))

RIV_RAW_FAULT void FaultInAFrame() {
    // Equality, not "at least": the fault is raised once, after two frames have gone by normally.
    if (++g_frames == 3) {
        NameTheSong();
        // The disk operation may have left the working directory elsewhere.
        mkdir("elsewhere", 0755);
        // From here a relative "backup.ovm" would land in the wrong folder. ExpectBackupAndExit1
        // checks both places.
        SetCurrentDir("elsewhere");
        // This division is harmless: 1 / (0 + 1) - 1 prints 0. It leaves a trace in stderr just
        // before the line that faults.
        std::fprintf(stderr, "dividing by %d\n", 1 / (g_zero + 1) - 1);
        // An integer division by zero raises SIGFPE on x86, so the message after it should not
        // appear.
        std::fprintf(stderr, "result %d\n", 10 / g_zero);
    }
}

// What a plug-in that fails an assertion does.
void AbortInAFrame() {
    if (++g_frames == 3) {
        NameTheSong();
        mkdir("elsewhere", 0755);
        SetCurrentDir("elsewhere");
        // SIGABRT comes from a library call and not from a faulting instruction, so it has to be
        // caught as a case of its own.
        std::abort();
    }
}

// The engine's player with a notifier step that faults (or aborts) once armed.
class FaultingPlayer : public EnginePlayerLink<SndPlayer> {
public:
    using EnginePlayerLink<SndPlayer>::EnginePlayerLink;
    RIV_RAW_FAULT void UpdateNotifier() override {
        // The abort is tested first, since the null write below would end the step before it.
        // Unarmed, the step just passes on to the real player's notifier.
        if (armed && aborts) std::abort();
        // The pointer is to volatile, so the compiler has to make the write and can't drop it as
        // having no effect.
        if (armed) *static_cast<volatile int*>(nullptr) = 1;
        EnginePlayerLink<SndPlayer>::UpdateNotifier();
    }
    // Written by the main-loop hook and read in the engine tick, so it is read afresh at each
    // step.
    volatile bool armed = false;
    bool aborts = false;
};
// A frame hook is a plain function pointer and takes no arguments, so the test hands its choice to
// FaultInTheTick through this global, set before the program starts.
bool g_tickAborts = false;
FaultingPlayer* g_faulting = nullptr;

void FaultInTheTick() {
    ++g_frames;
    if (g_frames == 3) {
        NameTheSong();
        // The audio is stopped while the player is swapped, so no tick meets a half-prepared one.
        // aborts is set before armed, and both before the audio runs again; the next notifier step
        // then faults.
        m_pSndPlayer->SetAudioRunning(false);
        g_faulting = new FaultingPlayer(*m_pSndPlayer);
        g_faulting->aborts = g_tickAborts;
        m_pSndPlayer->GetEngine().SetPlayer(g_faulting);
        g_faulting->armed = true;
        m_pSndPlayer->SetAudioRunning(true);
    }
    // The fault happens outside the main loop, which goes on counting frames until the handler
    // ends the process. Reaching this bound means that nobody took the fault.
    if (g_frames > 3000) {
        std::fprintf(stderr, "the tick fault was never handled\n");
        std::fflush(stderr);
        _exit(3);
    }
}

// Shared by the fault and abort tests: exit code 1, the message, the backup's place and its
// contents. An ASSERT here leaves only this function, so the caller goes on with its next case.
void ExpectBackupAndExit1(const TempDir& dir, const ChildResult& r) {
    EXPECT_FALSE(r.timedOut) << r.err;
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "Internal error, backup.ovm saved")) << r.err;
    ASSERT_TRUE(Exists(dir.file("backup.ovm")));
    EXPECT_FALSE(Exists(dir.file("elsewhere/backup.ovm")));
    // The backup is a song file of ours holding the song that was playing.
    FileStream* f = FileOpen(dir.file("backup.ovm").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    SongReader reader;
    EXPECT_TRUE(reader.Probe(f));
    // Probe has read from the stream, so Load is given it from the start again.
    FileSeek(f, 0, 0);
    LoadContext context;
    Song* song = reader.Load(f, &context);
    // Deleted before the check of song, so that a failed load leaves no open file behind.
    delete f;
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetBpm(), 177u);
    delete song;
}

TEST(Backup, FaultInAFrameSavesBackupInTheStartFolderAndExits1) {
    TempDir dir;
    LayOut(dir.path(), kAll);
    const ChildResult r = RunChild(dir.path(), {{"RIV_FAULT_GUARD", "1"}}, [] {
        // Switched on inside the child, before the program starts; the test process keeps its own
        // signal handling.
        plat::SetFaultGuardEnabled(true);
        return rivtest::RunWithHook(FaultInAFrame);
    });
    ExpectBackupAndExit1(dir, r);
}

TEST(Backup, FaultInTheEngineTickSavesBackupAndExits1) {
    TempDir dir;
    LayOut(dir.path(), kAll);
    const ChildResult r = RunChild(dir.path(), {{"RIV_FAULT_GUARD", "1"}}, [] {
        plat::SetFaultGuardEnabled(true);
        return rivtest::RunWithHook(FaultInTheTick);
    });
    ExpectBackupAndExit1(dir, r);
}

TEST(Backup, AbortOnEitherThreadSavesBackupAndExits1) {
    struct Case {
        const char* what;
        void (*hook)();
        bool inTheTick;
    } cases[] = {{"abort in a main-loop step", AbortInAFrame, false}, {"abort in the engine tick", FaultInTheTick, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        LayOut(dir.path(), kAll);
        const ChildResult r = RunChild(dir.path(), {{"RIV_FAULT_GUARD", "1"}}, [&] {
            plat::SetFaultGuardEnabled(true);
            // FaultInTheTick copies this at frame 3, so it must be set before the run.
            // AbortInAFrame doesn't look at it.
            g_tickAborts = c.inTheTick;
            return rivtest::RunWithHook(c.hook);
        });
        ExpectBackupAndExit1(dir, r);
    }
}

// Names the song, then says on stderr that the main loop runs; stuck: the
// main loop then never comes back (a step that hangs).
bool g_stuckAfterStart = false;
void RunUntilStopped() {
    // The song is named a frame before the text is printed. The parent signals as soon as it sees
    // the text, so the other order could put a song without the marker in the backup.
    if (++g_frames == 2) NameTheSong();
    if (g_frames == 3) {
        std::fprintf(stderr, "main loop running\n");
        // pause returns after each handled signal, hence the endless loop: the handler runs, but
        // the main loop never gets to act on the request.
        if (g_stuckAfterStart)
            for (;;) pause();
    }
    if (g_frames > 20000) _exit(3);
}

// Unlike a fault, a stop request is an orderly end: exit code 0, yet with the song kept.
TEST(StopRequest, SignalFromOutsideEndsInOrderWithABackupAndNoQuestion) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        LayOut(dir.path(), kAll);
        std::chrono::steady_clock::time_point sent;
        const ChildResult r = RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(RunUntilStopped); },
            [&](pid_t child, const std::string& err) {
                // A signal sent before the main loop runs could meet the default action and just
                // kill the child, so the parent waits for the text. An ASSERT in this lambda
                // leaves only the lambda; RunChild still waits for the child and reaps it.
                ASSERT_TRUE(rivtest::WaitForText(err, "main loop running", 30));
                sent = std::chrono::steady_clock::now();
                kill(child, sig);
            });
        // Measured in the parent, so it includes RunChild's polling steps of 20 ms and the reading
        // of stderr.
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_FALSE(r.timedOut) << r.err;
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_LT(took, kPatientWait);
        EXPECT_TRUE(Contains(r.err, "Ending on request, backup.ovm saved")) << r.err;
        ASSERT_TRUE(Exists(dir.file("backup.ovm")));
        FileStream* f = FileOpen(dir.file("backup.ovm").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        SongReader reader;
        LoadContext context;
        Song* song = reader.Load(f, &context);
        delete f;
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->GetBpm(), 177u);
        delete song;
    }
}

// A main loop held up (a message box, a step that hangs) still ends, the stop
// watch writing the backup.
TEST(StopRequest, HeldMainLoopStillEndsWithABackup) {
    TempDir dir;
    LayOut(dir.path(), kAll);
    std::chrono::steady_clock::time_point sent;
    const ChildResult r = RunChild(dir.path(), {}, [] {
            // Set in the child's copy only, so the tests that follow start with a main loop that
            // isn't stuck.
            g_stuckAfterStart = true;
            return rivtest::RunWithHook(RunUntilStopped);
        },
        [&](pid_t child, const std::string& err) {
            ASSERT_TRUE(rivtest::WaitForText(err, "main loop running", 30));
            sent = std::chrono::steady_clock::now();
            kill(child, SIGTERM);
        });
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_FALSE(r.timedOut) << r.err;
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    // An end before the grace period would mean that the main loop wasn't given its time to stop
    // by itself.
    EXPECT_GE(took, std::chrono::milliseconds(kStopGraceMs));
    // Ended by the watch, not by the parent's kill after kChildSeconds.
    EXPECT_LT(took, std::chrono::milliseconds(kStopGraceMs) + kPatientWait);
    EXPECT_TRUE(Contains(r.err, "Ending on request, backup.ovm saved")) << r.err;
    EXPECT_TRUE(Exists(dir.file("backup.ovm")));
}

TEST(StopRequest, SecondSignalEndsAHangingProgramAtOnce) {
    TempDir dir;
    LayOut(dir.path(), kAll);
    const ChildResult r = RunChild(dir.path(), {}, [] {
            g_stuckAfterStart = true;
            return rivtest::RunWithHook(RunUntilStopped);
        },
        [&](pid_t child, const std::string& err) {
            ASSERT_TRUE(rivtest::WaitForText(err, "main loop running", 30));
            kill(child, SIGTERM);
            // Two SIGTERMs pending at once merge into one. The gap lets the first be handled, so
            // the second arrives as a signal of its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(child, SIGTERM);
        });
    EXPECT_FALSE(r.timedOut) << r.err;
    // The signal field is set only when a signal killed the child, so an orderly exit by the stop
    // watch doesn't pass here.
    EXPECT_EQ(r.signal, SIGTERM) << r.err;
}

// The processes the program's main thread started (a message box's copy of it).
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> out;
    // The kernel lists children per thread, and the main thread's id equals the process id.
    // Children started by other threads are not in this list.
    const std::vector<uint8_t> bytes =
        rivtest::ReadFileBytes("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    const std::string text(bytes.begin(), bytes.end());
    for (size_t at = 0; at < text.size();) {
        // For "12 34 " the ends are 2 and 5, giving 12 and 34, and the scan stops at 6. min turns
        // a missing last space into the end of the text.
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) out.push_back(pid_t(std::stol(text.substr(at, end - at))));
        at = end + 1;
    }
    return out;
}

// Whether the process has ended within seconds: an orphan handed to this
// process (a subreaper) is reaped, one handed elsewhere is looked for.
bool EndsWithin(pid_t pid, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const pid_t got = waitpid(pid, nullptr, WNOHANG);
        // waitpid gives the id when it reaps the process and 0 while a child of ours still runs.
        // ECHILD means it isn't our child; then signal 0, which only asks whether the process
        // exists, decides.
        if (got == pid || (got < 0 && errno == ECHILD && kill(pid, 0) != 0)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Once the child's stderr holds the box's message and the box's process is
// there (kept in box), the child gets sig.
rivtest::WhileRunning SignalWhenTheBoxIsUp(const char* message, int sig, std::vector<pid_t>* box) {
    // Captured by value, because the lambda is used after this function has returned. Only the
    // pointer box is copied, so the vector must live until RunChild is done.
    return [=](pid_t child, const std::string& err) {
        ASSERT_TRUE(rivtest::WaitForText(err, message, 60)) << message;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((*box = ChildrenOf(child)).empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Sent even when no box turned up in time, so the child still ends; the empty list is then
        // reported by ExpectBoxProcessesEnd.
        kill(child, sig);
    };
}

// The box's processes end with the program (those that do not are ended here).
void ExpectBoxProcessesEnd(const std::vector<pid_t>& box) {
    EXPECT_FALSE(box.empty()) << "no box was shown";
    for (pid_t p : box) {
        if (EndsWithin(p, 10)) continue;
        ADD_FAILURE() << "the box's process " << p << " outlived the program";
        // After the failure is noted the process is ended and reaped, so that it doesn't stay
        // around for the tests that follow.
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
    }
}

// The internal error's box is up (SDL shows it in a forked copy of the
// program) when the stop request comes: nothing of the program stays, and
// the exit code says a fault happened.
TEST(StopRequest, SignalWhileTheInternalErrorBoxIsUpEndsEveryProcessWithExitCode1) {
    if (!rivtest::BoxDisplayAround()) GTEST_SKIP() << "no X display for the box";
    // When the program ends first, its forked copy becomes an orphan. As a subreaper this process
    // inherits it and can reap it in EndsWithin; otherwise it would go to another process.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        LayOut(dir.path(), kAll);
        std::vector<pid_t> box;
        g_frames = 0;
        const ChildResult r = RunChild(dir.path(), {{"RIV_FAULT_GUARD", "1"}, {"SDL_VIDEODRIVER", "x11"}},
            [] {
                // The env pairs can set a variable but not remove one, and RunChild has set this
                // one to suppress boxes, so the body unsets it.
                unsetenv("RIV_NO_MESSAGE_BOX");
                plat::SetFaultGuardEnabled(true);
                return rivtest::RunWithHook(FaultInAFrame);
            },
            SignalWhenTheBoxIsUp("Internal error, backup.ovm saved", sig, &box));
        EXPECT_FALSE(r.timedOut) << r.err;
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
        // The stop request must not turn the fault into a success: a plain stop ends with 0, one
        // after an internal error with 1.
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, "Ending on request after an internal error")) << r.err;
        EXPECT_TRUE(Exists(dir.file("backup.ovm")));
        ExpectBoxProcessesEnd(box);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A start-up failure's box is up (in a forked copy of the program) when the
// stop request comes: nothing of the program stays, and the exit code is the
// failure's.
TEST(StopRequest, SignalWhileAStartupFailureBoxIsUpEndsEveryProcessWithExitCode1) {
    if (!rivtest::BoxDisplayAround()) GTEST_SKIP() << "no X display for the box";
    struct Case {
        const char* what;
        unsigned layout;
        const char* audioDriver;
        const char* message;
    };
    const Case cases[] = {
        {"no default skin", kAll & ~kSkin, "dummy", "Can't open Default skin file"},
        {"sound that cannot start", kAll, "no-such-driver", "Can't init sound. Try with another configuration."},
    };
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const Case& c : cases) {
        for (int sig : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(c.what) + ", " + strsignal(sig));
            TempDir dir;
            // A mode with real output, so that the second case does try to start sound and fails
            // there.
            LayOut(dir.path(), c.layout, ModeSetting::WaveOut);
            std::vector<pid_t> box;
            const ChildResult r = RunChild(dir.path(), {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", c.audioDriver}},
                [] {
                    unsetenv("RIV_NO_MESSAGE_BOX");
                    // The new program inherits the environment, so the variable has to go before
                    // this call. execl returns only when it fails, and 98 then can't be mistaken
                    // for the expected 1.
                    execl(RIV_RIVUVED_PROGRAM, "Rivuved", static_cast<char*>(nullptr));
                    return 98;
                },
                SignalWhenTheBoxIsUp(c.message, sig, &box));
            EXPECT_FALSE(r.timedOut) << r.err;
            EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_TRUE(Contains(r.err, "Ending on request while the program's last message is up")) << r.err;
            EXPECT_FALSE(Exists(dir.file("backup.ovm"))) << "a start-up failure has no song to keep";
            ExpectBoxProcessesEnd(box);
        }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A multichannel device that goes away while the song plays: a fake of the
// JACK driver's, switched by a thread of the child's until it is gone.
std::shared_ptr<plat::FakeAsioDevice> g_device;
// Atomic, since the main loop sets it while the device thread reads it.
std::atomic<bool> g_deviceGone{false};
int g_framesAfterLoss = 0;

void LoseTheDevice() {
    ++g_frames;
    if (g_frames == 5) {
        // Set before the message is sent, so the device's thread stops switching buffers as the
        // loss is reported.
        g_deviceGone = true;
        char why[] = "the JACK server went away (test)";
        g_device->SendMessage(plat::kAsioResetRequest, 0, why);
    }
    // Nothing is counted before the loss. The frame of the loss counts as 1, so the text comes at
    // frame 54: the main loop has run on for 49 frames without the device.
    if (g_deviceGone && ++g_framesAfterLoss == 50) {
        std::fprintf(stderr, "still running after the loss\n");
        // Ends the program through its stop request, which gives the exit code 0 the parent
        // expects.
        raise(SIGTERM);
    }
    if (g_frames > 5000) _exit(3);
}

TEST(SoundLoss, UserIsToldWhenTheSoundDeviceGoesAwayAndTheProgramGoesOn) {
    TempDir dir;
    LayOut(dir.path(), kAll, ModeSetting::Asio);
    const ChildResult r = RunChild(dir.path(), {}, [] {
        // The list is emptied and the fake installed before the start, so that the Asio mode of
        // the config finds it.
        plat::AsioDriverList::Clear();
        g_device = std::make_shared<plat::FakeAsioDevice>();
        plat::InstallFakeAsioDriver("Fake", g_device);
        // Plays the part of the driver's own thread and asks for a buffer about every 5 ms. It is
        // started in the child because fork carries over only the calling thread.
        std::thread([] {
            while (!g_deviceGone) {
                g_device->Switch();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }).detach();
        return rivtest::RunWithHook(LoseTheDevice);
    });
    EXPECT_FALSE(r.timedOut) << r.err;
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string told =
        "Sound output stopped: the JACK server went away (test). The song goes on without sound";
    const size_t at = r.err.find(told);
    EXPECT_NE(at, std::string::npos) << r.err;
    // The second search starts one character further on, so it finds only a repeat. With no first
    // match, at + 1 wraps to 0 and the whole text is searched again, so this check adds no second
    // failure.
    EXPECT_EQ(r.err.find(told, at + 1), std::string::npos) << "told once\n" << r.err;
    EXPECT_TRUE(Contains(r.err, "still running after the loss")) << r.err;
}

TEST(Backup, UnwritableBackupIsReportedAsNotWritten) {
    TempDir dir;
    LayOut(dir.path(), kAll);
    // A folder of that name: the file cannot be created.
    ASSERT_EQ(mkdir(dir.file("backup.ovm").c_str(), 0755), 0);
    const ChildResult r = RunChild(dir.path(), {{"RIV_FAULT_GUARD", "1"}}, [] {
        plat::SetFaultGuardEnabled(true);
        return rivtest::RunWithHook(FaultInAFrame);
    });
    EXPECT_TRUE(r.exited) << r.err;
    // The code is the fault's, whether or not the backup could be written.
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "backup.ovm could not be written")) << r.err;
    // The user must not be told of a saved backup that isn't there, so the absence of the usual
    // message is checked too.
    EXPECT_FALSE(Contains(r.err, "backup.ovm saved")) << r.err;
}

}  // namespace
