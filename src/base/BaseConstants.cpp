#include "base/BaseConstants.h"

std::string_view ProductSaveSubFolder(uint32_t product) {
  if (product & kProductMod) return kModFolderName;
  if (product & kProductAddon2) return kAddon2FolderName;
  if (product & kProductAddon1) return kAddon1FolderName;
  return {};
}

SBaseColorTransform ColorTransformBrightness(float a) {
  SBaseColorTransform t{};
  for (int i = 0; i < 3; ++i) t.m[i][i] = a + 1.0f;
  return t;
}

SBaseColorTransform ColorTransformDesaturation(float s) {
  static constexpr float kWeights[3] = {0.3f, 0.5f, 0.2f};
  SBaseColorTransform t{};
  // Row = input channel, column = output channel.
  for (int in = 0; in < 3; ++in) {
    for (int out = 0; out < 3; ++out) t.m[in][out] = (in == out ? s : 0.0f) + (1.0f - s) * kWeights[in];
  }
  return t;
}

SBaseColorTransform ColorTransformCombine(const SBaseColorTransform& a, const SBaseColorTransform& b) {
  SBaseColorTransform r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  }
  for (int j = 0; j < 3; ++j) {
    float sum = b.offset[j];
    for (int k = 0; k < 3; ++k) sum += a.offset[k] * b.m[k][j];
    r.offset[j] = sum;
  }
  return r;
}

const std::array<SBaseColorTransform, 3>& SkillButtonColorTransforms() {
  static const std::array<SBaseColorTransform, 3> table = {
      ColorTransformDesaturation(1.0f),
      ColorTransformCombine(ColorTransformDesaturation(0.0f), ColorTransformBrightness(-0.5f)),
      ColorTransformBrightness(0.5f)};
  return table;
}

const std::array<SBaseColorTransform, 5>& ActionButtonColorTransforms() {
  static const std::array<SBaseColorTransform, 5> table = {
      ColorTransformDesaturation(1.0f),
      ColorTransformCombine(ColorTransformDesaturation(0.0f), ColorTransformBrightness(-0.4f)),
      ColorTransformBrightness(0.5f),
      ColorTransformCombine(ColorTransformDesaturation(0.0f), ColorTransformBrightness(-0.8f)),
      ColorTransformBrightness(-0.25f)};
  return table;
}
