// Every control of the four instrument screens, clicked and dragged as a user
// does while the instrument sounds on four tracks: the render reads at each
// note start what they change (filter, LFO, envelopes, key zones, sample loop
// and tuning, MIDI settings).
#include <SDL.h>

#include <array>
#include <vector>

#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "engine/model/Instrument.h"
#include "layouts/InstrEdLayout.h"

namespace rivtest {
namespace {

class SoundingEdits : public ScreensRig {
protected:
    // The regions the shown screen registered below the panels of the top.
    std::vector<std::array<int, 4>> EditorRegions() const {
        std::vector<std::array<int, 4>> out;
        GWidgets& w = Widgets();
        for (int i = 0; i < w.RegionCount(); ++i) {
            const int* r = w.RegionRect(i);
            if (r[1] >= kEditY) out.push_back({r[0], r[1], r[2], r[3]});
        }
        return out;
    }
    void Reshow(ScreenId id) {
        if (manager->IsVisible(id)) return;
        manager->ToggleScreen(id);
        Frame();
    }
};

TEST_F(SoundingEdits, EveryInstrumentScreenControlIsUsedWhileTheInstrumentSounds) {
    Start();
    Instrument* ins = PlaySaw(2);
    main->SelectInstrInBlock(1);
    main->SetCurSample(0);
    const ScreenId screens[] = {ScreenId::InstrFlt, ScreenId::InstrEd, ScreenId::InsEExt, ScreenId::SampleEd};
    for (ScreenId id : screens) {
        manager->ToggleScreen(id);
        Frames(2);
        const auto regions = EditorRegions();
        EXPECT_GT(regions.size(), 5u);
        for (const auto& r : regions) {
            const int y = (r[1] + r[3]) / 2;
            Click((r[0] + r[2]) / 2, y);
            Reshow(id);
            // A drag across the region, for the sliders, markers and points.
            Mouse(r[0] + 1, y, true, false);
            Frame();
            Mouse(r[2] - 1, y, true, false);
            Frame();
            SDL_Delay(2);
            Mouse(r[2] - 1, y, false, false);
            Frame();
            Reshow(id);
        }
        manager->ToggleScreen(id);
        Frame();
    }
    EXPECT_TRUE(sndPlayer->IsAudioRunning());
    EXPECT_TRUE(sndPlayer->IsPlaying());
    EXPECT_GE(ins->GetZoneSample(48, 0, kKeyZoneMaxValue), 0) << "the key map still names a sample";
    sndPlayer->SetAudioRunning(false);
}

}  // namespace
}  // namespace rivtest
