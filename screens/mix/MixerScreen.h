#pragma once
// The mixer: per channel strip (the current block's instruments or song
// synths) a fader, a pan knob, eight sends, three equaliser bands, mute, the
// group output with its bus and the sub-group routes; per effect slot 0..7 a
// fader, a pan knob, four forward routes and the mute with its bus; per
// sub-group a fader, a pan knob, four sends and the on switch with its bus;
// the master fader, the bus numbers and the strips' mode switches.
#include "app/gui/EditorScreens.h"
#include "layouts/MixerLayout.h"

class GMixerPanelScreen : public GMixerScreen {
public:
    void Update() override;

private:
    void AddStrip(MixerStripKind kind, int strip);
    void AddChannelRows(int strip);
    void AddEffectRows(int strip);
    void AddSubGroupRows(int strip);
    void AddBusLabels();
    // A region of the table registered with the strip's record for it.
    void AddPart(MixerStripKind kind, int strip, MixerStripPart part, int row, uint32_t events, bool lit);
    void AddPartKnob(MixerStripKind kind, int strip, MixerStripPart part, int row, float maximum, float value,
                     int style);
    WidgetParams& Params(MixerStripKind kind, int strip, MixerStripPart part, int row);

    WidgetParams m_params[kMixerRegionCount];
};
