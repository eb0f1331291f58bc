#pragma once
// The sample editor: the current sample drawn across the 800 columns with its
// selection, loop markers and the play positions of the voices playing it;
// the selection, loop, conversion and clone edits by mouse and by the
// sample-editor keys (served while the screen exists).
#include "app/editor/EditorHost.h"
#include "layouts/SampleEdLayout.h"
#include "screens/instrument/InstrumentScreen.h"
#include "screens/instrument/SampleView.h"

class GSampleEdScreen : public InstrumentScreen {
public:
    GSampleEdScreen();
    ~GSampleEdScreen() override;

    void DrawBackground() override;
    void DrawOverlay() override;
    void Update() override;

    // The operations the sample-editor keys run (the buttons of the same names).
    static void RunKey(SampleEditOp op);
    // The button's edit on the current sample, inside the player's audio bracket.
    static void Run(SampleButton b);

private:
    void UpdateSample(Sample& s);

    static int OnButton(WidgetParams* p);
    static int OnLoopType(WidgetParams* p);
    static int OnLoopStep(WidgetParams* p);
    static int OnLoopMarker(WidgetParams* p);
    static int OnLoopMarkerDrag(WidgetParams* p, int x, int y, int rect[4]);
    static int OnWave(WidgetParams* p);
    static int OnWaveDrag(WidgetParams* p, int x, int y, int rect[4]);

    WidgetParams m_buttonParams[size_t(SampleEdRegion::Count)];
    WidgetParams m_markerParams[2];
    WidgetParams m_waveParams;
};

// The selection anchor of the mouse selection (one for the program).
uint32_t& SampleSelectionAnchor();
