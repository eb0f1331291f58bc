#pragma once
// Hit-region widgets: every button, slider, knob, scroll bar and text field
// of the editor is a picture drawn by a screen plus a rectangle registered for
// the mouse. Up to 800 regions per frame; the mouse of a frame is tested
// against the regions the previous frame registered.
#include <cstdint>

struct WidgetParams;

// The characters a text field holds.
constexpr int kMaxEditChars = 24;

using WidgetCallback = int (*)(WidgetParams*);
using WidgetDragCallback = int (*)(WidgetParams*, int x, int y, int rect[4]);

// Events a region answers (WidgetParams::flags).
enum WidgetEvent : uint32_t {
    kEventLeftPress = 0x01,
    kEventRightPress = 0x02,
    kEventLeftHeld = 0x04,
    kEventRightHeld = 0x08,
    kEventRelease = 0x10,
    kEventBothPress = 0x20,
    kEventHeldOutsideCalls = 0x40,  // with 0x04 and no drag callback: the callback runs outside too
    kEventBothHeld = 0x80,
};

constexpr uint32_t kNoPressedBitmap = 0xFFFF;

// The record a screen hands over with a region; every callback receives it.
// "in" fields are copied at registration, "out" fields are filled by the mouse.
struct WidgetParams {
    uint32_t data0 = 0, data1 = 0, data2 = 0;  // in
    uint32_t flags = kEventRelease;            // in
    uint32_t inside = 0;                       // out
    uint32_t data3 = 0;                        // in
    uint32_t bitmap = kNoPressedBitmap;        // in: surface of the pressed picture
    int32_t relX = 0, relY = 0;                // out
    float fracX = 0.0f, fracY = 0.0f;          // out
    int32_t dragX = 0, dragY = 0;              // out
    uint8_t pieceFlag = 0;                     // in: the pressed picture is a piece placed at the origin
    int32_t originX = 0, originY = 0;          // in
    float value = 0.0f;                        // in
    char* text = nullptr;                      // in
    uint8_t rightEvent = 0, leftEvent = 0;     // out
    uint8_t pressedState = 0, released = 0;    // out
    uint8_t rightJustHeld = 0, leftJustHeld = 0, leftHeld = 0, rightHeld = 0;  // out
    int32_t regionLeft = 0, regionTop = 0;     // out
    uint8_t repeatDelay = 1;                   // in: 1 = held repeats wait TICKS_DELAY_MOUSE first
    uint8_t hadTicks = 0;                      // out
};

// value / max clamped the way every widget reads it: above 0.99 is 1, below
// 0.01 is 0; a max of 0 counts as 1.
float WidgetFraction(float value, float max);

class GWidgets {
public:
    static constexpr int kMaxRegions = 800;

    GWidgets();
    GWidgets(const GWidgets&) = delete;
    GWidgets& operator=(const GWidgets&) = delete;

    void Reset() { m_regionCount = 0; }
    void SetMode(int mode) { m_mode = mode; }
    int Mode() const { return m_mode; }
    int RegionCount() const { return m_regionCount; }
    bool IsActive() const { return m_active; }
    // The record of the region being held (its "out" fields as last filled).
    const WidgetParams& ActiveParams() const { return m_activeParams; }
    // Region i's rectangle {left, top, right, bottom} and record; null outside.
    const int* RegionRect(int i) const { return i >= 0 && i < m_regionCount ? m_rects[i] : nullptr; }
    const WidgetParams* RegionParams(int i) const { return i >= 0 && i < m_regionCount ? &m_params[i] : nullptr; }

    void AddRegion(int left, int top, int right, int bottom, WidgetCallback callback,
                   WidgetDragCallback drag, WidgetParams* params);
    void AddRegionValue(int left, int top, int right, int bottom, float value, WidgetCallback callback,
                        WidgetDragCallback drag, WidgetParams* params);

    // ticks: mouse ticks of this frame (at most 10).
    void HandleMouse(int x, int y, bool leftPressed, bool rightPressed, bool leftHeld, bool rightHeld, int ticks);
    void DrawPressed();
    // Forgets the held region and the previous frame's buttons (graphics start).
    void Init();

    // Widget functions: the blit pass (mode 1) draws, the registration pass
    // (mode 0) registers. Labels are never drawn (captions are in the pictures).
    void AddButton(int x, int y, int w, const char* label, WidgetCallback callback, uint32_t ignored,
                   WidgetParams* params, int originX, int originY, int bitmap, int style);
    void AddButtonRegion(int x, int y, int w, const char* label, WidgetCallback callback, uint32_t ignored,
                         WidgetParams* params, int originX, int originY, int bitmap, int style);
    void AddTextButton(int x, int y, int w, const char* label, WidgetCallback callback, uint32_t ignored,
                       WidgetParams* params, int originX, int originY, int bitmap);
    void AddTextRegion(int x, int y, int w, const char* label, WidgetCallback callback, uint32_t ignored,
                       WidgetParams* params, int originX, int originY, int bitmap);
    void AddTextField(int left, int top, int right, int bottom, char* text, uint32_t ignored, WidgetParams* params);
    void AddSlider(int left, int top, int right, int bottom, int count, int thumb, int position,
                   WidgetCallback callback, uint32_t ignored, WidgetParams* params, int bitmap, int originX,
                   int originY, bool plain);
    void AddScrollBar(int left, int top, int right, int bottom, int count, int thumb, int position,
                      WidgetCallback callback, uint32_t ignored, WidgetParams* params, int bitmap, int originX,
                      int originY, uint32_t thumbBitmap);
    void AddKnob(int x, int y, float max, float value, WidgetCallback callback, WidgetParams* params,
                 uint32_t ignored, int style);

    // A region whose pressed look is the piece of bitmap (placed at the
    // origin) under it: the registration every button widget makes.
    void AddPieceRegion(int left, int top, int right, int bottom, WidgetCallback callback, WidgetParams* params,
                        int originX, int originY, int bitmap);

    static int TextEditCallback(WidgetParams* params);
    // text: a buffer of at least kMaxEditChars + 2 bytes (the caret takes one).
    static void BeginTextEdit(WidgetParams* params, char* text);

private:
    void RegisterValued(int left, int top, int right, int bottom, float value, WidgetCallback callback,
                        WidgetParams* params, uint8_t repeatDelay);
    void RunCallback();  // the active callback or nothing
    bool ActiveContains(int x, int y) const;
    // One held call of the active region: over it the callback (the first at
    // once, later ones after the repeat delay), off it the drag callback (on
    // the active rectangle itself), or the callback with 0x40.
    void HeldStep(int x, int y, bool first);
    // The active region answers this button only held.
    bool PressIsFirstHeld(uint32_t pressFlag, uint32_t heldFlag) const;

    int32_t m_regionCount = 0;
    WidgetCallback m_callbacks[kMaxRegions];
    WidgetDragCallback m_dragCallbacks[kMaxRegions];
    int m_rects[kMaxRegions][4];
    WidgetParams m_params[kMaxRegions];

    int m_activeRect[4] = {0, 0, 0, 0};
    WidgetParams m_activeParams;
    WidgetCallback m_activeCallback = nullptr;
    WidgetDragCallback m_activeDrag = nullptr;
    uint32_t m_activeFlags = 0;
    int32_t m_mode = 0;
    bool m_active = false;
    uint32_t m_repeatCountdown = 0;

    int m_pressX = 0, m_pressY = 0;
    bool m_prevLeft = false, m_prevRight = false;
};

// The process-wide widget list.
GWidgets& Widgets();

// Text entry: the string a text field edits while the window's character
// messages go into it (null when none).
char* EditedText();
void EndTextEdit();
