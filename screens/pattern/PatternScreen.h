#pragma once
// The pattern editor (screen 0): the current pattern around the fixed cursor
// line, its track headers, separators, row stripes, cursor and block
// selection, and the scroll bar while the song has more channels than the
// view shows. It edits nothing: the mouse makes block selections and scrolls
// the channels through the editor state.
#include "app/gui/Screen.h"
#include "screens/pattern/PatternRows.h"

class PatternEditorScreen : public GLayoutScreen {
public:
    PatternEditorScreen() : GLayoutScreen(ScreenId::Pattern) {}

    void DrawBackground() override;
    void Update() override;

private:
    WidgetParams m_area, m_left, m_right, m_slider;
};

// The view the screens draw the current pattern from (missing parts are null).
PatternView CurrentPatternView();

// Mouse callbacks of the pattern area and the scroll bar.
int PatternAreaPress(WidgetParams* params);
int PatternAreaDrag(WidgetParams* params, int x, int y, int rect[4]);
int PatternScrollLeft(WidgetParams* params);
int PatternScrollRight(WidgetParams* params);
int PatternScrollSlider(WidgetParams* params);
