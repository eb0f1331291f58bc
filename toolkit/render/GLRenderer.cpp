#include "toolkit/render/GLRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ImageLoader.h"

namespace tk {

namespace {

constexpr float kPixelCentre = 0.375f;

void Colour(uint32_t argb) {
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
    if (uint64_t(w) * uint64_t(h) * 3 > kImageReadBuffer) return nullptr;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    int32_t rw = 0, rh = 0;
    if (ReadImageKeyed(nullptr, path.c_str(), &rw, &rh, pixels.data(), pixels.size(), &bits, 0) != kTgaOk) return nullptr;
    if (rw != w || rh != h) return nullptr;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    TextureParameters();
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
    if (texture && texture->glName) {
        GLuint name = texture->glName;
        glDeleteTextures(1, &name);
        texture->glName = 0;
    }
}

std::unique_ptr<GLRenderer> GLRenderer::Create(plat::GlWindow& window, std::string* error) {
    std::unique_ptr<GLRenderer> r(new GLRenderer(window));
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
        glDeleteTextures(1, &name);
        plat::GlWindow::ReleaseCurrent();
        if (error) *error = "the font texture cannot be built";
        return nullptr;
    }
    r->m_fontTexture = name;
    const char* files[] = {kDefaultTextureFile, kDefaultTexture2File, kDefaultTexture3File, kBackgroundFile};
    for (size_t i = 0; i < r->m_textures.size(); ++i) r->m_textures[i] = LoadTexture(ResolveDataFile(files[i]));
    glBindTexture(GL_TEXTURE_2D, 0);
    plat::GlWindow::ReleaseCurrent();
    return r;
}

GLRenderer::~GLRenderer() {
    if (!m_window.MakeCurrent()) return;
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
    m_frameWidth = clientWidth;
    m_frameHeight = clientHeight;
    glViewport(0, 0, clientWidth, clientHeight);
    Ortho(clientWidth, clientHeight);
    PixelCentreView();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    return true;
}

void GLRenderer::Clear() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::EndFrame() {
    if (!m_inFrame) return;
    if (m_frameCopy && m_frameWidth > 0 && m_frameHeight > 0) {
        const size_t row = size_t(m_frameWidth) * 3;
        std::vector<uint8_t> up(row * size_t(m_frameHeight));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, m_frameWidth, m_frameHeight, GL_RGB, GL_UNSIGNED_BYTE, up.data());
        m_frameCopy->resize(up.size());
        for (int32_t y = 0; y < m_frameHeight; ++y)
            std::copy_n(&up[size_t(m_frameHeight - 1 - y) * row], row, &(*m_frameCopy)[size_t(y) * row]);
    }
    glFlush();
    m_window.SwapBuffers();
    plat::GlWindow::ReleaseCurrent();
    m_inFrame = false;
}

void GLRenderer::DrawPanel(const Rect& rect, uint32_t fill, uint32_t border, float bevel, const GUITexture* texture) {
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
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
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
    float inset = 0.0f;
    if (Alpha(border) != 0) {
        Blend(Alpha(border) < 255);
        blended = Alpha(border) < 255;
        Colour(border);
        glBegin(GL_LINE_STRIP);
        glVertex2f(x0, y0);
        glVertex2f(x0, y1);
        glVertex2f(x1, y1);
        glVertex2f(x1, y0);
        glVertex2f(x0, y0);
        glEnd();
        inset = 1.0f;
    }
    if (bevel != 0.0f) {
        Blend(true);
        blended = true;
        const GLubyte a = GLubyte(std::lround(std::fmin(std::fabs(bevel), 1.0f) * 255.0f));
        const GLubyte lightA = bevel > 0 ? 255 : 0, darkB = bevel > 0 ? 0 : 255;
        const float i = inset;
        glColor4ub(lightA, lightA, lightA, a);
        glBegin(GL_LINE_STRIP);
        glVertex2f(x0 + i, y1 - i);
        glVertex2f(x0 + i, y0 + i);
        glVertex2f(x1 - i, y0 + i);
        glEnd();
        glColor4ub(darkB, darkB, darkB, a);
        glBegin(GL_LINE_STRIP);
        glVertex2f(x1 - i, y0 + i);
        glVertex2f(x1 - i, y1 - i);
        glVertex2f(x0 + i, y1 - i);
        glEnd();
    }
    if (blended) Blend(false);
}

void GLRenderer::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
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
    glViewport(v.x, v.y, v.w > 0 ? v.w : 0, v.h > 0 ? v.h : 0);
    Ortho(rect.w + 1, rect.h + 1);
}

void GLRenderer::DrawText(Point pos, std::string_view text, uint32_t colour, bool outline) {
    if (!m_font.IsLoaded() || text.empty()) return;
    if (outline || colour == kOutlinedTextColour) {
        static const Point kOffsets[8] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {0, 1}, {0, -1}, {-1, 0}};
        for (const Point& o : kOffsets) DrawTextOnce(Point{pos.x + o.x, pos.y + o.y}, text, kOutlineColour);
    }
    DrawTextOnce(pos, text, colour);
}

void GLRenderer::DrawTextOnce(Point pos, std::string_view text, uint32_t colour) {
    Blend(true);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_fontTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    Colour(colour);
    const int32_t P = m_font.CellSize();
    const float cell = 1.0f / float(kFontGridCells);
    int32_t pen = pos.x;
    const float y0 = float(pos.y - m_font.Top());
    const float y1 = y0 + float(P - 1);
    glBegin(GL_QUADS);
    for (char ch : text) {
        const int k = GUIFont::GlyphIndex(uint8_t(ch));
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
        pen += m_font.Advance(uint8_t(ch));
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    Blend(false);
}

}  // namespace tk
