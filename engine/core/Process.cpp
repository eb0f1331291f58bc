/*
 * Thin wrappers over the C library, a compiler atomic and the platform's message box; a null text
 * counts as an empty one.
 */
#include "engine/core/Process.h"

#include "platform/dialog/MessageBox.h"

#include <cstdlib>
#include <strings.h>

void ExitProgram() { std::exit(1); }

int ShowMessage(const char* text) {
    plat::ShowMessageBox("", text ? text : "");
    return 1;  // the OK button's result
}

int32_t AtomicIncrement(volatile int32_t* counter) { return __atomic_add_fetch(counter, 1, __ATOMIC_SEQ_CST); }

int CompareNoCase(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : ""); }
