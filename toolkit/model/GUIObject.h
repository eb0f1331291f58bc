#pragma once
// The reflection base of every toolkit object: a reference count, named and
// typed properties, and named actions that bind to script actions.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/model/EventItem.h"
#include "toolkit/model/GUIData.h"

namespace tk {

struct PropertyInfo {
    GUIDataType dataType = GUIDataType::NoValue;
    GUIDataType indexType = GUIDataType::NoValue;
    std::string name;
    bool runtimeOnly = false;
};

struct ActionInfo {
    std::string name;
    std::vector<GUIDataType> paramTypes;
    std::string boundAction;  // empty: unbound
};

// Static definition rows of an object kind. The id is the row's position.
struct PropertyDef {
    uint32_t id;
    const char* name;
    GUIDataType dataType;
    GUIDataType indexType;
    bool runtimeOnly;
};

struct ActionDef {
    uint32_t id;
    const char* name;
    std::span<const GUIDataType> paramTypes;
};

struct ObjectTable {
    bool hasProperties = false;
    bool hasActions = false;
    std::span<const PropertyDef> properties;
    std::span<const ActionDef> actions;
};

// The parameter list every action of the system has: the bound action's name.
extern const GUIDataType kActionNameParam[1];

class GUIObject {
public:
    GUIObject() = default;
    virtual ~GUIObject() = default;
    GUIObject(const GUIObject&) = delete;
    GUIObject& operator=(const GUIObject&) = delete;

    void AddRef() { ++m_refCount; }
    int32_t RefCount() const { return m_refCount; }

    virtual bool NeedsRedraw() const = 0;

    int32_t FindProperty(std::string_view name) const;
    GUIDataType GetPropertyDataType(int32_t id) const { return m_properties[size_t(id)].dataType; }
    GUIDataType GetPropertyIndexType(int32_t id) const { return m_properties[size_t(id)].indexType; }
    bool IsPropertyRuntimeOnly(int32_t id) const { return m_properties[size_t(id)].runtimeOnly; }
    int32_t GetNumProperties() const { return int32_t(m_properties.size()); }
    const std::string& GetPropertyName(int32_t id) const { return m_properties[size_t(id)].name; }

    int32_t FindAction(std::string_view name) const;
    int32_t GetActionParamCount(int32_t index) const { return int32_t(m_actions[size_t(index)].paramTypes.size()); }
    GUIDataType GetActionParamType(int32_t index, int32_t j) const { return m_actions[size_t(index)].paramTypes[size_t(j)]; }
    int32_t GetNumActions() const { return int32_t(m_actions.size()); }
    const std::string& GetActionName(int32_t index) const { return m_actions[size_t(index)].name; }
    const std::string& GetActionScript(int32_t index) const { return m_actions[size_t(index)].boundAction; }
    bool HasActionScript(int32_t index) const { return !m_actions[size_t(index)].boundAction.empty(); }
    // value is an Action value: binds its first (String) parameter's text to
    // the action it names; an empty text unbinds. False for a malformed value.
    bool SetActionScript(const GUIData* value);

    // The kind's property writer and reader; index is null for unindexed
    // properties; the caller keeps both values.
    virtual bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) = 0;
    virtual std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) = 0;

    void* GetUserData() const { return m_userData; }
    void SetUserData(void* p) { m_userData = p; }

    // Runs the bound script action of action index with item (its "Action"
    // item set to the action's name); false when unbound or the action did
    // not run.
    bool FireAction(int32_t index, GUIEventItem* item);

    void AddProperty(PropertyInfo info) { m_properties.push_back(std::move(info)); }
    void AddAction(ActionInfo info) { m_actions.push_back(std::move(info)); }

protected:
    void Register(const ObjectTable& table);
    void ClearTables();

private:
    friend void ReleaseGUIObject(GUIObject* object);
    int32_t m_refCount = 1;
    std::vector<PropertyInfo> m_properties;
    std::vector<ActionInfo> m_actions;
    void* m_userData = nullptr;
};

// Drops one reference; the object is deleted when none is left.
void ReleaseGUIObject(GUIObject* object);

// Holds one reference for its lifetime (event passes over child lists).
template <class T>
class GUIRef {
public:
    GUIRef() = default;
    explicit GUIRef(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    GUIRef(const GUIRef& o) : GUIRef(o.m_p) {}
    GUIRef(GUIRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    GUIRef& operator=(GUIRef o) { std::swap(m_p, o.m_p); return *this; }
    ~GUIRef() { if (m_p) ReleaseGUIObject(m_p); }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p = nullptr;
};

template <class T>
std::vector<GUIRef<T>> RefCopy(const std::vector<T*>& list) {
    std::vector<GUIRef<T>> out;
    out.reserve(list.size());
    for (T* p : list) out.emplace_back(p);
    return out;
}

}  // namespace tk
