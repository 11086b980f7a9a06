#include "mtl/MtlPrograms.h"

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
