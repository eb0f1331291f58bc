/*
 * Ray-traces a world of spheres, planes and blobs into a camera's colour and id buffers.
 * World::Trace steps the camera over its pixels; the hits of a ray go into a list sorted by
 * distance, the nearest is shaded, and Shade and Secondary call each other until the depth runs
 * out. World::Prepare must run before the camera rays, because spheres and planes cache terms that
 * depend on the eye. The hit and shadow lists are members of World and are overwritten from ray to
 * ray, so one world can trace only one image at a time.
 */
#include "plugins/visuals/BlobScene/RayCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace rt {

namespace {

// Each scale is the reciprocal of its period (12 and 1/12, 5 and 0.2), so the two of a pair have
// to change together.
constexpr float kSpherePeriod = 12.0f;
constexpr float kSphereScale = 1.0f / 12.0f;
constexpr float kPlanePeriod = 5.0f;
constexpr float kPlaneScale = 0.2f;
constexpr float kBlobStep = 0.05f;
constexpr float kReflectBend = -2.0f;
constexpr float kPi = 3.14159265358979f;

}  // namespace

// Keeps the hits as a linked list threaded through a fixed array: entries stay in the slot where
// they arrived and only the links are ordered. The walk passes entries with an equal t, so of two
// hits at the same distance the one inserted first stays nearest. A full list refuses the hit and
// stays unchanged.
bool IntersectionList::Insert(uint16_t object, float t) {
    if (m_count >= kMaxHits) return false;
    const int8_t slot = int8_t(m_count++);
    m_entries[slot] = {object, t, kEnd};
    int8_t* link = &m_head;
    while (*link != kEnd && m_entries[*link].t <= t) link = &m_entries[*link].next;
    m_entries[slot].next = *link;
    *link = slot;
    return true;
}

bool IntersectionList::Nearest(uint16_t* object, float* t) const {
    if (m_head == kEnd) return false;
    *object = m_entries[m_head].object;
    *t = m_entries[m_head].t;
    return true;
}

// The links run in ascending t, so the last entry visited is the farthest; an empty list gives 0.
float IntersectionList::Farthest() const {
    float far = 0.0f;
    for (int8_t i = m_head; i != kEnd; i = m_entries[i].next) far = m_entries[i].t;
    return far;
}

std::vector<float> IntersectionList::Distances() const {
    std::vector<float> out;
    for (int8_t i = m_head; i != kEnd; i = m_entries[i].next) out.push_back(m_entries[i].t);
    return out;
}

// Starts from the object's own material and lets a texture replace only its colour, alpha and
// transmission. The texture's alpha sets the transmission too, which Shade uses as the blend
// factor for what lies behind the object.
void SceneObject::Textured(Vec3 p, float period, float scale, HitInfo* hit) const {
    hit->material = m_material;
    if (!m_texture) return;
    const TexColour c = EvaluateTexture(*m_texture, m_context.noise, p, period, scale);
    hit->material.red = c.red;
    hit->material.green = c.green;
    hit->material.blue = c.blue;
    hit->material.alpha = c.alpha;
    hit->material.transmission = c.alpha;
}

Sphere::Sphere(RtContext& c, const char* name) : SceneObject(c, kSphereType, name) {
    m_context.log.Print("New Sphere [%s] Created\n", Name().c_str());
}

// Caches the eye's offset from the centre and its squared length less the squared radius, the
// terms of the quadratic that are the same for all camera rays. They go stale when the sphere or
// the eye moves, until the next Prepare.
void Sphere::Prepare(Vec3 eye) {
    m_eyeOffset = eye - m_position;
    m_eyeK = Dot(m_eyeOffset, m_eyeOffset) - m_radius2;
}

void Sphere::FillHit(Vec3 p, HitInfo* hit) const {
    Textured(p, kSpherePeriod, kSphereScale, hit);
    hit->normal = Normalise(p - m_position);
}

namespace {

// The positive roots -b +- sqrt(disc) of a ray against a sphere.
void InsertRoots(float b, float disc, IntersectionList* list, uint16_t index) {
    // The direction must have length 1, since the quadratic's leading coefficient is left out. For
    // an origin 5 in front of the centre of a sphere of radius 1, b is -5 and disc is 25 - 24 = 1,
    // which gives the roots 6 and 4. A ray that only touches the sphere (disc 0) counts as a miss,
    // and from inside only the exit is positive.
    if (disc <= 0.0f) return;
    const float s = std::sqrt(disc);
    if (s - b > 0.0f) list->Insert(index, s - b);
    if (-b - s > 0.0f) list->Insert(index, -b - s);
}

}  // namespace

void Sphere::IntersectCamera(Vec3 d, IntersectionList* list, uint16_t index) const {
    const float b = Dot(d, m_eyeOffset);
    InsertRoots(b, b * b - m_eyeK, list, index);
}

void Sphere::IntersectSecondary(Vec3 origin, Vec3 d, IntersectionList* list, uint16_t index) const {
    const Vec3 oc = origin - m_position;
    const float e = Dot(d, oc);
    InsertRoots(e, e * e - Dot(oc, oc) + m_radius2, list, index);
}

// Looks at the far root only: the sphere blocks when the ray leaves it before reaching dist. A
// light inside the sphere is therefore not blocked by it.
bool Sphere::Occludes(Vec3 p, Vec3 d, float dist) const {
    const Vec3 pc = p - m_position;
    const float g = Dot(d, pc);
    const float disc = g * g - Dot(pc, pc) + m_radius2;
    if (disc <= 0.0f) return false;
    const float t = std::sqrt(disc) - g;
    return t > 0.0f && t < dist;
}

Plane::Plane(RtContext& c, const char* name) : SceneObject(c, kPlaneType, name) {
    SetPosition(0.0f, -2.0f, 0.0f);
    m_context.log.Print("New Plane [%s] Created\n", Name().c_str());
}

// m_d is the plane's constant dot(normal, position). It depends on both, so each of the two
// setters computes it again.
void Plane::SetPosition(float x, float y, float z) {
    SceneObject::SetPosition(x, y, z);
    m_d = Dot(m_normal, m_position);
}

void Plane::SetNormal(Vec3 n) {
    m_normal = Normalise(n);
    m_d = Dot(m_normal, m_position);
}

void Plane::Prepare(Vec3 eye) { m_eyeE = m_d - Dot(m_normal, eye); }

void Plane::FillHit(Vec3 p, HitInfo* hit) const {
    Textured(p, kPlanePeriod, kPlaneScale, hit);
    hit->normal = m_normal;
}

// Solves dot(normal, eye + d * t) = m_d for t. With normal (0, 1, 0), m_d = -2 and an eye at
// height 1, m_eyeE is -3; a ray straight down has b = -1 and hits at t = 3. A ray parallel to the
// plane has b = 0 and is dropped before the division.
void Plane::IntersectCamera(Vec3 d, IntersectionList* list, uint16_t index) const {
    const float b = Dot(d, m_normal);
    if (b == 0.0f) return;
    const float t = m_eyeE / b;
    if (t > 0.0f) list->Insert(index, t);
}

void Plane::IntersectSecondary(Vec3 origin, Vec3 d, IntersectionList* list, uint16_t index) const {
    const float b = Dot(d, m_normal);
    if (b == 0.0f) return;
    const float t = (m_d - Dot(m_normal, origin)) / b;
    if (t > 0.0f) list->Insert(index, t);
}

// The radius serves only to bound the search along a ray; the shape itself comes from the
// strength, through Field.
bool Blob::AddComponent(Vec3 centre, float radius, float strength) {
    if (m_count >= kMaxBlobComponents) return false;
    m_components[m_count++] = {centre, radius * radius, strength};
    return true;
}

float Blob::Field(Vec3 p) const {
    float field = 0.0f;
    for (int i = 0; i < m_count; ++i) {
        const Vec3 v = p - m_components[i].centre;
        const float d2 = Dot(v, v);
        // Exactly on a centre the quotient would divide by zero, so a huge finite value stands in
        // for it and the point counts as inside for a positive strength.
        field += d2 > 0.0f ? m_components[i].strength / d2 : m_components[i].strength * 1e30f;
    }
    return field;
}

// Gives the stretch of the ray worth marching: from the nearest to the farthest positive crossing
// of the component spheres. m_hits is scratch space that is cleared here on each call, so two
// threads must not query the same blob at once.
bool Blob::ComponentSpan(Vec3 origin, Vec3 d, float* nearest, float* farthest) const {
    m_hits.Clear();
    for (int i = 0; i < m_count; ++i) {
        const Vec3 oc = origin - m_components[i].centre;
        const float e = Dot(d, oc);
        InsertRoots(e, e * e - Dot(oc, oc) + m_components[i].radius2, &m_hits, uint16_t(i));
    }
    uint16_t first = 0;
    if (!m_hits.Nearest(&first, nearest)) return false;
    *farthest = m_hits.Farthest();
    return true;
}

float Blob::March(Vec3 origin, Vec3 d, float from, float to) const {
    // A point is inside when the field exceeds the number of components, that is, when they
    // contribute more than 1 each on average. A single component of strength 4 is thus solid out
    // to a distance of 2, where 4 / 2² = 1.
    const float threshold = float(m_count);
    // Returns the first sample found inside, which can lie up to one step behind the true surface;
    // a part thinner than the step may be passed over. The cost grows with the length of the span.
    for (float t = from; t <= to; t += kBlobStep) {
        if (Field(origin + d * t) > threshold) return t;
    }
    return -1.0f;
}

void Blob::IntersectCamera(Vec3 d, IntersectionList* list, uint16_t index) const {
    IntersectSecondary(m_eye, d, list, index);
}

void Blob::IntersectSecondary(Vec3 origin, Vec3 d, IntersectionList* list, uint16_t index) const {
    float from = 0.0f, to = 0.0f;
    if (!ComponentSpan(origin, d, &from, &to)) return;
    const float t = March(origin, d, from, to);
    if (t > 0.0f) list->Insert(index, t);
}

bool Blob::Occludes(Vec3 p, Vec3 d, float dist) const {
    float from = 0.0f, to = 0.0f;
    if (!ComponentSpan(p, d, &from, &to)) return false;
    // Cutting the march at dist saves samples beyond the light. If the span begins beyond it, the
    // loop in March does not run and the -1 it returns means no shadow.
    const float t = March(p, d, from, std::min(to, dist));
    return t > 0.0f && t < dist;
}

// The normal is the sum of the unit directions away from the centres, each weighted by its
// component's field at p, so the closer or stronger components dominate and the direction changes
// smoothly between them.
void Blob::FillHit(Vec3 p, HitInfo* hit) const {
    Textured(p, kSpherePeriod, kSphereScale, hit);
    Vec3 n;
    for (int i = 0; i < m_count; ++i) {
        const Vec3 v = p - m_components[i].centre;
        const float d2 = Dot(v, v);
        const float weight = d2 > 0.0f ? m_components[i].strength / d2 : 0.0f;
        n = n + Normalise(v) * weight;
    }
    hit->normal = Normalise(n);
}

// The cosine between the normal, which must have length 1, and the direction to the light. A
// positive vn also implies that v is not zero, so the division cannot be by 0.
float PointLight::Diffuse(Vec3 p, Vec3 n) const {
    const Vec3 v = m_position - p;
    const float vn = Dot(v, n);
    return vn > 0.0f ? vn / Length(v) : 0.0f;
}

float PointLight::Specular(Vec3 p, Vec3 r, float k, float x) const {
    const Vec3 v = m_position - p;
    const float vr = Dot(v, r);
    return vr > 0.0f ? k * std::pow(vr / Length(v), x) : 0.0f;
}

Camera::Camera(RtContext& c, const char* name, int type) : RtNode(c, type, name) {
    m_context.log.Print("New Camera [%s] Created\n", Name().c_str());
    SetPictureSize(320, 200);
}

Camera::~Camera() { FreePictures(); }

void Camera::FreePictures() {
    if (m_photo) m_context.memory.Free(m_photo);
    if (m_ids) m_context.memory.Free(m_ids);
    m_photo = nullptr;
    m_ids = nullptr;
}

void Camera::SetFieldOfView(float degrees) { m_fov = degrees * kPi / 180.0f; }

// Frees the old buffers and sets the size to 0 x 0 before it tries to allocate. After a failure
// the camera is therefore empty but consistent: Begin reports it done at once, and Store refuses
// every pixel.
bool Camera::SetPictureSize(int width, int height) {
    FreePictures();
    m_width = m_height = 0;
    if (width <= 0 || height <= 0) return false;
    const size_t count = size_t(width) * size_t(height);
    m_photo = m_context.memory.AllocArray<uint32_t>(count, "Camera Photo");
    m_ids = m_context.memory.AllocArray<int32_t>(count, "Camera IDPhoto");
    if (!m_photo || !m_ids) {
        FreePictures();
        return false;
    }
    m_width = width;
    m_height = height;
    m_context.log.Print("Photo Size: %dx%d[%dx%d]\n", width, height, m_stepX, m_stepY);
    return true;
}

// Steps below 1 are raised to 1, because Next would never reach the end of a row with a step of 0.
void Camera::SetStep(int x, int y) {
    m_stepX = std::max(1, x);
    m_stepY = std::max(1, y);
}

// Derives the ray of the first pixel and the change per column and row from three corners of the
// view. It uses the picture size and the field of view, and neither of their setters calls it, so
// run it again after changing them.
void Camera::Setup() {
    if (m_width <= 0 || m_height <= 0) return;
    Vec3 f = Normalise(m_target - m_position);
    const Vec3 r = Normalise(Cross(f, m_up));
    Vec3 u = Cross(r, f);
    f = f * m_distance;
    // The field of view is measured across the width; the height follows the picture's shape, so
    // 320 x 200 scales the up vector by 0.625.
    u = u * (float(m_height) / float(m_width));
    const float h = std::tan(m_fov / 2.0f) * m_distance;
    // Both f and h carry m_distance, so a positive distance cancels out in the normalisation. The
    // steps then run in straight lines between unit corners, which leaves the rays in between
    // shorter than 1; Trace normalises them.
    const Vec3 c0 = Normalise(f + (r + u) * h);
    const Vec3 c1 = Normalise(f + (u - r) * h);
    const Vec3 c2 = Normalise(f + (r - u) * h);
    m_columnStep = (c1 - c0) * (1.0f / float(m_width));
    m_rowStep = (c2 - c0) * (1.0f / float(m_height));
    m_start = c0;
}

void Camera::ClearPictures() {
    const size_t count = size_t(m_width) * size_t(m_height);
    if (m_photo) std::memset(m_photo, 0, count * sizeof(uint32_t));
    if (m_ids) std::fill_n(m_ids, count, kNoHitId);
}

void Camera::Begin() {
    m_column = 0;
    m_row = 0;
    m_done = m_width <= 0 || m_height <= 0;
}

void Camera::Next() {
    if (m_done) return;
    m_column += m_stepX;
    if (m_column < m_width) return;
    m_column = 0;
    m_row += m_stepY;
    if (m_row >= m_height) m_done = true;
}

void Camera::Store(uint32_t colour, int id) {
    if (m_column < 0 || m_row < 0 || m_column >= m_width || m_row >= m_height) return;
    const size_t at = size_t(m_row) * size_t(m_width) + size_t(m_column);
    m_photo[at] = colour;
    m_ids[at] = id;
}

ContourCamera::ContourCamera(RtContext& c, const char* name) : Camera(c, "BASE", kContourCameraType) {
    SetName(name);
    m_context.log.Print("New Camera Contour[%s] Created\n", Name().c_str());
}

// For size 320 and step 8 the samples end with 304, 312, 319 and then 320, which tells the caller
// that the line is finished. Interpolate relies on that extra sample, since it clamps the far
// corners of its blocks to the last column and row.
int ContourCamera::GridNext(int v, int step, int size) const {
    if (v >= size - 1) return size;       // past the last sample
    return std::min(v + step, size - 1);  // the last column or row is always sampled
}

void ContourCamera::Begin() {
    Camera::Begin();
    m_pass = Pass::kGrid;
    m_refined = 0;
}

void ContourCamera::Next() {
    if (m_done) return;
    if (m_pass == Pass::kGrid) {
        m_column = GridNext(m_column, m_stepX, m_width);
        if (m_column < m_width) return;
        m_column = 0;
        m_row = GridNext(m_row, m_stepY, m_height);
        if (m_row < m_height) return;
        // Interpolation has to come before refinement: it writes over everything but the block
        // corners and would wipe out refined pixels.
        Interpolate();
        m_pass = Pass::kRefine;
        if (!SeekBlock(0, 0)) m_done = true;
        return;
    }
    // Within a block being refined, then on to the next such block.
    if (++m_column < BlockEndX()) return;
    m_column = m_blockX;
    if (++m_row < BlockEndY()) return;
    // When this runs past the last row, SeekBlock finds nothing and the picture is done.
    int bx = m_blockX + m_stepX, by = m_blockY;
    if (bx >= m_width) {
        bx = 0;
        by += m_stepY;
    }
    if (!SeekBlock(bx, by)) m_done = true;
}

int ContourCamera::BlockEndX() const { return std::min(m_blockX + m_stepX, m_width); }
int ContourCamera::BlockEndY() const { return std::min(m_blockY + m_stepY, m_height); }

// Compares four times the first corner's id with the sum of all four. Ids 3, 3, 3, 3 give 12 on
// both sides and the block keeps its interpolated pixels; 3, 3, 3, 7 give 12 against 16 and it is
// traced in full. Because TraceRay puts shadow into the id, the edge of a shadow can trigger this
// as well as the edge of an object. The sums are in 64 bits so that they cannot overflow.
bool ContourCamera::BlockNeedsRefining(int bx, int by) const {
    const int cx = std::min(bx + m_stepX, m_width - 1), cy = std::min(by + m_stepY, m_height - 1);
    const int32_t* ids = m_ids;
    const size_t w = size_t(m_width);
    const int64_t a = ids[size_t(by) * w + size_t(bx)], b = ids[size_t(by) * w + size_t(cx)];
    const int64_t c = ids[size_t(cy) * w + size_t(bx)], d = ids[size_t(cy) * w + size_t(cx)];
    return 4 * a != a + b + c + d;
}

bool ContourCamera::SeekBlock(int bx, int by) {
    if (m_stepX == 1 && m_stepY == 1) return false;  // every pixel was traced
    // The search starts at bx in the first row of blocks only; bx goes back to 0 for each row
    // after it.
    for (; by < m_height; by += m_stepY, bx = 0) {
        for (; bx < m_width; bx += m_stepX) {
            if (!BlockNeedsRefining(bx, by)) continue;
            m_blockX = m_column = bx;
            m_blockY = m_row = by;
            ++m_refined;
            return true;
        }
    }
    return false;
}

void ContourCamera::Interpolate() {
    if (m_stepX == 1 && m_stepY == 1) return;
    const size_t w = size_t(m_width);
    for (int by = 0; by < m_height; by += m_stepY) {
        const int cy = std::min(by + m_stepY, m_height - 1);
        const int ey = std::min(by + m_stepY, m_height);
        for (int bx = 0; bx < m_width; bx += m_stepX) {
            const int cx = std::min(bx + m_stepX, m_width - 1);
            const int ex = std::min(bx + m_stepX, m_width);
            const uint32_t p00 = m_photo[size_t(by) * w + size_t(bx)], p10 = m_photo[size_t(by) * w + size_t(cx)];
            const uint32_t p01 = m_photo[size_t(cy) * w + size_t(bx)], p11 = m_photo[size_t(cy) * w + size_t(cx)];
            // The filled pixels take the id of the top left corner.
            const int32_t id = m_ids[size_t(by) * w + size_t(bx)];
            for (int y = by; y < ey; ++y) {
                // Weights run from 0 to 256. In a block that starts on the last row or column both
                // corners coincide, and the test keeps the division from being by 0.
                const int32_t wy = cy > by ? (y - by) * 256 / (cy - by) : 0;
                for (int x = bx; x < ex; ++x) {
                    const size_t at = size_t(y) * w + size_t(x);
                    // The corners themselves keep what they traced.
                    if ((x == bx || x == cx) && (y == by || y == cy)) continue;
                    const int32_t wx = cx > bx ? (x - bx) * 256 / (cx - bx) : 0;
                    uint32_t out = 0;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const int32_t c00 = int32_t(p00 >> shift & 0xFF), c10 = int32_t(p10 >> shift & 0xFF);
                        const int32_t c01 = int32_t(p01 >> shift & 0xFF), c11 = int32_t(p11 >> shift & 0xFF);
                        const int32_t top = c00 * (256 - wx) + c10 * wx;
                        const int32_t bottom = c01 * (256 - wx) + c11 * wx;
                        // The two weights together scale by 65,536, which the shift removes.
                        // Halfway between 0 and 255 along the top edge, top is 255 * 128 = 32,640,
                        // and 32,640 * 256 >> 16 gives 127. The largest sum, 255 * 65,536, still
                        // fits in 32 bits.
                        const int32_t v = std::clamp((top * (256 - wy) + bottom * wy) >> 16, 0, 255);
                        out |= uint32_t(v) << shift;
                    }
                    m_photo[at] = out;
                    m_ids[at] = id;
                }
            }
        }
    }
}

World::World(RtContext& c, const char* name) : RtNode(c, kWorldType, name) {
    m_context.log.Print("New Camera [%s] Created\n", Name().c_str());
    m_objects = m_context.memory.AllocArray<SceneObject*>(kMaxWorldObjects, "OBJECTS_LIST");
    m_lights = m_context.memory.AllocArray<PointLight*>(kMaxWorldLights, "LIGHTS_LIST");
    for (uint16_t*& list : m_shadowLists) list = m_context.memory.AllocArray<uint16_t>(kMaxWorldObjects, "SHADOW_LIST");
    for (int i = 0; i < 2; ++i) m_context.log.Print("Creating Intersection list #%d\n", m_context.listsMade++);
}

// Frees only the arrays. The objects and lights in them belong to someone else and must stay alive
// as long as the world is traced.
World::~World() {
    if (m_objects) m_context.memory.Free(m_objects);
    if (m_lights) m_context.memory.Free(m_lights);
    for (uint16_t* list : m_shadowLists)
        if (list) m_context.memory.Free(list);
}

// Returns the new number of objects, so the first one gives 1 although its index, the one logged
// and used in the ids, is 0. Objects are refused when a shadow list is missing, because Prepare
// and Shadowed index those lists without checking them.
uint16_t World::AddObject(SceneObject* object) {
    if (!object) {
        m_context.log.Error("Can't add Null object");
        return kRefused;
    }
    bool listsMissing = !m_objects;
    for (uint16_t* list : m_shadowLists) listsMissing = listsMissing || !list;
    if (m_objectCount >= kMaxWorldObjects || listsMissing) {
        m_context.log.Error("Can't add object [%p]: low capacity", static_cast<void*>(object));
        return kRefused;
    }
    m_objects[m_objectCount] = object;
    m_context.log.Print("Adding Object [%p] width ID[%3d]\n", static_cast<void*>(object), int(m_objectCount));
    return ++m_objectCount;
}

uint16_t World::AddLight(PointLight* light) {
    if (!light) {
        m_context.log.Error("Can't add Null light");
        return kRefused;
    }
    if (m_lightCount >= kMaxWorldLights || !m_lights) {
        m_context.log.Error("Can't add light [%p]: low capacity", static_cast<void*>(light));
        return kRefused;
    }
    m_lights[m_lightCount] = light;
    m_context.log.Print("Adding light [%p] width ID[%3d]\n", static_cast<void*>(light), int(m_lightCount));
    return ++m_lightCount;
}

// Refills the shadow lists with 0, 1, 2 and so on. Without this, an object added since the last
// trace would be absent from them and cast no shadow.
void World::Prepare(Vec3 eye) {
    for (int i = 0; i < m_objectCount; ++i) m_objects[i]->Prepare(eye);
    for (uint16_t* list : m_shadowLists)
        for (int i = 0; i < m_objectCount; ++i) list[i] = uint16_t(i);
}

void World::Trace(Camera* camera) {
    if (!camera || !camera->Photo()) return;
    const Vec3 eye = camera->Position();
    camera->Begin();
    Prepare(eye);
    for (; !camera->Done(); camera->Next()) {
        int id = kNoHitId;
        const uint32_t colour = TraceRay(eye, Normalise(camera->Direction()), &id);
        // The result must be stored before Next runs, since the contour camera reads the stored
        // colours and ids when its grid pass ends.
        camera->Store(colour, id);
    }
}

uint32_t World::TraceRay(Vec3 eye, Vec3 d, int* id) {
    m_cameraHits.Clear();
    // Starting from 0 for each pixel pairs the nth shadow test with the same list as in the pixel
    // before, where the same blocker is likely to come up again.
    m_shadowIndex = 0;
    for (int i = 0; i < m_objectCount; ++i) {
        if (m_objects[i]->Has(kVisibleToRays)) m_objects[i]->IntersectCamera(d, &m_cameraHits, uint16_t(i));
    }
    uint16_t index = 0;
    float t = 0.0f;
    if (!m_cameraHits.Nearest(&index, &t)) {
        *id = kNoHitId;
        return 0;
    }
    bool blocked = false;
    const Rgb c = Shade(index, eye, t, d, m_depth, &blocked);
    *id = int(index) + (blocked ? m_objectCount : 0);
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

bool World::Shadowed(uint16_t index, Vec3 p, Vec3 toLight, float dist) {
    // Tests beyond the number of lists share the last one. The lists affect only the order in
    // which objects are tried, so sharing changes the speed but not the answer.
    uint16_t* list = m_shadowLists[std::min(m_shadowIndex, kShadowLists - 1)];
    ++m_shadowIndex;
    for (int k = 0; k < m_objectCount; ++k) {
        const uint16_t o = list[k];
        // An object is never tested against itself, which also keeps rounding at the surface from
        // shadowing it.
        if (o == index || !m_objects[o]->Has(kCastsShadows)) continue;
        if (!m_objects[o]->Occludes(p, toLight, dist)) continue;
        std::swap(list[k], list[0]);  // the last blocker is tried first next time
        return true;
    }
    return false;
}

// Adds up the lights at the hit, then blends in what is seen through the object and adds what it
// mirrors. Material colours are on a scale of 0 to 255, while light and highlights are factors
// from 0 to 1.
World::Rgb World::Shade(uint16_t index, Vec3 origin, float t, Vec3 d, int depth, bool* lastBlocked) {
    const SceneObject* object = m_objects[index];
    const Vec3 p = origin + d * t;
    HitInfo hit;
    object->FillHit(p, &hit);
    const Material& m = hit.material;
    const Vec3 n = hit.normal;

    Rgb light{m_ambient.x, m_ambient.y, m_ambient.z};
    Rgb spec;
    for (int i = 0; i < m_lightCount; ++i) {
        const PointLight* l = m_lights[i];
        Vec3 v = l->Position() - p;
        const float dist = Length(v);
        v = Normalise(v);
        bool blocked = false;
        if ((m_flags & kWorldShadows) && object->Has(kReceivesShadows)) blocked = Shadowed(index, p, v, dist);
        // Each light overwrites this, so the caller is left with the result for the last one.
        if (lastBlocked) *lastBlocked = blocked;
        if (blocked) continue;
        const Vec3 colour = l->Colour();
        const float c = l->Diffuse(p, n);
        if (object->Has(kUnlit)) {
            light = {1.0f, 1.0f, 1.0f};
        } else {
            // Diffuse light fills only the room above the ambient level: with ambient 0.2, one
            // white light shining head-on adds 0.8 and gives exactly 1.
            light.r += c * colour.x * (1.0f - m_ambient.x);
            light.g += c * colour.y * (1.0f - m_ambient.y);
            light.b += c * colour.z * (1.0f - m_ambient.z);
        }
        if (m.specular > 0.0f && c > 0.0f) {
            const Vec3 r = d - n * (2.0f * Dot(n, d));
            const float s = l->Specular(p, r, m.specular, m.specularExponent);
            spec.r += s * colour.x;
            spec.g += s * colour.y;
            spec.b += s * colour.z;
        }
    }
    light = {std::min(light.r, 1.0f), std::min(light.g, 1.0f), std::min(light.b, 1.0f)};
    spec = {std::min(spec.r, 1.0f), std::min(spec.g, 1.0f), std::min(spec.b, 1.0f)};
    Rgb local{light.r * m.red, light.g * m.green, light.b * m.blue};

    if (object->Has(kTransmits) && (m_flags & kWorldTransmission)) {
        const Rgb through = Secondary(index, p, d, n, m.bend, depth);
        // Transmission is a blend: at 0.25, a local 200 and a 100 from behind give 175.
        local.r += (through.r - local.r) * m.transmission;
        local.g += (through.g - local.g) * m.transmission;
        local.b += (through.b - local.b) * m.transmission;
    }
    Rgb reflected;
    if (object->Has(kReflective) && (m_flags & kWorldReflections)) {
        const Rgb mirror = Secondary(index, p, d, n, kReflectBend, depth);
        reflected = {std::trunc(mirror.r * m.reflectivity), std::trunc(mirror.g * m.reflectivity),
                     std::trunc(mirror.b * m.reflectivity)};
    }
    auto channel = [&](float local, float specular, float mirror) {
        const float v = m.specular > 0.0f ? std::round(local + 255.0f * specular + mirror) : std::trunc(mirror + local);
        return v >= 0.0f ? std::min(v, 255.0f) : 0.0f;  // also for a degenerate ray's NaN
    };
    return {channel(local.r, spec.r, reflected.r), channel(local.g, spec.g, reflected.g),
            channel(local.b, spec.b, reflected.b)};
}

// Follows one ray onward from a surface. The bend sets its direction: 0 goes straight on, and -2
// mirrors, so that d = (0.6, -0.8, 0) on a normal of (0, 1, 0) becomes (0.6, 0.8, 0). A miss or an
// exhausted depth gives black.
World::Rgb World::Secondary(uint16_t from, Vec3 p, Vec3 d, Vec3 n, float bend, int depth) {
    if (depth <= 0) return {};
    const Vec3 dir = Normalise(d + n * (bend * Dot(n, d)));
    m_secondaryHits.Clear();
    for (int i = 0; i < m_objectCount; ++i) {
        // Leaving out the starting object keeps the ray from hitting its own surface again at a
        // distance near 0.
        if (i == from || !m_objects[i]->Has(kVisibleToRays)) continue;
        m_objects[i]->IntersectSecondary(p, dir, &m_secondaryHits, uint16_t(i));
    }
    uint16_t index = 0;
    float t = 0.0f;
    // The nearest hit is copied into locals first, because Shade may come back here and clear the
    // shared list.
    if (!m_secondaryHits.Nearest(&index, &t)) return {};
    return Shade(index, p, t, dir, depth - 1, nullptr);
}

ObjectFactory::ObjectFactory(RtContext& context) : m_context(context) {
    m_context.log.Print("List [%s] Created\n", "Mem Gestor of Objects");
}

// The factory owns what it creates, and the pointer returned is only borrowed. An unknown type or
// a failed allocation gives null.
RtNode* ObjectFactory::Create(int type, const char* name) {
    std::unique_ptr<RtNode> node;
    switch (type) {
    case kSphereType: node.reset(new (std::nothrow) Sphere(m_context, name)); break;
    case kPlaneType: node.reset(new (std::nothrow) Plane(m_context, name)); break;
    case kBlobType:
        node.reset(new (std::nothrow) Blob(m_context, name));
        if (node) m_context.log.Print("New Blob [%s] Created\n", name ? name : "");
        break;
    case kCameraType: node.reset(new (std::nothrow) Camera(m_context, name)); break;
    case kContourCameraType: node.reset(new (std::nothrow) ContourCamera(m_context, name)); break;
    case kWorldType: node.reset(new (std::nothrow) World(m_context, name)); break;
    case kPointLightType:
        node.reset(new (std::nothrow) PointLight(m_context, name));
        if (node) m_context.log.Print("New Light Point [%s] Created\n", name ? name : "");
        break;
    default: return nullptr;
    }
    if (!node) return nullptr;
    try {
        m_objects.push_back(std::move(node));
    } catch (const std::bad_alloc&) {
        // The node was not moved if the container could not grow, so it is destroyed on return
        // instead of leaking.
        return nullptr;
    }
    return m_objects.back().get();
}

// All pointers that Create handed out are invalid after this.
void ObjectFactory::ReleaseAll() {
    // Newest first: cameras and worlds give their blocks back before the tracker is emptied.
    while (!m_objects.empty()) m_objects.pop_back();
}

}  // namespace rt
