/*
 * Both screens rebuild their widgets in Update: the ParamList adds the plug-in's rows and then
 * "Delete", and the exit region comes last. They differ in the slot kind given to that list, and
 * the effect screen also prints the plug-in's name or "No Effect".
 */
#include "screens/mix/PluginScreens.h"

#include <cstdio>

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/mixer/SndEngine.h"
#include "engine/plugins/MultiFx.h"
#include "screens/ScreenContext.h"

namespace {
constexpr int kNameX = 51, kNameY = 291;
constexpr unsigned kNameChars = 48;
}  // namespace

void GEffectSlotScreen::Update() {
    GMain* main = Context().editor;
    MultiFx* fx = main && main->Player() ? main->Player()->GetEngine().GetEffect(main->GetCurEffect()) : nullptr;
    char name[128];
    std::snprintf(name, sizeof name, "%s", fx ? fx->GetName() : "No Effect");
    GetFont(FontId::Std).DrawTextClipped(kNameX, kNameY, kNameChars, name, 0);
    m_list.Update(*this, main);
    m_list.AddDelete(*this);
    AddExitRegion();
}

void GSongSynthScreen::DrawBackground() {
    GSynthListScreen::DrawBackground();
    GVideo* video = Context().video;
    // With a pressedBitmap of -1 there is no picture to copy the corner from, so the plain
    // background stays.
    if (!video || pressedBitmap == -1) return;
    const LayoutRegion& corner = RegionAt(kMultiFxLayout, MultiFxRegion::SynthCorner);
    video->DrawSurfaceArea(originX + corner.x, originY + corner.y, originX, originY, corner.w, corner.h, pressedBitmap,
                           false);
}

void GSongSynthScreen::Update() {
    m_list.Update(*this, Context().editor);
    m_list.AddDelete(*this);
    AddExitRegion();
}
