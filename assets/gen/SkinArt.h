#pragma once
// The pictures of the skin archives: fonts, colours, screen backgrounds drawn
// from the screen layouts, and the small pictures (markers, keys, knobs).
#include <string>
#include <vector>

#include "assets/gen/Canvas.h"
#include "assets/gen/FontImage.h"

class PackWriter;
struct ScreenLayout;

namespace art {

class SkinPainter {
public:
    // fonts: the six skin fonts (BuildSkinFonts).
    explicit SkinPainter(const std::vector<FontImage>& fonts) : m_fonts(fonts) {}

    // A screen background (lit = its pressed-state twin).
    Canvas Background(const ScreenLayout& layout, bool lit) const;
    // The picture of a skin bitmap id that is not a background, and whether
    // it is stored with alpha (32-bit). False for ids without such a picture.
    bool Misc(uint32_t id, Canvas* out, bool* alpha) const;

    // Every entry of the default skin, marker first. False with a message
    // when a picture the bitmap table names cannot be made.
    bool AddDefaultSkin(PackWriter* pack, std::string* error) const;
    // A small skin of the older version 7800 for tests of the fallback: its
    // marker, the pattern editor and instrument editor backgrounds and the
    // instrument list (which such a skin must not supply), all tinted green.
    bool AddSmallOldSkin(PackWriter* pack, std::string* error) const;

private:
    const FontImage& Std() const { return m_fonts[0]; }
    const FontImage& Small() const { return m_fonts[2]; }
    const FontImage& Mini() const { return m_fonts[3]; }
    // Centred in the area, or from its left edge.
    void Caption(Canvas& c, int x, int y, int w, int h, const char* text, Colour colour, bool centre = true) const;
    const std::vector<FontImage>& m_fonts;
};

// The skin font entries in the order the tracker loads them.
extern const char* const kSkinFontEntries[6];
// The colour pictures: font1, font2, font3, lines, Selection.
extern const char* const kSkinColourEntries[5];
extern const char* const kSkinMarker081;
extern const char* const kSkinMarker078;

}  // namespace art
