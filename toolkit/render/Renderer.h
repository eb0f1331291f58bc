#pragma once
// What a window draws with: frame brackets, the panel, line, clip and text
// primitives (window pixels, origin top-left, y down; colours ARGB), the
// window's font and its textures. GLRenderer is the OpenGL one.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Sync.h"
#include "toolkit/render/Font.h"

namespace tk {

struct GUITexture {
    std::string name;
    uint32_t glName = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 24;
};

enum class TextureSlot { Default, Default2, Default3, Background };

// The toolkit's files, relative to the data folder.
constexpr const char* kFontFile = "Data/Fonts/Default.tga";
constexpr const char* kDefaultTextureFile = "Data/Textures/Default.tga";
constexpr const char* kDefaultTexture2File = "Data/Textures/Default2.tga";
constexpr const char* kDefaultTexture3File = "Data/Textures/Default3.tga";
constexpr const char* kBackgroundFile = "Data/bground.tga";

constexpr uint32_t kOutlineColour = 0xFF303030;
constexpr uint32_t kOutlinedTextColour = 0xFFFFFFFF;  // text in this colour is always outlined

// The viewport of SetClipRect for rect in a window windowHeight high:
// (x, windowHeight - y - h, w + 1, h + 1).
Rect ClipViewport(int32_t windowHeight, const Rect& rect);

class GUIRenderer {
public:
    virtual ~GUIRenderer() = default;

    // Makes the context current and sets a window-sized view; false when it cannot.
    virtual bool BeginFrame(int32_t clientWidth, int32_t clientHeight) = 0;
    virtual void Clear() = 0;
    virtual void EndFrame() = 0;

    virtual void DrawPanel(const Rect& rect, uint32_t fill, uint32_t border, float bevel, const GUITexture* texture) = 0;
    virtual void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) = 0;
    // Drawing coordinates become relative to rect, and nothing outside it is drawn.
    virtual void SetClipRect(int32_t windowWidth, int32_t windowHeight, const Rect& rect) = 0;
    virtual void DrawText(Point pos, std::string_view text, uint32_t colour, bool outline) = 0;

    virtual const GUIFont& Font() const = 0;
    virtual const GUITexture* Texture(TextureSlot slot) const = 0;

    // The translucent wash under a window's screens.
    void DrawBackground(int32_t clientWidth, int32_t clientHeight) {
        DrawPanel(Rect{0, 0, clientWidth, clientHeight}, 0xB0000000, 0, 1.0f, nullptr);
    }
};

// A toolkit file: relative to the current folder when it is there, else beside
// the program.
std::string ResolveDataFile(const char* relative);

}  // namespace tk
