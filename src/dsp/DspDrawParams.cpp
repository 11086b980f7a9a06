/*
 * Fills the per-draw record and sends its bones to the vertex registers. Reset supplies neutral
 * values, AddPointLight appends converted lights behind pointLightCount, and UploadBones reads the
 * palette through borrowed pointers.
 */
#include "dsp/DspDrawParams.h"

#include <cmath>
#include <cstring>

#include "dsp/dx9/DspRenderStateDX9.h"

// The scene pointer is left alone as well, so a reused record keeps its last scene.
void SDspDrawParams::Reset() {
  skinned = 0;
  flag = 0;
  palette = nullptr;
  reserved = 0;
  std::memset(directional, 0, sizeof directional);
  for (SDspPointLightRecord& l : pointLights) l = SDspPointLightRecord{};
  pointLightCount = 0;
  for (float& v : tint) v = 1.0f;
  std::memset(secondColor, 0, sizeof secondColor);
  std::memset(extra, 0, sizeof extra);
  opacity = 1.0f;
  shadowMap = nullptr;
  for (float& v : scales) v = 1.0f;
}

void SDspDrawParams::AddPointLight(const SDspPointLight& light, float exponent) {
  if (pointLightCount >= kMaxPointLights) return;
  SDspPointLightRecord& r = pointLights[pointLightCount++];
  for (int i = 0; i < 3; ++i) {
    r.position[i] = light.position[i];
    // Gamma 2.2 to linear: 0.5 at intensity 2 gives about 0.435.
    r.color[i] = std::pow(light.color[i], 2.2f) * light.intensity;
  }
  // The range must not be zero; 10 gives 0.01.
  r.inverseRangeSquared = 1.0f / (light.range * light.range);
  r.exponent = exponent;
}

void SDspDrawParams::UploadBones(uint32_t firstRegister) const {
  CDspRenderState* state = CDspRenderStateDX9::Get();
  if (!state || !palette || palette->count == 0) return;
  for (uint32_t i = 0; i < palette->count; ++i) {
    // Palette entries are already the three registers of a bone (the first
    // three columns of its matrix, four floats each), as the pose writes them.
    state->SetVertexConstants(firstRegister + 3 * i, palette->matrices + 12 * palette->indices[i], 3);
  }
}
