#pragma once
// The record that travels with every draw from the node through the render
// list, the mesh and the material to the handler: bone palette, lights, tint,
// opacity and the optional shadow transform.

#include <cstdint>

class CDspTexture;
struct SVisSceneContext;

struct SDspBonePalette {
  const uint16_t* indices = nullptr;
  uint32_t count = 0;
  const float* matrices = nullptr;  // per bone three registers of four floats (the pose's palette)
};

struct SDspPointLightRecord {
  float position[3] = {};
  float inverseRangeSquared = 0.0f;
  float color[3] = {};  // linear colour x intensity
  float exponent = 0.0f;
};

// A point light as the visual layer's light nodes hold it.
struct SDspPointLight {
  float color[3] = {1.0f, 1.0f, 1.0f};
  float unused = 0.0f;
  float range = 1.0f;
  float intensity = 1.0f;
  float position[3] = {};
};

struct SDspDrawParams {
  static constexpr uint32_t kMaxPointLights = 8;

  uint32_t skinned;
  uint8_t flag;
  const SDspBonePalette* palette;
  uint32_t reserved;
  float directional[12];
  SDspPointLightRecord pointLights[kMaxPointLights];
  uint32_t pointLightCount;
  const SVisSceneContext* scene = nullptr;
  float tint[4];
  float secondColor[4];
  float extra[2][4];
  float opacity;
  CDspTexture* shadowMap;
  float shadowMatrix[4][4];  // kept by Reset
  float scales[3];

  SDspDrawParams() { Reset(); }
  void Reset();
  // Ignored once eight lights are present.
  void AddPointLight(const SDspPointLight& light, float exponent);
  // Writes bone i's matrix into vertex registers first + 3i .. first + 3i + 2
  // of the render-state cache.
  void UploadBones(uint32_t firstRegister) const;
};
