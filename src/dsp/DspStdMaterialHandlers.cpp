/*
 * Defines the shader classes behind the built-in materials and passes, and the handlers that
 * prepare a draw with them. Each Render activates a vertex and a pixel program, writes parameters
 * by entry number, stores blend, depth and other state in the shared render state, and returns a
 * word of bits, or 0 when it gives up. Activation comes before the parameter writes, because an
 * entry's register depends on the active variant. Entry numbers are positions in the Map
 * functions' vectors, so those vectors, the name lists, the slots and the numbers used in Render
 * must change together.
 */
#include "dsp/DspStdMaterialHandlers.h"

#include <cmath>
#include <string>
#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspTexturedMaterialHandler.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/shaders/ShaderFamilies.h"

namespace {

// The lighting families' twenty variants: ten keys (all with the directional
// light) in models 1.1 and 2.0; model 1.1 reuses programs for more lights.
// `reuseOne`: the program of the unskinned x4 and x8 variants; `reuseTwoSkinned`:
// that of the skinned x2, x4 and x8 variants.
std::vector<SDspVariantDef> LitVariants(uint32_t reuseOne, uint32_t reuseTwoSkinned) {
  std::vector<SDspVariantDef> v;
  for (uint32_t key : {0x02u, 0x03u, 0x06u, 0x07u, 0x0Eu, 0x0Fu, 0x1Eu, 0x1Fu, 0x3Eu, 0x3Fu}) {
    // Model 1.1 variants keep their own key but may run a smaller program. With the arguments 0x0E
    // and 0x07, key 0x3E runs the two-light program, and the skinned keys 0x0F, 0x1F and 0x3F run
    // the one-light program. The light count in the register map follows the program, not the key.
    uint32_t program = key;
    if (key == 0x1E || key == 0x3E) program = reuseOne;
    if (key == 0x0F || key == 0x1F || key == 0x3F) program = reuseTwoSkinned;
    v.push_back({key, kDspModel11, program});
    v.push_back({key, kDspModel20, key});
  }
  return v;
}

// Vertex registers of the lighting families: the palette at c10 in skinned
// variants, the class parameters from c85 there and from c10 otherwise.
int32_t Base(uint32_t key) { return (key & 1) ? 85 : 10; }
// Under model 2.0 the four rows are c30 to c33 unskinned and c105 to c108 skinned. The -1 for
// model 1.1 means that the program gets no define for the row and that writes to it are dropped.
int32_t Shadow(uint32_t key, uint32_t model, int row) { return model == kDspModel20 ? Base(key) + 20 + row : -1; }

// Unskinned, the directional light is at c10, ambient at c12 and the point lights start at c14,
// which leaves sixteen registers before the shadow rows at c30. The closing 0 only holds the place
// of the light count, which the shader table writes.
std::vector<int32_t> MapVsSM(uint32_t key, uint32_t model) {
  const int32_t b = Base(key);
  return {b + 4,
          (key & 1) ? 10 : -1,
          Shadow(key, model, 2),
          Shadow(key, model, 1),
          Shadow(key, model, 0),
          Shadow(key, model, 3),
          b,
          b + 2,
          0};
}

// Takes the layout of MapVsSM and inserts five material colours before the directional light.
// Entries 0 to 5 keep their numbers, so WriteShadowRows serves both classes; the directional light
// and ambient move to entries 11 and 12, which the class's slots give as 12 and 13, counting from
// 1.
std::vector<int32_t> MapVsSC(uint32_t key, uint32_t model) {
  std::vector<int32_t> m = MapVsSM(key, model);
  const int32_t b = Base(key);
  const bool old = model == kDspModel11;
  // Tint and add colour are vertex parameters under model 1.1 only; unskinned they are c37 and
  // c38.
  m.insert(m.begin() + 6, {b + 24, b + 25, b + 26, old ? b + 27 : -1, old ? b + 28 : -1});
  return m;
}

// Pixel registers: c0 and c1 the view's alpha-output pair (model 2.0 only),
// tint c2, add colour c3; textures from s0, the shadow map after them.
std::vector<int32_t> MapPsSM(uint32_t, uint32_t model) {
  // The alpha pair is listed in reverse, c1 before c0, to match the order of REG_ALPHA1 and
  // REG_ALPHA0 in the names.
  return {model == kDspModel20 ? 1 : -1, model == kDspModel20 ? 0 : -1, 2, 3, 0};
}
std::vector<int32_t> MapPsSMShadow(uint32_t k, uint32_t m) {
  std::vector<int32_t> map = MapPsSM(k, m);
  // Entry 5: the shadow map takes stage 1, since stage 0 holds the colour texture.
  map.push_back(1);
  return map;
}
// Without the alpha pair the tint moves up to entry 0, yet it stays at c2.
std::vector<int32_t> MapPsCobweb(uint32_t, uint32_t) { return {2, 3, 0}; }
std::vector<int32_t> MapPsCobwebShadow(uint32_t, uint32_t) { return {2, 3, 0, 1}; }
std::vector<int32_t> MapPsSC(uint32_t, uint32_t model) {
  // Below model 2.0 every write through these entries is dropped; tint and add colour go in
  // through the vertex program instead.
  if (model != kDspModel20) return {-1, -1, -1, -1, -1, -1};
  return {4, 5, 1, 0, 2, 3};
}
std::vector<int32_t> MapPsSCShadow(uint32_t k, uint32_t m) {
  std::vector<int32_t> map = MapPsSC(k, m);
  // Entry 6: the shadow map can take stage 0 because this material binds no texture of its own.
  map.push_back(0);
  return map;
}
// The entries are palette, colour and light count; the colour sits at c10, or at c85 above the
// palette in a skinned variant.
std::vector<int32_t> MapVsMono(uint32_t key, uint32_t) { return {(key & 1) ? 10 : -1, (key & 1) ? 85 : 10, 0}; }
std::vector<int32_t> MapVsFont(uint32_t, uint32_t) { return {10, 0}; }
// Both entries are sampler stages, so the class lists no names and its program gets no register
// defines.
std::vector<int32_t> MapPsFont(uint32_t, uint32_t) { return {0, 1}; }

const std::vector<const char*> kNamesVsSM = {
    "REG_POINT", "REG_PALETTE", "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_DIR", "REG_AMB", ""};
const std::vector<const char*> kNamesVsSC = {
    "REG_POINT",    "REG_PALETTE", "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_SPECULAR",
    "REG_EMISSIVE", "REG_DIFFUSE", "REG_TINT",    "REG_ADD",     "REG_DIR",     "REG_AMB",     ""};
std::vector<int32_t> MapVsShadow(uint32_t key, uint32_t) {
  // Bias, light direction and plane take one register each: c10, c11 and c12 unskinned.
  const int32_t b = (key & 1) ? 85 : 10;
  return {(key & 1) ? 10 : -1, b, b + 1, b + 2, 0};
}
// Entry 0 is the constant register c2, entry 1 the sampler stage 0.
std::vector<int32_t> MapPsShadowMask(uint32_t, uint32_t) { return {2, 0}; }
std::vector<int32_t> MapVsNormals(uint32_t key, uint32_t) {
  // Four registers for the output matrix, three for the world-view transform, then the colour:
  // they start at c10, c14 and c17 unskinned.
  const int32_t b = (key & 1) ? 85 : 10;
  return {(key & 1) ? 10 : -1, b, b + 4, b + 7, 0};
}
std::vector<int32_t> MapPsMask(uint32_t, uint32_t) { return {0}; }
// Entry 1 is the light count here, not a colour register as in MapVsMono, so no colour may be
// written through it.
std::vector<int32_t> MapVsPaletteOnly(uint32_t key, uint32_t) { return {(key & 1) ? 10 : -1, 0}; }

const std::vector<const char*> kNamesVsShadow = {"REG_PALETTE", "REG_BIAS", "REG_LIGHT", "REG_PLANE", ""};
const std::vector<const char*> kNamesPsShadowMask = {"REG_ALPHA_REF", ""};
const std::vector<const char*> kNamesVsNormals = {"REG_PALETTE", "REG_OUTPUT", "REG_WORLD_VIEW", "REG_COLOR", ""};
const std::vector<const char*> kNamesVsPaletteOnly = {"REG_PALETTE", ""};

const std::vector<const char*> kNamesPsSM = {"REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", "", ""};
const std::vector<const char*> kNamesPsCobweb = {"REG_TINT", "REG_ADD", "", ""};
const std::vector<const char*> kNamesPsSC = {
    "REG_SPECULAR", "REG_DIFFUSE", "REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", ""};
const std::vector<const char*> kNamesVsMono = {"REG_PALETTE", "REG_COLOR", ""};
const std::vector<const char*> kNamesVsFont = {"REG_OFFSET", ""};

const std::vector<SDspVariantDef> kPs3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
// There is no older variant, so a class with this list has nothing to activate on a device below
// model 2.0.
const std::vector<SDspVariantDef> kPs20 = {{0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kVs2 = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kVsSkinnable20 = {{0, kDspModel20, 0}, {1, kDspModel20, 1}};
const std::vector<SDspVariantDef> kVsSkinnable = {
    {0, kDspModel11, 0}, {0, kDspModel20, 0}, {1, kDspModel11, 1}, {1, kDspModel20, 1}};

// These values index the table in Class, so the order has to be the same in both places and a new
// class needs an entry in each.
enum EClass : uint32_t {
  kVsSM,
  kPsSM,
  kPsSMShadow1x1,
  kPsSMShadowIrregular,
  kPsSMCobweb,
  kPsSMShadow1x1Cobweb,
  kPsSMShadowIrregularCobweb,
  kPsSC,
  kPsSCShadow1x1,
  kPsSCShadow2x2,
  kPsSCShadowIrregular,
  kVsSC,
  kPsMono,
  kVsMono,
  kPsVertexColor,
  kVsVertexColor,
  kPsFont,
  kVsFont,
  kPsShadowmap,
  kPsShadowmapMask,
  kVsShadowmap,
  kVsShadowmapMask,
  kPsNormals,
  kVsNormals,
  kPsFlatshade,
  kPsFlatshadeMask,
  kVsFlatshade,
  kVsDebugStandard,
  kVsDebugUV,
  kVsDebugNormals,
  kVsDebugPixelNormals,
  kVsDebugBoneIndices,
  kVsDebugBoneWeights,
  kPsDebugStandard,
  kPsDebugUV,
  kClassCount
};

// The table is built on the first call and lives until the program ends, which the shaders rely on
// because they keep references into it. It copies the variant and name vectors above, so the first
// call has to come after those globals are constructed.
const SDspShaderClassDef& Class(EClass c) {
  static const SDspShaderClassDef kClasses[kClassCount] = {
      {"CShdVS_SM",
       kShaderFamilyStdMaterials,
       {"STD"},
       EDspShaderStage::Vertex,
       0x3F,
       LitVariants(0x0E, 0x0F),
       &MapVsSM,
       kNamesVsSM,
       {2, 8, 7, 1, 9}},
      {"CShdPS_SM", kShaderFamilyStdMaterials, {"STD"}, EDspShaderStage::Pixel, 0, kPs3, &MapPsSM, kNamesPsSM, {}},
      {"CShdPS_SM_Shadowmap1x1",
       kShaderFamilyStdMaterials,
       {"STD", "SHADOW"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       &MapPsSMShadow,
       kNamesPsSM,
       {}},
      {"CShdPS_SM_ShadowmapIrregular",
       kShaderFamilyStdMaterials,
       {"STD", "SHADOW", "IRREGULAR=16"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       &MapPsSMShadow,
       kNamesPsSM,
       {}},
      {"CShdPS_SM_Cobweb",
       kShaderFamilyStdMaterials,
       {"STD", "COBWEB"},
       EDspShaderStage::Pixel,
       0,
       kPs3,
       &MapPsCobweb,
       kNamesPsCobweb,
       {}},
      {"CShdPS_SM_Shadowmap1x1_Cobweb",
       kShaderFamilyStdMaterials,
       {"STD", "COBWEB", "SHADOW"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       &MapPsCobwebShadow,
       kNamesPsCobweb,
       {}},
      {"CShdPS_SM_ShadowmapIrregular_Cobweb",
       kShaderFamilyStdMaterials,
       {"STD", "COBWEB", "SHADOW", "IRREGULAR=16"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       &MapPsCobwebShadow,
       kNamesPsCobweb,
       {}},
      {"CShdPS_SC",
       kShaderFamilyStdMaterials,
       {"SINGLE_COLOR"},
       EDspShaderStage::Pixel,
       0,
       kPs3,
       &MapPsSC,
       kNamesPsSC,
       {}},
      {"CShdPS_SC_Shadowmap1x1",
       kShaderFamilyStdMaterials,
       {"SINGLE_COLOR", "SHADOW"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       &MapPsSCShadow,
       kNamesPsSC,
       {}},
      // Never selected: made with an empty table.
      {"CShdPS_SC_Shadowmap2x2",
       kShaderFamilyStdMaterials,
       {"SINGLE_COLOR", "SHADOW"},
       EDspShaderStage::Pixel,
       0,
       {},
       nullptr,
       {},
       {}},
      {"CShdPS_SC_ShadowmapIrregular",
       kShaderFamilyStdMaterials,
       {"SINGLE_COLOR", "SHADOW", "IRREGULAR=12"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       &MapPsSCShadow,
       kNamesPsSC,
       {}},
      {"CShdVS_SC",
       kShaderFamilyStdMaterials,
       {"SINGLE_COLOR"},
       EDspShaderStage::Vertex,
       0x3F,
       LitVariants(0x0E, 0x07),
       &MapVsSC,
       kNamesVsSC,
       {2, 13, 12, 1, 14}},
      {"CShdPS_MonoColor",
       kShaderFamilyStdMaterials,
       {"MONO_COLOR"},
       EDspShaderStage::Pixel,
       0,
       {{0, kDspModel11, 0}},
       nullptr,
       {},
       {}},
      {"CShdVS_MonoColor",
       kShaderFamilyStdMaterials,
       {"MONO_COLOR"},
       EDspShaderStage::Vertex,
       0x01,
       {{0, kDspModel11, 0}, {0, kDspModel20, 0}, {1, kDspModel11, 1}, {1, kDspModel20, 1}},
       &MapVsMono,
       kNamesVsMono,
       {1, 0, 0, 0, 3}},
      {"CShdPS_VertexColor",
       kShaderFamilyStdMaterials,
       {"VERTEX_COLOR"},
       EDspShaderStage::Pixel,
       0,
       kPs3,
       nullptr,
       {},
       {}},
      {"CShdVS_VertexColor",
       kShaderFamilyStdMaterials,
       {"VERTEX_COLOR"},
       EDspShaderStage::Vertex,
       0,
       kVs2,
       nullptr,
       {},
       {0, 0, 0, 0, 0}},
      {"CShdPS_Font", kShaderFamilyStdMaterials, {"FONT"}, EDspShaderStage::Pixel, 0, kPs3, &MapPsFont, {}, {}},
      {"CShdVS_Font",
       kShaderFamilyStdMaterials,
       {"FONT"},
       EDspShaderStage::Vertex,
       0,
       kVs2,
       &MapVsFont,
       kNamesVsFont,
       {0, 0, 0, 0, 2}},
      {"CShdPS_StdRenderToShadowmap",
       kShaderFamilyStdMaterials,
       {"SHADOWMAP"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       nullptr,
       {},
       {}},
      {"CShdPS_StdRenderToShadowmap_Mask",
       kShaderFamilyStdMaterials,
       {"SHADOWMAP", "MASK"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       &MapPsShadowMask,
       kNamesPsShadowMask,
       {}},
      {"CShdVS_StdRenderToShadowmap",
       kShaderFamilyStdMaterials,
       {"SHADOWMAP"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable20,
       &MapVsShadow,
       kNamesVsShadow,
       {1, 0, 0, 0, 5}},
      {"CShdVS_StdRenderToShadowmap_Mask",
       kShaderFamilyStdMaterials,
       {"SHADOWMAP", "MASK"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable20,
       &MapVsShadow,
       kNamesVsShadow,
       {1, 0, 0, 0, 5}},
      {"CShdPS_Avatar_Shade",
       kShaderFamilyStdMaterials,
       {"NORMALS"},
       EDspShaderStage::Pixel,
       0,
       kPs20,
       nullptr,
       {},
       {}},
      {"CShdVS_Avatar_Shade",
       kShaderFamilyStdMaterials,
       {"NORMALS"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable20,
       &MapVsNormals,
       kNamesVsNormals,
       {1, 0, 0, 0, 5}},
      {"CShdPS_Flatshade", kShaderFamilyStdMaterials, {"FLATSHADE"}, EDspShaderStage::Pixel, 0, kPs3, nullptr, {}, {}},
      {"CShdPS_Flatshade_Mask",
       kShaderFamilyStdMaterials,
       {"FLATSHADE", "MASK"},
       EDspShaderStage::Pixel,
       0,
       kPs3,
       &MapPsMask,
       {},
       {}},
      {"CShdVS_Flatshade",
       kShaderFamilyStdMaterials,
       {"FLATSHADE"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable,
       &MapVsMono,
       kNamesVsMono,
       {1, 0, 0, 0, 3}},
      {"CShdVS_DebugStandard",
       kShaderFamilyStdMaterials,
       {"DEBUG", "DEBUG_VIEW=0"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable,
       &MapVsMono,
       kNamesVsMono,
       {1, 0, 0, 0, 3}},
      {"CShdVS_DebugUV",
       kShaderFamilyStdMaterials,
       {"DEBUG", "DEBUG_VIEW=1"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable,
       &MapVsMono,
       kNamesVsMono,
       {1, 0, 0, 0, 3}},
      {"CShdVS_DebugNormals",
       kShaderFamilyStdMaterials,
       {"DEBUG", "DEBUG_VIEW=2"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable,
       &MapVsPaletteOnly,
       kNamesVsPaletteOnly,
       {1, 0, 0, 0, 2}},
      {"CShdVS_DebugPixelNormals",
       kShaderFamilyStdMaterials,
       {"DEBUG", "DEBUG_VIEW=3"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable,
       &MapVsPaletteOnly,
       kNamesVsPaletteOnly,
       {1, 0, 0, 0, 2}},
      {"CShdVS_DebugBoneIndices",
       kShaderFamilyStdMaterials,
       {"DEBUG", "DEBUG_VIEW=4"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable,
       &MapVsPaletteOnly,
       kNamesVsPaletteOnly,
       {1, 0, 0, 0, 2}},
      {"CShdVS_DebugBoneWeights",
       kShaderFamilyStdMaterials,
       {"DEBUG", "DEBUG_VIEW=5"},
       EDspShaderStage::Vertex,
       0x01,
       kVsSkinnable,
       &MapVsPaletteOnly,
       kNamesVsPaletteOnly,
       {1, 0, 0, 0, 2}},
      {"CShdPS_DebugStandard", kShaderFamilyStdMaterials, {"DEBUG"}, EDspShaderStage::Pixel, 0, kPs3, nullptr, {}, {}},
      {"CShdPS_DebugUV",
       kShaderFamilyStdMaterials,
       {"DEBUG", "DEBUG_UV"},
       EDspShaderStage::Pixel,
       0,
       kPs3,
       nullptr,
       {},
       {}},
  };
  return kClasses[c];
}

// Each call makes a new object, so two owners of the same class share only its definition, not its
// programs or register maps.
std::unique_ptr<CDspGeneratedPixelShader> Pixel(EClass c) { return std::make_unique<CDspTablePixelShader>(Class(c)); }
std::unique_ptr<CDspGeneratedVertexShader> Vertex(EClass c) { return std::make_unique<CDspTableVertexShader>(Class(c)); }

// ---- shared draw pieces

CDspRenderStateDX9& State() { return *CDspRenderStateDX9::Get(); }


// The defaults mean no shadow, which is also the answer when there is no display main.
struct SShadow {
  bool on = false;
  int32_t filter = 0;
};

SShadow ShadowOf(const SDspDrawParams& params) {
  SShadow s;
  if (const CDspBaseMain* main = GetDisplayDriver()) {
    const SDspSettings& settings = main->GetEnabledSettings();
    // Both bits must be set: features 0x8 alone gives no shadow, 0xC does, provided the draw
    // brings a shadow map.
    s.on = (settings.features & 0xC) == 0xC && params.shadowMap;
    s.filter = settings.shadowFilterMode;
  }
  return s;
}

// The shadow-map rows at entries 5, 4, 3 and 6 (from 1) of the vertex map.
void WriteShadowRows(const CDspGeneratedShader& vs, const SDspDrawParams& params) {
  // Counted from 0 and given in row order, because the maps list the rows as 2, 1, 0, 3. Row 0
  // therefore goes to entry 4, which is c30 in an unskinned model 2.0 variant.
  const uint32_t entries[4] = {4, 3, 2, 5};
  for (int row = 0; row < 4; ++row) DspSetVertexEntry(vs, entries[row], params.shadowMatrix[row]);
}

void Tint(const SDspDrawParams& params, float t[4]) {
  // The scale applies to alpha as well as to the colour.
  for (int i = 0; i < 4; ++i) t[i] = params.tint[i] * params.scales[2];
}

// Blends by a factor held in the render state and not by one in the program's constants: an
// opacity of 0.25 goes into all four channels of the blend factor colour.
void ConstantOpacity(float o) {
  State().SetBlendMode(kDspBlendFactor);
  const float factor[4] = {o, o, o, o};
  State().SetBlendFactorColor(factor);
}

void BlendOff() {
  State().SetBlend(kDspBlendOpOff, 0x101, 0x102);
  // Without this, separate alpha blending set up by an earlier draw would stay on.
  State().SetSeparateAlpha(false);
}

void DepthByFlag(bool noDepthTest) {
  if (noDepthTest) {
    // Without the test depth is not written either, so such a draw does not hide what is drawn
    // after it.
    State().SetDepth(kDspCompareOff, false);
  } else {
    State().SetDepth(kDspCompareLessEqual, true);
  }
}

constexpr uint32_t kCompareGreaterEqual = 0x407;
constexpr uint32_t kCompareGreater = 0x409;
constexpr uint32_t kCullCcw = 0x703;
constexpr uint32_t kSrgbOff = 0x801;
constexpr uint32_t kSrgbOn = 0x802;

// The materials' handlers as the standard materials reach them.
class CStdHandlers final : public IDspStdMaterialHandlers {
 public:
  // A draw without parameters gives 0 and reaches no handler. The handler is a singleton, so
  // whatever differs between draws has to come in through the block and the parameters; the
  // dynamic data and the last argument go unused in these methods.
  uint32_t RenderStandard(CDspView* v, const SDspStdMaterialBlock& b, const SDspDrawParams* p, CDspMaterialDynamicData*,
                          uint32_t) override {
    return p ? CDspStdMaterialHandler::Instance()->Render(v, b, *p) : 0;
  }
  uint32_t RenderSingleColor(CDspView* v, const SDspSingleColorBlock& b, const SDspDrawParams* p,
                             CDspMaterialDynamicData*, uint32_t) override {
    return p ? CDspSingleColorMaterialHandler::Instance()->Render(v, b, *p) : 0;
  }
  uint32_t RenderMonoColor(CDspView* v, const SDspMonoColorBlock& b, const SDspDrawParams* p, CDspMaterialDynamicData*,
                           uint32_t) override {
    return p ? CDspMonoColorMaterialHandler::Instance()->Render(v, b, *p) : 0;
  }
  uint32_t RenderVertexColor(CDspView* v, const SDspVertexColorBlock& b, const SDspDrawParams* p,
                             CDspMaterialDynamicData*, uint32_t) override {
    return p ? CDspVertexColorMaterialHandler::Instance()->Render(v, b, *p) : 0;
  }
  uint32_t RenderTextured(CDspView* v, const SDspTexturedBlock& b, const SDspDrawParams* p, CDspMaterialDynamicData*,
                          uint32_t) override {
    return p ? CDspTexturedMaterialHandler::Instance()->Render(v, b, *p) : 0;
  }
  uint32_t RenderFont(CDspView* v, const SDspFontBlock& b, const SDspDrawParams* p, CDspMaterialDynamicData*,
                      uint32_t) override {
    return p ? CDspFontMaterialHandler::Instance()->Render(v, b, *p) : 0;
  }
  uint32_t RenderDebug(CDspView* v, const SDspDebugBlock& b, const SDspDrawParams* p, CDspMaterialDynamicData*,
                       uint32_t) override {
    return p ? CDspDebugMaterialHandler::Instance()->Render(v, b, *p) : 0;
  }
};

// The passes every material draws by default.
class CPassHandlers final : public IDspPassHandlers {
 public:
  uint32_t Shadowmap(CDspView* v, const SDspDrawParams* p, CDspTexture* mask, float alphaRef) override {
    // The view is required as well as the parameters, because its shadow camera is read on the
    // next line.
    if (!p || !v) return 0;
    return CDspStdRenderToShadowmapMaterialHandler::Instance()->Render(mask, v->shadowCamera, *p, alphaRef);
  }
  uint32_t Flatshade(CDspView*, const SDspDrawParams* p, const float value[4], CDspTexture* mask,
                     float alphaRef) override {
    // The view is not needed here, so a null one does not stop the draw.
    return p ? CDspFlatshadeMaterialHandler::Instance()->Render(mask, *p, value, alphaRef) : 0;
  }
  uint32_t Normals(CDspView* v, const SDspDrawParams* p, const float value[4]) override {
    return p ? CDspStdRenderNormalsMaterialHandler::Instance()->Render(v, *p, value) : 0;
  }
};

}  // namespace

IDspPassHandlers* DspDefaultPassHandlers() {
  // One object without data of its own serves the whole program; the caller gets a plain pointer
  // and must not delete it.
  static CPassHandlers handlers;
  return &handlers;
}

IDspStdMaterialHandlers* DspDefaultStdMaterialHandlers() {
  static CStdHandlers handlers;
  return &handlers;
}

// Fills out from index 0 in the order of EClass and leaves the number made in count. The caller
// has to provide room for kClassCount - 1 pointers, 34 with the present list, and owns the objects
// afterwards.
void DspCreateStdPrograms(std::unique_ptr<CDspGeneratedShader>* out, uint32_t& count) {
  count = 0;
  for (uint32_t c = 0; c < kClassCount; ++c) {
    // This class has no variants and so no program to make. Since count only moves on when an
    // object is stored, no empty slot is left in out.
    if (c == kPsSCShadow2x2) continue;
    const SDspShaderClassDef& def = Class(static_cast<EClass>(c));
    if (def.stage == EDspShaderStage::Vertex) {
      out[count++] = Vertex(static_cast<EClass>(c));
    } else {
      out[count++] = Pixel(static_cast<EClass>(c));
    }
  }
}

// ---- Standard

CDspStdMaterialHandler::CDspStdMaterialHandler()
    : CDspHandlerSingleton("Standard"),
      m_vs(Vertex(kVsSM)),
      m_ps(Pixel(kPsSM)),
      m_psShadow1x1(Pixel(kPsSMShadow1x1)),
      m_psShadowIrregular(Pixel(kPsSMShadowIrregular)),
      m_psCobweb(Pixel(kPsSMCobweb)),
      m_psShadow1x1Cobweb(Pixel(kPsSMShadow1x1Cobweb)),
      m_psShadowIrregularCobweb(Pixel(kPsSMShadowIrregularCobweb)) {}

CDspStdMaterialHandler::~CDspStdMaterialHandler() = default;

uint32_t CDspStdMaterialHandler::Render(CDspView* view, const SDspStdMaterialBlock& block,
                                        const SDspDrawParams& params) {
  const float o = params.opacity;
  // State() dereferences the same pointer without a check, so this test has to come before any use
  // of it.
  if (o <= 0.0f || !CDspRenderStateDX9::Get()) return 0;
  // The fixed bits make the result non-zero whatever Activate returns, so failure has to be read
  // from HasProgram on the next line.
  const uint32_t result = m_vs->Activate(params, 8) | 0x6E020813;
  if (!m_vs->HasProgram()) return 0;
  const SShadow shadow = ShadowOf(params);
  float tint[4];
  Tint(params, tint);
  CDspGeneratedPixelShader* ps = nullptr;
  if (block.cobweb) {
    // The blend factor colour is fixed at 1, 1, 1, 0 in this branch, so the opacity is carried by
    // the alpha of the tint instead. Depth is tested but not written, which lets surfaces behind
    // the cobweb still be drawn after it.
    State().SetBlend(kDspBlendOpAdd, 0x10B, 0x106);
    State().SetSeparateAlpha(false);
    const float factor[4] = {1, 1, 1, 0};
    State().SetBlendFactorColor(factor);
    State().SetDepth(kDspCompareLessEqual, false);
    tint[3] *= o;
    // Filter 0 takes the single-tap program, 1 and 2 the irregular one. Any other value leaves ps
    // null, and the block that binds and fills the pixel program is skipped.
    ps = shadow.on ? (shadow.filter == 0                        ? m_psShadow1x1Cobweb.get()
                      : shadow.filter <= 2 && shadow.filter > 0 ? m_psShadowIrregularCobweb.get()
                                                                : nullptr)
                   : m_psCobweb.get();
  } else {
    if (o < 1.0f) {
      ConstantOpacity(o);
      // At 0.6 the surface still writes depth, at 0.4 it does not, so a faint surface does not
      // hide what is drawn after it.
      State().SetDepth(kDspCompareLessEqual, o >= 0.5f);
    } else {
      BlendOff();
      State().SetDepth(kDspCompareLessEqual, true);
    }
    ps = shadow.on ? (shadow.filter == 0                        ? m_psShadow1x1.get()
                      : shadow.filter <= 2 && shadow.filter > 0 ? m_psShadowIrregular.get()
                                                                : nullptr)
                   : m_ps.get();
  }
  // The vertex program has to be active by now, as the rows go to the registers of its current
  // variant.
  if (shadow.on) WriteShadowRows(*m_vs, params);
  if (ps) {
    if (!ps->Activate() || !ps->HasProgram()) return 0;
    // Entries: the cobweb programs have no alpha-output pair in front.
    const uint32_t first = block.cobweb ? 0 : 2;
    // The tint is entry 2 in the plain programs and entry 0 in the cobweb ones, c2 in both. The
    // shadow map is entry 5 or 3, stage 1 in both.
    DspSetPixelEntry(*ps, first, tint);
    DspSetPixelEntry(*ps, first + 1, params.secondColor);
    DspSetSamplerEntry(*ps, first + 2, block.texture);
    if (shadow.on) DspSetSamplerEntry(*ps, first + 3, params.shadowMap);
  }
  // With alpha output on, the threshold is half the view's offset, so an offset of 0.5 gives 0.25.
  // Without a view, or with alpha output off, it is 0.5.
  const float reference = view && view->alphaOutput ? view->alphaOffset * 0.5f : 0.5f;
  State().SetAlphaTest(block.alphaTest ? kCompareGreaterEqual : kDspCompareOff, reference);
  State().SetCull(kCullCcw);
  State().SetSrgbWrite(kSrgbOn);
  return result;
}

// ---- SingleColor

CDspSingleColorMaterialHandler::CDspSingleColorMaterialHandler()
    : CDspHandlerSingleton("SingleColor"),
      m_ps(Pixel(kPsSC)),
      m_psShadow1x1(Pixel(kPsSCShadow1x1)),
      m_psShadow2x2(Pixel(kPsSCShadow2x2)),
      m_psShadowIrregular(Pixel(kPsSCShadowIrregular)),
      m_vs(Vertex(kVsSC)) {}

CDspSingleColorMaterialHandler::~CDspSingleColorMaterialHandler() = default;

uint32_t CDspSingleColorMaterialHandler::Render(CDspView* /*view*/, const SDspSingleColorBlock& block,
                                                const SDspDrawParams& params) {
  // Draw and material opacity multiply: 0.5 and 0.5 give 0.25. This product, not params.opacity,
  // decides blending and depth writes below.
  const float a = params.opacity * block.alpha;
  if (a <= 0.0f || !CDspRenderStateDX9::Get()) return 0;
  CDspBaseMain* main = GetDisplayDriver();
  // Without a display main the older path is taken: colours stay as stored and the light limit is
  // 1 or 2.
  const bool linear = main && main->GetShaderModel() >= 2;
  float tint[4];
  Tint(params, tint);
  // Stored colours are gamma-2 values; the model-2.0 programs light in linear space.
  float diffuse[4] = {0, 0, 0, 0}, specular[4] = {0, 0, 0, 0}, emissive[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    // Squaring turns a stored 0.5 into 0.25. The loop covers three channels, so the fourth
    // component of each colour stays 0.
    diffuse[i] = linear ? block.diffuse[i] * block.diffuse[i] : block.diffuse[i];
    specular[i] = linear ? block.second[i] * block.second[i] : block.second[i];
    emissive[i] = linear ? block.third[i] * block.third[i] : block.third[i];
  }
  // Below model 2.0 the limit matches the programs LitVariants gives this class: two point lights
  // unskinned, one skinned. A higher limit would select lights that the program does not loop
  // over.
  const uint32_t maxLights = linear ? 8 : (params.skinned ? 1 : 2);
  const uint32_t result = m_vs->Activate(params, maxLights) | 0x0E000813;
  if (!m_vs->HasProgram()) return 0;
  // In this map specular is entry 6, emissive 7 and diffuse 8.
  DspSetVertexEntry(*m_vs, 8, diffuse);
  DspSetVertexEntry(*m_vs, 6, specular);
  DspSetVertexEntry(*m_vs, 7, emissive);
  CDspGeneratedPixelShader* ps = m_ps.get();
  const SShadow shadow = ShadowOf(params);
  if (!linear) {
    // Here the vertex program takes tint and second colour; the pixel writes further down meet
    // entries of -1 and do nothing. Shadow rows and shadow programs belong to the linear path
    // only.
    DspSetVertexEntry(*m_vs, 9, tint);
    DspSetVertexEntry(*m_vs, 10, params.secondColor);
  } else if (shadow.on) {
    WriteShadowRows(*m_vs, params);
    ps = shadow.filter == 0                        ? m_psShadow1x1.get()
         : shadow.filter > 0 && shadow.filter <= 2 ? m_psShadowIrregular.get()
                                                   : nullptr;
  }
  if (ps) {
    if (!ps->Activate() || !ps->HasProgram()) return 0;
    DspSetPixelEntry(*ps, 4, tint);
    DspSetPixelEntry(*ps, 5, params.secondColor);
    DspSetPixelEntry(*ps, 1, diffuse);
    DspSetPixelEntry(*ps, 0, specular);
    if (shadow.on) DspSetSamplerEntry(*ps, 6, params.shadowMap);
  }
  State().SetAlphaTest(kDspCompareOff, 0.0f);
  // The blend state is set after the last early return, so a draw that fails for want of a program
  // leaves the blending as it was.
  if (a < 1.0f) {
    ConstantOpacity(a);
  } else {
    BlendOff();
  }
  // Unlike in DepthByFlag, the write flag follows the opacity alone, whether or not block.mode
  // switches the test off.
  State().SetDepth(block.mode ? kDspCompareOff : kDspCompareLessEqual, a >= 0.5f);
  State().SetCull(kCullCcw);
  State().SetSrgbWrite(kSrgbOn);
  return result;
}

// ---- MonoColor

CDspMonoColorMaterialHandler::CDspMonoColorMaterialHandler()
    : CDspHandlerSingleton("MonoColor"), m_ps(Pixel(kPsMono)), m_vs(Vertex(kVsMono)) {}

CDspMonoColorMaterialHandler::~CDspMonoColorMaterialHandler() = default;

uint32_t CDspMonoColorMaterialHandler::Render(CDspView* /*view*/, const SDspMonoColorBlock& block,
                                              const SDspDrawParams& params) {
  if (!CDspRenderStateDX9::Get()) return 0;
  // The order matters: both programs are activated before HasProgram is asked about either, and
  // the chain stops at the first failure, before any state is stored.
  if (!m_vs->ActivatePlain() || !m_ps->Activate() || !m_vs->HasProgram() || !m_ps->HasProgram()) return 0;
  // Entry 1 is the colour: c10, or c85 in a skinned variant.
  DspSetVertexEntry(*m_vs, 1, block.color);
  State().SetAlphaTest(kDspCompareOff, 0.0f);
  const float o = params.opacity;
  const bool noDepthTest = block.mode != 0;
  // Opacity counts only for a material whose own blending is off; with any other blend mode the
  // draw is set up the same at 0.3 as at 1.
  if (block.blend == kDspBlendOff && o < 1.0f) {
    ConstantOpacity(o);
    if (noDepthTest) {
      State().SetDepth(kDspCompareOff, false);
    } else {
      State().SetDepth(kDspCompareLessEqual, o >= 0.5f);
    }
  } else {
    // A leave mode keeps the blending of the draw before, as SetBlendMode stores nothing for it
    // either.
    if (block.blend != kDspBlendLeave2) State().SetBlendMode(block.blend);
    DepthByFlag(noDepthTest);
  }
  State().SetCull(kCullCcw);
  State().SetSrgbWrite(kSrgbOff);
  return 0x06000013;
}

// ---- VertexColor

CDspVertexColorMaterialHandler::CDspVertexColorMaterialHandler()
    : CDspHandlerSingleton("VertexColor"), m_ps(Pixel(kPsVertexColor)), m_vs(Vertex(kVsVertexColor)) {}

CDspVertexColorMaterialHandler::~CDspVertexColorMaterialHandler() = default;

uint32_t CDspVertexColorMaterialHandler::Render(CDspView* /*view*/, const SDspVertexColorBlock& block,
                                                const SDspDrawParams& /*params*/) {
  if (!CDspRenderStateDX9::Get()) return 0;
  // These two classes have no register map, so no constant or sampler is written after activation.
  if (!m_vs->ActivatePlain() || !m_ps->Activate() || !m_vs->HasProgram() || !m_ps->HasProgram()) return 0;
  if (block.blend != kDspBlendLeave2) State().SetBlendMode(block.blend);
  // The block holds the device-state code itself and it is passed on unchecked, so it has to be
  // one of the 0x7xx cull codes.
  State().SetCull(block.state);
  DepthByFlag(block.depth != 0);
  State().SetSrgbWrite(kSrgbOff);
  // This raster setting stays in force for later draws until it is set again or the state is
  // reset.
  State().SetLastPixel(block.extra != 0);
  return 0x06008013;
}

// ---- Font

CDspFontMaterialHandler::CDspFontMaterialHandler()
    : CDspHandlerSingleton("Font"), m_ps(Pixel(kPsFont)), m_vs(Vertex(kVsFont)) {}

CDspFontMaterialHandler::~CDspFontMaterialHandler() = default;

uint32_t CDspFontMaterialHandler::Render(CDspView* view, const SDspFontBlock& block, const SDspDrawParams& /*params*/) {
  if (!CDspRenderStateDX9::Get()) return 0;
  if (!m_vs->ActivatePlain() || !m_ps->Activate() || !m_vs->HasProgram() || !m_ps->HasProgram()) return 0;
  // A missing view or a size of zero counts as 1, which keeps the divisions below finite.
  const uint32_t w = view && view->GetTargetWidth() ? view->GetTargetWidth() : 1;
  const uint32_t h = view && view->GetTargetHeight() ? view->GetTargetHeight() : 1;
  // Clip space is two units wide and high, so this is half a pixel to the left and up: at 1280 by
  // 720 it is -0.00078125 and about 0.00139.
  const float offset[4] = {-1.0f / float(w), 1.0f / float(h), 0.0f, 0.0f};
  DspSetVertexEntry(*m_vs, 0, offset);
  // The same glyph texture goes to stages 0 and 1; without one, both get the handle -1.
  DspSetSamplerEntry(*m_ps, 0, block.glyphs);
  DspSetSamplerEntry(*m_ps, 1, block.glyphs);
  State().SetDepth(kDspCompareOff, false);
  State().SetAlphaTest(kDspCompareOff, 0.0f);
  State().SetBlendMode(kDspBlendOneSrcAlpha);
  State().SetSrgbWrite(kSrgbOff);
  return 0x66078017;
}

// ---- pass handlers

float NormalizeVector4(float v[4]) {
  // Returns the length from before the scaling: (3, 4, 0, 0) becomes (0.6, 0.8, 0, 0) and gives 5.
  // A vector at or below the threshold is left as it is, which avoids a division by zero.
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
  if (length > 1.1920929e-7f) {
    for (int i = 0; i < 4; ++i) v[i] /= length;
  }
  return length;
}

CDspStdRenderToShadowmapMaterialHandler::CDspStdRenderToShadowmapMaterialHandler()
    : CDspHandlerSingleton("StdRenderToShadowmap"),
      m_ps(Pixel(kPsShadowmap)),
      m_psMask(Pixel(kPsShadowmapMask)),
      m_vs(Vertex(kVsShadowmap)),
      m_vsMask(Vertex(kVsShadowmapMask)) {}

CDspStdRenderToShadowmapMaterialHandler::~CDspStdRenderToShadowmapMaterialHandler() = default;

uint32_t CDspStdRenderToShadowmapMaterialHandler::Render(const CDspTexture* mask, const SDspShadowCamera& shadow,
                                                         const SDspDrawParams& params, float alphaRef) {
  if (!CDspRenderStateDX9::Get()) return 0;
  // The direction of the depth plane without its distance. It is normalised in a copy, so the
  // camera's own plane stays whole for entry 3.
  float d[4] = {shadow.depthPlane[0], shadow.depthPlane[1], shadow.depthPlane[2], 0.0f};
  NormalizeVector4(d);
  // The choice by mask has to agree with the one in BindPixelProgram, so that the vertex and pixel
  // programs belong together.
  CDspGeneratedVertexShader& vs = mask ? *m_vsMask : *m_vs;
  // Model-2.0 programs only: an older device has no variant and so no
  // register map for them. Its draws into the shadow map or the depth view
  // are left out rather than drawn with whatever program another draw bound,
  // which would write its colours where depths belong.
  if (!BindPixelProgram(mask, alphaRef)) return 0;
  const uint32_t result = vs.Activate(params, 8) | 0x6E020813;
  if (!vs.HasProgram()) return 0;
  // Entry 3 takes the plane unscaled, entry 2 its unit direction and entry 1 the bias: c12, c11
  // and c10 in the unskinned variant.
  DspSetVertexEntry(vs, 3, shadow.depthPlane);
  DspSetVertexEntry(vs, 2, d);
  DspSetVertexEntry(vs, 1, shadow.depthBias);
  // What is drawn here are depths and not colours, so blending must not mix them with the target's
  // contents and sRGB writing must not bend them.
  BlendOff();
  State().SetAlphaTest(kDspCompareOff, 0.0f);
  State().SetDepth(kDspCompareLessEqual, true);
  State().SetSrgbWrite(kSrgbOff);
  return result;
}

// Binds the pixel half alone and leaves blend, test and vertex state untouched, so a caller has to
// set those itself.
bool CDspStdRenderToShadowmapMaterialHandler::BindPixelProgram(const CDspTexture* mask, float alphaRef) {
  if (!CDspRenderStateDX9::Get()) return false;
  CDspGeneratedPixelShader& ps = mask ? *m_psMask : *m_ps;
  if (!ps.Activate() || !ps.HasProgram()) return false;
  if (mask) {
    // The mask is entry 1, at stage 0. Its threshold is entry 0, at c2, with only the first
    // component used to carry the value.
    DspSetSamplerEntry(ps, 1, mask);
    const float reference[4] = {alphaRef, 0, 0, 0};
    DspSetPixelEntry(ps, 0, reference);
  }
  return true;
}

CDspFlatshadeMaterialHandler::CDspFlatshadeMaterialHandler()
    : CDspHandlerSingleton("Flatshade"),
      m_ps(Pixel(kPsFlatshade)),
      m_psMask(Pixel(kPsFlatshadeMask)),
      m_vs(Vertex(kVsFlatshade)) {}

CDspFlatshadeMaterialHandler::~CDspFlatshadeMaterialHandler() = default;

uint32_t CDspFlatshadeMaterialHandler::Render(const CDspTexture* mask, const SDspDrawParams& params,
                                              const float color[4], float alphaRef) {
  if (!CDspRenderStateDX9::Get()) return 0;
  CDspGeneratedPixelShader& ps = mask ? *m_psMask : *m_ps;
  if (!ps.Activate() || !ps.HasProgram()) return 0;
  // Has to follow Activate, as the stage is looked up in the map of the active variant. Only the
  // masked class has a map with this entry.
  if (mask) DspSetSamplerEntry(ps, 0, mask);
  const uint32_t result = m_vs->Activate(params, 8) | 0x6E020813;
  if (!m_vs->HasProgram()) return 0;
  DspSetVertexEntry(*m_vs, 1, color);
  // The same blending as the cobweb branch of the standard material, with the factor colour again
  // fixed at 1, 1, 1, 0.
  State().SetBlend(kDspBlendOpAdd, 0x10B, 0x106);
  State().SetSeparateAlpha(false);
  const float factor[4] = {1, 1, 1, 0};
  State().SetBlendFactorColor(factor);
  // Here the mask's threshold goes to the alpha test of the render state, whereas the shadow-map
  // pass hands it to the pixel program.
  State().SetAlphaTest(mask ? kCompareGreater : kDspCompareOff, alphaRef);
  // Only where the surface lies behind what is already drawn.
  State().SetDepth(kCompareGreater, false);
  State().SetSrgbWrite(kSrgbOff);
  return result;
}

CDspStdRenderNormalsMaterialHandler::CDspStdRenderNormalsMaterialHandler()
    : CDspHandlerSingleton("StdRenderNormals"), m_ps(Pixel(kPsNormals)), m_vs(Vertex(kVsNormals)) {}

CDspStdRenderNormalsMaterialHandler::~CDspStdRenderNormalsMaterialHandler() = default;

uint32_t CDspStdRenderNormalsMaterialHandler::Render(CDspView* view, const SDspDrawParams& params,
                                                     const float color[4]) {
  if (!CDspRenderStateDX9::Get()) return 0;
  if (!m_ps->Activate() || !m_ps->HasProgram()) return 0;
  const uint32_t result = m_vs->Activate(params, 8) | 0x6E020813;
  if (!m_vs->HasProgram()) return 0;
  for (uint32_t row = 0; row < 4; ++row) {
    // Entry 1 names the first of four registers in a row, so row 2 lands at c12 in the unskinned
    // variant. outputMatrix is not a parameter, so it must hold the wanted values before Render is
    // called.
    const int32_t reg = m_vs->Register(1);
    if (reg >= 0) State().SetVertexConstants(static_cast<uint32_t>(reg) + row, outputMatrix[row], 1);
  }
  if (view) {
    // Each register: one coordinate of the world-view transform (rotation
    // column and translation), as the view writes the world rows.
    const CGeoTransform t = view->GetSetup().GetWorldView();
    const float translation[3] = {t.translation.x, t.translation.y, t.translation.z};
    const int32_t reg = m_vs->Register(2);
    // A negative register ends the loop at once, so nothing is written where the map has no such
    // entry.
    for (uint32_t i = 0; i < 3 && reg >= 0; ++i) {
      // For i = 0 this is m[0][0], m[1][0], m[2][0] and the x translation, so the dot product with
      // (position, 1) gives the x coordinate in view space. The three registers are c14 to c16
      // unskinned.
      const float r[4] = {t.rotation.m[0][i], t.rotation.m[1][i], t.rotation.m[2][i], translation[i]};
      State().SetVertexConstants(static_cast<uint32_t>(reg) + i, r, 1);
    }
  }
  // The colour follows directly after the three transform registers, at c17 unskinned.
  DspSetVertexEntry(*m_vs, 3, color);
  BlendOff();
  State().SetAlphaTest(kDspCompareOff, 0.0f);
  State().SetDepth(kDspCompareLessEqual, true);
  State().SetSrgbWrite(kSrgbOff);
  return result;
}

namespace {

// pair indexes the handler's two program arrays, and components is the word Render returns.
// constantColour may be true only for pairs 0 and 1: in the other pairs entry 1 holds the light
// count, which is 0, so a colour written through it would land in c0.
struct SDebugMode {
  uint32_t pair;
  uint32_t fill;
  uint32_t components;
  bool constantColour;
};

// A mode is not a pair number: mode 0 uses pair 2, mode 2 uses pair 3, and mode 3 uses pair 0 with
// fill code 0xB02. An unknown mode falls back to pair 0 with fill 0xB01.
SDebugMode DebugMode(uint32_t mode) {
  switch (mode) {
    case 0: return {2, 0xB01, 0x0E008813, false};
    case 1: return {1, 0xB01, 0x66020013, true};
    case 2: return {3, 0xB01, 0x0E008813, false};
    case 3: return {0, 0xB02, 0x06000013, true};
    case 4: return {4, 0xB01, 0x0600001B, false};
    case 5: return {5, 0xB01, 0x06000017, false};
    default: return {0, 0xB01, 0x06000013, true};
  }
}

}  // namespace

CDspDebugMaterialHandler::CDspDebugMaterialHandler() : CDspHandlerSingleton("Debug") {
  // The position in this list is the pair number that DebugMode gives, so reordering it means
  // changing the table there and the pair tests in Render.
  const EClass vertex[kPairs] = {kVsDebugStandard, kVsDebugUV, kVsDebugNormals, kVsDebugPixelNormals,
                                 kVsDebugBoneIndices, kVsDebugBoneWeights};
  for (uint32_t i = 0; i < kPairs; ++i) {
    // Only pair 1 has a pixel class of its own. The other pairs use one definition, but each holds
    // a separate object made from it.
    m_ps[i] = Pixel(i == 1 ? kPsDebugUV : kPsDebugStandard);
    m_vs[i] = Vertex(vertex[i]);
  }
}

CDspDebugMaterialHandler::~CDspDebugMaterialHandler() = default;

uint32_t CDspDebugMaterialHandler::Render(CDspView* /*view*/, const SDspDebugBlock& block,
                                          const SDspDrawParams& /*params*/) {
  if (!CDspRenderStateDX9::Get()) return 0;
  const SDebugMode m = DebugMode(block.mode);
  CDspGeneratedVertexShader& vs = *m_vs[m.pair];
  CDspGeneratedPixelShader& ps = *m_ps[m.pair];
  if (!vs.ActivatePlain() || !ps.Activate() || !vs.HasProgram() || !ps.HasProgram()) return 0;
  if (m.constantColour) {
    static constexpr float kWhite[4] = {1, 1, 1, 1};
    static constexpr float kWire[4] = {0, 1, 0.5f, 0};
    DspSetVertexEntry(vs, 1, m.pair == 1 ? kWhite : kWire);
  }
  if (m.pair == 0) {
    // Stored only when it differs: a later solid draw keeps the bias until
    // the view resets the raster group.
    constexpr float kBias = -0.00006103515625f, kSlope = -0.000244140625f;
    CDspRenderStateDX9& state = State();
    // The two constants are -2^-14 and -2^-12, which a float holds exactly, so once they are
    // stored the difference is exactly 0 and the call is skipped.
    if (std::fabs(state.depthBias - kBias) + std::fabs(state.slopeScaledDepthBias - kSlope) != 0.0f) {
      state.SetDepthBias(kBias, kSlope);
    }
  }
  // Set for every mode, since the fill code of mode 3 would otherwise carry over to the next debug
  // draw.
  State().SetFill(m.fill);
  // Stages 0 to 3 get the same codes in every mode, and these stay in force for later draws until
  // another call changes them.
  for (uint32_t stage = 0; stage < 4; ++stage) {
    State().SetAddress(stage, 0x501, 0x501, 0x501);
    State().SetFilter(stage, 0x603, 0x603, 0x603);
  }
  BlendOff();
  // With a non-zero block.word only pixels whose alpha is above 0.5 are kept; exactly 0.5 fails
  // the test.
  State().SetAlphaTest(block.word ? kCompareGreater : kDspCompareOff, 0.5f);
  State().SetDepth(kDspCompareLessEqual, true);
  State().SetCull(kCullCcw);
  State().SetSrgbWrite(kSrgbOff);
  return m.components;
}
