#pragma once
// The video device: 2,000 off-screen surfaces addressed by index, an
// 800 x 600 back buffer in 16, 24 or 32 bits, blits with the black colour
// key, locks, presentation and recovery, bitmap loading and software lines.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/Surface.h"

class PackFile;

using BlitRect = plat::PixelRect;  // left, top, right, bottom (exclusive)

// Result codes of the display calls, numbered like the interface they stand in for.
enum : uint32_t {
    kVideoOk = 0,
    kVideoErrSurfaceLost = 0x887601C2u,
    kVideoErrWasStillDrawing = 0x8876021Cu,
    kVideoErrInvalidRect = 0x88760096u,
    kVideoErrExclusiveModeAlreadySet = 0x88760245u,
    kVideoErrWrongMode = 0x8876024Bu,
    kVideoErrPointer = 0x80004003u,
    kVideoErrFail = 0x80004005u,
};

struct SurfaceRecord {
    std::string name;                          // pack entry the bitmap came from; empty for surfaces made in code
    PackFile* pack = nullptr;
    std::unique_ptr<plat::Surface> surface;    // null when none could be made
    int32_t width = 0;
    int32_t height = 0;
    bool keyed = false;                        // black is the source colour key
    int32_t columnStep = 0;                    // 0, or the column step of a decimated load
};

struct SurfaceLockInfo {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    uint32_t redBits = 0, redLoss = 0, redShift = 0;
    uint32_t greenBits = 0, greenLoss = 0, greenShift = 0;
    uint32_t blueBits = 0, blueLoss = 0, blueShift = 0;
    uint32_t bitsPerPixel = 0;
    int32_t height = 0;  // rows of the locked surface (for bounds checks)
};

// Owns the window's presentation and the primary and back surfaces.
class GDisplay {
public:
    GDisplay() = default;
    virtual ~GDisplay();
    GDisplay(const GDisplay&) = delete;
    GDisplay& operator=(const GDisplay&) = delete;

    uint32_t CreateFullScreen(plat::Window* window, int width, int height, int bitsPerPixel);
    uint32_t CreateWindowed(plat::Window* window, int width, int height, int bitsPerPixel);
    uint32_t Present(bool evenFlips);
    uint32_t Clear(uint32_t pixel);
    void UpdateBounds();
    virtual int DestroyObjects();

    plat::Surface* Back() { return m_back.get(); }
    bool HasFront() const { return m_front != nullptr; }
    bool IsWindowed() const { return m_windowed != 0; }
    uint32_t PresentCount() const { return m_presentCount; }
    // Pictures the window actually showed (a present of an unchanged picture shows none).
    uint64_t ShownCount() const { return m_front ? m_shownBefore + m_front->ShownCount() : m_shownBefore; }
    const BlitRect& WindowRect() const { return m_windowRect; }
    plat::Window* WindowObject() const { return m_window; }
    // The part of the client area the picture covers (for mouse scaling).
    BlitRect Viewport() const;
    // Marks the front picture lost (the renderer was reset) and restores it.
    bool FrontLost() const { return m_frontLost; }
    void MarkFrontLost() { m_frontLost = true; }
    bool RestoreFront();

private:
    uint32_t PresentOnce();

    std::unique_ptr<plat::Presenter> m_front;
    std::unique_ptr<plat::Surface> m_back;
    plat::Window* m_window = nullptr;
    BlitRect m_windowRect;
    uint32_t m_windowed = 0;
    uint32_t m_presentCount = 0;
    uint64_t m_shownBefore = 0;  // shown by presenters already destroyed
    bool m_frontLost = false;
};

// One channel of the display's format: its 8-bit value shifted right by the
// loss, then left into place; a channel the format has no room for (a loss
// of 8 or more, a shift past 31) adds nothing.
struct ChannelPacking {
    uint32_t loss = 0;
    uint32_t shift = 0;
    uint32_t keep = 0;  // all ones, or 0 for a channel that adds nothing
    ChannelPacking(uint32_t l, uint32_t s)
        : loss(l < 8 ? l : 0), shift(s < 32 ? s : 0), keep(l < 8 && s < 32 ? ~0u : 0u) {}
    uint32_t Pack(uint32_t v) const { return ((v >> loss) << shift) & keep; }
};

class GVideo {
public:
    static constexpr int kMaxSurfaces = 2000;
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    static constexpr size_t kScratchBytes = size_t(kScreenWidth) * kScreenHeight * 4;

    GVideo();
    GVideo(const GVideo&) = delete;
    GVideo& operator=(const GVideo&) = delete;

    virtual int CreateSurface(int i, int width, int height) = 0;                          // 0
    virtual void ReleaseSurface(int i) = 0;                                                // 1
    virtual ~GVideo();                                                                     // 2
    virtual void Init(int width, int height, int bitsPerPixel, plat::Window* window,
                      bool fullScreen, bool forceBlit) = 0;                                // 3
    virtual void ReleaseAllSurfaces() = 0;                                                 // 4
    virtual void Present() {}                                                              // 5
    virtual uint32_t Clear(uint32_t) { return kVideoOk; }                                  // 6
    virtual bool IsDeviceLost() { return false; }                                          // 7
    virtual void UpdateBounds() {}                                                         // 8
    virtual void ClearAll() = 0;                                                           // 9
    virtual void LockSurface(int i, SurfaceLockInfo* out) = 0;                             // 10
    virtual void UnlockSurface(int i) = 0;                                                 // 11
    virtual int RestoreSurfaces() = 0;                                                     // 12
    virtual uint8_t* LockBackBuffer(int* pitch) = 0;                                       // 13
    virtual void UnlockBackBuffer() = 0;                                                   // 14
    virtual void BlitSurface(int x, int y, int src, int dst) = 0;                          // 15
    virtual void DrawSurface(int x, int y, int i) = 0;                                     // 16
    virtual void DrawSurfacePart(int x, int y, int w, int h, int i, bool forceKey) = 0;    // 17
    virtual void DrawSurfaceStrip(int x, int y, int srcX, int w, int i) = 0;               // 18
    virtual void FillRect(int x, int y, int w, int h, int i) = 0;                          // 19
    virtual void DrawSurfaceArea(int x, int y, int originX, int originY, int w, int h, int i,
                                 bool forceKey) = 0;                                       // 20
    virtual void StretchSurfaceKeyed(int i, const BlitRect* src, const BlitRect* dst) = 0; // 21
    virtual void StretchSurface(int i, const BlitRect* src, const BlitRect* dst) = 0;      // 22
    virtual void CopyPixelsToSurface(int i, const uint8_t* pixels, int w, int h, int byteOrder) = 0; // 23
    virtual void CopyBgrxToSurface(int i, const uint8_t* pixels, int w, int h) = 0;        // 24
    virtual void ReloadSurface(SurfaceRecord*) {}                                          // 25
    virtual int RestoreSurface(int i) = 0;                                                 // 26

    // Colours in the display's format; PackColourKeyed never yields the key
    // (0) for a colour that is not black.
    uint32_t PackColour(uint8_t r, uint8_t g, uint8_t b) const;
    uint32_t PackColourKeyed(uint8_t r, uint8_t g, uint8_t b) const;
    uint32_t ColourFromBitmap(PackFile* pack, const char* name);
    int32_t LoadBitmap(PackFile* pack, const char* name, bool invertAlpha);
    int32_t LoadBitmapDecimated(PackFile* pack, const char* name, uint32_t columnStep);
    int32_t CreateBlankSurface(int width, int height);
    void FreeSurface(int i) { ReleaseSurface(i); }

    // Target of the software drawing: the locked back buffer (null to clear).
    void SetLockedBuffer(uint8_t* pixels, int32_t pitchBytes, int32_t width = kScreenWidth,
                         int32_t height = kScreenHeight);
    void DrawLine(int x0, int y0, int x1, int y1, uint32_t colour);
    void DrawPolyline(const int32_t points[][2], int n, uint32_t colour);
    // rect: top, bottom, left, right.
    void DrawRect(const int32_t rect[4], uint32_t colour);

    // A client-area position in the 800 x 600 picture: scaled from the client
    // size, or through the letter-boxed area in full screen. Truncates toward zero.
    void MapClientToPicture(int cx, int cy, int clientWidth, int clientHeight, int* x, int* y) const;

    uint32_t BitsPerPixel() const { return m_bitsPerPixel; }
    int32_t SurfaceCount() const { return m_surfaceCount; }
    // Record i, or null outside the table.
    SurfaceRecord* Record(int i) { return i >= 0 && i < kMaxSurfaces ? &m_surfaces[i] : nullptr; }
    uint8_t* Scratch() { return m_scratch.get(); }

    bool graphicsReloaded = false;

protected:
    // Pixel format from the channel masks of the back buffer.
    void SetPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t bitsPerPixel);
    void FillLockFormat(SurfaceLockInfo* out) const;
    // Writes a decoded picture (3 bytes B, G, R per pixel) into a locked
    // surface, every columnStep-th column when columnStep > 1.
    void ConvertPicture(const SurfaceLockInfo& lock, const uint8_t* bgr, int srcWidth, int srcHeight,
                        bool keyed, uint32_t columnStep) const;
    int32_t LoadPicture(PackFile* pack, const char* name, bool invertAlpha, uint32_t columnStep);

    int32_t m_surfaceCount = 0;
    uint32_t m_redBits = 0, m_redLoss = 8, m_redShift = 0;
    uint32_t m_greenBits = 0, m_greenLoss = 8, m_greenShift = 0;
    uint32_t m_blueBits = 0, m_blueLoss = 8, m_blueShift = 0;
    uint32_t m_bitsPerPixel = 0;
    std::unique_ptr<uint8_t[]> m_scratch;
    std::unique_ptr<SurfaceRecord[]> m_surfaces;
    uint8_t* m_lockedPixels = nullptr;
    int32_t m_lockedPitch = 0;
    int32_t m_lockedPitch16 = 0;
    int32_t m_lockedPitch32 = 0;
    int32_t m_lockedWidth = 0;
    int32_t m_lockedHeight = 0;
    // Where the picture lies in the client area when it is letter-boxed (else empty).
    BlitRect m_letterbox;
};

class GVideoDDraw : public GVideo {
public:
    GVideoDDraw() = default;
    ~GVideoDDraw() override;

    int CreateSurface(int i, int width, int height) override;
    void ReleaseSurface(int i) override;
    void Init(int width, int height, int bitsPerPixel, plat::Window* window, bool fullScreen,
              bool forceBlit) override;
    void ReleaseAllSurfaces() override;
    void Present() override;
    uint32_t Clear(uint32_t pixel) override;
    bool IsDeviceLost() override;
    void UpdateBounds() override;
    void ClearAll() override;
    void LockSurface(int i, SurfaceLockInfo* out) override;
    void UnlockSurface(int i) override;
    int RestoreSurfaces() override;
    uint8_t* LockBackBuffer(int* pitch) override;
    void UnlockBackBuffer() override;
    void BlitSurface(int x, int y, int src, int dst) override;
    void DrawSurface(int x, int y, int i) override;
    void DrawSurfacePart(int x, int y, int w, int h, int i, bool forceKey) override;
    void DrawSurfaceStrip(int x, int y, int srcX, int w, int i) override;
    void FillRect(int x, int y, int w, int h, int i) override;
    void DrawSurfaceArea(int x, int y, int originX, int originY, int w, int h, int i, bool forceKey) override;
    void StretchSurfaceKeyed(int i, const BlitRect* src, const BlitRect* dst) override;
    void StretchSurface(int i, const BlitRect* src, const BlitRect* dst) override;
    void CopyPixelsToSurface(int i, const uint8_t* pixels, int w, int h, int byteOrder) override;
    void CopyBgrxToSurface(int i, const uint8_t* pixels, int w, int h) override;
    void ReloadSurface(SurfaceRecord* rec) override;
    int RestoreSurface(int i) override;

    GDisplay& Display() { return m_display; }
    plat::Surface* BackBuffer() { return m_display.Back(); }

private:
    plat::Surface* SurfaceOf(int i);
    // Runs a blit; a lost surface is restored and the blit tried again.
    template <typename F>
    bool RunBlit(F blit);

    GDisplay m_display;
    bool m_deviceLost = false;
};

// A new video device, or null when memory runs out.
GVideo* CreateVideoDevice();
