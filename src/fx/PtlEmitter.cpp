/*
 * Carries the settings of an effect emitter to the vertex program. Setters write into one
 * parameter record, and those that affect the primitive count, the trail or the bounding box also
 * raise a flag; these derived values are stale until ApplyChanges has run. Render picks the
 * program, lets BuildConstants turn the parameters, the current time and the trail into a record
 * of registers, and uploads them entry by entry. The mesh is only pointed to, never released here.
 */
#include "fx/PtlEmitter.h"

#include <algorithm>
#include <cmath>

#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "fx/PtlMesh.h"
#include "fx/PtlPrograms.h"
#include "fx/PtlTrailHistory.h"

// The three change flags start at 1, so the final ApplyChanges derives the count, trail and bounds
// from the default parameters.
CPtlEmitter::CPtlEmitter(const std::string& textureName, CPtlMesh* mesh) : m_mesh(mesh) {
  m_settings.textureName = textureName;
  LoadTexture();
  m_data.primitiveCount = 2 * P().particleCount;
  ApplyChanges();
}

// The settings are copied field by field because the texture is held by a unique_ptr and cannot be
// copied. The flags are not taken from the source but start raised, so this object derives its own
// count, trail and bounds.
CPtlEmitter::CPtlEmitter(const CPtlEmitter& source, CPtlMesh* mesh) : m_mesh(mesh), m_legacy(source.m_legacy) {
  m_settings.parameters = source.m_settings.parameters;
  m_settings.textureName = source.m_settings.textureName;
  LoadTexture();
  ApplyChanges();
}

// Defined here because the header only declares the texture and trail types, and unique_ptr needs
// them complete to delete them.
CPtlEmitter::~CPtlEmitter() {
  m_settings.texture.reset();
  m_trail.reset();
}

void CPtlEmitter::LoadTexture() { PtlLoadParticleTexture(m_settings.texture, m_settings.textureName); }

// The old texture is let go before the name changes, so it is never paired with the new name.
void CPtlEmitter::SetTexture(const std::string& name) {
  m_settings.texture.reset();
  m_settings.textureName = name;
  LoadTexture();
}

void CPtlEmitter::SetStartColor(const float rgb[3]) { std::copy(rgb, rgb + 3, P().startColor); }
void CPtlEmitter::SetEndColor(const float rgb[3]) { std::copy(rgb, rgb + 3, P().endColor); }

// The fourth component stays 0 here and in the force direction, since BuildConstants scales all
// four; SetGeometry stores 1 there instead.
void CPtlEmitter::SetGravity(const float xyz[3]) {
  PtlSet4(P().gravity, xyz[0], xyz[1], xyz[2], 0.0f);
  m_boundsChanged = 1;
}

void CPtlEmitter::SetForceDirection(const float xyz[3]) {
  PtlSet4(P().forceDirection, xyz[0], xyz[1], xyz[2], 0.0f);
  m_boundsChanged = 1;
}

void CPtlEmitter::SetGeometry(const float xyz[3]) {
  PtlSet4(P().geometry, xyz[0], xyz[1], xyz[2], 1.0f);
  m_boundsChanged = 1;
}

void CPtlEmitter::SetForceVariance(const float xyz[3]) {
  std::copy(xyz, xyz + 3, P().forceVariance);
  m_boundsChanged = 1;
}

// Index 0 is the start colour and 1 the end colour; a larger index is ignored.
void CPtlEmitter::SetEmissiveColor(uint32_t index, const float rgb[3]) {
  if (index < 2) std::copy(rgb, rgb + 3, P().emissive[index]);
}

void CPtlEmitter::SetFrameOffset(uint32_t frame, float u, float v) {
  if (frame >= 3) return;
  P().frames[frame][0] = u;
  P().frames[frame][1] = v;
}

// Writes the same size into all three frames and leaves the offsets of SetFrameOffset alone.
void CPtlEmitter::SetFrameSize(float u, float v) {
  for (float* f : P().frames) {
    f[2] = u;
    f[3] = v;
  }
}

// Each flag is handled on its own, so a call with none raised does nothing. A particle takes two
// primitives: 250 particles give a count of 500.
void CPtlEmitter::ApplyChanges() {
  if (m_countChanged) {
    m_data.primitiveCount = 2 * P().particleCount;
    m_countChanged = 0;
  }
  if (m_trailChanged) {
    m_trailChanged = 0;
    UpdateTrail();
  }
  if (m_boundsChanged) {
    m_boundsChanged = 0;
    ComputeBounds();
  }
}

// Any field may differ in the new record, so all three flags go up. The texture and its name are
// not part of the record and stay.
void CPtlEmitter::CopySettings(const SPtlEmitterParameters& parameters) {
  m_settings.parameters = parameters;
  m_countChanged = m_trailChanged = m_boundsChanged = 1;
  ApplyChanges();
}

// A change of length keeps the existing history and only alters its step, so a length of 20 sets
// 0.02. Below kMinTrailLength, zero and negative included, the history is dropped.
void CPtlEmitter::UpdateTrail() {
  const float length = P().trailLength;
  if (length >= kMinTrailLength) {
    if (!m_trail) m_trail = std::make_unique<CPtlTrailHistory>(kTrailEntries, length * 0.001f);
    m_trail->SetStep(length * 0.001f);
  } else {
    m_trail.reset();
  }
}

// Encloses the particles' reach from the six axis ends of the geometry, the force with and without
// its random reduction, its spread along each axis, and gravity at full and at a tenth. With the
// default parameters the spread is 4.8 * 0.27 = 1.296 and the widening 0.6 * 0.381 = 0.2286, so
// the box is 1.5246 each way.
void CPtlEmitter::ComputeBounds() {
  const SPtlEmitterParameters& p = P();
  CGeoVector3 lo(-0.0001f, -0.0001f, -0.0001f), hi(0.0001f, 0.0001f, 0.0001f);
  const auto grow = [&](const CGeoVector3& v) {
    lo = CGeoVector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
    hi = CGeoVector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
  };
  CGeoVector3 g(p.gravity[0], p.gravity[1], p.gravity[2]);
  // Must match gravityScale in BuildConstants, or the box would not fit what is drawn: a force of
  // 4.8 multiplies gravity by 4.8, one of 0.5 leaves it as it is.
  if (p.force > 1.0f) g = g * p.force;
  const CGeoVector3 d = CGeoVector3(p.forceDirection[0], p.forceDirection[1], p.forceDirection[2]) * p.force;
  const CGeoVector3 v(p.force * p.forceVariance[0], p.force * p.forceVariance[1], p.force * p.forceVariance[2]);
  const CGeoVector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const CGeoVector3 geometry(p.geometry[0], p.geometry[1], p.geometry[2]);
  for (const CGeoVector3& a : axes) {
    const CGeoVector3 e(geometry.x * a.x, geometry.y * a.y, geometry.z * a.z);
    grow(e);
    for (const CGeoVector3& b : axes) {
      const CGeoVector3 w(v.x * b.x, v.y * b.y, v.z * b.z);
      for (float u : {1.0f, 1.0f - p.randomForceFactor}) {
        const CGeoVector3 q = d * u + w;
        grow(e + q + g);
        grow(e + q + g * 0.1f);
      }
    }
  }
  const float widen = 0.6f * p.startSize;
  m_bounds[0] = lo.x - widen;
  m_bounds[1] = lo.y - widen;
  m_bounds[2] = lo.z - widen;
  m_bounds[3] = hi.x + widen;
  m_bounds[4] = hi.y + widen;
  m_bounds[5] = hi.z + widen;
}

// Planck's formula at wavelengths of 700 and 400 nanometres, the larger result counting. It needs
// double: at a temperature of 100 the exponential is about e^359, far beyond a float.
float CPtlEmitter::BlackBodyRadiance(float temperature) {
  float best = 0.0f;
  for (double lambda : {0.0000007, 0.0000004}) {
    const double b = 3.72198e-16 / (std::pow(lambda, 5.0) * (std::exp(0.0143563 / (lambda * temperature)) - 1.0));
    best = std::max(best, static_cast<float>(b));
  }
  return best;
}

void CPtlEmitter::BuildConstants(SPtlEmitterConstants& c, const CGeoTransform& world, const CGeoTransform& worldView,
                                 const float projection[4][4], float exposure, float exposureOfHdr) {
  const SPtlEmitterParameters& p = P();
  const float t = m_time;
  PtlTransformColumns(c.worldView, worldView);
  PtlMatrixColumns(c.projection, projection);
  // Colours, sizes and radiances travel as a start and a difference: alpha going from 1 to 0.5 is
  // sent as 1 and -0.5.
  PtlSet4(c.startColor, p.startColor[0], p.startColor[1], p.startColor[2], p.startAlpha);
  PtlSet4(c.colorChange, p.endColor[0] - p.startColor[0], p.endColor[1] - p.startColor[1],
       p.endColor[2] - p.startColor[2], p.endAlpha - p.startAlpha);
  PtlSet4(c.emissiveStart, p.emissive[0][0], p.emissive[0][1], p.emissive[0][2], 0.0f);
  PtlSet4(c.emissiveChange, p.emissive[1][0] - p.emissive[0][0], p.emissive[1][1] - p.emissive[0][1],
       p.emissive[1][2] - p.emissive[0][2], 0.0f);
  std::copy(p.geometry, p.geometry + 4, c.geometry);
  const float phase = EvaluatePlaybackCurve(p.playbackMode, t * p.speedFactor);
  PtlSet4(c.playback, phase, 1.0f - phase, phase, phase);
  PtlSet4(c.colorRandom, p.randomColor, p.randomLuminance, p.phaseStart, 1.0f - p.phaseStart);
  // The factor turns degrees into radians, 90 becoming about 1.5708; rotationSpeed is in radians
  // already.
  PtlSet4(c.phaseRotation, p.phaseVariance, p.useLighting ? 1.0f : 0.0f, p.rotationOffset * 0.017453292f,
       t * p.rotationSpeed);
  PtlSet4(c.size, p.startSize, p.endSize - p.startSize, 0, 0);
  PtlSet4(c.forceSpread, p.force * p.forceVariance[0], p.force * p.forceVariance[1], p.force * p.forceVariance[2],
       p.randomForceFactor);
  // Maps a weight of -1 to 1 onto 0 to 1 and sends its magnitude beside it: -0.5 gives 0.25 and
  // 0.5.
  PtlSet4(c.weight, p.startEndWeight * 0.5f + 0.5f, std::fabs(p.startEndWeight), 0, 0);
  for (int i = 0; i < 4; ++i) c.force[i] = p.force * p.forceDirection[i];
  const float gravityScale = p.force > 1.0f ? p.force : 1.0f;
  for (int i = 0; i < 4; ++i) c.gravity[i] = p.gravity[i] * gravityScale;
  PtlSet4(c.sizeRandom, p.randomSize, 1.0f - p.randomSize, 0, 0);
  float r0 = 0.0f, r1 = 0.0f;
  if (m_legacy) {
    // This value stands unless radiance is in use and both ends are above zero, as log2 has no
    // result for zero or less.
    r0 = r1 = 0.6931472f;
    if (p.useRadiance && p.startRadiance > 0.0f && p.endRadiance > 0.0f) {
      r0 = std::log2(BlackBodyRadiance(p.startRadiance) * exposure) / 8.0f;
      r1 = std::log2(BlackBodyRadiance(p.endRadiance) * exposure) / 8.0f;
    }
    PtlSet4(c.radiance, r0, r1 - r0, 0, 0);
  } else {
    if (p.useRadiance) {
      r0 = std::log(exposureOfHdr * p.startRadiance) * 0.65570486f;
      r1 = std::log(exposureOfHdr * p.endRadiance) * 0.65570486f;
    }
    PtlSet4(c.radiance, r0, r1 - r0, p.opticalDensity * 2.8853900f, 0);
  }
  // m_trail is null when the trail length is under the minimum, and is passed on as such.
  PtlTrailPoints(m_trail.get(), c.trail, world, true, t, m_previousTime);
  for (int f = 0; f < 3; ++f) std::copy(p.frames[f], p.frames[f] + 4, c.frames[f]);
}

// Returns 0 before touching the trail or any constant when there are no programs or BeginDraw
// refuses; otherwise the vertex format.
uint32_t CPtlEmitter::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) {
  CPtlPrograms* programs = CPtlPrograms::Get();
  if (!programs) return 0;
  CDspGeneratedVertexShader& vs = programs->Emitter(m_legacy != 0);
  if (!BeginDraw(vs, P().blendMode, P().glowAlpha, m_settings.texture.get(), view, params)) return 0;
  const CGeoMatrix44& projection = view->GetSetup().GetProjection();
  SPtlEmitterConstants c;
  // Both exposures are handed over, and the legacy flag decides which one is used: the one for
  // exponent 1 with legacy radiance, the one for hdrExponent otherwise.
  BuildConstants(c, view->GetSetup().world, view->GetSetup().GetWorldView(), projection.m,
                 PtlExposure(*params, 1.0f), PtlExposure(*params, P().hdrExponent));
  // The count is in registers of four floats. Entries with more than one pass the address of their
  // first float and rely on the rows lying back to back.
  const auto set = [&](uint32_t entry, const float* v, uint32_t count = 1) { DspSetVertexEntry(vs, entry, v, count); };
  set(kPeWorldView, &c.worldView[0][0], 3);
  set(kPeProjection, &c.projection[0][0], 4);
  set(kPeStartColor, c.startColor);
  set(kPeColorChange, c.colorChange);
  // Emissive colours set on a legacy emitter therefore do not reach its program.
  if (!m_legacy) {
    set(kPeEmissiveStart, c.emissiveStart);
    set(kPeEmissiveChange, c.emissiveChange);
  }
  set(kPeGeometry, c.geometry);
  set(kPePlayback, c.playback);
  set(kPeColorRandom, c.colorRandom);
  set(kPePhaseRotation, c.phaseRotation);
  set(kPeSize, c.size);
  set(kPeForceSpread, c.forceSpread);
  set(kPeWeight, c.weight);
  set(kPeForce, c.force);
  set(kPeGravity, c.gravity);
  set(kPeSizeRandom, c.sizeRandom);
  set(kPeRadiance, c.radiance);
  // BuildConstants leaves c.soft and c.screen unset, so they must not be uploaded from c; their
  // entries are given to this call.
  PtlSoftConstants(vs, view, *params, P().hardness, kPeSoft, kPeScreen);
  set(kPeTrail, &c.trail[0][0], 48);
  set(kPeFrames, &c.frames[0][0], 3);
  PtlDrawStates(*CDspRenderStateDX9::Get());
  return kVertexFormat;
}
