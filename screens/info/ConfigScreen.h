#pragma once
// The configuration screen: sound, MIDI, pattern display, repeat rates and
// four editing flags, changed at once; " Save " writes the settings and the
// key bindings.
#include <cstdint>

#include "app/gui/EditorScreens.h"
#include "screens/info/ConfigSteps.h"

struct ScreenContext;

// One step of a setting in the running program: the engine or the editor
// changes, and the settings keep the value read back.
void ApplyConfigStep(const ScreenContext& services, ConfigStepper stepper, StepDirection dir);
// The flag switches' bits.
void ToggleConfigFlag(const ScreenContext& services, uint32_t flag);
// " Save ": 0 when "Orvel.cfg" and "Keyb.cfg" were written; a failure is told.
int SaveConfigButton(WidgetParams* params = nullptr);

class GConfigPanelScreen : public GConfigScreen {
public:
    void Update() override;

private:
    void DrawValues(const ScreenContext& s);

    WidgetParams m_stepParams[kConfigStepperCount][2];
    WidgetParams m_modeParams[2];
    WidgetParams m_flagParams[4];
    WidgetParams m_saveParams;
};
