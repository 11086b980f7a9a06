/*
 * Describes the terrain's shader programs in one static table and creates a shader object for each
 * row. A row joins preprocessor defines, shader models, a function giving register and stage
 * numbers, and the names those numbers belong to. Numbers and names pair by position, so a change
 * to one list needs the same change in the other. CTrnShaderSet reads the stage field to choose
 * the object's class, and its accessors use the enum value as the row number, so table order and
 * enum order must agree.
 */
#include "trn/TrnShaders.h"

#include <vector>

#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "trn/shaders/ShaderFamilies.h"

namespace {

// Vertex parameters from c10 (c3-c6 and c7 are the view's), one register
// each, and the class's closing zero entry.
template <int N>
std::vector<int32_t> VertexMap(uint32_t, uint32_t) {
  // VertexMap<3> returns 10, 11, 12, 0. N must equal the number of names without the closing empty
  // one. Both arguments are ignored, so the registers are the same for all models of a class.
  std::vector<int32_t> map;
  for (int i = 0; i < N; ++i) map.push_back(10 + i);
  map.push_back(0);
  return map;
}

// Pixel constants from c2: c0 and c1 hold the view's alpha-output pair for
// the whole pass, which the single-pass programs read as weights A and B.
constexpr int32_t kAlphaA = 0, kAlphaB = 1;
// The order follows TRN_SP_CONSTANTS, not the register numbers: REG_BLEND is c2, REG_DIRECT c6,
// then REG_ALPHA_B c1, REG_ALPHA_A c0 and REG_AMBIENT c7. The texture stages follow and count from
// 0 again, so the same number can appear once as a constant and once as a stage.
std::vector<int32_t> SinglePassMap(uint32_t stages) {
  std::vector<int32_t> map = {2, 3, 4, 5, 6, kAlphaB, kAlphaA, 7};
  for (uint32_t i = 0; i < stages; ++i) map.push_back(static_cast<int32_t>(i));
  return map;
}

// Each list names the shader models a class comes in, lowest first. A map function receives the
// model as its second argument, so one class can use different numbers per model, as
// CShdPS_TerrainShowTransition does.
const std::vector<SDspVariantDef> kVs11 = {{0, kDspModel11, 0}};
const std::vector<SDspVariantDef> kVs11And20 = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kVs20 = {{0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kPs11 = {{0, kDspModel11, 0}};
const std::vector<SDspVariantDef> kPs11And14 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}};
const std::vector<SDspVariantDef> kPsAll = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kPs20 = {{0, kDspModel20, 0}};

// With VertexMap<8> the names take c10 to c17 in this order, so REG_L3_SCALE is c10 and
// REG_POS_OFFSET c17. The empty name pairs with the map's closing 0. Moving a name moves its
// register.
const std::vector<const char*> kLayeredNames = {"REG_L3_SCALE",  "REG_L2_SCALE",  "REG_L1_SCALE",
                                                "REG_L3_OFFSET", "REG_L2_OFFSET", "REG_L1_OFFSET",
                                                "REG_POS_SCALE", "REG_POS_OFFSET", ""};
// Stage names pair with 0 to 3, the transition texture first. Pixel maps have no closing zero, so
// there is no empty name here.
const std::vector<const char*> kLayeredStages = {"S_TRANSITION", "S_LAYER1", "S_LAYER2", "S_LAYER3"};
// The near and the patch light programs share this list, so a constant has the same register in
// both, from c10 to c21.
const std::vector<const char*> kLightNames = {
    "REG_LIGHT_SCALE", "REG_NORMAL_SCALE", "REG_LIGHT_OFFSET", "REG_NORMAL_OFFSET", "REG_CUR_ROW2",
    "REG_CUR_ROW1",    "REG_PREV_ROW2",    "REG_PREV_ROW1",    "REG_CELL_SIZE",     "REG_ORIGIN",
    "REG_FOG_POLY",    "REG_FOG_EXT",      ""};
// The registers differ from the light list although names recur: REG_CELL_SIZE is c12 here and c18
// there, so constants set for one program do not fit the other.
const std::vector<const char*> kFogNames = {"REG_LIGHT_SCALE", "REG_LIGHT_OFFSET", "REG_CELL_SIZE", "REG_ORIGIN",
                                            "REG_FOG_POLY",    "REG_FOG_EXT",      ""};
const std::vector<const char*> kDepthNames = {"REG_CELL_SIZE", "REG_ORIGIN", "REG_DEPTH_ROW", ""};
// Registers c10 to c20 carry the same names here and in kSpfNames. From c21 on they part: here
// come the two fog registers and then REG_LAYER_SO at c23, there REG_LOD_SO at c21 and the fog
// registers after it.
const std::vector<const char*> kSpnNames = {
    "REG_CUR_ROW2",    "REG_CUR_ROW1",    "REG_PREV_ROW2",   "REG_PREV_ROW1",   "REG_CELL",
    "REG_SHADOW_ROW3", "REG_SHADOW_ROW2", "REG_SHADOW_ROW1", "REG_SHADOW_ROW4", "REG_NORMAL_SO",
    "REG_LIGHT_SO",    "REG_FOG_POLY",    "REG_FOG_EXT",     "REG_LAYER_SO",    ""};
const std::vector<const char*> kSpfNames = {
    "REG_CUR_ROW2",    "REG_CUR_ROW1",    "REG_PREV_ROW2",   "REG_PREV_ROW1",   "REG_CELL",
    "REG_SHADOW_ROW3", "REG_SHADOW_ROW2", "REG_SHADOW_ROW1", "REG_SHADOW_ROW4", "REG_NORMAL_SO",
    "REG_LIGHT_SO",    "REG_LOD_SO",      "REG_FOG_POLY",    "REG_FOG_EXT",     ""};

// Previous rows precede current ones and row 1 precedes row 2, the reverse of the light list, so
// REG_PREV_ROW1 is c15 and REG_CUR_ROW2 c18.
const std::vector<const char*> kMergedNames = {
    "REG_CELL_SIZE", "REG_ORIGIN",   "REG_GROUND_SO", "REG_NORMAL_SO", "REG_LIGHT_SO", "REG_PREV_ROW1",
    "REG_PREV_ROW2", "REG_CUR_ROW1", "REG_CUR_ROW2",  "REG_FOG_POLY",  "REG_FOG_EXT",  ""};
// The shared head of both merged pixel lists: four constants at c2 to c5, then stages 0 to 3. What
// follows it starts at stage 4, which is S_TRANSITION for near terrain and S_LOD for far.
#define TRN_MERGED_PIXEL "REG_BLEND", "REG_AMBIENT", "REG_LIGHT_DIR", "REG_DIRECT", "S_NORMAL", "S_LIGHTMAP", "S_SUN", "S_SKY"
const std::vector<const char*> kMergedNearPixelNames = {TRN_MERGED_PIXEL, "S_TRANSITION", "S_LAYER1", "S_LAYER2",
                                                        "S_LAYER3"};
const std::vector<const char*> kMergedFarPixelNames = {TRN_MERGED_PIXEL, "S_LOD"};
#undef TRN_MERGED_PIXEL

// Eight constants in the order SinglePassMap numbers them; the stage names appended after the
// macro must be as many as the count passed to that function.
#define TRN_SP_CONSTANTS \
  "REG_BLEND", "REG_SPECULAR_DIR", "REG_LIGHT_DIR", "REG_SPECULAR", "REG_DIRECT", "REG_ALPHA_B", "REG_ALPHA_A", \
      "REG_AMBIENT"
const std::vector<const char*> kSpnPixelNames = {TRN_SP_CONSTANTS, "S_LAYER1", "S_LAYER2", "S_LAYER3",
                                                 "S_LIGHTMAP",     "S_NORMAL", "S_SKY",    "S_TRANSITION",
                                                 "S_SUN"};
// S_SHADOW is inserted at stage 5, not appended, so S_SKY, S_TRANSITION and S_SUN each move up by
// one against kSpnPixelNames. Texture binding has to follow the variant in use.
const std::vector<const char*> kSpnShadowNames = {TRN_SP_CONSTANTS, "S_LAYER1", "S_LAYER2", "S_LAYER3",
                                                  "S_LIGHTMAP",     "S_NORMAL", "S_SHADOW", "S_SKY",
                                                  "S_TRANSITION",   "S_SUN"};
const std::vector<const char*> kSpfPixelNames = {TRN_SP_CONSTANTS, "S_LOD", "S_LIGHTMAP", "S_NORMAL", "S_SKY",
                                                 "S_SUN"};
// Here S_SHADOW takes stage 3, which moves S_SKY to 4 and S_SUN to 5.
const std::vector<const char*> kSpfShadowNames = {TRN_SP_CONSTANTS, "S_LOD", "S_LIGHTMAP", "S_NORMAL",
                                                  "S_SHADOW",       "S_SKY", "S_SUN"};
#undef TRN_SP_CONSTANTS

// Differs from Pixel below only in the stage, the field from which the shader set later picks the
// object type.
SDspShaderClassDef Vertex(const char* name, std::vector<const char*> defines, std::vector<SDspVariantDef> variants,
                          std::vector<int32_t> (*map)(uint32_t, uint32_t), std::vector<const char*> names) {
  return {name,
          kShaderFamilyTerrain,
          std::move(defines),
          EDspShaderStage::Vertex,
          0,
          std::move(variants),
          map,
          std::move(names),
          {}};
}

SDspShaderClassDef Pixel(const char* name, std::vector<const char*> defines, std::vector<SDspVariantDef> variants,
                         std::vector<int32_t> (*map)(uint32_t, uint32_t), std::vector<const char*> names) {
  return {name,
          kShaderFamilyTerrain,
          std::move(defines),
          EDspShaderStage::Pixel,
          0,
          std::move(variants),
          map,
          std::move(names),
          {}};
}

// Never bound: the filter-weights texture is not provided.
SDspShaderClassDef Empty(const char* name) {
  // With no variants and a null map the row still fills its place, so the rows after it keep their
  // numbers. Its pixel stage means that a pixel shader object is created for it too.
  return {name, kShaderFamilyTerrain, {}, EDspShaderStage::Pixel, 0, {}, nullptr, {}, {}};
}

const SDspShaderClassDef* Classes() {
  // Built once, on the first call. The rows copy the name and variant vectors above, so that call
  // must not come from another file's static initialiser, which might run before those vectors are
  // filled. New rows belong at the position of their enum value. A row's defines, map and names
  // must change together: the shadow variants, for example, add the SHADOW define, one more stage
  // in the map count and S_SHADOW in the names.
  static const SDspShaderClassDef kClasses[kTrnShaderCount] = {
      Vertex("CShdVS_Terrain", {"TRN_VS_TERRAIN", "TRN_NEAR"}, kVs11, &VertexMap<8>, kLayeredNames),
      Pixel("CShdPS_Terrain", {"TRN_PS_TERRAIN"}, kPs11,
            [](uint32_t, uint32_t) { return std::vector<int32_t>{0, 1, 2, 3}; }, kLayeredStages),
      Vertex("CShdVS_TerrainLOD", {"TRN_VS_LOD", "TRN_PATCH"}, kVs11, &VertexMap<4>,
             {"REG_LOD_SCALE", "REG_LOD_OFFSET", "REG_CELL_SIZE", "REG_ORIGIN", ""}),
      Pixel("CShdPS_TerrainLOD", {"TRN_PS_LOD"}, kPs11, [](uint32_t, uint32_t) { return std::vector<int32_t>{0}; },
            {"S_LOD"}),
      Pixel("CShdPS_TerrainWire", {"TRN_PS_WIRE"}, kPsAll,
            [](uint32_t, uint32_t) { return std::vector<int32_t>{2}; }, {"REG_COLOR"}),
      Vertex("CShdVS_TerrainLight", {"TRN_VS_LIGHT", "TRN_NEAR"}, kVs11, &VertexMap<12>, kLightNames),
      Vertex("CShdVS_TerrainLightLOD", {"TRN_VS_LIGHT", "TRN_PATCH"}, kVs11, &VertexMap<12>, kLightNames),
      Pixel("CShdPS_TerrainLight", {"TRN_PS_LIGHT"}, kPs11And14,
            [](uint32_t, uint32_t) { return std::vector<int32_t>{2, 3, 4, 5, 0, 1, 2, 3}; },
            {"REG_BLEND", "REG_AMBIENT", "REG_LIGHT_DIR", "REG_DIRECT", "S_NORMAL", "S_LIGHTMAP", "S_SUN_PREVIOUS",
             "S_SUN_CURRENT"}),
      Vertex("CShdVS_TerrainFog", {"TRN_VS_FOG", "TRN_NEAR"}, kVs11, &VertexMap<6>, kFogNames),
      Vertex("CShdVS_TerrainFogLOD", {"TRN_VS_FOG", "TRN_PATCH"}, kVs11, &VertexMap<6>, kFogNames),
      Pixel("CShdPS_TerrainFog", {"TRN_PS_FOG"}, kPs11, [](uint32_t, uint32_t) { return std::vector<int32_t>{0, 1}; },
            {"S_LIGHTMAP", "S_SKY"}),
      Vertex("CShdVS_TerrainFlat", {"TRN_VS_FLAT"}, kVs11And20, &VertexMap<8>, kLayeredNames),
      Pixel("CShdPS_TerrainFlat", {"TRN_PS_FLAT"}, kPsAll,
            [](uint32_t, uint32_t) { return std::vector<int32_t>{0, 1, 2, 3}; }, kLayeredStages),
      Vertex("CShdVS_TerrainRtsm", {"TRN_VS_RTSM", "TRN_NEAR"}, kVs11And20, &VertexMap<3>, kDepthNames),
      Vertex("CShdVS_TerrainLODRtsm", {"TRN_VS_RTSM", "TRN_PATCH"}, kVs11And20, &VertexMap<3>, kDepthNames),
      Vertex("CShdVS_TerrainLightMap", {"TRN_VS_LIGHTMAP"}, kVs11And20, &VertexMap<2>,
             {"REG_POS_SCALE", "REG_POS_OFFSET", ""}),
      Pixel("CShdPS_TerrainLightMap", {"TRN_PS_LIGHTMAP"}, kPsAll,
            [](uint32_t, uint32_t) { return std::vector<int32_t>{0}; }, {"S_SPOT"}),
      Vertex("CShdVS_TerrainSPN", {"TRN_VS_SP", "TRN_NEAR"}, kVs20, &VertexMap<14>, kSpnNames),
      Pixel("CShdPS_TerrainSPN", {"TRN_PS_SP", "TRN_NEAR"}, kPs20,
            [](uint32_t, uint32_t) { return SinglePassMap(8); }, kSpnPixelNames),
      Pixel("CShdPS_TerrainSPN_Shadowmap1x1", {"TRN_PS_SP", "TRN_NEAR", "SHADOW"}, kPs20,
            [](uint32_t, uint32_t) { return SinglePassMap(9); }, kSpnShadowNames),
      Empty("CShdPS_TerrainSPN_Shadowmap2x2"),
      Pixel("CShdPS_TerrainSPN_ShadowmapIrregular", {"TRN_PS_SP", "TRN_NEAR", "SHADOW", "IRREGULAR=10"}, kPs20,
            [](uint32_t, uint32_t) { return SinglePassMap(9); }, kSpnShadowNames),
      // The model-1.1 program reads the transition texture from stage 1.
      Pixel("CShdPS_TerrainShowTransition", {"TRN_PS_SHOW_TRANSITION"}, kPsAll,
            [](uint32_t, uint32_t model) { return std::vector<int32_t>{model == kDspModel11 ? 1 : 0}; },
            {"S_TRANSITION"}),
      Vertex("CShdVS_TerrainSPF", {"TRN_VS_SP", "TRN_PATCH"}, kVs20, &VertexMap<14>, kSpfNames),
      Pixel("CShdPS_TerrainSPF", {"TRN_PS_SP", "TRN_PATCH"}, kPs20,
            [](uint32_t, uint32_t) { return SinglePassMap(5); }, kSpfPixelNames),
      Pixel("CShdPS_TerrainSPF_Shadowmap1x1", {"TRN_PS_SP", "TRN_PATCH", "SHADOW"}, kPs20,
            [](uint32_t, uint32_t) { return SinglePassMap(6); }, kSpfShadowNames),
      Empty("CShdPS_TerrainSPF_Shadowmap2x2"),
      Pixel("CShdPS_TerrainSPF_ShadowmapIrregular", {"TRN_PS_SP", "TRN_PATCH", "SHADOW", "IRREGULAR=12"}, kPs20,
            [](uint32_t, uint32_t) { return SinglePassMap(6); }, kSpfShadowNames),
      // The layer, light and fog passes of a display below model 2.0 in one.
      Vertex("CShdVS_TerrainMerged", {"TRN_VS_MERGED", "TRN_NEAR"}, kVs11, &VertexMap<11>, kMergedNames),
      Vertex("CShdVS_TerrainMergedLOD", {"TRN_VS_MERGED", "TRN_PATCH"}, kVs11, &VertexMap<11>, kMergedNames),
      Pixel("CShdPS_TerrainMerged", {"TRN_PS_MERGED", "TRN_NEAR"}, kPs11And14,
            [](uint32_t, uint32_t) { return std::vector<int32_t>{2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7}; },
            kMergedNearPixelNames),
      Pixel("CShdPS_TerrainMergedLOD", {"TRN_PS_MERGED", "TRN_PATCH"}, kPs11And14,
            [](uint32_t, uint32_t) { return std::vector<int32_t>{2, 3, 4, 5, 0, 1, 2, 3, 4}; },
            kMergedFarPixelNames),
  };
  return kClasses;
}

}  // namespace

CTrnShaderSet::CTrnShaderSet() {
  const SDspShaderClassDef* classes = Classes();
  for (uint32_t i = 0; i < kTrnShaderCount; ++i) {
    // The object's class follows the row's stage, and Vertex() and Pixel() depend on this choice
    // for their casts.
    if (classes[i].stage == EDspShaderStage::Vertex) {
      m_shaders[i] = std::make_unique<CDspTableVertexShader>(classes[i]);
    } else {
      m_shaders[i] = std::make_unique<CDspTablePixelShader>(classes[i]);
    }
  }
}

CTrnShaderSet::~CTrnShaderSet() {
  // Releases the shaders in reverse order of creation. The test comes before the decrement, so the
  // body still runs for index 0 and the unsigned counter ends the loop.
  for (uint32_t i = kTrnShaderCount; i-- > 0;) m_shaders[i].reset();
}

// Reads the static table, so it needs no shader set and works before one is created.
bool CTrnShaderSet::IsVertex(ETrnShader id) {
  return Classes()[static_cast<uint32_t>(id)].stage == EDspShaderStage::Vertex;
}

// The cast is not checked at run time: the id must be one for which IsVertex returns true,
// otherwise the reference has the wrong type.
CDspGeneratedVertexShader& CTrnShaderSet::Vertex(ETrnShader id) const {
  return static_cast<CDspGeneratedVertexShader&>(Get(id));
}

// Likewise for ids whose row has the pixel stage, including the rows made by Empty.
CDspGeneratedPixelShader& CTrnShaderSet::Pixel(ETrnShader id) const {
  return static_cast<CDspGeneratedPixelShader&>(Get(id));
}
