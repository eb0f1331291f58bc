#pragma once
// Script data types and the typed numeric array scripts read files into, build
// sample data in and get the player's taps as.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/core/Binding.h"

enum ScriptDataType : int32_t {
    OV_UBYTE = 0,
    OV_SBYTE = 1,
    OV_UWORD = 2,
    OV_SWORD = 3,
    OV_UDWORD = 4,
    OV_SDWORD = 5,
    OV_STRING = 6,
    OV_STRINGSZ = 7,
    OV_FLOAT = 8,
    OV_DOUBLE = 9,
    OV_ARRAY = 10,
};

// Bytes of one element; 0 for a code that is not an element type.
inline size_t ScriptElementSize(int32_t type) {
    switch (type) {
        case OV_UBYTE:
        case OV_SBYTE: return 1;
        case OV_UWORD:
        case OV_SWORD: return 2;
        case OV_UDWORD:
        case OV_SDWORD:
        case OV_FLOAT: return 4;
        case OV_DOUBLE: return 8;
        default: return 0;
    }
}

// Codes 0..5: the integer types binary operations take.
bool IsScriptIntegerType(int32_t type);
// Whether the truncated value fits the type (codes 4 and 5 take any value).
bool FitsScriptType(int32_t type, int32_t value);
// The value narrowed to the type's width, sign-extended for the signed types.
int64_t NarrowToScriptType(int32_t type, uint32_t bits);

// An element as a script number: unsigned as non-negative, signed as signed, floats widened.
inline double ReadScriptElement(int32_t type, const uint8_t* p) {
    switch (type) {
        case OV_UBYTE: return p[0];
        case OV_SBYTE: return int8_t(p[0]);
        case OV_UWORD: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        case OV_SWORD: { int16_t v; std::memcpy(&v, p, 2); return v; }
        case OV_UDWORD: { uint32_t v; std::memcpy(&v, p, 4); return v; }
        case OV_SDWORD: { int32_t v; std::memcpy(&v, p, 4); return v; }
        case OV_FLOAT: { float v; std::memcpy(&v, p, 4); return v; }
        case OV_DOUBLE: { double v; std::memcpy(&v, p, 8); return v; }
        default: return 0;
    }
}

extern const NamedScriptTypeInfo kOVArrayType;

class OVArray final : public OVObject {
public:
    // Larger arrays are refused: a script's mistake, not a request to exhaust memory.
    static constexpr size_t kMaxBytes = size_t(1) << 31;

    enum class AllocateResult { kOk, kBadType, kBadCount };

    // Reference count 1, no storage.
    static OVArray* Create() { return new OVArray; }
    OVArray() : OVObject(&kOVArrayType) {}
    ~OVArray() override { Free(); }

    // Frees previous storage; zero-filled storage of count elements.
    AllocateResult Allocate(int32_t type, int32_t count);
    int32_t GetType() const { return m_type; }
    int32_t GetCount() const { return m_count; }
    size_t GetByteSize() const { return size_t(m_count) * ScriptElementSize(m_type); }
    uint8_t* GetData() { return m_data; }
    const uint8_t* GetData() const { return m_data; }
    double Get(int32_t index) const { return ReadScriptElement(m_type, m_data + size_t(index) * ScriptElementSize(m_type)); }
    // Stores a script number as the element type (integers truncated, floats rounded).
    void Set(int32_t index, double value);
    void SetFloat(int32_t index, float value) { reinterpret_cast<float*>(m_data)[index] = value; }
    // Swaps the bytes of every element; warns (through L, may be null) for double
    // elements and unknown types, once per element.
    void ConvertEndian(lua_State* L);

    static OVArray* Check(lua_State* L, int n);

private:
    void Free();

    bool m_allocated = false;
    int32_t m_count = 0;
    int32_t m_type = OV_UBYTE;
    uint8_t* m_data = nullptr;
};
