#pragma once
// One layer of cloud sprites over the sky: a population that drifts with
// the wind across a square area, fades in where it is spawned upwind and
// fades out past the downwind side. Every frame the layer lights each cloud
// through the atmosphere model of the lighting environment and sums how
// much of the sky the clouds cover and their mean colour. Visual state only:
// it draws from the visual main's generator, never from the game's.

#include <cstdint>
#include <utility>
#include <vector>

class CFastRandom;

struct SDspCloudSettings {
  float averageCount = 0.0f;
  float velocityX = 0.0f;
  float velocityZ = 0.0f;
  float displaySizeMin = 0.0f, displaySizeMax = 0.0f;
  float displayHeightMin = 0.0f, displayHeightMax = 0.0f;
  float simulationHeightMin = 0.0f, simulationHeightMax = 0.0f;

  // a x (1 - t) + b x t, field by field.
  static SDspCloudSettings Blend(const SDspCloudSettings& a, const SDspCloudSettings& b, float t);
};

struct SDspCloudRegion {
  int32_t texture = -1;  // texture-manager handle
  uint32_t word = 0;     // taken along with the texture
  float uvMin[2] = {0, 0};
  float uvMax[2] = {1, 1};
};

struct SDspCloud {
  enum EState : uint32_t { kDrifting = 0, kFadingIn = 1, kFadingOut = 2, kFree = 3 };
  uint32_t state = kFree;
  float x = 0.0f, z = 0.0f;  // relative to the layer centre
  float displayHeight = 0.0f;
  float simulationHeight = 0.0f;
  float displaySize = 0.0f;
  float rotation = 0.0f;  // radians
  uint32_t word = 0;
  float brightness = 0.0f;
  float uvMin[2] = {0, 0};
  float uvMax[2] = {1, 1};
  float color[3] = {1, 1, 1};
  float one = 1.0f;
  int32_t texture = -1;
  uint32_t region = 0;
  float opacity = 0.0f;
  float fadeRate = 0.2f;  // per second
  float extinction[3] = {0, 0, 0};
};

// What the lighting environment's atmosphere model gives the clouds.
class IDspCloudAtmosphere {
 public:
  virtual ~IDspCloudAtmosphere() = default;
  // The light arriving from sky direction d at a simulation height.
  virtual void Light(const float direction[3], float height, float out[3]) const = 0;
  // Extinction coefficients and in-scatter colour along v from the viewer.
  virtual void Scatter(const float v[3], float sigma[3], float inScatter[3]) const = 0;
  // k0, k1, k2 of the path length.
  virtual void DistanceCoefficients(float out[3]) const = 0;
  // The product of the model's two normalisation factors.
  virtual float Normalisation() const = 0;
  virtual void ConvertColor(const float in[3], float out[3]) const = 0;
  virtual void LightFactors(float out[3]) const = 0;
  virtual float LightScale() const = 0;
  virtual void ReferenceDirection(float out[3]) const = 0;
  virtual void DefaultColor(float out[3]) const = 0;
};

class CDspCloudLayer {
 public:
  static constexpr uint32_t kMaxRegions = 4;
  static constexpr float kAreaSize = 1500.0f;
  static constexpr float kCurvature = 1.0f / 9000.0f;
  // The most clouds a layer holds at once, spawned ones included: what the
  // sky draws of one layer in one batch. A larger average count is no sky
  // the display can show, only memory.
  static constexpr uint32_t kMaxClouds = 1024;

  CDspCloudLayer();

  // Freezes the effective settings and blends towards `settings` over
  // `seconds` (at once for 0 or less).
  void StartTransition(const SDspCloudSettings& settings, float seconds);
  // At most four are kept.
  void SetRegions(const SDspCloudRegion* regions, uint32_t count);
  SDspCloudSettings GetEffectiveSettings() const;

  // The first population; none without texture regions. The average count
  // is taken up to kMaxClouds (a count that is not a number gives none).
  void Populate(CFastRandom& random);
  // Wind, fades, spawning and lighting of one frame of `seconds`.
  void Update(float seconds, const float viewer[3], const IDspCloudAtmosphere& atmosphere, CFastRandom& random);

  // What lies behind the layer in the compositing: its transparency
  // (1 - coverage).
  float GetTransparencyBehind() const { return 1.0f - m_coverageBehind; }
  void SetBehind(float coverage);

  const std::vector<SDspCloud>& GetClouds() const { return m_clouds; }
  // Puts clouds as they are (tools and tests that need a known sky).
  void SetClouds(std::vector<SDspCloud> clouds) { m_clouds = std::move(clouds); }
  const float* GetResultColor() const { return m_resultColor; }
  float GetCoverage() const { return m_coverage; }
  uint32_t GetRegionCount() const { return m_regionCount; }
  const SDspCloudRegion& GetRegion(uint32_t i) const { return m_regions[i]; }
  // The blend towards the transition's settings (1 when done).
  float GetBlend() const { return m_blend; }

 private:
  // A random region, position, heights, size and rotation.
  void Spawn(SDspCloud& cloud, const SDspCloudSettings& s, CFastRandom& random, uint32_t state);
  void Light(const float viewer[3], const IDspCloudAtmosphere& atmosphere);

  std::vector<SDspCloud> m_clouds;
  SDspCloudSettings m_previous;
  SDspCloudSettings m_current;
  SDspCloudRegion m_regions[kMaxRegions];
  uint32_t m_regionCount = 0;
  float m_blend = 1.0f;
  float m_blendRate = 0.0f;
  float m_resultColor[3] = {0, 0, 0};
  float m_coverage = 0.0f;
  float m_coverageBehind = 0.0f;
};

// Layers updated in order over the sky's ambient colour: each covers what
// lies behind it by its coverage. The colour and coverage of the whole sky.
struct SDspCloudComposite {
  float color[3] = {0, 0, 0};
  float coverage = 0.0f;
};
SDspCloudComposite DspCompositeCloudLayers(CDspCloudLayer* layers, uint32_t count, const float ambient[3],
                                           float seconds, const float viewer[3],
                                           const IDspCloudAtmosphere& atmosphere, CFastRandom& random);
