/*
 * Colours a point by walking a texture: checkers pick one of two chains by cell, chains lay
 * textures over each other, and ramps turn the point into a position among colour keys, optionally
 * shifted by noise. Evaluate and EvaluateChain call each other, with depth counting the checkers
 * entered. Until Build succeeds Noise returns 0, so ramps come out undisturbed. The permutation is
 * a tracker block, usable only while the tracker holds it.
 */
#include "plugins/visuals/BlobScene/Texture.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr int kPermMask = kPermutationSize - 1;
constexpr int kGradientMask = 0xFF;
// int() truncates towards 0, which equals floor only for values not below 0; the offset brings
// coordinates down to -10,000 into that range.
constexpr float kNoiseOffset = 10000.0f;
constexpr float kNoiseLimit = 1.0e9f;
// fmod keeps the sign of its argument, so the offset lets the bands run on unbroken across x = 0.
constexpr float kBandOffset = 10000.0f;
// Longer chains and deeper checkers are cut, so a texture that holds itself ends.
constexpr int kMaxChainLength = 8;
constexpr int kMaxCheckerDepth = 8;

float Smooth(float f) { return f * f * (3.0f - 2.0f * f); }
float Lerp(float a, float b, float w) { return a + (b - a) * w; }

TexColour RampAt(const Texture& t, float f) {
    TexColour c;
    if (t.keyCount <= 0) return c;
    const int count = std::min(t.keyCount, kMaxColourKeys);
    const ColourKey* k = t.keys;
    if (f <= k[0].position) return {k[0].red, k[0].green, k[0].blue, k[0].alpha};
    for (int i = 0; i + 1 < count; ++i) {
        const ColourKey& a = k[i];
        const ColourKey& b = k[i + 1];
        if (f > b.position) continue;
        const float span = b.position - a.position;
        // With keys at 0, 0.5 and 1, f = 0.75 skips the first pair and lies halfway, w = 0.5, in
        // the second.
        const float w = span > 0.0f ? (f - a.position) / span : 1.0f;
        return {Lerp(a.red, b.red, w), Lerp(a.green, b.green, w), Lerp(a.blue, b.blue, w), Lerp(a.alpha, b.alpha, w)};
    }
    const ColourKey& last = k[count - 1];
    return {last.red, last.green, last.blue, last.alpha};
}

// A ramp texture (rings or bands).
TexColour EvaluateRamp(const Texture& t, const NoiseTables& noise, Vec3 p, float period, float scale) {
    float n = 0.0f;
    if (t.tx != 0.0f || t.ty != 0.0f || t.tz != 0.0f) {
        const float inv = t.noiseScale != 0.0f ? 1.0f / t.noiseScale : 1.0f;
        n = noise.Fractal(p * inv, t.noise.frequencyFactor, t.noise.amplitudeFactor, t.noise.octaves);
    }
    float f;
    if (t.kind == TextureKind::kBands) {
        f = std::fmod(p.x + n * t.tx + kBandOffset, period) * scale;
    } else {
        const float x = p.x + n * t.tx, y = p.y + n * t.ty;
        f = std::fmod(std::sqrt(x * x + y * y), period) * scale;
    }
    if (f <= 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    return RampAt(t, f);
}

TexColour Evaluate(const Texture& t, const NoiseTables& noise, Vec3 p, float period, float scale, int depth);

// A chain: its first texture, each further one laid over it by its alpha.
TexColour EvaluateChain(const Texture* t, const NoiseTables& noise, Vec3 p, float period, float scale, int depth) {
    TexColour c;
    for (int i = 0; t && i < kMaxChainLength; t = t->next, ++i) {
        const TexColour layer = Evaluate(*t, noise, p, period, scale, depth);
        if (i == 0) {
            c = layer;
            continue;
        }
        const float a = layer.alpha;
        // The first texture's alpha is kept whatever lies above it. A red of 0.8 with alpha 0.5
        // over 0.2 gives 0.5.
        c = {Lerp(c.red, layer.red, a), Lerp(c.green, layer.green, a), Lerp(c.blue, layer.blue, a), c.alpha};
    }
    return c;
}

TexColour Evaluate(const Texture& t, const NoiseTables& noise, Vec3 p, float period, float scale, int depth) {
    if (t.kind != TextureKind::kChecker) return EvaluateRamp(t, noise, p, period, scale);
    if (depth >= kMaxCheckerDepth) return {};
    // The parity also alternates below 0: x = -0.5 with y = z = 0.5 floors to -1, 0, 0, and -1 & 1
    // is 1.
    const int parity = (int(std::floor(p.x)) + int(std::floor(p.y)) + int(std::floor(p.z))) & 1;
    return EvaluateChain(t.chains[parity], noise, p, period, scale, depth + 1);
}

}  // namespace

bool NoiseTables::Build(MemTracker& memory, RtLog& log) {
    if (m_perm) return true;
    log.Print("SystemR-Alloc Procedural textures Noise Tables\n");
    m_perm = memory.AllocArray<uint16_t>(kPermutationSize, "hasTable");
    if (!m_perm) return false;
    SeedRandom shuffle;
    for (int i = 0; i < kPermutationSize; ++i) m_perm[i] = uint16_t(i);
    // Swapping keeps each value in the table exactly once. The partner is drawn from the whole
    // table, so changing the loop's direction or range would give a different permutation and
    // different noise.
    for (int i = kPermutationSize - 1; i >= 0; --i) std::swap(m_perm[i], m_perm[shuffle.Next() & kPermMask]);
    CrtRandom gradients;
    // Draws of 0 to 32767 map from 1 down to about -1; the first draw, 41, gives about 0.9975.
    for (float& g : m_gradients) g = float(1.0 - 2.0 * double(gradients.Next()) * 32769.0 / 1073741824.0);
    return true;
}

float NoiseTables::Corner(int ix, int iy, int iz, float dx, float dy, float dz) const {
    // Both operands of each xor are below 4,096, so the index stays inside the table.
    const int h = m_perm[(iz & kPermMask) ^ m_perm[(iy & kPermMask) ^ m_perm[ix & kPermMask]]];
    // The largest start is 255, so g[3] reads at most entry 258 of the 267.
    const float* g = m_gradients + (h & kGradientMask);
    return dz * g[0] + dy * g[1] + dx * g[2] + 0.5f * g[3];
}

float NoiseTables::Noise(Vec3 q) const {
    if (!m_perm) return 0.0f;
    const float px = q.x + kNoiseOffset, py = q.y + kNoiseOffset, pz = q.z + kNoiseOffset;
    // Cells are counted in ints: points beyond them (or no numbers) have no noise.
    if (!(std::fabs(px) < kNoiseLimit && std::fabs(py) < kNoiseLimit && std::fabs(pz) < kNoiseLimit)) return 0.0f;
    const int ix = int(px), iy = int(py), iz = int(pz);
    const float fx = px - float(ix), fy = py - float(iy), fz = pz - float(iz);
    const float sx = Smooth(fx), sy = Smooth(fy), sz = Smooth(fz);
    auto along = [&](int y, int z, float dy, float dz) {
        return Lerp(Corner(ix, y, z, fx, dy, dz), Corner(ix + 1, y, z, fx - 1.0f, dy, dz), sx);
    };
    const float near = Lerp(along(iy, iz, fy, fz), along(iy + 1, iz, fy - 1.0f, fz), sy);
    const float far = Lerp(along(iy, iz + 1, fy, fz - 1.0f), along(iy + 1, iz + 1, fy - 1.0f, fz - 1.0f), sy);
    return std::clamp(Lerp(near, far, sz), 0.0f, 1.0f);
}

float NoiseTables::Fractal(Vec3 q, float frequencyFactor, float amplitudeFactor, int octaves) const {
    float n = Noise(q);
    float frequency = frequencyFactor, amplitude = amplitudeFactor;
    for (int i = 2; i <= octaves; ++i) {
        // Factors 2 and 0.5 with 3 octaves add 0.5 Noise(2q) and 0.25 Noise(4q), so the sum can
        // reach 1.75 rather than 1.
        n += amplitude * Noise(q * frequency);
        frequency *= frequencyFactor;
        amplitude *= amplitudeFactor;
    }
    return n;
}

TexColour EvaluateTexture(const Texture& t, const NoiseTables& noise, Vec3 p, float period, float scale) {
    return Evaluate(t, noise, p, period, scale, 0);
}

}  // namespace rt
