// Toolkit window redraws under the X display (Mesa's software renderer under
// Xvfb): a 640 x 480 window with 50 controls of all kinds should redraw in at
// most 8 ms; a window with nothing marked costs no drawing at all.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/GUIControl.h"
#include "toolkit/render/GLRenderer.h"
#include "toolkit/window/GUIManager.h"
#include "toolkit/window/GUIScreen.h"
#include "toolkit/window/GUIWindow.h"

namespace {

using namespace tk;

void SetVec(GUIObject& o, const char* prop, int x, int y) {
    o.SetProperty(o.FindProperty(prop), nullptr, GUIData::Vector2(x, y).get());
}

struct Scene {
    std::unique_ptr<GUIManager> manager;
    GUIWindow* window = nullptr;
    std::vector<float> samples = std::vector<float>(2048, 0.25f);

    bool Build() {
        if (!std::getenv("DISPLAY")) return false;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (chdir(RIV_RUN_DIR) != 0) return false;
        manager = std::make_unique<GUIManager>(CreateGLBackend());
        window = CreateGUIWindow(manager->Backend(), "Bench", nullptr);
        if (!window) return false;
        window->SetSize(Point{640, 480});
        window->SetVisible(true);
        manager->AddWindow(window);
        GUIScreen* screen = CreateGUIScreen("Page");
        SetVec(*screen, "Size", 640, 480);
        window->AddScreen(screen, false);
        const char* kinds[] = {"Button", "Static", "Edit", "List", "Table", "CheckBox", "Slider", "Oscil", "Section"};
        for (int i = 0; i < 50; ++i) {
            const char* kind = kinds[i % 9];
            GUIControl* c = CreateControl(kind, std::string(kind) + std::to_string(i));
            SetVec(*c, "Pos", 10 + (i % 5) * 125, 10 + (i / 5) * 46);
            SetVec(*c, "Size", 115, 40);
            if (std::string(kind) == "List")
                for (int k = 0; k < 5; ++k)
                    c->SetProperty(c->FindProperty("AddText"), nullptr, GUIData::String("line").get());
            if (std::string(kind) == "Table")
                c->SetProperty(c->FindProperty("TableSize"), nullptr, GUIData::Vector2(3, 10).get());
            if (std::string(kind) == "Oscil")
                c->SetProperty(c->FindProperty("Data"), nullptr,
                               GUIData::FloatArray(samples.data(), int32_t(samples.size())).get());
            screen->AddControl(c);
        }
        for (int i = 0; i < 10; ++i) {
            window->MarkRedraw();
            manager->Update();
            manager->Wait(20);
        }
        return true;
    }
    ~Scene() {
        if (window) DeleteGUIWindow(window);
    }
};

// One whole redraw, a function of its own so that an instruction count can
// be taken of it alone (valgrind --tool=callgrind --toggle-collect='*RedrawOnce*').
[[gnu::noinline]] void RedrawOnce(Scene& scene) {
    scene.window->MarkRedraw();
    scene.manager->Update();
}

// With RIV_BENCH_FRAME_OUT set, the pixels of one more redraw (RGB, rows
// top to bottom) are written there, to compare what two builds draw.
void WriteFrame(Scene& scene) {
    const char* path = std::getenv("RIV_BENCH_FRAME_OUT");
    auto* renderer = path ? dynamic_cast<GLRenderer*>(scene.window->GetRenderer()) : nullptr;
    if (!renderer) return;
    std::vector<uint8_t> rgb;
    renderer->SetFrameCopy(&rgb);
    RedrawOnce(scene);
    renderer->SetFrameCopy(nullptr);
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    }
}

void BM_RedrawFiftyControls(benchmark::State& state) {
    Scene scene;
    if (!scene.Build()) {
        state.SkipWithError("no X display with OpenGL");
        return;
    }
    for (auto _ : state) RedrawOnce(scene);
    WriteFrame(scene);
}
BENCHMARK(BM_RedrawFiftyControls)->Unit(benchmark::kMillisecond);

void BM_UpdateWithNothingMarked(benchmark::State& state) {
    Scene scene;
    if (!scene.Build()) {
        state.SkipWithError("no X display with OpenGL");
        return;
    }
    scene.manager->Update();
    for (auto _ : state) scene.manager->Update();
}
BENCHMARK(BM_UpdateWithNothingMarked);

}  // namespace

BENCHMARK_MAIN();
