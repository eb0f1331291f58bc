#pragma once
// Waitable event, lock and integer rectangle.
#include <cstdint>

namespace plat {
class Event;
}

class SyncEvent {
public:
    virtual ~SyncEvent() = default;
    virtual void Wait() = 0;
    virtual void Signal() = 0;
    // The platform event underneath, for waits on several events at once.
    virtual plat::Event* GetPlatformEvent() { return nullptr; }
};

class SyncLock {
public:
    virtual ~SyncLock() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// An auto-reset event and a recursive lock over platform/sync; null when out of memory.
SyncEvent* CreateSyncEvent();
SyncLock* CreateSyncLock();

class SyncLockGuard {
public:
    explicit SyncLockGuard(SyncLock* lock) : m_lock(lock) { if (m_lock) m_lock->Lock(); }
    ~SyncLockGuard() { if (m_lock) m_lock->Unlock(); }
    SyncLockGuard(const SyncLockGuard&) = delete;
    SyncLockGuard& operator=(const SyncLockGuard&) = delete;

private:
    SyncLock* m_lock;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    bool Contains(const Point& p) const;
    Rect& Intersect(const Rect& other, Rect& out) const;
    bool ContainsRect(const Rect& other) const;
};
