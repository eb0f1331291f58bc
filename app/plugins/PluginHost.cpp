#include "app/plugins/PluginHost.h"

#include <vector>

#include "app/input/Input.h"
#include "engine/core/Log.h"
#include "platform/dynlib/DynLib.h"

namespace {

// Loaded libraries stay loaded: their objects are never destroyed.
std::vector<plat::DynLib*>& LoadedLibraries() {
    static auto* libs = new std::vector<plat::DynLib*>();
    return *libs;
}

plat::DynLib* OpenLibrary(const char* path) {
    auto* lib = new plat::DynLib();
    if (!path || !lib->Open(path)) {
        delete lib;
        return nullptr;
    }
    LoadedLibraries().push_back(lib);
    return lib;
}

constexpr int kGameScanCodes[kGameKeyCount] = {
    0x3C, 0x3D, 0x40, 0x3F, 0x08, 0x0E, 0x0A, 0x0B, 0x11, 0x05,
    0x03, 0x06, 0x10, 0x16, 0x00, 0x12, 0x1B, 0x1C, 0x1D, 0x1E,
};

}  // namespace

int LoadVisualFxInto(const char* path, VisualFX** slot) {
    const char* p = path ? path : "";
    LogPrintf("* Trying to load VisualFX (%s) \n", p);
    plat::DynLib* lib = OpenLibrary(path);
    if (!lib) {
        LogPrintf("* ERROR(%s): Fallo cargando la DLL\n", p);
        return 1;
    }
    auto factory = reinterpret_cast<GetVisualFXFunc>(lib->Symbol(kVisualFactoryName));
    if (!factory) {
        LogPrintf("* ERROR(%s): Can't get GetVisualFX from DLL\n", p);
        return 1;
    }
    VisualFX* fx = factory();
    if (!fx) {
        LogPrintf("* VisualFX can't be loaded: null pointer\n");
        return 1;
    }
    if (*slot) (*slot)->Release();
    *slot = fx;
    if (fx->Init() != 0) {
        LogPrintf("* VisualFX Init failed\n");
        *slot = nullptr;
        return 1;
    }
    LogPrintf("* VisualFX (%s) loaded\n", p);
    LogPrintf("\t- %i x %i pixels\n", fx->width, fx->height);
    return 0;
}

int LoadGameInto(const char* path, GamePlugin** slot, uint32_t* running) {
    const char* p = path ? path : "";
    LogPrintf("* Trying to load Game (%s) \n", p);
    plat::DynLib* lib = OpenLibrary(path);
    if (!lib) {
        LogPrintf("* ERROR(%s): Can't load the DLL\n", p);
        return 1;
    }
    auto factory = reinterpret_cast<GetGameFunc>(lib->Symbol(kGameFactoryName));
    if (!factory) factory = reinterpret_cast<GetGameFunc>(lib->Symbol(kGameFactoryAltName));
    if (!factory) {
        LogPrintf("* ERROR(%s): Can't get GetGame from DLL\n", p);
        return 1;
    }
    GamePlugin* game = factory();
    if (!game) {
        LogPrintf("* Game can't be loaded: null pointer\n");
        return 1;
    }
    if (*slot) (*slot)->Release();
    *slot = game;
    if (game->Init() != 0) {
        LogPrintf("* Game Init failed\n");
        *slot = nullptr;
        return 1;
    }
    game->Reset();
    if (running) *running = 1;
    LogPrintf("* Game (%s) loaded\n", p);
    return 0;
}

int GameKeyScanCode(int key) {
    if (key < 1 || key > kGameKeyCount) return -1;
    return kGameScanCodes[key - 1];
}

bool GameKeyInput::IsKeyPressed(int key) {
    const int code = GameKeyScanCode(key);
    if (code <= 0) return false;
    GInput* input = m_source ? m_source() : nullptr;
    if (!input) return false;
    uint8_t state[256] = {};
    input->GetKeyboardState(state);
    return state[code] != 0;
}
