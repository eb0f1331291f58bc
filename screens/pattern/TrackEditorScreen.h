#pragma once
// The track editor: the cursor track of the current pattern as text beside a
// volume bar and a bar of one chosen effect's parameter per row, both drawn
// with the mouse; the effect number is stepped on the right-hand panel.
#include "app/gui/EditorScreens.h"

class GMain;

enum class TrackColumn : uint8_t { Volume, Effect };

// The highest effect number the columns draw.
constexpr uint32_t kTrackEffectMax = 15;

// One mouse step over a column at offset (dx, dy) inside it: the cell of the
// row under the mouse is written (cleared with the right button), and the
// rows scroll at the column's top and bottom edges.
void TrackColumnStep(GMain& main, TrackColumn column, int dx, int dy, bool right);
// The effect number one step down or up, held within 0..15.
uint32_t StepTrackEffect(uint32_t number, bool up);

class GTrackEditorScreen : public GChanEdScreen {
public:
    void DrawBackground() override;
    void Update() override;

private:
    WidgetParams m_downParams, m_upParams, m_sliderParams, m_columnParams[2];
};
