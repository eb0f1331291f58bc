#pragma once
// Loading the visual and game plug-in libraries, and the key state a game
// reads. The slots are the editor state's current visual and game; a
// library, once loaded, stays loaded for the rest of the run.
#include <cstdint>
#include <string>

#include "app/plugins/VisualPlugin.h"

class GInput;

// 0 when a visual was loaded from path and initialised into *slot; 1 on any
// failure. The previous visual is released before the new one's Init; when
// that Init fails *slot is null. error (when given) gets the reason of a failure.
int LoadVisualFxInto(const char* path, VisualFX** slot, std::string* error = nullptr);

// The same for games (factory `GetGame`, else `_GetGame`); a loaded game is
// Reset and *running set to 1.
int LoadGameInto(const char* path, GamePlugin** slot, uint32_t* running, std::string* error = nullptr);

// The scan code of game key 1..20, -1 outside (key 15 has none: 0).
int GameKeyScanCode(int key);

// Game keys read from the input device's keyboard state.
class GameKeyInput : public GameInput {
public:
    // The device is asked each call (null: no key is pressed).
    using DeviceSource = GInput* (*)();
    explicit GameKeyInput(DeviceSource source) : m_source(source) {}
    virtual ~GameKeyInput() = default;
    bool IsKeyPressed(int key) override;

private:
    DeviceSource m_source;
};
