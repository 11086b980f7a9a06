/*
 * Turns the settings of a satellite system into vertex program constants and draws it.
 * BuildConstants derives the whole constant block from the parameters, the current time and the
 * trail, and Render uploads it at each draw, so the particles need no state of their own on the
 * CPU. Two things are derived outside the draw and have to follow the parameters: the primitive
 * count and the optional trail history. The constructors, CopySettings and ApplyChanges bring them
 * up to date.
 */
#include "fx/PtlSatellite.h"

#include <algorithm>
#include <cmath>

#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "fx/PtlMesh.h"
#include "fx/PtlPrograms.h"
#include "fx/PtlTrailHistory.h"

namespace {

// Shorter trails than this count as none, and UpdateTrail then drops the history.
constexpr float kSatelliteMinTrail = 0.000001f;

}  // namespace

CPtlSatellite::CPtlSatellite(const std::string& textureName, CPtlMesh* mesh) : m_mesh(mesh) {
  m_settings.textureName = textureName;
  PtlLoadParticleTexture(m_settings.texture, textureName);
  // Two primitives per particle: the default 150 particles give 300.
  m_data.primitiveCount = 2 * P().particleCount;
  UpdateTrail();
}

// Neither the source's texture object nor its trail samples are shared: the texture is loaded
// again by name and the trail starts fresh from the copied length.
CPtlSatellite::CPtlSatellite(const CPtlSatellite& source, CPtlMesh* mesh) : m_mesh(mesh) {
  m_settings.parameters = source.m_settings.parameters;
  m_settings.textureName = source.m_settings.textureName;
  PtlLoadParticleTexture(m_settings.texture, m_settings.textureName);
  m_data.primitiveCount = 2 * P().particleCount;
  UpdateTrail();
}

CPtlSatellite::~CPtlSatellite() {
  m_trail.reset();
  m_settings.texture.reset();
}

void CPtlSatellite::SetTexture(const std::string& name) {
  m_settings.texture.reset();
  m_settings.textureName = name;
  PtlLoadParticleTexture(m_settings.texture, name);
}

void CPtlSatellite::ApplyChanges(uint32_t updateTrail) {
  if (!m_changed) return;
  m_data.primitiveCount = 2 * P().particleCount;
  m_changed = 0;
  if (updateTrail) UpdateTrail();
}

void CPtlSatellite::CopySettings(const SPtlSatelliteParameters& parameters) {
  // Compared before the assignment overwrites the old length; an unchanged length leaves the
  // collected samples alone.
  const bool trailDiffers = parameters.trailLength != P().trailLength;
  m_settings.parameters = parameters;
  m_data.primitiveCount = 2 * P().particleCount;
  m_changed = 0;
  if (trailDiffers) UpdateTrail();
}

// The history is built with the raw step, and SetStep then applies the lower limit. A length of
// 500 gives a step of 0.5, so 48 entries span 24; a length of 0.05 would give 0.00005 and is
// raised to 0.0001. An existing ring keeps its samples when the step changes.
void CPtlSatellite::UpdateTrail() {
  const float length = P().trailLength;
  if (length >= kSatelliteMinTrail) {
    if (!m_trail) m_trail = std::make_unique<CPtlTrailHistory>(48, length * 0.001f);
    m_trail->SetStep(length * 0.001f);
  } else {
    m_trail.reset();
  }
}

void CPtlSatellite::SetStartColor(const float rgb[3]) { std::copy(rgb, rgb + 3, P().startColor); }
void CPtlSatellite::SetEndColor(const float rgb[3]) { std::copy(rgb, rgb + 3, P().endColor); }
void CPtlSatellite::SetRadiusWeight(const float xyz[3]) { PtlSet4(P().radiusWeight, xyz[0], xyz[1], xyz[2], 0.0f); }
void CPtlSatellite::SetGeometry(const float xyz[3]) { PtlSet4(P().geometry, xyz[0], xyz[1], xyz[2], 1.0f); }
void CPtlSatellite::SetSineSize(const float xyz[3]) { PtlSet4(P().sineSize, xyz[0], xyz[1], xyz[2], 0.0f); }

// Writes one value into each axis row: column 1 with (1, 2, 3) sets the three frequencies and
// leaves the phases alone. A column of 3 or more is ignored.
void CPtlSatellite::SetOrbitColumn(uint32_t column, const float xyz[3]) {
  if (column >= 3) return;
  for (int axis = 0; axis < 3; ++axis) P().orbit[axis][column] = xyz[axis];
}

void CPtlSatellite::SetFrameOffset(uint32_t frame, float u, float v) {
  if (frame >= 3) return;
  P().frames[frame][0] = u;
  P().frames[frame][1] = v;
  m_changed = 1;
}

void CPtlSatellite::SetFrameSize(float u, float v) {
  for (float* f : P().frames) {
    f[2] = u;
    f[3] = v;
  }
  m_changed = 1;
}

void CPtlSatellite::BuildConstants(SPtlSatelliteConstants& c, const CGeoTransform& world,
                                   const CGeoTransform& worldView, const float projection[4][4]) {
  const SPtlSatelliteParameters& p = P();
  const float t = m_time;
  PtlTransformColumns(c.worldView, worldView);
  PtlMatrixColumns(c.projection, projection);
  PtlSet4(c.startColor, p.startColor[0], p.startColor[1], p.startColor[2], p.startAlpha);
  PtlSet4(c.endColor, p.endColor[0], p.endColor[1], p.endColor[2], p.endAlpha);
  std::copy(p.geometry, p.geometry + 4, c.geometry);
  constexpr float kTwoPi = 6.2831853f;
  // Stored by axis but sent by quantity: the first vector holds the three phases, the second the
  // three frequencies times two pi. The defaults give (0, 0.25, 0.5) and 6.2831853 for each axis.
  PtlSet4(c.orbit[0], p.orbit[0][0], p.orbit[1][0], p.orbit[2][0], 0.0f);
  PtlSet4(c.orbit[1], kTwoPi * p.orbit[0][1], kTwoPi * p.orbit[1][1], kTwoPi * p.orbit[2][1], 0.0f);
  const float phase = EvaluatePlaybackCurve(p.playbackMode, t * p.speedFactor);
  PtlSet4(c.playback, phase, 1.0f - phase, phase, phase);
  PtlSet4(c.colorRandom, p.randomColor, p.phaseVariance, 0, 0);
  PtlSet4(c.luminanceRandom, p.randomLuminance, 0, 0, 0);
  PtlSet4(c.size, p.startSize, p.endSize, 1.0f - p.synchrony, p.synchrony);
  // The square of the speed: a negative speed turns the same way.
  const float a = p.rotationSpeed * p.rotationSpeed * t;
  // The two rows of one plane rotation, worked out once for the whole swarm. At the default speed
  // the angle grows by about 9.87 per unit of time.
  PtlSet4(c.rotation[0], std::cos(a), std::sin(a), 0, 0);
  PtlSet4(c.rotation[1], -std::sin(a), std::cos(a), 0, 0);
  std::copy(p.sineSize, p.sineSize + 4, c.sineSize);
  // Maps -1..1 onto 0..1 and sends the magnitude beside it: -0.5 becomes 0.25 and 0.5.
  PtlSet4(c.weight, p.startEndWeight * 0.5f + 0.5f, std::fabs(p.startEndWeight), 0, 0);
  for (int i = 0; i < 4; ++i) c.radius[i] = p.radius * p.radiusWeight[i];
  PtlSet4(c.sizeRandom, p.randomSize, 1.0f - p.randomSize, 0, 0);
  PtlTrailPoints(m_trail.get(), c.trail, world, false, t, m_previousTime);
  for (int f = 0; f < 3; ++f) std::copy(p.frames[f], p.frames[f] + 4, c.frames[f]);
}

// A return of 0 means that the programs are missing or BeginDraw refused; no constants are
// uploaded then.
uint32_t CPtlSatellite::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) {
  CPtlPrograms* programs = CPtlPrograms::Get();
  if (!programs) return 0;
  CDspGeneratedVertexShader& vs = programs->Satellite();
  if (!BeginDraw(vs, P().blendMode, P().glowAlpha, m_settings.texture.get(), view, params)) return 0;
  SPtlSatelliteConstants c;
  BuildConstants(c, view->GetSetup().world, view->GetSetup().GetWorldView(), view->GetSetup().GetProjection().m);
  // `count` is in rows of four floats, so it has to match the first dimension of the array in the
  // constant block.
  const auto set = [&](uint32_t entry, const float* v, uint32_t count = 1) { DspSetVertexEntry(vs, entry, v, count); };
  set(kPsWorldView, &c.worldView[0][0], 3);
  set(kPsProjection, &c.projection[0][0], 4);
  set(kPsStartColor, c.startColor);
  set(kPsEndColor, c.endColor);
  set(kPsGeometry, c.geometry);
  set(kPsOrbit, &c.orbit[0][0], 2);
  set(kPsPlayback, c.playback);
  set(kPsColorRandom, c.colorRandom);
  set(kPsLuminanceRandom, c.luminanceRandom);
  set(kPsSize, c.size);
  set(kPsRotation, &c.rotation[0][0], 2);
  set(kPsSineSize, c.sineSize);
  set(kPsWeight, c.weight);
  PtlSoftConstants(vs, view, *params, P().hardness, kPsSoft, kPsScreen);
  set(kPsRadius, c.radius);
  set(kPsSizeRandom, c.sizeRandom);
  set(kPsTrail, &c.trail[0][0], 48);
  set(kPsFrames, &c.frames[0][0], 3);
  PtlDrawStates(*CDspRenderStateDX9::Get());
  return kVertexFormat;
}
