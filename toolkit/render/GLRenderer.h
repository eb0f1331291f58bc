#pragma once
// The OpenGL renderer of one window: its context (the window's), the font
// texture and the control textures, which live and are used only there.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/glwindow/GlWindow.h"
#include "toolkit/render/Renderer.h"
#include "toolkit/render/TextStrips.h"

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
    bool WantsAnotherFrame() const override { return m_sizeChanged; }
    const GUIFont& Font() const override { return m_font; }
    const GUITexture* Texture(TextureSlot slot) const override { return m_textures[size_t(slot)].get(); }

    // While set, every frame's pixels are copied there before the swap
    // (RGB, rows top to bottom): screen shots of a window. A panel over the
    // whole window is drawn only with the next drawing call or at EndFrame,
    // so pixels read straight from the context may lack it until then.
    void SetFrameCopy(std::vector<uint8_t>* out) { m_frameCopy = out; }

private:
    explicit GLRenderer(plat::GlWindow& window) : m_window(window) {}
    // The quads of one string, inside a begun batch.
    void TextQuads(Point pos, std::string_view text);
    // A panel over the whole window waits for the next drawing: when that is
    // an opaque panel, only what that one leaves uncovered of the window is
    // drawn of it (scissored, so those pixels are exactly as they would be).
    struct HeldPanel {
        Rect rect;
        uint32_t fill, border;
        float bevel;
        const GUITexture* texture;
        TextStrips::Place place;
        int32_t orthoW, orthoH;
    };
    // The window pixels a panel's fill covers (bottom-up rows), clipped to the
    // viewport and the window.
    Rect WindowArea(const Rect& rect) const;
    // The held panel, drawn where hidden (window pixels, bottom-up) will not be painted over.
    void DrawHeldPanel(const Rect* hidden = nullptr);
    void PanelNow(const Rect& rect, uint32_t fill, uint32_t border, float bevel, const GUITexture* texture);
    // A string as glyph quads: the outline's passes, then the text.
    void DrawGlyphQuads(Point pos, std::string_view text, uint32_t colour, bool outlined);
    // Every pixel the glyph quads of a string can touch, in drawing coordinates.
    Rect TextBounds(Point pos, std::string_view text, bool outlined) const;
    plat::GlWindow& m_window;
    GUIFont m_font;
    uint32_t m_fontTexture = 0;
    std::array<std::unique_ptr<GUITexture>, 4> m_textures;
    bool m_inFrame = false;
    int32_t m_frameWidth = 0, m_frameHeight = 0;
    bool m_sizeChanged = false;
    std::vector<uint8_t>* m_frameCopy = nullptr;
    TextStrips m_strips;
    TextStrips::Place m_place;  // the viewport now set, and the projection's size
    int32_t m_orthoW = 0, m_orthoH = 0;
    bool m_holding = false;
    HeldPanel m_held{};
};

// A 24-bit texture from a TGA file, null when the file cannot be read, is
// larger than the read buffer, or the texture cannot be built. The context
// that will use it must be current.
std::unique_ptr<GUITexture> LoadTexture(const std::string& path);
void DeleteTexture(GUITexture* texture);

}  // namespace tk
