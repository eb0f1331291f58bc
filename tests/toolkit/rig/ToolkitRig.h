/*
 * Lets tests drive real toolkit windows, screens and controls and then inspect the results.
 * FakeBackend creates the native window and the renderer, gives ownership away and keeps plain
 * pointers to the latest of each, through which a test reads window state and draw operations.
 * ToolkitTest installs a RecordingRunner for script actions, builds windows on its backend and
 * sends them events directly. The free helpers look properties and actions up by name, so tests
 * need no table indices.
 */
#pragma once
// Toolkit windows without a display: system windows that only keep their
// state, a renderer that records what it is asked to draw, and a runner that
// records the script actions fired.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/GUIControl.h"
#include "toolkit/window/GUIManager.h"
#include "toolkit/window/GUIScreen.h"
#include "toolkit/window/GUIWindow.h"

namespace tk::rig {

class FakeNativeWindow : public GUINativeWindow {
public:
    explicit FakeNativeWindow(uint32_t id) : m_id(id) {}
    uint32_t Id() const override { return m_id; }
    void SetTitle(const std::string& t) override { title = t; }
    std::string GetTitle() const override { return title; }
    void SetPosition(Point p) override { pos = p; }
    Point GetPosition() const override { return pos; }
    void SetClientSize(Point s) override { size = s; }
    Point GetClientSize() const override { return size; }
    void Show(bool on) override { visible = on; }
    bool IsVisible() const override { return visible; }
    // Nothing in this class takes the focus away again; a test that needs a window without it has
    // to clear the field itself.
    void SetFocus() override { focused = true; }
    bool HasFocus() const override { return focused; }
    void CaptureMouse(bool on) override { captures.push_back(on); }

    std::string title;
    Point pos{-1, -1}, size;
    bool visible = false, focused = false;
    // One entry for each CaptureMouse call, in order, so a test can check that captures and
    // releases pair up.
    std::vector<bool> captures;

private:
    uint32_t m_id;
};

enum class Op { Begin, Clear, End, Panel, Line, Clip, Text };

// One record serves all operations; fields that an operation does not use keep their defaults.
struct DrawOp {
    Op op = Op::Begin;
    Rect rect;
    uint32_t colour = 0;  // fill, line or text colour
    uint32_t border = 0;
    float bevel = 0.0f;
    int texture = -1;     // TextureSlot, -1 for none
    std::string text;
    Point a, b;           // text position; line ends
    bool outline = false;
};

// A font whose every glyph advances 7 pixels and whose line height is 5.
inline GUIFont FixedFont() {
    const int W = 8;
    // Cell 0, the space, is left empty, so it takes the advance of an inkless cell, 8 / 2 + 2 = 6.
    // The others give 5 - 0 + 2 = 7, and the rows 6 - 1 = 5.
    std::vector<uint8_t> px(size_t(W) * W * kFontGlyphs * 3, 0);
    for (int k = 1; k < kFontGlyphs; ++k)
        for (int y = 1; y <= 6; ++y)
            for (int x = 0; x <= 5; ++x) {
                uint8_t* p = &px[((size_t(k) * W + y) * W + x) * 3];
                p[0] = p[1] = p[2] = 255;
            }
    GUIFont f;
    f.Build(W, W * kFontGlyphs, 24, px.data(), px.size(), nullptr);
    return f;
}

inline DrawOp MakeOp(Op op, Rect r = {}, uint32_t colour = 0) {
    DrawOp d;
    d.op = op;
    d.rect = r;
    d.colour = colour;
    return d;
}

class RecordingRenderer : public GUIRenderer {
public:
    RecordingRenderer() : m_font(FixedFont()) {
        // The names are slot + 1, so that DrawPanel can recover the slot from the texture it is
        // given, and no name is 0, which OpenGL reserves for no texture.
        for (int i = 0; i < 4; ++i) m_textures[i].glName = uint32_t(i + 1);
    }
    bool BeginFrame(int32_t w, int32_t h) override {
        ops.push_back(MakeOp(Op::Begin, Rect{0, 0, w, h}));
        return true;
    }
    void Clear() override { ops.push_back(MakeOp(Op::Clear)); }
    void EndFrame() override { ops.push_back(MakeOp(Op::End)); }
    void DrawPanel(const Rect& r, uint32_t fill, uint32_t border, float bevel, const GUITexture* t) override {
        DrawOp d = MakeOp(Op::Panel, r, fill);
        d.border = border;
        d.bevel = bevel;
        d.texture = t ? int(t->glName) - 1 : -1;
        ops.push_back(d);
    }
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) override {
        DrawOp d = MakeOp(Op::Line, {}, colour);
        d.a = {x0, y0};
        d.b = {x1, y1};
        ops.push_back(d);
    }
    void SetClipRect(int32_t, int32_t, const Rect& r) override { ops.push_back(MakeOp(Op::Clip, r)); }
    void DrawText(Point pos, std::string_view text, uint32_t colour, bool outline) override {
        DrawOp d = MakeOp(Op::Text, {}, colour);
        // Copied because a string_view does not keep its characters alive, and the record is read
        // long after the call.
        d.text = std::string(text);
        d.a = pos;
        d.outline = outline;
        ops.push_back(d);
    }
    const GUIFont& Font() const override { return m_font; }
    const GUITexture* Texture(TextureSlot s) const override {
        return noTextures ? nullptr : &m_textures[size_t(s)];
    }

    // Covers every frame so far, as the renderer does not empty ops; a test interested in one
    // frame clears the list first.
    std::vector<DrawOp> Of(Op op) const {
        std::vector<DrawOp> out;
        for (const DrawOp& d : ops)
            if (d.op == op) out.push_back(d);
        return out;
    }

    std::vector<DrawOp> ops;
    // When set, Texture returns null, and panels drawn with that result are recorded with texture
    // -1.
    bool noTextures = false;

private:
    GUIFont m_font;
    GUITexture m_textures[4];
};

class FakeBackend : public GUIBackend {
public:
    std::unique_ptr<GUINativeWindow> CreateNativeWindow(const std::string&, GUINativeWindow*) override {
        auto w = std::make_unique<FakeNativeWindow>(nextId++);
        lastNative = w.get();
        return w;
    }
    std::unique_ptr<GUIRenderer> CreateRenderer(GUINativeWindow&) override {
        // Returns before lastRenderer is touched, so after a failure that pointer still names the
        // renderer of an earlier window, or is null.
        if (failRenderer) return nullptr;
        auto r = std::make_unique<RecordingRenderer>();
        lastRenderer = r.get();
        return r;
    }
    uint32_t nextId = 1000;
    bool failRenderer = false;
    // Borrowed pointers: they are good only while the owner of the window or renderer keeps it.
    FakeNativeWindow* lastNative = nullptr;
    RecordingRenderer* lastRenderer = nullptr;
};

struct Fired {
    std::string action;  // the bound script action
    GUIEventItem item;
    bool hadItem = false;
};

class RecordingRunner : public GUIActionRunner {
public:
    bool RunAction(const std::string& name, GUIEventItem* item) override {
        Fired f;
        f.action = name;
        if (item) f.item = *item;
        f.hadItem = item != nullptr;
        // Recorded before the hook runs, so the stored item shows the values as they were fired,
        // and actions fired from within the hook come later in the list.
        fired.push_back(f);
        // The hook gets the caller's own item, so whatever it writes there is seen by the code
        // that fired the action. The item may be null.
        if (auto it = hooks.find(name); it != hooks.end()) it->second(item);
        return true;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Fired& f : fired) out.push_back(f.action);
        return out;
    }
    std::vector<Fired> fired;
    std::map<std::string, std::function<void(GUIEventItem*)>> hooks;
};

inline std::unique_ptr<GUIData> Bind(GUIObject& o, const char* action, const char* script) {
    auto v = GUIData::Action(o.FindAction(action), action);
    v->params.push_back(GUIData::String(script));
    return v;
}

inline bool BindAction(GUIObject& o, const char* action, const char* script) {
    // The bound value is a temporary that is destroyed when this statement ends.
    return o.SetActionScript(Bind(o, action, script).get());
}

inline void SetVec(GUIObject& o, const char* prop, int x, int y) {
    // The result is dropped, so a misspelt property name goes unreported here, unlike in SetText.
    o.SetProperty(o.FindProperty(prop), nullptr, GUIData::Vector2(x, y).get());
}

inline bool SetText(GUIObject& o, const char* prop, const std::string& text) {
    return o.SetProperty(o.FindProperty(prop), nullptr, GUIData::String(text).get());
}

inline Point GetVec(GUIObject& o, const char* prop) {
    auto v = o.GetProperty(o.FindProperty(prop), nullptr);
    // A null value gives -999, -999, a point that a failed comparison makes easy to recognise.
    return v ? Point{v->x, v->y} : Point{-999, -999};
}

// A window with its own backend and runner; windows made here are deleted at
// the end of the test.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { SetGUIActionRunner(&runner); }
    void TearDown() override {
        // The windows go while the runner is still installed and the backend still exists, so an
        // action fired during their deletion would still be recorded.
        for (GUIWindow* w : windows) DeleteGUIWindow(w);
        SetGUIActionRunner(nullptr);
    }
    GUIWindow* MakeWindow(const char* name, int w = 640, int h = 480) {
        GUIWindow* win = CreateGUIWindow(backend, name, nullptr);
        // A window that could not be created is returned as null and kept out of the list that
        // TearDown deletes.
        if (win) {
            win->SetSize(Point{w, h});
            windows.push_back(win);
        }
        return win;
    }
    // A screen at pos with size, handed to win (which then holds its reference).
    GUIScreen* AddScreen(GUIWindow* win, const char* name, Rect r) {
        GUIScreen* s = CreateGUIScreen(name);
        SetVec(*s, "Pos", r.x, r.y);
        SetVec(*s, "Size", r.w, r.h);
        // The false adds the screen without making it modal. The returned pointer is borrowed from
        // the window.
        win->AddScreen(s, false);
        return s;
    }
    GUIControl* AddControl(GUIScreen* s, const char* type, const char* name, Rect r) {
        GUIControl* c = CreateControl(type, name);
        // CreateControl gives null for a type it does not accept, and the screen is then left
        // unchanged.
        if (!c) return nullptr;
        SetVec(*c, "Pos", r.x, r.y);
        SetVec(*c, "Size", r.w, r.h);
        s->AddControl(c);
        return c;
    }
    void Send(GUIWindow* w, int32_t code, int x, int y) { w->DispatchEvent(code, GUIData::Vector2(x, y).get()); }
    void Key(GUIWindow* w, int32_t code, int32_t key) { w->DispatchEvent(code, GUIData::Int(key).get()); }

    FakeBackend backend;
    RecordingRunner runner;
    std::vector<GUIWindow*> windows;
};

}  // namespace tk::rig
