/*
 * Keeps the layout of binary records and the values read by it, and gives scripts access to single
 * members. A definition is built from a flat argument list; a record is bound to one and holds a
 * value for each member at the same index. File reading fills those values, after which Get turns
 * stored bytes into Lua values and ConvertEndian reverses them in place. A record holds a
 * reference on its definition and on each array in it, and Clear gives them back.
 */
#include "script/data/OVStruct.h"

#include <algorithm>
#include <cstring>

#include "script/core/CoreClasses.h"
#include "script/core/ScriptLog.h"

const NamedScriptTypeInfo kOVStructDefType("OVStructDef");
const NamedScriptTypeInfo kOVStructType("OVStruct");

int OVStructDef::FindMember(const std::string& name) const {
    for (size_t i = 0; i < m_members.size(); ++i) {
        // The index found here is also the index into a record's values. With duplicate names the
        // later members can't be reached by name.
        if (m_members[i].name == name) return int(i);
    }
    return -1;
}

void OVStruct::Bind(OVStructDef* def) {
    Clear();
    def->AddRef();
    m_def = def;
    // The values are sized once, here. A member added to the definition afterwards would have no
    // value in records already bound to it.
    m_values.assign(def->Members().size(), Value{});
    m_bound = true;
}

void OVStruct::Clear() {
    // The destructor and Bind both call this, also on a record that was never bound, where m_def
    // is null and must not be released.
    if (!m_bound) return;
    for (Value& v : m_values) {
        if (v.array) v.array->Release();
    }
    m_values.clear();
    m_def->Release();
    m_def = nullptr;
    m_bound = false;
}

namespace {

constexpr const char* kUnknownType = "MemberName type unknown, possible bug in script function";

struct DefClass : ScriptClass<DefClass, OVStructDef> {
    static constexpr const char* kName = "OVStructDef";
    static const ScriptMethod kMethods[];
};

struct StructClass : ScriptClass<StructClass, OVStruct> {
    static constexpr const char* kName = "OVStruct";
    static const ScriptMethod kMethods[];
};

int NewDef(lua_State* L) {
    ScriptRef<OVStructDef> def(new OVStructDef);
    const int n = GetScriptVM(L)->GetTop();
    int i = 1;
    // A member takes two to four arguments, and i advances by as many as were read. With
    // (OV_STRING, 8, "tag"), n is 3 and i goes from 1 to 4, which ends the loop. A single leftover
    // argument is ignored, as no member fits in one.
    while (n >= 2 && i < n) {
        MemberDef m;
        m.type = GetArgInt(L, i);
        // The order is type, element type, length, name, and the middle two are read only for the
        // types that use them.
        if (m.type == OV_ARRAY) m.elementType = GetArgInt(L, i);
        if (m.type == OV_STRING || m.type == OV_ARRAY) m.length = GetArgInt(L, i);
        m.name = GetArgString(L, i);
        def->Members().push_back(std::move(m));
    }
    return PushObjectRef(L, def.get());
}

int NewStruct(lua_State* L) {
    OVStructDef* def = OVStructDef::Check(L, 2);
    ScriptRef<OVStruct> s(new OVStruct);
    s->Bind(def);
    return PushObjectRef(L, s.get());
}

int Get(lua_State* L, OVStruct* s, int arg, int results) {
    const std::string name = GetArgString(L, arg);
    // A record that is not bound is treated like an unknown name.
    const int index = s->GetDef() ? s->GetDef()->FindMember(name) : -1;
    if (index < 0) {
        ScriptWarning(L, "MemberName parameter incorrent");
        return results;
    }
    const MemberDef& m = s->GetDef()->Members()[size_t(index)];
    const OVStruct::Value& v = s->Values()[size_t(index)];
    if (m.type < OV_UBYTE || m.type > OV_ARRAY) {
        ScriptWarning(L, kUnknownType);
        return results;
    }
    // This test protects the code below: an unread member has no bytes to decode and a null array.
    if (!v.filled) {
        ScriptWarning(L, "Member (%s) has not been read", name.c_str());
        return results;
    }
    switch (m.type) {
        case OV_STRING:
        case OV_STRINGSZ: {
            const auto end = std::find(v.bytes.begin(), v.bytes.end(), uint8_t(0));
            PushResultString(L, std::string(v.bytes.begin(), end), results);
            break;
        }
        // The script gets the record's own array, so changes made through either one show in both.
        case OV_ARRAY: results += PushObjectRef(L, v.array); break;
        default: PushResultDouble(L, ReadScriptElement(m.type, v.bytes.data()), results); break;
    }
    return results;
}

int ConvertEndian(lua_State* L, OVStruct* s, int, int results) {
    if (!s->GetDef()) return results;
    const auto& members = s->GetDef()->Members();
    for (size_t i = 0; i < members.size(); ++i) {
        OVStruct::Value& v = s->Values()[i];
        switch (members[i].type) {
            case OV_UBYTE:
            case OV_SBYTE:
            case OV_STRING:
            case OV_STRINGSZ: break;
            case OV_UWORD:
            case OV_SWORD:
            case OV_UDWORD:
            case OV_SDWORD:
            // A number member holds exactly its type's bytes, so reversing the whole vector swaps
            // it: 12 34 becomes 34 12. Unread members are empty and stay so, and a second call
            // restores the first order.
            case OV_FLOAT: std::reverse(v.bytes.begin(), v.bytes.end()); break;
            case OV_DOUBLE: ScriptWarning(L, "Double endian conversion not supported"); break;
            case OV_ARRAY:
                // The pointer is null until the member has been read.
                if (v.array) v.array->ConvertEndian(L);
                break;
            default: ScriptWarning(L, kUnknownType); break;
        }
    }
    return results;
}

const ScriptMethod DefClass::kMethods[] = {
    {"Help", ScriptHelp<DefClass>},
    {"GetType", ScriptGetType<DefClass>},
    {nullptr, nullptr},
};

using C = StructClass;
const ScriptMethod StructClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"Get", ScriptThunk<C, Get>},
    {"ConvertEndian", ScriptThunk<C, ConvertEndian>},
    {nullptr, nullptr},
};

}  // namespace

// These two are defined here because the binding classes they use are local to this file.
OVStructDef* OVStructDef::Check(lua_State* L, int n) { return DefClass::Check(L, n); }
OVStruct* OVStruct::Check(lua_State* L, int n) { return StructClass::Check(L, n); }

const ScriptClassDef kOVStructDefClass{"OVStructDef", DefClass::kMethods, NewDef, ReleaseScriptObject};
const ScriptClassDef kOVStructClass{"OVStruct", StructClass::kMethods, NewStruct, ReleaseScriptObject};
