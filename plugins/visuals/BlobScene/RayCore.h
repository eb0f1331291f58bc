#pragma once
// The ray tracer: worlds of spheres, planes and blobs lit by point lights,
// plain and contour cameras that walk a picture, shading with ambient,
// diffuse and specular light, shadows, reflection and transmission, and the
// object factory that owns everything it makes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/visuals/BlobScene/RtMath.h"
#include "plugins/visuals/BlobScene/RtSupport.h"
#include "plugins/visuals/BlobScene/Texture.h"

namespace rt {

enum ObjectType : int {
    kSphereType = 1,
    kPlaneType = 2,
    kBlobType = 7,
    kCameraType = 400,
    kContourCameraType = 450,
    kWorldType = 500,
    kPointLightType = 600,
};

enum ObjectFlag : uint32_t {
    kReceivesShadows = 0x2,
    kCastsShadows = 0x4,
    kVisibleToRays = 0x8,
    kReflective = 0x10,
    kTransmits = 0x20,
    kUnlit = 0x2000,
};
constexpr uint32_t kNewObjectFlags = kReceivesShadows | kCastsShadows | kVisibleToRays;

enum WorldFlag : uint32_t {
    kWorldShadows = 0x4,
    kWorldReflections = 0x8,
    kWorldTransmission = 0x10,
};

constexpr uint16_t kRefused = 6969;  // AddObject / AddLight on a full world or with null
constexpr int kMaxWorldObjects = 800;
constexpr int kMaxWorldLights = 200;
constexpr int kShadowLists = 11;
constexpr int kMaxHits = 40;
constexpr int kMaxBlobComponents = 20;
constexpr int kNoHitId = 999;

// What the tracer shares: the log, the memory tracker and the noise tables.
struct RtContext {
    RtLog log;
    MemTracker memory{log};
    NoiseTables noise;
    int listsMade = 0;  // numbers the intersection lists in the log
};

// Anything the factory makes.
class RtNode {
public:
    RtNode(RtContext& context, int type, const char* name)
        : m_context(context), m_type(type), m_name(name ? name : "") {}
    virtual ~RtNode() = default;
    RtNode(const RtNode&) = delete;
    RtNode& operator=(const RtNode&) = delete;
    int Type() const { return m_type; }
    const std::string& Name() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }

protected:
    RtContext& m_context;

private:
    int m_type;
    std::string m_name;
};

// The colour and surface of an object (0..255 colours).
struct Material {
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    float alpha = 0.0f;
    float reflectivity = 0.0f;
    float transmission = 0.0f;
    float bend = 0.0f;  // transmission bend factor
    float spare = 0.0f;
    float specular = 0.0f;
    float specularExponent = 0.0f;
};

// The distances along one ray, nearest first; more than kMaxHits are dropped.
class IntersectionList {
public:
    void Clear() {
        m_count = 0;
        m_head = kEnd;
    }
    // False when the list is full and the hit was dropped.
    bool Insert(uint16_t object, float t);
    bool Empty() const { return m_count == 0; }
    int Count() const { return m_count; }
    // The nearest hit; false when there is none.
    bool Nearest(uint16_t* object, float* t) const;
    float Farthest() const;
    // The distances in order (for tests and walks).
    std::vector<float> Distances() const;

private:
    static constexpr int8_t kEnd = -1;
    struct Entry {
        uint16_t object;
        float t;
        int8_t next;
    };
    Entry m_entries[kMaxHits] = {};
    int m_count = 0;
    int8_t m_head = kEnd;
};

// Filled at a hit: the material (textured objects colour it) and the normal.
struct HitInfo {
    Material material;
    Vec3 normal;
};

class SceneObject : public RtNode {
public:
    using RtNode::RtNode;
    virtual void SetFlags(uint32_t flags) { m_flags |= flags; }
    virtual void ClearFlags(uint32_t flags) { m_flags &= ~flags; }
    // Per-trace values for rays that start at the eye.
    virtual void Prepare(Vec3 eye) = 0;
    virtual void FillHit(Vec3 p, HitInfo* hit) const = 0;
    // Positive distances of the camera ray along d (normalised) into list.
    virtual void IntersectCamera(Vec3 d, IntersectionList* list, uint16_t index) const = 0;
    virtual void IntersectSecondary(Vec3 origin, Vec3 d, IntersectionList* list, uint16_t index) const = 0;
    // Whether the object lies on the ray from p along d within dist.
    virtual bool Occludes(Vec3 p, Vec3 d, float dist) const = 0;
    virtual void SetPosition(float x, float y, float z) { m_position = {x, y, z}; }
    void SetPosition(Vec3 p) { SetPosition(p.x, p.y, p.z); }
    void SetMaterial(const Material& m) { m_material = m; }
    void SetTexture(const Texture* t) { m_texture = t; }

    uint32_t Flags() const { return m_flags; }
    bool Has(uint32_t flag) const { return (m_flags & flag) == flag; }
    Vec3 Position() const { return m_position; }
    const Material& GetMaterial() const { return m_material; }
    const Texture* GetTexture() const { return m_texture; }

protected:
    // The material at p, coloured by the texture when there is one.
    void Textured(Vec3 p, float period, float scale, HitInfo* hit) const;

    uint32_t m_flags = kNewObjectFlags;
    Vec3 m_position;
    Material m_material;
    const Texture* m_texture = nullptr;
};

class Sphere : public SceneObject {
public:
    Sphere(RtContext& c, const char* name);
    void SetRadius(float r) {
        m_radius = r;
        m_radius2 = r * r;
    }
    float Radius() const { return m_radius; }
    void Prepare(Vec3 eye) override;
    void FillHit(Vec3 p, HitInfo* hit) const override;
    void IntersectCamera(Vec3 d, IntersectionList* list, uint16_t index) const override;
    void IntersectSecondary(Vec3 origin, Vec3 d, IntersectionList* list, uint16_t index) const override;
    bool Occludes(Vec3 p, Vec3 d, float dist) const override;

private:
    float m_radius = 1.0f, m_radius2 = 1.0f;
    Vec3 m_eyeOffset;   // eye - centre
    float m_eyeK = 0.0f;  // |eye - centre|^2 - r^2
};

class Plane : public SceneObject {
public:
    Plane(RtContext& c, const char* name);
    void SetPosition(float x, float y, float z) override;
    void SetNormal(Vec3 n);
    Vec3 Normal() const { return m_normal; }
    void Prepare(Vec3 eye) override;
    void FillHit(Vec3 p, HitInfo* hit) const override;
    void IntersectCamera(Vec3 d, IntersectionList* list, uint16_t index) const override;
    void IntersectSecondary(Vec3 origin, Vec3 d, IntersectionList* list, uint16_t index) const override;
    // Planes cast no shadows.
    bool Occludes(Vec3, Vec3, float) const override { return false; }

private:
    Vec3 m_normal{0.0f, 1.0f, 0.0f};
    float m_d = 0.0f;    // N . P0
    float m_eyeE = 0.0f;  // d - N . eye
};

// A surface where the summed field of its component spheres exceeds their count.
class Blob : public SceneObject {
public:
    Blob(RtContext& c, const char* name) : SceneObject(c, kBlobType, name) {}
    // False when all kMaxBlobComponents are taken.
    bool AddComponent(Vec3 centre, float radius, float strength);
    int ComponentCount() const { return m_count; }
    float Field(Vec3 p) const;
    void Prepare(Vec3 eye) override { m_eye = eye; }
    void FillHit(Vec3 p, HitInfo* hit) const override;
    void IntersectCamera(Vec3 d, IntersectionList* list, uint16_t index) const override;
    void IntersectSecondary(Vec3 origin, Vec3 d, IntersectionList* list, uint16_t index) const override;
    bool Occludes(Vec3 p, Vec3 d, float dist) const override;

private:
    struct Component {
        Vec3 centre;
        float radius2;
        float strength;
    };
    // The first distance within [from, to] where the field passes the threshold; < 0 when none.
    float March(Vec3 origin, Vec3 d, float from, float to) const;
    // The span of the component spheres along the ray; false when none is hit.
    bool ComponentSpan(Vec3 origin, Vec3 d, float* nearest, float* farthest) const;

    Component m_components[kMaxBlobComponents] = {};
    int m_count = 0;
    Vec3 m_eye;
    mutable IntersectionList m_hits;
};

class PointLight : public RtNode {
public:
    PointLight(RtContext& c, const char* name) : RtNode(c, kPointLightType, name) {}
    // (V . N) / |V| when positive, V from p to the light.
    float Diffuse(Vec3 p, Vec3 n) const;
    // k ((V . R) / |V|)^x when V . R is positive.
    float Specular(Vec3 p, Vec3 r, float k, float x) const;
    void SetColour(uint8_t r, uint8_t g, uint8_t b) { m_colour = {r / 255.0f, g / 255.0f, b / 255.0f}; }
    void SetPosition(float x, float y, float z) { m_position = {x, y, z}; }
    void SetPosition(Vec3 p) { m_position = p; }
    Vec3 Position() const { return m_position; }
    Vec3 Colour() const { return m_colour; }

private:
    Vec3 m_position{2.0f, 2.0f, -2.0f};
    Vec3 m_colour{1.0f, 1.0f, 1.0f};
};

// Walks a picture and makes a ray per sampled pixel; holds the picture
// (0xRRGGBB) and the identifier of what each ray hit.
class Camera : public RtNode {
public:
    Camera(RtContext& c, const char* name, int type = kCameraType);
    ~Camera() override;

    void SetPosition(Vec3 p) { m_position = p; }
    void SetTarget(Vec3 t) { m_target = t; }
    void SetUp(Vec3 u) { m_up = u; }
    void SetDistance(float d) { m_distance = d; }
    void SetFieldOfView(float degrees);
    // False when the pictures cannot be allocated (the camera then has none).
    bool SetPictureSize(int width, int height);
    void SetStep(int x, int y);
    // The corner directions and steps for the current position and size.
    void Setup();
    void ClearPictures();

    // The walk over the pixels to trace.
    virtual void Begin();
    virtual void Next();
    bool Done() const { return m_done; }
    int Column() const { return m_column; }
    int Row() const { return m_row; }
    // The (not normalised) direction of the current pixel.
    Vec3 Direction() const { return DirectionAt(m_column, m_row); }
    Vec3 DirectionAt(int x, int y) const { return m_start + m_columnStep * float(x) + m_rowStep * float(y); }
    void Store(uint32_t colour, int id);

    Vec3 Position() const { return m_position; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const uint32_t* Photo() const { return m_photo; }
    const int32_t* Ids() const { return m_ids; }
    uint32_t* Photo() { return m_photo; }

protected:
    Vec3 m_position{0.0f, 0.0f, -30.0f};
    Vec3 m_target;
    Vec3 m_up{0.0f, 1.0f, 0.0f};
    float m_distance = 256.0f;
    float m_fov = 1.5707964f;
    int m_width = 0, m_height = 0;
    int m_stepX = 1, m_stepY = 1;
    Vec3 m_start, m_columnStep, m_rowStep;
    int m_column = 0, m_row = 0;
    bool m_done = true;
    uint32_t* m_photo = nullptr;  // tracked blocks
    int32_t* m_ids = nullptr;

private:
    void FreePictures();
};

// Traces a grid of step x step pixels, fills each block by interpolating
// its corners, then traces every pixel of the blocks whose corner
// identifiers differ (object and shadow edges). The grid also holds the
// last column and row, so the corners of the last blocks lie in the picture.
class ContourCamera : public Camera {
public:
    ContourCamera(RtContext& c, const char* name);
    void Begin() override;
    void Next() override;
    // The blocks refined by the last walk.
    int RefinedBlocks() const { return m_refined; }

private:
    enum class Pass { kGrid, kRefine };
    int GridNext(int v, int step, int size) const;
    void Interpolate();
    bool BlockNeedsRefining(int bx, int by) const;
    // Moves to the next block that needs refining at or after (bx, by); false when none.
    bool SeekBlock(int bx, int by);
    int BlockEndX() const;
    int BlockEndY() const;

    Pass m_pass = Pass::kGrid;
    int m_blockX = 0, m_blockY = 0;
    int m_refined = 0;
};

class World : public RtNode {
public:
    World(RtContext& c, const char* name);
    ~World() override;
    // The new object count, or kRefused for null or a full world.
    uint16_t AddObject(SceneObject* object);
    uint16_t AddLight(PointLight* light);
    void SetFlags(uint32_t flags) { m_flags |= flags; }
    void ClearFlags(uint32_t flags) { m_flags &= ~flags; }
    uint32_t Flags() const { return m_flags; }
    void SetDepth(int depth) { m_depth = depth; }
    int Depth() const { return m_depth; }
    int ObjectCount() const { return m_objectCount; }
    int LightCount() const { return m_lightCount; }
    Vec3 Ambient() const { return m_ambient; }

    // Traces the world through the camera into its pictures.
    void Trace(Camera* camera);
    // One ray from the eye (the objects prepared for it): its pixel and identifier.
    uint32_t TraceRay(Vec3 eye, Vec3 d, int* id);

private:
    struct Rgb {
        float r = 0.0f, g = 0.0f, b = 0.0f;
    };
    void Prepare(Vec3 eye);
    Rgb Shade(uint16_t index, Vec3 origin, float t, Vec3 d, int depth, bool* lastBlocked);
    Rgb Secondary(uint16_t from, Vec3 p, Vec3 d, Vec3 n, float bend, int depth);
    bool Shadowed(uint16_t index, Vec3 p, Vec3 toLight, float dist);

    uint16_t m_objectCount = 0, m_lightCount = 0;
    SceneObject** m_objects = nullptr;  // tracked blocks
    PointLight** m_lights = nullptr;
    uint16_t* m_shadowLists[kShadowLists] = {};
    IntersectionList m_cameraHits, m_secondaryHits;
    int m_shadowIndex = 0;
    Vec3 m_ambient{0.3f, 0.3f, 0.3f};
    uint32_t m_flags = 0;
    int m_depth = 1;
};

// Makes and owns the tracer's objects ("Mem Gestor of Objects").
class ObjectFactory {
public:
    explicit ObjectFactory(RtContext& context);
    ~ObjectFactory() { ReleaseAll(); }
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // The new object of that type code, null for an unknown code or no memory.
    RtNode* Create(int type, const char* name);
    template <class T>
    T* Make(int type, const char* name) {
        return dynamic_cast<T*>(Create(type, name));
    }
    void ReleaseAll();
    size_t Count() const { return m_objects.size(); }

private:
    RtContext& m_context;
    std::vector<std::unique_ptr<RtNode>> m_objects;
};

}  // namespace rt
