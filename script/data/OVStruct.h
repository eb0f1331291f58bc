#pragma once
// Binary record definitions (ordered, named, typed members) and the records
// read from files by them.
#include <cstdint>
#include <string>
#include <vector>

#include "script/core/Binding.h"
#include "script/data/OVArray.h"

extern const NamedScriptTypeInfo kOVStructDefType;
extern const NamedScriptTypeInfo kOVStructType;

struct MemberDef {
    std::string name;
    int32_t type = OV_UBYTE;
    int32_t length = 0;        // OV_STRING bytes, OV_ARRAY elements
    int32_t elementType = 0;   // OV_ARRAY
};

class OVStructDef final : public OVObject {
public:
    OVStructDef() : OVObject(&kOVStructDefType) {}
    std::vector<MemberDef>& Members() { return m_members; }
    const std::vector<MemberDef>& Members() const { return m_members; }
    // The first member with exactly that name, or -1.
    int FindMember(const std::string& name) const;

    static OVStructDef* Check(lua_State* L, int n);

private:
    std::vector<MemberDef> m_members;
};

class OVStruct final : public OVObject {
public:
    // A member's value as read: the bytes of a number or text, or an array.
    struct Value {
        bool filled = false;
        std::vector<uint8_t> bytes;
        OVArray* array = nullptr;   // one reference held
    };

    OVStruct() : OVObject(&kOVStructType) {}
    ~OVStruct() override { Clear(); }

    // Keeps a reference on def; one empty value per member.
    void Bind(OVStructDef* def);
    void Clear();
    OVStructDef* GetDef() const { return m_def; }
    std::vector<Value>& Values() { return m_values; }

    static OVStruct* Check(lua_State* L, int n);

private:
    bool m_bound = false;
    OVStructDef* m_def = nullptr;
    std::vector<Value> m_values;
};
