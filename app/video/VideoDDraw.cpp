/*
 * Draws table surfaces into a back buffer and hands the finished picture to a presenter for the
 * window. Init comes first: it makes the back buffer and presenter and sets the pixel format by
 * which colours are packed. Drawing calls look up their surfaces and return quietly when one is
 * absent. When a blit or lock finds a surface lost, RestoreSurfaces brings the surfaces back and
 * raises m_deviceLost and graphicsReloaded. Pixels from memory take their own path, packed into
 * the surface's format eight at a time with SSE2.
 */
#include "app/video/Video.h"

#include <SDL.h>
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/Log.h"

// ---- GDisplay

GDisplay::~GDisplay() { DestroyObjects(); }

// The presenter's count is added to m_shownBefore before the presenter goes, so the total carries
// over when the display is created again. With nothing to destroy this does no harm, and both
// create methods rely on that.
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
    // A negative index means SDL couldn't tell which display holds the window, and the first
    // display is used instead.
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &bounds) != 0) {
        window.SetPosition(0, 0);
        return;
    }
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr);
    // On a usable width of 1920, a picture 1280 wide starts 320 in. One 1920 wide would start at
    // 0, so the left border's width is used instead and the border stays in view.
    const int x = bounds.x + std::max(left, (bounds.w - width) / 2);
    const int y = bounds.y + std::max(top, (bounds.h - height) / 2);
    SDL_SetWindowPosition(w, x, y);
}

}  // namespace

uint32_t GDisplay::CreateFullScreen(plat::Window* window, int width, int height, int bitsPerPixel) {
    // The old objects go before the arguments are checked, so a refused call leaves the display
    // with no back buffer.
    DestroyObjects();
    if (!window || width <= 0 || height <= 0) return kVideoErrFail;
    window->SetBordered(false);
    window->SetFullScreen(true);
    m_back = std::make_unique<plat::Surface>(width, height, bitsPerPixel);
    // The depth is read back from the surface just made, so presenter and back buffer agree. If no
    // presenter can be made the back buffer stays: drawing still works, but nothing is shown and
    // the call reports failure.
    m_front = plat::Presenter::Create(*window, width, height, m_back->BitsPerPixel(), true);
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
    // The border has to be on before CentreOnItsDisplay runs, since that measures the border to
    // keep it on the display.
    window->SetBordered(true);
    window->SetClientSize(width, height);
    CentreOnItsDisplay(*window, width, height);
    m_back = std::make_unique<plat::Surface>(width, height, bitsPerPixel);
    m_front = plat::Presenter::Create(*window, width, height, m_back->BitsPerPixel(), false);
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
    // In full screen the origin stays at 0, 0, so the rectangle holds just the client size. Its
    // right and bottom lie one past the last pixel.
    if (m_windowed) m_window->GetClientOrigin(&x, &y);
    m_windowRect = {x, y, x + w, y + h};
}

BlitRect GDisplay::Viewport() const {
    if (m_front) return m_front->Viewport();
    return {0, 0, m_windowRect.Width(), m_windowRect.Height()};
}

// Clearing the flag is the whole restore for the front, so this always succeeds.
bool GDisplay::RestoreFront() {
    m_frontLost = false;
    return true;
}

uint32_t GDisplay::Clear(uint32_t pixel) {
    if (!m_back) return kVideoErrPointer;
    // Every failure of the fill is reported as a lost surface, whatever its real cause.
    return plat::ColorFill(*m_back, nullptr, pixel) == plat::BlitResult::Ok ? kVideoOk : kVideoErrSurfaceLost;
}

// Uses m_back without a test, so the caller has to make sure it exists, as Present does.
uint32_t GDisplay::PresentOnce() {
    if (m_frontLost || m_back->IsLost()) {
        // Both pictures are given back once; the next frame draws again.
        RestoreFront();
        m_back->Restore();
        return kVideoErrSurfaceLost;
    }
    // After a device reset this frame is not presented, and the caller is told the surface was
    // lost.
    if (m_front && m_front->TakeDeviceReset()) return kVideoErrSurfaceLost;
    if (m_front) m_front->Present(*m_back);
    return kVideoOk;
}

// With evenFlips in full screen, an odd count after the first present brings a second one. A count
// of 4 becomes 5, then 6. The inner call passes false, so there is at most one extra, and its
// result is the one returned. Presents that report a loss are counted too.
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

// Null stands both for an index that Record refuses and for a slot without a surface, such as a
// picture that failed to load. Callers need only this one test.
plat::Surface* GVideoDDraw::SurfaceOf(int i) {
    SurfaceRecord* r = Record(i);
    return r ? r->surface.get() : nullptr;
}

// The callable may run up to four times, so it should do nothing but the blit. The limit keeps a
// surface that is lost again after each restore from holding the program in a loop.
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

// The return value is 0 even when no surface was made; failure shows only as a null surface in the
// record. The old surface is dropped first, and the requested size is recorded either way.
int GVideoDDraw::CreateSurface(int i, int width, int height) {
    SurfaceRecord* r = Record(i);
    if (!r) return 0;
    r->surface.reset();
    // The limit is on area, not on each side: 16384 by 4096 equals 8192 by 8192 and passes. The
    // product is taken in 64 bits because 65536 by 65536 would overflow an int.
    if (width > 0 && height > 0 && int64_t(width) * height <= int64_t(8192) * 8192) {
        r->surface.reset(new (std::nothrow) plat::Surface(width, height, int(m_bitsPerPixel)));
    }
    if (!r->surface) LogPrintf("can't create a surface");
    r->width = width;
    r->height = height;
    return 0;
}

// Only the pixels go. The record keeps its other fields and the slot stays counted, so later
// indices don't move.
void GVideoDDraw::ReleaseSurface(int i) {
    if (SurfaceRecord* r = Record(i)) r->surface.reset();
}

void GVideoDDraw::Init(int width, int height, int bitsPerPixel, plat::Window* window, bool fullScreen,
                       bool /*forceBlit*/) {
    // Indices start again from 0. Surfaces already in the table stay until CreateSurface replaces
    // them or ReleaseAllSurfaces runs.
    m_surfaceCount = 0;
    graphicsReloaded = false;
    m_deviceLost = false;
    // A depth other than 16 or 24 becomes 32, so a request for 8 gives 32.
    const int bpp = bitsPerPixel == 16 || bitsPerPixel == 24 ? bitsPerPixel : 32;
    if (fullScreen) m_display.CreateFullScreen(window, width, height, bpp);
    else m_display.CreateWindowed(window, width, height, bpp);
    plat::PixelMasks masks;
    plat::MasksForDepth(bpp, &masks);
    // The masks come from the same depth as the back buffer. If the two differed, packed colours
    // would come out wrong.
    SetPixelFormat(masks.red, masks.green, masks.blue, uint32_t(bpp));
    UpdateBounds();
}

void GVideoDDraw::ReleaseAllSurfaces() {
    // Covers the whole table and not just m_surfaceCount slots, because Init sets the count to 0
    // without releasing anything.
    for (int i = 0; i < kMaxSurfaces; ++i) m_surfaces[i].surface.reset();
    m_display.DestroyObjects();
}

void GVideoDDraw::Present() { m_display.Present(false); }

uint32_t GVideoDDraw::Clear(uint32_t pixel) { return m_display.Clear(pixel); }

bool GVideoDDraw::IsDeviceLost() { return m_deviceLost; }

void GVideoDDraw::UpdateBounds() {
    m_display.UpdateBounds();
    // A window has no letterbox and gets an empty rectangle; in full screen it is the area the
    // picture fills.
    m_letterbox = m_display.IsWindowed() ? BlitRect{} : m_display.Viewport();
}

// Clears and presents twice, and the last present evens out the count in full screen, so that no
// earlier picture is left to be shown.
void GVideoDDraw::ClearAll() {
    Clear(0);
    Present();
    Clear(0);
    m_display.Present(true);
}

// On failure out is left as it was, so a caller that tests pixels, as LoadPicture does, needs it
// null beforehand. Unlike LockBackBuffer, this doesn't restore a lost surface and try again. A
// lock that succeeds must be followed by UnlockSurface.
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
    // Set after FillLockFormat so that the surface's own depth is the one that stands.
    out->bitsPerPixel = uint32_t(s->BitsPerPixel());
}

void GVideoDDraw::UnlockSurface(int i) {
    if (plat::Surface* s = SurfaceOf(i)) s->Unlock();
}

// The flags go up before any work is done and stay up if it fails. A nonzero return makes RunBlit
// and LockBackBuffer stop trying.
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

// Restores the surface but doesn't read its picture from the pack again; that is ReloadSurface's
// work.
int GVideoDDraw::RestoreSurface(int i) {
    plat::Surface* s = SurfaceOf(i);
    if (s && s->IsLost()) s->Restore();
    return 0;
}

// Null means there is no lock and nothing to unlock. A pointer must be matched by
// UnlockBackBuffer. The pitch is written only on success, and pitch itself may be null.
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
    // The table is indexed directly only after SurfaceOf has accepted i.
    const bool keyed = m_surfaces[i].keyed;
    RunBlit([&] { return plat::BltFast(*back, x, y, *s, {0, 0, s->Width(), s->Height()}, keyed); });
}

void GVideoDDraw::DrawSurfacePart(int x, int y, int w, int h, int i, bool forceKey) {
    if (w < 1 || h < 1) return;
    plat::Surface* s = SurfaceOf(i);
    plat::Surface* back = m_display.Back();
    if (!s || !back) return;
    const bool keyed = m_surfaces[i].keyed || forceKey;
    // The size is cut to the surface, because RunBlit gives up on a rectangle that leaves it.
    // Asking for 100 columns of a surface 64 wide draws 64.
    const BlitRect src{0, 0, w < s->Width() ? w : s->Width(), h < s->Height() ? h : s->Height()};
    RunBlit([&] { return plat::BltFast(*back, x, y, *s, src, keyed); });
}

void GVideoDDraw::DrawSurfaceStrip(int x, int y, int srcX, int w, int i) {
    plat::Surface* s = SurfaceOf(i);
    plat::Surface* back = m_display.Back();
    if (!s || !back) return;
    // The strip has the surface's full height and is drawn keyed whatever the record says. srcX
    // and w are not cut to the surface here.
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
    // originX and originY are where the surface's top left corner would lie on the back buffer, so
    // subtracting them turns screen positions into surface positions. With x 120, originX 100 and
    // w 30, columns 20 up to but not including 50 are drawn, in the place they would have in the
    // whole picture.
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

namespace {

// One 4-byte source pixel (the channels at byte positions red, 1 and blue)
// packed as PackColour does and stored in Bytes bytes, low byte first.
template <int Bytes>
inline void PackPixel(const uint8_t* src, uint8_t* dst, uint32_t redAt, uint32_t blueAt, const ChannelPacking& r,
                      const ChannelPacking& g, const ChannelPacking& b) {
    uint32_t p;
    // The copy avoids any need for alignment. Loaded low byte first, byte 0 is in bits 0 to 7, so
    // a position of 16 picks out byte 2.
    std::memcpy(&p, src, 4);
    const uint32_t v = r.Pack((p >> redAt) & 0xFF) | g.Pack((p >> 8) & 0xFF) | b.Pack((p >> blueAt) & 0xFF);
    if constexpr (Bytes == 2) {
        const uint16_t w = uint16_t(v);
        std::memcpy(dst, &w, 2);
    } else if constexpr (Bytes == 3) {
        dst[0] = uint8_t(v);
        dst[1] = uint8_t(v >> 8);
        dst[2] = uint8_t(v >> 16);
    } else {
        std::memcpy(dst, &v, 4);
    }
}

// Four pixels at a time: 32-bit lanes, each channel taken out, shifted by
// its loss and put in place with the same counts in every lane.
struct LanePacking {
    // The shift counts sit in registers because the SSE2 shifts by a variable count read it from
    // there and apply it to every lane. The keep masks are ANDed lane by lane, so they are
    // repeated in all four.
    __m128i redAt, blueAt, redLoss, redShift, greenLoss, greenShift, blueLoss, blueShift, redKeep, greenKeep, blueKeep;
    LanePacking(uint32_t red, uint32_t blue, const ChannelPacking& r, const ChannelPacking& g, const ChannelPacking& b)
        : redAt(_mm_cvtsi32_si128(int(red))), blueAt(_mm_cvtsi32_si128(int(blue))),
          redLoss(_mm_cvtsi32_si128(int(r.loss))), redShift(_mm_cvtsi32_si128(int(r.shift))),
          greenLoss(_mm_cvtsi32_si128(int(g.loss))), greenShift(_mm_cvtsi32_si128(int(g.shift))),
          blueLoss(_mm_cvtsi32_si128(int(b.loss))), blueShift(_mm_cvtsi32_si128(int(b.shift))),
          redKeep(_mm_set1_epi32(int(r.keep))), greenKeep(_mm_set1_epi32(int(g.keep))),
          blueKeep(_mm_set1_epi32(int(b.keep))) {}
    // Reads 16 bytes from src, at any alignment, so four whole pixels must be there.
    __m128i Pack(const uint8_t* src) const {
        const __m128i byte = _mm_set1_epi32(0xFF);
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i r = _mm_and_si128(_mm_srl_epi32(p, redAt), byte);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), byte);
        const __m128i b = _mm_and_si128(_mm_srl_epi32(p, blueAt), byte);
        // With loss 3 and shift 11, a red of 200 becomes 25 and then 0xC800, before the mask
        // removes bits outside the channel.
        const __m128i rv = _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(r, redLoss), redShift), redKeep);
        const __m128i gv = _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(g, greenLoss), greenShift), greenKeep);
        const __m128i bv = _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(b, blueLoss), blueShift), blueKeep);
        return _mm_or_si128(_mm_or_si128(rv, gv), bv);
    }
};

// Four packed pixels of 3 bytes (the top byte of each lane is 0) as 12
// bytes: each pair of lanes closes its gap, then the second pair moves up.
inline void StoreThreeBytePixels(__m128i v, uint8_t* out) {
    const __m128i low = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i high = _mm_set_epi32(0xFFFF, 0xFF000000, 0xFFFF, 0xFF000000);
    // Shifting each 64-bit half right by 8 brings its upper pixel down from bit 32 to bit 24,
    // right behind the lower one. Each half then holds six bytes in a row.
    const __m128i pairs = _mm_or_si128(_mm_and_si128(v, low), _mm_and_si128(_mm_srli_epi64(v, 8), high));
    const __m128i first = _mm_and_si128(pairs, _mm_set_epi32(0, 0, 0xFFFF, -1));
    // The upper half's six bytes start at byte 8; moving them down by 2 puts them at byte 6,
    // straight after the first six.
    const __m128i second = _mm_srli_si128(_mm_and_si128(pairs, _mm_set_epi32(0xFFFF, -1, 0, 0)), 2);
    const __m128i bytes = _mm_or_si128(first, second);
    // Stored as 8 bytes and then 4. A full 16-byte store would write past the twelve and could
    // overrun the end of the row.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
    std::memcpy(out + 8, &last, 4);
}

// A row: eight pixels at a time in lanes, then the pixels left over one by one.
template <int Bytes>
void PackRow(const uint8_t* src, uint8_t* dst, int cols, uint32_t redAt, uint32_t blueAt, const ChannelPacking& r,
             const ChannelPacking& g, const ChannelPacking& b) {
    constexpr int kBlock = 8;
    const LanePacking lanes(redAt, blueAt, r, g, b);
    int x = 0;
    // Only whole blocks are taken, so nothing past cols is read or written. With 21 columns, two
    // blocks cover 0 to 15 and the last loop does 16 to 20.
    for (; x + kBlock <= cols; x += kBlock) {
        const __m128i lo = lanes.Pack(src + size_t(x) * 4);
        const __m128i hi = lanes.Pack(src + size_t(x) * 4 + 16);
        uint8_t* out = dst + size_t(x) * Bytes;
        if constexpr (Bytes == 2) {
            // The low 16 bits through the signed pack: offset by half the range and back.
            const __m128i word = _mm_set1_epi32(0xFFFF);
            const __m128i half32 = _mm_set1_epi32(0x8000);
            const __m128i half16 = _mm_set1_epi16(int16_t(0x8000));
            // The SSE2 pack clamps to the signed range, so 0xC800 (51200) would become 32767. Less
            // 0x8000 it is 18432, which fits, and flipping the top bit afterwards gives 0xC800
            // again.
            const __m128i w = _mm_packs_epi32(_mm_sub_epi32(_mm_and_si128(lo, word), half32),
                                              _mm_sub_epi32(_mm_and_si128(hi, word), half32));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(w, half16));
        } else if constexpr (Bytes == 3) {
            StoreThreeBytePixels(lo, out);
            StoreThreeBytePixels(hi, out + 12);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), hi);
        }
    }
    for (; x < cols; ++x) PackPixel<Bytes>(src + size_t(x) * 4, dst + size_t(x) * Bytes, redAt, blueAt, r, g, b);
}

}  // namespace

void GVideoDDraw::CopyPixelsToSurface(int i, const uint8_t* pixels, int w, int h, int byteOrder) {
    plat::Surface* s = SurfaceOf(i);
    if (!s) return;
    uint8_t* px = nullptr;
    int pitch = 0;
    const plat::BlitResult r = s->Lock(&px, &pitch);
    if (r == plat::BlitResult::SurfaceLost) {
        // The surface is brought back but this copy is dropped; the pixels arrive only if the
        // caller copies again.
        RestoreSurfaces();
        return;
    }
    if (r != plat::BlitResult::Ok) return;
    if (pixels && w > 0 && h > 0 && (byteOrder == 1 || byteOrder == 2)) {
        // Rows are addressed from the surface's base and kept inside it.
        const int cols = w < s->Width() ? w : s->Width();
        const int rows = h < s->Height() ? h : s->Height();
        // Byte order 1 is blue, green, red, unused; 2 is red, green, blue, unused.
        const uint32_t redAt = byteOrder == 1 ? 16 : 0, blueAt = byteOrder == 1 ? 0 : 16;
        const ChannelPacking red(m_redLoss, m_redShift), green(m_greenLoss, m_greenShift), blue(m_blueLoss, m_blueShift);
        for (int y = 0; y < rows; ++y) {
            // Source rows are w pixels apart even when fewer are used. A picture 320 wide going
            // into a surface 256 wide packs 256 pixels a row and steps 1280 bytes to the next.
            const uint8_t* sp = pixels + size_t(y) * size_t(w) * 4;
            uint8_t* dp = px + size_t(y) * size_t(pitch);
            switch (s->BytesPerPixel()) {
            case 2: PackRow<2>(sp, dp, cols, redAt, blueAt, red, green, blue); break;
            case 3: PackRow<3>(sp, dp, cols, redAt, blueAt, red, green, blue); break;
            default: PackRow<4>(sp, dp, cols, redAt, blueAt, red, green, blue); break;
            }
        }
    }
    // Reached after every successful lock, including when the arguments were refused and nothing
    // was written.
    s->Unlock();
}

void GVideoDDraw::CopyBgrxToSurface(int i, const uint8_t* pixels, int w, int h) {
    CopyPixelsToSurface(i, pixels, w, h, 1);
}
