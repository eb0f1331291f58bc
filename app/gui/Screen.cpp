/*
 * Gives screens their shared background and button handling. A layout screen takes its picture and
 * regions from its registry row; drawing the background sets the origin and pressed picture, and
 * the button methods do nothing while any of these is -1. The background therefore has to be drawn
 * before buttons are added.
 */
#include "app/gui/Screen.h"

#include "app/gui/ScreenManager.h"
#include "app/gui/ScreenRegistry.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Video.h"

// The group is read once, here, so the manager must have it set before the screen is constructed.
GScreen::GScreen() : group(GScreenManager::GetConstructionGroup()) {}

void GScreen::AddButton(int x, int y, int w, const char* label, WidgetCallback callback, uint32_t colour,
                        WidgetParams* params) {
    if (originX == -1 || originY == -1 || pressedBitmap == -1) return;
    Widgets().AddButtonRegion(x, y, w, label, callback, colour, params, originX, originY, pressedBitmap, 0);
}

void GScreen::AddTextButton(int x, int y, int w, const char* label, WidgetCallback callback, uint32_t colour,
                            WidgetParams* params) {
    if (originX == -1 || originY == -1 || pressedBitmap == -1) return;
    Widgets().AddTextRegion(x, y, w, label, callback, colour, params, originX, originY, pressedBitmap);
}

int ToggleScreenCallback(WidgetParams* params) {
    GScreenManager* manager = Shell().Manager();
    if (params && manager) manager->ToggleScreen(ScreenId(params->data0));
    return 1;
}

GLayoutScreen::GLayoutScreen(ScreenId id)
    : m_id(id), m_backgroundId(GetScreenRow(id).background), m_layout(GetScreenRow(id).layout) {}

const LayoutRegion* GLayoutScreen::ExitRegion() const {
    if (!m_layout || m_layout->exitRegion == kNoRegion) return nullptr;
    return &m_layout->regions[m_layout->exitRegion];
}

void GLayoutScreen::DrawLayoutBackground() {
    GVideo* video = Shell().Video();
    if (!m_layout || !video) return;
    originX = m_layout->originX;
    originY = m_layout->originY;
    // The pressed picture is the id right after the background's, so the two must stay neighbours.
    pressedBitmap = int32_t(GetSkinBitmap(m_backgroundId + 1, false));
    video->DrawSurface(originX, originY, int(GetSkinBitmap(m_backgroundId, false)));
}

void GLayoutScreen::DrawBackground() { DrawLayoutBackground(); }

void GLayoutScreen::Update() { AddExitRegion(); }

void AddRegionAt(int originX, int originY, const LayoutRegion& region, WidgetCallback callback, WidgetParams* params,
                 int pressedBitmap, bool lit) {
    const int left = originX + region.x, top = originY + region.y;
    GWidgets& w = Widgets();
    if (w.Mode() == 1) {
        // Mode 1 only draws: a lit region shows its area of the pressed picture, an unlit one
        // nothing, and neither becomes clickable.
        if (GVideo* video = lit ? Shell().Video() : nullptr)
            video->DrawSurfaceArea(left, top, originX, originY, region.w, region.h, pressedBitmap, false);
        return;
    }
    // Takes corners, not sizes: origin 100, x 10 and w 20 give 110 to 130.
    w.AddPieceRegion(left, top, left + region.w, top + region.h, callback, params, originX, originY, pressedBitmap);
}

void GLayoutScreen::AddLayoutRegion(const LayoutRegion& region, WidgetCallback callback, WidgetParams* params,
                                    bool lit) {
    if (originX == -1 || originY == -1 || pressedBitmap == -1) return;
    AddRegionAt(originX, originY, region, callback, params, pressedBitmap, lit);
}

void GLayoutScreen::AddExitRegion() {
    const LayoutRegion* exit = ExitRegion();
    if (!exit) return;
    // ToggleScreenCallback turns this slot back into a ScreenId. The record is a member, so it
    // lives as long as the screen.
    m_exitParams.data0 = uint32_t(SlotOf(m_id));
    m_exitParams.flags = kEventRelease;
    AddLayoutRegion(*exit, ToggleScreenCallback, &m_exitParams);
}
