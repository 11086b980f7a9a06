#include "mtl/MtlPrograms.h"

#include <algorithm>
#include <vector>

#include "dsp/DspShaderTable.h"
#include "mtl/shaders/ShaderFamilies.h"

namespace {

const std::vector<SDspVariantDef> kMtlVs2 = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kMtlVs20 = {{0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kMtlPs3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kMtlPs20 = {{0, kDspModel20, 0}};

std::vector<int32_t> MapVsVolFog(uint32_t, uint32_t model) {
  return model == kDspModel20 ? std::vector<int32_t>{14, 10, 0} : std::vector<int32_t>{-1, -1, 0};
}
std::vector<int32_t> MapPsVolFog(uint32_t, uint32_t model) {
  return model == kDspModel20 ? std::vector<int32_t>{4, 3, 2, 1, 0} : std::vector<int32_t>{-1, -1, -1, -1, -1};
}
std::vector<int32_t> MapVsSH4(uint32_t, uint32_t) { return {10, 11, 0}; }
std::vector<int32_t> MapPsSH4(uint32_t, uint32_t model) {
  return model == kDspModel20 ? std::vector<int32_t>{0, 2, 4, 3, 6, 5, 0, 1, 2}
                              : std::vector<int32_t>{-1, 4, 3, 2, 1, 0, 0, 1, 2};
}
std::vector<int32_t> MapVsRushwater(uint32_t, uint32_t) { return {10, 0}; }
std::vector<int32_t> MapPsRushwater(uint32_t, uint32_t) { return {5, 4, 10, 9, 7, 6, 11, 2, 8, 2, 3, 0, 1}; }

// Point lights, palette, shadow rows 2, 1, 0, 3, refraction axes y and x,
// Fresnel, sun pair, ambient pair, light count: from c10 (c85 behind the
// palette of skinned variants), lights, ambient, sun, shadow rows (model
// 2.0), then the refraction axes and the Fresnel coefficients.
std::vector<int32_t> MapVsReflectRefract(uint32_t key, uint32_t model) {
  const int32_t base = (key & 1) ? 85 : 10;
  const int32_t lights = static_cast<int32_t>(DspLightCount(key));
  const int32_t ambient = base + 2 * lights, sun = ambient + 2;
  const bool rows = model == kDspModel20;
  const int32_t axes = rows ? sun + 6 : sun + 2;
  return {lights ? base : -1,
          (key & 1) ? 10 : -1,
          rows ? sun + 4 : -1,
          rows ? sun + 3 : -1,
          rows ? sun + 2 : -1,
          rows ? sun + 5 : -1,
          axes + 1,
          axes,
          axes + 2,
          sun,
          ambient,
          0};
}
std::vector<int32_t> MapPsReflectRefract(uint32_t, uint32_t model) {
  if (model == kDspModel11) return {-1, -1, 1, 0, 0, 1, 2};
  if (model == kDspModel14) return {-1, -1, 1, 0, 0, 2, 1};
  return {1, 0, 3, 2, 0, 1, 2};
}
std::vector<int32_t> MapPsReflectRefractShadow(uint32_t, uint32_t) { return {1, 0, 2, 3, 2, 3, 0, 1}; }

const std::vector<SDspVariantDef> kMtlPs11And14 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}};

std::vector<SDspVariantDef> MtlLitVariantsOf(uint32_t model) {
  std::vector<SDspVariantDef> v;
  for (const SDspVariantDef& d : DspLitVariants()) {
    if (d.model == model) v.push_back(d);
  }
  return v;
}

// From c10 (c85 behind the palette): one point light after the ambient and
// sun pairs, more before them; then the shadow rows, the noise scales and
// the noise offsets.
std::vector<int32_t> MapVsLava(uint32_t key, uint32_t) {
  const int32_t base = (key & 1) ? 85 : 10;
  const int32_t lights = static_cast<int32_t>(DspLightCount(key));
  const int32_t points = lights == 1 ? base + 4 : base;
  const int32_t ambient = lights == 1 ? base : base + 2 * lights;
  const int32_t sun = ambient + 2;
  const int32_t shadow = lights == 1 ? base + 6 : sun + 2;
  return {lights ? points : -1, (key & 1) ? 10 : -1, shadow + 2, shadow + 1, shadow, shadow + 3,
          shadow + 7, shadow + 6, shadow + 5, shadow + 4, sun, ambient, 0};
}
std::vector<int32_t> MapPsLava(uint32_t, uint32_t) { return {5, 4, 1, 0, 2, 3, 7, 6, 0, 2, 1}; }
std::vector<int32_t> MapPsLavaShadow(uint32_t, uint32_t) { return {5, 4, 1, 0, 2, 3, 7, 6, 1, 3, 2, 0}; }
// Model 1.1 with the two-light program for four and eight lights.
std::vector<int32_t> MapVsLavaMC(uint32_t key, uint32_t) {
  const int32_t base = (key & 1) ? 85 : 10;
  const int32_t lights = static_cast<int32_t>(std::min(DspLightCount(key), 2u));
  const int32_t points = lights == 1 ? base + 4 : base;
  const int32_t ambient = lights == 1 ? base : base + 2 * lights;
  return {lights ? points : -1, (key & 1) ? 10 : -1, ambient + 2, ambient, 0};
}
std::vector<int32_t> MapVsLavaNS(uint32_t key, uint32_t) {
  return (key & 1) ? std::vector<int32_t>{10, 86, 85, 0} : std::vector<int32_t>{-1, 11, 10, 0};
}
std::vector<int32_t> MapPsLavaMC(uint32_t, uint32_t model) {
  return model == kDspModel11 ? std::vector<int32_t>{2, 0, 1, 0, 1} : std::vector<int32_t>{2, 0, 1, 1, 0};
}
std::vector<int32_t> MapPsLavaNS(uint32_t, uint32_t model) {
  return model == kDspModel11 ? std::vector<int32_t>{3, 2, 1, 0, 0, 1} : std::vector<int32_t>{0, 3, 2, 1, 1, 0};
}
const std::vector<SDspVariantDef> kMtlVsSkinned = {
    {0, kDspModel11, 0}, {0, kDspModel20, 0}, {0x01, kDspModel11, 0x01}, {0x01, kDspModel20, 0x01}};
const std::vector<SDspVariantDef> kMtlVsSkinned11 = {{0, kDspModel11, 0}, {0x01, kDspModel11, 0x01}};
std::vector<int32_t> MapVsBlackHole(uint32_t key, uint32_t model) {
  if (key & 1) {
    return model == kDspModel20 ? std::vector<int32_t>{10, 88, 86, 89, 87, 85, 0}
                                : std::vector<int32_t>{10, -1, -1, 87, 86, 85, 0};
  }
  return model == kDspModel20 ? std::vector<int32_t>{-1, 13, 11, 14, 12, 10, 0}
                              : std::vector<int32_t>{-1, -1, -1, 12, 11, 10, 0};
}
std::vector<int32_t> MapPsBlackHole(uint32_t, uint32_t model) {
  if (model == kDspModel11) return {-1, -1, 3, 2, 1, 0, 0, 1};
  if (model == kDspModel14) return {-1, -1, 1, 0, 2, 3, 0, 1};
  return {7, 6, 3, 2, 4, 5, 0, 1};
}

const std::vector<const char*> kMtlNamesPsLava = {"REG_NOISE", "REG_MASK", "REG_ALPHA1", "REG_ALPHA0",
                                                  "REG_TINT",  "REG_ADD",  "REG_RANGE",  "REG_COLD",
                                                  "",          "",         "",           ""};

const SDspShaderClassDef& Def(EMtlProgram p) {
  using S = EDspShaderStage;
  static const SDspShaderClassDef kDefs[] = {
      {"CShdVS_VOLFOG", kShaderFamilyVolFog, {}, S::Vertex, 0, kMtlVs2, &MapVsVolFog,
       {"REG_DEPTH_PLANE", "REG_SCREEN", ""}, {0, 0, 0, 0, 0}},
      {"CShdPS_VOLFOG", kShaderFamilyVolFog, {}, S::Pixel, 0, kMtlPs3, &MapPsVolFog,
       {"REG_SWITCH", "REG_SCROLL", "REG_FOG", "", ""}, {}},
      {"CShdVS_SH4", kShaderFamilySH4, {}, S::Vertex, 0, kMtlVs2, &MapVsSH4,
       {"REG_POS_SCALE", "REG_POS_OFFSET", ""}, {0, 0, 0, 0, 0}},
      {"CShdPS_SH4", kShaderFamilySH4, {}, S::Pixel, 0, kMtlPs3, &MapPsSH4,
       {"REG_ALPHA", "REG_LIT_WEIGHT", "REG_SKY_COLOR", "REG_SUN_COLOR", "REG_SKY_COEF", "REG_SUN_COEF", "", "", ""},
       {}},
      {"CShdVS_Rushwater", kShaderFamilyRushwater, {}, S::Vertex, 0, kMtlVs20, &MapVsRushwater, {"REG_SCROLL", ""},
       {0, 0, 0, 0, 0}},
      {"CShdPS_Rushwater", kShaderFamilyRushwater, {}, S::Pixel, 0, kMtlPs20, &MapPsRushwater,
       {"REG_REFR_Y", "REG_REFR_X", "REG_TINT", "REG_THRESHOLDS", "REG_BUMP_Y", "REG_BUMP_X", "REG_FRESNEL",
        "REG_LIGHT", "REG_AMBIENT", "", "", "", ""},
       {}},
      {"CShdVS_ReflectRefract", kShaderFamilyReflectRefract, {"RR_VS"}, S::Vertex, 0x3F, DspLitVariants(),
       &MapVsReflectRefract,
       {"REG_POINT", "REG_PALETTE", "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_REFR_Y",
        "REG_REFR_X", "REG_FRESNEL", "REG_DIR", "REG_AMB", ""},
       {2, 11, 10, 1, 12}},
      {"CShdPS_ReflectRefract", kShaderFamilyReflectRefract, {"RR_PS"}, S::Pixel, 0, kMtlPs3, &MapPsReflectRefract,
       {"REG_ALPHA1", "REG_ALPHA0", "REG_ADD", "REG_TINT", "REG_TINT_MAP", "REG_DECAL_MAP", "REG_SCREEN_MAP"},
       {}},
      {"CShdPS_ReflectRefract_Shadowmap1x1", kShaderFamilyReflectRefract, {"RR_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20,
       &MapPsReflectRefractShadow,
       {"REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", "REG_DECAL_MAP", "REG_SCREEN_MAP", "REG_SHADOW_MAP",
        "REG_TINT_MAP"},
       {}},
      {"CShdPS_ReflectRefract_Shadowmap2x2", kShaderFamilyReflectRefract, {"RR_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20,
       &MapPsReflectRefractShadow,
       {"REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", "REG_DECAL_MAP", "REG_SCREEN_MAP", "REG_SHADOW_MAP",
        "REG_TINT_MAP"},
       {}},
      {"CShdPS_ReflectRefract_Shadowmap16irregular", kShaderFamilyReflectRefract, {"RR_PS", "SHADOW"}, S::Pixel, 0,
       kMtlPs20, &MapPsReflectRefractShadow,
       {"REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", "REG_DECAL_MAP", "REG_SCREEN_MAP", "REG_SHADOW_MAP",
        "REG_TINT_MAP"},
       {}},
      {"CShdVS_Lava", kShaderFamilyLava, {"LAVA_VS"}, S::Vertex, 0x3F, MtlLitVariantsOf(kDspModel20), &MapVsLava,
       {"REG_POINT", "REG_PALETTE", "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_OFFSET2",
        "REG_OFFSET1", "REG_SCALE2", "REG_SCALE1", "REG_DIR", "REG_AMB", ""},
       {2, 12, 11, 1, 13}},
      {"CShdPS_Lava", kShaderFamilyLava, {"LAVA_PS"}, S::Pixel, 0, kMtlPs20, &MapPsLava, kMtlNamesPsLava, {}},
      {"CShdPS_Lava_Shadowmap1x1", kShaderFamilyLava, {"LAVA_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20, &MapPsLavaShadow,
       kMtlNamesPsLava, {}},
      {"CShdPS_Lava_Shadowmap2x2", kShaderFamilyLava, {"LAVA_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20, &MapPsLavaShadow,
       kMtlNamesPsLava, {}},
      {"CShdPS_Lava_Shadowmap16irregular", kShaderFamilyLava, {"LAVA_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20,
       &MapPsLavaShadow, kMtlNamesPsLava, {}},
      {"CShdVS_Lava_MC", kShaderFamilyLava, {"LAVA_MC_VS"}, S::Vertex, 0x3F, MtlLitVariantsOf(kDspModel11),
       &MapVsLavaMC, {"REG_POINT", "REG_PALETTE", "REG_DIR", "REG_AMB", ""}, {2, 4, 3, 1, 5}},
      {"CShdVS_Lava_NS", kShaderFamilyLava, {"LAVA_NS_VS"}, S::Vertex, 0x01, kMtlVsSkinned11, &MapVsLavaNS,
       {"REG_PALETTE", "REG_OFFSET1", "REG_SCALE1", ""}, {1, 0, 0, 0, 4}},
      {"CShdPS_Lava_MC", kShaderFamilyLava, {"LAVA_MC_PS"}, S::Pixel, 0, kMtlPs11And14, &MapPsLavaMC,
       {"REG_MASK", "REG_TINT", "REG_ADD", "", ""}, {}},
      {"CShdPS_Lava_NS", kShaderFamilyLava, {"LAVA_NS_PS"}, S::Pixel, 0, kMtlPs11And14, &MapPsLavaNS,
       {"REG_TINT", "REG_RANGE", "REG_COLD", "REG_NOISE", "", ""}, {}},
      {"CShdVS_BH", kShaderFamilyBlackHole, {}, S::Vertex, 0x01, kMtlVsSkinned, &MapVsBlackHole,
       {"REG_PALETTE", "REG_OFFSET2", "REG_SCALE2", "REG_VIEW_AXIS", "REG_OFFSET1", "REG_SCALE1", ""},
       {1, 0, 0, 0, 7}},
      {"CShdPS_BH", kShaderFamilyBlackHole, {}, S::Pixel, 0, kMtlPs3, &MapPsBlackHole,
       {"REG_WARP_Y", "REG_WARP_X", "REG_ADD", "REG_TINT", "REG_OPACITY", "REG_SHAPE", "", ""}, {}},
  };
  static_assert(sizeof(kDefs) / sizeof(kDefs[0]) == static_cast<size_t>(EMtlProgram::kCount));
  return kDefs[static_cast<uint32_t>(p)];
}

}  // namespace

const SDspShaderClassDef& MtlProgramClass(EMtlProgram program) { return Def(program); }

std::unique_ptr<CDspGeneratedShader> MtlCreateProgram(EMtlProgram program) {
  const SDspShaderClassDef& d = Def(program);
  if (d.stage == EDspShaderStage::Vertex) return std::make_unique<CDspTableVertexShader>(d);
  return std::make_unique<CDspTablePixelShader>(d);
}
