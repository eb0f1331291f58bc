#pragma once
// The rig of the editor screens: the GUI rig's hidden window, generated skin
// and injected clock, with the program's own links, a real editor state and
// a player started on the No Sound driver with its audio stopped (the engine
// renders only when a test calls Render). The screens of riv_screens are
// installed; the fonts' text recorder keeps what each frame wrote.
#include <memory>
#include <string>
#include <vector>

#include "app/editor/GMain.h"
#include "app/editor/KeyDispatcher.h"
#include "app/shell/AppLinks.h"
#include "app/video/Font.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "../../app/gui/GuiRig.h"

namespace rivtest {

// One text call of a font, as the recorder saw it.
struct DrawnText {
    FontId font;
    int x, y;
    std::string text;
    uint32_t colour;
};

class ScreensRig : public GuiRig {
protected:
    void SetUp() override;
    void TearDown() override;

    // Graphics started at 32 bits per pixel, then one frame so every screen
    // has drawn and registered once.
    void Start();
    // One frame; the texts of its locked pass replace the last frame's.
    void Frame();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Click(int x, int y);
    // Renders frames of audio through the engine by hand (the driver is silent).
    void Render(uint32_t frames);
    // One engine tick by hand: the posted play and stop events are carried out
    // (with the audio running, the timer's next tick carries them out).
    void EngineTick();
    // Writes the back buffer to <RIV_TEST_SHOT_DIR>/<name>.tga when that is set.
    void Shot(const std::string& name);

    Song& CurrentSong() { return *sndPlayer->GetSong(); }
    // An instrument of one looped saw sample on every key, put in the song at slot.
    Instrument* MakeSawInstrument(int slot);
    // The saw as instrument 1 on tracks 0..3, a note every `every` rows of
    // pattern 0, played with the audio running on the timer (the test stops it).
    Instrument* PlaySaw(int every);
    // A pattern of rows made real in the song at number n.
    Pattern* MakePattern(int n, int rows = 64);
    // Texts of the last frame drawn with font at y (all fonts with AnyFont).
    std::vector<DrawnText> TextsAt(int y) const;
    std::vector<DrawnText> TextsOf(FontId font) const;
    // Whether a registered region has exactly this rectangle {left, top, right, bottom}.
    bool HasRegion(int left, int top, int right, int bottom) const;

    std::unique_ptr<SndPlayer> sndPlayer;
    std::unique_ptr<GMain> main;
    std::unique_ptr<AppLinks> links;
    std::unique_ptr<EditorKeyDispatcher> dispatcher;
    std::vector<DrawnText> texts;

private:
    std::vector<DrawnText> m_recording;
};

}  // namespace rivtest
