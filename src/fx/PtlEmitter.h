#pragma once
// The particle system of effect emitters. It keeps no particles: drawing the
// shared particle mesh with it uploads its settings and time as vertex
// constants, and the vertex program computes every particle in closed form
// from them, the particle's random values and the trail of the emitter's
// past positions. Setters store and raise change flags; `ApplyChanges`
// acts on them.

#include <cstdint>
#include <memory>
#include <string>

#include "fx/PtlParticleSystem.h"

class CDspStdTexture;
class CGeoTransform;
class CPtlMesh;
class CPtlTrailHistory;

// One plain record, copied as a unit.
struct SPtlEmitterParameters {
  float glowAlpha = 0.0f;
  float startColor[3] = {1.0f, 1.0f, 0.0f};
  float startAlpha = 1.0f;
  float endColor[3] = {0.0f, 0.0f, 1.0f};
  float endAlpha = 0.5f;
  float startSize = 0.381f;
  float endSize = 0.715f;
  float randomColor = 0.2f;
  float phaseVariance = 0.9f;
  float phaseStart = 0.0f;
  int32_t blendMode = 5;
  int32_t particleCount = 250;
  float speedFactor = 0.3f;
  float rotationSpeed = 3.1415927f;  // radians per second
  float gravity[4] = {0, 0, 0, 0};
  float forceDirection[4] = {0, 0, 0, 0};
  float geometry[4] = {0, 0, 0, 0};
  float force = 4.8f;
  float forceVariance[3] = {0.27f, 0.27f, 0.27f};
  float randomForceFactor = 0.0f;
  float startEndWeight = 0.0f;
  int32_t playbackMode = 0;
  float randomSize = 0.0f;
  float randomLuminance = 0.0f;
  float trailLength = 0.0f;
  uint8_t useLighting = 0;
  uint32_t useRadiance = 0;
  float startRadiance = 1.0f;
  float endRadiance = 1.0f;
  float rotationOffset = 0.0f;  // degrees
  float emissive[2][3] = {{0, 0, 0}, {0, 0, 0}};
  float opticalDensity = 0.0f;
  float hdrExponent = 1.0f;
  float hardness = 5.0f;
  float frames[3][4] = {{0, 0, 0.125f, 0.125f}, {0, 0, 0.125f, 0.125f}, {0, 0, 0.125f, 0.125f}};
};

struct SPtlEmitterSettings {
  std::unique_ptr<CDspStdTexture> texture;
  std::string textureName;
  SPtlEmitterParameters parameters;
  const SPtlEmitterParameters& GetParameters() const { return parameters; }
};

// The registers one draw uploads (4 floats each; matrices one register per
// column of the row-vector matrix).
struct SPtlEmitterConstants {
  float worldView[3][4];
  float projection[4][4];
  float startColor[4], colorChange[4], emissiveStart[4], emissiveChange[4], geometry[4], playback[4];
  float colorRandom[4], phaseRotation[4], size[4], forceSpread[4], weight[4], force[4], gravity[4];
  float sizeRandom[4], radiance[4], soft[4];
  float screen[4][4];
  float trail[48][4];
  float frames[3][4];
};

class CPtlEmitter final : public CPtlParticleSystem {
 public:
  static constexpr uint32_t kTextureFlags = 0x40000000;
  static constexpr uint32_t kTrailEntries = 48;
  static constexpr float kMinTrailLength = 0.000001f;

  CPtlEmitter(const std::string& textureName, CPtlMesh* mesh);
  // Copies the parameters, the texture name (loading its own texture) and
  // the legacy flag; the trail starts empty.
  CPtlEmitter(const CPtlEmitter& source, CPtlMesh* mesh);
  ~CPtlEmitter() override;

  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlEmitter; }
  static void GetTypeName(std::string& out) { out = "Ptl Emitter"; }

  void SetTexture(const std::string& name);
  void SetLegacy(uint32_t legacy) { m_legacy = legacy; }
  uint32_t IsLegacy() const { return m_legacy; }
  void ApplyChanges();
  void CopySettings(const SPtlEmitterParameters& parameters);

  // Setters by effect parameter.
  void SetGlowAlpha(float v) { P().glowAlpha = v; }
  void SetStartColor(const float rgb[3]);
  void SetStartAlpha(float v) { P().startAlpha = v; }
  void SetEndColor(const float rgb[3]);
  void SetEndAlpha(float v) { P().endAlpha = v; }
  void SetStartSize(float v) {
    P().startSize = v;
    m_boundsChanged = 1;
  }
  void SetEndSize(float v) { P().endSize = v; }
  void SetRandomColor(float v) { P().randomColor = v; }
  void SetPhaseVariance(float v) { P().phaseVariance = v; }
  void SetPhaseStart(float v) { P().phaseStart = v; }
  void SetBlendMode(int32_t v) { P().blendMode = v; }
  void SetParticleCount(int32_t v) {
    P().particleCount = v;
    m_countChanged = 1;
  }
  void SetSpeedFactor(float v) { P().speedFactor = v; }
  void SetRotationSpeed(float v) { P().rotationSpeed = v; }
  void SetGravity(const float xyz[3]);
  void SetForceDirection(const float xyz[3]);
  void SetGeometry(const float xyz[3]);
  void SetForce(float v) {
    P().force = v;
    m_boundsChanged = 1;
  }
  void SetForceVariance(const float xyz[3]);
  void SetRandomForceFactor(float v) {
    P().randomForceFactor = v;
    m_boundsChanged = 1;
  }
  void SetStartEndWeight(float v) { P().startEndWeight = v; }
  void SetPlaybackMode(int32_t v) { P().playbackMode = v; }
  void SetRandomSize(float v) { P().randomSize = v; }
  void SetRandomLuminance(float v) { P().randomLuminance = v; }
  void SetTrailLength(float v) {
    P().trailLength = v;
    m_trailChanged = 1;
  }
  void SetUseLighting(bool v) { P().useLighting = v ? 1 : 0; }
  void SetUseRadiance(bool v) { P().useRadiance = v ? 1 : 0; }
  void SetStartRadiance(float v) { P().startRadiance = v; }
  void SetEndRadiance(float v) { P().endRadiance = v; }
  void SetRotationOffset(float v) { P().rotationOffset = v; }
  void SetEmissiveColor(uint32_t index, const float rgb[3]);
  void SetOpticalDensity(float v) { P().opticalDensity = v; }
  void SetHdrExponent(float v) { P().hdrExponent = v; }
  void SetHardness(float v) { P().hardness = v > 0.0f ? v : 5.0f; }
  void SetFrameOffset(uint32_t frame, float u, float v);
  void SetFrameSize(float u, float v);

  const SPtlEmitterSettings& GetSettings() const { return m_settings; }
  const SPtlEmitterParameters& GetParameters() const { return m_settings.parameters; }
  const CPtlTrailHistory* GetTrail() const { return m_trail.get(); }
  const float* GetBounds() const { return m_bounds; }
  uint32_t GetChangeFlags() const { return m_countChanged | m_trailChanged << 1 | m_boundsChanged << 2; }

  // The constants of a draw at the current time, with the world-view and
  // projection given and the exposure factor E(gamma) of the frame. Pushes
  // the current world position into the trail as a draw does.
  void BuildConstants(SPtlEmitterConstants& out, const CGeoTransform& world, const CGeoTransform& worldView,
                      const float projection[4][4], float exposure, float exposureOfHdr);
  static float BlackBodyRadiance(float temperature);

 private:
  SPtlEmitterParameters& P() { return m_settings.parameters; }
  void LoadTexture();
  void UpdateTrail();
  void ComputeBounds();

  SPtlEmitterSettings m_settings;
  uint32_t m_countChanged = 1;
  uint32_t m_trailChanged = 1;
  uint32_t m_boundsChanged = 1;
  std::unique_ptr<CPtlTrailHistory> m_trail;
  CPtlMesh* m_mesh;
  uint32_t m_legacy = 1;
  float m_bounds[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
};
