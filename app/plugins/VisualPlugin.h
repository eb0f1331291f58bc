#pragma once
// The interface between the tracker and its visual and game plug-in
// libraries. A visual library exports `GetVisualFX`, a game library
// `GetGame` (or `_GetGame`); each returns a new object of a class derived
// from the matching base below, or null. The host never deletes these
// objects (the libraries export no destroy operation); Release frees what
// Init allocated. Both sides must keep the virtual slot order and the
// header fields exactly as declared here.
#include <cstdint>

// Byte layouts of a 32-bit pixel (VisualFX::pixelOrder).
constexpr int32_t kPixelOrderBgrx = 1;   // blue, green, red, unused
constexpr int32_t kPixelOrderRgbx = 2;   // red, green, blue, unused

constexpr int32_t kVisualWidth = 320;
constexpr int32_t kVisualHeight = 240;
// Floats handed to VisualFX::Render: 512 left, then 512 right, 16-bit scale.
constexpr int32_t kVisualWaveValues = 1024;

class VisualFX {
public:
    virtual int Init() = 0;                                   // 0: 0 = success
    virtual void Release() = 0;                               // 1
    virtual uint32_t* Render(int unused, const float* wave) = 0;  // 2: width x height pixels
    virtual void Reserved(int) = 0;                           // 3: never called

    // Header read by the host.
    int32_t reserved = 256;
    int32_t width = kVisualWidth;
    int32_t height = kVisualHeight;
    const char* name = nullptr;
    const char* author = nullptr;
    int32_t pixelOrder = kPixelOrderBgrx;
    uint32_t* pixels = nullptr;

protected:
    ~VisualFX() = default;
};

constexpr int32_t kGameWidth = 506;
constexpr int32_t kGameHeight = 242;
// Game keys are numbered 1..20 (GameInput::IsKeyPressed).
constexpr int kGameKeyCount = 20;

// The key state the host hands to every game frame.
class GameInput {
public:
    virtual bool IsKeyPressed(int key) = 0;

protected:
    ~GameInput() = default;
};

class GamePlugin {
public:
    virtual int Init() = 0;                            // 0: 0 = success
    virtual void Release() = 0;                        // 1
    virtual uint32_t* Frame(GameInput* input) = 0;     // 2: 506 x 242 pixels (B, G, R, x), or null
    virtual void Reset() = 0;                          // 3

protected:
    ~GamePlugin() = default;
};

// The factories' names and types.
constexpr const char* kVisualFactoryName = "GetVisualFX";
constexpr const char* kGameFactoryName = "GetGame";
constexpr const char* kGameFactoryAltName = "_GetGame";
using GetVisualFXFunc = VisualFX* (*)();
using GetGameFunc = GamePlugin* (*)();
