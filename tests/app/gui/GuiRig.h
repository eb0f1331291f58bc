#pragma once
// A headless frame rig: a hidden window with a software back buffer, a skin
// and data archive generated here, an injected clock, the real input device
// fed with synthetic keys and mouse, and fakes of the editor state, the
// player and the key dispatcher.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "app/config/GConfig.h"
#include "app/gui/GuiLinks.h"
#include "app/gui/Screen.h"
#include "app/gui/ScreenManager.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Window.h"
#include "app/video/Video.h"
#include "engine/core/PackFile.h"
#include "engine/drivers/MidiInDevice.h"
#include "engine/model/Song.h"
#include "support/TestSupport.h"

namespace rivtest {

// The colour (B, G, R) every generated picture of bitmap id is filled with;
// pressed pictures and the data pictures have their own.
struct Bgr {
    uint8_t b, g, r;
};
Bgr SkinColourOf(uint32_t id);
Bgr DataColourOf(const std::string& name);
// The size the generated picture of bitmap id has.
void SkinSizeOf(uint32_t id, int* w, int* h);

class FakeEditor : public GuiEditor {
public:
    void ProcessPending() override { log.push_back("ProcessPending"); }
    bool IsEditMode() override { return editMode; }
    bool IsSolo() override { return solo; }
    uint16_t GetCurInstrument() override { return curInstrument; }
    bool IsLoadPending() override { return loadPending; }
    bool IsSavePending() override { return savePending; }
    const char* LoadFileName() override { return loadName.c_str(); }
    const char* SaveFileName() override { return saveName.c_str(); }
    bool IsDialogOpen() override { return dialogOpen; }
    void SetDialogOpen(bool open) override { dialogOpen = open; }
    void SetQuit() override { quit = true; }
    void RequestDeleteInstrument() override { log.push_back("RequestDeleteInstrument"); }
    void RequestDeleteSample() override { log.push_back("RequestDeleteSample"); }
    void DeleteCurrentSynth() override { log.push_back("DeleteCurrentSynth"); }
    void DeleteCurrentEffect() override { log.push_back("DeleteCurrentEffect"); }
    void CursorDown() override { log.push_back("CursorDown"); }
    void CursorUp() override { log.push_back("CursorUp"); }
    void SelectNextInList() override { log.push_back("SelectNextInList"); }
    void SelectPrevInList() override { log.push_back("SelectPrevInList"); }
    int GetCursorColumn() override { return cursorColumn; }
    int GetOctave() override { return octave; }
    bool MixerShowsSynths() override { return mixerSynths; }
    int DiskOpKind() override { return diskOpKind; }
    void PlayNote(GScreenManager& m, int note, bool absolute, int velocity) override {
        log.push_back("PlayNote " + std::to_string(note) + (absolute ? " abs " : " rel ") + std::to_string(velocity));
        const int n = absolute ? note : note + octave;
        if (n >= 0 && n < 96) m.noteTrack[n] = uint16_t(nextTrack);
    }
    void ApplyDisplaySettings(bool softwareCursor, bool hex) override {
        log.push_back(std::string("ApplyDisplaySettings ") + (softwareCursor ? "sw" : "hw") + (hex ? " hex" : " dec"));
    }
    void SetMidiInDeviceNext(int device) override { log.push_back("SetMidiInDeviceNext " + std::to_string(device)); }
    void ApplyEngineSettings() override { log.push_back("ApplyEngineSettings"); }

    std::vector<std::string> log;
    bool editMode = false, solo = false, loadPending = false, savePending = false, dialogOpen = false, quit = false;
    uint16_t curInstrument = 0;
    int cursorColumn = 0, octave = 0, nextTrack = 7, diskOpKind = 1;
    bool mixerSynths = false;
    std::string loadName = "song.ovm", saveName = "out.ovm";
};

class FakeMidiIn : public MidiInDevice {
public:
    int32_t Open(int32_t) override { return 0; }
    const char* GetName() override { return "fake"; }
    bool PopEvent(uint32_t* message) override {
        if (queue.empty()) return false;
        *message = queue.front();
        queue.pop_front();
        return true;
    }
    uint32_t GetLastEventTime() override { return 0; }
    std::deque<uint32_t> queue;
};

class FakePlayer : public GuiPlayer {
public:
    void NoteOff(int track) override { log.push_back("NoteOff " + std::to_string(track)); }
    void SetInstrumentMuted(int i, bool muted) override {
        log.push_back("SetInstrumentMuted " + std::to_string(i) + (muted ? " on" : " off"));
    }
    void ClearInstrumentMutes() override { log.push_back("ClearInstrumentMutes"); }
    Song* CurrentSong() override { return &song; }
    MidiInDevice* MidiIn(int index) override { return index == midiIndex ? &midi : nullptr; }
    float GetMasterVolume() override { return volume; }
    void SetMasterVolume(float v) override { volume = v; }

    std::vector<std::string> log;
    Song song;
    FakeMidiIn midi;
    int midiIndex = 0;
    float volume = 1.0f;
};

class FakeKeys : public KeyDispatcher {
public:
    void DispatchKey(uint32_t key, bool pressed, bool real) override {
        log.push_back("Key " + std::to_string(key) + (pressed ? " down" : " up") + (real ? "" : " repeat"));
    }
    void PollKeyRepeat() override { ++polls; }
    std::vector<std::string> log;
    int polls = 0;
};

// The video device with back-buffer locks that can be made to fail.
class RigVideo : public GVideoDDraw {
public:
    uint8_t* LockBackBuffer(int* pitch) override {
        ++locks;
        return failLocks ? nullptr : GVideoDDraw::LockBackBuffer(pitch);
    }
    bool failLocks = false;
    int locks = 0;
};

// The injected clock.
extern uint32_t g_rigNow;
// Every call of the clock advances it by this many ms (0: it stands still).
extern uint32_t g_rigClockStep;

class GuiRig : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the graphics as the program does (the opening curtain runs on
    // the injected clock).
    void StartGraphics();
    // One GUI tick without the sleep: input, mouse, drawing.
    void Frame();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Mouse(int x, int y, bool left, bool right) { m_pInput->SetMouseState(x, y, left, right); }
    // A click: press in one frame, release in the next.
    void Click(int x, int y);
    void Key(int sdlScancode, bool down);
    uint32_t Back(int x, int y);
    uint32_t Packed(Bgr c);

    std::unique_ptr<GConfig> config;
    std::unique_ptr<GWindow> window;
    std::unique_ptr<RigVideo> video;
    std::unique_ptr<GInput> input;
    std::unique_ptr<GScreenManager> manager;
    FakeEditor editor;
    FakePlayer player;
    FakeKeys keys;

    static TempDir* s_dir;
    static PackFile* s_skin;
    static PackFile* s_data;
};

}  // namespace rivtest
