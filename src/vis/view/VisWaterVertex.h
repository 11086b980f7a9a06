#pragma once
// The vertex of every water surface the water material draws (lakes and
// the ocean): grid x and z in cells, the ground's height minus the level
// (negative under water), the waves' scale (1 for lakes, the edge fade for
// the ocean) and a zero.

#include <cstdint>

struct SVisWaterVertex {
  static constexpr uint32_t kFormat = 0x2800000;
  int16_t x = 0, z = 0;
  float depth = 0.0f;
  float scale = 1.0f;
  float zero = 0.0f;
};
static_assert(sizeof(SVisWaterVertex) == 16);
