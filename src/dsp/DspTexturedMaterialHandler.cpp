/*
 * Turns one textured block into bound shader programs, their parameters and the device states of a
 * draw. A table describes 21 program classes, most with a map from entry number to register; the
 * handler builds one shader object per class, and Render picks a vertex shader and at most one
 * pixel shader from the display mode. Colours pass through gamma conversion and SetupBlend before
 * they are written to the chosen programs. The entry numbers in Render must agree with the maps.
 * The sky gradient and blur offsets come from static arrays that have to be filled before the
 * draw.
 */
#include "dsp/DspTexturedMaterialHandler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/BasePowerTables.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/shaders/ShaderFamilies.h"

namespace {

const std::vector<SDspVariantDef> kPs11 = {{0, kDspModel11, 0}};
const std::vector<SDspVariantDef> kTxPs3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kTxVs2 = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};
// The last two rows are the skinned variants; the maps recognise them by bit 0 of the key.
const std::vector<SDspVariantDef> kTxVsSkinnable = {
    {0, kDspModel11, 0}, {0, kDspModel20, 0}, {1, kDspModel11, 1}, {1, kDspModel20, 1}};

// Pixel registers: c0 and c1 hold the view's alpha-output pair for the whole
// pass, so no program here takes them for a parameter; tint c2, add colour
// c3, colour 1 c4 (c2, colour 2 c3 in the sky); samplers from s0.
std::vector<int32_t> MapStandard(uint32_t, uint32_t) { return {3, 2, 0}; }
// Position is the entry number: entry 0 (add) goes to c3, 1 (tint) to c2, 2 (colour 1) to c4 and 3
// to sampler s0. Render writes by these numbers, so a parameter inserted here shifts the later
// entries there too.
std::vector<int32_t> MapInterpolate(uint32_t, uint32_t) { return {3, 2, 4, 0}; }
std::vector<int32_t> MapTexture(uint32_t, uint32_t) { return {0}; }
std::vector<int32_t> MapFourTextures(uint32_t, uint32_t) { return {0, 1, 2, 3}; }
// Entries 0 and 1 are the view's alpha pair, which only the model 2.0 variant reads; Render never
// writes them, since c0 and c1 are already set for the pass. -1 means the variant has no such
// register.
std::vector<int32_t> MapSky(uint32_t, uint32_t model) {
  const bool m20 = model == kDspModel20;
  return {m20 ? 0 : -1, m20 ? 1 : -1, 3, 2, 0, 1};
}
// The model-1.x warp programs output 0 and read nothing.
std::vector<int32_t> MapWarpGradient(uint32_t, uint32_t model) {
  // Entry 1 is the accumulated image, at s0 here and at s1 in MapWarp, so Render can serve both
  // warp modes with one parameter case.
  return model == kDspModel20 ? std::vector<int32_t>{2, 0} : std::vector<int32_t>{-1, -1};
}
// The accumulation image at s1: the handler leaves s0 (the distortion) as it is.
std::vector<int32_t> MapWarp(uint32_t, uint32_t model) {
  return model == kDspModel20 ? std::vector<int32_t>{2, 1, 0} : std::vector<int32_t>{-1, -1, -1};
}
// Vertex registers: the palette at c10 in skinned variants, the class
// parameters from c85 there and from c10 otherwise.
std::vector<int32_t> MapVsTextured(uint32_t key, uint32_t) { return {(key & 1) ? 10 : -1, 0}; }
std::vector<int32_t> MapVsConstantColor(uint32_t key, uint32_t) {
  return {(key & 1) ? 10 : -1, (key & 1) ? 85 : 10, 0};
}
// The gradient takes 17 registers, c10 to c26, so the star colour follows at c27. Another row
// count in s_SkyGradient would move it.
std::vector<int32_t> MapVsStars(uint32_t, uint32_t) { return {10, 27, 0}; }
// The tap offsets are listed from the fourth back to the first: entry 4 is c11 and entry 1 is c14.
// Render fills entry 4 - tap, so tap 0 lands in c11 and tap 3 in c14.
std::vector<int32_t> MapVsAccuBlur(uint32_t, uint32_t) { return {10, 14, 13, 12, 11, 0}; }

const std::vector<const char*> kNamesStandard = {"REG_ADD", "REG_TINT", ""};
const std::vector<const char*> kNamesInterpolate = {"REG_ADD", "REG_TINT", "REG_COLOR1", ""};
const std::vector<const char*> kNamesSky = {"REG_ALPHA0", "REG_ALPHA1", "REG_COLOR2", "REG_COLOR1", "", ""};
const std::vector<const char*> kNamesExtent = {"REG_EXTENT", "", ""};
const std::vector<const char*> kNamesVsTextured = {"REG_PALETTE", ""};
const std::vector<const char*> kNamesVsConstantColor = {"REG_PALETTE", "REG_COLOR", ""};
const std::vector<const char*> kNamesVsStars = {"REG_GRADIENT", "REG_STAR", ""};
const std::vector<const char*> kNamesVsAccuBlur = {"REG_COLOR", "REG_TAP4", "REG_TAP3", "REG_TAP2", "REG_TAP1", ""};

constexpr EDspShaderStage kPixel = EDspShaderStage::Pixel;
constexpr EDspShaderStage kVertex = EDspShaderStage::Vertex;

// In the handler's member order: the sixteen pixel classes, then the five vertex classes.
const SDspShaderClassDef& Class(uint32_t i) {
  // The row order is tied to EPixel and EVertex: vertex class v sits at 16 + v, so kVsSky (2) is
  // row 18. A class added in the middle needs its enum value at the same place and a higher
  // kDspTexturedProgramCount.
  static const SDspShaderClassDef kClasses[kDspTexturedProgramCount] = {
      {"CShdPS_Textured",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_MODULATE"},
       kPixel,
       0,
       kPs11,
       &MapStandard,
       kNamesStandard,
       {}},
      {"CShdPS_Textured_Premultiplied",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_PREMULTIPLIED"},
       kPixel,
       0,
       kPs11,
       &MapStandard,
       kNamesStandard,
       {}},
      {"CShdPS_Textured_PremultipliedPreFog",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_PREMULTIPLIED_PRE_FOG"},
       kPixel,
       0,
       kPs11,
       &MapStandard,
       kNamesStandard,
       {}},
      {"CShdPS_Textured_PremultipliedPostAlpha",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_PREMULTIPLIED_POST_ALPHA"},
       kPixel,
       0,
       kPs11,
       &MapStandard,
       kNamesStandard,
       {}},
      {"CShdPS_Textured_InvPremultiplied",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_INV_PREMULTIPLIED"},
       kPixel,
       0,
       kPs11,
       &MapStandard,
       kNamesStandard,
       {}},
      {"CShdPS_Textured_ShowAlpha",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_SHOW_ALPHA"},
       kPixel,
       0,
       kPs11,
       &MapStandard,
       kNamesStandard,
       {}},
      {"CShdPS_Textured_ShowBlue",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_SHOW_BLUE"},
       kPixel,
       0,
       kPs11,
       &MapStandard,
       kNamesStandard,
       {}},
      {"CShdPS_Textured_InterpolateBlueAlpha",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_INTERPOLATE_BLUE_ALPHA"},
       kPixel,
       0,
       kPs11,
       &MapInterpolate,
       kNamesInterpolate,
       {}},
      {"CShdPS_Textured_Plain",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_PLAIN"},
       kPixel,
       0,
       kPs11,
       &MapTexture,
       {},
       {}},
      {"CShdPS_Textured_Sky",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_SKY"},
       kPixel,
       0,
       kTxPs3,
       &MapSky,
       kNamesSky,
       {}},
      {"CShdPS_Textured_Stars",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_STARS"},
       kPixel,
       0,
       kPs11,
       &MapTexture,
       {},
       {}},
      {"CShdPS_Textured_WarpGradient",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_WARP_GRADIENT"},
       kPixel,
       0,
       kTxPs3,
       &MapWarpGradient,
       kNamesExtent,
       {}},
      {"CShdPS_Textured_Warp",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_WARP"},
       kPixel,
       0,
       kTxPs3,
       &MapWarp,
       kNamesExtent,
       {}},
      {"CShdPS_Textured_AccuBlur",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_ACCU_BLUR"},
       kPixel,
       0,
       kPs11,
       &MapFourTextures,
       {},
       {}},
      {"CShdPS_Textured_AccuBlurPM",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_ACCU_BLUR", "TX_PREMULTIPLY_MEAN"},
       kPixel,
       0,
       kPs11,
       &MapFourTextures,
       {},
       {}},
      {"CShdPS_Textured_AccuBlurReturn",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_ACCU_RETURN"},
       kPixel,
       0,
       kPs11,
       &MapTexture,
       {},
       {}},
      {"CShdVS_Textured",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_VERTEX_COLOR"},
       kVertex,
       0x01,
       kTxVsSkinnable,
       &MapVsTextured,
       kNamesVsTextured,
       {1, 0, 0, 0, 2}},
      {"CShdVS_Textured_NoVertexColor",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_CONSTANT_COLOR"},
       kVertex,
       0x01,
       kTxVsSkinnable,
       &MapVsConstantColor,
       kNamesVsConstantColor,
       {1, 0, 0, 0, 3}},
      {"CShdVS_Textured_Sky",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_SKY"},
       kVertex,
       0,
       kTxVs2,
       nullptr,
       {},
       {0, 0, 0, 0, 0}},
      {"CShdVS_Textured_Stars",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_STARS"},
       kVertex,
       0,
       kTxVs2,
       &MapVsStars,
       kNamesVsStars,
       {0, 0, 0, 0, 3}},
      {"CShdVS_Textured_AccuBlur",
       kShaderFamilyStdMaterials,
       {"TEXTURED", "TX_ACCU_BLUR"},
       kVertex,
       0,
       {{0, kDspModel11, 0}},
       &MapVsAccuBlur,
       kNamesVsAccuBlur,
       {0, 0, 0, 0, 6}},
  };
  return kClasses[i];
}

// Has to equal the handler's private kPixelCount, as it is the row where the vertex classes begin.
constexpr uint32_t kPixelClasses = 16;

std::unique_ptr<CDspGeneratedShader> Make(uint32_t i) {
  if (Class(i).stage == kPixel) return std::make_unique<CDspTablePixelShader>(Class(i));
  return std::make_unique<CDspTableVertexShader>(Class(i));
}

constexpr uint32_t kTxCompareGreater = 0x409;
constexpr uint32_t kTxCullCcw = 0x703;
constexpr uint32_t kTxSrgbOff = 0x801;
constexpr uint32_t kTxSrgbOn = 0x802;

// What the pixel program of a display mode reads besides its texture.
enum class EParameters { Standard, StandardAndColor1, Texture, Sky, Warp, FourTextures };

}  // namespace

// Computes 2^(y x log2 x). For x = 8 and y = 0.5, frexp gives 0.5 and 4, so the mantissa is 1, the
// logarithm 3 and v = 1.5; whole is 1, fraction 2048, and 2^0.5 x 2 makes about 2.83.
float DspFastPow(float x, float y) {
  // Written as a negated test so that NaN gives 0 as well as zero and negative x.
  if (!(x > 0.0f)) return 0.0f;
  // Only +infinity gets this far; it comes back unchanged whatever y is.
  if (!std::isfinite(x)) return x;
  int exponent = 0;
  const float mantissa = 2.0f * std::frexp(x, &exponent);  // [1, 2)
  const int lead = std::min(static_cast<int>((mantissa - 1.0f) * 4096.0f), 4095);
  const float v = y * (static_cast<float>(exponent - 1) + BaseLog2Table()[lead]);
  // An overflow upwards gives infinity; minus infinity and NaN both fail v > 0 and give 0.
  if (!std::isfinite(v)) return v > 0 ? v : 0.0f;
  // Works as floor(v), except that a v within 1/8192 of the next integer goes up to it, the
  // constant being 0.5 - 1/8192. So 2.5 splits into 2 and fraction 2048, while 2.9999 becomes 3
  // with fraction 0.
  const float whole = std::nearbyint(v - 0.4998779296875f);
  const int fraction = std::clamp(static_cast<int>((v - whole) * 4096.0f), 0, 4095);
  return std::ldexp(BaseExp2Table()[fraction], static_cast<int>(whole));
}

// The array needs room for 21 pointers. count serves as the loop variable, so it tells how many
// slots are filled even if making a shader throws.
void DspCreateTexturedPrograms(std::unique_ptr<CDspGeneratedShader>* out, uint32_t& count) {
  for (count = 0; count < kDspTexturedProgramCount; ++count) out[count] = Make(count);
}

CDspTexturedMaterialHandler::CDspTexturedMaterialHandler() : CDspHandlerSingleton("Textured") {
  for (uint32_t i = 0; i < kPixelCount; ++i) m_ps[i] = std::make_unique<CDspTablePixelShader>(Class(i));
  for (uint32_t i = 0; i < kVertexCount; ++i) {
    m_vs[i] = std::make_unique<CDspTableVertexShader>(Class(kPixelClasses + i));
  }
}

CDspTexturedMaterialHandler::~CDspTexturedMaterialHandler() = default;

uint32_t CDspTexturedMaterialHandler::Render(CDspView* view, const SDspTexturedBlock& block,
                                             const SDspDrawParams& params) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (!state) return 0;
  float tint[4], add[4];
  std::copy(std::begin(params.tint), std::end(params.tint), tint);
  std::copy(std::begin(params.secondColor), std::end(params.secondColor), add);
  float scale = params.scales[2];
  const bool alphaOutput = view && view->alphaOutput;
  // Taken from the add colour before the gamma conversion below, which changes components 0 to 2
  // and leaves this one. With a weighted sum of 0.5, scale 1 and offset 0 it is 0.3645.
  add[3] = alphaOutput ? 0.729f * ((add[0] * view->alphaWeights[0] + add[1] * view->alphaWeights[1] +
                                    add[2] * view->alphaWeights[2]) *
                                       view->alphaScale +
                                   view->alphaOffset)
                       : 0.0f;
  const bool srgbTexture = block.texture && (block.texture->GetFlags() & kDspTexSrgb);
  const CDspBaseMain* main = GetDisplayDriver();
  // With add = f x C and f = 1 - tint, add^0.4545 x f^0.5454 is f x C^0.4545, as the two exponents
  // of f add up to about 1. For f = 0.25 and C = 0.5, add is 0.125 and becomes 0.389 x 0.470 =
  // 0.18, the same as 0.25 x 0.73. A draw with an sRGB texture skips this because sRGB write is
  // turned on for it below.
  if (main && main->GetColorSpace() == kDspColorSpaceLinear && !srgbTexture) {
    // A fog colour reaches the draw as (1 - f, f x C): C goes to gamma space, f stays linear.
    for (int i = 0; i < 3; ++i) add[i] = DspFastPow(add[i], 0.4545f) * DspFastPow(1.0f - tint[i], 0.5454f);
    scale = std::sqrt(scale);
  }
  const float glow = alphaOutput ? block.glow : 1.0f;
  state->SetupBlend(block.blend, params.opacity, glow, scale, tint, add);

  const uint32_t mode = block.displayMode;
  const float color1[4] = {block.color1[0], block.color1[1], block.color1[2], block.factor};
  // The two fixed masks in this function differ in bit 0x8000 alone, which is set for the star
  // field and for vertex colours.
  uint32_t components = 0x66020013;
  CDspGeneratedVertexShader* vs = nullptr;
  // The special modes win over useVertexColor and call ActivatePlain, which gets no draw
  // parameters, so params cannot ask them for a skinned variant. Mode 0x402 is not among them and
  // takes one of the two ordinary vertex programs.
  if (mode == 7) {
    vs = m_vs[kVsSky].get();
    vs->ActivatePlain();
  } else if (mode == 8) {
    vs = m_vs[kVsStars].get();
    vs->ActivatePlain();
    DspSetVertexEntry(*vs, 1, color1);
    DspSetVertexEntry(*vs, 0, &s_SkyGradient[0][0], 17);
    components = 0x66028013;
  } else if (mode == 0x400 || mode == 0x401) {
    vs = m_vs[kVsAccuBlur].get();
    vs->ActivatePlain();
    for (uint32_t tap = 0; tap < 4; ++tap) DspSetVertexEntry(*vs, 4 - tap, s_AccuBlurParameters[tap]);
    DspSetVertexEntry(*vs, 0, color1);
  } else if (block.useVertexColor) {
    vs = m_vs[kVsTextured].get();
    components = vs->Activate(params, 8) | 0x66028013;
  } else {
    vs = m_vs[kVsNoVertexColor].get();
    components = vs->Activate(params, 8) | 0x66020013;
    // Has to follow Activate: the register of entry 1 is c10 or c85, depending on the variant now
    // active.
    DspSetVertexEntry(*vs, 1, color1);
  }
  // A class with no variant for this device has never had a register map:
  // its parameters have nowhere to go and the program still bound belongs to
  // another draw with another layout, so the draw is left out (logged once)
  // instead of drawn with it. A variant whose object could not be made keeps
  // its map and draws on with its states.
  if (!vs->HasProgram()) return 0;

  CDspGeneratedPixelShader* ps = nullptr;
  EParameters parameters = EParameters::Standard;
  switch (mode) {
    case 0: ps = m_ps[kPsTextured].get(); break;
    case 1:
      // Premultiplied mode needs a program that fits the blend code; a code outside this list
      // leaves ps null and the bound pixel program in place.
      switch (block.blend) {
        case kDspBlendOff:
        case kDspBlendAdd:
        case kDspBlendAddInvDest:
        case kDspBlendSubtract:
        case kDspBlendMax: ps = m_ps[kPsPremultipliedPreFog].get(); break;
        case kDspBlendMultiply: ps = m_ps[kPsPremultipliedPostAlpha].get(); break;
        case kDspBlendPremultiplied: ps = m_ps[kPsPremultiplied].get(); break;
        case kDspBlendMin: ps = m_ps[kPsInvPremultiplied].get(); break;
        default: break;
      }
      break;
    case 2: ps = m_ps[kPsInvPremultiplied].get(); break;
    case 3: ps = m_ps[kPsShowBlue].get(); break;
    case 4: ps = m_ps[kPsShowAlpha].get(); break;
    case 5:
      ps = m_ps[kPsInterpolateBlueAlpha].get();
      parameters = EParameters::StandardAndColor1;
      break;
    case 6:
      ps = m_ps[kPsPlain].get();
      parameters = EParameters::Texture;
      break;
    case 7:
      ps = m_ps[kPsSky].get();
      parameters = EParameters::Sky;
      break;
    case 8:
      ps = m_ps[kPsStars].get();
      parameters = EParameters::Texture;
      break;
    case 10:
      ps = m_ps[kPsWarpGradient].get();
      parameters = EParameters::Warp;
      break;
    case 11:
      ps = m_ps[kPsWarp].get();
      parameters = EParameters::Warp;
      break;
    case 0x400:
      ps = m_ps[kPsAccuBlur].get();
      parameters = EParameters::FourTextures;
      break;
    case 0x401:
      ps = m_ps[kPsAccuBlurPM].get();
      parameters = EParameters::FourTextures;
      break;
    case 0x402:
      ps = m_ps[kPsAccuBlurReturn].get();
      parameters = EParameters::Texture;
      break;
    // Like every other mode without a program, they keep the bound pixel program.
    default: break;
  }
  if (ps) {
    // As for the vertex program above.
    if (!ps->Activate() || !ps->HasProgram()) return 0;
    switch (parameters) {
      case EParameters::Standard:
      case EParameters::StandardAndColor1: {
        DspSetPixelEntry(*ps, 0, add);
        DspSetPixelEntry(*ps, 1, tint);
        // The texture is entry 2 in MapStandard but entry 3 in MapInterpolate, where colour 1
        // takes entry 2.
        uint32_t sampler = 2;
        if (parameters == EParameters::StandardAndColor1) DspSetPixelEntry(*ps, sampler++, color1);
        DspSetSamplerEntry(*ps, sampler, block.texture);
        break;
      }
      case EParameters::Texture: DspSetSamplerEntry(*ps, 0, block.texture); break;
      case EParameters::Warp: {
        // The accumulated image and the part of it that holds the view's.
        const CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
        const float* rect = main ? main->GetAccumulationRect() : nullptr;
        const float extent[4] = {rect ? rect[2] : 1.0f, rect ? rect[3] : 1.0f, 1.0f, 0.0f};
        DspSetPixelEntry(*ps, 0, extent);
        DspSetSamplerEntry(*ps, 1, main ? main->GetAccumulationTexture() : nullptr);
        break;
      }
      case EParameters::FourTextures:
        // Pixel shader 1.1 samples a stage once, with that stage's own coordinates, so four taps
        // of one image need it bound at s0 to s3.
        for (uint32_t sampler = 0; sampler < 4; ++sampler) DspSetSamplerEntry(*ps, sampler, block.texture);
        break;
      case EParameters::Sky: {
        const float color2[4] = {block.color2[0], block.color2[1], block.color2[2], 0.0f};
        // Entries 4 and 5 are s0 and s1, entry 3 is c2 and entry 2 is c3. Colour 1 brings the
        // block's factor in its fourth component, colour 2 brings 0.
        DspSetSamplerEntry(*ps, 4, block.texture);
        DspSetSamplerEntry(*ps, 5, block.secondTexture);
        DspSetPixelEntry(*ps, 3, color1);
        DspSetPixelEntry(*ps, 2, color2);
        break;
      }
    }
  }

  state->SetCull(kTxCullCcw);
  if (block.alphaRef > 0.0f) {
    // The threshold follows the view's alpha offset: 0.5 with an offset of 0.8 tests against 0.4.
    // A null view is not read here, since alphaOutput is true only with a view.
    state->SetAlphaTest(kTxCompareGreater, alphaOutput ? block.alphaRef * view->alphaOffset : block.alphaRef);
  } else {
    state->SetAlphaTest(kDspCompareOff, 0.0f);
  }
  // Switching the test off switches depth writes off too, whatever disableDepthWrite says.
  if (block.noDepthTest) {
    state->SetDepth(kDspCompareOff, false);
  } else {
    state->SetDepth(kDspCompareLessEqual, !block.disableDepthWrite);
  }
  // Pairs with the conversion above: in linear mode the colours drawn with a non-sRGB texture are
  // already in gamma space, and a second conversion on write would brighten them. Mode 7 turns it
  // on whatever its texture.
  state->SetSrgbWrite(srgbTexture || mode == 7 ? kTxSrgbOn : kTxSrgbOff);
  return components;
}
