#pragma once
// What a toolkit window needs of its system window and renderer; GLBackend
// makes them as SDL windows with an OpenGL context.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Sync.h"
#include "toolkit/render/Renderer.h"

namespace tk {

class GUINativeWindow {
public:
    virtual ~GUINativeWindow() = default;
    // The id events carry for this window.
    virtual uint32_t Id() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string GetTitle() const = 0;
    virtual void SetPosition(Point p) = 0;
    virtual Point GetPosition() const = 0;
    virtual void SetClientSize(Point size) = 0;
    virtual Point GetClientSize() const = 0;
    virtual void Show(bool on) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;
    virtual void CaptureMouse(bool on) = 0;
};

class GUIBackend {
public:
    virtual ~GUIBackend() = default;
    // A hidden window; owner (may be null) makes it an owned tool window.
    virtual std::unique_ptr<GUINativeWindow> CreateNativeWindow(const std::string& name, GUINativeWindow* owner) = 0;
    // Null when the window cannot draw (no context, no font).
    virtual std::unique_ptr<GUIRenderer> CreateRenderer(GUINativeWindow& window) = 0;
};

// SDL windows with one OpenGL context each.
std::unique_ptr<GUIBackend> CreateGLBackend();

}  // namespace tk
