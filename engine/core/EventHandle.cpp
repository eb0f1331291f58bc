/*
 * Hides a heap-allocated plat::Event behind an opaque pointer that the creator must close once;
 * null is ignored.
 */
#include "engine/core/EventHandle.h"

#include "platform/sync/Sync.h"

EventHandle CreateEventHandle() { return new plat::Event; }

void SetEventHandle(EventHandle handle) {
    if (handle) static_cast<plat::Event*>(handle)->Signal();
}

void CloseEventHandle(EventHandle handle) { delete static_cast<plat::Event*>(handle); }
