/*
 * Binds programs, constants and render state for the branch, frond and leaf draws, in a colour
 * pass and a shadow-map pass. Shader class tables are built once per part, and each CPlnPrograms
 * makes its six programs from its part's table. Both passes activate a vertex program first and
 * then write constants through entry numbers, which the register maps turn into registers. They
 * return the part's vertex format, or 0 when the draw is refused. Entry enums, name lists and maps
 * are matched by position and must change together.
 */
#include "pln/PlnHandlers.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "pln/PlnMaterials.h"
#include "pln/shaders/ShaderFamilies.h"

namespace {

// Vertex registers from c10: the point lights, the ambient and sun pairs and
// the shadow rows (as the lit programs of the display core), then the wind,
// the leaf angles, the leaf billboard table, the frond light pair and the
// leaf normal's fold.
constexpr int32_t kPlnRegWind = 40, kPlnRegAngles = 56, kPlnRegBillboard = 72, kPlnRegFrond = 120, kPlnRegLeaf = 121;
// The point lights take two registers apiece, and what follows moves up with them. With no lights
// the ambient pair is at 10, the sun pair at 12 and the shadow rows at 14 to 17; with two lights
// they are at 14, 16 and 18 to 21. The last shadow row is 17 + 2 * lights, which must stay below
// kPlnRegWind at 40. The wind block and what comes after it stay put.
std::vector<int32_t> PlnMapVs(uint32_t key, uint32_t) {
  const int32_t lights = static_cast<int32_t>(DspLightCount(key));
  const int32_t ambient = 10 + 2 * lights, sun = ambient + 2, shadow = sun + 2;
  return {lights ? 10 : -1, -1,         shadow + 2,      shadow + 1,       shadow, shadow + 3, sun,
          ambient,          0,          kPlnRegWind,     kPlnRegAngles,    kPlnRegBillboard, kPlnRegFrond,
          kPlnRegLeaf};
}
// The shadow entries are not in row order: row 0 is entry 4 and row 2 is entry 2. Wind, angles and
// billboard must stay consecutive, because SetMatrices reaches the last two by adding 1 and 2 to
// the wind entry.
enum EPlnVsEntry : uint32_t { kPlnVsShadow2 = 2, kPlnVsShadow1, kPlnVsShadow0, kPlnVsShadow3, kPlnVsWind = 9,
                              kPlnVsAngles, kPlnVsBillboard, kPlnVsFrond, kPlnVsLeaf };
const std::vector<const char*> kPlnNamesVs = {"REG_POINT",  "REG_PALETTE", "REG_SHADOW2",   "REG_SHADOW1", "REG_SHADOW0",
                                              "REG_SHADOW3", "REG_DIR",    "REG_AMB",       "",            "REG_WIND",
                                              "REG_ANGLES", "REG_BILLBOARD", "REG_FROND",  "REG_LEAF"};

// Shadow map: the depth row, the light, the bias pair, then as above.
std::vector<int32_t> PlnMapRtsm(uint32_t, uint32_t) {
  // Wind, angles and billboard are again consecutive, here entries 3 to 5, so that SetMatrices can
  // serve this program as well as the colour one.
  return {10, 11, 12, kPlnRegWind, kPlnRegAngles, kPlnRegBillboard};
}
enum EPlnRtsmEntry : uint32_t { kPlnRtsmDepth, kPlnRtsmLight, kPlnRtsmBias, kPlnRtsmWind };
const std::vector<const char*> kPlnNamesRtsm = {"REG_DEPTH", "REG_LIGHT", "REG_BIAS", "REG_WIND", "REG_ANGLES",
                                                "REG_BILLBOARD"};

// Pixel: the view's alpha-output pair, the fade, the texture (s0) and the
// shadow map (s1).
std::vector<int32_t> PlnMapPs(uint32_t, uint32_t model) {
  // Below model 2.0 just the texture sampler is mapped. The fade then acts through the alpha test
  // reference, which Render sets on that path.
  if (model != kDspModel20) return {-1, -1, -1, 0, -1};
  return {1, 0, 2, 0, 1};
}
enum EPlnPsEntry : uint32_t { kPlnPsFade = 2, kPlnPsTexture, kPlnPsShadowMap };
const std::vector<const char*> kPlnNamesPs = {"REG_ALPHA1", "REG_ALPHA0", "REG_FADE", "", ""};

std::vector<int32_t> PlnMapBillboard(uint32_t, uint32_t) { return {0}; }
const std::vector<const char*> kPlnNamesBillboard = {""};

const std::vector<SDspVariantDef> kPlnPs3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
// The shadow pixel programs need this one variant, because Render turns shadows on only along its
// model-2.0 path.
const std::vector<SDspVariantDef> kPlnPs20 = {{0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kPlnVs2 = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};

struct SPlnClasses {
  SDspShaderClassDef defs[kPlnProgramsPerPart];
};

// In handler order: main, 1x1, 2x2, irregular pixel programs; colour and
// shadow-map vertex programs.
SPlnClasses PlnMakeClasses(const char* name, const char* part) {
  const std::string n = name;
  // Class names live as long as the tables; a deque never moves them.
  static std::deque<std::string> names;
  // The pointer must come from the stored copy, since the argument is often a temporary that is
  // gone after the call.
  auto keep = [](const std::string& s) {
    names.push_back(s);
    return names.back().c_str();
  };
  // Puts the stage and part defines ahead of the extra ones. For "Branch" with a 1x1 shadow the
  // class is CShdPS_Branch_Shadowmap1x1 with PLN_PS, PLN_BRANCH, SHADOW. The part pointer itself
  // is stored, so it has to be a string that outlives the tables, such as a literal.
  auto pixel = [&](const std::string& cls, std::vector<const char*> defines, const std::vector<SDspVariantDef>& v) {
    defines.insert(defines.begin(), {"PLN_PS", part});
    return SDspShaderClassDef{keep(cls), kShaderFamilyPlants, defines, EDspShaderStage::Pixel, 0, v, &PlnMapPs,
                              kPlnNamesPs, {}};
  };
  // The CPlnPrograms constructor and PlnCreatePrograms pick from this list by number: 0 to 3 are
  // pixel programs, 4 is the colour vertex program and 5 the shadow-map one.
  return {{pixel("CShdPS_" + n, {}, kPlnPs3), pixel("CShdPS_" + n + "_Shadowmap1x1", {"SHADOW"}, kPlnPs20),
           pixel("CShdPS_" + n + "_Shadowmap2x2", {"SHADOW", "IRREGULAR=4"}, kPlnPs20),
           pixel("CShdPS_" + n + "_ShadowmapIrregular", {"SHADOW", "IRREGULAR=12"}, kPlnPs20),
           SDspShaderClassDef{keep("CShdVS_" + n), kShaderFamilyPlants, {"PLN_VS", part}, EDspShaderStage::Vertex,
                              0x3E, DspLitVariants(), &PlnMapVs, kPlnNamesVs, {2, 8, 7, 1, 9}},
           SDspShaderClassDef{keep("CShdVS_" + n + "_Rtsm"), kShaderFamilyPlants, {"PLN_RTSM", part},
                              EDspShaderStage::Vertex, 0, kPlnVs2, &PlnMapRtsm, kPlnNamesRtsm, {}}}};
}

// The array follows the values of EPlnPart, which serve as its index. The tables are made on the
// first call and shared from then on.
const SPlnClasses& PlnClasses(EPlnPart part) {
  static const SPlnClasses kParts[3] = {PlnMakeClasses("Branch", "PLN_BRANCH"), PlnMakeClasses("Frond", "PLN_FROND"),
                                        PlnMakeClasses("Leafs", "PLN_LEAF")};
  return kParts[static_cast<uint32_t>(part)];
}

const SDspShaderClassDef& PlnBillboardClass(uint32_t i) {
  static const SDspShaderClassDef kBillboards[2] = {
      {"CShdPS_Billboards", kShaderFamilyPlants, {"PLN_BB_PS"}, EDspShaderStage::Pixel, 0, kPlnPs3,
       &PlnMapBillboard, kPlnNamesBillboard, {}},
      {"CShdVS_Billboards", kShaderFamilyPlants, {"PLN_BB_VS"}, EDspShaderStage::Vertex, 0, kPlnVs2,
       &PlnMapBillboard, kPlnNamesBillboard, {}}};
  return kBillboards[i];
}

// Dereferences the state without a test, so both passes check CDspRenderStateDX9::Get() before
// they first come here.
CDspRenderStateDX9& PlnState() { return *CDspRenderStateDX9::Get(); }

constexpr uint32_t kPlnCullNone = 0x701, kPlnCullCcw = 0x703;
constexpr uint32_t kPlnCompareGreater = 0x409;
constexpr uint32_t kPlnSrgbOff = 0x801, kPlnSrgbOn = 0x802;
// Vertex formats, indexed by EPlnPart.
constexpr uint32_t kPlnFormats[3] = {0xE3801, 0xE0801, 0x61801};

}  // namespace

CPlnPrograms::CPlnPrograms(EPlnPart part) : m_part(part) {
  const SPlnClasses& c = PlnClasses(part);
  m_ps = std::make_unique<CDspTablePixelShader>(c.defs[0]);
  m_ps1x1 = std::make_unique<CDspTablePixelShader>(c.defs[1]);
  m_ps2x2 = std::make_unique<CDspTablePixelShader>(c.defs[2]);
  m_psIrregular = std::make_unique<CDspTablePixelShader>(c.defs[3]);
  m_vs = std::make_unique<CDspTableVertexShader>(c.defs[4]);
  m_vsRtsm = std::make_unique<CDspTableVertexShader>(c.defs[5]);
}

CPlnPrograms::~CPlnPrograms() = default;

// Uploads the wind matrices and, for leaves, the angle matrices and the billboard table. It serves
// both passes: windEntry is kPlnVsWind or kPlnRtsmWind, whichever belongs to the given program.
void CPlnPrograms::SetMatrices(CDspGeneratedVertexShader& vs, const CPlnMaterialDynamicData* data,
                               const CPlnLeafMaterial* leaf, uint32_t windEntry) {
  static const float kIdentities[64] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Missing matrices are replaced by four identities, so the plant is drawn unbent. The 64 floats
  // fill 16 registers of four floats, exactly the space between kPlnRegWind at 40 and
  // kPlnRegAngles at 56.
  const float* wind = data && data->windMatrices ? data->windMatrices : kIdentities;
  DspSetVertexEntry(vs, windEntry, wind, 16);
  if (m_part != EPlnPart::kLeaf || !leaf) return;
  const float* angles = data && data->leafAngleMatrices ? data->leafAngleMatrices : kIdentities;
  DspSetVertexEntry(vs, windEntry + 1, angles, 16);
  // The table starts at register 72 and the frond pair sits at 120, which leaves room for 48
  // entries.
  if (leaf->GetBillboardCount()) DspSetVertexEntry(vs, windEntry + 2, leaf->GetBillboardTable(), leaf->GetBillboardCount());
}

uint32_t CPlnPrograms::Render(CDspView*, const SDspDrawParams& params, const CPlnMaterialDynamicData* data,
                              CDspTexture* texture, const CPlnLeafMaterial* leaf) {
  if (!CDspRenderStateDX9::Get()) return 0;
  // A branch without its texture is not drawn, while fronds and leaves go on with a null one.
  if (m_part == EPlnPart::kBranch && !texture) return 0;
  const CDspBaseMain* main = GetDisplayDriver();
  // Branches take the model-2.0 path on every device.
  const CDspBaseMainDX9* dx9 = CDspBaseMainDX9::Get();
  const bool ps20 = m_part == EPlnPart::kBranch || (dx9 && dx9->GetPixelShaderVersion() >= 0x200);
  const float fade = data ? data->Fade()[0] : 1.0f;
  // The fade reaches the pixels in one of two ways. On the model-2.0 path the pixel program gets
  // it as a constant and the alpha test is off; otherwise it is the reference of the alpha test,
  // so at fade 0.33 a pixel needs an alpha above 0.33 to be kept.
  if (ps20) {
    m_vs->Activate(params, 8);
    PlnState().SetAlphaTest(kDspCompareOff, 0.0f);
  } else {
    m_vs->Activate(params, m_part == EPlnPart::kLeaf ? 1 : 8);
    PlnState().SetAlphaTest(kPlnCompareGreater, fade);
  }
  if (!m_vs->HasProgram()) return 0;

  bool shadow = false;
  int32_t filter = 0;
  if (main) {
    // Both bits of 0xC must be set, and a shadow map must be given.
    shadow = ps20 && (main->GetEnabledSettings().features & 0xC) == 0xC && params.shadowMap;
    filter = main->GetEnabledSettings().shadowFilterMode;
  }
  CDspGeneratedPixelShader* ps = m_ps.get();
  if (shadow) {
    const uint32_t rows[4] = {kPlnVsShadow0, kPlnVsShadow1, kPlnVsShadow2, kPlnVsShadow3};
    for (int row = 0; row < 4; ++row) DspSetVertexEntry(*m_vs, rows[row], params.shadowMatrix[row]);
    // Branches filter more finely from mode 1 on; other modes bind no program.
    const bool irregular = filter == 2 || (filter == 1 && m_part == EPlnPart::kBranch);
    ps = irregular ? m_psIrregular.get() : (filter == 0 || filter == 1) ? m_ps1x1.get() : nullptr;
  }
  // A null program skips this block alone; the vertex constants and render states below are still
  // set and the format is returned.
  if (ps) {
    if (!ps->Activate() || !ps->HasProgram()) return 0;
    const float fades[4] = {fade, fade, fade, fade};
    DspSetPixelEntry(*ps, kPlnPsFade, fades);
    DspSetSamplerEntry(*ps, kPlnPsTexture, texture);
    if (shadow) DspSetSamplerEntry(*ps, kPlnPsShadowMap, params.shadowMap);
  }
  if (m_part == EPlnPart::kFrond) {
    const float pair[4] = {0.5f, 0.5f, 0.0f, 0.0f};
    DspSetVertexEntry(*m_vs, kPlnVsFrond, pair);
  }
  if (m_part == EPlnPart::kLeaf) {
    // The leaf normal folded into the upper half: half of it plus half of
    // up. The runtime bends inner leaves' normals below the horizon to dim
    // them, where the ground light is black and the wrapped sun gone; folded,
    // they stay the darker ones without going black.
    const float fold[4] = {0.0f, 0.5f, 0.0f, 0.5f};
    DspSetVertexEntry(*m_vs, kPlnVsLeaf, fold);
  }
  SetMatrices(*m_vs, data, leaf, kPlnVsWind);

  // Fronds and leaves are shown from both sides, so nothing is culled for them.
  PlnState().SetCull(m_part == EPlnPart::kBranch ? kPlnCullCcw : kPlnCullNone);
  const float o = params.opacity;
  // An opacity below 1 blends by the constant factor set below. The depth flag changes later, at
  // one half: 0.7 is blended and still passes true, 0.4 is blended and passes false.
  if (o < 1.0f) {
    PlnState().SetBlendMode(kDspBlendFactor);
  } else {
    PlnState().SetBlend(kDspBlendOpOff, 0x101, 0x102);
  }
  const float factor[4] = {o, o, o, o};
  PlnState().SetBlendFactorColor(factor);
  PlnState().SetDepth(kDspCompareLessEqual, o >= 0.5f);
  PlnState().SetSrgbWrite(kPlnSrgbOn);
  return kPlnFormats[static_cast<uint32_t>(m_part)];
}

// Draws a part into the shadow map. The pixel program belongs to the core shadow-map handler, and
// the vertex program is this part's own. The wind matrices are the same as in the colour pass, so
// the shadow moves with the plant.
uint32_t CPlnPrograms::RenderToShadowmap(const SDspShadowCamera& camera, const SDspDrawParams& params,
                                         const CPlnMaterialDynamicData* data, CDspTexture* texture,
                                         const CPlnLeafMaterial* leaf) {
  if (!CDspRenderStateDX9::Get()) return 0;
  if (m_part == EPlnPart::kBranch && !texture) return 0;
  CDspStdRenderToShadowmapMaterialHandler* core = CDspStdRenderToShadowmapMaterialHandler::Instance();
  // Branches are drawn solid into the map; fronds and leaves cut out by their texture.
  if (!core->BindPixelProgram(m_part == EPlnPart::kBranch ? nullptr : texture, 0.5f)) return 0;
  m_vsRtsm->Activate(params, 8);
  if (!m_vsRtsm->HasProgram()) return 0;
  DspSetVertexEntry(*m_vsRtsm, kPlnRtsmDepth, camera.depthPlane);
  // The light direction is the normal of the depth plane scaled to unit length: (0, 3, 4) has
  // length 5 and becomes (0, 0.6, 0.8). It is worked out in a copy because the plane itself is
  // uploaded unscaled, and a zero normal stays zero instead of being divided. Leaves get neither
  // light nor bias.
  if (m_part != EPlnPart::kLeaf) {
    float light[4] = {camera.depthPlane[0], camera.depthPlane[1], camera.depthPlane[2], 0.0f};
    const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    if (length > 0.0f) {
      for (int i = 0; i < 3; ++i) light[i] /= length;
    }
    DspSetVertexEntry(*m_vsRtsm, kPlnRtsmLight, light);
    DspSetVertexEntry(*m_vsRtsm, kPlnRtsmBias, camera.depthBias);
  }
  SetMatrices(*m_vsRtsm, data, leaf, kPlnRtsmWind);
  PlnState().SetBlend(kDspBlendOpOff, 0x101, 0x102);
  PlnState().SetAlphaTest(kDspCompareOff, 0.0f);
  PlnState().SetSrgbWrite(kPlnSrgbOff);
  // Fronds and leaves keep the depth state that is already in force.
  if (m_part == EPlnPart::kBranch) PlnState().SetDepth(kDspCompareLessEqual, true);
  return kPlnFormats[static_cast<uint32_t>(m_part)];
}

// The array needs kPlnProgramCount slots, 3 * 6 + 2 = 20. Part p starts at slot 6 * p, so the
// frond colour vertex program is at 6 + 4 = 10, and the billboard pair takes 18 and 19.
void PlnCreatePrograms(std::unique_ptr<CDspGeneratedShader>* out) {
  uint32_t n = 0;
  for (uint32_t p = 0; p < 3; ++p) {
    const SPlnClasses& c = PlnClasses(static_cast<EPlnPart>(p));
    for (uint32_t i = 0; i < 4; ++i) out[n++] = std::make_unique<CDspTablePixelShader>(c.defs[i]);
    out[n++] = std::make_unique<CDspTableVertexShader>(c.defs[4]);
    out[n++] = std::make_unique<CDspTableVertexShader>(c.defs[5]);
  }
  out[n++] = std::make_unique<CDspTablePixelShader>(PlnBillboardClass(0));
  out[n] = std::make_unique<CDspTableVertexShader>(PlnBillboardClass(1));
}

void PlnCreateBillboardPrograms(std::unique_ptr<CDspGeneratedPixelShader>& pixel,
                                std::unique_ptr<CDspGeneratedVertexShader>& vertex) {
  pixel = std::make_unique<CDspTablePixelShader>(PlnBillboardClass(0));
  vertex = std::make_unique<CDspTableVertexShader>(PlnBillboardClass(1));
}
