#pragma once
// The advanced edit screen: transposition over four ranges for the current
// instrument's notes or all notes, the instrument number remap, the block's
// parameter ramp and the instrument and sample copies, exchanges and deletes.
#include "app/gui/EditorScreens.h"
#include "layouts/AdvEditLayout.h"

class GAdvEditPanelScreen : public GAdvEditScreen {
public:
    void Update() override;

private:
    void DrawNumbers();

    WidgetParams m_params[kAdvEditRegionCount];
};
