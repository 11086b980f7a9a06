#pragma once
// The display settings the drawing code follows: five 32-bit words, copied
// whole by callers that save and restore them. The display main keeps the
// device's ceilings and the enabled values.

#include <cstdint>

struct SDspSettings {
  // Feature switches: bits 2 and 3 together shadow mapping, bit 5 glow, bit 4
  // fog of war; the others are read by the visual main and the materials.
  uint32_t features = 0;
  // Added to a texture's requested detail when the texture manager decides
  // whether a loaded texture can be reused; never clamped.
  float textureDetailBias = 0.0f;
  uint32_t qualityLevel = 0;
  // 0 single tap, 1 and 2 irregular, any other value none.
  int32_t shadowFilterMode = 0;
  // 0, 1 or 2; the reflection pass runs only at 2.
  int32_t waterQuality = 0;
};

// Colour space of the engine, decided at device creation.
enum EDspColorSpace : uint32_t {
  kDspColorSpaceGamma = 0x801,
  kDspColorSpaceLinear = 0x802,  // sRGB reads and writes
};
