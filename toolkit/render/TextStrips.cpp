/*
 * Draws strings of text from ready-made textures instead of glyph by glyph. Draw looks a string up
 * by its text, colour, position and clip; on a miss it queues the string and tells the caller to
 * draw the glyphs itself. MakeWaiting later renders the queue into the back buffer, reads it back
 * and turns it into textures, which Show blends. The map, the age list and the queue are tied by
 * equal keys, so they have to change together. Release has to run before destruction, with the GL
 * context current, as the destructor deletes no textures.
 */
#include "toolkit/render/TextStrips.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

namespace tk {

namespace {

constexpr int kBytesPerTexel = 4;

}  // namespace

// Flips y, as drawing coordinates run down and window rows run up. With viewport (10, 20, 100, 50)
// in a 200 by 100 window, drawn (5, 10, 30, 12) gives left 15, right 45, bottom 20 + 50 - 10 - 12
// = 48 and top 60, so Rect (15, 48, 30, 12).
Rect TextStrips::Place::WindowPixels(const Rect& drawn) const {
    const int32_t left = std::max({viewX + drawn.x, viewX, 0});
    const int32_t right = std::min({viewX + drawn.x + drawn.w, viewX + viewW, windowW});
    const int32_t bottom = std::max({viewY + viewH - drawn.y - drawn.h, viewY, 0});
    const int32_t top = std::min({viewY + viewH - drawn.y, viewY + viewH, windowH});
    if (right <= left || top <= bottom) return Rect{};
    return Rect{left, bottom, right - left, top - bottom};
}

// Mixes in the same fields that Key compares, so equal keys hash alike; a field the comparison
// ignores must stay out of here.
size_t TextStrips::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.text);
    const int32_t parts[] = {int32_t(k.colour), k.outlined,     k.pos.x,        k.pos.y,
                             k.place.viewX,     k.place.viewY,  k.place.viewW,  k.place.viewH,
                             k.place.windowW,   k.place.windowH};
    for (const int32_t v : parts) h = h * 1000003u ^ size_t(uint32_t(v));
    return h;
}

bool TextStrips::CanMake() {
    // Asked of GL once; the answer is kept, even across Release.
    if (m_usable < 0) {
        // Black and white must come back as they were drawn: 8 bits a colour.
        GLint r = 0, g = 0, b = 0;
        glGetIntegerv(GL_RED_BITS, &r);
        glGetIntegerv(GL_GREEN_BITS, &g);
        glGetIntegerv(GL_BLUE_BITS, &b);
        m_usable = r == 8 && g == 8 && b == 8 ? 1 : 0;
    }
    return m_usable == 1;
}

void TextStrips::Release() {
    for (auto& [key, strip] : m_strips)
        if (strip.texture) glDeleteTextures(1, &strip.texture);
    m_strips.clear();
    m_ages.clear();
    m_waiting.clear();
    if (m_scratch) glDeleteTextures(1, &m_scratch);
    m_scratch = 0;
}

// Runs before an insertion and aims to get below kMaxStrips, which leaves room for one more. When
// the oldest strip is still waiting the loop gives up, and the map may then pass the limit.
void TextStrips::Evict() {
    while (m_strips.size() >= kMaxStrips && !m_ages.empty()) {
        auto it = m_strips.find(m_ages.back());
        if (it != m_strips.end() && !it->second.made) break;  // waiting ones stay until made
        if (it != m_strips.end()) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            m_strips.erase(it);
        }
        m_ages.pop_back();
    }
}

bool TextStrips::Draw(std::string_view text, uint32_t colour, bool outlined, Point pos, const Rect& bounds,
                      const Place& place) {
    Key key{std::string(text), colour, outlined, pos, place};
    auto it = m_strips.find(key);
    if (it != m_strips.end()) {
        // splice moves the node without invalidating the iterator kept in the strip.
        m_ages.splice(m_ages.begin(), m_ages, it->second.age);
        if (!it->second.made) return false;
        Show(it->second);
        return true;
    }
    if (!CanMake()) return false;
    // What the glyph quads can touch of the window.
    const Rect window = place.WindowPixels(bounds);
    // A strip wider than half the scratch texture is never made: drawn glyph by glyph.
    if (2 * window.w > kScratchSize || window.h > kScratchSize) return false;
    // Comes after the size test, so a string too large for a strip pushes none out.
    Evict();
    Strip strip;
    // Back to drawing coordinates, from what the cut left: in the example at WindowPixels, (15 -
    // 10, 20 + 50 - 48 - 12) = (5, 10).
    strip.area = Rect{window.x - place.viewX, place.viewY + place.viewH - window.y - window.h, window.w, window.h};
    // Nothing of it on the window: nothing to make, nothing to draw.
    strip.made = window.w == 0;
    if (!strip.made) m_waiting.push_back({key, window});
    m_ages.push_front(key);
    strip.age = m_ages.begin();
    // The queue and the age list took their copies above, so the key may be moved from now.
    m_strips.emplace(std::move(key), strip);
    return strip.made;
}

void TextStrips::MakeWaiting(const DrawQuads& drawQuads, const SetPlace& setPlace) {
    if (m_waiting.empty()) return;
    if (!m_scratch) {
        glGenTextures(1, &m_scratch);
        glBindTexture(GL_TEXTURE_2D, m_scratch);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kScratchSize, kScratchSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    // Each waiting string over black, and beside it over white, packed in rows.
    size_t count = 0;
    int32_t x = 0, y = 0, rowHeight = 0;
    glEnable(GL_SCISSOR_TEST);
    for (Waiting& w : m_waiting) {
        const Rect& r = w.window;
        // A string needs its width twice: 300 and 250 wide take 600 and 500 texels, and 1100 is
        // over 1024, so the second starts a new row.
        if (x + 2 * r.w > kScratchSize) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (2 * r.w > kScratchSize || y + r.h > kScratchSize) break;  // the rest waits for the next frame
        w.scratchX = x;
        w.scratchY = y;
        setPlace(w.key.place);
        // Keeps glClear to the string's own pixels; a viewport does not limit a clear.
        glScissor(r.x, r.y, r.w, r.h);
        for (int white = 0; white < 2; ++white) {
            glClearColor(float(white), float(white), float(white), 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            drawQuads(w.key.text, w.key.colour, w.key.outlined, w.key.pos);
            // drawQuads may have bound another texture, so the scratch is bound again before the
            // copy.
            glBindTexture(GL_TEXTURE_2D, m_scratch);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x + white * r.w, y, r.x, r.y, r.w, r.h);
        }
        x += 2 * r.w;
        rowHeight = std::max(rowHeight, r.h);
        ++count;
    }
    glDisable(GL_SCISSOR_TEST);
    // One read of everything made, then each strip: the same over black and white is ink.
    m_readBack.resize(size_t(kScratchSize) * kScratchSize * kBytesPerTexel);
    glBindTexture(GL_TEXTURE_2D, m_scratch);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_readBack.data());
    std::vector<uint8_t> texels;
    for (size_t i = 0; i < count; ++i) {
        const Waiting& w = m_waiting[i];
        auto it = m_strips.find(w.key);
        if (it == m_strips.end()) continue;
        // Zeroed, so the texels skipped below stay transparent.
        texels.assign(size_t(w.window.w) * w.window.h * kBytesPerTexel, 0);
        for (int32_t row = 0; row < w.window.h; ++row) {
            const uint8_t* black = &m_readBack[(size_t(w.scratchY + row) * kScratchSize + w.scratchX) * kBytesPerTexel];
            const uint8_t* white = black + size_t(w.window.w) * kBytesPerTexel;
            uint8_t* out = &texels[size_t(row) * w.window.w * kBytesPerTexel];
            for (int32_t c = 0; c < w.window.w; ++c, black += 4, white += 4, out += 4) {
                // Opaque red reads (255, 0, 0) in both copies; an untouched pixel reads 0 against
                // 255 and is skipped.
                if (black[0] != white[0] || black[1] != white[1] || black[2] != white[2]) continue;
                out[0] = black[0];
                out[1] = black[1];
                out[2] = black[2];
                out[3] = 0xFF;
            }
        }
        Strip& strip = it->second;
        glGenTextures(1, &strip.texture);
        glBindTexture(GL_TEXTURE_2D, strip.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w.window.w, w.window.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        strip.made = true;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Strings that did not fit move to the front of the queue.
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + ptrdiff_t(count));
}

void TextStrips::Show(const Strip& strip) const {
    if (!strip.texture) return;
    // One to one: quad corners on pixel edges, texel centres on pixel centres;
    // the texture's first row is the strip's bottom row.
    const float x0 = float(strip.area.x), y0 = float(strip.area.y);
    const float x1 = x0 + float(strip.area.w), y1 = y0 + float(strip.area.h);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, strip.texture);
    // GL_REPLACE takes the texel as it is, whatever the current colour; GL_MODULATE is put back
    // below.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y1);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y0);
    glEnd();
    glPopMatrix();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

}  // namespace tk
