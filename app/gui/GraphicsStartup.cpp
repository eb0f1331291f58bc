// The graphics start-up of the screen manager: display and input, fonts,
// loading pictures and colours, the piano keyboard, and the loading curtain.
#include <SDL.h>

#include <cstdio>

#include "app/config/GConfig.h"
#include "app/config/SkinArchive.h"
#include "app/gui/Screen.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Window.h"
#include "app/video/Font.h"
#include "app/video/Video.h"

namespace {

// The desktop's colour depth: bytes per pixel x 8 (32 when it cannot be asked).
uint32_t GetDesktopBitDepth() {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        const uint32_t bytes = SDL_BYTESPERPIXEL(mode.format);
        if (bytes == 2 || bytes == 3 || bytes == 4) return bytes * 8;
    }
    return 32;
}

bool LoadAllAtInit() { return m_pConfig && m_pConfig->HasFlag(GConfig::LOADGFX_AT_INIT); }

}  // namespace

uint32_t GScreenManager::LoadBitmapWithStep(PackFile* pack, const char* name) {
    char text[300];
    std::snprintf(text, sizeof text, "Loading Bitmap: %s", name ? name : "");
    DrawLoadingStep(text);
    return m_pVideo ? uint32_t(m_pVideo->LoadBitmap(pack, name, false)) : 0;
}

void GScreenManager::DrawLoadingStep(const char*) {
    if (!m_pVideo) return;
    m_pVideo->Clear(0);
    m_pVideo->DrawSurface(0, 0, loadingBitmap);
    m_pVideo->DrawSurface(0, 0, loadingMaskBitmap);
    if (LoadAllAtInit())
        for (int k = 0; k < loadingSteps; ++k) m_pVideo->DrawSurface(5 + 10 * k, 585, progressBitmap);
    m_pVideo->Present();
    // One more block per step, up to the 78 that fill the bar.
    if (loadingSteps * 10 < 780) ++loadingSteps;
}

void GScreenManager::CreatePianoKeyboard() {
    if (!m_pVideo) return;
    const int panel = int(GetSkinBitmap(11, false));
    const int white = int(GetSkinBitmap(78, false));
    const int black = int(GetSkinBitmap(77, false));
    if (!panel) return;
    for (int x = 8; x < 792; x += 14) m_pVideo->BlitSurface(x, 264, white, panel);
    for (int k = 0;; ++k) {
        const int x = 17 + 14 * k;
        if (x >= 801) break;
        if (k % 7 == 2 || k % 7 == 6) continue;  // no black key after E and after B
        m_pVideo->BlitSurface(x, 264, black, panel);
    }
}

void GScreenManager::InitGraphics() {
    if (!m_pVideo || !m_pConfig) return;
    GConfig& cfg = *m_pConfig;
    // 1.
    if (m_firstStart)
        for (GScreen* s : screens)
            if (s) s->FirstStart();
    // 2, 3.
    m_pVideo->ReleaseAllSurfaces();
    forceBlit = cfg.HasFlag(GConfig::FORCE_TO_BLIT);
    fullScreen = cfg.HasFlag(GConfig::FULLSCREEN);
    bitsPerPixel = cfg.FULLSCREEN_BITS == 1 ? 24 : cfg.FULLSCREEN_BITS == 2 ? 32 : 16;
    if (m_editor) m_editor->ApplyDisplaySettings(!cfg.HasFlag(GConfig::HARDWARE_MOUSE), cfg.PATTERN_NUM_MODE != 0);
    if (!fullScreen) bitsPerPixel = GetDesktopBitDepth();
    plat::Window* window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    // 4, 5.
    if (m_pInput) m_pInput->Init(m_hInstance, window);
    keybClock.Clear();
    mouseClock.Clear();
    cancelTextEdit = true;
    // 6, 7.
    m_pVideo->Init(800, 600, int(bitsPerPixel), window, fullScreen, forceBlit);
    loadingBitmap = m_pVideo->LoadBitmap(m_pDataPack, "data\\loading.tga", false);
    loadingMaskBitmap = m_pVideo->LoadBitmap(m_pDataPack, "data\\loading.tga", true);
    m_pVideo->Clear(0);
    m_pVideo->Present();
    // 8.
    int pitch = 0;
    if (m_pVideo->LockBackBuffer(&pitch)) m_pVideo->UnlockBackBuffer();
    LoadSkinFonts(m_pVideo->BitsPerPixel(), pitch, SelectSkinPack(0));
    // 9.
    loadingSteps = 0;
    shiftDown = ctrlDown = altDown = false;
    progressBitmap = m_pVideo->LoadBitmap(m_pDataPack, "data\\rect.tga", false);
    Widgets().Init();
    // 10.
    ClearSkinBitmapCache();
    if (LoadAllAtInit())
        for (uint32_t id = 0; id < kSkinBitmapIds; ++id) GetSkinBitmap(id, true);
    // 11, 12.
    CreatePianoKeyboard();
    DrawLoadingStep("Loading font colors");
    LoadColours();
    DrawLoadingStep("Creating auxiliar surfaces");
    visualSurface = m_pVideo->CreateBlankSurface(320, 240);
    gameSurface = m_pVideo->CreateBlankSurface(506, 242);
    SetFontsColour(GetSkinColours().fontColour2);
    // 13.
    if (m_firstStart) {
        DrawLoadingStep("Loading Config");
        if (m_editor) m_editor->ApplyEngineSettings();
    }
    // 14, 15.
    if (!cfg.HasFlag(GConfig::HARDWARE_MOUSE))
        mouseBitmap = m_pVideo->LoadBitmap(m_pDataPack, "data\\mouse.tga", false);
    if (m_editor) m_editor->SetMidiInDeviceNext(cfg.MIDI_IN);
    m_firstStart = false;
    // 16.
    PreloadAndOpen();
}

void GScreenManager::PreloadAndOpen() {
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 13u, 14u}) GetSkinBitmap(id, true);
    if (openingCurtain) OpeningCurtain();
}

void GScreenManager::DrawCurtain(int d) {
    if (!m_pVideo) return;
    m_pVideo->DrawSurfacePart(d, 0, 800 - d, 600, loadingBitmap, false);
    m_pVideo->DrawSurfaceStrip(0, 0, d, 800 - d, loadingMaskBitmap);
}

void GScreenManager::OpeningCurtain() {
    const uint32_t t1 = Now() + 4000;
    int d = 0;
    do {
        DrawFrame();
        DrawCurtain(d);
        if (m_pVideo) m_pVideo->Present();
        const uint32_t now = Now();
        const uint32_t k = (int32_t(now - t1) > 0 ? now - t1 : 0) / 20;
        d = int(k * k > 800 ? 800 : k * k);
    } while (d < 800);
}

void GScreenManager::ExitAnimation() {
    const uint32_t t0 = Now();
    const float v = m_player ? m_player->GetMasterVolume() : 0.0f;
    int d = 0;
    do {
        int x = 800 - d;
        if (x < 0) x = 0;
        if (x > 799) x = 799;
        if (m_player) m_player->SetMasterVolume(float(x) * v * 0.00125f);
        DrawFrame();
        DrawCurtain(x);
        if (m_pVideo) m_pVideo->Present();
        const uint32_t k = (Now() - t0) / 20;
        d = int(k * k > 1600 ? 1600 : k * k);
    } while (d < 1600);
}
