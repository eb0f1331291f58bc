/*
 * Fills the two button columns from constant tables that pair a layout region with a callback and
 * an optional screen. On Update a column hands its table and its own params array to
 * RegisterButtons, which stores the screen's number in data0 and passes callback and params to
 * AddLayoutRegion. ToggleNamedScreen later reads the screen back from data0, while the command
 * callbacks defined here ignore their params and act on the editor in the shared context. They
 * look that context up at call time, and a missing editor, host or manager turns the click into a
 * no-op.
 */
#include "screens/panels/Panels.h"

#include "app/editor/EditorHost.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "screens/ScreenContext.h"

namespace {

// The editor command of a button, on the editor of the screens' context.
template <void (GMain::*Command)()>
int EditorCommand(WidgetParams*) {
    // The command is a template argument, so each instantiation is a plain function with the
    // callback signature and needs nothing stored in the params.
    if (GMain* m = Context().editor) (m->*Command)();
    return 0;
}

int OpenZap(WidgetParams*) {
    GMain* m = Context().editor;
    if (m && m->Host()) m->Host()->OpenZapDialog();
    return 0;
}

int ToggleNamedScreen(WidgetParams* p) {
    GScreenManager* manager = Context().manager;
    if (p && manager) manager->ToggleScreen(ScreenId(p->data0));
    return 0;
}

using L = OpLeftRegion;
using R = OpRightRegion;

const ColumnButton<OpLeftRegion> kTransportButtons[] = {
    {L::About, ToggleNamedScreen, ScreenId::About},
    {L::Game, ToggleNamedScreen, ScreenId::FunGame},
    {L::Visuals, ToggleNamedScreen, ScreenId::FunVis},
    {L::SongInfo, ToggleNamedScreen, ScreenId::SongInfo},
    {L::Zap, OpenZap, std::nullopt},
    {L::Effects, ToggleNamedScreen, ScreenId::MultiFx},
    {L::InstrExt, ToggleNamedScreen, ScreenId::InsEExt},
    {L::Filter, ToggleNamedScreen, ScreenId::InstrFlt},
    {L::AdvEdit, ToggleNamedScreen, ScreenId::AdvEdit},
    {L::Mixer, ToggleNamedScreen, ScreenId::Mixer},
    {L::TrackEd, ToggleNamedScreen, ScreenId::ChanEd},
    {L::Spare, nullptr, std::nullopt},
    {L::AddChannels, EditorCommand<&GMain::AddChannels>, std::nullopt},
    {L::RemoveChannels, EditorCommand<&GMain::RemoveChannels>, std::nullopt},
};
// RegisterButtons takes its loop length from the table and can't see the size of the params array,
// so a table longer than kButtons would write past m_params.
static_assert(std::size(kTransportButtons) == GTransportColumn::kButtons);

const ColumnButton<OpRightRegion> kMenuButtons[] = {
    {R::Play, EditorCommand<&GMain::PlaySong>, std::nullopt},
    {R::PlayPattern, EditorCommand<&GMain::PlayPattern>, std::nullopt},
    {R::Stop, EditorCommand<&GMain::StopOrLeaveRecord>, std::nullopt},
    {R::RecordSong, EditorCommand<&GMain::RecordSong>, std::nullopt},
    {R::RecordPattern, EditorCommand<&GMain::RecordPattern>, std::nullopt},
    {R::DiskOp, ToggleNamedScreen, ScreenId::DiskOp},
    {R::InstrEd, ToggleNamedScreen, ScreenId::InstrEd},
    {R::SampleEd, ToggleNamedScreen, ScreenId::SampleEd},
    {R::Synths, ToggleNamedScreen, ScreenId::SynthList},
    {R::Config, ToggleNamedScreen, ScreenId::Config},
    {R::Help, ToggleNamedScreen, ScreenId::Help},
    {R::Cpu, ToggleNamedScreen, ScreenId::CpuScan},
    {R::Quit, AskQuit, std::nullopt},
};
static_assert(std::size(kMenuButtons) == GMenuColumn::kButtons);

}  // namespace

template <typename RegionName, size_t N>
void GColumnPanel::RegisterButtons(const ColumnButton<RegionName> (&buttons)[N], WidgetParams* params) {
    const ScreenLayout* layout = Layout();
    if (!layout) return;
    GScreenManager* manager = Context().manager;
    for (size_t i = 0; i < N; ++i) {
        const ColumnButton<RegionName>& b = buttons[i];
        WidgetParams& p = params[i];
        p.flags = kEventRelease;
        // The 0 for a button without a screen is only filler: a callback that reads data0 as a
        // screen must have one in its table row.
        p.data0 = b.screen ? uint32_t(SlotOf(*b.screen)) : 0;
        // Asked afresh on each call, so the button also follows a screen that was opened or closed
        // elsewhere.
        const bool lit = b.screen && manager && manager->IsVisible(*b.screen);
        AddLayoutRegion(RegionAt(*layout, b.region), b.action, &p, lit);
    }
}

void GTransportColumn::Update() { RegisterButtons(kTransportButtons, m_params); }

void GMenuColumn::Update() { RegisterButtons(kMenuButtons, m_params); }

const ColumnButton<OpLeftRegion>* TransportButtons(int* count) {
    if (count) *count = int(std::size(kTransportButtons));
    return kTransportButtons;
}

const ColumnButton<OpRightRegion>* MenuButtons(int* count) {
    if (count) *count = int(std::size(kMenuButtons));
    return kMenuButtons;
}
