#pragma once
// The screen manager: the 24 screens in their seven groups, the rules that
// show and hide them, and the per-frame GUI state the input and drawing
// passes share (modifier keys, tick clocks, the note-key table, the loading
// pictures). One instance, created at start-up and kept in m_pScreenManager.
#include <cstdint>

#include "app/gui/GuiLinks.h"
#include "app/gui/ScreenId.h"

class GScreen;
class PackFile;

constexpr uint16_t kNoTrack = 256;

// Elapsed time turned into ticks of a rate: at most 10 per frame.
struct TickClock {
    uint32_t lastTime = 0;
    uint32_t remainder = 0;
    void Clear() { lastTime = remainder = 0; }
    int Advance(uint32_t now, int32_t ticksPerSecond);
};

class GScreenManager {
public:
    using Clock = uint32_t (*)();

    GScreenManager();
    ~GScreenManager();
    GScreenManager(const GScreenManager&) = delete;
    GScreenManager& operator=(const GScreenManager&) = delete;

    // Groups and visibility.
    void HideGroup(int group);
    void RestoreGroup(int group);
    void ShowScreen(ScreenId id);
    bool ToggleScreen(ScreenId id);
    void OpenScreen(ScreenId id);
    void HideEditorScreens() { HideGroup(kGroupEditArea); }
    void ShowPatternEditor() { RestoreGroup(kGroupEditArea); }
    bool IsVisible(ScreenId id) const;
    GScreen* Screen(ScreenId id) const { return IsScreenSlot(SlotOf(id)) ? screens[SlotOf(id)] : nullptr; }
    // Replaces a screen (the old one is deleted; its group and visibility carry
    // over); for screens installed at start-up and for tests.
    void SetScreen(ScreenId id, GScreen* screen);
    static int32_t GetConstructionGroup();
    static void SetConstructionGroup(int32_t group);

    // Graphics.
    void ReleaseGraphics(bool keep);
    void ReleaseSurfacesIfFullScreen();
    void ToggleWindowMode();
    void InitGraphics();
    void PreloadAndOpen();
    uint32_t LoadBitmapWithStep(PackFile* pack, const char* name);
    void CreatePianoKeyboard();
    void DrawLoadingStep(const char* text);
    void OpeningCurtain();
    void ExitAnimation();
    void DrawCurtain(int d);

    // One frame.
    void Update();
    void TickMouse();
    void DrawFrame();
    int NoteForKey(int key, bool pressed);
    // Pass-throughs to the dispatcher and the edit commands.
    void DispatchKey(uint32_t key, bool pressed, bool real);
    void PollKeyRepeat();
    void PlayNote(int note, bool absolute, int velocity);

    // Links (installed by start-up; the frame skips what is not installed).
    void SetEditor(GuiEditor* editor) { m_editor = editor; }
    void SetPlayer(GuiPlayer* player) { m_player = player; }
    void SetKeyDispatcher(KeyDispatcher* keys) { m_keys = keys; }
    GuiEditor* Editor() const { return m_editor; }
    GuiPlayer* Player() const { return m_player; }
    // The millisecond clock (the system's by default) and the sleep after each frame.
    void SetClock(Clock clock) { m_clock = clock; }
    void SetSleep(void (*sleep)(uint32_t)) { m_sleep = sleep; }
    uint32_t Now() const { return m_clock(); }
    void Sleep(uint32_t ms) const { if (m_sleep) m_sleep(ms); }
    // Keyboard ticks of the last Update and mouse ticks of the last TickMouse.
    int LastKeyTicks() const { return m_keyTicks; }
    int LastMouseTicks() const { return m_mouseTicks; }

    // Wheel: runs binding action (0..3) |steps| times; steps < 0 is "down".
    void RunWheelAction(int action, int steps);
    // The MOUSE[] binding the modifier state selects.
    int WheelBinding() const;
    // One packed MIDI-in message (status bits 0-7, data1 8-15, data2 16-23).
    void HandleMidiMessage(uint32_t message);

    uint32_t bitsPerPixel = 16;
    bool fullScreen = false;
    // The opening curtain after the graphics are loaded (off inside a plug-in
    // host, whose thread waits for the start-up).
    bool openingCurtain = true;
    bool forceBlit = false;
    bool shiftDown = false, ctrlDown = false, altDown = false;
    int32_t mouseBitmap = -1;
    bool cancelTextEdit = false;
    uint16_t noteTrack[128];
    bool f8Toggle = false;
    TickClock keybClock;
    TickClock mouseClock;
    int32_t loadingBitmap = -1;
    int32_t loadingMaskBitmap = -1;
    int32_t loadingSteps = 0;
    int32_t progressBitmap = -1;
    GScreen* screens[kScreenCount];

private:
    void SetVisible(ScreenId id, bool on);
    void SoloStep();

    GuiEditor* m_editor = nullptr;
    GuiPlayer* m_player = nullptr;
    KeyDispatcher* m_keys = nullptr;
    Clock m_clock;
    void (*m_sleep)(uint32_t) = nullptr;
    bool m_firstStart = true;
    int m_keyTicks = 0;
    int m_mouseTicks = 0;
    bool m_prevLeft = false, m_prevRight = false;
    bool m_prevSolo = false;
    uint16_t m_prevInstrument = 65535;
};
