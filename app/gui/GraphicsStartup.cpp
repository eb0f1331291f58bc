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
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "layouts/Backgrounds.h"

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

bool LoadAllAtInit() {
    GConfig* const config = Shell().Config();
    return config && config->HasFlag(GConfig::LOADGFX_AT_INIT);
}

}  // namespace

uint32_t GScreenManager::LoadBitmapWithStep(PackFile* pack, const char* name) {
    GVideo* const video = Shell().Video();
    char text[300];
    std::snprintf(text, sizeof text, "Loading Bitmap: %s", name ? name : "");
    DrawLoadingStep(text);
    return video ? uint32_t(video->LoadBitmap(pack, name, false)) : 0;
}

void GScreenManager::DrawLoadingStep(const char*) {
    GVideo* const video = Shell().Video();
    if (!video) return;
    video->Clear(0);
    video->DrawSurface(0, 0, loadingBitmap);
    video->DrawSurface(0, 0, loadingMaskBitmap);
    if (LoadAllAtInit())
        for (int k = 0; k < loadingSteps; ++k) video->DrawSurface(5 + 10 * k, 585, progressBitmap);
    video->Present();
    // One more block per step, up to the 78 that fill the bar.
    if (loadingSteps * 10 < 780) ++loadingSteps;
}

void GScreenManager::CreatePianoKeyboard() {
    GVideo* const video = Shell().Video();
    if (!video) return;
    const int panel = int(GetSkinBitmap(kBgInstrEd, false));  // the piano lies on it
    const int white = int(GetSkinBitmap(78, false));
    const int black = int(GetSkinBitmap(77, false));
    if (!panel) return;
    for (int x = 8; x < 792; x += 14) video->BlitSurface(x, 264, white, panel);
    for (int k = 0;; ++k) {
        const int x = 17 + 14 * k;
        if (x >= 801) break;
        if (k % 7 == 2 || k % 7 == 6) continue;  // no black key after E and after B
        video->BlitSurface(x, 264, black, panel);
    }
}

void GScreenManager::InitGraphics() {
    GVideo* const video = Shell().Video();
    GInput* const input = Shell().Input();
    GConfig* const config = Shell().Config();
    PackFile* const data = Shell().DataPack();
    if (!video || !config) return;
    GConfig& cfg = *config;
    // First start of every screen.
    if (m_firstStart)
        for (GScreen* s : screens)
            if (s) s->FirstStart();
    // Display settings from the configuration.
    video->ReleaseAllSurfaces();
    forceBlit = cfg.HasFlag(GConfig::FORCE_TO_BLIT);
    fullScreen = cfg.HasFlag(GConfig::FULLSCREEN);
    bitsPerPixel = cfg.FULLSCREEN_BITS == 1 ? 24 : cfg.FULLSCREEN_BITS == 2 ? 32 : 16;
    if (m_editor) m_editor->ApplyDisplaySettings(!cfg.HasFlag(GConfig::HARDWARE_MOUSE), cfg.PATTERN_NUM_MODE != 0);
    if (!fullScreen) bitsPerPixel = GetDesktopBitDepth();
    plat::Window* window = Shell().MainWindow();
    // Input device and tick clocks.
    if (input) input->Init(Shell().Instance(), window);
    keybClock.Clear();
    mouseClock.Clear();
    cancelTextEdit = true;
    // Video device and the loading picture.
    video->Init(800, 600, int(bitsPerPixel), window, fullScreen, forceBlit);
    loadingBitmap = video->LoadBitmap(data, "data\\loading.tga", false);
    loadingMaskBitmap = video->LoadBitmap(data, "data\\loading.tga", true);
    video->Clear(0);
    video->Present();
    // A first lock checks the back buffer.
    int pitch = 0;
    if (video->LockBackBuffer(&pitch)) video->UnlockBackBuffer();
    LoadSkinFonts(video->BitsPerPixel(), pitch, SelectSkinPack(0));
    // Loading steps and modifier keys from zero.
    loadingSteps = 0;
    shiftDown = ctrlDown = altDown = false;
    progressBitmap = video->LoadBitmap(data, "data\\rect.tga", false);
    Widgets().Init();
    // Skin pictures, all at once when asked.
    ClearSkinBitmapCache();
    if (LoadAllAtInit())
        for (uint32_t id = 0; id < kSkinBitmapIds; ++id) GetSkinBitmap(id, true);
    // Piano keyboard, colours and scratch surfaces.
    CreatePianoKeyboard();
    DrawLoadingStep("Loading font colors");
    LoadColours();
    DrawLoadingStep("Creating auxiliar surfaces");
    visualSurface = video->CreateBlankSurface(320, 240);
    gameSurface = video->CreateBlankSurface(506, 242);
    SetFontsColour(GetSkinColours().fontColour2);
    // Engine settings (first start only).
    if (m_firstStart) {
        DrawLoadingStep("Loading Config");
        if (m_editor) m_editor->ApplyEngineSettings();
    }
    // Software pointer and MIDI input.
    if (!cfg.HasFlag(GConfig::HARDWARE_MOUSE))
        mouseBitmap = video->LoadBitmap(data, "data\\mouse.tga", false);
    if (m_editor) m_editor->SetMidiInDeviceNext(cfg.MIDI_IN);
    m_firstStart = false;
    // Preload and the opening curtain.
    PreloadAndOpen();
}

void GScreenManager::PreloadAndOpen() {
    // The pictures of the screens the frame opens with, each with its pressed twin.
    for (uint32_t id : {kBgInfoChan, kBgOpLeft, kBgOpRight, kBgInsList, kBgPattern}) {
        GetSkinBitmap(id, true);
        GetSkinBitmap(id + 1, true);
    }
    if (openingCurtain) OpeningCurtain();
}

void GScreenManager::DrawCurtain(int d) {
    GVideo* const video = Shell().Video();
    if (!video) return;
    video->DrawSurfacePart(d, 0, 800 - d, 600, loadingBitmap, false);
    video->DrawSurfaceStrip(0, 0, d, 800 - d, loadingMaskBitmap);
}

// The curtains' steps move every 20 ms (k below); a frame every 10 ms shows
// each of them without spinning a core for the closed 4 s.
constexpr uint32_t kCurtainFrameMs = 10;

void GScreenManager::OpeningCurtain() {
    GVideo* const video = Shell().Video();
    const uint32_t t1 = Now() + 4000;
    int d = 0;
    do {
        DrawFrame();
        DrawCurtain(d);
        if (video) video->Present();
        Sleep(kCurtainFrameMs);
        const uint32_t now = Now();
        const uint32_t k = (int32_t(now - t1) > 0 ? now - t1 : 0) / 20;
        d = int(k * k > 800 ? 800 : k * k);
    } while (d < 800);
}

void GScreenManager::ExitAnimation() {
    GVideo* const video = Shell().Video();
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
        if (video) video->Present();
        Sleep(kCurtainFrameMs);
        const uint32_t k = (Now() - t0) / 20;
        d = int(k * k > 1600 ? 1600 : k * k);
    } while (d < 1600);
}
