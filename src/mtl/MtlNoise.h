#pragma once
// The noise volume's texture program: tileable, smooth value noise in
// [0, 1], independent in each channel, from a fixed seed, so that every run
// fills the same bytes. Two octaves over a lattice that wraps with the
// texture (4 and 8 cells across).

#include "dsp/DspGeneratedTextureShader.h"

class CShdTS_Noise final : public CDspGeneratedTextureShader {
 public:
  static constexpr uint32_t kSeed = 0x4C617661u;

  CShdTS_Noise() : CDspGeneratedTextureShader("CShdTS_Noise") {}
  // The noise of one channel at a point given in texture units (wraps at 1).
  static float Sample(uint32_t channel, const float position[3]);

 protected:
  void Evaluate(const float position[3], const float size[3], float out[4]) const override;
};
