/*
 * Describes the shader classes of four material families in tables and draws with the programs
 * made from them. MakeFamily gives each family four pixel classes and one vertex class, with
 * register maps that place their constants and samplers for a variant. Render activates the vertex
 * program, picks a pixel program by shadow state and filter mode, writes its inputs through those
 * maps and then sets blending, alpha test, culling and depth. Only position ties a map's entries
 * to the name lists and to the entry numbers in Render, so all three must change together.
 */
#include "dsp/DspDiffSpecHandler.h"

#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/shaders/ShaderFamilies.h"

namespace {

// Vertex registers from c10 (c85 behind the palette of skinned variants):
// the point lights, then the ambient and sun pairs, then the shadow rows.
std::vector<int32_t> MapVs(uint32_t key, uint32_t model) {
  // Without skinning, two lights and model 20 give lights at 10, the ambient pair at 14, the sun
  // pair at 16 and shadow rows 0 to 3 at 18 to 21. A skinned variant without lights has ambient at
  // 85 and sun at 87.
  const int32_t base = (key & 1) ? 85 : 10;
  const int32_t lights = static_cast<int32_t>(DspLightCount(key));
  const int32_t ambient = base + 2 * lights, sun = ambient + 2, shadow = sun + 2;
  const bool rows = model == kDspModel20;
  // The entries follow kNamesVs, not register order; -1 marks an input the variant does not have.
  return {lights ? base : -1,
          (key & 1) ? 10 : -1,
          rows ? shadow + 2 : -1,
          rows ? shadow + 1 : -1,
          rows ? shadow : -1,
          rows ? shadow + 3 : -1,
          sun,
          ambient,
          0};
}

// The entries follow kNamesPs. Constants and samplers are numbered separately, so the tint and the
// diffuse map can both have 0. Model 14 swaps the two samplers of model 11, and neither has the
// alpha pair.
std::vector<int32_t> MapPs(uint32_t, uint32_t model) {
  if (model == kDspModel11) return {-1, -1, 0, 1, 0, 1};
  if (model == kDspModel14) return {-1, -1, 0, 1, 1, 0};
  return {1, 0, 2, 3, 0, 1};
}
// The shadow map takes sampler 0 and moves the diffuse and specular maps to 1 and 2. The model is
// not looked at, since the shadow classes have model 20 variants only.
std::vector<int32_t> MapPsShadow(uint32_t, uint32_t) { return {1, 0, 2, 3, 1, 0, 2}; }
std::vector<int32_t> MapPsMasked(uint32_t, uint32_t model) {
  if (model == kDspModel11) return {-1, -1, 2, 0, 1, 0, 1};
  if (model == kDspModel14) return {-1, -1, 2, 0, 1, 1, 0};
  return {1, 0, 4, 2, 3, 0, 1};
}
// Here the mask is the first entry, while in MapPsMasked it comes after the alpha pair; Render
// follows both orders.
std::vector<int32_t> MapPsMaskedShadow(uint32_t, uint32_t) { return {4, 1, 0, 2, 3, 1, 0, 2}; }

const std::vector<const char*> kNamesVs = {
    "REG_POINT", "REG_PALETTE", "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_DIR", "REG_AMB", ""};
const std::vector<const char*> kNamesPs = {"REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", "REG_DIFFUSE_MAP",
                                           "REG_SPECULAR_MAP"};
const std::vector<const char*> kNamesPsShadow = {"REG_ALPHA1",      "REG_ALPHA0",     "REG_TINT",        "REG_ADD",
                                                 "REG_DIFFUSE_MAP", "REG_SHADOW_MAP", "REG_SPECULAR_MAP"};
const std::vector<const char*> kNamesPsMasked = {"REG_ALPHA1", "REG_ALPHA0",      "REG_MASK",        "REG_TINT",
                                                 "REG_ADD",    "REG_DIFFUSE_MAP", "REG_SPECULAR_MAP"};
const std::vector<const char*> kNamesPsMaskedShadow = {"REG_MASK",        "REG_ALPHA1",     "REG_ALPHA0",
                                                       "REG_TINT",        "REG_ADD",        "REG_DIFFUSE_MAP",
                                                       "REG_SHADOW_MAP",  "REG_SPECULAR_MAP"};

const std::vector<SDspVariantDef> kPs3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
// The variants of the shadow classes; only the main class covers models 11 and 14.
const std::vector<SDspVariantDef> kPs20 = {{0, kDspModel20, 0}};

// Per family: main, 1x1, 2x2 (empty table, never selected), irregular, vertex.
struct SFamilyClasses {
  SDspShaderClassDef main, shadow1x1, shadow2x2, irregular, vertex;
};

SFamilyClasses MakeFamily(const char* ps, const char* ps1x1, const char* ps2x2, const char* psIrregular,
                          const char* vs, const char* pixelDefine, const char* taps, bool perVertex) {
  // This choice selects the maps and names with a mask entry, so it must agree with the family
  // test for the mask in Render.
  const bool masked = std::string(pixelDefine) == "MASKED";
  auto pixel = [&](const char* name, std::vector<const char*> defines, std::vector<SDspVariantDef> variants,
                   bool shadow) {
    // Map and names are chosen by the same two conditions, so that entry n means the same in both.
    const auto map = shadow ? (masked ? &MapPsMaskedShadow : &MapPsShadow) : (masked ? &MapPsMasked : &MapPs);
    const auto& names =
        shadow ? (masked ? kNamesPsMaskedShadow : kNamesPsShadow) : (masked ? kNamesPsMasked : kNamesPs);
    // Both insertions go to the front, so the stage comes first: the masked irregular class ends
    // up with DS_PS, MASKED, SHADOW, IRREGULAR=8.
    if (pixelDefine[0]) defines.insert(defines.begin(), pixelDefine);
    defines.insert(defines.begin(), "DS_PS");
    return SDspShaderClassDef{
        name, kShaderFamilyDiffSpec, defines, EDspShaderStage::Pixel, 0, std::move(variants), map, names, {}};
  };
  std::vector<const char*> vertexDefines = {"DS_VS"};
  if (perVertex) vertexDefines.push_back("AO_VERTEX");
  return {pixel(ps, {}, kPs3, false), pixel(ps1x1, {"SHADOW"}, kPs20, true),
          SDspShaderClassDef{
              ps2x2, kShaderFamilyDiffSpec, {"DS_PS", "SHADOW"}, EDspShaderStage::Pixel, 0, {}, nullptr, {}, {}},
          pixel(psIrregular, {"SHADOW", taps}, kPs20, true),
          SDspShaderClassDef{vs,
                             kShaderFamilyDiffSpec,
                             vertexDefines,
                             EDspShaderStage::Vertex,
                             0x3F,
                             DspLitVariants(),
                             &MapVs,
                             kNamesVs,
                             {2, 8, 7, 1, 9}}};
}

// The tables are built on the first call and live until the program ends, so the reference stays
// valid. The rows must stand in the order of the enum's values.
const SFamilyClasses& Family(EMtlDiffSpecFamily f) {
  static const SFamilyClasses kFamilies[4] = {
      MakeFamily("CShdPS_DS", "CShdPS_DS_Shadowmap1x1", "CShdPS_DS_Shadowmap2x2", "CShdPS_DS_ShadowmapIrregular",
                 "CShdVS_DS", "", "IRREGULAR=12", false),
      MakeFamily("CShdPS_DSAO", "CShdPS_DSAO_Shadowmap1x1", "CShdPS_DSAO_Shadowmap2x2",
                 "CShdPS_DSAO_ShadowmapIrregular", "CShdVS_DSAO", "AO", "IRREGULAR=12", false),
      MakeFamily("CShdPS_DSAOV", "CShdPS_DSAOV_Shadowmap1x1", "CShdPS_DSAOV_Shadowmap2x2",
                 "CShdPS_DSAOV_ShadowmapIrregular", "CShdVS_DSAOV", "", "IRREGULAR=12", true),
      MakeFamily("CShdPS_DSMC", "CShdPS_DSMC_Shadowmap1x1", "CShdPS_DSMC_Shadowmap2x2",
                 "CShdPS_DSMC_ShadowmapIrregular", "CShdVS_DSMC", "MASKED", "IRREGULAR=8", false),
  };
  return kFamilies[static_cast<uint32_t>(f)];
}

// Dereferences the render state without a test; Render makes sure that it exists before the first
// use.
CDspRenderStateDX9& State() { return *CDspRenderStateDX9::Get(); }

// Writes one four-float constant, or nothing when the active variant has no register for the
// entry.
void SetPixel(const CDspGeneratedShader& s, uint32_t entry, const float v[4]) {
  const int32_t reg = s.Register(entry);
  if (reg >= 0) State().SetPixelConstants(static_cast<uint32_t>(reg), v, 1);
}

void SetSampler(const CDspGeneratedShader& s, uint32_t entry, const CDspTexture* texture) {
  const int32_t stage = s.Register(entry);
  // A missing texture still sets the stage, to handle -1, so that no earlier draw's texture stays
  // there.
  if (stage >= 0) State().SetTexture(static_cast<uint32_t>(stage), texture ? texture->GetHandle() : -1);
}

constexpr uint32_t kCompareGreaterEqual = 0x407;
constexpr uint32_t kCullCcw = 0x703;
constexpr uint32_t kSrgbOn = 0x802;
constexpr uint32_t kResult = 0x6E020813;
constexpr uint32_t kResultVertexColor = 0x6E028813;  // with "Diffuse", the vertex colour

}  // namespace

CMtlDiffSpecPrograms::CMtlDiffSpecPrograms(EMtlDiffSpecFamily family) : m_family(family) {
  const SFamilyClasses& c = Family(family);
  // The per-vertex member makes its vertex program first.
  if (family == EMtlDiffSpecFamily::kDSAOV) m_vs = std::make_unique<CDspTableVertexShader>(c.vertex);
  m_ps = std::make_unique<CDspTablePixelShader>(c.main);
  m_psShadow1x1 = std::make_unique<CDspTablePixelShader>(c.shadow1x1);
  m_psShadow2x2 = std::make_unique<CDspTablePixelShader>(c.shadow2x2);
  m_psShadowIrregular = std::make_unique<CDspTablePixelShader>(c.irregular);
  if (!m_vs) m_vs = std::make_unique<CDspTableVertexShader>(c.vertex);
}

CMtlDiffSpecPrograms::~CMtlDiffSpecPrograms() {
  // Reverse order of construction.
  if (m_family != EMtlDiffSpecFamily::kDSAOV) m_vs.reset();
  m_psShadowIrregular.reset();
  m_psShadow2x2.reset();
  m_psShadow1x1.reset();
  // For kDSAOV the vertex program is still alive here; it goes with the members after this body,
  // last because it was made first.
  m_ps.reset();
}

uint32_t CMtlDiffSpecPrograms::Render(CDspView* view, const SMtlDiffSpecFields& fields, const SDspDrawParams& params,
                                      CDspMaterialDynamicData* data) {
  const float o = params.opacity;
  // Written as a negated comparison so that an opacity that is not a number also draws nothing.
  if (!(o > 0.0f) || !CDspRenderStateDX9::Get()) return 0;
  const uint32_t result =
      m_vs->Activate(params, 8) | (m_family == EMtlDiffSpecFamily::kDSAOV ? kResultVertexColor : kResult);
  if (!m_vs->HasProgram()) return 0;

  bool shadow = false;
  int32_t filter = 0;
  if (const CDspBaseMain* main = GetDisplayDriver()) {
    // Shadows need both feature bits and a shadow map; without a display driver the draw goes
    // unshadowed.
    shadow = (main->GetEnabledSettings().features & 0xC) == 0xC && params.shadowMap;
    filter = main->GetEnabledSettings().shadowFilterMode;
  }
  CDspGeneratedPixelShader* ps = m_ps.get();
  if (shadow) {
    // Rows 0-3 at vertex map entries 5, 4, 3 and 6.
    const uint32_t entries[4] = {4, 3, 2, 5};
    // Counted from 0, entries 4, 3, 2 and 5 are REG_SHADOW0 to REG_SHADOW3 in kNamesVs. Variants
    // below model 20 have -1 there and are skipped.
    for (int row = 0; row < 4; ++row) {
      const int32_t reg = m_vs->Register(entries[row]);
      if (reg >= 0) State().SetVertexConstants(static_cast<uint32_t>(reg), params.shadowMatrix[row], 1);
    }
    // Another filter mode leaves the previous draw's pixel program in place.
    ps = filter == 0 ? m_psShadow1x1.get() : (filter == 1 || filter == 2) ? m_psShadowIrregular.get() : nullptr;
  }
  // Without a pixel program its constants and textures are left alone too, yet the states below
  // are set and the result is returned.
  if (ps) {
    if (!ps->Activate() || !ps->HasProgram()) return 0;
    const bool masked = m_family == EMtlDiffSpecFamily::kDSMC;
    float mask[4] = {fields.maskColor[0], fields.maskColor[1], fields.maskColor[2], 0.0f};
    if (data) {
      // Dynamic data replaces the field colour entirely, the fourth component included; data
      // without slots gives a mask of 0, not the field colour.
      for (int i = 0; i < 4; ++i) mask[i] = data->slots && data->slotCount > 0 ? data->slots[i] : 0.0f;
    }
    float tint[4];
    for (int i = 0; i < 4; ++i) tint[i] = params.tint[i] * params.scales[2];
    // `e` walks the name list of the chosen program. Masked with shadow: mask 0, alpha pair 1 and
    // 2, tint 3, add 4, diffuse 5, shadow map 6, specular 7. Unmasked without shadow: tint 2, add
    // 3, diffuse 4, specular 5.
    uint32_t e = 0;
    if (masked && shadow) SetPixel(*ps, e++, mask);
    e += 2;  // the view's alpha-output pair
    if (masked && !shadow) SetPixel(*ps, e++, mask);
    SetPixel(*ps, e++, tint);
    SetPixel(*ps, e++, params.secondColor);
    SetSampler(*ps, e++, fields.diffuse);
    if (shadow) SetSampler(*ps, e++, params.shadowMap);
    SetSampler(*ps, e, fields.specular);
  }
  // Below full opacity the blend is driven by the constant factor set underneath, the opacity in
  // all four channels; at full opacity blending is switched off.
  if (o < 1.0f) {
    State().SetBlendMode(kDspBlendFactor);
  } else {
    State().SetBlend(kDspBlendOpOff, 0x101, 0x102);
    State().SetSeparateAlpha(false);
  }
  const float factor[4] = {o, o, o, o};
  State().SetBlendFactorColor(factor);
  // A view with alpha output halves its own offset for the reference, so 0.4 gives 0.2; otherwise
  // it is 0.5.
  const float reference = view && view->alphaOutput ? view->alphaOffset * 0.5f : 0.5f;
  State().SetAlphaTest(fields.alphaTest ? kCompareGreaterEqual : kDspCompareOff, reference);
  State().SetCull(kCullCcw);
  // The flag passed with the depth comparison is true from an opacity of 0.5 upwards.
  State().SetDepth(kDspCompareLessEqual, o >= 0.5f);
  State().SetSrgbWrite(kSrgbOn);
  return result;
}

// Makes four programs per family, so `out` must have room for 16; family 1 starts at index 4. The
// 2x2 class is left out, having no variants.
void MtlCreateDiffSpecPrograms(std::unique_ptr<CDspGeneratedShader>* out, uint32_t& count) {
  count = 0;
  for (uint32_t f = 0; f < 4; ++f) {
    const SFamilyClasses& c = Family(static_cast<EMtlDiffSpecFamily>(f));
    out[count++] = std::make_unique<CDspTablePixelShader>(c.main);
    out[count++] = std::make_unique<CDspTablePixelShader>(c.shadow1x1);
    out[count++] = std::make_unique<CDspTablePixelShader>(c.irregular);
    out[count++] = std::make_unique<CDspTableVertexShader>(c.vertex);
  }
}
