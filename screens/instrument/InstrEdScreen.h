#pragma once
// The instrument editor: the current sample's volume, panning, finetune and
// relative note, the instrument's fade-out, its volume and panning envelopes
// and the key map set by clicking the piano. An instrument with a VST synth
// shows only the synth picture.
#include "screens/instrument/EnvelopePanel.h"
#include "screens/instrument/InstrumentScreen.h"
#include "screens/instrument/PianoKeys.h"
#include "layouts/InstrEdLayout.h"

class GInstrEdScreen : public InstrumentScreen {
public:
    GInstrEdScreen();

    void DrawBackground() override;
    void DrawOverlay() override;
    void Update() override;

    bool SynthMode() const { return m_synthMode; }

private:
    void UpdateInstrument(Instrument& ins);
    void DrawZoneLabels(const Instrument* ins);

    static int OnRowStep(WidgetParams* p);
    static int OnRowSlider(WidgetParams* p);
    static int OnRelative(WidgetParams* p);
    static int OnKey(WidgetParams* p);

    EnvelopePanel m_volume;
    EnvelopePanel m_panning;
    bool m_synthMode = false;
    WidgetParams m_rowParams[3 * kInstrEdRows];
    WidgetParams m_relativeParams[4];
    WidgetParams m_keyParams[kPianoKeyCount];
};

// The note a piano click sets the zone of: the note the key's label shows
// (the key's note plus the instrument's transpose), within 0..127; -1 when
// that falls outside the notes.
int PianoZoneNote(int keyNote, int transpose);
