#pragma once
// The mixer: per channel strip (the current block's instruments or song
// synths), effect slot 0..7 and sub-group a fader, a pan knob and a switch
// (mute, or the sub-group's on); the master fader; the strips' mode switches;
// level meters of every strip, the output buses and the master.
#include "app/gui/EditorScreens.h"
#include "layouts/MixerLayout.h"
#include "screens/mix/MixerMeters.h"

class GMixerPanelScreen : public GMixerScreen {
public:
    // The background, the meters and the mode indicator.
    void DrawBackground() override;
    void Update() override;

private:
    void AddStrip(MixerStripKind kind, int strip);

    WidgetParams m_params[kMixerRegionCount];
    MixerMeters m_meters;  // kept while the screen is closed
};
