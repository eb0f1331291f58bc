#pragma once
// Event handles: unnamed, auto-reset, created unsignalled.

using EventHandle = void*;
EventHandle CreateEventHandle();
void SetEventHandle(EventHandle handle);
void CloseEventHandle(EventHandle handle);
