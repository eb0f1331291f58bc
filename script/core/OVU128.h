#pragma once
// A 128-bit unsigned value as four 32-bit words, least significant first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/core/Binding.h"

extern const NamedScriptTypeInfo kOVU128Type;

class OVU128 final : public OVObject {
public:
    OVU128() : OVObject(&kOVU128Type) {}
    void Set(const uint32_t words[4]) {
        for (int i = 0; i < 4; ++i) m_words[i] = words[i];
    }
    const uint32_t* Get() const { return m_words; }
    // "0x" and 32 upper-case hexadecimal digits.
    std::string ToText() const;

private:
    uint32_t m_words[4] = {};
};

// "0x" then hexadecimal digits, most significant first, low 128 bits kept; the
// first other character ends the digits (they keep their places). Other texts are 0.
void ParseU128Text(const char* text, size_t length, uint32_t words[4]);
// Argument narg must be an OVU128 (else its type error); its value.
void ReadU128Argument(lua_State* L, int narg, uint32_t words[4]);
// Pushes a new OVU128 holding words; the script object holds its only reference.
int PushNewU128(lua_State* L, const uint32_t words[4]);
