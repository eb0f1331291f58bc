/*
 * Stores numbers, strings and objects under text ids, and exposes the store to scripts. Each kind
 * has its own map, keyed by the CRC of the id; lookups use that key alone, and the id text is kept
 * for GetItemName. A key is in at most one map: the setters insert into their own map and then
 * call RemoveOthers to drop an item of another kind. The dictionary holds a reference to each
 * stored object. The script functions further down check and convert their arguments, then call
 * the C++ methods.
 */
#include "script/core/OVDictionary.h"

#include <iterator>

#include "engine/core/Crc32.h"
#include "script/core/CoreClasses.h"
#include "script/core/ScriptLog.h"

const NamedScriptTypeInfo kOVDictionaryType("OVDictionary");

namespace {

enum ItemKind { kNumberItems, kStringItems, kObjectItems };

uint32_t KeyOf(const char* id) { return StringCrc32(id ? id : ""); }

}  // namespace

OVDictionary* OVDictionary::Create() {
    auto* d = new OVDictionary;
    // Clear, which the destructor also calls, does nothing unless the dictionary is live, and the
    // stored objects would then not be released.
    d->SetLive();
    return d;
}

void OVDictionary::Clear() {
    if (!m_live) return;
    m_numbers.clear();
    m_strings.clear();
    // The objects are moved out before they are released, so if a release runs code that comes
    // back to this dictionary, it finds the map empty and not half walked.
    auto objects = std::move(m_objects);
    m_objects.clear();
    for (auto& [key, item] : objects) item.object->Release();
    m_live = false;
}

// With a keep that matches no kind, such as the -1 from Remove, the key goes from all three maps.
void OVDictionary::RemoveOthers(uint32_t key, int keep) {
    if (keep != kNumberItems) m_numbers.erase(key);
    if (keep != kStringItems) m_strings.erase(key);
    if (keep != kObjectItems) {
        auto it = m_objects.find(key);
        if (it != m_objects.end()) {
            OVObject* old = it->second.object;
            // Erased before the release, so the map no longer holds the pointer when the object
            // may be destroyed.
            m_objects.erase(it);
            old->Release();
        }
    }
}

void OVDictionary::SetNumber(const char* id, double value) {
    const uint32_t key = KeyOf(id);
    auto it = m_numbers.find(key);
    if (it != m_numbers.end()) {
        it->second.value = value;
        // Nothing to remove here: a key found in this map is in no other.
        return;
    }
    m_numbers.emplace(key, NumberItem{id ? id : "", value});
    RemoveOthers(key, kNumberItems);
}

void OVDictionary::SetString(const char* id, const char* value) {
    const uint32_t key = KeyOf(id);
    auto it = m_strings.find(key);
    if (it != m_strings.end()) {
        it->second.value = value ? value : "";
        return;
    }
    // Inserted before the other kinds are removed, since id may point into the item that is about
    // to go, as a pointer from GetItemName does. Example: after SetNumber("a", 1), SetString("a",
    // "x") adds the string and erases the number, so the count stays 1.
    m_strings.emplace(key, StringItem{id ? id : "", value ? value : ""});
    RemoveOthers(key, kStringItems);
}

void OVDictionary::SetObject(const char* id, OVObject* object) {
    // A null object is ignored, and an item already under the id stays.
    if (!object) return;
    const uint32_t key = KeyOf(id);
    // Referenced before the old one is released: storing the same object again when its count is 1
    // takes it to 2 and back to 1, where the other order would destroy it.
    object->AddRef();
    auto it = m_objects.find(key);
    if (it != m_objects.end()) {
        OVObject* old = it->second.object;
        it->second.object = object;
        old->Release();
        return;
    }
    m_objects.emplace(key, ObjectItem{id ? id : "", object});
    RemoveOthers(key, kObjectItems);
}

bool OVDictionary::GetNumber(const char* id, double* out) const {
    auto it = m_numbers.find(KeyOf(id));
    if (it == m_numbers.end()) return false;
    // out may be null in the three getters, which makes them a plain test for the kind;
    // GetItemType uses them so.
    if (out) *out = it->second.value;
    return true;
}

bool OVDictionary::GetString(const char* id, std::string* out) const {
    auto it = m_strings.find(KeyOf(id));
    if (it == m_strings.end()) return false;
    if (out) *out = it->second.value;
    return true;
}

bool OVDictionary::GetObject(const char* id, OVObject** out) const {
    auto it = m_objects.find(KeyOf(id));
    if (it == m_objects.end()) return false;
    // The pointer is borrowed: it is good while the item stays, and a caller that keeps it longer
    // must add a reference.
    if (out) *out = it->second.object;
    return true;
}

bool OVDictionary::Exist(const char* id) const {
    const uint32_t key = KeyOf(id);
    return m_numbers.count(key) || m_strings.count(key) || m_objects.count(key);
}

bool OVDictionary::Remove(const char* id) {
    const uint32_t key = KeyOf(id);
    if (!Exist(id)) return false;
    RemoveOthers(key, -1);
    return true;
}

int OVDictionary::GetNumItems() const { return int(m_numbers.size() + m_strings.size() + m_objects.size()); }

// Treats the three maps as one list. With 2 numbers, 1 string and 1 object, index 3 becomes 1
// after the numbers and 0 after the strings, so it names the first object. The order follows the
// CRC keys, not insertion or alphabet, and adding or removing an item can shift the indexes. The
// returned text belongs to the item and ends with it.
const char* OVDictionary::GetItemName(int index) const {
    if (index < 0) return nullptr;
    size_t i = size_t(index);
    if (i < m_numbers.size()) return std::next(m_numbers.begin(), long(i))->second.id.c_str();
    i -= m_numbers.size();
    if (i < m_strings.size()) return std::next(m_strings.begin(), long(i))->second.id.c_str();
    i -= m_strings.size();
    if (i < m_objects.size()) return std::next(m_objects.begin(), long(i))->second.id.c_str();
    return nullptr;
}

// ---- script class ----

namespace {

struct DictionaryClass : ScriptClass<DictionaryClass, OVDictionary> {
    static constexpr const char* kName = "OVDictionary";
    static const ScriptMethod kMethods[];
};

int New(lua_State* L) { return PushNewObject(L, OVDictionary::Create()); }

int Get(lua_State* L, OVDictionary* d, int arg, int results) {
    // The argument's own text: it stays on the stack for the whole call.
    const char* id = CheckStringArgument(L, arg);
    double number = 0;
    if (d->GetNumber(id, &number)) {
        PushResultDouble(L, number, results);
        return results;
    }
    std::string text;
    OVObject* object = nullptr;
    if (d->GetString(id, &text)) {
        PushResultString(L, text, results);
    } else if (d->GetObject(id, &object)) {
        results += PushObjectRef(L, object);
    } else {
        // No value is pushed, so a script that assigns the result gets nil along with the warning.
        ScriptWarning(L, "Data with the ID(%s) not found", id);
    }
    return results;
}

int Set(lua_State* L, OVDictionary* d, int arg, int results) {
    const std::string id = GetArgString(L, arg);
    ScriptVM* vm = GetScriptVM(L);
    // The value's actual type decides, so the string "5" is stored as a string and not converted
    // to a number.
    const int type = vm->Type(arg);
    if (type == vm->TypeNumber()) {
        d->SetNumber(id.c_str(), vm->ToNumber(arg));
    } else if (type == vm->TypeString()) {
        // Objects of the classes without state hold null, so they fail this test and end in the
        // warning. So does nil, which leaves a stored item alone; Remove is the way to delete one.
        d->SetString(id.c_str(), vm->ToString(arg));
    } else if (type == vm->TypeUserData() && CheckAnyObject(L, arg)) {
        d->SetObject(id.c_str(), CheckAnyObject(L, arg));
    } else {
        ScriptWarning(L, "DataType not supported by OVDictionary");
    }
    return results;
}

int Exist(lua_State* L, OVDictionary* d, int arg, int results) {
    const std::string id = GetArgString(L, arg);
    PushResultBool(L, d->Exist(id.c_str()), results);
    return results;
}

int Remove(lua_State* L, OVDictionary* d, int arg, int results) {
    const std::string id = GetArgString(L, arg);
    if (!d->Remove(id.c_str())) ScriptWarning(L, "Error removing data(%s) from dictionary", id.c_str());
    return results;
}

int GetNumItems(lua_State* L, OVDictionary* d, int, int results) {
    PushResultInt(L, d->GetNumItems(), results);
    return results;
}

int GetItemName(lua_State* L, OVDictionary* d, int arg, int results) {
    // Indexes count from 0, so the last valid one is GetNumItems() - 1.
    const int32_t index = GetArgInt(L, arg);
    const char* name = d->GetItemName(index);
    if (!name) {
        ScriptWarning(L, "Error accessing to the data item with index (%i), possible out of range", index);
        return results;
    }
    PushResultCString(L, name, results);
    return results;
}

int GetItemType(lua_State* L, OVDictionary* d, int arg, int results) {
    const std::string id = GetArgString(L, arg);
    if (d->GetNumber(id.c_str(), nullptr)) {
        PushResultCString(L, "Number", results);
    } else if (d->GetString(id.c_str(), nullptr)) {
        PushResultCString(L, "String", results);
    } else if (d->GetObject(id.c_str(), nullptr)) {
        PushResultCString(L, "OVObject", results);
    } else {
        ScriptWarning(L, "Data with the ID(%s) not found", id.c_str());
    }
    return results;
}

using C = DictionaryClass;
const ScriptMethod DictionaryClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"Get", ScriptThunk<C, Get>},
    {"Set", ScriptThunk<C, Set>},
    {"Exist", ScriptThunk<C, Exist>},
    {"Remove", ScriptThunk<C, Remove>},
    {"GetNumItems", ScriptThunk<C, GetNumItems>},
    {"GetItemName", ScriptThunk<C, GetItemName>},
    {"GetItemType", ScriptThunk<C, GetItemType>},
    {nullptr, nullptr},
};

}  // namespace

// Gives other files the class check, as DictionaryClass is visible in this file alone.
OVDictionary* OVDictionary::Check(lua_State* L, int n) { return DictionaryClass::Check(L, n); }

const ScriptClassDef kOVDictionaryClass{"OVDictionary", DictionaryClass::kMethods, New, ReleaseScriptObject};
