/*
 * Puts the toolkit's window and renderer interfaces on top of the platform's OpenGL window.
 * CreateGLBackend hands out the backend; the caller first asks it for a native window, then passes
 * that window back to get a renderer that draws into it. The concrete types stay private here, so
 * callers work through the interfaces alone. A failed creation is reported on stderr and returned
 * as null.
 */
#include <cstdio>

#include "platform/glwindow/GlWindow.h"
#include "toolkit/render/GLRenderer.h"
#include "toolkit/window/NativeWindow.h"

namespace tk {

namespace {

// Owns the platform window, so destroying this wrapper destroys the window too. The pointer given
// must not be null, because the methods use it unchecked.
class GLNativeWindow final : public GUINativeWindow {
public:
    explicit GLNativeWindow(std::unique_ptr<plat::GlWindow> w) : m_window(std::move(w)) {}
    plat::GlWindow& Gl() { return *m_window; }
    uint32_t Id() const override { return m_window->Id(); }
    void SetTitle(const std::string& title) override { m_window->SetTitle(title); }
    std::string GetTitle() const override { return m_window->Title(); }
    void SetPosition(Point p) override { m_window->SetPosition(p.x, p.y); }
    Point GetPosition() const override {
        Point p;
        m_window->GetPosition(&p.x, &p.y);
        return p;
    }
    void SetClientSize(Point s) override { m_window->SetClientSize(s.x, s.y); }
    Point GetClientSize() const override {
        Point s;
        m_window->GetClientSize(&s.x, &s.y);
        return s;
    }
    void Show(bool on) override { m_window->Show(on); }
    bool IsVisible() const override { return m_window->IsShown(); }
    void SetFocus() override { m_window->Focus(); }
    bool HasFocus() const override { return m_window->HasFocus(); }
    // Capture is a static call on the platform class, so m_window plays no part in it.
    void CaptureMouse(bool on) override { plat::GlWindow::CaptureMouse(on); }

private:
    std::unique_ptr<plat::GlWindow> m_window;
};

class GLBackend final : public GUIBackend {
public:
    std::unique_ptr<GUINativeWindow> CreateNativeWindow(const std::string& name, GUINativeWindow* owner) override {
        plat::GlWindow::Options options;
        options.resizable = true;
        // The downcast is unchecked, so an owner must be a window made by this backend.
        if (owner) options.owner = &static_cast<GLNativeWindow*>(owner)->Gl();
        std::string error;
        auto w = plat::GlWindow::Create(name, 100, 100, options, &error);
        if (!w) {
            std::fprintf(stderr, "toolkit: the window %s cannot be made: %s\n", name.c_str(), error.c_str());
            return nullptr;
        }
        return std::make_unique<GLNativeWindow>(std::move(w));
    }
    std::unique_ptr<GUIRenderer> CreateRenderer(GUINativeWindow& window) override {
        std::string error;
        // Needs a window of this backend, for the same unchecked cast.
        auto r = GLRenderer::Create(static_cast<GLNativeWindow&>(window).Gl(), &error);
        if (!r) std::fprintf(stderr, "toolkit: no renderer: %s\n", error.c_str());
        return r;
    }
};

}  // namespace

std::unique_ptr<GUIBackend> CreateGLBackend() { return std::make_unique<GLBackend>(); }

}  // namespace tk
