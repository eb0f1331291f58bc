#pragma once
// Base of every script-visible native object and the per-class type descriptor.
#include <cstdint>
#include <cstring>

struct lua_State;
class OVObject;

// One static object per script class: pushes an object of the class and answers
// whether a class name is its own.
class ScriptTypeInfo {
public:
    virtual int Push(lua_State* L, OVObject* object) const = 0;
    virtual bool IsType(const char* className) const = 0;

protected:
    ~ScriptTypeInfo() = default;
};

// The type descriptor of a class whose script objects carry its name's metatable.
class NamedScriptTypeInfo final : public ScriptTypeInfo {
public:
    explicit constexpr NamedScriptTypeInfo(const char* name) : m_name(name) {}
    int Push(lua_State* L, OVObject* object) const override;
    bool IsType(const char* className) const override {
        return className && std::strcmp(className, m_name) == 0;
    }
    const char* GetName() const { return m_name; }

private:
    const char* m_name;
};

// Reference counted; all use is on the script thread, so the count is plain.
class OVObject {
public:
    explicit OVObject(const ScriptTypeInfo* type) : m_type(type) {}
    virtual ~OVObject() = default;
    OVObject(const OVObject&) = delete;
    OVObject& operator=(const OVObject&) = delete;

    virtual void AddRef() { ++m_refCount; }
    virtual void Release() {
        if (--m_refCount == 0) delete this;
    }

    int32_t GetRefCount() const { return m_refCount; }
    const ScriptTypeInfo* GetTypeInfo() const { return m_type; }
    bool IsType(const char* className) const { return m_type && m_type->IsType(className); }

private:
    int32_t m_refCount = 1;
    const ScriptTypeInfo* m_type;
};

// Holds one reference for a scope (the creation reference of a new object, say).
template <class T>
class ScriptRef {
public:
    ScriptRef() = default;
    explicit ScriptRef(T* adopted) : m_p(adopted) {}
    ~ScriptRef() {
        if (m_p) m_p->Release();
    }
    ScriptRef(const ScriptRef&) = delete;
    ScriptRef& operator=(const ScriptRef&) = delete;
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
