#pragma once
// The effect slot screen and the song synth screen: the current slot's
// plug-in with its parameter list, "Delete" and " Exit ".
#include "app/gui/EditorScreens.h"
#include "screens/mix/ParamList.h"

class GEffectSlotScreen : public GMultiFxScreen {
public:
    void Update() override;

private:
    ParamList m_list{PluginSlot::Effect};
};

class GSongSynthScreen : public GSynthListScreen {
public:
    // The picture with the synth corner lit.
    void DrawBackground() override;
    void Update() override;

private:
    ParamList m_list{PluginSlot::Synth};
};
