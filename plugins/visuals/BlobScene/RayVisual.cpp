/*
 * Traces a still scene once at start-up and keeps its top and bottom bands, then traces a small
 * second scene for the middle band on each frame. Init builds the noise tables, the still scene
 * and the moving scene in that order, since the last reuses the camera, light and plane of the one
 * before. Render turns the wave into band levels, moves the spheres, light and camera by them,
 * traces the middle scene and has Compose assemble the returned picture. The factory owns the
 * scene objects and the memory tracker owns the buffers, so the pointers held here are only
 * borrowed and Release clears them together.
 */
#include "plugins/visuals/BlobScene/RayVisual.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace rt {

namespace {

constexpr const char* kVisualName = "Vortiq";
constexpr const char* kVisualAuthor = "Rivuved";

constexpr int kFloatBuffer = kVisualWaveValues;
// Turns milliseconds into phase: 1000 ms advance the motion by 0.5, and a 40 ms frame by 0.02.
constexpr float kTickScale = 0.0005f;
constexpr int kMiddleRows = 100;  // the middle band's camera picture
constexpr int kMiddleStep = 4;
constexpr int kSideMargin = 10;   // black columns at both ends of the middle band
constexpr float kFieldOfView = 70.0f;
constexpr float kCameraDistance = 256.0f;
constexpr Vec3 kCameraStart{0.0f, 8.5f, 0.2f};
constexpr Vec3 kLightStart{120.0f, 220.0f, 220.0f};
constexpr float kSphereRadius = 0.5f;
constexpr int kRowSpheres = 16;
constexpr float kQuarterTurn = 1.57075f;
constexpr float kBounceRadius = 3.0f;

// The kind-1 ring textures of the scenes: noise 0.5, 1.6, 6 octaves and a turbulence in x.
Texture RingTexture(float noiseScale, std::initializer_list<ColourKey> keys) {
    Texture t;
    t.kind = TextureKind::kRings;
    t.noiseScale = noiseScale;
    t.noise = {0.5f, 1.6f, 6};
    t.tx = 0.8025f;
    for (const ColourKey& k : keys) {
        // Keys beyond kMaxColourKeys are dropped without notice.
        if (t.keyCount < kMaxColourKeys) t.keys[t.keyCount++] = k;
    }
    return t;
}

// Stands in for the wave when Render is given null, so the analyser has a full-length input.
const float kSilence[kVisualWaveValues] = {};

}  // namespace

uint32_t RayVisual::SteadyMilliseconds() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; Render's unsigned
    // subtraction still gives the right step across one wrap.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The textures and the sphere material are set up once here and outlive Release, so Init can run
// again. Scene objects point at these textures rather than owning them.
RayVisual::RayVisual(Clock clock) : m_clock(clock ? clock : SteadyMilliseconds) {
    m_floorTexture = RingTexture(0.152f, {{0.0f, 255, 120, 150, 0},
                                          {0.25f, 120, 10, 50, 1},
                                          {0.5f, 5, 5, 5, 1},
                                          {0.75f, 120, 10, 50, 1},
                                          {1.0f, 255, 120, 150, 0}});
    m_rowTexture = RingTexture(0.052f, {{0.0f, 255, 220, 250, 0},
                                        {0.25f, 120, 210, 50, 1},
                                        {0.5f, 5, 5, 5, 1},
                                        {0.75f, 120, 210, 50, 1},
                                        {1.0f, 255, 220, 250, 0}});
    m_bounceTexture = RingTexture(0.052f, {{0.0f, 255, 220, 250, 0}, {0.5f, 5, 5, 5, 1}, {1.0f, 255, 220, 250, 0}});
    m_sphereMaterial.red = 255.0f;
    m_sphereMaterial.reflectivity = 0.5f;
    m_sphereMaterial.specular = 1.0f;
    m_sphereMaterial.specularExponent = 100.0f;
}

RayVisual::~RayVisual() { Release(); }

// Gives a reflective sphere owned by the factory, or null when none could be made. SetFlags only
// adds bits, so the new-object flags stay set as well.
Sphere* RayVisual::MakeSphere(const Texture* texture, Vec3 at) {
    Sphere* s = m_objects.Make<Sphere>(kSphereType, "Sphere 2");
    if (!s) return nullptr;
    s->SetRadius(kSphereRadius);
    s->SetMaterial(m_sphereMaterial);
    s->SetFlags(kReflective);
    s->SetTexture(texture);
    s->SetPosition(at);
    return s;
}

// Returns 0 on success and 1 on failure, after releasing whatever was built. A zero width or
// height counts as failure, and a second call drops the earlier scene first.
int RayVisual::Init() {
    if (m_picture) Release();
    m_context.log.SetLevel(0);
    std::snprintf(m_nameText, sizeof m_nameText, "%s", kVisualName);
    std::snprintf(m_authorText, sizeof m_authorText, "%s", kVisualAuthor);
    name = m_nameText;
    author = m_authorText;
    const size_t count = size_t(width) * size_t(height);
    const bool ready = m_context.noise.Build(m_context.memory, m_context.log) && BuildStillBands() &&
                       BuildMiddleScene();
    if (!ready || count == 0) {
        Release();
        return 1;
    }
    m_levels = {};
    m_t1 = m_t2 = m_t3 = 0.0f;
    // The first frame's time step runs from here, not from the clock's zero.
    m_previousTick = m_clock();
    pixels = m_picture;
    return 0;
}

bool RayVisual::BuildStillBands() {
    m_still = m_objects.Make<World>(kWorldType, "World  1");
    m_middle = m_objects.Make<World>(kWorldType, "World  2");
    m_camera = m_objects.Make<ContourCamera>(kContourCameraType, "Camera 1");
    m_light = m_objects.Make<PointLight>(kPointLightType, "Llum 1");
    m_plane = m_objects.Make<Plane>(kPlaneType, "Plane 1");
    if (!m_still || !m_middle || !m_camera || !m_light || !m_plane) return false;
    m_still->SetFlags(kWorldShadows | kWorldReflections);

    m_camera->SetPosition(kCameraStart);
    m_camera->SetTarget({0.0f, 0.0f, 0.0f});
    m_camera->SetUp({0.0f, 1.0f, 0.0f});
    m_camera->SetDistance(kCameraDistance);
    m_camera->SetFieldOfView(kFieldOfView);
    m_camera->SetStep(1, 1);
    if (!m_camera->SetPictureSize(width, height)) return false;

    m_light->SetPosition(kLightStart);
    if (m_still->AddLight(m_light) == kRefused) return false;

    m_plane->SetPosition(0.0f, 0.0f, 0.0f);
    m_plane->SetNormal({0.0f, 1.0f, 0.0f});
    m_plane->ClearFlags(kCastsShadows);
    m_plane->SetFlags(kReflective);
    Material floor;
    floor.red = 215.0f;
    floor.green = 155.0f;
    floor.blue = 22.0f;
    floor.reflectivity = 0.5f;
    m_plane->SetMaterial(floor);
    m_plane->SetTexture(&m_floorTexture);
    if (m_still->AddObject(m_plane) == kRefused) return false;

    // Two rows of 16 spheres at z = 3 and z = -3, with x running from -8 to 7. Their centres lie
    // on the floor plane, so only the upper halves stand above it.
    for (int i = 0; i < kRowSpheres; ++i) {
        for (float z : {3.0f, -3.0f}) {
            Sphere* s = MakeSphere(&m_rowTexture, {float(i - kRowSpheres / 2), 0.0f, z});
            if (!s || m_still->AddObject(s) == kRefused) return false;
        }
    }

    const size_t count = size_t(width) * size_t(height);
    m_background = m_context.memory.AllocArray<uint32_t>(count, "Buffer1");
    m_picture = m_context.memory.AllocArray<uint32_t>(count, "Buffer2");
    m_spectrum = m_context.memory.AllocArray<float>(kFloatBuffer, "Buffer Freq");
    m_wave = m_context.memory.AllocArray<float>(kFloatBuffer, "Buffer Wave");
    if (!m_background || !m_picture || !m_spectrum || !m_wave) return false;

    m_camera->Setup();
    m_camera->ClearPictures();
    m_still->Trace(m_camera);
    // The copy has to happen before BuildMiddleScene gives the same camera a smaller picture.
    std::memcpy(m_background, m_camera->Photo(), count * sizeof(uint32_t));
    // Integer division leaves the remainder to the bottom band: a height of 200 gives rows 66 to
    // 131 to the middle and 68 rows to the bottom.
    const int first = height / 3, last = 2 * (height / 3);
    std::memset(m_background + size_t(first) * size_t(width), 0, size_t(last - first) * size_t(width) * 4);
    return true;
}

bool RayVisual::BuildMiddleScene() {
    m_camera->SetStep(kMiddleStep, kMiddleStep);
    if (!m_camera->SetPictureSize(width, kMiddleRows)) return false;

    // The plane is shared by both worlds. Changing it now leaves the still bands alone, as they
    // are already traced into m_background.
    m_plane->SetTexture(nullptr);
    m_plane->ClearFlags(kReflective);
    m_plane->SetFlags(kUnlit);
    if (m_middle->AddObject(m_plane) == kRefused) return false;
    for (int i = 0; i < kBandSpheres; ++i) {
        // Quarter turns on a circle of radius 3 put the spheres near (0, 3), (3, 0), (0, -3) and
        // (-3, 0) in x and z.
        const float a = kQuarterTurn * float(i);
        m_bouncing[i] = MakeSphere(&m_bounceTexture, {kBounceRadius * std::sin(a), 0.0f, kBounceRadius * std::cos(a)});
        if (!m_bouncing[i] || m_middle->AddObject(m_bouncing[i]) == kRefused) return false;
    }
    if (m_middle->AddLight(m_light) == kRefused) return false;
    m_middle->SetFlags(kWorldShadows | kWorldReflections);
    m_middle->SetDepth(1);
    return true;
}

// Gives 0 for an index out of range and for spheres that are not built.
float RayVisual::SphereHeight(int i) const {
    return i >= 0 && i < kBandSpheres && m_bouncing[i] ? m_bouncing[i]->Position().y : 0.0f;
}

uint32_t* RayVisual::Render(int, const float* wave) {
    if (!m_picture) return nullptr;
    const uint32_t now = m_clock();
    // The difference is taken in unsigned arithmetic before the conversion, so a wrapped clock
    // does not produce a huge step.
    const float dt = float(now - m_previousTick) * kTickScale;
    m_previousTick = now;

    m_analyser.Analyse(wave ? wave : kSilence, m_wave, m_spectrum, &m_levels);
    const BandLevels& b = m_levels;

    m_light->SetPosition(25.0f * std::cos(0.4f * m_t1), 2.0f * std::sin(0.2f * m_t2) + 3.0f,
                         25.0f * std::sin(0.9f * m_t2));
    // Levels from this frame set the heights directly, while the light and camera positions use
    // phases advanced at the end of the previous frame.
    const float heights[kBandSpheres] = {20.0f * b.b2, 20.0f * b.b1, 5.0f * b.sum, 20.0f * b.b0};
    for (int i = 0; i < kBandSpheres; ++i) {
        const Vec3 p = m_bouncing[i]->Position();
        m_bouncing[i]->SetPosition(p.x, heights[i], p.z);
    }
    // The camera height stays between 1 and 3, so it never sinks to the floor at y = 0.
    m_camera->SetPosition({10.0f * std::sin(m_t2), std::sin(m_t3) + 2.0f, 10.0f * std::cos(m_t1)});

    m_t1 += dt + 0.125f * b.level;
    m_t2 += dt + 0.6666667f * b.sum;
    // Loud bands give an extra push above a threshold: b0 = 0.25 adds 1.3 * 0.2 = 0.26 to the
    // phase.
    if (b.b0 > 0.05f) m_t1 += 1.3f * (b.b0 - 0.05f);
    if (b.b2 > 0.05f) m_t2 += 1.3f * (b.b2 - 0.05f);
    // Unlike the other two, this one is replaced each frame instead of accumulated.
    m_t3 = b.b1;

    // Setup derives the ray directions from the current position, so it must follow the camera
    // move and precede the trace.
    m_camera->Setup();
    m_camera->ClearPictures();
    m_middle->Trace(m_camera);
    Compose();
    return m_picture;
}

void RayVisual::Compose() {
    const size_t w = size_t(width);
    const int first = height / 3, last = 2 * (height / 3);
    // A middle band shorter than the camera picture crops its lower rows; in a taller one the rows
    // below the picture stay black from BuildStillBands.
    const int rows = std::min(first, m_camera->Height());
    std::memcpy(m_background + size_t(first) * w, m_camera->Photo(), size_t(rows) * w * sizeof(uint32_t));
    // Margins and bars go onto this fresh copy only, so they never build up in m_background.
    std::memcpy(m_picture, m_background, size_t(height) * w * sizeof(uint32_t));
    for (int y = first; y < last; ++y) {
        uint32_t* row = m_picture + size_t(y) * w;
        std::fill_n(row, kSideMargin, 0u);
        std::fill_n(row + w - kSideMargin, kSideMargin, 0u);
    }
    DrawSpectrumBars(m_picture, width, height, m_spectrum);
}

void RayVisual::Release() {
    // The camera and worlds hold tracked blocks, so they are destroyed before the tracker lists
    // and frees what remains. The log closes last because the tracker was constructed with it.
    m_objects.ReleaseAll();
    m_still = m_middle = nullptr;
    m_camera = nullptr;
    m_light = nullptr;
    m_plane = nullptr;
    for (Sphere*& s : m_bouncing) s = nullptr;
    m_context.memory.List();
    m_context.memory.ReleaseAll();
    m_context.noise = NoiseTables();
    m_context.log.Close();
    // A null m_picture is what makes Render return null until the next successful Init.
    m_background = m_picture = nullptr;
    m_spectrum = m_wave = nullptr;
    pixels = nullptr;
}

}  // namespace rt
