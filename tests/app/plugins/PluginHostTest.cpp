// Loading visual and game plug-ins built in the tree, and the game keys.
#include <gtest/gtest.h>

#include <string>

#include "app/input/Input.h"
#include "app/plugins/PluginHost.h"
#include "platform/dynlib/DynLib.h"

namespace {

std::string Plugin(const char* name) { return std::string(RIV_APP_TEST_PLUGIN_DIR) + "/" + name + ".so"; }

// The plug-in's own record of the calls it received.
std::string LogOf(const char* name) {
    static plat::DynLib libs[16];
    static int used = 0;
    plat::DynLib& lib = libs[used++ % 16];
    if (!lib.Open(Plugin(name))) return "(not loaded)";
    auto log = reinterpret_cast<const char* (*)()>(lib.Symbol("TestLog"));
    return log ? log() : "(no log)";
}

TEST(VisualHost, LoadsReleasesPreviousAndDropsOnInitFailure) {
    VisualFX* slot = nullptr;
    ASSERT_EQ(LoadVisualFxInto(Plugin("visual_a").c_str(), &slot), 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->width, 320);
    EXPECT_EQ(slot->height, 240);
    VisualFX* first = slot;

    // The first is released before the second's Init.
    ASSERT_EQ(LoadVisualFxInto(Plugin("visual_b").c_str(), &slot), 0);
    EXPECT_NE(slot, first);
    EXPECT_EQ(LogOf("visual_a"), "a:create a:init a:release ");
    EXPECT_EQ(LogOf("visual_b"), "b:create b:init ");

    // A failing Init leaves no visual at all (the previous one was released).
    EXPECT_EQ(LoadVisualFxInto(Plugin("visual_initfail").c_str(), &slot), 1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(LogOf("visual_b"), "b:create b:init b:release ");
}

TEST(VisualHost, FailuresBeforeInitKeepTheCurrentVisual) {
    VisualFX* slot = nullptr;
    ASSERT_EQ(LoadVisualFxInto(Plugin("visual_a").c_str(), &slot), 0);
    VisualFX* current = slot;
    const std::string cases[] = {
        Plugin("visual_null"),            // the factory returns null
        Plugin("no_factory"),             // no GetVisualFX
        Plugin("game_plain"),             // a game, not a visual
        Plugin("missing_library"),        // no such file
        std::string(RIV_APP_TEST_PLUGIN_DIR),  // a folder
    };
    for (const std::string& path : cases) {
        EXPECT_EQ(LoadVisualFxInto(path.c_str(), &slot), 1) << path;
        EXPECT_EQ(slot, current) << path;
    }
    EXPECT_EQ(LoadVisualFxInto(nullptr, &slot), 1);
    EXPECT_EQ(slot, current);
}

TEST(GameHost, LoadsByEitherFactoryNameAndResets) {
    GamePlugin* slot = nullptr;
    uint32_t running = 0;
    ASSERT_EQ(LoadGameInto(Plugin("game_underscore").c_str(), &slot, &running), 0);
    EXPECT_NE(slot, nullptr);
    EXPECT_EQ(running, 1u);
    EXPECT_EQ(LogOf("game_underscore"), "u:create u:init u:reset ");

    running = 0;
    GamePlugin* first = slot;
    ASSERT_EQ(LoadGameInto(Plugin("game_plain").c_str(), &slot, &running), 0);
    EXPECT_NE(slot, first);
    EXPECT_EQ(running, 1u);
    EXPECT_EQ(LogOf("game_underscore"), "u:create u:init u:reset u:release ");

    // Init failure: no game, nothing running is set, no Reset.
    running = 0;
    EXPECT_EQ(LoadGameInto(Plugin("game_initfail").c_str(), &slot, &running), 1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(running, 0u);
    EXPECT_EQ(LogOf("game_initfail"), "x:create x:init ");

    GamePlugin* none = nullptr;
    EXPECT_EQ(LoadGameInto(Plugin("visual_a").c_str(), &none, &running), 1);
    EXPECT_EQ(LoadGameInto(Plugin("no_factory").c_str(), &none, &running), 1);
    EXPECT_EQ(none, nullptr);
}

// An input device whose keyboard state the test sets.
class FakeKeyboardInput : public GInput {
public:
    void GetKeyboardState(uint8_t state[256]) override {
        ++reads;
        for (int i = 0; i < 256; ++i) state[i] = keys[i];
    }
    uint8_t keys[256] = {};
    int reads = 0;
};

FakeKeyboardInput* g_input = nullptr;

TEST(GameKeys, ScanCodesAndRange) {
    FakeKeyboardInput input;
    g_input = &input;
    GameKeyInput keys([]() -> GInput* { return g_input; });

    const struct { int key; int code; } table[] = {
        {1, 0x3C}, {2, 0x3D}, {3, 0x40}, {4, 0x3F}, {5, 0x08}, {6, 0x0E}, {7, 0x0A}, {8, 0x0B}, {9, 0x11},
        {10, 0x05}, {11, 0x03}, {12, 0x06}, {13, 0x10}, {14, 0x16}, {16, 0x12}, {17, 0x1B}, {18, 0x1C},
        {19, 0x1D}, {20, 0x1E},
    };
    for (const auto& row : table) {
        EXPECT_EQ(GameKeyScanCode(row.key), row.code);
        EXPECT_FALSE(keys.IsKeyPressed(row.key));
        input.keys[row.code] = 0x80;
        EXPECT_TRUE(keys.IsKeyPressed(row.key)) << row.key;
        input.keys[row.code] = 0;
    }
    // Key 15 has no scan code: never pressed, even with byte 0 set.
    input.keys[0] = 0x80;
    EXPECT_FALSE(keys.IsKeyPressed(15));

    // Outside 1..20: false without reading the keyboard.
    const int before = input.reads;
    EXPECT_FALSE(keys.IsKeyPressed(0));
    EXPECT_FALSE(keys.IsKeyPressed(21));
    EXPECT_FALSE(keys.IsKeyPressed(-1));
    EXPECT_EQ(input.reads, before);

    // No device: nothing is pressed.
    g_input = nullptr;
    EXPECT_FALSE(keys.IsKeyPressed(1));
}

}  // namespace
