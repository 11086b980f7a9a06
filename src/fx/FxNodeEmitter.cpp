/*
 * Connects effect tracks and the effect clock to two kinds of particle system, an emitter and a
 * satellite swarm. Update sets the elapsed time first, then lets FxUpdateLocal run the tracks,
 * which return through ApplyFloat and ApplyVector. Float ids common to both kinds go through one
 * template, and the rest are handled by the kind itself. The emitter takes up its changes once at
 * the end of an update, the satellite after each float value. Each node keeps its own tile grid,
 * which turns tile numbers into texture offsets.
 */
#include "fx/FxNodeEmitter.h"

#include <algorithm>
#include <cmath>

#include "fx/FxTrack.h"
#include "fx/FxContext.h"
#include "fx/PtlEmitter.h"
#include "fx/PtlSatellite.h"

namespace {

// Differs from Truncate for negative fractions: -0.5 becomes -1 here and 0 there.
int32_t FloorInt(float value) { return FxFloor<int32_t>(value); }
int32_t Truncate(float value) { return FxTruncate<int32_t>(value); }

// Blend modes outside the table draw as "blend"; the effect file's loader
// says so, once per file.
int32_t ParticleBlendMode(float value) {
  int32_t mode = Truncate(value);
  CPtlParticleSystem::SanitiseBlendMode(mode);
  return mode;
}

// The float parameters both particle kinds share, with the same
// conversions; false for an id left to the kind.
template <class TSystem>
bool ApplySharedFloat(TSystem& s, SFxParticleTiles& tiles, uint32_t id, float value) {
  float u = 0.0f, v = 0.0f;
  switch (id) {
    case 12: s.SetStartAlpha(value); return true;
    case 13: s.SetEndAlpha(value); return true;
    case 16: s.SetStartSize(value); return true;
    case 17: s.SetEndSize(value); return true;
    case 18: s.SetStartEndWeight(value); return true;
    case 19: s.SetRandomColor(value); return true;
    case 20: s.SetRandomLuminance(value); return true;
    case 21: s.SetRandomSize(value); return true;
    case 22: s.SetBlendMode(ParticleBlendMode(value)); return true;
    case 24:
    case 41:
    case 42:
      tiles.Offset(value, u, v);
      // Ids 24, 41 and 42 fill frame slots 0, 1 and 2. The offset is worked out with the grid as
      // it stands now.
      s.SetFrameOffset(id == 24 ? 0 : id == 41 ? 1 : 2, u, v);
      return true;
    case 31: s.SetRotationSpeed(value); return true;
    case 33: s.SetSpeedFactor(value); return true;
    case 34: s.SetPlaybackMode(Truncate(value)); return true;
    case 36: s.SetParticleCount(FloorInt(value)); return true;
    case 37: s.SetTrailLength(value); return true;
    case 52:
      // The division must be set before the frame size is read from the grid. Frame offsets set
      // earlier stay as they are until their own ids are applied again.
      tiles.SetDivision(value);
      s.SetFrameSize(tiles.size, tiles.size);
      return true;
    case 60: s.SetGlowAlpha(value); return true;
    case 63: s.SetHardness(value); return true;
    default: return false;
  }
}

void ToArray(const CGeoVector3& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Seconds or not, the unit is that of the context's clock; a node without a context stays at time
// 0.
float EffectTime(const SFxContext* context) { return context ? context->time - context->startTime : 0.0f; }

}  // namespace

void SFxParticleTiles::Offset(float shape, float& u, float& v) const {
  // With the default 8 tiles per side, shape 10 is column 2, row 1, giving u 0.25 and v 0.125.
  // Columns wrap but rows do not: shape 64 gives v 1.0.
  const auto n = static_cast<uint32_t>(FxTruncate<int64_t>(shape));
  u = static_cast<float>(n % count) * size;
  v = static_cast<float>(n / count) * size;
}

void SFxParticleTiles::SetDivision(float value) {
  // The clamp keeps the shift defined and the count at least 1, so Offset never divides by zero. A
  // value of 3.7 gives k 3, 8 tiles and size 0.125; -2 gives one tile of size 1.
  const int32_t k = std::clamp(FloorInt(value), 0, 31);
  count = 1u << k;
  size = 1.0f / static_cast<float>(count);
}

CFxNodeEmitter::CFxNodeEmitter(SFxContext* context, int32_t particleCount, const std::string& resource,
                               IDrwRenderScene* scene, CDrwNodeLink* link)
    : CFxNode(context), CPtlEmitterNode(particleCount, resource, scene, link) {
  SetResourceName(resource);
}

// The grid is copied because later tile numbers are read against it. The pending transform is not,
// since an update starts it from the identity.
CFxNodeEmitter::CFxNodeEmitter(const CFxNodeEmitter& other, IDrwRenderScene* scene)
    : CFxNode(other),
      CPtlEmitterNode(other, scene),
      m_tiles(other.m_tiles) {}

CDrwNode* CFxNodeEmitter::Clone(IDrwRenderScene* scene) const {
  return new CFxNodeEmitter(*this, scene == OwnContext() ? GetContext() : scene);
}

bool CFxNodeEmitter::Update(CDspView*) {
  GetEmitter().SetTime(EffectTime(GetFxContext()));
  FxUpdateLocal(*this, *this, m_pendingLocal);
  // Comes after the tracks so that the values they have just set are taken up in this same update.
  GetEmitter().ApplyChanges();
  return true;
}

void CFxNodeEmitter::SetParameter(const SFxStaticParameter& p) {
  // The legacy flag is the inverse of the version: 0 turns it on, any other value turns it off.
  if (p.id == kFxStaticFXVersion) GetEmitter().SetLegacy(p.value[0] == 0.0f ? 1 : 0);
}

void CFxNodeEmitter::GetParameter(SFxStaticParameter& p) {
  // Only the flag is kept, so a version set as 2 reads back as 1.
  if (p.id == kFxStaticFXVersion) p.value[0] = GetEmitter().IsLegacy() == 0 ? 1.0f : 0.0f;
}

void CFxNodeEmitter::ApplyFloat(uint32_t id, float value) {
  CPtlEmitter& e = GetEmitter();
  // Shared ids end here; the switch below sees just those the template declined.
  if (ApplySharedFloat(e, m_tiles, id, value)) return;
  switch (id) {
    case 14: e.SetStartRadiance(value); break;
    case 15: e.SetEndRadiance(value); break;
    // Switches driven by a float track turn on strictly above 0.5, so 0.5 itself is off.
    case 23: e.SetUseLighting(value > 0.5f); break;
    case 25: e.SetForce(value); break;
    case 29: e.SetPhaseVariance(value); break;
    case 30: e.SetPhaseStart(value); break;
    case 35: e.SetRandomForceFactor(value); break;
    case 38: e.SetUseRadiance(value > 0.5f); break;
    case 39: e.SetRotationOffset(value); break;
    case 56: e.SetOpticalDensity(value); break;
    case 59: e.SetHdrExponent(value); break;
    default: break;
  }
}

void CFxNodeEmitter::ApplyVector(uint32_t id, const CGeoVector3& value) {
  if (id <= 2) {
    // Ids 0 to 2 are the transform and never reach the emitter. The link scale stretches the
    // translation alone.
    FxApplyTransform(m_pendingLocal, id, value, id == 0 ? FxLinkScale(*this) : 1.0f);
    return;
  }
  CPtlEmitter& e = GetEmitter();
  float xyz[3];
  ToArray(value, xyz);
  switch (id) {
    case 10: e.SetStartColor(xyz); break;
    case 11: e.SetEndColor(xyz); break;
    case 26: e.SetForceDirection(xyz); break;
    case 27: e.SetForceVariance(xyz); break;
    case 28: e.SetGravity(xyz); break;
    case 32: e.SetGeometry(xyz); break;
    case 57: e.SetEmissiveColor(0, xyz); break;
    case 58: e.SetEmissiveColor(1, xyz); break;
    default: break;
  }
}

void CFxNodeEmitter::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "Emitter";
  CFxNode::DescribeParameters(d);
  for (uint32_t id : {0u, 1u, 2u, 25u, 35u, 26u, 27u, 28u, 29u, 30u, 31u, 39u, 33u, 32u}) {
    DescribeParameter(d.parameters, id);
  }
  // Goes into a separate list, so its place between the two loops does not affect the order of the
  // track parameters.
  DescribeStaticParameter(d.staticParameters, kFxStaticFXVersion);
  for (uint32_t id : {60u, 12u, 13u, 56u, 10u, 11u, 57u, 58u, 19u, 20u, 38u, 14u, 15u, 59u,
                      63u, 16u, 17u, 21u, 18u, 22u, 23u, 52u, 36u, 34u, 24u, 41u, 42u, 37u}) {
    DescribeParameter(d.parameters, id);
  }
}

CFxNodeSatellite::CFxNodeSatellite(SFxContext* context, int32_t particleCount, const std::string& resource,
                                   IDrwRenderScene* scene, CDrwNodeLink* link)
    : CFxNode(context), CPtlSatelliteNode(particleCount, resource, scene, link) {
  SetResourceName(resource);
}

CFxNodeSatellite::CFxNodeSatellite(const CFxNodeSatellite& other, IDrwRenderScene* scene)
    : CFxNode(other),
      CPtlSatelliteNode(other, scene),
      m_tiles(other.m_tiles) {}

CDrwNode* CFxNodeSatellite::Clone(IDrwRenderScene* scene) const {
  return new CFxNodeSatellite(*this, scene == OwnContext() ? GetContext() : scene);
}

// Unlike the emitter's update, this one ends without applying changes, because ApplyFloat does so
// itself.
bool CFxNodeSatellite::Update(CDspView*) {
  GetSatellite().SetTime(EffectTime(GetFxContext()));
  FxUpdateLocal(*this, *this, m_pendingLocal);
  return true;
}

void CFxNodeSatellite::ApplyFloat(uint32_t id, float value) {
  CPtlSatellite& s = GetSatellite();
  if (!ApplySharedFloat(s, m_tiles, id, value)) {
    if (id == 45) s.SetSynchrony(value);
    if (id == 46) s.SetRadius(value);
  }
  // Outside the if, so that shared ids, the two satellite ids and unhandled ones all reach it.
  s.ApplyChanges(1);
}

void CFxNodeSatellite::ApplyVector(uint32_t id, const CGeoVector3& value) {
  if (id <= 2) {
    FxApplyTransform(m_pendingLocal, id, value, id == 0 ? FxLinkScale(*this) : 1.0f);
    return;
  }
  CPtlSatellite& s = GetSatellite();
  float xyz[3];
  ToArray(value, xyz);
  switch (id) {
    case 10: s.SetStartColor(xyz); break;
    case 11: s.SetEndColor(xyz); break;
    case 32: s.SetGeometry(xyz); break;
    case 47: s.SetRadiusWeight(xyz); break;
    // Ids 48 to 50 carry one orbit column each, so a full orbit matrix takes three vector
    // parameters.
    case 48: s.SetOrbitColumn(0, xyz); break;
    case 49: s.SetOrbitColumn(1, xyz); break;
    case 50: s.SetOrbitColumn(2, xyz); break;
    case 51: s.SetSineSize(xyz); break;
    default: break;
  }
}

void CFxNodeSatellite::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "Satellite";
  CFxNode::DescribeParameters(d);
  // Covers the shared float ids plus the satellite's own 45 to 51; keep it in step with the Apply
  // methods.
  for (uint32_t id : {0u,  1u,  2u,  31u, 33u, 32u, 60u, 12u, 13u, 10u, 11u, 19u, 20u, 16u, 17u, 21u, 18u,
                      63u, 22u, 52u, 36u, 34u, 24u, 41u, 42u, 37u, 45u, 46u, 47u, 48u, 49u, 50u, 51u}) {
    DescribeParameter(d.parameters, id);
  }
}
