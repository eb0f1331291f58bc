/*
 * Keeps the list of toolkit windows and moves system events into them. Wait blocks for the first
 * event and drains the queue through DispatchGlEvent, which finds the window by id and turns the
 * platform event into a toolkit event code with its data. Update then paints the listed windows
 * that are marked. The list holds plain pointers, and each window's manager pointer is kept in
 * step with it.
 */
#include "toolkit/window/GUIManager.h"

#include <algorithm>

#include "toolkit/model/GUIObject.h"
#include "toolkit/window/GUIWindow.h"

namespace tk {

GUIManager::GUIManager(std::unique_ptr<GUIBackend> backend) : m_backend(std::move(backend)) {}

// The windows are not released here; they only lose their pointer to this manager, which would
// otherwise dangle.
GUIManager::~GUIManager() {
    for (GUIWindow* w : m_windows) w->SetManager(nullptr);
}

void GUIManager::AddWindow(GUIWindow* w) {
    if (!w || std::find(m_windows.begin(), m_windows.end(), w) != m_windows.end()) return;
    // A window sits in one manager's list at a time, so it leaves the old one before joining this
    // one.
    if (w->GetManager() && w->GetManager() != this) w->GetManager()->RemoveWindow(w);
    m_windows.push_back(w);
    w->SetManager(this);
    w->MarkRedraw();
}

void GUIManager::RemoveWindow(GUIWindow* w) {
    auto it = std::find(m_windows.begin(), m_windows.end(), w);
    if (it == m_windows.end()) return;
    m_windows.erase(it);
    w->SetManager(nullptr);
}

GUIWindow* GUIManager::GetWindow(int32_t index) const {
    return index >= 0 && index < GetNumWindows() ? m_windows[size_t(index)] : nullptr;
}

GUIWindow* GUIManager::FindWindow(const std::string& name) const {
    for (GUIWindow* w : m_windows)
        if (w->GetName() == name) return w;
    return nullptr;
}

bool GUIManager::Wait(int timeoutMs) {
    plat::GlEvent e;
    if (!plat::WaitGlEvent(&e, timeoutMs)) return false;
    DispatchGlEvent(e);
    while (plat::PollGlEvent(&e)) DispatchGlEvent(e);
    return true;
}

void GUIManager::Update() {
    // Painting may change the list, so the loop runs over a copy that holds references. The
    // manager check skips a window removed earlier in the same pass.
    for (const GUIRef<GUIWindow>& w : RefCopy(m_windows))
        if (w->GetManager() == this && w->NeedsRedraw()) w->Paint();
}

bool DispatchGlEvent(const plat::GlEvent& e) {
    GUIWindow* w = FindGUIWindow(e.windowId);
    if (!w) return false;
    // A handler may drop the last other reference to the window, which is still used after the
    // dispatch.
    GUIRef<GUIWindow> hold(w);
    switch (e.kind) {
    case plat::GlEventKind::Close: w->DispatchEvent(kEventClose, nullptr); break;
    case plat::GlEventKind::Exposed: w->DispatchEvent(kEventRedraw, GUIData::Vector2(0, 0).get()); break;
    case plat::GlEventKind::Resized:
        w->DispatchEvent(kEventRedraw, GUIData::Vector2(e.w, e.h).get());
        w->DispatchEvent(kEventResized, nullptr);
        break;
    case plat::GlEventKind::MouseMove: w->DispatchEvent(kEventMouseMove, GUIData::Vector2(e.x, e.y).get()); break;
    case plat::GlEventKind::MouseDown:
    case plat::GlEventKind::MouseUp: {
        const bool down = e.kind == plat::GlEventKind::MouseDown;
        int32_t code = -1;
        switch (e.button) {
        case plat::kGlButtonLeft: code = down ? kEventLButtonDown : kEventLButtonUp; break;
        case plat::kGlButtonRight: code = down ? kEventRButtonDown : kEventRButtonUp; break;
        case plat::kGlButtonMiddle: code = down ? kEventMButtonDown : kEventMButtonUp; break;
        default: return true;
        }
        // Capture starts before the press is dispatched and ends after the release is, so a drag
        // that leaves the window still delivers its moves and release here.
        if (down && w->GetNative()) w->GetNative()->CaptureMouse(true);
        w->DispatchEvent(code, GUIData::Vector2(e.x, e.y).get());
        if (!down && w->GetNative()) w->GetNative()->CaptureMouse(false);
        break;
    }
    case plat::GlEventKind::Wheel:
        w->DispatchEvent(kEventWheel, GUIData::PointFloat(e.x, e.y, e.wheel).get());
        break;
    case plat::GlEventKind::KeyDown:
    case plat::GlEventKind::KeyUp:
        w->DispatchEvent(e.kind == plat::GlEventKind::KeyDown ? kEventKeyDown : kEventKeyUp,
                         GUIData::Int(KeyCodeFromScancode(e.scancode)).get());
        break;
    case plat::GlEventKind::Text:
        // One event is sent per Windows-1252 byte. The cast keeps codes above 127 positive: é is
        // 0xE9 and arrives as 233, not -23. A handler may destroy the window midway, which ends
        // the loop.
        for (char c : Utf8ToWindows1252(e.text)) {
            if (!w->IsCreated()) break;
            w->DispatchEvent(kEventChar, GUIData::Int(uint8_t(c)).get());
        }
        break;
    default: break;
    }
    return true;
}

}  // namespace tk
