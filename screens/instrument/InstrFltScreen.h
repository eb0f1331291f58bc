#pragma once
// The instrument filter editor: the filter switch and kind, the modulation
// values, rate and shape, and the cutoff and resonance envelopes.
#include "layouts/InstrFltLayout.h"
#include "screens/instrument/EnvelopePanel.h"
#include "screens/instrument/InstrumentScreen.h"

class GInstrFltScreen : public InstrumentScreen {
public:
    GInstrFltScreen();

    void DrawBackground() override;
    void DrawOverlay() override;
    void Update() override;

private:
    static int OnRowStep(WidgetParams* p);
    static int OnRowSlider(WidgetParams* p);
    static int OnShape(WidgetParams* p);
    static int OnFilterOn(WidgetParams* p);
    static int OnKind(WidgetParams* p);

    EnvelopePanel m_cutoff;
    EnvelopePanel m_resonance;
    WidgetParams m_rowParams[3 * kInstrFltRows];
    WidgetParams m_shapeParams[kInstrFltShapes];
    WidgetParams m_onParams;
    WidgetParams m_kindParams[2];
};

// Name index of the filter kind the engine's channel 0 gives (0 the kind,
// 1 and 2 its parameters); "None" when there is no such filter.
const char* FilterKindName(uint32_t kind, int index);
