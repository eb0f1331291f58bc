// A visual or game plug-in for the hosting tests. Every call is appended to
// a log the test reads through the exported TestLog: "<name>:<operation>".
#include <string>

#include "app/plugins/VisualPlugin.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_log;
// The host never deletes what a factory made; kept here so nothing leaks.
void* g_made[8];
int g_madeCount = 0;
template <class T>
T* Keep(T* p) {
    if (g_madeCount < 8) g_made[g_madeCount++] = p;
    return p;
}
void Note(const char* what) {
    g_log += TEST_NAME;
    g_log += ':';
    g_log += what;
    g_log += ' ';
}

#ifdef TEST_INIT_FAILS
constexpr int kInitResult = 1;
#else
constexpr int kInitResult = 0;
#endif

#ifdef TEST_VISUAL
class TestVisual : public VisualFX {
public:
    TestVisual() { width = 320; height = 240; }
    int Init() override { Note("init"); return kInitResult; }
    void Release() override { Note("release"); }
    uint32_t* Render(int, const float*) override { Note("render"); return pixels; }
    void Reserved(int) override { Note("reserved"); }
};
#endif

#ifdef TEST_GAME
class TestGame : public GamePlugin {
public:
    int Init() override { Note("init"); return kInitResult; }
    void Release() override { Note("release"); }
    uint32_t* Frame(GameInput* input) override {
        Note(input && input->IsKeyPressed(1) ? "frame-key1" : "frame");
        return nullptr;
    }
    void Reset() override { Note("reset"); }
};
#endif
}  // namespace

EXPORT const char* TestLog() { return g_log.c_str(); }

#ifdef TEST_VISUAL
EXPORT VisualFX* GetVisualFX() {
    Note("create");
#ifdef TEST_NULL_OBJECT
    return nullptr;
#else
    return Keep(new TestVisual());
#endif
}
#endif

#ifdef TEST_GAME
#ifdef TEST_UNDERSCORE_ONLY
EXPORT GamePlugin* _GetGame() {
#else
EXPORT GamePlugin* GetGame() {
#endif
    Note("create");
    return Keep(new TestGame());
}
#endif
