#pragma once
// Procedural textures: a colour-key ramp of rings or bands, perturbed by
// fractal gradient noise, or a three-dimensional checker of two chains.
#include <cstdint>

#include "plugins/visuals/BlobScene/RtMath.h"
#include "plugins/visuals/BlobScene/RtSupport.h"

namespace rt {

constexpr int kPermutationSize = 4096;
constexpr int kGradientCount = 267;
constexpr int kMaxColourKeys = 10;

// The permutation and gradient floats the noise reads, built once.
class NoiseTables {
public:
    // False when the permutation block cannot be allocated.
    bool Build(MemTracker& memory, RtLog& log);
    bool IsBuilt() const { return m_perm != nullptr; }
    // Gradient noise at q, within 0..1; 0 before Build.
    float Noise(Vec3 q) const;
    // Noise plus its further octaves (frequency and amplitude grow by their factors).
    float Fractal(Vec3 q, float frequencyFactor, float amplitudeFactor, int octaves) const;
    const uint16_t* Permutation() const { return m_perm; }
    const float* Gradients() const { return m_gradients; }

private:
    float Corner(int ix, int iy, int iz, float dx, float dy, float dz) const;

    uint16_t* m_perm = nullptr;  // a tracked block
    float m_gradients[kGradientCount] = {};
};

enum class TextureKind { kChecker = 0, kRings = 1, kBands = 2 };

struct ColourKey {
    float position;  // 0..1, rising from key to key
    float red, green, blue, alpha;
};

struct NoiseParams {
    float frequencyFactor = 0.0f;
    float amplitudeFactor = 0.0f;
    int octaves = 1;
};

struct Texture {
    TextureKind kind = TextureKind::kRings;
    int keyCount = 0;
    ColourKey keys[kMaxColourKeys] = {};
    float noiseScale = 1.0f;
    NoiseParams noise;
    float tx = 0.0f, ty = 0.0f, tz = 0.0f;  // turbulence amounts
    const Texture* next = nullptr;          // the next texture of a chain
    const Texture* chains[2] = {};          // a checker's two chains
};

struct TexColour {
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
};

// The colour of texture t at p; the caller gives the ring period and the
// scale that maps one period onto the ramp.
TexColour EvaluateTexture(const Texture& t, const NoiseTables& noise, Vec3 p, float period, float scale);

}  // namespace rt
