#pragma once
// The dynamic vertices of near terrain: per corner its cell position, the
// slot value that tells the shaders which of the combination's three
// textures the corner uses, and its height. 16 bytes, the last 4 unused.

#include <cstdint>

#include "dsp/DspVertices.h"

struct STrnVertex {
  int16_t x = 0;
  int16_t y = 0;
  float slot = 0.0f;
  float height = 0.0f;
  uint32_t unused = 0;
};
static_assert(sizeof(STrnVertex) == 16);

class CTrnVertices final : public CDspVertices {
 public:
  static constexpr uint32_t kFormat = 0x2020000;
  static constexpr uint32_t kStride = 16;
  // Usage 27 (dynamic, write-only, appended) or 11 (dynamic, write-only,
  // default pool).
  CTrnVertices(uint32_t vertexCount, bool dynamicAppend);
  uint32_t GetFormat() const override { return kFormat; }
};
