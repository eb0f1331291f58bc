/*
 * Stores numbers of one chosen type in a packed block of bytes and offers them to scripts.
 * Allocate sets type, count and storage together, and the other operations derive their byte
 * offsets from these. The script functions check indexes and values and answer bad ones with a
 * warning, leaving the array unchanged. The class's own Get and Set make no such checks, so native
 * callers must do so themselves.
 */
#include "script/data/OVArray.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "script/core/CoreClasses.h"
#include "script/core/ScriptLog.h"

const NamedScriptTypeInfo kOVArrayType("OVArray");

// Depends on the integer codes forming one unbroken run; an integer type numbered outside it would
// be missed.
bool IsScriptIntegerType(int32_t type) { return type >= OV_UBYTE && type <= OV_SDWORD; }

// The value has already been reduced to 32 bits, so the 32-bit types have nothing left to test.
// For OV_UDWORD a negative value is just a bit pattern: -1 is stored as 4294967295.
bool FitsScriptType(int32_t type, int32_t value) {
    switch (type) {
        case OV_UBYTE: return value >= 0 && value <= 255;
        case OV_SBYTE: return value >= -128 && value <= 127;
        case OV_UWORD: return value >= 0 && value <= 65535;
        case OV_SWORD: return value >= -32768 && value <= 32767;
        default: return true;
    }
}

// The bits 0xFF give 255 as OV_UBYTE and -1 as OV_SBYTE. The result has 64 bits so that 0xFFFFFFFF
// can be 4294967295 as OV_UDWORD and -1 as OV_SDWORD.
int64_t NarrowToScriptType(int32_t type, uint32_t bits) {
    switch (type) {
        case OV_UBYTE: return uint8_t(bits);
        case OV_SBYTE: return int8_t(uint8_t(bits));
        case OV_UWORD: return uint16_t(bits);
        case OV_SWORD: return int16_t(uint16_t(bits));
        case OV_SDWORD: return int32_t(bits);
        default: return bits;
    }
}

void OVArray::Free() {
    if (m_allocated) delete[] m_data;
    m_data = nullptr;
    m_allocated = false;
    // With the count at 0 the script functions find no valid index, so the null data pointer is
    // not read.
    m_count = 0;
}

OVArray::AllocateResult OVArray::Allocate(int32_t type, int32_t count) {
    // Old storage goes before the request is examined, so a refused call leaves the array empty,
    // not with its former contents.
    Free();
    const size_t size = ScriptElementSize(type);
    if (size == 0) return AllocateResult::kBadType;
    // Dividing the limit avoids a product that could overflow. For OV_DOUBLE the largest count is
    // 2147483648 / 8 = 268435456.
    if (count < 0 || size_t(count) > kMaxBytes / size) return AllocateResult::kBadCount;
    // At least one byte is requested, so an empty array still has a non-null pointer. The trailing
    // parentheses zero the storage, and nothrow turns exhausted memory into kBadCount.
    uint8_t* data = new (std::nothrow) uint8_t[std::max<size_t>(size_t(count) * size, 1)]();
    if (!data) return AllocateResult::kBadCount;
    m_data = data;
    m_allocated = true;
    m_type = type;
    m_count = count;
    return AllocateResult::kOk;
}

// The index must lie within 0 to count - 1. Integers keep only their low bits, so 300 written to
// an OV_UBYTE element becomes 44; the script's Set refuses such a value beforehand.
void OVArray::Set(int32_t index, double value) {
    uint8_t* p = m_data + size_t(index) * ScriptElementSize(m_type);
    switch (m_type) {
        case OV_UBYTE:
        case OV_SBYTE: p[0] = uint8_t(ScriptNumberToInt(value)); break;
        case OV_UWORD:
        case OV_SWORD: { const uint16_t v = uint16_t(ScriptNumberToInt(value)); std::memcpy(p, &v, 2); break; }
        case OV_UDWORD:
        case OV_SDWORD: { const uint32_t v = uint32_t(ScriptNumberToInt(value)); std::memcpy(p, &v, 4); break; }
        case OV_FLOAT: { const float v = float(value); std::memcpy(p, &v, 4); break; }
        case OV_DOUBLE: std::memcpy(p, &value, 8); break;
        default: break;
    }
}

void OVArray::ConvertEndian(lua_State* L) {
    const size_t size = ScriptElementSize(m_type);
    for (int32_t i = 0; i < m_count; ++i) {
        uint8_t* p = m_data + size_t(i) * size;
        switch (m_type) {
            case OV_UBYTE:
            case OV_SBYTE: break;
            case OV_UWORD:
            case OV_SWORD:
            case OV_UDWORD:
            case OV_SDWORD:
            // Reversing the whole element swaps its byte order: the bytes 12 34 of an OV_UWORD
            // become 34 12, and a second call restores them.
            case OV_FLOAT: std::reverse(p, p + size); break;
            case OV_DOUBLE: ScriptWarning(L, "Double endian conversion not supported"); break;
            default: ScriptWarning(L, "MemberName type unknown, possible bug in script function"); break;
        }
    }
}

// ---- script class ----

namespace {

struct ArrayClass : ScriptClass<ArrayClass, OVArray> {
    static constexpr const char* kName = "OVArray";
    static const ScriptMethod kMethods[];
};

int New(lua_State* L) {
    int arg = 1;
    // Each read moves arg on to the next argument, so the type has to be read before the count.
    const int32_t type = GetArgInt(L, arg);
    const int32_t count = GetArgInt(L, arg);
    ScriptRef<OVArray> array(OVArray::Create());
    switch (array->Allocate(type, count)) {
        // RaiseScriptError does not return, so neither failing case runs on into the next.
        case OVArray::AllocateResult::kBadType: RaiseScriptError(GetScriptVM(L), "Array type can't be created");
        case OVArray::AllocateResult::kBadCount:
            RaiseScriptError(GetScriptVM(L), "Array of (%i) elements can't be created", count);
        case OVArray::AllocateResult::kOk: break;
    }
    // The push happens while the creation reference is still held; that one is dropped on return,
    // leaving the object to the script.
    return PushObjectRef(L, array.get());
}

// The element an index number names; false with the warning when it names
// none (NaN and infinities included).
bool NamesElement(lua_State* L, const OVArray* a, double number, int32_t* index) {
    *index = ScriptNumberToInt(number);
    // The converted index is not enough by itself: a NaN may convert to an integer that happens to
    // be in range.
    if (ScriptNumberTruncates(number) && *index >= 0 && *index < a->GetCount()) return true;
    ScriptWarning(L, "Index parameter out of range");
    return false;
}

int Get(lua_State* L, OVArray* a, int arg, int results) {
    int32_t index = 0;
    // A bad index returns the result count as it came in, with no value added.
    if (!NamesElement(L, a, GetArgDouble(L, arg), &index)) return results;
    PushResultDouble(L, a->Get(index), results);
    return results;
}

int Set(lua_State* L, OVArray* a, int arg, int results) {
    const double indexNumber = GetArgDouble(L, arg);
    const double value = GetArgDouble(L, arg);
    int32_t index = 0;
    if (!NamesElement(L, a, indexNumber, &index)) return results;
    // An integer element holds no value that truncates to no integer, nor one
    // beyond its width.
    const bool integer = IsScriptIntegerType(a->GetType());
    // 256 for an OV_UBYTE element is refused, not wrapped to 0. Floating-point elements skip this
    // test and accept NaN and infinities too.
    if (integer && (!ScriptNumberTruncates(value) || !FitsScriptType(a->GetType(), ScriptNumberToInt(value)))) {
        ScriptWarning(L, "Value parameter out of range");
        return results;
    }
    a->Set(index, value);
    return results;
}

int GetSize(lua_State* L, OVArray* a, int, int results) {
    PushResultInt(L, a->GetCount(), results);
    return results;
}

int ConvertEndian(lua_State* L, OVArray* a, int, int results) {
    a->ConvertEndian(L);
    return results;
}

// Compares two arrays of the same type, either whole or over one section that has the same start
// in both. A mismatch of type, size or bounds gives a warning and no result, which differs from a
// result of false.
int Compare(lua_State* L, OVArray* a, int arg, int results) {
    OVArray* b = OVArray::Check(L, arg++);
    // The two arrays take stack positions 1 and 2, so anything above them means a section was
    // given.
    const bool section = GetScriptVM(L)->GetTop() > 2;
    int32_t start = 0;
    int32_t length = 0;
    if (section) {
        start = GetArgInt(L, arg);
        length = GetArgInt(L, arg);
    }
    if (a->GetType() != b->GetType()) {
        ScriptWarning(L, "Arrays data types are different");
        return results;
    }
    if (section) {
        // Added in 64 bits because a start of 2147483647 and a length of 1 would overflow 32; the
        // sum 2147483648 then exceeds any count.
        const int64_t end = int64_t(start) + length;
        if (start < 0 || length < 0 || end > a->GetCount() || end > b->GetCount()) {
            ScriptWarning(L, "Section to compare out of bounds");
            return results;
        }
    } else if (a->GetCount() != b->GetCount()) {
        ScriptWarning(L, "Array sizes are different");
        return results;
    } else {
        length = a->GetCount();
    }
    const size_t size = ScriptElementSize(a->GetType());
    // For OV_UWORD, start 3 and length 2 give byte offset 6 and 4 bytes to compare.
    const size_t from = size_t(start) * size;
    const size_t bytes = size_t(length) * size;
    // The comparison is by bytes, not by number: 0.0 and -0.0 differ, while NaNs with the same
    // bits are equal. An empty range counts as equal without touching the data.
    PushResultBool(L, bytes == 0 || std::memcmp(a->GetData() + from, b->GetData() + from, bytes) == 0, results);
    return results;
}

using C = ArrayClass;
const ScriptMethod ArrayClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"Get", ScriptThunk<C, Get>},
    {"Set", ScriptThunk<C, Set>},
    {"GetSize", ScriptThunk<C, GetSize>},
    {"ConvertEndian", ScriptThunk<C, ConvertEndian>},
    {"Compare", ScriptThunk<C, Compare>},
    {nullptr, nullptr},
};

}  // namespace

OVArray* OVArray::Check(lua_State* L, int n) { return ArrayClass::Check(L, n); }

const ScriptClassDef kOVArrayClass{"OVArray", ArrayClass::kMethods, New, ReleaseScriptObject};
