#pragma once
// BlobScene's visual: still-traced rows of textured spheres over a ringed
// floor in the top and bottom bands, and in the middle band four spheres
// bouncing with three frequency bands of the sound, lit by a light and seen
// by a camera that both circle with the music, above a spectrum of bars.
#include <cstdint>

#include "app/plugins/VisualPlugin.h"
#include "plugins/visuals/BlobScene/RayCore.h"
#include "plugins/visuals/BlobScene/Spectrum.h"

namespace rt {

class RayVisual final : public VisualFX {
public:
    // Milliseconds of a steady clock.
    using Clock = uint32_t (*)();
    static uint32_t SteadyMilliseconds();

    explicit RayVisual(Clock clock = SteadyMilliseconds);
    ~RayVisual();

    int Init() override;
    void Release() override;
    uint32_t* Render(int, const float* wave) override;
    void Reserved(int) override {}

    const MemTracker& Memory() const { return m_context.memory; }
    const RtLog& Log() const { return m_context.log; }
    // The smoothed spectrum (kSpectrumBins values), null before Init.
    const float* Spectrum() const { return m_spectrum; }
    const BandLevels& Levels() const { return m_levels; }
    static constexpr int kBandSpheres = 4;
    // The heights of the bouncing spheres' centres.
    float SphereHeight(int i) const;

private:
    bool BuildStillBands();
    bool BuildMiddleScene();
    Sphere* MakeSphere(const Texture* texture, Vec3 at);
    void Compose();

    Clock m_clock;
    RtContext m_context;
    ObjectFactory m_objects{m_context};
    char m_nameText[8] = {};
    char m_authorText[16] = {};
    Texture m_floorTexture, m_rowTexture, m_bounceTexture;
    Material m_sphereMaterial;

    World* m_still = nullptr;   // "World  1"
    World* m_middle = nullptr;  // "World  2"
    ContourCamera* m_camera = nullptr;
    PointLight* m_light = nullptr;
    Plane* m_plane = nullptr;
    Sphere* m_bouncing[kBandSpheres] = {};

    uint32_t* m_background = nullptr;  // "Buffer1": the still bands and this frame's middle band
    uint32_t* m_picture = nullptr;     // "Buffer2": what Render returns
    float* m_spectrum = nullptr;       // "Buffer Freq"
    float* m_wave = nullptr;           // "Buffer Wave"
    SpectrumAnalyser m_analyser;
    BandLevels m_levels;
    float m_t1 = 0.0f, m_t2 = 0.0f, m_t3 = 0.0f;
    uint32_t m_previousTick = 0;
};

}  // namespace rt
