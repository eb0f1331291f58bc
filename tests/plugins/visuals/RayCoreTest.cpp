// The ray tracer on tiny worlds whose pixels can be worked out by hand.
#include <gtest/gtest.h>

#include <memory>

#include "plugins/visuals/BlobScene/RayCore.h"

namespace {

using namespace rt;

class TinyWorld : public ::testing::Test {
protected:
    // A camera at the origin whose 2 x 2 picture has pixel (1, 1) straight
    // along the view and pixel (0, 0) 45 degrees off in both axes.
    Camera* MakeCamera(Vec3 target) {
        Camera* c = objects.Make<Camera>(kCameraType, "cam");
        c->SetPosition({0, 0, 0});
        c->SetTarget(target);
        c->SetFieldOfView(90.0f);
        c->SetPictureSize(2, 2);
        c->Setup();
        c->ClearPictures();
        return c;
    }
    Sphere* MakeSphere(Vec3 at, float r, Material m) {
        Sphere* s = objects.Make<Sphere>(kSphereType, "s");
        s->SetPosition(at);
        s->SetRadius(r);
        s->SetMaterial(m);
        return s;
    }
    static Material Colour(float r, float g, float b) {
        Material m;
        m.red = r;
        m.green = g;
        m.blue = b;
        return m;
    }
    static uint32_t Pixel(const Camera* c, int x, int y) { return c->Photo()[y * c->Width() + x]; }
    static int Id(const Camera* c, int x, int y) { return c->Ids()[y * c->Width() + x]; }

    std::unique_ptr<RtContext> context = std::make_unique<RtContext>();
    ObjectFactory objects{*context};
};

TEST_F(TinyWorld, FactoryMakesEachKindAndRefusesUnknownCodes) {
    const struct {
        int code;
        bool made;
    } cases[] = {{kSphereType, true}, {kPlaneType, true}, {kBlobType, true}, {kCameraType, true},
                 {kContourCameraType, true}, {kWorldType, true}, {kPointLightType, true}, {0, false},
                 {3, false}, {401, false}, {-1, false}};
    for (const auto& c : cases) {
        RtNode* node = objects.Create(c.code, "n");
        EXPECT_EQ(node != nullptr, c.made) << c.code;
        if (node) {
            EXPECT_EQ(node->Type(), c.code);
        }
    }
    EXPECT_EQ(objects.Count(), 7u);
    objects.ReleaseAll();
    EXPECT_EQ(objects.Count(), 0u);
    EXPECT_EQ(context->memory.Count(), 0u);  // the cameras' and worlds' blocks went with them
}

TEST_F(TinyWorld, LitSphereAndMissesGiveKnownPixelsAndIds) {
    World* world = objects.Make<World>(kWorldType, "w");
    PointLight* light = objects.Make<PointLight>(kPointLightType, "l");
    light->SetPosition({0, 0, 0});  // at the eye: the centre of the sphere faces it fully
    world->AddLight(light);
    world->AddObject(MakeSphere({0, 0, 10}, 1.0f, Colour(200, 100, 50)));
    Camera* camera = MakeCamera({0, 0, 10});
    world->Trace(camera);
    // Ambient 0.3 plus diffuse 1 x 0.7: the full material colour.
    EXPECT_EQ(Pixel(camera, 1, 1), 0xC86432u);
    EXPECT_EQ(Id(camera, 1, 1), 0);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
        EXPECT_EQ(Pixel(camera, x, y), 0u) << x << "," << y;
        EXPECT_EQ(Id(camera, x, y), kNoHitId) << x << "," << y;
    }
}

TEST_F(TinyWorld, ShadowedPointsAreDimAndCountedInTheirId) {
    World* world = objects.Make<World>(kWorldType, "w");
    world->SetFlags(kWorldShadows);
    PointLight* light = objects.Make<PointLight>(kPointLightType, "l");
    light->SetPosition({0, 10, 10});
    world->AddLight(light);
    Plane* floor = objects.Make<Plane>(kPlaneType, "floor");
    floor->SetPosition(0, -1, 0);
    floor->SetMaterial(Colour(100, 100, 100));
    world->AddObject(floor);
    world->AddObject(MakeSphere({0, 2, 10}, 1.0f, Colour(255, 255, 255)));  // between floor and light
    Camera* camera = MakeCamera({0, -1, 10});
    world->Trace(camera);
    EXPECT_EQ(Pixel(camera, 1, 1), 0x1E1E1Eu);  // ambient alone: 0.3 x 100
    EXPECT_EQ(Id(camera, 1, 1), 0 + 2);         // the floor, plus the object count: in shadow

    // Without the blocker the floor is lit and its id is its index alone.
    World* open = objects.Make<World>(kWorldType, "open");
    open->SetFlags(kWorldShadows);
    open->AddLight(light);
    open->AddObject(floor);
    Camera* second = MakeCamera({0, -1, 10});
    open->Trace(second);
    EXPECT_EQ(Id(second, 1, 1), 0);
    EXPECT_GT(Pixel(second, 1, 1) & 0xFF, 0x1Eu);
}

TEST_F(TinyWorld, GrazingRaysAndParallelPlanesMiss) {
    // A ray along z from the origin touches the sphere of radius 1 at (1, 0, 5): disc is 0.
    Sphere* s = MakeSphere({1, 0, 5}, 1.0f, Colour(1, 1, 1));
    const Vec3 d{0, 0, 1};
    s->Prepare({0, 0, 0});
    IntersectionList hits;
    hits.Clear();
    s->IntersectCamera(d, &hits, 0);
    s->IntersectSecondary({0, 0, 0}, d, &hits, 0);
    EXPECT_TRUE(hits.Empty());
    EXPECT_FALSE(s->Occludes({0, 0, 0}, d, 100.0f));
    // Just inside, it is hit twice.
    Sphere* inside = MakeSphere({0.999f, 0, 5}, 1.0f, Colour(1, 1, 1));
    inside->Prepare({0, 0, 0});
    inside->IntersectCamera(d, &hits, 1);
    EXPECT_EQ(hits.Count(), 2);

    Plane* p = objects.Make<Plane>(kPlaneType, "p");
    p->SetPosition(0, -1, 0);
    for (Vec3 origin : {Vec3{0, 0, 0}, Vec3{0, -1, 0}, Vec3{3, 5, -2}}) {
        p->Prepare(origin);
        IntersectionList none;
        none.Clear();
        for (Vec3 along : {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Normalise(Vec3{1, 0, 1})}) {
            p->IntersectCamera(along, &none, 0);
            p->IntersectSecondary(origin, along, &none, 0);
        }
        EXPECT_TRUE(none.Empty());
    }
}

TEST_F(TinyWorld, ReflectionStopsAtTheWorldsDepth) {
    // Two unlit mirrors facing each other with the eye between them: A (red
    // 100) ahead and B (green 100) behind. Each bounce adds the other's colour.
    World* world = objects.Make<World>(kWorldType, "w");
    world->SetFlags(kWorldReflections);
    PointLight* light = objects.Make<PointLight>(kPointLightType, "l");
    light->SetPosition({0, 50, 0});
    world->AddLight(light);
    Material a = Colour(100, 0, 0), b = Colour(0, 100, 0);
    a.reflectivity = b.reflectivity = 1.0f;
    for (auto [at, m] : {std::pair{Vec3{0, 0, 5}, a}, {Vec3{0, 0, -5}, b}}) {
        Sphere* s = MakeSphere(at, 1.0f, m);
        s->SetFlags(kReflective | kUnlit);
        world->AddObject(s);
    }
    const struct {
        int depth;
        uint32_t centre;
    } cases[] = {
        {0, 0x640000},  // no reflection at all
        {1, 0x646400},  // A plus B seen in it, B shaded without its own reflection
        {2, 0xC86400},  // B's reflection of A counts too
    };
    for (const auto& c : cases) {
        world->SetDepth(c.depth);
        Camera* camera = MakeCamera({0, 0, 5});
        world->Trace(camera);
        EXPECT_EQ(Pixel(camera, 1, 1), c.centre) << "depth " << c.depth;
    }
}

TEST_F(TinyWorld, IntersectionListKeepsFortyNearestFirst) {
    IntersectionList list;
    list.Clear();
    for (int i = 0; i < kMaxHits; ++i) EXPECT_TRUE(list.Insert(uint16_t(i), float((i * 17) % kMaxHits) + 1.0f));
    EXPECT_FALSE(list.Insert(99, 0.5f));  // the 41st is dropped, however near
    EXPECT_EQ(list.Count(), kMaxHits);
    const std::vector<float> d = list.Distances();
    ASSERT_EQ(d.size(), size_t(kMaxHits));
    for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i], float(i) + 1.0f);
    uint16_t nearest = 0;
    float t = 0;
    ASSERT_TRUE(list.Nearest(&nearest, &t));
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(nearest, 0);

    // A ray through 30 spheres (60 roots) traces without writing past the list.
    World* world = objects.Make<World>(kWorldType, "row");
    for (int i = 0; i < 30; ++i) world->AddObject(MakeSphere({0, 0, 5.0f + 3.0f * float(i)}, 1.0f, Colour(9, 9, 9)));
    Camera* camera = MakeCamera({0, 0, 10});
    world->Trace(camera);
    EXPECT_EQ(Id(camera, 1, 1), 0);
}

TEST_F(TinyWorld, WorldsRefuseTheEightHundredAndFirstObjectAndTheTwoHundredAndFirstLight) {
    World* world = objects.Make<World>(kWorldType, "full");
    Sphere* s = MakeSphere({0, 0, 0}, 1.0f, Colour(1, 1, 1));
    PointLight* light = objects.Make<PointLight>(kPointLightType, "l");
    for (int i = 1; i <= kMaxWorldObjects; ++i) ASSERT_EQ(world->AddObject(s), i);
    EXPECT_EQ(world->AddObject(s), kRefused);
    EXPECT_EQ(world->ObjectCount(), kMaxWorldObjects);
    for (int i = 1; i <= kMaxWorldLights; ++i) ASSERT_EQ(world->AddLight(light), i);
    EXPECT_EQ(world->AddLight(light), kRefused);
    EXPECT_EQ(world->LightCount(), kMaxWorldLights);
    World* empty = objects.Make<World>(kWorldType, "empty");
    EXPECT_EQ(empty->AddObject(nullptr), kRefused);
    EXPECT_EQ(empty->AddLight(nullptr), kRefused);
    EXPECT_EQ(empty->ObjectCount(), 0);
}

TEST_F(TinyWorld, ContourCameraRefinesOnlyAtEdges) {
    World* world = objects.Make<World>(kWorldType, "w");
    PointLight* light = objects.Make<PointLight>(kPointLightType, "l");
    light->SetPosition({0, 0, 0});
    world->AddLight(light);
    // An unlit floor seen up to its horizon: one flat colour below a straight edge.
    Plane* floor = objects.Make<Plane>(kPlaneType, "floor");
    floor->SetPosition(0, -1, 0);
    floor->SetMaterial(Colour(200, 150, 100));
    floor->SetFlags(kUnlit);
    world->AddObject(floor);

    // The same view traced in full and with 4 x 4 blocks refined at contours.
    auto trace = [&](Camera* c, int step) {
        c->SetPosition({0, 0, 0});
        c->SetTarget({0, 0.3f, 10});
        c->SetFieldOfView(40.0f);
        c->SetStep(step, step);
        c->SetPictureSize(41, 30);  // neither side a multiple of the step
        c->Setup();
        c->ClearPictures();
        world->Trace(c);
    };
    Camera* full = objects.Make<Camera>(kCameraType, "full");
    ContourCamera* contour = objects.Make<ContourCamera>(kContourCameraType, "contour");
    trace(full, 1);
    trace(contour, 4);
    EXPECT_GT(contour->RefinedBlocks(), 0);
    EXPECT_LT(contour->RefinedBlocks(), (11 * 8) / 2);
    // Interpolation inside the flat floor and refinement along its edge give
    // the full trace's picture exactly.
    for (int i = 0; i < 41 * 30; ++i) {
        ASSERT_EQ(contour->Photo()[i], full->Photo()[i]) << "pixel " << i % 41 << "," << i / 41;
    }
}

TEST_F(TinyWorld, BlobsTakeComponentsAndHitWhereTheFieldIsStrong) {
    Blob* blob = objects.Make<Blob>(kBlobType, "b");
    for (int i = 0; i < kMaxBlobComponents; ++i) EXPECT_TRUE(blob->AddComponent({0, 0, 10}, 1.0f, 0.05f));
    EXPECT_FALSE(blob->AddComponent({0, 0, 10}, 1.0f, 0.05f));
    EXPECT_EQ(blob->ComponentCount(), kMaxBlobComponents);

    Blob* one = objects.Make<Blob>(kBlobType, "one");
    one->AddComponent({0, 0, 10}, 1.0f, 0.25f);  // field 0.25 / d^2 passes 1 inside d = 0.5
    one->Prepare({0, 0, 0});
    IntersectionList hits;
    hits.Clear();
    one->IntersectCamera({0, 0, 1}, &hits, 0);
    uint16_t index = 0;
    float t = 0;
    ASSERT_TRUE(hits.Nearest(&index, &t));
    EXPECT_NEAR(t, 9.5f, 0.06f);
    hits.Clear();
    one->IntersectCamera(Normalise({0.07f, 0, 1}), &hits, 0);  // passes 0.7 from the centre
    EXPECT_TRUE(hits.Empty());
    EXPECT_TRUE(one->Occludes({0, 0, 0}, {0, 0, 1}, 20.0f));
    EXPECT_FALSE(one->Occludes({0, 0, 0}, {0, 0, 1}, 9.0f));
    HitInfo hit;
    one->FillHit({0, 0, 9.5f}, &hit);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5);
}

}  // namespace
