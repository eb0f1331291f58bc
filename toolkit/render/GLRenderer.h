#pragma once
// The OpenGL renderer of one window: its context (the window's), the font
// texture and the control textures, which live and are used only there.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/glwindow/GlWindow.h"
#include "toolkit/render/Renderer.h"

namespace tk {

class GLRenderer final : public GUIRenderer {
public:
    // Null (error set) when the font cannot be loaded into the window's context.
    static std::unique_ptr<GLRenderer> Create(plat::GlWindow& window, std::string* error);
    ~GLRenderer() override;

    bool BeginFrame(int32_t clientWidth, int32_t clientHeight) override;
    void Clear() override;
    void EndFrame() override;
    void DrawPanel(const Rect& rect, uint32_t fill, uint32_t border, float bevel, const GUITexture* texture) override;
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) override;
    void SetClipRect(int32_t windowWidth, int32_t windowHeight, const Rect& rect) override;
    void DrawText(Point pos, std::string_view text, uint32_t colour, bool outline) override;
    const GUIFont& Font() const override { return m_font; }
    const GUITexture* Texture(TextureSlot slot) const override { return m_textures[size_t(slot)].get(); }

    // While set, every frame's pixels are copied there before the swap
    // (RGB, rows top to bottom): screen shots of a window.
    void SetFrameCopy(std::vector<uint8_t>* out) { m_frameCopy = out; }

private:
    explicit GLRenderer(plat::GlWindow& window) : m_window(window) {}
    void DrawTextOnce(Point pos, std::string_view text, uint32_t colour);
    plat::GlWindow& m_window;
    GUIFont m_font;
    uint32_t m_fontTexture = 0;
    std::array<std::unique_ptr<GUITexture>, 4> m_textures;
    bool m_inFrame = false;
    int32_t m_frameWidth = 0, m_frameHeight = 0;
    std::vector<uint8_t>* m_frameCopy = nullptr;
};

// A 24-bit texture from a TGA file, null when the file cannot be read, is
// larger than the read buffer, or the texture cannot be built. The context
// that will use it must be current.
std::unique_ptr<GUITexture> LoadTexture(const std::string& path);
void DeleteTexture(GUITexture* texture);

}  // namespace tk
