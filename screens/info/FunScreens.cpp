/*
 * Fills the CPU scan table and hosts the visual and game plug-ins on their screens. Both host
 * screens look up their plug-in through the context's editor in each DrawBackground, draw the
 * layout first, then copy the plug-in's pixels to a video surface that is drawn at the Picture
 * region. Update adds the clickable regions, whose callbacks open the disk-op screen or act on the
 * loaded game. The play and pause callbacks only switch gameRunning, which Update reads to choose
 * the button's next callback.
 */
#include "screens/info/FunScreens.h"

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/plugins/PluginHost.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "layouts/FunGameLayout.h"
#include "layouts/FunVisLayout.h"
#include "screens/info/CpuTable.h"
#include "screens/info/InfoServices.h"
#include "screens/info/VisualFeed.h"

void GCpuScanTableScreen::Update() {
    const ScreenContext s = Context();
    SndEngine* engine = EngineOf(s);
    // Without an engine or a meter the table is skipped, but the exit region is still added.
    if (CpuMeter* meter = engine ? engine->GetCpuMeter() : nullptr) {
        GFont& font = GetFont(FontId::Std);
        for (const CpuTableLine& line : BuildCpuTable(*meter)) font.DrawText(line.x, line.y, line.text.c_str());
    }
    AddExitRegion();
}

void GFunVisHostScreen::DrawBackground() {
    DrawLayoutBackground();
    // Cleared before the first early return, so ShowedPicture answers for this frame and not for
    // an earlier one.
    m_showed = false;
    const ScreenContext s = Context();
    VisualFX* visual = s.editor ? s.editor->visualFx : nullptr;
    if (!visual) return;
    const SndEngine* engine = EngineOf(s);
    // With no engine the block is null, which makes the wave all zeros and leaves the 44100
    // without effect.
    BuildVisualWave(engine ? engine->Shown().OutputBus(0) : nullptr, engine ? engine->m_nSampleRate.Load() : 44100,
                    m_wave);
    const uint32_t* pixels = visual->Render(0, m_wave);
    const int order = VisualSurfaceOrder(visual->pixelOrder);
    // The plug-in has already rendered by now; a missing picture, an unknown pixel order or a
    // negative surface number only keeps the result off the screen.
    if (!pixels || !order || !s.video || visualSurface < 0) return;
    s.video->CopyPixelsToSurface(visualSurface, reinterpret_cast<const uint8_t*>(pixels), kVisualWidth,
                                 kVisualHeight, order);
    const LayoutRegion& picture = RegionAt(kFunVisLayout, FunVisRegion::Picture);
    s.video->DrawSurface(picture.x, picture.y, visualSurface);
    m_showed = true;
}

void GFunVisHostScreen::Update() {
    m_loadParams.flags = kEventRelease;
    AddLayoutRegion(RegionAt(kFunVisLayout, FunVisRegion::Load), VisualLoadButton, &m_loadParams);
    AddExitRegion();
}

void GFunGameHostScreen::DrawBackground() {
    const ScreenContext s = Context();
    // Set before the game is looked up, so it becomes 1 even when no game is loaded.
    if (s.editor) s.editor->gameFrameDrawn = 1;
    DrawLayoutBackground();
    GamePlugin* game = s.editor ? s.editor->game : nullptr;
    if (!game) return;
    const uint32_t* pixels = game->Frame(s.editor->gameInput);
    if (!pixels || !s.video || gameSurface < 0) return;
    s.video->CopyBgrxToSurface(gameSurface, reinterpret_cast<const uint8_t*>(pixels), kGameWidth, kGameHeight);
    const LayoutRegion& picture = RegionAt(kFunGameLayout, FunGameRegion::Picture);
    s.video->DrawSurface(picture.x, picture.y, gameSurface);
}

void GFunGameHostScreen::Update() {
    const ScreenContext s = Context();
    const bool running = s.editor && s.editor->gameRunning;
    const struct {
        FunGameRegion region;
        WidgetCallback callback;
    } buttons[4] = {
        {FunGameRegion::Play, running ? GamePauseButton : GamePlayButton},
        {FunGameRegion::Reset, GameResetButton},
        {FunGameRegion::Load, GameLoadButton},
        {FunGameRegion::About, nullptr},
    };
    // Play is the one button that can be lit. While the game runs its callback is the pause one,
    // so repeated clicks alternate between the two.
    for (int i = 0; i < 4; ++i) {
        m_params[i].flags = kEventRelease;
        AddLayoutRegion(RegionAt(kFunGameLayout, buttons[i].region), buttons[i].callback, &m_params[i],
                        buttons[i].region == FunGameRegion::Play && running);
    }
    m_helpParams.flags = kEventRelease;
    AddLayoutRegion(RegionAt(kFunGameLayout, FunGameRegion::Help), nullptr, &m_helpParams);
    AddExitRegion();
}

namespace {
// The disk-op screen in the kind's folder; the game screen closes first, as
// both share the top area.
int ShowDiskOpFor(int kind, bool closeTopArea) {
    const ScreenContext s = Context();
    WidgetParams p;
    p.data0 = uint32_t(kind);
    // The kind is set before ShowScreen, so it is already in place when the disk-op screen opens.
    SetDiskOpKind(&p);
    if (!s.manager) return 0;
    if (closeTopArea) s.manager->RestoreGroup(kGroupTopArea);
    s.manager->ShowScreen(ScreenId::DiskOp);
    return 0;
}
}  // namespace

int VisualLoadButton(WidgetParams*) { return ShowDiskOpFor(kDiskOpVisuals, false); }
int GameLoadButton(WidgetParams*) { return ShowDiskOpFor(kDiskOpGames, true); }

int GameResetButton(WidgetParams*) {
    const ScreenContext s = Context();
    if (s.editor && s.editor->game) s.editor->game->Reset();
    return 0;
}

int GamePlayButton(WidgetParams*) {
    const ScreenContext s = Context();
    // Without a loaded game the flag keeps its value.
    if (s.editor && s.editor->game) s.editor->gameRunning = 1;
    return 0;
}

int GamePauseButton(WidgetParams*) {
    const ScreenContext s = Context();
    if (s.editor && s.editor->game) s.editor->gameRunning = 0;
    return 0;
}
