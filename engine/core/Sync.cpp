/*
 * Puts the platform's event and mutex behind the abstract interfaces and does the rectangle
 * arithmetic.
 */
#include "engine/core/Sync.h"

#include "platform/sync/Sync.h"

#include <algorithm>
#include <new>

namespace {

class PlatformSyncEvent final : public SyncEvent {
public:
    void Wait() override { m_event.Wait(); }
    void Signal() override { m_event.Signal(); }
    plat::Event* GetPlatformEvent() override { return &m_event; }

private:
    plat::Event m_event;
};

class PlatformSyncLock final : public SyncLock {
public:
    void Lock() override { m_mutex.Lock(); }
    void Unlock() override { m_mutex.Unlock(); }

private:
    plat::Mutex m_mutex;
};

}  // namespace

SyncEvent* CreateSyncEvent() { return new (std::nothrow) PlatformSyncEvent; }
SyncLock* CreateSyncLock() { return new (std::nothrow) PlatformSyncLock; }

bool Rect::Contains(const Point& p) const {
    // The right and bottom edges lie outside: x = 10 with w = 5 covers 10 to 14. The 64-bit
    // differences cannot overflow for points far apart.
    return x <= p.x && y <= p.y && int64_t(p.x) - x < w && int64_t(p.y) - y < h;
}

Rect& Rect::Intersect(const Rect& o, Rect& out) const {
    int32_t left = std::max(x, o.x);
    int32_t top = std::max(y, o.y);
    // Rectangles that do not meet give a negative size: 0 to 10 against 20 to 25 has left 20,
    // right 10 and so w = -10.
    int32_t right = std::min(x + w, o.x + o.w);
    int32_t bottom = std::min(y + h, o.y + o.h);
    // Written only after all four edges are known, so out may be one of the two inputs.
    out.x = left;
    out.y = top;
    out.w = right - left;
    out.h = bottom - top;
    return out;
}

bool Rect::ContainsRect(const Rect& o) const {
    // Steps to the last column inside o; an empty o is tested by its corner alone.
    int32_t wp = o.w > 0 ? o.w - 1 : o.w;
    int32_t hp = o.h > 0 ? o.h - 1 : o.h;
    return Contains(Point{o.x, o.y}) && Contains(Point{o.x + wp, o.y + hp});
}
