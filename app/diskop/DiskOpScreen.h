#pragma once
// The disk-op screen (screen 3): kind buttons, the folder and drive buttons,
// the file-name field of the kind, and the 17-row list of the browser with
// its scroll bar. Start-up puts it in the screen manager's slot 3.
#include "app/gui/EditorScreens.h"
#include "layouts/DiskOpLayout.h"

class GFont;

class GDiskOpBrowserScreen : public GDiskOpScreen {
public:
    void DrawBackground() override;
    void DrawOverlay() override {}
    void Update() override;
    void FirstStart() override;
    // The wheel scrolls the browser's list (the browser owns the position).
    void ScrollDown() override;
    void ScrollUp() override;

private:
    void DrawButtonLabel(GFont& font, DiskOpRegion region, const char* label);
};

// Row clicks of the list region (press, hold and release), and the
// scrolling while the button is held above or below the rows.
int DiskOpRowCallback(WidgetParams* params);
int DiskOpRowDrag(WidgetParams* params, int x, int y, int rect[4]);
