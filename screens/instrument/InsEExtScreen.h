#pragma once
// The extended instrument editor: where the instrument's notes go when they
// are not played from samples (a MIDI-out port or a song synth, with channel,
// program, volume, balance, bank and transpose), the effect-to-controller
// map, the effect remap, the transpose and fine-tune and the new-note action.
#include "layouts/InsEExtLayout.h"
#include "screens/instrument/InstrumentScreen.h"

class GInsEExtScreen : public InstrumentScreen {
public:
    GInsEExtScreen();

    void Update() override;

private:
    static int OnNewNote(WidgetParams* p);
    static int OnOutput(WidgetParams* p);
    static int OnTarget(WidgetParams* p);
    static int OnStepper(WidgetParams* p);
    static int OnController(WidgetParams* p);
    static int OnRemap(WidgetParams* p);
    static int OnTune(WidgetParams* p);
    static int OnTuneSlider(WidgetParams* p);

    WidgetParams m_params[size_t(InsEExtRegion::Count)];
};
