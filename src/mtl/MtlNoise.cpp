/*
 * Computes the texels by hashing lattice points to fixed values, blending the eight corners around
 * a position, and adding a coarse and a fine octave. No state is kept, so a result depends only on
 * channel and position.
 */
#include "mtl/MtlNoise.h"

#include <cmath>

namespace {

// A well-mixed 32-bit hash of a lattice point, its channel and the seed.
uint32_t NoiseHash(uint32_t x, uint32_t y, uint32_t z, uint32_t channel) {
  uint32_t h = CShdTS_Noise::kSeed ^ (channel * 0x9E3779B9u);
  for (uint32_t v : {x, y, z}) {
    h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
  }
  return h;
}

float Lattice(uint32_t x, uint32_t y, uint32_t z, uint32_t channel, uint32_t period) {
  // 24 bits fit a float exactly before scaling to 0 to 1. Adding 4 * period gives the octaves
  // separate hash channels, 16 to 19 and 32 to 35 for channels 0 to 3.
  return static_cast<float>(NoiseHash(x % period, y % period, z % period, channel + 4 * period) >> 8) *
         (1.0f / 16777215.0f);
}

// Quintic fade: continuous slope and curvature across cells.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Octave(uint32_t channel, const float position[3], uint32_t period) {
  uint32_t cell[3];
  float f[3];
  for (int i = 0; i < 3; ++i) {
    const float u = position[i] * static_cast<float>(period);
    const float floor = std::floor(u);
    // The remainder is negative left of zero: u = -0.25 floors to -1, which becomes cell 3 of 4.
    const int64_t c = static_cast<int64_t>(floor) % period;
    cell[i] = static_cast<uint32_t>(c < 0 ? c + period : c);
    f[i] = Fade(u - floor);
  }
  float corner[8];
  for (uint32_t k = 0; k < 8; ++k) {
    corner[k] = Lattice(cell[0] + (k & 1), cell[1] + ((k >> 1) & 1), cell[2] + ((k >> 2) & 1), channel, period);
  }
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  const float x00 = lerp(corner[0], corner[1], f[0]), x10 = lerp(corner[2], corner[3], f[0]);
  const float x01 = lerp(corner[4], corner[5], f[0]), x11 = lerp(corner[6], corner[7], f[0]);
  return lerp(lerp(x00, x10, f[1]), lerp(x01, x11, f[1]), f[2]);
}

}  // namespace

float CShdTS_Noise::Sample(uint32_t channel, const float position[3]) {
  // The weights add up to 1.5, so the scale restores the 0 to 1 range.
  return (Octave(channel, position, 4) + 0.5f * Octave(channel, position, 8)) * (1.0f / 1.5f);
}

void CShdTS_Noise::Evaluate(const float position[3], const float /*size*/[3], float out[4]) const {
  for (uint32_t c = 0; c < 4; ++c) out[c] = Sample(c, position);
}
