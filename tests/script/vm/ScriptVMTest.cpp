// The VM interface: the boolean and 128-bit argument checks, the checks of a
// bound call, the number conversion, the log texts, and the state a binding
// finds itself in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "script/ScriptTestHelpers.h"
#include "script/core/CoreClasses.h"
#include "script/data/OVArray.h"
#include "script/vm/ScriptVM.h"

namespace {

// A bare VM with the core classes and two probes: Bool(x) and U128(x) store what
// the checks read.
class VMTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The listener is set before the VM exists, so text logged during creation and library
        // setup also lands in log. It points into this fixture, which is why TearDown has to unset
        // it.
        SetScriptLogListener(&log);
        vm = CreateScriptVM(nullptr);
        ASSERT_NE(vm, nullptr);
        vm->OpenLibraries();
        RegisterCoreClasses(vm->GetState());
        // A lambda without captures converts to a plain C function pointer, so the probes cannot
        // reach the fixture object and hand results back through static members.
        Define("Bool", [](lua_State* L) {
            s_boolean = GetScriptVM(L)->CheckBoolean(1);
            return 0;
        });
        Define("U128", [](lua_State* L) {
            GetScriptVM(L)->CheckU128(1, s_words);
            return 0;
        });
        // Scripts in these tests need this binding because the VM lacks the base library
        // functions. A false condition raises an error, which Exec returns as text.
        Define("assert", [](lua_State* L) {
            if (!GetScriptVM(L)->ToBoolean(1)) RaiseScriptError(GetScriptVM(L), "assertion failed");
            return 0;
        });
        Define("Warn", [](lua_State* L) {
            ScriptWarning(L, "low %s", "fuel");
            return 0;
        });
    }
    void TearDown() override {
        // The VM goes first, while the listener is still valid for anything it logs as it closes.
        DestroyScriptVM(vm);
        SetScriptLogListener(nullptr);
    }
    // SetTable takes the key from below the value, so the name is pushed before the closure.
    void Define(const char* name, ScriptCFunction f) {
        vm->PushString(name);
        vm->PushCClosure(f, 0);
        vm->SetTable(vm->GlobalsIndex());
    }
    // Runs code; "" on success, else the error message.
    std::string Exec(const std::string& code) {
        struct Piece {
            const std::string* text;
            bool done;
        } piece{&code, false};
        // The reader hands over the whole text on its first call; the null on the second tells the
        // loader that the chunk has ended.
        auto reader = [](void* data, size_t* size) -> const char* {
            auto* p = static_cast<Piece*>(data);
            if (p->done) return nullptr;
            p->done = true;
            *size = p->text->size();
            return p->text->data();
        };
        int status = vm->Load(reader, &piece, "=test");
        if (status == 0) status = vm->PCall(0, 0);
        // The message is copied before SetTop clears the stack, since the VM owns the characters.
        // An error value without a string form becomes "?".
        std::string error = status == 0 ? "" : (vm->ToString(-1) ? vm->ToString(-1) : "?");
        vm->SetTop(0);
        return error;
    }

    ScriptVM* vm = nullptr;
    rivtest::CapturingLog log;
    static double s_boolean;
    static uint32_t s_words[4];
};

double VMTest::s_boolean = -1;
uint32_t VMTest::s_words[4] = {};

TEST_F(VMTest, CheckBooleanTable) {
    struct Case {
        const char* argument;
        double expected;
    };
    // Zero, strings and tables count as true, even the string 'false'. A nil or missing argument
    // raises an error instead of reading as false.
    const Case cases[] = {{"0", 1.0}, {"'false'", 1.0}, {"true", 1.0}, {"{}", 1.0}, {"false", 0.0}};
    for (const Case& c : cases) {
        // -1 is neither possible result, so a probe that stored nothing cannot pass on the
        // previous case's value.
        s_boolean = -1;
        EXPECT_EQ(Exec(std::string("Bool(") + c.argument + ")"), "") << c.argument;
        EXPECT_EQ(s_boolean, c.expected) << c.argument;
    }
    EXPECT_NE(Exec("Bool(nil)").find("boolean expected, got nil"), std::string::npos);
    EXPECT_NE(Exec("Bool()").find("boolean expected, got no value"), std::string::npos);
}

TEST_F(VMTest, CheckU128Table) {
    struct Case {
        const char* text;
        uint32_t words[4];
    };
    const std::string ones(32, 'F');
    // Word 0 is the least significant. Without a lowercase "0x" the result is zero. Digit places
    // follow the length of the text, and everything from the first bad digit on reads as zero:
    // 0x12G4 gives 0x1200, not 0x12. Of 33 digits the first is dropped, so 0x21000... leaves a 1
    // at the top of word 3.
    const Case cases[] = {
        {"0xFF", {255, 0, 0, 0}},
        {"0x", {0, 0, 0, 0}},
        {"255", {0, 0, 0, 0}},
        {"0X10", {0, 0, 0, 0}},
        {"0x1z", {0x10, 0, 0, 0}},
        {"0x12G4", {0x1200, 0, 0, 0}},
        {"0x100000000000000000000000000000000", {0, 0, 0, 0}},   // 33 digits: the last 32 kept
        {"0x210000000000000000000000000000000", {0, 0, 0, 0x10000000}},
        {"0xzz", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exec(std::string("U128('") + c.text + "')"), "") << c.text;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s_words[i], c.words[i]) << c.text << " word " << i;
    }
    EXPECT_EQ(Exec("U128('0x" + ones + "')"), "");
    for (uint32_t w : s_words) EXPECT_EQ(w, 0xFFFFFFFFu);
    // The words still hold all ones from the check above, so zeros here prove that the object was
    // read.
    EXPECT_EQ(Exec("local v = OVU128() U128(v)"), "");
    for (uint32_t w : s_words) EXPECT_EQ(w, 0u);
    EXPECT_NE(Exec("U128(5)").find("OVU128 expected, got number"), std::string::npos);
}

TEST_F(VMTest, NumberToIntTable) {
    struct Case {
        double value;
        int32_t expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut toward zero and whole values wrap modulo 2^32: 4294967295 becomes -1 and
    // 2^32 + 7 becomes 7. NaN and the infinities give 0.
    const Case cases[] = {
        {255.9, 255}, {-1.9, -1}, {4294967295.0, -1}, {4294967296.0 + 7, 7},
        {std::nan(""), 0}, {inf, 0}, {-inf, 0}, {1e300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptNumberToInt(c.value), c.expected) << c.value;
}

// The checks every bound call makes: the object of its class, number and string
// arguments (numeric strings read as numbers, a zero is still a number).
TEST_F(VMTest, BoundCallArgumentTable) {
    struct Case {
        const char* code;
        const char* error;   // part of the message; "" when the call succeeds
    };
    // The cases share the globals a and d, so order matters: the first expects element 1 to be 0
    // before the second stores 0.5 there. With a colon call the object is not counted, so #1 is
    // the first written argument; with a dot call #1 is the object itself.
    const Case cases[] = {
        {"assert(a:Get(1) == 0)", ""},
        {"a:Set('1', '0.5') assert(a:Get(1) == 0.5)", ""},
        {"a:Set(0, 0.25) a:Set(0, 0) assert(a:Get(0) == 0)", ""},
        {"assert(a:Get(2, 'more') == 0)", ""},
        {"a:Get('x')", "bad argument #1 to 'Get' (number expected, got string)"},
        {"a:Get()", "bad argument #1 to 'Get' (number expected, got no value)"},
        {"a:Set(1, nil)", "bad argument #2 to 'Set' (number expected, got nil)"},
        {"a.Get(5)", "bad argument #1 to 'Get' (OVArray expected, got number)"},
        {"a.Get(d, 1)", "bad argument #1 to 'Get' (OVArray expected, got userdata)"},
        {"assert(d:Get('k') == 2)", ""},
        {"d:Set('five', 'text') assert(d:Get('five') == 'text')", ""},
        {"d:Get({})", "bad argument #1 to 'Get' (string expected, got table)"},
        {"d.Get('k')", "bad argument #1 to 'Get' (OVDictionary expected, got string)"},
    };
    // Four float elements (the bare VM has no OV_ constants).
    ASSERT_EQ(Exec("a = OVArray(" + std::to_string(OV_FLOAT) + ", 4) d = OVDictionary() d:Set('k', 2)"), "");
    for (const Case& c : cases) {
        const std::string error = Exec(c.code);
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << c.code;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
        }
    }
}

TEST_F(VMTest, GlobalsIndexIsTheGlobalsTable) {
    // This is the globals pseudo-index of Lua 5.1, which Define passes to SetTable.
    EXPECT_EQ(vm->GlobalsIndex(), -10002);
    EXPECT_EQ(Exec("assert(type == nil and print == nil and string ~= nil and math ~= nil)"), "");
}

TEST_F(VMTest, StringsHaveNoMethodsAndTableGetnCountsN) {
    // Stock Lua 5.1 gives strings a metatable that makes this call work; here it must fail.
    EXPECT_NE(Exec("local s = ('abc'):len()"), "");
    // The size stored by setn wins over the real length: the empty table reports 9. Stock Lua 5.1
    // raises an error on setn.
    EXPECT_EQ(Exec("assert(table.getn({1, 2, 3}) == 3) local t = {} table.setn(t, 9) assert(table.getn(t) == 9)"), "");
}

TEST_F(VMTest, WarningWithoutCallingScriptFrameIsShort) {
    // Called straight from C++, Warn has no script function beneath it, so the text carries no
    // position.
    vm->GetGlobal("Warn");
    EXPECT_EQ(vm->PCall(0, 0), 0);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "WARNING: low fuel");
    log.texts.clear();
    EXPECT_EQ(Exec("function Caller() Warn() end Caller()"), "");
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "WARNING: :[global Caller]:1: low fuel");
}

TEST_F(VMTest, ErrorTextIsLoggedVerbatim) {
    // The text holds format specifiers but no arguments follow, so treating it as a format would
    // read values that were never passed.
    ScriptError(vm->GetState(), "bad %s here %d");
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "ERROR: :bad %s here %d");
}

TEST_F(VMTest, BindingFindsItsVM) {
    static ScriptVM* seen = nullptr;
    Define("Probe", [](lua_State* L) {
        seen = GetScriptVM(L);
        return 0;
    });
    EXPECT_EQ(Exec("Probe()"), "");
    EXPECT_EQ(seen, vm);
}

TEST_F(VMTest, PrecompiledChunkIsRefused) {
    // Escape plus "Lua" is the signature of compiled Lua code, and 0x51 marks version 5.1. Exec
    // returns the refusal as its error text.
    const std::string binary = "\x1bLua\x51";
    EXPECT_NE(Exec(binary).find("precompiled"), std::string::npos);
}

TEST_F(VMTest, RaisedErrorCarriesTheMessage) {
    // The return type is spelled out because the body has no return statement: RaiseScriptError
    // leaves by raising. The whole text is compared below, so no position may be put before it.
    Define("Raise", [](lua_State* L) -> int { RaiseScriptError(GetScriptVM(L), "Array type can't be %s", "made"); });
    EXPECT_EQ(Exec("Raise()"), "Array type can't be made");
}

}  // namespace
