#pragma once
// The two button columns of the top panels: the left one (screen 1, picture
// "OpLeft") opens the screens and changes the song's channel count, the
// right one (screen 2, "OpRight") plays, stops and records, opens the other
// screens and asks to quit. A button whose screen is open stays lit.
#include <cstddef>
#include <optional>

#include "app/gui/Screen.h"
#include "layouts/OpLeftLayout.h"
#include "layouts/OpRightLayout.h"

// One button of a column: its region, what it does on release, and the
// screen it toggles or lights for (none for the commands).
template <typename RegionName>
struct ColumnButton {
    RegionName region;
    WidgetCallback action;        // null: the region answers nothing
    std::optional<ScreenId> screen;
};

// A column of buttons drawn from its layout.
class GColumnPanel : public GLayoutScreen {
protected:
    using GLayoutScreen::GLayoutScreen;
    // Registers the buttons; one whose screen is open is drawn lit.
    template <typename RegionName, size_t N>
    void RegisterButtons(const ColumnButton<RegionName> (&buttons)[N], WidgetParams* params);
};

class GTransportColumn : public GColumnPanel {
public:
    GTransportColumn() : GColumnPanel(ScreenId::Transport) {}
    void Update() override;

    static constexpr int kButtons = 14;

private:
    WidgetParams m_params[kButtons];
};

class GMenuColumn : public GColumnPanel {
public:
    GMenuColumn() : GColumnPanel(ScreenId::Menu) {}
    void Update() override;

    static constexpr int kButtons = 13;

private:
    WidgetParams m_params[kButtons];
};

// The buttons of each column, in the order they are registered.
const ColumnButton<OpLeftRegion>* TransportButtons(int* count);
const ColumnButton<OpRightRegion>* MenuButtons(int* count);
