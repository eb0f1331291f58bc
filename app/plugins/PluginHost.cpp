/*
 * Loads visual and game plug-in libraries, puts the objects their factories make into the caller's
 * slot, and answers a game's key queries from the input device. Both loaders share one template
 * that opens the library, finds the factory, makes the object, releases the previous one and
 * starts the new one. A failure before that release leaves the slot as it was, while a failed Init
 * leaves it null. GameKeyInput turns a game key number into a scan code and reads the keyboard
 * state anew for each query.
 */
#include "app/plugins/PluginHost.h"

#include <string>

#include <vector>

#include "app/input/Input.h"
#include "engine/core/Log.h"
#include "platform/dynlib/DynLib.h"

namespace {

// Loaded libraries stay loaded: their objects are never destroyed.
std::vector<plat::DynLib*>& LoadedLibraries() {
    // The list itself is never freed, so no destructor runs on it at program exit.
    static auto* libs = new std::vector<plat::DynLib*>();
    return *libs;
}

plat::DynLib* OpenLibrary(const char* path, std::string* error) {
    auto* lib = new plat::DynLib();
    if (!path || !lib->Open(path)) {
        if (error) *error = path ? lib->Error() : "no file";
        delete lib;
        return nullptr;
    }
    // Only opened libraries are listed. Loading the same path again adds another entry.
    LoadedLibraries().push_back(lib);
    return lib;
}

constexpr int kGameScanCodes[kGameKeyCount] = {
    0x3C, 0x3D, 0x40, 0x3F, 0x08, 0x0E, 0x0A, 0x0B, 0x11, 0x05,
    0x03, 0x06, 0x10, 0x16, 0x00, 0x12, 0x1B, 0x1C, 0x1D, 0x1E,
};

}  // namespace

namespace {

// The texts and factory names of one plug-in kind.
struct PluginKindTexts {
    const char* trying;
    const char* cannotLoad;
    const char* factory;
    // Null when the kind has a single factory name; the second lookup is then skipped.
    const char* altFactory;
    const char* noFactory;
    const char* nullObject;
    const char* initFailed;
};

constexpr PluginKindTexts kVisualTexts = {
    "* Trying to load VisualFX (%s) \n", "* ERROR(%s): Fallo cargando la DLL\n", kVisualFactoryName, nullptr,
    "* ERROR(%s): Can't get GetVisualFX from DLL\n", "* VisualFX can't be loaded: null pointer\n",
    "* VisualFX Init failed\n",
};
constexpr PluginKindTexts kGameTexts = {
    "* Trying to load Game (%s) \n", "* ERROR(%s): Can't load the DLL\n", kGameFactoryName, kGameFactoryAltName,
    "* ERROR(%s): Can't get GetGame from DLL\n", "* Game can't be loaded: null pointer\n", "* Game Init failed\n",
};

// Loads path, makes its object, releases the previous one in *slot and
// initialises the new one there; 0 on success.
template <class Object>
int LoadPluginInto(const char* path, Object** slot, const PluginKindTexts& t, std::string* error) {
    // Only for the log. The original pointer goes to OpenLibrary, which reports a null path as "no
    // file".
    const char* p = path ? path : "";
    LogPrintf(t.trying, p);
    std::string why;
    plat::DynLib* lib = OpenLibrary(path, &why);
    if (!lib) {
        LogPrintf(t.cannotLoad, p);
        if (error) *error = "cannot open the library: " + why;
        return 1;
    }
    using Factory = Object* (*)();
    auto factory = reinterpret_cast<Factory>(lib->Symbol(t.factory));
    if (!factory && t.altFactory) factory = reinterpret_cast<Factory>(lib->Symbol(t.altFactory));
    if (!factory) {
        LogPrintf(t.noFactory, p);
        if (error) *error = std::string("the library has no ") + t.factory;
        return 1;
    }
    Object* object = factory();
    if (!object) {
        LogPrintf("%s", t.nullObject);
        if (error) *error = std::string(t.factory) + " gave nothing";
        return 1;
    }
    // The old object is given up only once a new one exists, so a bad library does not cost the
    // user the running plug-in.
    if (*slot) (*slot)->Release();
    *slot = object;
    // Init runs with the object already in the slot. If it fails, the previous one has been
    // released and cannot be put back, so the slot is emptied.
    if (object->Init() != 0) {
        LogPrintf("%s", t.initFailed);
        *slot = nullptr;
        if (error) *error = "it did not start (Init failed)";
        return 1;
    }
    return 0;
}

}  // namespace

int LoadVisualFxInto(const char* path, VisualFX** slot, std::string* error) {
    if (LoadPluginInto(path, slot, kVisualTexts, error) != 0) return 1;
    // The path cannot be null here, since a null path fails in OpenLibrary.
    LogPrintf("* VisualFX (%s) loaded\n", path);
    LogPrintf("\t- %i x %i pixels\n", (*slot)->width, (*slot)->height);
    return 0;
}

int LoadGameInto(const char* path, GamePlugin** slot, uint32_t* running, std::string* error) {
    if (LoadPluginInto(path, slot, kGameTexts, error) != 0) return 1;
    (*slot)->Reset();
    if (running) *running = 1;
    LogPrintf("* Game (%s) loaded\n", path);
    return 0;
}

int GameKeyScanCode(int key) {
    if (key < 1 || key > kGameKeyCount) return -1;
    // Keys count from 1 and the table from 0: key 1 reads entry 0 (0x3C), key 15 reads entry 14
    // (0).
    return kGameScanCodes[key - 1];
}

bool GameKeyInput::IsKeyPressed(int key) {
    const int code = GameKeyScanCode(key);
    // Covers both -1 for a number out of range and 0 for a key without a scan code.
    if (code <= 0) return false;
    GInput* input = m_source ? m_source() : nullptr;
    if (!input) return false;
    uint8_t state[256] = {};
    input->GetKeyboardState(state);
    return state[code] != 0;
}
