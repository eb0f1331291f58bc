#pragma once
// The instrument list panel: one page of eight instruments, song synths or
// effect slots, the current instrument's samples, the song title, the bank
// and block buttons, the transport and mode toggles, activity lamps and the
// effect-slot and master meters.
#include <cstdint>

#include "app/editor/GMain.h"
#include "app/gui/EditorScreens.h"
#include "engine/model/Instrument.h"
#include "layouts/InsListLayout.h"

class ShownBlock;
class Song;
class SndPlayer;

constexpr int kListRows = 8;
constexpr int kSampleRows = 5;
constexpr int kEffectSlotCount = 10;
// The sample list covers the instrument's sample slots (16, not 256).
constexpr uint32_t kSampleScrollMax = uint32_t(kInstrumentSamples - kSampleRows);
constexpr uint32_t kLampMs = 150;
constexpr float kHueSpan = 180.0f;  // pixels of a row that sweep the hue
constexpr uint32_t kSourceGrey = 0xE0E0E0;

// 0x00RRGGBB of hue h (0..1; other values wrap into it).
uint32_t HueToColour(float h);
// The colour a Ctrl + drag at x pixels into a row gives.
uint32_t RowDragColour(int x);
// Whether an activity time stamp (0: never) is recent enough to light its lamp.
bool LampLit(uint32_t now, uint32_t last);
// The meter level of one effect slot's last block (+-1 scale, interleaved
// stereo), before smoothing; 0..about 50.
float EffectBlockLevel(const ShownBlock* block, int32_t rate);

// The list area's callback while the panel lists the song synths (lent by the
// song synth screen): selects the row's synth; the right button starts
// renaming the synth in that slot, which takes the name when the entry ends.
int SynthRowClick(WidgetParams* p);

// The instrument of slot, made with one empty sample and a key map that
// plays it when the slot is empty; the one there otherwise.
Instrument* EnsureInstrument(SndPlayer& player, int slot);

class GInsListLayoutPanel : public GInsListPanel {
public:
    GInsListLayoutPanel();
    void DrawBackground() override;
    void Update() override;

    // The ten smoothed effect-slot levels.
    float EffectLevel(int slot) const { return slot >= 0 && slot < kEffectSlotCount ? m_fxLevels[slot] : 0.0f; }

private:
    void DrawRows(GMain& main, SndPlayer& player, EditList list);
    void DrawLampsAndMeters(SndPlayer& player);
    void UpdateList(GMain& main, SndPlayer& player, EditList list);
    void UpdateSamples(GMain& main, SndPlayer& player, EditList list);
    void UpdateToggles(GMain& main, SndPlayer& player);

    float m_fxLevels[kEffectSlotCount] = {};
    WidgetParams m_listParams, m_stripParams, m_sampleParams, m_sampleStripParams;
    WidgetParams m_muteParams[kListRows];
    WidgetParams m_scrollButtonParams[2], m_scrollBarParams;
    WidgetParams m_toggleParams[7];
    WidgetParams m_bankParams, m_blockParams[8], m_titleParams;
};
