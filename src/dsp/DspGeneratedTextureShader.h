#pragma once
// Texture programs: procedural contents evaluated for every texel of a 2D or
// volume texture. Without a device-side texture-program stage they run on
// the CPU: Fill locks level 0 and writes each texel's value (A8R8G8B8).

#include <cstdint>

#include "dsp/DspGeneratedShader.h"

class CDspTexture;

class CDspGeneratedTextureShader : public CDspGeneratedShader {
 public:
  static constexpr uint32_t kConstantCount = 8;

  explicit CDspGeneratedTextureShader(const char* name);
  // Makes the program usable; false when the class has no variant.
  bool Create();
  // Writes every texel of level 0 of a 2D or volume texture of 32-bit
  // colour; false (nothing written) for another kind or format, a texture
  // that cannot be locked, or before Create.
  bool Fill(const CDspTexture& texture);
  // Register index below kConstantCount; others are ignored.
  void SetConstant(uint32_t index, const float value[4]);
  void ReleaseVariants() override;
  void GetVariant(uint32_t, SDspShaderVariant& out) const override { out = {0, 0x100, nullptr}; }

 protected:
  // The texel's value in [0, 1] per channel (R, G, B, A) at its centre
  // `position` (each coordinate in [0, 1)) for a texel of `size`.
  virtual void Evaluate(const float position[3], const float size[3], float out[4]) const = 0;
  float m_constants[kConstantCount][4] = {};

 private:
  bool m_created = false;
};
