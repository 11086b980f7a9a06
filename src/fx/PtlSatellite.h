/*
 * Pairs the editable parameters of one satellite system with the constant block computed from them
 * at each draw. Setters write straight into the parameters, and what BuildConstants reads takes
 * effect at the next draw. The setters for the particle count and the frames also raise a flag
 * that ApplyChanges acts on, because the primitive count is derived.
 */
#pragma once
// The particle system of effect satellites: a swarm circling its node on
// one sine path per axis. Like the emitter it computes every particle in its
// vertex program; colour and size vary across the swarm, not over a
// particle's life, and one rotation turns them all.

#include <cstdint>
#include <memory>
#include <string>

#include "fx/PtlParticleSystem.h"

class CDspStdTexture;
class CPtlMesh;
class CPtlTrailHistory;

// Plain values without owned resources, so CopySettings and the copying constructor can take them
// over with one assignment.
struct SPtlSatelliteParameters {
  float glowAlpha = 0.0f;
  float startColor[3] = {1, 1, 1};
  float startAlpha = 1.0f;
  float endColor[3] = {0, 0, 0};
  float endAlpha = 1.0f;
  float startSize = 0.5f;
  float endSize = 0.6f;
  float randomColor = 0.2f;
  float phaseVariance = 1.0f;
  int32_t blendMode = 5;
  int32_t particleCount = 150;
  float speedFactor = 0.3f;
  float rotationSpeed = 3.1415927f;
  float radiusWeight[4] = {1, 1, 1, 0};
  float radius = 2.0f;
  // Per axis x, y, z: phase, frequency, height influence (not drawn).
  float orbit[3][3] = {{0, 1, 0}, {0.25f, 1, 0}, {0.5f, 1, 0}};
  float geometry[4] = {0.5f, 0.5f, 0.5f, 0};
  float startEndWeight = 0.0f;
  float hardness = 5.0f;
  int32_t playbackMode = 0;
  float randomSize = 0.0f;
  float synchrony = 1.0f;
  float sineSize[4] = {2, 2, 2, 1};
  float randomLuminance = 0.0f;
  float trailLength = 0.0f;
  // Each row is u offset, v offset, u size, v size; SetFrameOffset writes the first two of one
  // row, SetFrameSize the last two of all three.
  float frames[3][4] = {{0, 0, 0.125f, 0.125f}, {0, 0, 0.125f, 0.125f}, {0, 0, 0.125f, 0.125f}};
};

// The unique_ptr makes this struct uncopyable, which is why a copied satellite takes over the
// parameters and the name and loads its own texture.
struct SPtlSatelliteSettings {
  std::unique_ptr<CDspStdTexture> texture;
  std::string textureName;
  SPtlSatelliteParameters parameters;
  const SPtlSatelliteParameters& GetParameters() const { return parameters; }
};

// The members consist of whole four-float rows, as Render uploads each by address and row count; a
// changed dimension here needs the same count there.
struct SPtlSatelliteConstants {
  float worldView[3][4];
  float projection[4][4];
  float startColor[4], endColor[4], geometry[4];
  float orbit[2][4];
  float playback[4], colorRandom[4], luminanceRandom[4], size[4];
  float rotation[2][4];
  float sineSize[4], weight[4], radius[4], sizeRandom[4];
  // One row per entry of the history, which UpdateTrail builds with 48.
  float trail[48][4];
  float frames[3][4];
};

class CPtlSatellite final : public CPtlParticleSystem {
 public:
  CPtlSatellite(const std::string& textureName, CPtlMesh* mesh);
  CPtlSatellite(const CPtlSatellite& source, CPtlMesh* mesh);
  // Defined in the .cpp, where the types behind the unique_ptr members are complete.
  ~CPtlSatellite() override;

  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlSatellite; }
  static void GetTypeName(std::string& out) { out = "Ptl Satellite"; }

  void SetTexture(const std::string& name);
  // Acts only on a raised change flag: the primitive count, and with
  // `updateTrail` the trail history.
  void ApplyChanges(uint32_t updateTrail);
  void CopySettings(const SPtlSatelliteParameters& parameters);

  void SetGlowAlpha(float v) { P().glowAlpha = v; }
  void SetStartColor(const float rgb[3]);
  void SetStartAlpha(float v) { P().startAlpha = v; }
  void SetEndColor(const float rgb[3]);
  void SetEndAlpha(float v) { P().endAlpha = v; }
  void SetStartSize(float v) { P().startSize = v; }
  void SetEndSize(float v) { P().endSize = v; }
  void SetRandomColor(float v) { P().randomColor = v; }
  void SetBlendMode(int32_t v) { P().blendMode = v; }
  void SetParticleCount(int32_t v) {
    P().particleCount = v;
    m_changed = 1;
  }
  void SetSpeedFactor(float v) { P().speedFactor = v; }
  void SetRotationSpeed(float v) { P().rotationSpeed = v; }
  void SetRadiusWeight(const float xyz[3]);
  void SetRadius(float v) { P().radius = v; }
  // Column `column` (0 phase, 1 frequency, 2 height influence) from x, y, z.
  void SetOrbitColumn(uint32_t column, const float xyz[3]);
  void SetGeometry(const float xyz[3]);
  void SetStartEndWeight(float v) { P().startEndWeight = v; }
  // Zero, negative and NaN values fall back to the default 5; 0.2 stays 0.2.
  void SetHardness(float v) { P().hardness = v > 0.0f ? v : 5.0f; }
  void SetPlaybackMode(int32_t v) { P().playbackMode = v; }
  void SetRandomSize(float v) { P().randomSize = v; }
  void SetSynchrony(float v) { P().synchrony = v; }
  void SetSineSize(const float xyz[3]);
  void SetRandomLuminance(float v) { P().randomLuminance = v; }
  void SetTrailLength(float v) { P().trailLength = v; }
  void SetFrameOffset(uint32_t frame, float u, float v);
  void SetFrameSize(float u, float v);

  const SPtlSatelliteParameters& GetParameters() const { return m_settings.parameters; }
  // Null while there is no trail. The system owns the history and may drop it in UpdateTrail, so
  // the pointer must not be kept.
  const CPtlTrailHistory* GetTrail() const { return m_trail.get(); }

  void BuildConstants(SPtlSatelliteConstants& out, const CGeoTransform& world, const CGeoTransform& worldView,
                      const float projection[4][4]);

 private:
  SPtlSatelliteParameters& P() { return m_settings.parameters; }
  void UpdateTrail();

  SPtlSatelliteSettings m_settings;
  uint32_t m_changed = 0;
  std::unique_ptr<CPtlTrailHistory> m_trail;
  // Not owned: the destructor leaves it alone.
  CPtlMesh* m_mesh;
};
