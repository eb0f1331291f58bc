/*
 * Makes a 128-bit value available to scripts as an object and converts between it and hexadecimal
 * text. The words are stored lowest first while text runs highest first, so both conversions
 * reverse the order. Native code takes a value from a script argument with ReadU128Argument and
 * hands one back with PushNewU128.
 */
#include "script/core/OVU128.h"

#include <cstdio>

#include "script/core/CoreClasses.h"

const NamedScriptTypeInfo kOVU128Type("OVU128");

namespace {

constexpr size_t kMaxNibbles = 32;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct U128Class : ScriptClass<U128Class, OVU128> {
    static constexpr const char* kName = "OVU128";
    static const ScriptMethod kMethods[];
};

int New(lua_State* L) { return PushNewObject(L, new OVU128); }

int CheckSelfOnly(lua_State*, OVU128*, int, int results) { return results; }

int GetAsString(lua_State* L, OVU128* value, int, int results) {
    PushResultString(L, value->ToText(), results);
    return results;
}

using C = U128Class;
const ScriptMethod U128Class::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"Get", ScriptThunk<C, CheckSelfOnly>},
    {"Set", ScriptThunk<C, CheckSelfOnly>},
    {"GetAsString", ScriptThunk<C, GetAsString>},
    {nullptr, nullptr},
};

}  // namespace

std::string OVU128::ToText() const {
    // Two characters of prefix, 32 digits and the terminator make 35 bytes; the zero padding keeps
    // that length fixed.
    char text[2 + kMaxNibbles + 1];
    std::snprintf(text, sizeof text, "0x%08X%08X%08X%08X", m_words[3], m_words[2], m_words[1], m_words[0]);
    return text;
}

void ParseU128Text(const char* text, size_t length, uint32_t words[4]) {
    words[0] = words[1] = words[2] = words[3] = 0;
    if (!text || length < 3 || text[0] != '0' || text[1] != 'x') return;
    const size_t digits = length - 2;
    for (size_t i = 0; i < digits; ++i) {
        const int v = HexValue(text[2 + i]);
        if (v < 0) break;
        // Places count from the end of the whole text. In "0x12" the '1' has place 1 and the '2'
        // place 0, giving 0x12; in "0x1g" the '1' still has place 1, giving 0x10.
        const size_t nibble = digits - 1 - i;
        // Skips surplus leading digits but goes on, since the low 32 are still to come.
        if (nibble >= kMaxNibbles) continue;
        words[nibble / 8] |= uint32_t(v) << (4 * (nibble % 8));
    }
}

void ReadU128Argument(lua_State* L, int narg, uint32_t words[4]) {
    const OVU128* value = U128Class::Check(L, narg);
    for (int i = 0; i < 4; ++i) words[i] = value->Get()[i];
}

int PushNewU128(lua_State* L, const uint32_t words[4]) {
    auto* value = new OVU128;
    value->Set(words);
    return PushNewObject(L, value);
}

const ScriptClassDef kOVU128Class{"OVU128", U128Class::kMethods, New, ReleaseScriptObject};
