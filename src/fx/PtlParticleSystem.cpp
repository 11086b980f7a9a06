/*
 * Runs the part of a particle draw that the emitter and satellite materials share. A draw enters
 * through BeginDraw, which activates the vertex program and hands over to ApplyBlendAndPixelShader
 * for blend state, pixel program, textures and colour constants; a false result means the draw is
 * to be skipped. The free functions after it pack matrices, trail points, soft-fade values and
 * exposure into the layouts of the vertex constants. The living systems together hold one use of
 * CPtlPrograms, taken by the first and given back by the last.
 */
#include "fx/PtlParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "fx/PtlPrograms.h"
#include "fx/PtlTrailHistory.h"

namespace {

uint32_t g_ptlLivingSystems = 0;
bool g_ptlSoftParticles = false;

constexpr uint32_t kPtlBlendCodes[8] = {770, 771, 773, 774, 776, 780, 782, 783};
// Family of each blend mode: 0 A, 1 B, 2 P, 3 M.
constexpr int32_t kPtlFamilies[8] = {-1, 0, 0, 0, 2, 1, 3, 0};
constexpr const char* kPtlPixelClassNames[16] = {
    "CShdPS_PA",   "CShdPS_PB",   "CShdPS_PP",   "CShdPS_PM",   "CShdPS_PAC",   "CShdPS_PBC",
    "CShdPS_PPC",  "CShdPS_PMC",  "CShdPS_PA_S", "CShdPS_PB_S", "CShdPS_PP_S",  "CShdPS_PM_S",
    "CShdPS_PAC_S", "CShdPS_PBC_S", "CShdPS_PPC_S", "CShdPS_PMC_S"};

constexpr float kPtlPi = 3.14159265358979f;
constexpr float kPtlIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr uint32_t kPtlTextureFlags = 0x40000000;

}  // namespace

CPtlParticleSystem::CPtlParticleSystem() : CDspMaterial(kPriority) {
  if (g_ptlLivingSystems++ == 0) CPtlPrograms::AddUser();
}

CPtlParticleSystem::~CPtlParticleSystem() {
  if (g_ptlLivingSystems && --g_ptlLivingSystems == 0) {
    // Has to come before RemoveUser, which may delete the object that ReleasePixelVariants is
    // called on.
    ReleasePixelShaders();
    CPtlPrograms::RemoveUser();
  }
}

// Modes 0, 1, 2 and 5 to 9 repeat through std::fmod, which keeps the sign of x, so their ranges
// hold for x of 0 or above. An unknown mode returns x unchanged.
float CPtlParticleSystem::EvaluatePlaybackCurve(int32_t mode, float x) {
  switch (mode) {
    case 0:
      return std::fmod(x, 1.0f);
    case 1:
      return 1.0f - std::fmod(x, 1.0f);
    case 2: {
      const float y = std::fmod(x, 2.0f);
      return y > 1.0f ? 2.0f - y : y;
    }
    case 3:
      return 0.5f * std::sin(kPtlPi * x) + 0.5f;
    case 4: {
      const float s = std::sin(kPtlPi * x);
      return s * s * s * s;
    }
    case 5: {
      const float y = std::fmod(x, 1.0f);
      return 0.5f * std::sin(2.0f * kPtlPi * y) + y * y;
    }
    case 6: {
      const float y = std::fmod(x, 2.0f);
      // Slow start and steep end: y = 1 gives about 0.03 and y near 2 approaches 30/31. As y stays
      // below 2, the divisor stays above 31.
      return 15.0f * y / (31.0f * (31.0f - 15.0f * y));
    }
    case 7: {
      const float y = std::fmod(x, 2.0f);
      // Mode 6 turned round, 1 minus its value at 2 - y: it rises steeply from 1/31 and nears 1 as
      // y approaches 2.
      return 15.0f * y / (15.0f * y + 1.0f) + 0.032258064f;
    }
    case 8: {
      const float y = std::fmod(x, 2.0f);
      // Modes 8 and 9 form the same mirrored pair with 6 and 13 in place of 15 and 31, which bends
      // them less.
      return 6.0f * y / (13.0f * (13.0f - 6.0f * y));
    }
    case 9: {
      const float y = std::fmod(x, 2.0f);
      return 6.0f * y / (6.0f * y + 1.0f) + 0.07692308f;
    }
    default:
      return x;
  }
}

uint32_t CPtlParticleSystem::BlendCodeOf(int32_t blendMode) {
  return blendMode >= 0 && blendMode < 8 ? kPtlBlendCodes[blendMode] : kPtlBlendCodes[kDefaultBlendMode];
}

int32_t CPtlParticleSystem::PixelClassOf(int32_t blendMode, bool colorTexture, bool soft) {
  if (blendMode < 1 || blendMode > 7) return -1;
  // Blend mode 4 is family 2; with a colour texture and soft fade it gives 2 + 4 + 8 = 14,
  // CShdPS_PPC_S.
  return kPtlFamilies[blendMode] + (colorTexture ? 4 : 0) + (soft ? 8 : 0);
}

const char* CPtlParticleSystem::PixelClassName(uint32_t index) {
  return index < kPixelClassCount ? kPtlPixelClassNames[index] : "";
}

bool CPtlParticleSystem::SanitiseBlendMode(int32_t& blendMode) {
  // Mode 0 is replaced as well, although BlendCodeOf has a code for it.
  if (blendMode >= 1 && blendMode <= 7) return false;
  blendMode = kDefaultBlendMode;
  return true;
}

bool CPtlParticleSystem::ApplyBlendAndPixelShader(int32_t blendMode, float glowAlpha, const CDspTexture* texture,
                                                  CDspView* view, const SDspDrawParams& params, bool noSoft) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  CPtlPrograms* programs = CPtlPrograms::Get();
  if (!state || !programs) return false;
  float add[4], tint[4];
  for (int i = 0; i < 3; ++i) add[i] = params.secondColor[i];
  // The output alpha is weighted from the second colour as it came in, so this has to precede the
  // linear-space step that overwrites add[0] to add[2].
  add[3] = view && view->alphaOutput ? (add[0] * view->alphaWeights[0] + add[1] * view->alphaWeights[1] +
                                        add[2] * view->alphaWeights[2]) *
                                               view->alphaScale +
                                           view->alphaOffset
                                     : 0.0f;
  for (int i = 0; i < 4; ++i) tint[i] = params.tint[i];
  float scale = params.scales[2];
  const CDspBaseMain* main = GetDisplayDriver();
  if (main && main->GetColorSpace() == kDspColorSpaceLinear) {
    for (int i = 0; i < 3; ++i) {
      // The maxima keep std::pow off negative bases, for which a fractional exponent gives NaN; a
      // tint above 1 counts as 1 here.
      add[i] = std::pow(std::max(1.0f - tint[i], 0.0f), 0.5454f) * std::pow(std::max(add[i], 0.0f), 0.4545f);
    }
    scale = std::sqrt(std::max(scale, 0.0f));
  }
  state->SetupBlend(BlendCodeOf(blendMode), params.opacity, glowAlpha, scale, tint, add);
  if (blendMode == 0) return true;
  const bool soft = g_ptlSoftParticles && !noSoft;
  const SDspTextureInfo* info = nullptr;
  if (texture && CDspBaseTextures::Get() && texture->GetHandle() >= 0) {
    info = CDspBaseTextures::Get()->PeekTextureInfo(texture->GetHandle());
  }
  // Without texture information the format is 0, which differs from kAlphaOnlyFormat, so a
  // colour-texture class is chosen.
  const uint32_t format = info ? (info->actualFormat ? info->actualFormat : info->requestedFormat) : 0;
  const int32_t index = PixelClassOf(blendMode, format != kAlphaOnlyFormat, soft);
  if (index < 0) return false;
  CDspGeneratedPixelShader& ps = programs->Pixel(static_cast<uint32_t>(index));
  if (!ps.Activate()) return false;
  DspSetSamplerEntry(ps, kPpTexture, texture);
  if (soft) DspSetSamplerEntry(ps, kPpDepth, params.scene ? params.scene->sceneDepth : nullptr);
  DspSetPixelEntry(ps, kPpMultiplier, tint);
  DspSetPixelEntry(ps, kPpAddend, add);
  return true;
}

bool CPtlParticleSystem::BeginDraw(CDspGeneratedVertexShader& vs, int32_t blendMode, float glowAlpha,
                                   const CDspTexture* texture, CDspView* view, const SDspDrawParams* params) {
  if (!view || !params || !CDspRenderStateDX9::Get()) return false;
  vs.Activate(*params, 8);
  if (!vs.HasProgram()) return false;
  return ApplyBlendAndPixelShader(blendMode, glowAlpha, texture, view, *params, false);
}

void CPtlParticleSystem::ReleasePixelShaders() {
  if (CPtlPrograms* programs = CPtlPrograms::Get()) programs->ReleasePixelVariants();
}


void PtlSet4(float out[4], float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
}

// Register k holds column k of the rotation and translation component k, so its dot product with
// (x, y, z, 1) yields transformed coordinate k.
void PtlTransformColumns(float out[3][4], const CGeoTransform& t) {
  for (int k = 0; k < 3; ++k) {
    out[k][0] = t.rotation.m[0][k];
    out[k][1] = t.rotation.m[1][k];
    out[k][2] = t.rotation.m[2][k];
  }
  out[0][3] = t.translation.x;
  out[1][3] = t.translation.y;
  out[2][3] = t.translation.z;
}

void PtlMatrixColumns(float out[4][4], const float m[4][4]) {
  for (int k = 0; k < 4; ++k) {
    for (int r = 0; r < 4; ++r) out[k][r] = m[r][k];
  }
}

void PtlLoadParticleTexture(std::unique_ptr<CDspStdTexture>& texture, const std::string& name) {
  texture = std::make_unique<CDspStdTexture>(name, 0.0f, kPtlTextureFlags);
  CDspBaseTextures* textures = CDspBaseTextures::Get();
  if (!textures || texture->GetHandle() < 0) return;
  textures->SetUseOwnSamplerStates(texture->GetHandle(), true);
  textures->SetSamplerState(texture->GetHandle(), kDspSamplerFilters, 0x603);
  textures->SetSamplerState(texture->GetHandle(), kDspSamplerAddress, 0x501);
}

// Maps clip x from -1..1 to 0..1, and y likewise but flipped, plus half a pixel: at width 800, x =
// -1 gives 0.000625, the centre of the first pixel. Neither size may be zero.
void PtlScreenMapping(float out[4][4], float width, float height) {
  PtlSet4(out[0], 0.5f, 0, 0, 0);
  PtlSet4(out[1], 0, -0.5f, 0, 0);
  PtlSet4(out[2], 0, 0, 0, 0);
  PtlSet4(out[3], 0.5f + 0.5f / width, 0.5f + 0.5f / height, 0, 1);
}

void PtlTrailPoints(CPtlTrailHistory* trail, float out[48][4], const CGeoTransform& world, bool toLocal, float t,
                    float previousTime) {
  if (!trail) {
    for (int i = 0; i < 48; ++i) PtlSet4(out[i], 0, 0, 0, 0);
    return;
  }
  if (t < previousTime) trail->Reset();
  // Copied before the push below, so the uploaded points leave out the position of this draw.
  trail->CopyPositions(&out[0][0], 48);
  const CGeoVector3& origin = world.translation;
  // Row 0 stands for all three axes, so local points need a uniform scale: at scale 2 the dot
  // products are 4 times the local values and inverse is 0.25.
  const float inverse = 1.0f / world.rotation.Row(0).LengthSquared();
  for (int i = 0; i < 48; ++i) {
    const CGeoVector3 d(out[i][0] - origin.x, out[i][1] - origin.y, out[i][2] - origin.z);
    if (toLocal) {
      PtlSet4(out[i], world.rotation.Row(0).Dot(d) * inverse, world.rotation.Row(1).Dot(d) * inverse,
           world.rotation.Row(2).Dot(d) * inverse, 1.0f);
    } else {
      out[i][0] = d.x;
      out[i][1] = d.y;
      out[i][2] = d.z;
    }
  }
  const float position[3] = {origin.x, origin.y, origin.z};
  trail->Push(position, kPtlIdentity3, t);
}

void PtlSoftConstants(const CDspGeneratedShader& vs, const CDspView* view, const SDspDrawParams& params,
                      float hardness, uint32_t softEntry, uint32_t screenEntry) {
  const CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  if (!view || !main || main->GetPixelShaderVersion() < 0x200) return;
  const SVisSceneContext* scene = params.scene;
  // A depth scale of 0 is read as 1 because hardness is divided by it below.
  const float scale = scene && scene->depthScale != 0.0f ? scene->depthScale : 1.0f;
  const float offset = scene ? scene->depthPlane[3] : 0.0f;
  float soft[4];
  PtlSet4(soft, scale, offset, 0.0f, hardness / scale);
  DspSetVertexEntry(vs, softEntry, soft);
  uint32_t x = 0, y = 0, w = 0, h = 0;
  view->GetViewport(x, y, w, h);
  float screen[4][4];
  // An empty viewport counts as one pixel, as PtlScreenMapping divides by both sizes.
  PtlScreenMapping(screen, static_cast<float>(std::max(w, 1u)), static_cast<float>(std::max(h, 1u)));
  DspSetVertexEntry(vs, screenEntry, &screen[0][0], 4);
}

// With base 0.5, gamma 2 and scale 4 the result is 0.25 x 4 = 1, or 0.5 x 4 = 2 when flag is set.
float PtlExposure(const SDspDrawParams& params, float gamma) {
  const float base = params.scales[0];
  return (params.flag ? base : std::pow(base, gamma)) * params.scales[1];
}

// With depth writes off, overlapping particles blend instead of hiding one another, while nearer
// scene surfaces still cover them.
void PtlDrawStates(CDspRenderState& state) {
  state.SetAlphaTest(kDspCompareOff, 0.0f);
  state.SetDepth(kDspCompareLessEqual, false);
  state.SetCull(0x701);
  state.SetSrgbWrite(0x801);
}

void PtlSetSoftParticles(bool on) { g_ptlSoftParticles = on; }
