#include "app/gui/Screen.h"

#include <cstring>

#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/shell/AppGlobals.h"
#include "app/video/Video.h"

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
    if (params && m_pScreenManager) m_pScreenManager->ToggleScreen(int(params->data0));
    return 1;
}

GLayoutScreen::GLayoutScreen(int screenIndex, uint32_t backgroundId)
    : m_index(screenIndex), m_backgroundId(backgroundId), m_layout(FindScreenLayout(backgroundId)) {}

const LayoutRegion* GLayoutScreen::FindRegion(const char* caption) const {
    if (!m_layout || !caption) return nullptr;
    auto trimmed = [](const char* s, size_t* n) {
        while (*s == ' ') ++s;
        size_t len = std::strlen(s);
        while (len > 0 && s[len - 1] == ' ') --len;
        *n = len;
        return s;
    };
    size_t wantLen = 0;
    const char* want = trimmed(caption, &wantLen);
    for (size_t i = 0; i < m_layout->regionCount; ++i) {
        const LayoutRegion& r = m_layout->regions[i];
        if (!r.caption) continue;
        size_t len = 0;
        const char* c = trimmed(r.caption, &len);
        if (len == wantLen && std::strncmp(c, want, len) == 0) return &r;
    }
    return nullptr;
}

void GLayoutScreen::DrawLayoutBackground() {
    if (!m_layout || !m_pVideo) return;
    originX = m_layout->originX;
    originY = m_layout->originY;
    pressedBitmap = int32_t(GetSkinBitmap(m_backgroundId + 1, false));
    m_pVideo->DrawSurface(originX, originY, int(GetSkinBitmap(m_backgroundId, false)));
}

void GLayoutScreen::DrawBackground() { DrawLayoutBackground(); }

void GLayoutScreen::Update() { AddExitRegion(); }

void GLayoutScreen::AddLayoutRegion(const LayoutRegion& region, WidgetCallback callback, WidgetParams* params,
                                    bool lit) {
    if (originX == -1 || originY == -1 || pressedBitmap == -1) return;
    const int left = originX + region.x, top = originY + region.y;
    GWidgets& w = Widgets();
    if (w.Mode() == 1) {
        if (lit && m_pVideo)
            m_pVideo->DrawSurfaceArea(left, top, originX, originY, region.w, region.h, pressedBitmap, false);
        return;
    }
    w.AddPieceRegion(left, top, left + region.w, top + region.h, callback, params, originX, originY, pressedBitmap);
}

void GLayoutScreen::AddExitRegion() {
    if (!m_layout || m_layout->exitRegion == kNoRegion) return;
    m_exitParams.data0 = uint32_t(m_index);
    m_exitParams.flags = kEventRelease;
    AddLayoutRegion(m_layout->regions[m_layout->exitRegion], ToggleScreenCallback, &m_exitParams);
}
