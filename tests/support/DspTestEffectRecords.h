#pragma once
// Material records of the effect materials (fog, spherical harmonics, the
// two rushing waters, lava, reflect-refract, black hole): their textures by
// key, and their colours, scalars and set names in the positions their
// stream constructors read them.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/DspTestMaterials.h"

struct STestEffectParameters {
  std::vector<std::pair<uint32_t, std::string>> textures;  // key, file
  std::vector<std::array<float, 3>> colors;
  std::vector<float> scalars;
  std::vector<std::string> strings;  // the second rushing water's set names
  int32_t parameterVersion = 1;       // the black hole reads version 1 only
  uint32_t flags = 0;
};

STestMaterialRecord TestEffectRecord(const STestEffectParameters& p);
