#pragma once
// Bit operations, byte order and number texts on values of a script data type.
#include <cstdint>
#include <string>

// The value's bytes reversed within the type's width (1-byte types narrowed only).
int64_t ConvertEndianValue(int32_t type, uint32_t bits);
// "%X" of the bits, zero-padded to at least digits; any digit count.
std::string HexText(uint32_t bits, int32_t digits);
// Decimal, zero-padded to at least digits, a negative value keeping its sign.
std::string PaddedDecimalText(int32_t value, int32_t digits);
// A C long with automatic base (0x hexadecimal, leading 0 octal), held to 32 bits.
int32_t ParseScriptInteger(const char* text);

// Digit counts above this are refused (a script's mistake, not a text to build).
constexpr int32_t kMaxTextDigits = 1 << 16;
