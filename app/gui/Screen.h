#pragma once
// Base of every screen and panel of the editor, and the layout-driven screen
// that draws its background and registers its regions from the screen's
// layout (the same description the skin generator draws the pictures from).
#include <cstdint>

#include "app/gui/ScreenId.h"
#include "layouts/Layout.h"
#include "app/gui/Widgets.h"

class GScreen {
public:
    GScreen();
    virtual ~GScreen() = default;
    GScreen(const GScreen&) = delete;
    GScreen& operator=(const GScreen&) = delete;

    // Every visible screen, once per frame, before anything else is drawn.
    virtual void DrawBackground() {}
    // Software drawing into the locked back buffer after the locked pass.
    virtual void DrawOverlay() {}
    // Twice per frame: blit pass (pictures) and locked pass (regions, text).
    virtual void Update() {}
    // Once, at the first graphics start-up.
    virtual void FirstStart() {}

    // Register through the widget layer with the screen's origin and pressed
    // picture; nothing until the screen has set all three. x and y are frame
    // coordinates (not offset by the origin).
    void AddButton(int x, int y, int w, const char* label, WidgetCallback callback, uint32_t colour,
                   WidgetParams* params);
    void AddTextButton(int x, int y, int w, const char* label, WidgetCallback callback, uint32_t colour,
                       WidgetParams* params);

    int32_t group = 0;
    int32_t originX = -1, originY = -1;
    int32_t pressedBitmap = -1;
    bool visible = false;
};

// Registers a layout region placed at (originX, originY), lit from the pressed
// picture while held; lit = true also draws it lit in the blit pass (where
// nothing is registered).
void AddRegionAt(int originX, int originY, const LayoutRegion& region, WidgetCallback callback, WidgetParams* params,
                 int pressedBitmap, bool lit = false);

// A screen drawn from the layout of its registry row: DrawBackground places
// the background picture at the layout's origin and takes the pressed twin;
// Update registers the exit region (toggling the screen) when the layout has one.
class GLayoutScreen : public GScreen {
public:
    explicit GLayoutScreen(ScreenId id);

    void DrawBackground() override;
    void Update() override;

    ScreenId Id() const { return m_id; }
    uint32_t BackgroundId() const { return m_backgroundId; }
    // The layout (null when the registry has none for the background).
    const ScreenLayout* Layout() const { return m_layout; }
    // The layout's exit region; null when it has none.
    const LayoutRegion* ExitRegion() const;
    // Registers a layout region at the screen's origin, lit from the pressed
    // picture while held; lit = true also draws it lit in the blit pass. Also
    // for the pieces a screen is made of (the plug-in parameter list).
    void AddLayoutRegion(const LayoutRegion& region, WidgetCallback callback, WidgetParams* params,
                         bool lit = false);

protected:
    // Draws the background at the layout's origin and sets origin and pressed picture.
    void DrawLayoutBackground();
    // The layout's exit region, toggling this screen.
    void AddExitRegion();

private:
    ScreenId m_id;
    uint32_t m_backgroundId;
    const ScreenLayout* m_layout;
    WidgetParams m_exitParams;
};

// Exit and menu callbacks: toggle the screen named by the record's data0.
int ToggleScreenCallback(WidgetParams* params);
