/*
 * Draws water and lava surfaces and builds the ripple texture that the water passes sample. A
 * material listens to the parameter store and turns its three named sets into constants whenever
 * they change; drawing only reads the results. Render picks the water or lava path of one shared
 * handler by the material's kind. Both paths gather the per-draw values in MakeWaterFrame,
 * activate a program pair, write its entries and end with the blend, depth and sRGB states. The
 * ripple texture is computed on the CPU when the handler is made.
 */
#include "mtl/MtlWater.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlCommon.h"
#include "mtl/MtlLava.h"
#include "mtl/MtlPrograms.h"
#include "mtl/MtlWaterFrame.h"
#include "platform/display/DspPixelFormat.h"

namespace {

// Log2 of e, which turns a base e exponent into a base 2 one: e^-1 equals 2^-1.442695, about
// 0.368.
constexpr float kLog2e = 1.442695f;

// The handler's programs in the order it makes them.
constexpr EMtlProgram kWaterPrograms[16] = {
    EMtlProgram::kVsWaterMUL,          EMtlProgram::kVsWaterADD,
    EMtlProgram::kPsWaterMUL,          EMtlProgram::kPsWaterADD,
    EMtlProgram::kVsWaterBumpReflectionMUL, EMtlProgram::kVsWaterBumpReflectionADD,
    EMtlProgram::kPsWaterBumpReflectionMUL, EMtlProgram::kPsWaterBumpReflectionADD,
    EMtlProgram::kVsWaterSINGLE,       EMtlProgram::kPsWaterSINGLE,
    EMtlProgram::kPsWaterLava,         EMtlProgram::kVsWaterLava,
    EMtlProgram::kPsWaterLavaDC,       EMtlProgram::kPsWaterLavaNS,
    EMtlProgram::kVsWaterLavaDC,       EMtlProgram::kVsWaterLavaNS,
};
// Each value indexes both kWaterPrograms and m_programs, so the two lists must keep the same
// order. The draw code casts a program to a vertex or pixel shader by its slot alone, so a shifted
// entry would be cast to the wrong type. Note that kPsLava stands before kVsLava.
enum EWaterSlot : uint32_t {
  kVsMul, kVsAdd, kPsMul, kPsAdd, kVsBrMul, kVsBrAdd, kPsBrMul, kPsBrAdd, kVsSingle, kPsSingle,
  kPsLava, kVsLava, kPsLavaDC, kPsLavaNS, kVsLavaDC, kVsLavaNS,
};

// The centre is in turns of the texture, so only its fraction matters: 5.22 lies where 0.22 does.
// A larger k packs the rings closer together.
struct SRipple {
  double cx, cy, k;
};
constexpr SRipple kRipples[20] = {
    {5.22, -0.54, 41}, {-2.26, 5.33, 43}, {-4.33, 6.13, 47}, {2.54, -1.26, 51}, {-7.57, 6.82, 53},
    {-6.63, 7.11, 57}, {5.99, -4.08, 59}, {-3.76, -2.79, 61}, {-2.72, -5.7, 62}, {2.43, 9.56, 63},
    {6.47, 2.56, 66},  {9.51, -0.74, 69}, {9.5, -0.78, 70},   {-6.96, 3.49, 71}, {-6.98, 3.48, 72},
    {-7.63, -6.14, 75}, {4.85, 9.33, 79}, {-3.24, 8.95, 81},  {0.18, 7.51, 87},  {1.47, -4.01, 89},
};

void Vec3(const float in[3], float w, float out[4]) {
  std::copy(in, in + 3, out);
  out[3] = w;
}

}  // namespace

namespace mtl {

// The frame starts zeroed, and blocks that are skipped rely on it: fog stays zero without both
// feature bits, and the scale stays zero without a view or a scene.
SWaterFrame MakeWaterFrame(const CDspView* view, const SMtlWaterWaveConstants& w, const SDspDrawParams& params,
                           bool rootColors) {
  SWaterFrame f{};
  float sum = 0.0f;
  for (int i = 0; i < 4; ++i) {
    sum += w.amplitudes[i];
    // These are the constant factors in the x and z derivatives of A cos(W.x x + W.z z + ...). An
    // amplitude of 0.5 with W.x = 2 gives -1.
    f.dx[i] = -w.amplitudes[i] * w.waves[i][0];
    f.dz[i] = -w.amplitudes[i] * w.waves[i][2];
  }
  f.time[0] = mtl::FrameTime();
  f.time[1] = sum * sum;
  if ((mtl::Features() & 3) == 3) {
    for (int i = 0; i < 4; ++i) {
      f.fog1[i] = params.extra[0][i];
      f.fog2[i] = params.extra[1][i];
    }
  }
  // Twelve floats in four groups of three: direction, light colour, ambient from above, ambient
  // from below.
  const float* d = params.directional;
  std::copy(d, d + 3, f.lightDir);
  float above[4], below[4];
  // The roots are taken before the ambient terms are mixed, since the root of a sum is not the sum
  // of the roots. Above 0.64 and below 0.16 become 0.8 and 0.4, giving ambient terms 0.6 and 0.2;
  // without roots they are 0.4 and 0.24.
  if (rootColors) {
    mtl::SqrtColor(d + 3, f.light);
    mtl::SqrtColor(d + 6, above);
    mtl::SqrtColor(d + 9, below);
  } else {
    std::copy(d + 3, d + 6, f.light);
    std::copy(d + 6, d + 9, above);
    std::copy(d + 9, d + 12, below);
  }
  for (int i = 0; i < 3; ++i) {
    // Mean and half difference, so that ambient0 + n.y * ambient1 yields the upper colour at n.y =
    // 1 and the lower one at n.y = -1.
    f.ambient0[i] = (above[i] + below[i]) * 0.5f;
    f.ambient1[i] = (above[i] - below[i]) * 0.5f;
    f.light2[i] = above[i];
  }
  const SVisSceneContext* scene = params.scene;
  if (view && scene) {
    const CGeoMatrix44& p = view->GetSetup().GetProjection();
    const float p00 = p.m[0][0], p11 = p.m[1][1];
    // A zero projection entry gives scale 0 instead of a division by zero. A reflection scale of 1
    // over a projection entry of 1.25 gives 0.4.
    f.scale[0] = p00 != 0.0f ? 0.5f * scene->reflectionScaleX / p00 : 0.0f;
    f.scale[1] = p11 != 0.0f ? 0.5f * scene->reflectionScaleY / p11 : 0.0f;
  }
  return f;
}

// The wave, grid and time values every water vertex program reads.
void SetWaveEntries(const CDspGeneratedShader& vs, const SMtlWaterWaveConstants& w, const float grid[4],
                    const SWaterFrame& f) {
  DspSetVertexEntry(vs, kWvGrid, grid);
  DspSetVertexEntry(vs, kWvTime, f.time);
  // The four wave vectors take consecutive entries from kWvW0 on, so those entry numbers must stay
  // adjacent.
  for (uint32_t i = 0; i < 4; ++i) DspSetVertexEntry(vs, kWvW0 + i, w.waves[i]);
  DspSetVertexEntry(vs, kWvAmplitudes, w.amplitudes);
  DspSetVertexEntry(vs, kWvDx, f.dx);
  DspSetVertexEntry(vs, kWvDz, f.dz);
  DspSetVertexEntry(vs, kWvR0a, w.ripples[0][0]);
  DspSetVertexEntry(vs, kWvR0b, w.ripples[0][1]);
  DspSetVertexEntry(vs, kWvR1a, w.ripples[1][0]);
  DspSetVertexEntry(vs, kWvR1b, w.ripples[1][1]);
}

void SetFogEntries(const CDspGeneratedShader& vs, const SWaterFrame& f) {
  float fog1[4];
  // Only the first fog vector is an exponent to convert; the second goes out unchanged. In the
  // water path the 1.6 factor is already in it, so 0.01 from the draw ends as about 0.0231.
  for (int i = 0; i < 4; ++i) fog1[i] = f.fog1[i] * kLog2e;
  DspSetVertexEntry(vs, kWvFog1, fog1);
  DspSetVertexEntry(vs, kWvFog2, f.fog2);
}

}  // namespace mtl

// The three set names must exist before OnWaterParametersChanged runs, because it indexes
// strings[0] to strings[2]. The pass count and priorities match the default kind 1 and repeat the
// non-lava branch of SetWaterKind, so change them together.
CMtlWater::CMtlWater() : CDspMaterial(kPriorityOpaque) {
  CMtlWaterParameters::Instance()->AddListener(this);
  strings.assign(3, std::string());
  priorities[0] = 4096;
  priorities[1] = 4352;
  passCount = 2;
  OnWaterParametersChanged();
}

CMtlWater::~CMtlWater() {
  delete lavaTexture;
  // A material that outlives the store skips the unregistration.
  if (CMtlWaterParameters::HasInstance()) CMtlWaterParameters::Instance()->RemoveListener(this);
}

// The kind is stored without a range check; Render draws nothing for values outside 1 to 4. For
// lava the pass count follows the same shader model test as RenderLava, which draws everything in
// one pass from 0x200 on and splits the work over two passes below it.
void CMtlWater::SetWaterKind(int32_t kind) {
  m_kind = kind;
  if (kind != kKindLava) {
    passCount = 2;
    priorities[0] = 4096;
    priorities[1] = 4352;
  } else if (mtl::PixelModel() >= 0x200) {
    passCount = 1;
    priorities[0] = 1024;
  } else {
    passCount = 2;
    priorities[0] = 1280;
  }
}

void CMtlWater::OnWaterParametersChanged() {
  const CMtlWaterParameters* store = CMtlWaterParameters::Instance();
  colorConstants = ComputeWaterColorConstants(store->GetColorParameters(strings[0]));
  waveConstants = ComputeWaterWaveConstants(store->GetWaveParameters(strings[1]));
  // The old name is copied before lava is overwritten, so the texture is reloaded only when its
  // name changes. The colour and wave constants are recomputed on every call.
  const std::string previous = lava.diffuseTexture;
  lava = store->GetLavaParameters(strings[2]);
  if (lava.diffuseTexture == previous) return;
  delete lavaTexture;
  // Cleared at once because an empty name returns just below, and the destructor would otherwise
  // delete the old texture a second time.
  lavaTexture = nullptr;
  if (lava.diffuseTexture.empty()) return;
  lavaTexture = new CDspStdTexture(lava.diffuseTexture, 0.0f, mtl::kTextureSrgb);
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && lavaTexture->IsValid()) {
    // Filter and wrap mode are attached to the texture itself, once per load. A texture that fails
    // to load stays as an object but gets no sampler states.
    manager->SetUseOwnSamplerStates(lavaTexture->GetHandle(), true);
    manager->SetSamplerState(lavaTexture->GetHandle(), mtl::kSamplerFilter, mtl::kFilterLinear);
    manager->SetSamplerState(lavaTexture->GetHandle(), mtl::kSamplerAddress, mtl::kAddressWrap);
  }
}

uint32_t CMtlWater::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*,
                           uint32_t passIndex) {
  // Both handler paths dereference the scene without a test of their own, so this check must come
  // before them.
  if (!params || !params->scene || m_kind < 1 || m_kind > 4) return 0;
  CMtlWaterHandler* handler = CMtlWaterHandler::Instance();
  return m_kind == kKindLava ? handler->RenderLava(view, *this, *params, passIndex)
                             : handler->RenderWater(view, *this, *params, passIndex);
}

CMtlWaterHandler::CMtlWaterHandler() : CDspHandlerSingleton("MtlWater") {
  // Follows the order of kWaterPrograms, so that EWaterSlot values index m_programs directly.
  for (uint32_t i = 0; i < 16; ++i) m_programs[i] = MtlCreateProgram(kWaterPrograms[i]);
  m_ripple = std::make_unique<CDspDynamicTexture>(kDspTexture2D, kDspPfA8L8, kDspTexAutoMipmaps, kRippleSize,
                                                  kRippleSize, 1);
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && m_ripple->IsValid()) {
    manager->SetUseOwnSamplerStates(m_ripple->GetHandle(), true);
    manager->SetSamplerState(m_ripple->GetHandle(), mtl::kSamplerFilter, mtl::kFilterLinear);
    manager->SetSamplerState(m_ripple->GetHandle(), mtl::kSamplerAddress, mtl::kAddressWrap);
  }
  CreateResources();
}

CMtlWaterHandler::~CMtlWaterHandler() {
  m_ripple.reset();
  for (int i = 15; i >= 0; --i) m_programs[i].reset();
}

// Sums the analytic slopes of twenty ring patterns at the texel's centre, with u and v running
// over one full turn. Each pattern has the height rr cos(k rr) e^(-3 rr), where rr = sin²a +
// sin²b. The sines make it periodic, so the texture tiles without a seam under wrap addressing.
uint16_t CMtlWaterHandler::RippleTexel(uint32_t i, uint32_t j) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  constexpr double kDamping = 3.0;
  const double u = (j + 0.5) * kTwoPi / kRippleSize, v = (i + 0.5) * kTwoPi / kRippleSize;
  double x = 0.0, y = 0.0;
  for (const SRipple& r : kRipples) {
    const double a = u - kTwoPi * r.cx, b = v - kTwoPi * r.cy;
    const double sa = std::sin(a), sb = std::sin(b);
    const double rr = sa * sa + sb * sb;
    const double kr = r.k * rr;
    // The derivative of the height with respect to rr, with the exponential factored out. The next
    // line puts that back along with the 2 of the chain rule, since the derivative of sin²a is 2
    // sin a cos a.
    const double d = std::cos(kr) * (1.0 - kDamping * rr) - kr * std::sin(kr);
    const double f = 2.0 * d * std::exp(-kDamping * rr);
    x += f * sa * std::cos(a);
    y += f * sb * std::cos(b);
  }
  return RippleEncode(x, y);
}

// Zero slope encodes as 128, 300 as 255 and -300 as 0. Values beyond that wrap instead of
// clamping: 310 gives 259.75, truncated to 259, whose low byte is 3. A change to the ripple table
// must therefore keep the sums within about 300.
uint16_t CMtlWaterHandler::RippleEncode(double x, double y) {
  const auto low = static_cast<uint32_t>(static_cast<int32_t>(x / 300.0 * 127.5 + 128.0)) & 0xFF;
  const auto high = static_cast<uint32_t>(static_cast<int32_t>(y / 300.0 * 127.5 + 128.0)) & 0xFF;
  return static_cast<uint16_t>(low | (high << 8));
}

// Evaluates 65536 texels with twenty ripples each, so it is costly and belongs at creation, not in
// a draw. If the lock fails, the texture is left unfilled.
void CMtlWaterHandler::CreateResources() {
  SDspLockedRect locked;
  if (!m_ripple || !m_ripple->Lock(locked)) return;
  for (uint32_t i = 0; i < kRippleSize; ++i) {
    // Rows are stepped by the locked pitch, which may be larger than the 512 bytes of texels.
    uint8_t* row = locked.data + size_t{i} * locked.pitch;
    for (uint32_t j = 0; j < kRippleSize; ++j) {
      const uint16_t texel = RippleTexel(i, j);
      // In A8L8 the luminance byte comes first in memory, so the low byte, the u slope, is written
      // first.
      row[2 * j] = static_cast<uint8_t>(texel);
      row[2 * j + 1] = static_cast<uint8_t>(texel >> 8);
    }
  }
  m_ripple->Unlock();
}

// The handler keeps ownership; callers must not delete the texture.
CDspTexture* CMtlWaterHandler::GetRippleTexture() { return Instance()->m_ripple.get(); }

// Draws one pass of a water surface: pass 0 multiplies the target, pass 1 adds to it, and pass 2
// uses the single-pass programs. Quality 0 selects the plain programs, 1 and 2 the bump reflection
// ones.
uint32_t CMtlWaterHandler::RenderWater(CDspView* view, const CMtlWater& m, const SDspDrawParams& params,
                                       uint32_t passIndex) {
  CDspRenderStateDX9* state = mtl::State();
  const int32_t quality = mtl::WaterQuality();
  if (!state || quality < 0 || quality > 2) return 0;
  if (quality == 0 && passIndex > 2) return 0;
  if (passIndex <= 2) {
    mtl::SWaterFrame f = mtl::MakeWaterFrame(view, m.waveConstants, params, true);
    // The water's fog is 1.6 times the draw's.
    for (float& v : f.fog1) v *= 1.6f;
    const SMtlWaterColorConstants& k = m.colorConstants;
    float e[4] = {0, 0, 0, 0}, rs[4];
    for (int i = 0; i < 3; ++i) e[i] = k.halfK[i] * kLog2e;
    Vec3(k.R, 0.0f, rs);
    // The colour set, the material and the quality must all permit the reflection; quality 1 rules
    // it out. The outcome reaches the pixel program as the w of the extinction entry, not as a
    // different program.
    const bool reflect = k.bReflection && m.reflectionAllowed && quality != 1;
    const uint32_t slots[2][3][2] = {{{kVsMul, kPsMul}, {kVsAdd, kPsAdd}, {kVsSingle, kPsSingle}},
                                     {{kVsBrMul, kPsBrMul}, {kVsBrAdd, kPsBrAdd}, {kVsSingle, kPsSingle}}};
    // Quality 2 with pass 1 gives kVsBrAdd and kPsBrAdd. Pass 2 gives the same pair at every
    // quality.
    const uint32_t* pair = slots[quality == 0 ? 0 : 1][passIndex];
    auto& vs = static_cast<CDspGeneratedVertexShader&>(*m_programs[pair[0]]);
    auto& ps = static_cast<CDspGeneratedPixelShader&>(*m_programs[pair[1]]);
    vs.ActivatePlain();
    mtl::SetWaveEntries(vs, m.waveConstants, m.grid, f);
    DspSetVertexEntry(vs, kWvExtinction, e);
    DspSetVertexEntry(vs, kWvAmbient0, f.ambient0);
    DspSetVertexEntry(vs, kWvAmbient1, f.ambient1);
    DspSetVertexEntry(vs, kWvLightDir, f.lightDir);
    DspSetVertexEntry(vs, kWvLightColor, f.light);
    DspSetVertexEntry(vs, kWvScatter, rs);
    mtl::SetFogEntries(vs, f);
    DspSetVertexEntry(vs, kWvScale, f.scale);
    const SVisSceneContext* scene = params.scene;
    DspSetVertexEntry(vs, kWvShadow1, scene->terrainShadowRecord[0]);
    DspSetVertexEntry(vs, kWvShadow2, scene->terrainShadowRecord[1]);

    ps.Activate();
    const float a4 = m.waveConstants.rippleAmplitudes[0], a5 = m.waveConstants.rippleAmplitudes[1];
    // A factor 2a with bias -a expands a 0 to 1 sample to -a to a, and the two biases are merged
    // into one sum. Amplitudes 0.2 and 0.1 give (-0.3, 0.4, -0.3, 0.2).
    const float ripple[4] = {-a4 - a5, 2.0f * a4, -a4 - a5, 2.0f * a5};
    float highlight[4], cameraX[4], cameraY[4], e7[4];
    ScaleVector4(highlight, 11.3f, f.light);
    // The frame's scale already holds a factor of 0.5, so the camera rows carry 0.25 times the
    // reflection scale over the projection entry.
    mtl::CameraRow(view, 0, 0.5f * f.scale[0], cameraX);
    mtl::CameraRow(view, 1, 0.5f * f.scale[1], cameraY);
    Vec3(e, reflect ? 1.0f : 0.0f, e7);
    DspSetPixelEntry(ps, kWpRipple, ripple);
    DspSetPixelEntry(ps, kWpExtinction, e);
    DspSetPixelEntry(ps, kWpLightDir, f.lightDir);
    DspSetPixelEntry(ps, kWpHighlight, highlight);
    DspSetPixelEntry(ps, kWpCameraX, cameraX);
    DspSetPixelEntry(ps, kWpCameraY, cameraY);
    DspSetPixelEntry(ps, kWpExtinctionReflect, e7);
    DspSetSamplerEntry(ps, kWpEnvironment, scene->environmentCube);
    DspSetSamplerEntry(ps, kWpEnvironment2, scene->environmentCube);
    DspSetSamplerEntry(ps, kWpRippleMap, m_ripple.get());
    DspSetSamplerEntry(ps, kWpReflection, scene->reflection);
    DspSetSamplerEntry(ps, kWpShadow, scene->terrainShadowMap);

    const uint32_t blends[3] = {kDspBlendMultiply, kDspBlendAdd, kDspBlendAddInvDest};
    state->SetBlendMode(blends[passIndex]);
    // Depth is written in each of these passes except the additive one at quality 1 or 2.
    state->SetDepth(kDspCompareLessEqual, !(quality != 0 && passIndex == 1));
  }
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetSrgbWrite(mtl::kSrgbOff);
  return kResult;
}

// Draws lava in one opaque pass on shader model 0x200 and up. Below that, pass 0 lays down the DC
// programs and pass 1 blends the NS programs over them.
uint32_t CMtlWaterHandler::RenderLava(CDspView* view, const CMtlWater& m, const SDspDrawParams& params,
                                      uint32_t passIndex) {
  CDspRenderStateDX9* state = mtl::State();
  if (!state) return 0;
  const bool model20 = mtl::PixelModel() >= 0x200;
  if (!model20 && passIndex > 1) return 0;
  const SMtlWaterLavaParameters& l = m.lava;
  const mtl::SWaterFrame f = mtl::MakeWaterFrame(view, m.waveConstants, params, !mtl::LinearColorSpace());
  const SVisSceneContext* scene = params.scene;
  const float t = f.time[0];
  // The second noise layer is three times as fine as the first: a noise size of 2 gives 0.0078125
  // and 0.0234375. A zero size gives zero scales instead of a division by zero.
  const float k1 = l.noiseSize != 0.0f ? 0.015625f / l.noiseSize : 0.0f;
  const float k2 = l.noiseSize != 0.0f ? 0.046875f / l.noiseSize : 0.0f;
  const float intensity = MtlLightIntensity(params, l.hdrExponent);
  // Not the nearest float to 1/6: the stored constant.
  const float lavaUv[4] = {std::bit_cast<float>(0x3E2AAAC1u), std::bit_cast<float>(0x3E2AAAC1u), 0, 0};
  const float record[4] = {scene->terrainShadowRecord[0][0], scene->terrainShadowRecord[0][1],
                           scene->terrainShadowRecord[1][0], scene->terrainShadowRecord[1][1]};
  const float scale1[4] = {k1, k1, k1, 0}, scale2[4] = {k2, k2, k2, 0};
  // The layers drift in opposite directions along y, the second at 0.3 of the first's speed. Each
  // offset carries its layer's scale, so the drift measured on the surface does not change with
  // the noise size.
  const float offset1[4] = {0, -k1 * l.noiseSpeed * t, 0, 0}, offset2[4] = {0, 0.3f * k2 * l.noiseSpeed * t, 0, 0};
  const uint32_t vsSlot = model20 ? kVsLava : passIndex == 0 ? kVsLavaDC : kVsLavaNS;
  const uint32_t psSlot = model20 ? kPsLava : passIndex == 0 ? kPsLavaDC : kPsLavaNS;
  auto& vs = static_cast<CDspGeneratedVertexShader&>(*m_programs[vsSlot]);
  auto& ps = static_cast<CDspGeneratedPixelShader&>(*m_programs[psSlot]);
  vs.ActivatePlain();
  mtl::SetWaveEntries(vs, m.waveConstants, m.grid, f);
  for (uint32_t row = 0; row < 4; ++row) DspSetVertexEntry(vs, kWvShadowRow0 + row, params.shadowMatrix[row]);
  DspSetVertexEntry(vs, kWvLavaUv, lavaUv);
  DspSetVertexEntry(vs, kWvShadowRecord, record);
  DspSetVertexEntry(vs, kWvNoiseScale1, scale1);
  DspSetVertexEntry(vs, kWvNoiseScale2, scale2);
  DspSetVertexEntry(vs, kWvNoiseOffset1, offset1);
  DspSetVertexEntry(vs, kWvNoiseOffset2, offset2);
  mtl::SetFogEntries(vs, f);
  float rootLight[4], rootAbove[4];
  // Rooted from the draw's colours, not from f.light, which already holds roots when the colour
  // space is not linear. A second root would turn 0.25 into about 0.71 instead of 0.5.
  mtl::SqrtColor(params.directional + 3, rootLight);
  mtl::SqrtColor(params.directional + 6, rootAbove);
  DspSetVertexEntry(vs, kWvLightDir, f.lightDir);
  DspSetVertexEntry(vs, kWvLightColor, rootLight);
  DspSetVertexEntry(vs, kWvLight2, rootAbove);

  ps.Activate();
  float cold[4] = {0, 0, 0, 0}, range[4] = {0, 0, 0, 0}, noise[4];
  if (model20) {
    // The colours are squared into linear light to suit the sRGB write enabled below, and the
    // radiances are capped at 31000. The range is hot minus cold, so cold + t * range runs from
    // cold to hot: cold colour 0.5 at 4 gives 1, hot colour 1 at 100 gives 100, and the range is
    // 99.
    const float fc = std::min(l.coldRadiance * intensity, 31000.0f);
    const float fh = std::min(l.hotRadiance * intensity, 31000.0f);
    for (int i = 0; i < 3; ++i) {
      cold[i] = l.coldColor[i] * l.coldColor[i] * fc;
      range[i] = l.hotColor[i] * l.hotColor[i] * fh - cold[i];
    }
    const float n[4] = {0.5f * l.noiseTurbulence, 0.5f * l.temperaturePerturb, 0.5f * l.colorPerturb,
                        0.5f * l.noiseHardness};
    std::copy(n, n + 4, noise);
  } else {
    // The square root of the other branch's value, since this path writes without sRGB conversion:
    // colour 0.5 at radiance 4 gives 0.5 * 2 = 1, the root of 0.25 * 4. The lower bound of zero
    // keeps a negative product out of the root.
    const float rc = std::sqrt(std::max(intensity * l.coldRadiance, 0.0f));
    const float rh = std::sqrt(std::max(intensity * l.hotRadiance, 0.0f));
    for (int i = 0; i < 3; ++i) {
      cold[i] = l.coldColor[i] * rc;
      range[i] = l.hotColor[i] * rh - cold[i];
    }
    const float n[4] = {0.5f * l.noiseTurbulence, 0.5f * l.temperaturePerturb, 0.5f * l.colorPerturb,
                        l.noiseHardness / 32.0f};
    std::copy(n, n + 4, noise);
  }
  DspSetPixelEntry(ps, kWpNoise, noise);
  DspSetPixelEntry(ps, kWpCold, cold);
  DspSetPixelEntry(ps, kWpRange, range);
  DspSetPixelEntry(ps, kWpLight2, f.light2);
  DspSetPixelEntry(ps, kWpLight1, f.light);
  DspSetPixelEntry(ps, kWpLightDir, f.lightDir);
  DspSetSamplerEntry(ps, kWpEnvironment, scene->environmentCube);
  DspSetSamplerEntry(ps, kWpShadow, scene->terrainShadowMap);
  DspSetSamplerEntry(ps, kWpLava, m.lavaTexture);
  // Borrowed from the lava material's handler, which this code does not release.
  DspSetSamplerEntry(ps, kWpNoiseMap, CMtlLavaHandler::GetNoiseTexture());

  if (model20 || passIndex == 0) {
    state->SetBlendMode(kDspBlendOff);
    state->SetDepth(kDspCompareLessEqual, true);
  } else {
    // The second pass draws the same surface again: less-or-equal lets it through at the depth
    // pass 0 wrote, and it has no need to write depth itself.
    state->SetBlend(kDspBlendOpAdd, 0x102, 0x102);
    state->SetSeparateAlpha(false);
    state->SetDepth(kDspCompareLessEqual, false);
  }
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetSrgbWrite(model20 ? mtl::kSrgbOn : mtl::kSrgbOff);
  return kResult;
}
