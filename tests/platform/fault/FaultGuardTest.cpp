#include "platform/fault/FaultGuard.h"
#include "platform/timer/Timer.h"

#include <gtest/gtest.h>

#include <cassert>
#include <cfenv>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using plat::FaultInfo;
using plat::FaultKind;

#ifdef RIV_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Faults made on purpose. Operands come through volatiles so nothing is folded.
volatile uintptr_t g_nearNull = 16;
volatile int g_zero = 0;
volatile int g_sink = 0;
volatile double g_zeroFloat = 0.0;
volatile double g_sinkFloat = 0.0;

void WriteNearNull() { *reinterpret_cast<volatile int*>(g_nearNull) = 1; }

void ReadProtectedPage() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    g_sink = *static_cast<volatile int*>(page);
}

__attribute__((no_sanitize_undefined)) void DivideByZero() { g_sink = 7 / g_zero; }

void IllegalInstruction() { __builtin_trap(); }

void ReadPastShrunkFile() {
    char name[] = "/tmp/rivfaultXXXXXX";
    int fd = mkstemp(name);
    unlink(name);
    if (fd < 0 || ftruncate(fd, 4096) != 0) _exit(90);
    void* map = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED || ftruncate(fd, 0) != 0) _exit(91);
    g_sink = *static_cast<volatile int*>(map);
}

__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth < 0) return 0;  // never: the stack runs out first
    return Recurse(depth + 1) + frame[0];
}

void OverflowStack() { g_sink = Recurse(0); }

void Nothing() { g_sink = 1; }

void CallAbort() { std::abort(); }

// What a failed assert() in a plug-in calls, in any build of this test.
void FailAnAssertion() {
    if (g_zero == 0) __assert_fail("block size is a multiple of 8", __FILE__, __LINE__, __func__);
}

// Runs fn in a forked child and returns its wait status. The child makes no core file.
int InChild(const std::function<int()>& fn) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::string Describe(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Runs the step guarded twice (a taken fault leaves the guard usable), then a
// clean step; exit 0 when every result was as expected.
int GuardedTwiceThenClean(void (*step)(), FaultKind want, int wantSignal) {
    plat::SetFaultGuardEnabled(true);
    for (int round = 0; round < 2; ++round) {
        FaultInfo info;
        auto call = [&] { step(); };
        if (plat::RunGuardedCall(call, &info)) return 10;
        if (info.kind != want) {
            std::fprintf(stderr, "kind %s, want %s\n", plat::FaultKindName(info.kind), plat::FaultKindName(want));
            return 11;
        }
        if (info.signal != wantSignal) return 12;
    }
    auto clean = [] { Nothing(); };
    return plat::RunGuardedCall(clean) ? 0 : 13;
}

struct FaultCase {
    const char* name;
    void (*step)();
    FaultKind kind;
    int signal;
};

TEST(FaultGuard, HardwareFaultsBecomeAFailedStepAndTheProcessGoesOn) {
    const FaultCase cases[] = {
        {"write near null", WriteNearNull, FaultKind::AccessViolation, SIGSEGV},
        {"read of a protected page", ReadProtectedPage, FaultKind::AccessViolation, SIGSEGV},
        {"integer division by zero", DivideByZero, FaultKind::IntDivideByZero, SIGFPE},
        {"illegal instruction", IllegalInstruction, FaultKind::IllegalInstruction, SIGILL},
        {"read past a shrunk mapped file", ReadPastShrunkFile, FaultKind::InPageError, SIGBUS},
        {"stack overflow", OverflowStack, FaultKind::StackOverflow, SIGSEGV},
    };
    for (const auto& c : cases) {
        int status = InChild([&] { return GuardedTwiceThenClean(c.step, c.kind, c.signal); });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << Describe(status);
    }
}

TEST(FaultGuard, EachGuardedThreadHasItsOwnAlternateStack) {
    int status = InChild([] {
        plat::SetFaultGuardEnabled(true);
        int results[2] = {-1, -1};
        auto worker = [&](int slot) {
            FaultInfo info;
            auto call = [] { OverflowStack(); };
            bool returned = plat::RunGuardedCall(call, &info);
            results[slot] = !returned && info.kind == FaultKind::StackOverflow ? 0 : 1;
        };
        std::thread a(worker, 0);
        a.join();
        std::thread b(worker, 1);
        b.join();
        return results[0] == 0 && results[1] == 0 ? 0 : 20;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
}

// An audio tick as the engine runs it: on the timer thread, inside the guard,
// re-armed after each tick. A faulting tick is reported and the thread goes on.
struct Ticker {
    std::atomic<int> ticks{0};
    std::atomic<int> faults{0};
    std::atomic<bool> finished{false};
};

void TickProc(uint32_t, void* user) {
    auto* t = static_cast<Ticker*>(user);
    const int n = ++t->ticks;
    auto tick = [n] {
        if (n == 2) WriteNearNull();
        if (n == 4) DivideByZero();
    };
    if (!plat::RunGuardedCall(tick)) ++t->faults;
    if (n < 6) {
        plat::TimeSetEvent(1, TickProc, t);
    } else {
        t->finished = true;
    }
}

TEST(FaultGuard, FaultingTicksOnTheTimerThreadLeaveItRunning) {
    int status = InChild([] {
        plat::SetFaultGuardEnabled(true);
        Ticker t;
        plat::TimeSetEvent(1, TickProc, &t);
        for (int i = 0; i < 500 && !t.finished.load(); ++i) plat::SleepMs(10);
        if (!t.finished.load()) return 50;
        return t.faults.load() == 2 && t.ticks.load() == 6 ? 0 : 51;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
}

TEST(FaultGuard, NestedGuardsReturnToTheInnermostStep) {
    int status = InChild([] {
        plat::SetFaultGuardEnabled(true);
        bool innerReturned = true;
        auto outer = [&] {
            auto inner = [] { WriteNearNull(); };
            innerReturned = plat::RunGuardedCall(inner);
        };
        if (!plat::RunGuardedCall(outer) || innerReturned) return 30;
        // After the inner guard has ended, a fault belongs to the outer one.
        auto outerFaults = [] {
            auto inner = [] { Nothing(); };
            plat::RunGuardedCall(inner);
            DivideByZero();
        };
        FaultInfo info;
        if (plat::RunGuardedCall(outerFaults, &info) || info.kind != FaultKind::IntDivideByZero) return 31;
        return 0;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
}

TEST(FaultGuard, AbortOnTheStepsThreadIsTakenToo) {
    const FaultCase cases[] = {
        {"abort", CallAbort, FaultKind::Abort, SIGABRT},
        {"failed assertion", FailAnAssertion, FaultKind::Abort, SIGABRT},
    };
    for (const auto& c : cases) {
        int status = InChild([&] { return GuardedTwiceThenClean(c.step, c.kind, c.signal); });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << Describe(status);
    }
    // From a thread of the step's own: its guard takes it, the step's guard is not involved.
    int status = InChild([] {
        plat::SetFaultGuardEnabled(true);
        bool workerTaken = false;
        auto outer = [&] {
            std::thread worker([&] {
                FaultInfo info;
                auto call = [] { CallAbort(); };
                workerTaken = !plat::RunGuardedCall(call, &info) && info.kind == FaultKind::Abort;
            });
            worker.join();
        };
        return plat::RunGuardedCall(outer) && workerTaken ? 0 : 20;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
}

// What is not taken ends the child as it would without the guard (under a
// sanitizer its own report ends it with a failing exit code instead).
void ExpectEndedBy(int status, int sig, const char* what) {
    bool bySignal = WIFSIGNALED(status) && WTERMSIG(status) == sig;
    bool bySanitizer = kSanitized && WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) < 100;
    EXPECT_TRUE(bySignal || bySanitizer) << what << ": " << Describe(status);
}

TEST(FaultGuard, WhatItDoesNotTakePassesOn) {
    // A signal the program sends itself is not a hardware fault.
    ExpectEndedBy(InChild([] {
        plat::SetFaultGuardEnabled(true);
        auto call = [] { raise(SIGSEGV); };
        plat::RunGuardedCall(call);
        return 140;
    }), SIGSEGV, "raise inside the guard");
    // SIGABRT sent by another process is a request from outside, not an abort here.
    ExpectEndedBy(InChild([] {
        plat::SetFaultGuardEnabled(true);
        auto call = [] {
            const pid_t self = getpid();
            if (fork() == 0) {
                kill(self, SIGABRT);
                _exit(0);
            }
            sleep(10);
        };
        plat::RunGuardedCall(call);
        return 145;
    }), SIGABRT, "SIGABRT from another process");
    // An abort outside any guarded step.
    ExpectEndedBy(InChild([] {
        plat::SetFaultGuardEnabled(true);
        auto clean = [] { Nothing(); };
        plat::RunGuardedCall(clean);
        CallAbort();
        return 146;
    }), SIGABRT, "abort outside the guard");
    // A fault outside any guarded step, once the handlers are installed.
    ExpectEndedBy(InChild([] {
        plat::SetFaultGuardEnabled(true);
        auto clean = [] { Nothing(); };
        plat::RunGuardedCall(clean);
        WriteNearNull();
        return 141;
    }), SIGSEGV, "fault outside the guard");
    // A breakpoint is not a fault the guard takes.
#if defined(__x86_64__) || defined(__i386__)
    ExpectEndedBy(InChild([] {
        plat::SetFaultGuardEnabled(true);
        auto call = [] { asm volatile("int3"); };
        plat::RunGuardedCall(call);
        return 143;
    }), SIGTRAP, "breakpoint inside the guard");
#endif
    // Nor is a floating-point trap.
    ExpectEndedBy(InChild([] {
        plat::SetFaultGuardEnabled(true);
        feenableexcept(FE_DIVBYZERO);
        auto call = [] { g_sinkFloat = 1.0 / g_zeroFloat; };
        plat::RunGuardedCall(call);
        return 144;
    }), SIGFPE, "floating-point trap inside the guard");
    // Switched off, the step runs unguarded.
    ExpectEndedBy(InChild([] {
        plat::SetFaultGuardEnabled(false);
        auto call = [] { IllegalInstruction(); };
        plat::RunGuardedCall(call);
        return 142;
    }), SIGILL, "guard switched off");
}

TEST(FaultGuard, CleanStepsRunWhetherOnOrOff) {
    for (bool on : {false, true}) {
        plat::SetFaultGuardEnabled(on);
        EXPECT_EQ(plat::IsFaultGuardEnabled(), on);
        int runs = 0;
        auto step = [&] { ++runs; };
        FaultInfo info;
        info.kind = FaultKind::StackOverflow;
        EXPECT_TRUE(plat::RunGuardedCall(step, &info));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(info.kind, FaultKind::None);
    }
    plat::SetFaultGuardEnabled(false);
}

}  // namespace
