#include "app/video/Video.h"

#include <SDL.h>

#include <algorithm>
#include <new>

#include "engine/core/Log.h"

// ---- GDisplay

GDisplay::~GDisplay() { DestroyObjects(); }

int GDisplay::DestroyObjects() {
    if (m_front) m_shownBefore += m_front->ShownCount();
    m_front.reset();
    m_back.reset();
    m_frontLost = false;
    return 0;
}

namespace {

// Puts the client area in the middle of the usable part of the window's
// display, never above or left of it, so the whole frame can be seen.
void CentreOnItsDisplay(plat::Window& window, int width, int height) {
    SDL_Window* w = window.Sdl();
    if (!w) return;
    const int display = SDL_GetWindowDisplayIndex(w);
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &bounds) != 0) {
        window.SetPosition(0, 0);
        return;
    }
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr);
    const int x = bounds.x + std::max(left, (bounds.w - width) / 2);
    const int y = bounds.y + std::max(top, (bounds.h - height) / 2);
    SDL_SetWindowPosition(w, x, y);
}

}  // namespace

uint32_t GDisplay::CreateFullScreen(plat::Window* window, int width, int height, int bitsPerPixel) {
    DestroyObjects();
    if (!window || width <= 0 || height <= 0) return kVideoErrFail;
    window->SetBordered(false);
    window->SetFullScreen(true);
    m_back = std::make_unique<plat::Surface>(width, height, bitsPerPixel);
    m_front = plat::Presenter::Create(*window, width, height, m_back->BitsPerPixel());
    if (m_front) m_front->SetLetterbox(true);
    m_window = window;
    m_windowed = 0;
    UpdateBounds();
    return m_front ? kVideoOk : kVideoErrFail;
}

uint32_t GDisplay::CreateWindowed(plat::Window* window, int width, int height, int bitsPerPixel) {
    DestroyObjects();
    if (!window || width <= 0 || height <= 0) return kVideoErrFail;
    window->SetFullScreen(false);
    window->SetBordered(true);
    window->SetClientSize(width, height);
    CentreOnItsDisplay(*window, width, height);
    m_back = std::make_unique<plat::Surface>(width, height, bitsPerPixel);
    m_front = plat::Presenter::Create(*window, width, height, m_back->BitsPerPixel());
    m_window = window;
    m_windowed = 1;
    UpdateBounds();
    return m_front ? kVideoOk : kVideoErrFail;
}

void GDisplay::UpdateBounds() {
    // The window moved, was uncovered or changed size: it is shown whole again.
    if (m_front) m_front->Invalidate();
    if (!m_window) return;
    int x = 0, y = 0, w = 0, h = 0;
    m_window->GetClientSize(&w, &h);
    if (m_windowed) m_window->GetClientOrigin(&x, &y);
    m_windowRect = {x, y, x + w, y + h};
}

BlitRect GDisplay::Viewport() const {
    if (m_front) return m_front->Viewport();
    return {0, 0, m_windowRect.Width(), m_windowRect.Height()};
}

bool GDisplay::RestoreFront() {
    m_frontLost = false;
    return true;
}

uint32_t GDisplay::Clear(uint32_t pixel) {
    if (!m_back) return kVideoErrPointer;
    return plat::ColorFill(*m_back, nullptr, pixel) == plat::BlitResult::Ok ? kVideoOk : kVideoErrSurfaceLost;
}

uint32_t GDisplay::PresentOnce() {
    if (m_frontLost || m_back->IsLost()) {
        // Both pictures are given back once; the next frame draws again.
        RestoreFront();
        m_back->Restore();
        return kVideoErrSurfaceLost;
    }
    if (m_front && m_front->TakeDeviceReset()) return kVideoErrSurfaceLost;
    if (m_front) m_front->Present(*m_back);
    return kVideoOk;
}

uint32_t GDisplay::Present(bool evenFlips) {
    if (!m_back) return kVideoErrPointer;  // the picture exists with the back buffer
    uint32_t hr = PresentOnce();
    ++m_presentCount;
    if (!m_windowed && evenFlips && (m_presentCount & 1)) return Present(false);
    return hr;
}

// ---- GVideoDDraw

GVideo* CreateVideoDevice() { return new (std::nothrow) GVideoDDraw(); }

GVideoDDraw::~GVideoDDraw() { m_display.DestroyObjects(); }

plat::Surface* GVideoDDraw::SurfaceOf(int i) {
    SurfaceRecord* r = Record(i);
    return r ? r->surface.get() : nullptr;
}

template <typename F>
bool GVideoDDraw::RunBlit(F blit) {
    // A lost surface is restored and the blit tried again; any other failure
    // (a rectangle that leaves its surface) gives the blit up.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const plat::BlitResult r = blit();
        if (r == plat::BlitResult::Ok) return true;
        if (r != plat::BlitResult::SurfaceLost) return false;
        if (RestoreSurfaces() != 0) return false;
    }
    return false;
}

int GVideoDDraw::CreateSurface(int i, int width, int height) {
    SurfaceRecord* r = Record(i);
    if (!r) return 0;
    r->surface.reset();
    if (width > 0 && height > 0 && int64_t(width) * height <= int64_t(8192) * 8192) {
        r->surface.reset(new (std::nothrow) plat::Surface(width, height, int(m_bitsPerPixel)));
    }
    if (!r->surface) LogPrintf("can't create a surface");
    r->width = width;
    r->height = height;
    return 0;
}

void GVideoDDraw::ReleaseSurface(int i) {
    if (SurfaceRecord* r = Record(i)) r->surface.reset();
}

void GVideoDDraw::Init(int width, int height, int bitsPerPixel, plat::Window* window, bool fullScreen,
                       bool /*forceBlit*/) {
    m_surfaceCount = 0;
    graphicsReloaded = false;
    m_deviceLost = false;
    const int bpp = bitsPerPixel == 16 || bitsPerPixel == 24 ? bitsPerPixel : 32;
    if (fullScreen) m_display.CreateFullScreen(window, width, height, bpp);
    else m_display.CreateWindowed(window, width, height, bpp);
    plat::PixelMasks masks;
    plat::MasksForDepth(bpp, &masks);
    SetPixelFormat(masks.red, masks.green, masks.blue, uint32_t(bpp));
    UpdateBounds();
}

void GVideoDDraw::ReleaseAllSurfaces() {
    for (int i = 0; i < kMaxSurfaces; ++i) m_surfaces[i].surface.reset();
    m_display.DestroyObjects();
}

void GVideoDDraw::Present() { m_display.Present(false); }

uint32_t GVideoDDraw::Clear(uint32_t pixel) { return m_display.Clear(pixel); }

bool GVideoDDraw::IsDeviceLost() { return m_deviceLost; }

void GVideoDDraw::UpdateBounds() {
    m_display.UpdateBounds();
    m_letterbox = m_display.IsWindowed() ? BlitRect{} : m_display.Viewport();
}

void GVideoDDraw::ClearAll() {
    Clear(0);
    Present();
    Clear(0);
    m_display.Present(true);
}

void GVideoDDraw::LockSurface(int i, SurfaceLockInfo* out) {
    plat::Surface* s = SurfaceOf(i);
    if (!s || !out) {
        LogPrintf("* ERROR locking surface");
        return;
    }
    uint8_t* px = nullptr;
    int pitch = 0;
    if (s->Lock(&px, &pitch) != plat::BlitResult::Ok) {
        LogPrintf("* ERROR locking surface");
        return;
    }
    out->pixels = px;
    out->pitch = pitch;
    out->width = s->Width();
    out->height = s->Height();
    FillLockFormat(out);
    out->bitsPerPixel = uint32_t(s->BitsPerPixel());
}

void GVideoDDraw::UnlockSurface(int i) {
    if (plat::Surface* s = SurfaceOf(i)) s->Unlock();
}

int GVideoDDraw::RestoreSurfaces() {
    LogPrintf("* Restoring surfaces...");
    m_deviceLost = true;
    graphicsReloaded = true;
    if (m_display.FrontLost() && !m_display.RestoreFront()) {
        LogPrintf("error: can't restore primary surface");
        return 1;
    }
    if (plat::Surface* back = m_display.Back()) back->Restore();
    for (int i = 0; i < m_surfaceCount && i < kMaxSurfaces; ++i)
        if (RestoreSurface(i) != 0) return 1;
    LogPrintf("\t- Surfaces restored");
    return 0;
}

int GVideoDDraw::RestoreSurface(int i) {
    plat::Surface* s = SurfaceOf(i);
    if (s && s->IsLost()) s->Restore();
    return 0;
}

uint8_t* GVideoDDraw::LockBackBuffer(int* pitch) {
    plat::Surface* back = m_display.Back();
    if (!back) return nullptr;
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint8_t* px = nullptr;
        int p = 0;
        const plat::BlitResult r = back->Lock(&px, &p);
        if (r == plat::BlitResult::Ok) {
            if (pitch) *pitch = p;
            return px;
        }
        if (r != plat::BlitResult::SurfaceLost || RestoreSurfaces() != 0) return nullptr;
    }
    return nullptr;
}

void GVideoDDraw::UnlockBackBuffer() {
    if (plat::Surface* back = m_display.Back()) back->Unlock();
}

void GVideoDDraw::BlitSurface(int x, int y, int src, int dst) {
    plat::Surface* s = SurfaceOf(src);
    plat::Surface* d = SurfaceOf(dst);
    if (!s || !d) return;
    RunBlit([&] { return plat::BltFast(*d, x, y, *s, {0, 0, s->Width(), s->Height()}, false); });
}

void GVideoDDraw::DrawSurface(int x, int y, int i) {
    plat::Surface* s = SurfaceOf(i);
    plat::Surface* back = m_display.Back();
    if (!s || !back) return;
    const bool keyed = m_surfaces[i].keyed;
    RunBlit([&] { return plat::BltFast(*back, x, y, *s, {0, 0, s->Width(), s->Height()}, keyed); });
}

void GVideoDDraw::DrawSurfacePart(int x, int y, int w, int h, int i, bool forceKey) {
    if (w < 1 || h < 1) return;
    plat::Surface* s = SurfaceOf(i);
    plat::Surface* back = m_display.Back();
    if (!s || !back) return;
    const bool keyed = m_surfaces[i].keyed || forceKey;
    const BlitRect src{0, 0, w < s->Width() ? w : s->Width(), h < s->Height() ? h : s->Height()};
    RunBlit([&] { return plat::BltFast(*back, x, y, *s, src, keyed); });
}

void GVideoDDraw::DrawSurfaceStrip(int x, int y, int srcX, int w, int i) {
    plat::Surface* s = SurfaceOf(i);
    plat::Surface* back = m_display.Back();
    if (!s || !back) return;
    const BlitRect src{srcX, 0, srcX + w, s->Height()};
    RunBlit([&] { return plat::BltFast(*back, x, y, *s, src, true); });
}

void GVideoDDraw::FillRect(int x, int y, int w, int h, int /*i*/) {
    plat::Surface* back = m_display.Back();
    if (!back) return;
    const BlitRect r{x, y, x + w, y + h};
    // The grey in the display's own format.
    const uint32_t grey = PackColour(0x64, 0x64, 0x64);
    RunBlit([&] { return plat::ColorFill(*back, &r, grey); });
}

void GVideoDDraw::DrawSurfaceArea(int x, int y, int originX, int originY, int w, int h, int i, bool forceKey) {
    if (w < 1 || h < 1) return;
    plat::Surface* s = SurfaceOf(i);
    plat::Surface* back = m_display.Back();
    if (!s || !back) return;
    const bool keyed = m_surfaces[i].keyed || forceKey;
    const BlitRect src{x - originX, y - originY, x - originX + w, y - originY + h};
    RunBlit([&] { return plat::BltFast(*back, x, y, *s, src, keyed); });
}

void GVideoDDraw::StretchSurfaceKeyed(int i, const BlitRect* src, const BlitRect* dst) {
    plat::Surface* s = SurfaceOf(i);
    plat::Surface* back = m_display.Back();
    if (!s || !back) return;
    // A lost surface is restored but this blit is not tried again.
    if (plat::Blt(*back, dst, *s, src, true) == plat::BlitResult::SurfaceLost) RestoreSurfaces();
}

void GVideoDDraw::StretchSurface(int i, const BlitRect* src, const BlitRect* dst) {
    plat::Surface* s = SurfaceOf(i);
    if (!s) return;
    RunBlit([&] { return plat::Blt(*s, dst, *s, src, false); });
}

void GVideoDDraw::CopyPixelsToSurface(int i, const uint8_t* pixels, int w, int h, int byteOrder) {
    plat::Surface* s = SurfaceOf(i);
    if (!s) return;
    uint8_t* px = nullptr;
    int pitch = 0;
    const plat::BlitResult r = s->Lock(&px, &pitch);
    if (r == plat::BlitResult::SurfaceLost) {
        RestoreSurfaces();
        return;
    }
    if (r != plat::BlitResult::Ok) return;
    if (pixels && w > 0 && h > 0 && (byteOrder == 1 || byteOrder == 2)) {
        // Rows are addressed from the surface's base and kept inside it.
        const int cols = w < s->Width() ? w : s->Width();
        const int rows = h < s->Height() ? h : s->Height();
        const int bytes = s->BytesPerPixel();
        const int ri = byteOrder == 1 ? 2 : 0, bi = byteOrder == 1 ? 0 : 2;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* sp = pixels + size_t(y) * size_t(w) * 4;
            uint8_t* dp = px + size_t(y) * size_t(pitch);
            for (int x = 0; x < cols; ++x, sp += 4, dp += bytes) {
                const uint32_t v = PackColour(sp[ri], sp[1], sp[bi]);
                switch (bytes) {
                case 2: dp[0] = uint8_t(v); dp[1] = uint8_t(v >> 8); break;
                case 3: dp[0] = uint8_t(v); dp[1] = uint8_t(v >> 8); dp[2] = uint8_t(v >> 16); break;
                default: dp[0] = uint8_t(v); dp[1] = uint8_t(v >> 8); dp[2] = uint8_t(v >> 16); dp[3] = uint8_t(v >> 24); break;
                }
            }
        }
    }
    s->Unlock();
}

void GVideoDDraw::CopyBgrxToSurface(int i, const uint8_t* pixels, int w, int h) {
    CopyPixelsToSurface(i, pixels, w, h, 1);
}
