#pragma once
// Fault guard: a step run under it that faults (bad memory access, bus error,
// illegal instruction, integer division by zero, bad system call) or aborts
// (abort, a failed assertion) is abandoned and reported as failed instead of
// ending the process.
#include <cstdint>

namespace plat {

enum class FaultKind : uint8_t {
    None = 0,
    AccessViolation,     // SIGSEGV
    StackOverflow,       // SIGSEGV just below the thread's stack
    InPageError,         // SIGBUS (e.g. a mapped file that shrank)
    IllegalInstruction,  // SIGILL, privileged instructions included
    IntDivideByZero,     // SIGFPE from integer division (Linux reports INT_MIN / -1 alike)
    Abort,               // SIGABRT this process raised on the step's thread (abort, assert)
    BadSystemCall,       // SIGSYS from the kernel
};

struct FaultInfo {
    FaultKind kind = FaultKind::None;
    int signal = 0;
    int code = 0;            // si_code
    uintptr_t address = 0;   // faulting address (or instruction)
};

const char* FaultKindName(FaultKind kind);

// Runs step(user). True when it returned; false when a fault inside it was
// taken, with *info (when given) telling which. A taken fault leaves the step
// at the faulting instruction: no destructors of the step's frames run and
// locks it held stay held, so the caller should only save what it can and end.
// Faults of other kinds, signals sent by kill/raise (other than SIGABRT raised
// by this process, which is how abort ends it), SIGABRT sent by another
// process, and floating-point traps pass on to the handling that was in place
// before (by default: the process ends). Guards nest; each thread gets its own alternate signal stack on first
// use so a stack overflow is taken too. The handler does no I/O and no
// allocation. While the guard is switched off the step simply runs.
bool RunGuarded(void (*step)(void*), void* user, FaultInfo* info = nullptr);

template <class F>
bool RunGuardedCall(F& fn, FaultInfo* info = nullptr) {
    return RunGuarded([](void* p) { (*static_cast<F*>(p))(); }, &fn, info);
}

// The run-time switch. The guard starts on, except in sanitizer builds
// (RIV_SANITIZED), where it starts off so the sanitizer reports faults itself;
// the environment variable RIV_FAULT_GUARD=0 or =1 overrides that start value.
void SetFaultGuardEnabled(bool on);
bool IsFaultGuardEnabled();

// Gives the calling thread its alternate signal stack now (RunGuarded does it
// on first use). False when the stack could not be set up; guarded steps on
// this thread still run, but a stack overflow there is not taken.
bool PrepareFaultGuardThread();

}  // namespace plat
