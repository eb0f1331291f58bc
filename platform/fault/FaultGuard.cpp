#include "platform/fault/FaultGuard.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace plat {

namespace {

// What the handler reads and writes: plain data with constant initialisation
// in static TLS, so touching it from the handler needs no lazy set-up, even
// when this code is part of a loaded library.
struct GuardState {
    sigjmp_buf* target;   // innermost guarded step of this thread, null outside
    uintptr_t stackLow;   // lowest address of this thread's stack, 0 unknown
    int prepared;         // 0 not yet, 1 ready, 2 no alternate stack
    int signal;
    int code;
    uintptr_t address;
    uint8_t kind;
};
__attribute__((tls_model("initial-exec"))) thread_local GuardState t_state = {};

// The alternate stack this code gave the thread; released when the thread ends.
struct AltStack {
    void* mem = nullptr;
    size_t size = 0;
    ~AltStack() {
        if (!mem) return;
        stack_t ss{};
        ss.ss_flags = SS_DISABLE;
        sigaltstack(&ss, nullptr);
        munmap(mem, size);
    }
};
thread_local AltStack t_altStack;

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);
struct sigaction g_previous[kSignalCount];
std::once_flag g_installOnce;

#ifdef RIV_SANITIZED
constexpr bool kDefaultOn = false;
#else
constexpr bool kDefaultOn = true;
#endif
std::atomic<int> g_enabled{-1};  // -1 not yet decided

int SignalSlot(int sig) {
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == sig) return i;
    }
    return -1;
}

FaultKind Classify(int sig, int code, uintptr_t addr, uintptr_t stackLow) {
    switch (sig) {
    case SIGSEGV: {
        const uintptr_t below = 1u << 20;  // guard area and large frames
        if (stackLow && addr < stackLow + 4096 && addr + below >= stackLow) return FaultKind::StackOverflow;
        return FaultKind::AccessViolation;
    }
    case SIGBUS: return FaultKind::InPageError;
    case SIGILL: return FaultKind::IllegalInstruction;
    case SIGFPE: return code == FPE_INTDIV ? FaultKind::IntDivideByZero : FaultKind::None;
    case SIGSYS: return FaultKind::BadSystemCall;
    default: return FaultKind::None;
    }
}

// Hands a signal we do not take to what was installed before us.
void PassOn(int sig, siginfo_t* si, void* ctx) {
    const int slot = SignalSlot(sig);
    const struct sigaction& prev = g_previous[slot < 0 ? 0 : slot];
    const bool sent = si == nullptr || si->si_code <= 0;
    if (slot >= 0) {
        if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
            prev.sa_sigaction(sig, si, ctx);
            return;
        }
        if (prev.sa_handler == SIG_IGN && sent) return;
        if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
            prev.sa_handler(sig);
            return;
        }
    }
    // Default action: restore it; a fault then happens again on return, a sent
    // signal is raised again (it is blocked until this handler returns).
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    if (sent) raise(sig);
}

// abort and raise send SIGABRT to the calling thread; kill from elsewhere
// carries the sender's process id.
bool RaisedHere(int sig, const siginfo_t* si) {
    return sig == SIGABRT && si->si_code <= 0 && si->si_pid == getpid();
}

void Handler(int sig, siginfo_t* si, void* ctx) {
    GuardState& st = t_state;
    if (st.target && si && (si->si_code > 0 || RaisedHere(sig, si))) {
        const uintptr_t addr = si->si_code > 0 ? reinterpret_cast<uintptr_t>(si->si_addr) : 0;
        const FaultKind kind = RaisedHere(sig, si) ? FaultKind::Abort : Classify(sig, si->si_code, addr, st.stackLow);
        if (kind != FaultKind::None) {
            st.signal = sig;
            st.code = si->si_code;
            st.address = addr;
            st.kind = uint8_t(kind);
            siglongjmp(*st.target, 1);
        }
    }
    const int savedErrno = errno;
    PassOn(sig, si, ctx);
    errno = savedErrno;
}

void Install() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = Handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
}

}  // namespace

const char* FaultKindName(FaultKind kind) {
    switch (kind) {
    case FaultKind::None: return "none";
    case FaultKind::AccessViolation: return "access violation";
    case FaultKind::StackOverflow: return "stack overflow";
    case FaultKind::InPageError: return "in-page error";
    case FaultKind::IllegalInstruction: return "illegal instruction";
    case FaultKind::IntDivideByZero: return "integer division by zero";
    case FaultKind::Abort: return "abort";
    case FaultKind::BadSystemCall: return "bad system call";
    }
    return "unknown";
}

void SetFaultGuardEnabled(bool on) { g_enabled.store(on ? 1 : 0); }

bool IsFaultGuardEnabled() {
    int v = g_enabled.load();
    if (v < 0) {
        const char* env = std::getenv("RIV_FAULT_GUARD");
        int start = kDefaultOn ? 1 : 0;
        if (env && env[0] == '0') start = 0;
        if (env && env[0] == '1') start = 1;
        g_enabled.compare_exchange_strong(v, start);
        v = g_enabled.load();
    }
    return v == 1;
}

bool PrepareFaultGuardThread() {
    GuardState& st = t_state;
    if (st.prepared) return st.prepared == 1;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0) st.stackLow = reinterpret_cast<uintptr_t>(addr);
        pthread_attr_destroy(&attr);
    }
    bool ok = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0) {
        ok = false;
    } else if (current.ss_flags & SS_DISABLE) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t size = std::max<size_t>(size_t(64) << 10, size_t(SIGSTKSZ) * 4);
        void* mem = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mem == MAP_FAILED) {
            ok = false;
        } else {
            mprotect(mem, page, PROT_NONE);  // overflowing the handler's stack faults cleanly
            stack_t ss{};
            ss.ss_sp = static_cast<char*>(mem) + page;
            ss.ss_size = size;
            if (sigaltstack(&ss, nullptr) != 0) {
                munmap(mem, size + page);
                ok = false;
            } else {
                t_altStack.mem = mem;
                t_altStack.size = size + page;
            }
        }
    }
    st.prepared = ok ? 1 : 2;
    return ok;
}

bool RunGuarded(void (*step)(void*), void* user, FaultInfo* info) {
    if (info) *info = FaultInfo{};
    if (!IsFaultGuardEnabled()) {
        step(user);
        return true;
    }
    PrepareFaultGuardThread();
    std::call_once(g_installOnce, Install);
    GuardState& st = t_state;
    sigjmp_buf* const outer = st.target;
    sigjmp_buf here;
    if (sigsetjmp(here, 1) == 0) {
        st.target = &here;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        step(user);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        st.target = outer;
        return true;
    }
    // Back from the handler: the step was abandoned.
    st.target = outer;
    if (info) {
        info->kind = FaultKind(st.kind);
        info->signal = st.signal;
        info->code = st.code;
        info->address = st.address;
    }
    return false;
}

}  // namespace plat
