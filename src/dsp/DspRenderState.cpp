/*
 * Holds the wanted device state in memory; nothing here talks to the device itself. Setters
 * compare through Store or a test of their own and raise one flag per group or one bit per stage,
 * while Reset raises them all. No function here lowers a flag, so the code that sends the state
 * has to do that. SetupBlend sits on top: it turns a blend mode and an opacity into calls of the
 * blend setters and edits to two colours.
 */
#include "dsp/DspRenderState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

struct SModePreset {
  uint32_t operation, source, destination;
};
// Modes 768-783; operation 0x201 leaves the device's blending as it is.
constexpr SModePreset kModes[] = {
    {0x201, 0, 0},         {0x201, 0, 0},         {0x202, 0, 0},         {0x203, 0x302, 0x302},
    {0x203, 0x305, 0x302}, {0x203, 0x308, 0x302}, {0x205, 0x302, 0x302}, {0x205, 0x305, 0x302},
    {0x203, 0x307, 0x301}, {0x203, 0x307, 0x303}, {0x203, 0x302, 0x305}, {0x203, 0x305, 0x306},
    {0x203, 0x302, 0x306}, {0x203, 0x30B, 0x30C}, {0x206, 0x302, 0x302}, {0x207, 0x302, 0x302},
};

// Callers join the results with |= and not with ||, so that every field is stored even when an
// earlier one has already changed.
template <class T>
bool Store(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void CDspRenderState::Reset() {
  blendChanged = 1;
  separateAlpha = 0;
  sourceFactor = destinationFactor = sourceAlphaFactor = destinationAlphaFactor = 0x101;
  blendOperation = alphaBlendOperation = kDspBlendOpOff;
  std::fill(std::begin(blendFactorColor), std::end(blendFactorColor), 1.0f);
  colorWriteMask = 0x90F;
  srgbWrite = 0x801;
  testChanged = 1;
  alphaComparison = kDspCompareOff;
  alphaReference = 0.0f;
  depthComparison = kDspCompareLessEqual;
  depthWrite = 1;
  cull = 0x703;
  std::memset(vertexConstants, 0, sizeof vertexConstants);
  std::memset(pixelConstants, 0, sizeof pixelConstants);
  vertexFirst = vertexEnd = pixelFirst = pixelEnd = 0;
  // One bit for each of the sixteen stages; a larger kDspStageCount needs a wider value here.
  changedStages = 0xFFFF;
  for (SDspSamplerStage& s : stages) s = SDspSamplerStage{};
  rasterChanged = 1;
  lastPixel = 0;
  depthBias = slopeScaledDepthBias = 0.0f;
  fill = 0xB01;
  pointSprites = 0;
}

void CDspRenderState::SetBlend(uint32_t operation, uint32_t source, uint32_t destination) {
  bool changed = Store(blendOperation, operation);
  changed |= Store(sourceFactor, source);
  changed |= Store(destinationFactor, destination);
  if (changed) blendChanged = 1;
}

// Switching off leaves the three alpha values as stored, so switching on again with the same ones
// marks the group for the switch alone.
void CDspRenderState::SetSeparateAlpha(bool on, uint32_t operation, uint32_t source, uint32_t destination) {
  bool changed = Store(separateAlpha, on ? 1u : 0u);
  if (on) {
    changed |= Store(alphaBlendOperation, operation);
    changed |= Store(sourceAlphaFactor, source);
    changed |= Store(destinationAlphaFactor, destination);
  }
  if (changed) blendChanged = 1;
}

void CDspRenderState::SetBlendMode(uint32_t mode) {
  if (mode < 768 || mode > 783) return;
  // Mode 779 reads entry 11: operation 0x203, source 0x305, destination 0x306. The leave modes
  // return before the separate alpha switch is touched as well.
  const SModePreset& p = kModes[mode - 768];
  if (p.operation == kDspBlendOpLeave) return;
  SetBlend(p.operation, p.source, p.destination);
  SetSeparateAlpha(false);
}

void CDspRenderState::SetBlendFactorColor(const float color[4]) {
  // The sum is exactly 0 only when all four channels match. A NaN makes it unequal to 0, so such a
  // colour is stored and marked every time.
  float difference = 0.0f;
  for (int i = 0; i < 4; ++i) difference += std::fabs(color[i] - blendFactorColor[i]);
  if (difference == 0.0f) return;
  std::copy(color, color + 4, blendFactorColor);
  blendChanged = 1;
}

void CDspRenderState::SetColorWriteMask(uint32_t mask) {
  if (Store(colorWriteMask, mask)) blendChanged = 1;
}

void CDspRenderState::SetSrgbWrite(uint32_t code) {
  if (Store(srgbWrite, code)) blendChanged = 1;
}

void CDspRenderState::SetAlphaTest(uint32_t comparison, float reference) {
  bool changed = Store(alphaComparison, comparison);
  changed |= Store(alphaReference, reference);
  if (changed) testChanged = 1;
}

void CDspRenderState::SetDepth(uint32_t comparison, bool write) {
  bool changed = Store(depthComparison, comparison);
  changed |= Store(depthWrite, write ? 1u : 0u);
  if (changed) testChanged = 1;
}

void CDspRenderState::SetCull(uint32_t code) {
  if (Store(cull, code)) testChanged = 1;
}

// The result is one span over old and new, gaps included: [10, 14) widened by 3 registers at 85
// becomes [10, 88). After Reset both ends are 0, so a first write of 3 registers at 85 gives [0,
// 88).
void CDspRenderState::WidenRange(uint32_t& first, uint32_t& end, uint32_t r, uint32_t n) {
  first = std::min(first, r);
  end = std::max(end, r + n);
}

void CDspRenderState::SetVertexConstants(uint32_t first, const float* data, uint32_t count) {
  if (first >= kDspConstantRegisters) return;
  // A write past the end of the bank is cut: 4 registers at 254 store 2. The test above has to
  // come first, since the unsigned subtraction would wrap for a larger first.
  count = std::min(count, kDspConstantRegisters - first);
  std::memcpy(vertexConstants[first], data, sizeof(float) * 4 * count);
  WidenRange(vertexFirst, vertexEnd, first, count);
}

void CDspRenderState::SetPixelConstants(uint32_t first, const float* data, uint32_t count) {
  if (first >= kDspConstantRegisters) return;
  count = std::min(count, kDspConstantRegisters - first);
  std::memcpy(pixelConstants[first], data, sizeof(float) * 4 * count);
  WidenRange(pixelFirst, pixelEnd, first, count);
}

void CDspRenderState::SetTexture(uint32_t stage, int32_t handle) {
  if (stage < kDspStageCount && Store(stages[stage].texture, handle)) changedStages |= 1u << stage;
}

void CDspRenderState::SetAddress(uint32_t stage, uint32_t u, uint32_t v, uint32_t w) {
  if (stage >= kDspStageCount) return;
  uint32_t* a = stages[stage].address;
  if (a[0] == u && a[1] == v && a[2] == w) return;
  a[0] = u;
  a[1] = v;
  a[2] = w;
  changedStages |= 1u << stage;
}

void CDspRenderState::SetFilter(uint32_t stage, uint32_t minification, uint32_t magnification, uint32_t mip) {
  if (stage >= kDspStageCount) return;
  uint32_t* f = stages[stage].filter;
  if (f[0] == minification && f[1] == magnification && f[2] == mip) return;
  f[0] = minification;
  f[1] = magnification;
  f[2] = mip;
  changedStages |= 1u << stage;
}

void CDspRenderState::SetMaxAnisotropy(uint32_t stage, uint32_t value) {
  if (stage < kDspStageCount && Store(stages[stage].maxAnisotropy, value)) changedStages |= 1u << stage;
}

void CDspRenderState::SetBorderColor(uint32_t stage, const float color[4]) {
  if (stage >= kDspStageCount) return;
  float* b = stages[stage].borderColor;
  if (std::equal(color, color + 4, b)) return;
  std::copy(color, color + 4, b);
  changedStages |= 1u << stage;
}

void CDspRenderState::SetDepthBias(float bias, float slopeScaled) {
  bool changed = Store(depthBias, bias);
  changed |= Store(slopeScaledDepthBias, slopeScaled);
  if (changed) rasterChanged = 1;
}

void CDspRenderState::SetFill(uint32_t code) {
  if (Store(fill, code)) rasterChanged = 1;
}

void CDspRenderState::SetLastPixel(bool on) {
  if (Store(lastPixel, on ? 1u : 0u)) rasterChanged = 1;
}

void CDspRenderState::SetPointSprites(bool on) {
  if (Store(pointSprites, on ? 1u : 0u)) rasterChanged = 1;
}

// Where the opacity goes depends on the mode: Add puts it in the blend factor colour, Multiply in
// the two colours, Premultiplied in the material's alpha. A mode without a case, such as 779,
// changes nothing and returns true.
bool CDspRenderState::SetupBlend(uint32_t mode, float x, float b, float c, float t[4], float d[4]) {
  // Brightness of the material colour; the weights add up to 1, so white gives 1. Taken before the
  // switch because several cases overwrite t.
  const float l = 0.375f * (t[0] + t[1]) + 0.25f * t[2];
  switch (mode) {
    case kDspBlendOff: {
      t[0] *= c;
      t[1] *= c;
      t[2] *= c;
      t[3] *= b;
      // At full opacity blending is switched off; at 0.25 the factor colour becomes 0.25 in all
      // four channels.
      if (x == 1.0f) {
        SetBlend(kDspBlendOpOff, 0, 0);
      } else {
        SetBlend(kDspBlendOpAdd, 0x10B, 0x10C);
        const float f[4] = {x, x, x, x};
        SetBlendFactorColor(f);
      }
      SetSeparateAlpha(false);
      return true;
    }
    case kDspBlendAdd: {
      SetBlend(kDspBlendOpAdd, 0x10B, 0x102);
      SetSeparateAlpha(false);
      const float f[4] = {x, x, x, l * x * b};
      SetBlendFactorColor(f);
      ScaleColor(t, c);
      std::fill(d, d + 4, 0.0f);
      return true;
    }
    case kDspBlendAddInvDest: {
      SetBlend(kDspBlendOpAdd, 0x10B, 0x104);
      SetSeparateAlpha(true, kDspBlendOpAdd, 0x10B, 0x102);
      // Has to read t and d before the lines below overwrite them.
      const float f[4] = {t[0] + d[0], t[1] + d[1], t[2] + d[2], l * x * b};
      SetBlendFactorColor(f);
      t[0] = t[1] = t[2] = x * c;
      std::fill(d, d + 4, 0.0f);
      return true;
    }
    case kDspBlendSubtract: {
      SetBlend(kDspBlendOpRevSubtract, 0x10B, 0x102);
      SetSeparateAlpha(false);
      const float f[4] = {x, x, x, l * x * b};
      SetBlendFactorColor(f);
      std::fill(d, d + 4, 0.0f);
      return true;
    }
    case kDspBlendMultiply: {
      SetBlend(kDspBlendOpAdd, 0x10B, 0x104);
      SetSeparateAlpha(false);
      // The second colour must reach the blend factor before d is filled with x.
      SetBlendFactorColor(d);
      t[0] = t[1] = t[2] = -x;
      t[3] = -x * b;
      std::fill(d, d + 4, x);
      return true;
    }
    case kDspBlendPremultiplied: {
      SetBlend(kDspBlendOpAdd, 0x10B, 0x106);
      SetSeparateAlpha(false);
      const float f[4] = {1.0f, 1.0f, 1.0f, l * b + d[3]};
      SetBlendFactorColor(f);
      t[0] *= c;
      t[1] *= c;
      t[2] *= c;
      t[3] *= x;
      d[3] = 0.0f;
      return true;
    }
    case kDspBlendMin: {
      SetBlendMode(kDspBlendMin);
      t[3] = l * b;
      // The fainter the material, the more of it goes into the second colour: at x = 0.75 a
      // quarter of t is added, at 1 nothing.
      for (int i = 0; i < 3; ++i) d[i] += (1.0f - x) * t[i];
      d[3] += (1.0f - x) * l;
      return false;
    }
    case kDspBlendMax: {
      SetBlendMode(kDspBlendMax);
      t[0] *= x * c;
      t[1] *= x * c;
      t[2] *= x * c;
      t[3] = l * x * b;
      d[3] = 0.0f;
      return false;
    }
    default:
      return true;
  }
}

// For example, {1, 0.5, 0, 1} gives 0xFFFF7F00, since 127.5 is cut to 127.
uint32_t PackColor(const float color[4]) {
  auto channel = [](float v) -> uint32_t {
    const float scaled = v * 255.0f;
    // Negative and NaN values pack as 0 rather than wrapping.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
  };
  return (channel(color[3]) << 24) | (channel(color[0]) << 16) | (channel(color[1]) << 8) | channel(color[2]);
}

void ScaleColor(float color[4], float factor) {
  for (int i = 0; i < 4; ++i) color[i] *= factor;
}
