/*
 * Draws grass blades with a vertex and a pixel program chosen by whether shadows are on and by the
 * shadow filter mode. A material passes its draw to the singleton handler, which activates the
 * pair, works out the constants from the material's parameters, the terrain record, the camera and
 * the clock, binds the textures and sets the render state. The result is the vertex format, or 0
 * when the draw is refused. Name lists, register maps and entry enums are matched by position, so
 * a change to one has to be made in the others.
 */
#include "pln/PlnGrassMaterial.h"

#include <cmath>
#include <vector>

#include "base/BaseTimer.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "geo/GeoCamera.h"
#include "pln/PlnMaterials.h"
#include "pln/shaders/ShaderFamilies.h"

namespace {

// Vertex registers from c10, in the entry order of the names below.
enum EGrassVsEntry : uint32_t { kGrassVsSize, kGrassVsSway, kGrassVsFade, kGrassVsRight, kGrassVsUp, kGrassVsNormalMap,
                                kGrassVsLightMap, kGrassVsSun, kGrassVsShadow0, kGrassVsShadow1, kGrassVsShadow2,
                                kGrassVsShadow3, kGrassVsLightDir, kGrassVsSunColor };
// Indexed by EGrassVsEntry. The gap between 17 and 21 is room for the four sun rows that Render
// writes through the single entry kGrassVsSun: they fill 17 to 20, and the shadow rows start at
// 21.
std::vector<int32_t> GrassMapVs(uint32_t, uint32_t) { return {10, 11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26}; }
const std::vector<const char*> kGrassNamesVs = {"REG_SIZE",    "REG_SWAY",    "REG_FADE",    "REG_RIGHT",  "REG_UP",
                                                "REG_NMAP",    "REG_LMAP",    "REG_SUN",     "REG_SHADOW0", "REG_SHADOW1",
                                                "REG_SHADOW2", "REG_SHADOW3", "REG_LIGHTDIR", "REG_SUNCOLOR"};

// Pixel: the view's alpha-output pair, the blend and the lights, then the
// samplers (blade, normal map, light map, sun shadow twice, shadow map).
enum EGrassPsEntry : uint32_t { kGrassPsBlend = 2, kGrassPsLightDir, kGrassPsSunColor, kGrassPsAmbient, kGrassPsBlade,
                                kGrassPsNormalMap, kGrassPsLightMap, kGrassPsSun0, kGrassPsSun1, kGrassPsShadowMap };
std::vector<int32_t> GrassMapPs(uint32_t, uint32_t model) {
  if (model != kDspModel20) return {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // The first six values are constant registers and the last six are sampler numbers, which is why
  // 0 to 5 turn up in both halves. kGrassPsBlade, for instance, is entry 6 and lands on sampler 0.
  return {1, 0, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5};
}
const std::vector<const char*> kGrassNamesPs = {"REG_ALPHA1", "REG_ALPHA0", "REG_BLEND", "REG_LIGHTDIR", "REG_SUNCOLOR",
                                                "REG_AMBIENT", "", "", "", "", "", ""};

const std::vector<SDspVariantDef> kGrassPs3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kGrassVs2 = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};

// Built on the first call. The handler's constructor asks for the classes by number, so their
// order is fixed: vertex and pixel with shadow, vertex and pixel without, then the HISHADOW pixel
// class. The index must be below kProgramCount.
const SDspShaderClassDef& GrassClass(uint32_t i) {
  static const SDspShaderClassDef kClasses[CPlnGrassMaterialHandler::kProgramCount] = {
      {"CShdVS_Grass", kShaderFamilyGrass, {"GRASS_VS", "SHADOW"}, EDspShaderStage::Vertex, 0, kGrassVs2, &GrassMapVs,
       kGrassNamesVs, {}},
      {"CShdPS_Grass", kShaderFamilyGrass, {"GRASS_PS", "SHADOW"}, EDspShaderStage::Pixel, 0, kGrassPs3, &GrassMapPs,
       kGrassNamesPs, {}},
      {"CShdVS_GrassNoShadow", kShaderFamilyGrass, {"GRASS_VS"}, EDspShaderStage::Vertex, 0, kGrassVs2, &GrassMapVs,
       kGrassNamesVs, {}},
      {"CShdPS_GrassNoShadow", kShaderFamilyGrass, {"GRASS_PS"}, EDspShaderStage::Pixel, 0, kGrassPs3, &GrassMapPs,
       kGrassNamesPs, {}},
      {"CShdPS_GrassHiShadow", kShaderFamilyGrass, {"GRASS_PS", "HISHADOW"}, EDspShaderStage::Pixel, 0, kGrassPs3,
       &GrassMapPs, kGrassNamesPs, {}}};
  return kClasses[i];
}

constexpr uint32_t kGrassTextureAddress = 0x502;  // clamp
constexpr uint32_t kGrassCompareLess = 0x406;
constexpr uint32_t kGrassCullCcw = 0x703;
constexpr uint32_t kGrassSrgbOn = 0x802;

}  // namespace

CPlnGrassMaterial::CPlnGrassMaterial(const std::string& textureName) {
  // Blades are cut out by their texture: sorted with the alpha-tested draws.
  priorities[0] = kPriorityAlphaTest;
  m_texture = PlnLoadTexture(textureName, kGrassTextureAddress);
}

CPlnGrassMaterial::~CPlnGrassMaterial() = default;

uint32_t CPlnGrassMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) {
  // A null terrain has to stop here, because the handler dereferences GetTerrain() straight away.
  if (!params || !view || !m_terrain) return 0;
  return CPlnGrassMaterialHandler::Instance()->Render(view, *params, *this);
}

CPlnGrassMaterialHandler::CPlnGrassMaterialHandler() : CDspHandlerSingleton("DrwGrass") {
  m_vs = std::make_unique<CDspTableVertexShader>(GrassClass(0));
  m_ps = std::make_unique<CDspTablePixelShader>(GrassClass(1));
  m_vsNoShadow = std::make_unique<CDspTableVertexShader>(GrassClass(2));
  m_psNoShadow = std::make_unique<CDspTablePixelShader>(GrassClass(3));
  m_psHiShadow = std::make_unique<CDspTablePixelShader>(GrassClass(4));
}

CPlnGrassMaterialHandler::~CPlnGrassMaterialHandler() = default;

uint32_t CPlnGrassMaterialHandler::Render(CDspView* view, const SDspDrawParams& params,
                                          const CPlnGrassMaterial& material) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  const CDspBaseMainDX9* dx9 = CDspBaseMainDX9::Get();
  const CDspBaseMain* main = GetDisplayDriver();
  // Grass needs pixel shader 2.0; GrassMapPs assigns registers for that model alone.
  if (!state || !dx9 || dx9->GetPixelShaderVersion() < 0x200) return 0;
  const SPlnGrassTerrain& terrain = *material.GetTerrain();
  const SPlnGrassParameters& p = material.Parameters();

  // Both bits of 0xC must be set, so a features value of 0x4 or 0x8 alone leaves shadows off, as
  // does a missing map.
  const bool shadow = main && (main->GetEnabledSettings().features & 0xC) == 0xC && params.shadowMap;
  const int32_t filter = main ? main->GetEnabledSettings().shadowFilterMode : 0;
  CDspGeneratedVertexShader* vs = m_vsNoShadow.get();
  CDspGeneratedPixelShader* ps = m_psNoShadow.get();
  // One vertex program serves both shadow pixel programs. A mode other than 0, 1 or 2 drops the
  // whole draw instead of falling back to unshadowed grass.
  if (shadow) {
    vs = m_vs.get();
    // Other filter modes bind no programs.
    ps = filter == 0 || filter == 1 ? m_ps.get() : filter == 2 ? m_psHiShadow.get() : nullptr;
    if (!ps) return 0;
  }
  if (!vs->ActivatePlain() || !vs->HasProgram() || !ps->Activate() || !ps->HasProgram()) return 0;

  const float time = CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetTime() : 0.0f;
  const float range = p.fadeFar - p.fadeNear;
  // An empty or reversed fade range gives 0 here, which avoids a division by zero and makes both
  // fade terms zero. With fadeNear 20 and fadeFar 60, inv is 0.025 and the pair in fade becomes
  // -0.025 and 0.5, a line that is 0 at distance 20 and -1 at 60.
  const float inv = range > 0.0f ? 1.0f / range : 0.0f;
  const float size[4] = {p.bladeWidth, p.bladeHeight, 0.0f, 0.0f};
  // The first value is a phase in radians, so swayRate counts full swings per unit of time: time 2
  // at rate 0.25 is half a turn, about 3.14.
  const float sway[4] = {time * p.swayRate * 6.28318531f, p.swayAmplitude, 0.0f, 0.0f};
  const float fade[4] = {-inv, p.fadeNear * inv, p.lightFactor, 0.0f};
  const CGeoCamera& camera = view->GetCamera();
  const float right[4] = {camera.GetRight().x, camera.GetRight().y, camera.GetRight().z, 0.0f};
  const float up[4] = {camera.GetUp().x, camera.GetUp().y, camera.GetUp().z, 0.0f};
  DspSetVertexEntry(*vs, kGrassVsSize, size);
  DspSetVertexEntry(*vs, kGrassVsSway, sway);
  DspSetVertexEntry(*vs, kGrassVsFade, fade);
  DspSetVertexEntry(*vs, kGrassVsRight, right);
  DspSetVertexEntry(*vs, kGrassVsUp, up);
  DspSetVertexEntry(*vs, kGrassVsNormalMap, terrain.normalMapTransform);
  DspSetVertexEntry(*vs, kGrassVsLightMap, terrain.lightMapTransform);
  DspSetVertexEntry(*vs, kGrassVsSun, terrain.sunShadowRows[0], 4);
  if (shadow) {
    const uint32_t rows[4] = {kGrassVsShadow0, kGrassVsShadow1, kGrassVsShadow2, kGrassVsShadow3};
    for (int row = 0; row < 4; ++row) DspSetVertexEntry(*vs, rows[row], params.shadowMatrix[row]);
  }
  // Directional lights: direction, sun colour, ambient colour. Gamma-space
  // displays take the square roots of the colours.
  const bool linear = main && main->GetColorSpace() == kDspColorSpaceLinear;
  const float* d = params.directional;
  float lightDir[4] = {d[0], d[1], d[2], 0.0f};
  float sunColor[4] = {d[3], d[4], d[5], 1.0f};
  float ambient[4] = {d[6], d[7], d[8], 1.0f};
  // The max keeps a negative colour from becoming NaN under the root; 0.25 becomes 0.5. This has
  // to come before the uploads below, since both programs receive the sun colour. With no display
  // driver the colours are treated as gamma space.
  if (!linear) {
    for (int c = 0; c < 3; ++c) {
      sunColor[c] = std::sqrt(std::max(sunColor[c], 0.0f));
      ambient[c] = std::sqrt(std::max(ambient[c], 0.0f));
    }
  }
  DspSetVertexEntry(*vs, kGrassVsLightDir, lightDir);
  DspSetVertexEntry(*vs, kGrassVsSunColor, sunColor);
  const float blend[4] = {terrain.sunShadowBlend, 0.0f, 0.0f, 0.0f};
  DspSetPixelEntry(*ps, kGrassPsBlend, blend);
  DspSetPixelEntry(*ps, kGrassPsLightDir, lightDir);
  DspSetPixelEntry(*ps, kGrassPsSunColor, sunColor);
  DspSetPixelEntry(*ps, kGrassPsAmbient, ambient);
  DspSetSamplerEntry(*ps, kGrassPsBlade, material.GetTexture());
  DspSetSamplerEntry(*ps, kGrassPsNormalMap, terrain.normalMap);
  DspSetSamplerEntry(*ps, kGrassPsLightMap, terrain.lightMap);
  // The same texture goes to both sun samplers: the previous and the current sun shadow differ in
  // the transform rows sent to the vertex program, not in the image.
  DspSetSamplerEntry(*ps, kGrassPsSun0, terrain.sunShadow);
  DspSetSamplerEntry(*ps, kGrassPsSun1, terrain.sunShadow);
  if (shadow) DspSetSamplerEntry(*ps, kGrassPsShadowMap, params.shadowMap);

  // Blending and alpha test are both off, so cutting out the blade edges is left to the pixel
  // program.
  state->SetBlend(kDspBlendOpOff, 0x101, 0x102);
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetDepth(kGrassCompareLess, true);
  state->SetCull(kGrassCullCcw);
  state->SetSrgbWrite(kGrassSrgbOn);
  return CPlnGrassMaterial::kFormat;
}

void PlnCreateGrassPrograms(std::unique_ptr<CDspGeneratedShader>* out) {
  // The caller's array needs room for kProgramCount pointers. The stage stored in the class picks
  // the wrapper type, so this loop follows the table's order.
  for (uint32_t i = 0; i < CPlnGrassMaterialHandler::kProgramCount; ++i) {
    if (GrassClass(i).stage == EDspShaderStage::Vertex) {
      out[i] = std::make_unique<CDspTableVertexShader>(GrassClass(i));
    } else {
      out[i] = std::make_unique<CDspTablePixelShader>(GrassClass(i));
    }
  }
}
