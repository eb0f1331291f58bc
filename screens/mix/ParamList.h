#pragma once
// The parameter list of a plug-in slot, shared by the effect slot screen and
// the song synth screen: per row the parameter's name, display text and unit
// with a step down, a slider and a step up; scroll buttons and a scroll bar;
// for a plug-in with its own window the " Edit " button instead of the rows.
#include <cstdint>

#include "app/gui/Widgets.h"
#include "layouts/MultiFxLayout.h"

class GLayoutScreen;
class GMain;

enum class PluginSlot : uint8_t { Effect, Synth };

// The first row the scroll-down button stops at: count - 12, never negative.
int ParamScrollLimit(int count);
// Positions of the scroll bar: max(count, 14) - 13.
int ParamBarPositions(int count);
// The scroll a drag of the bar at fraction gives: trunc((max(count, n) - n) f)
// with n = 14 for effects and 12 for synths.
int ParamScrollFromBar(PluginSlot slot, int count, float fraction);

// The list as one screen registers and draws it.
class ParamList {
public:
    explicit ParamList(PluginSlot slot) : m_slot(slot) {}
    // Rows, scroll, " Edit " and the stereo lamps of the slot's plug-in.
    void Update(GLayoutScreen& screen, GMain* main);
    // "Delete": posts an empty plug-in for the slot.
    void AddDelete(GLayoutScreen& screen);

private:
    // What AddPlugin put up: the plug-in's parameter count, and whether as
    // rows (false: the " Edit " button, or no plug-in).
    struct PluginShown {
        int count = 0;
        bool rows = false;
    };
    // The stereo lamps, then the rows or the " Edit " button of one plug-in.
    template <typename Plugin>
    PluginShown AddPlugin(GLayoutScreen& screen, const Plugin& rows, int scroll);

    PluginSlot m_slot;
    WidgetParams m_rowParams[kParamRows][kParamRowParts];
    WidgetParams m_upParams, m_downParams, m_barParams, m_editParams, m_lampParams, m_deleteParams;
};
