#pragma once
// The named-item container of the script host: numbers, strings and script
// objects under text ids, keyed by the CRC-32 of the id.
#include <cstdint>
#include <map>
#include <string>

#include "script/core/Binding.h"

extern const NamedScriptTypeInfo kOVDictionaryType;

class OVDictionary final : public OVObject {
public:
    // The creation idiom: reference count 1, live. The caller drops its reference with Release.
    static OVDictionary* Create();

    OVDictionary() : OVObject(&kOVDictionaryType) {}
    ~OVDictionary() override { Clear(); }

    // While live: frees every item (releasing objects) and clears live.
    void Clear();
    bool IsLive() const { return m_live; }
    void SetLive() { m_live = true; }

    void SetNumber(const char* id, double value);
    void SetString(const char* id, const char* value);
    // References object, then releases the one it replaces.
    void SetObject(const char* id, OVObject* object);
    bool GetNumber(const char* id, double* out) const;
    bool GetString(const char* id, std::string* out) const;
    // Without a new reference.
    bool GetObject(const char* id, OVObject** out) const;
    bool Exist(const char* id) const;
    // False when no item has the id.
    bool Remove(const char* id);
    int GetNumItems() const;
    // Numbers, then strings, then objects, each in ascending key order; null out of range.
    const char* GetItemName(int index) const;

    // The script object of argument n must be an OVDictionary.
    static OVDictionary* Check(lua_State* L, int n);
    static int Push(lua_State* L, OVDictionary* dictionary) { return PushObjectRef(L, dictionary); }

private:
    struct NumberItem {
        std::string id;
        double value;
    };
    struct StringItem {
        std::string id;
        std::string value;
    };
    struct ObjectItem {
        std::string id;
        OVObject* object;
    };

    // Removes key from every map but keep (releasing a removed object).
    void RemoveOthers(uint32_t key, int keep);

    bool m_live = false;
    std::map<uint32_t, NumberItem> m_numbers;
    std::map<uint32_t, StringItem> m_strings;
    std::map<uint32_t, ObjectItem> m_objects;
};
