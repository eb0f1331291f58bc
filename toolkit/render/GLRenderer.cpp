/*
 * Draws panels, lines and text with fixed-function OpenGL. BeginFrame makes the context current
 * and sets the view, the draw calls follow, and EndFrame swaps the buffers and releases the
 * context. A panel that covers the whole frame is held back until later drawing shows how much of
 * it stays visible, so code that puts out pixels must call DrawHeldPanel first to keep the order.
 * m_place and the ortho size describe the current clip view; held panels and text strips depend on
 * them.
 */
#include "toolkit/render/GLRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ImageLoader.h"

namespace tk {

namespace {

// Shifts whole-number coordinates off pixel edges and centres, so that lines and filled shapes
// land on predictable pixels. TextBounds counts on this.
constexpr float kPixelCentre = 0.375f;

// The outline's eight passes, in their order.
constexpr Point kOutlineOffsets[8] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {0, 1}, {0, -1}, {-1, 0}};

void Colour(uint32_t argb) {
    // The packed order is alpha, red, green, blue: 0x80FF0000 becomes red 255 with alpha 128.
    glColor4ub(GLubyte(argb >> 16), GLubyte(argb >> 8), GLubyte(argb), GLubyte(argb >> 24));
}

uint32_t Alpha(uint32_t argb) { return argb >> 24; }

void PixelCentreView() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(kPixelCentre, kPixelCentre, 0.0f);
}

void Ortho(int32_t w, int32_t h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downwards, as in the toolkit's rectangles.
    glOrtho(0.0, double(w), double(h), 0.0, -1.0, 1.0);
}

void Blend(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void TextureParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

std::unique_ptr<GUITexture> LoadTexture(const std::string& path) {
    int32_t w = 0, h = 0, bits = 0;
    if (ProbeTga(nullptr, path.c_str(), &w, &h, &bits) != kTgaOk) return nullptr;
    // Checked in 64 bits before the allocation, so a huge header size cannot wrap or reserve the
    // memory.
    if (uint64_t(w) * uint64_t(h) * 3 > kImageReadBuffer) return nullptr;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    int32_t rw = 0, rh = 0;
    if (ReadImageKeyed(nullptr, path.c_str(), &rw, &rh, pixels.data(), pixels.size(), &bits, 0) != kTgaOk) return nullptr;
    if (rw != w || rh != h) return nullptr;
    // The reader delivers blue first; the outer bytes trade places to match GL_RGB below.
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    TextureParameters();
    // Rows are packed without padding. With the default alignment of 4, a row of 5 pixels (15
    // bytes) would be read as 16 and the image would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gluBuild2DMipmaps(GL_TEXTURE_2D, 3, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()) != 0) {
        glDeleteTextures(1, &name);
        return nullptr;
    }
    auto t = std::make_unique<GUITexture>();
    t->glName = name;
    t->width = w;
    t->height = h;
    t->bitsPerPixel = 24;
    return t;
}

void DeleteTexture(GUITexture* texture) {
    // Needs the owning context to be current. Clearing glName makes a second call do nothing; the
    // GUITexture itself stays with its owner.
    if (texture && texture->glName) {
        GLuint name = texture->glName;
        glDeleteTextures(1, &name);
        texture->glName = 0;
    }
}

std::unique_ptr<GLRenderer> GLRenderer::Create(plat::GlWindow& window, std::string* error) {
    std::unique_ptr<GLRenderer> r(new GLRenderer(window));
    // Loading the font needs no context, so this failure can return before one is made current.
    if (!r->m_font.Load(ResolveDataFile(kFontFile), error)) return nullptr;
    if (!window.MakeCurrent()) {
        if (error) *error = "the window's OpenGL context cannot be made current";
        return nullptr;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    TextureParameters();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int32_t T = r->m_font.TextureSize();
    const bool built =
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA, T, T, GL_ALPHA, GL_UNSIGNED_BYTE, r->m_font.AlphaImage().data()) == 0;
    if (!built) {
        // m_fontTexture has not received the name yet, so the destructor that runs on this return
        // would not delete it.
        glDeleteTextures(1, &name);
        plat::GlWindow::ReleaseCurrent();
        if (error) *error = "the font texture cannot be built";
        return nullptr;
    }
    r->m_fontTexture = name;
    const char* files[] = {kDefaultTextureFile, kDefaultTexture2File, kDefaultTexture3File, kBackgroundFile};
    // A texture that fails to load stays null and does not fail Create; PanelNow draws a panel
    // with a null texture in plain colour.
    for (size_t i = 0; i < r->m_textures.size(); ++i) r->m_textures[i] = LoadTexture(ResolveDataFile(files[i]));
    glBindTexture(GL_TEXTURE_2D, 0);
    plat::GlWindow::ReleaseCurrent();
    return r;
}

GLRenderer::~GLRenderer() {
    // Deleting names needs the context, so without it the OpenGL objects are left alone.
    if (!m_window.MakeCurrent()) return;
    m_strips.Release();
    for (auto& t : m_textures) DeleteTexture(t.get());
    if (m_fontTexture) {
        GLuint name = m_fontTexture;
        glDeleteTextures(1, &name);
    }
    plat::GlWindow::ReleaseCurrent();
}

bool GLRenderer::BeginFrame(int32_t clientWidth, int32_t clientHeight) {
    if (!m_window.MakeCurrent()) return false;
    m_inFrame = true;
    // Compared before the stored size is overwritten below.
    m_sizeChanged = clientWidth != m_frameWidth || clientHeight != m_frameHeight;
    m_frameWidth = clientWidth;
    m_frameHeight = clientHeight;
    PixelCentreView();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // The strings first drawn last frame become strips, while the back buffer holds nothing yet.
    m_strips.MakeWaiting(
        [this](std::string_view text, uint32_t colour, bool outlined, Point pos) {
            DrawGlyphQuads(pos, text, colour, outlined);
        },
        [](const TextStrips::Place& place) {
            glViewport(place.viewX, place.viewY, place.viewW, place.viewH);
            Ortho(place.viewW, place.viewH);
        });
    // The strip callbacks change the viewport and projection, so the full-window view is set after
    // them, and the recorded place and ortho size must match it.
    glViewport(0, 0, clientWidth, clientHeight);
    m_place = TextStrips::Place{0, 0, clientWidth, clientHeight, clientWidth, clientHeight};
    Ortho(clientWidth, clientHeight);
    m_orthoW = clientWidth;
    m_orthoH = clientHeight;
    m_holding = false;
    return true;
}

void GLRenderer::Clear() {
    m_holding = false;  // the clear covers it
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::EndFrame() {
    if (!m_inFrame) return;
    // Must come before the read-back and the swap: a covering panel with nothing drawn after it is
    // still waiting here.
    DrawHeldPanel();
    if (m_frameCopy && m_frameWidth > 0 && m_frameHeight > 0) {
        const size_t row = size_t(m_frameWidth) * 3;
        std::vector<uint8_t> up(row * size_t(m_frameHeight));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, m_frameWidth, m_frameHeight, GL_RGB, GL_UNSIGNED_BYTE, up.data());
        m_frameCopy->resize(up.size());
        // OpenGL returns the bottom row first, so the copy reverses the rows: at height 3, output
        // row 0 comes from row 2.
        for (int32_t y = 0; y < m_frameHeight; ++y)
            std::copy_n(&up[size_t(m_frameHeight - 1 - y) * row], row, &(*m_frameCopy)[size_t(y) * row]);
    }
    glFlush();
    m_window.SwapBuffers();
    plat::GlWindow::ReleaseCurrent();
    m_inFrame = false;
}

Rect GLRenderer::WindowArea(const Rect& rect) const {
    if (m_place.viewW != m_orthoW || m_place.viewH != m_orthoH) return Rect{};  // a clip cut to nothing
    // The result is in OpenGL window pixels, which DrawHeldPanel hands on to glScissor.
    return m_place.WindowPixels(rect);
}

void GLRenderer::DrawHeldPanel(const Rect* hidden) {
    if (!m_holding) return;
    // The hold ends here even when no band is left to draw.
    m_holding = false;
    const HeldPanel& h = m_held;
    // What stays in sight: the window less the hidden part, when that leaves bands.
    Rect bands[2];
    int count = 0;
    const int32_t W = m_frameWidth, H = m_frameHeight;
    if (!hidden) {
        bands[count++] = Rect{0, 0, W, H};
    } else if (hidden->x <= 0 && hidden->x + hidden->w >= W) {
        // In an 800 x 600 window, a full-width area at y 100 with height 400 leaves two bands: 0
        // to 100 and 500 to 600.
        if (hidden->y > 0) bands[count++] = Rect{0, 0, W, hidden->y};
        if (hidden->y + hidden->h < H) bands[count++] = Rect{0, hidden->y + hidden->h, W, H - hidden->y - hidden->h};
    } else if (hidden->y <= 0 && hidden->y + hidden->h >= H) {
        if (hidden->x > 0) bands[count++] = Rect{0, 0, hidden->x, H};
        if (hidden->x + hidden->w < W) bands[count++] = Rect{hidden->x + hidden->w, 0, W - hidden->x - hidden->w, H};
    } else {
        // The remainder would not fit in two bands, so the panel is drawn whole and the later one
        // paints over it.
        bands[count++] = Rect{0, 0, W, H};
    }
    // The hidden area covers the window, so the held panel is dropped without being drawn.
    if (count == 0) return;
    // The panel's coordinates belong to the clip view it was issued under. That view is put back
    // for the drawing, and the current one is restored at the end.
    const bool moved = !(h.place == m_place) || h.orthoW != m_orthoW || h.orthoH != m_orthoH;
    if (moved) {
        glViewport(h.place.viewX, h.place.viewY, h.place.viewW, h.place.viewH);
        Ortho(h.orthoW, h.orthoH);
    }
    const bool whole = bands[0].x == 0 && bands[0].y == 0 && bands[0].w == W && bands[0].h == H;
    for (int i = 0; i < count; ++i) {
        if (!whole) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(bands[i].x, bands[i].y, bands[i].w, bands[i].h);
        }
        PanelNow(h.rect, h.fill, h.border, h.bevel, h.texture);
    }
    if (!whole) glDisable(GL_SCISSOR_TEST);
    if (moved) {
        glViewport(m_place.viewX, m_place.viewY, m_place.viewW, m_place.viewH);
        Ortho(m_orthoW, m_orthoH);
    }
}

void GLRenderer::DrawPanel(const Rect& rect, uint32_t fill, uint32_t border, float bevel, const GUITexture* texture) {
    const Rect area = WindowArea(rect);
    const bool covers = area.x == 0 && area.y == 0 && area.w == m_frameWidth && area.h == m_frameHeight;
    // An opaque fill hides what it covers of a panel held before it.
    if (Alpha(fill) == 255 && area.w > 0) DrawHeldPanel(&area);
    else DrawHeldPanel();
    // Any panel held earlier has been drawn or dropped by now, so one slot is enough. A
    // translucent panel may be held too; it passed no hidden area, so the one beneath it was drawn
    // in full.
    if (covers) {
        // The texture is kept as a bare pointer and must stay alive until the hold ends, at the
        // latest in EndFrame.
        m_held = HeldPanel{rect, fill, border, bevel, texture, m_place, m_orthoW, m_orthoH};
        m_holding = true;
        return;
    }
    PanelNow(rect, fill, border, bevel, texture);
}

void GLRenderer::PanelNow(const Rect& rect, uint32_t fill, uint32_t border, float bevel, const GUITexture* texture) {
    const float x0 = float(rect.x), y0 = float(rect.y);
    const float x1 = x0 + float(rect.w), y1 = y0 + float(rect.h);
    bool blended = false;
    if (Alpha(fill) < 255) {
        Blend(true);
        blended = true;
    }
    const bool textured = texture && texture->glName;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // A textured fill is drawn without the pixel-centre shift; PixelCentreView brings it back
        // before the lines.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Under GL_MODULATE this colour multiplies the texture, so opaque white shows it unchanged.
    Colour(fill);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glEnd();
    if (textured) {
        glDisable(GL_TEXTURE_2D);
        PixelCentreView();
    }
    // The border and the bevel strips go out as one batch of lines; an opaque
    // border blends to itself.
    const bool hasBorder = Alpha(border) != 0;
    if (hasBorder || bevel != 0.0f) {
        const bool blend = bevel != 0.0f || Alpha(border) < 255;
        // This can also switch blending off: a translucent fill with an opaque border and no bevel
        // enters with it on. Keeping blended in step leaves the final reset correct.
        Blend(blend);
        blended = blend;
        glBegin(GL_LINES);
        if (hasBorder) {
            Colour(border);
            const float pts[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
            // GL_LINES takes vertices in pairs, so each corner between two sides is sent twice.
            for (int k = 0; k < 4; ++k) {
                glVertex2f(pts[k][0], pts[k][1]);
                glVertex2f(pts[k + 1][0], pts[k + 1][1]);
            }
        }
        if (bevel != 0.0f) {
            // With a border the bevel moves in by one pixel, so it does not paint over the border.
            const float i = hasBorder ? 1.0f : 0.0f;
            // The size of bevel becomes the alpha: 0.5 gives 128, and anything beyond 1 either way
            // gives 255.
            const GLubyte a = GLubyte(std::lround(std::fmin(std::fabs(bevel), 1.0f) * 255.0f));
            // A positive bevel is white on the left and top and black on the right and bottom,
            // which looks raised; a negative one swaps them.
            const GLubyte first = bevel > 0 ? 255 : 0, second = bevel > 0 ? 0 : 255;
            glColor4ub(first, first, first, a);
            glVertex2f(x0 + i, y1 - i);
            glVertex2f(x0 + i, y0 + i);
            glVertex2f(x0 + i, y0 + i);
            glVertex2f(x1 - i, y0 + i);
            glColor4ub(second, second, second, a);
            glVertex2f(x1 - i, y0 + i);
            glVertex2f(x1 - i, y1 - i);
            glVertex2f(x1 - i, y1 - i);
            glVertex2f(x0 + i, y1 - i);
        }
        glEnd();
    }
    if (blended) Blend(false);
}

void GLRenderer::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    // The held panel goes out first, or it would later cover this line.
    DrawHeldPanel();
    const bool blended = Alpha(colour) < 255;
    if (blended) Blend(true);
    Colour(colour);
    glBegin(GL_LINES);
    glVertex2f(float(x0), float(y0));
    glVertex2f(float(x1), float(y1));
    glEnd();
    if (blended) Blend(false);
}

void GLRenderer::SetClipRect(int32_t, int32_t windowHeight, const Rect& rect) {
    const Rect v = ClipViewport(windowHeight, rect);
    // glViewport rejects negative sizes, so they become 0. The projection keeps the unclamped
    // size: a width of -5 gives a view of 0 against an ortho width of -4, the mismatch WindowArea
    // looks for. A held panel needs no drawing here because it carries its own view.
    glViewport(v.x, v.y, v.w > 0 ? v.w : 0, v.h > 0 ? v.h : 0);
    m_place = TextStrips::Place{v.x, v.y, v.w > 0 ? v.w : 0, v.h > 0 ? v.h : 0, m_frameWidth, m_frameHeight};
    Ortho(rect.w + 1, rect.h + 1);
    m_orthoW = rect.w + 1;
    m_orthoH = rect.h + 1;
}

void GLRenderer::DrawText(Point pos, std::string_view text, uint32_t colour, bool outline) {
    if (!m_font.IsLoaded() || text.empty()) return;
    DrawHeldPanel();
    // This one colour value turns the outline on even when the caller did not ask for it.
    const bool outlined = outline || colour == kOutlinedTextColour;
    // Opaque passes leave each pixel the colour of the last one with ink: a strip holds that.
    if (Alpha(colour) == 255 && m_place.viewW > 0 && m_place.viewH > 0 &&
        m_strips.Draw(text, colour, outlined, pos, TextBounds(pos, text, outlined), m_place))
        return;
    // Reached for translucent text, for an empty view and when m_strips.Draw returns false.
    DrawGlyphQuads(pos, text, colour, outlined);
}

void GLRenderer::DrawGlyphQuads(Point pos, std::string_view text, uint32_t colour, bool outlined) {
    // One texture binding and one batch of quads per string, the outline first.
    Blend(true);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_fontTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    if (outlined) {
        Colour(kOutlineColour);
        // The offset copies go first, so the text colour ends up on top wherever they overlap.
        for (const Point& o : kOutlineOffsets) TextQuads(Point{pos.x + o.x, pos.y + o.y}, text);
    }
    Colour(colour);
    TextQuads(pos, text);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    Blend(false);
}

Rect GLRenderer::TextBounds(Point pos, std::string_view text, bool outlined) const {
    // A glyph quad from x0 to x0 + P - 1 covers the pixels x0 .. x0 + P - 2;
    // a pixel of margin all round stays empty.
    const int32_t P = m_font.CellSize();
    const int32_t reach = outlined ? 1 : 0;
    int32_t pen = pos.x, first = pos.x, last = pos.x;
    bool any = false;
    for (char ch : text) {
        // minX is subtracted so that the ink, not the cell, starts at the pen. A glyph with a
        // large minX can therefore start left of the one before it, hence the min and max.
        const int32_t x0 = pen - m_font.Glyph(GUIFont::GlyphIndex(uint8_t(ch))).minX;
        first = any ? std::min(first, x0) : x0;
        last = any ? std::max(last, x0) : x0;
        any = true;
        pen += m_font.Advance(uint8_t(ch));
    }
    const int32_t top = pos.y - m_font.Top();
    // With P = 16, one glyph at x0 = 8 and no outline give x 7 and width 17: pixels 8 to 22 for
    // the quad and one empty on each side. An outline adds one more each way.
    return Rect{first - reach - 1, top - reach - 1, last - first + P + 2 * reach + 1, P + 2 * reach + 1};
}

void GLRenderer::TextQuads(Point pos, std::string_view text) {
    const int32_t P = m_font.CellSize();
    const float cell = 1.0f / float(kFontGridCells);
    int32_t pen = pos.x;
    // Subtracting Top puts the font's highest ink row at pos.y.
    const float y0 = float(pos.y - m_font.Top());
    const float y1 = y0 + float(P - 1);
    for (char ch : text) {
        const int k = GUIFont::GlyphIndex(uint8_t(ch));
        // This repeats the column-first order of GUIFont::Build: k = 33 gives s0 = 2/16 and t0 =
        // 1/16.
        const float s0 = float(k / kFontGridCells) * cell;
        const float t0 = float(k % kFontGridCells) * cell;
        const GUIGlyph& g = m_font.Glyph(k);
        const float x0 = float(pen - g.minX);
        const float x1 = x0 + float(P - 1);
        glTexCoord2f(s0, t0);
        glVertex2f(x0, y0);
        glTexCoord2f(s0, t0 + cell);
        glVertex2f(x0, y1);
        glTexCoord2f(s0 + cell, t0 + cell);
        glVertex2f(x1, y1);
        glTexCoord2f(s0 + cell, t0);
        glVertex2f(x1, y0);
        // The pen must move exactly as in TextBounds, or the glyphs would leave the rectangle
        // given to the strips.
        pen += m_font.Advance(uint8_t(ch));
    }
}

}  // namespace tk
