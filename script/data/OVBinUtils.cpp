/*
 * Gives scripts bitwise, byte-order and number-text operations through a class that keeps no state
 * between calls. Plain helpers at the top do the arithmetic and build the texts. The functions
 * after them take arguments from the Lua stack, check them, call a helper and push the answer. The
 * argument readers advance arg, so the order of the reads is the order of the script's parameters.
 * An invalid data type or an oversized digit count ends the call with a warning and no pushed
 * value.
 */
#include "script/data/OVBinUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "script/core/CoreClasses.h"
#include "script/core/ScriptLog.h"
#include "script/data/OVArray.h"

int64_t ConvertEndianValue(int32_t type, uint32_t bits) {
    switch (type) {
        case OV_UWORD:
        case OV_SWORD: {
            // Only the low 16 bits take part, so 0x1234 becomes 0x3412. Narrowing comes after the
            // swap because the sign bit is in the other byte before it: 0x0080 as OV_SWORD swaps
            // to 0x8000 and returns -32768.
            const uint32_t swapped = ((bits & 0xFF) << 8) | ((bits >> 8) & 0xFF);
            return NarrowToScriptType(type, swapped);
        }
        case OV_UDWORD:
        case OV_SDWORD: return NarrowToScriptType(type, __builtin_bswap32(bits));
        default: return NarrowToScriptType(type, bits);
    }
}

std::string HexText(uint32_t bits, int32_t digits) {
    // Eight hexadecimal digits are the longest text of a 32-bit value, plus the ending zero.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%X", bits);
    std::string text = hex;
    // Padding only adds: 0xAB with 4 digits gives "00AB", while a count at or below the text's
    // length, zero and negatives included, leaves it whole.
    if (digits > int32_t(text.size())) text.insert(0, size_t(digits) - text.size(), '0');
    return text;
}

std::string PaddedDecimalText(int32_t value, int32_t digits) {
    // Negated in 64 bits because the magnitude of the lowest int32_t, 2147483648, does not fit in
    // 32.
    std::string magnitude = std::to_string(value < 0 ? -int64_t(value) : int64_t(value));
    // The minus sign takes one of the digits: -5 with 3 digits gives "-05", and 5 gives "005".
    const int32_t width = value < 0 ? digits - 1 : digits;
    if (width > int32_t(magnitude.size())) magnitude.insert(0, size_t(width) - magnitude.size(), '0');
    return value < 0 ? "-" + magnitude : magnitude;
}

int32_t ParseScriptInteger(const char* text) {
    errno = 0;
    // Text that does not start with a number gives 0, and trailing characters are ignored, so
    // "12abc" gives 12. A number too big even for long long comes back as that type's limit, which
    // the two tests below then clamp like other large values.
    const long long v = std::strtoll(text ? text : "", nullptr, 0);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

namespace {

struct BinUtilsClass : ScriptClass<BinUtilsClass, void> {
    static constexpr const char* kName = "OVBinUtils";
    static const ScriptMethod kMethods[];
};

bool SignedType(int32_t type) { return type == OV_SBYTE || type == OV_SWORD || type == OV_SDWORD; }

void PushTyped(lua_State* L, int32_t type, uint32_t bits, int& results) {
    // The same bits mean different numbers by type: 0xFFFFFFFF is pushed as -1 for OV_SDWORD and
    // as 4294967295 for OV_UDWORD.
    if (SignedType(type)) {
        PushResultInt(L, int32_t(bits), results);
    } else {
        PushResultUInt(L, bits, results);
    }
}

bool CheckType(lua_State* L, int32_t type) {
    if (IsScriptIntegerType(type)) return true;
    ScriptWarning(L, "DataType invalid for Binary operations");
    return false;
}

// The truncated value narrowed to the type, with a warning when it did not fit.
uint32_t NarrowedArgument(lua_State* L, int32_t type, int32_t value) {
    if (!FitsScriptType(type, value)) ScriptWarning(L, "Value out of DataType range");
    return uint32_t(NarrowToScriptType(type, uint32_t(value)));
}

template <bool IsAnd>
int Bitwise(lua_State* L, void*, int arg, int results) {
    const int32_t type = GetArgInt(L, arg);
    const uint32_t a = uint32_t(GetArgInt(L, arg));
    const uint32_t b = uint32_t(GetArgInt(L, arg));
    if (!CheckType(L, type)) return results;
    PushTyped(L, type, IsAnd ? (a & b) : (a | b), results);
    return results;
}

int Not(lua_State* L, void*, int arg, int results) {
    const int32_t type = GetArgInt(L, arg);
    const uint32_t a = uint32_t(GetArgInt(L, arg));
    if (!CheckType(L, type)) return results;
    // A logical not, answering 1 or 0. The value is narrowed first, so only bits inside the type's
    // width can make it count as nonzero.
    PushTyped(L, type, NarrowToScriptType(type, a) == 0 ? 1u : 0u, results);
    return results;
}

int ConvertEndian(lua_State* L, void*, int arg, int results) {
    const int32_t type = GetArgInt(L, arg);
    const int32_t value = GetArgInt(L, arg);
    if (!CheckType(L, type)) return results;
    const uint32_t bits = NarrowedArgument(L, type, value);
    // A double holds signed and unsigned 32-bit values exactly, so one push serves both kinds of
    // type.
    PushResultDouble(L, double(ConvertEndianValue(type, bits)), results);
    return results;
}

int IsBitOn(lua_State* L, void*, int arg, int results) {
    const int32_t type = GetArgInt(L, arg);
    const int32_t bit = GetArgInt(L, arg);
    const int32_t value = GetArgInt(L, arg);
    if (!CheckType(L, type)) return results;
    const uint32_t narrowed = uint32_t(NarrowToScriptType(type, NarrowedArgument(L, type, value)));
    // The mask keeps the shift count in 0 to 31, since shifting a 32-bit value by 32 or more is
    // undefined. Bit 33 therefore tests bit 1.
    PushResultBool(L, (narrowed & (1u << (uint32_t(bit) & 31u))) != 0, results);
    return results;
}

int FloatToInt(lua_State* L, void*, int arg, int results) {
    PushResultInt(L, GetArgInt(L, arg), results);
    return results;
}

bool DigitsArgument(lua_State* L, int arg, int32_t* digits) {
    *digits = 0;
    // Two stack entries are the object and the value, so the digit count was left out and 0 means
    // no padding.
    if (GetScriptVM(L)->GetTop() <= 2) return true;
    *digits = GetArgInt(L, arg);
    if (*digits <= kMaxTextDigits) return true;
    ScriptWarning(L, "Digits parameter out of range");
    return false;
}

int ToHex(lua_State* L, void*, int arg, int results) {
    const uint32_t bits = uint32_t(GetArgInt(L, arg));
    int32_t digits = 0;
    if (!DigitsArgument(L, arg, &digits)) return results;
    PushResultString(L, HexText(bits, digits), results);
    return results;
}

int ToString(lua_State* L, void*, int arg, int results) {
    ScriptVM* vm = GetScriptVM(L);
    // Booleans and strings are settled before the stack is checked for a digit count, so a count
    // has no effect on them.
    const int type = vm->Type(arg);
    if (type == vm->TypeBoolean()) {
        PushResultCString(L, vm->ToBoolean(arg) ? "true" : "false", results);
        return results;
    }
    if (type == vm->TypeString()) {
        PushResultString(L, std::string("\"") + vm->ToString(arg) + "\"", results);
        return results;
    }
    // With a digit count the number is read as a whole number and padded. Without one the VM's own
    // number text is used.
    if (vm->GetTop() > 2) {
        const int32_t value = GetArgInt(L, arg);
        int32_t digits = 0;
        if (!DigitsArgument(L, arg, &digits)) return results;
        PushResultString(L, PaddedDecimalText(value, digits), results);
        return results;
    }
    vm->CheckNumber(arg);
    PushResultCString(L, vm->ToString(arg), results);
    return results;
}

int ToNumber(lua_State* L, void*, int arg, int results) {
    const std::string text = GetArgString(L, arg);
    PushResultInt(L, ParseScriptInteger(text.c_str()), results);
    return results;
}

using C = BinUtilsClass;
// The pair of null pointers ends the table and has to stay last.
const ScriptMethod BinUtilsClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"And", ScriptThunk<C, Bitwise<true>>},
    {"Or", ScriptThunk<C, Bitwise<false>>},
    {"Not", ScriptThunk<C, Not>},
    {"ConvertEndian", ScriptThunk<C, ConvertEndian>},
    {"IsBitOn", ScriptThunk<C, IsBitOn>},
    {"FloatToInt", ScriptThunk<C, FloatToInt>},
    {"ToHex", ScriptThunk<C, ToHex>},
    {"ToString", ScriptThunk<C, ToString>},
    {"ToNumber", ScriptThunk<C, ToNumber>},
    {nullptr, nullptr},
};

}  // namespace

const ScriptClassDef kOVBinUtilsClass{"OVBinUtils", BinUtilsClass::kMethods, ScriptNewStateless<BinUtilsClass>,
                                      NoScriptCollector};
