#pragma once
// Strings kept as textures. A string in opaque colours is its glyph quads
// (the outline's eight passes, then the text) blended in order; where a
// pass's glyph has ink the pixel takes that pass's colour, elsewhere it keeps
// what was there. A string's strip holds exactly that: the colour with full
// alpha, or nothing. Blended one to one at the same place in the same clip it
// gives the pixels of its glyph quads, for one quad.
//
// A strip is made on the window's own back buffer, at the start of the frame
// after the string was first drawn (its picture is made anew then): the
// string's quads are drawn with the same clip over black and over white, and
// the pixels that come out the same are the ink. The same framebuffer and the
// same transformations give the very same pixels, down to the glyph rows
// that lie on a texel boundary.
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Sync.h"

namespace tk {

class TextStrips {
public:
    // Strings kept at most; the least recently drawn one goes first.
    static constexpr size_t kMaxStrips = 768;
    // The side of the texture the new strips are read back through.
    static constexpr int32_t kScratchSize = 1024;

    // The drawing state a string is placed with: the viewport (drawing
    // coordinates start at its top-left corner, one unit a pixel) and the
    // window's size.
    struct Place {
        int32_t viewX = 0, viewY = 0, viewW = 0, viewH = 0;  // glViewport, bottom-up
        int32_t windowW = 0, windowH = 0;
        bool operator==(const Place&) const = default;
        // The window pixels (bottom-up rows) a rectangle in drawing
        // coordinates covers, cut to the viewport and the window; empty
        // (Rect{}) when none is left.
        Rect WindowPixels(const Rect& drawn) const;
    };
    // Draws a string's glyph quads at pos in the drawing state now set.
    using DrawQuads = std::function<void(std::string_view text, uint32_t colour, bool outlined, Point pos)>;
    // Sets the viewport and the projection of a place.
    using SetPlace = std::function<void(const Place& place)>;

    TextStrips() = default;
    ~TextStrips() = default;
    TextStrips(const TextStrips&) = delete;
    TextStrips& operator=(const TextStrips&) = delete;

    // Draws the string from its strip when there is one (true); false when
    // the caller draws its glyph quads (the strip is made at the next frame).
    // bounds: every pixel its glyph quads can touch, in drawing coordinates.
    bool Draw(std::string_view text, uint32_t colour, bool outlined, Point pos, const Rect& bounds, const Place& place);
    // At the start of a frame, before anything is drawn: makes the strips of
    // the strings drawn since the last one.
    void MakeWaiting(const DrawQuads& drawQuads, const SetPlace& setPlace);
    // Deletes every strip (the context is current).
    void Release();

private:
    struct Key {
        std::string text;
        uint32_t colour;
        bool outlined;
        Point pos;
        Place place;
        bool operator==(const Key& k) const {
            return colour == k.colour && outlined == k.outlined && pos.x == k.pos.x && pos.y == k.pos.y &&
                   place == k.place && text == k.text;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Strip {
        bool made = false;     // false while it waits for the next frame
        uint32_t texture = 0;  // 0: nothing of it is on the window
        Rect area;             // drawing coordinates
        std::list<Key>::iterator age;
    };
    struct Waiting {
        Key key;
        Rect window;  // the part of the window it touches, bottom-up rows
        int32_t scratchX = 0, scratchY = 0;
    };

    bool CanMake();
    void Show(const Strip& strip) const;
    void Evict();

    int m_usable = -1;  // -1 not asked yet
    uint32_t m_scratch = 0;
    std::unordered_map<Key, Strip, KeyHash> m_strips;
    std::list<Key> m_ages;  // most recently drawn first
    std::vector<Waiting> m_waiting;  // strips to make, in the order first drawn
    std::vector<uint8_t> m_readBack;
};

}  // namespace tk
