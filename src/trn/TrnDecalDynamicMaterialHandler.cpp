/*
 * Binds the shaders, constants and render states for a dynamic terrain decal. A static table
 * describes one vertex class and seven pixel classes, each with a register map whose positions
 * match the entry enums. The singleton builds its programs from that table once, and Render then
 * sets up the blend, writes the vertex constants, binds the pixel program the material has already
 * chosen and finishes with alpha test, depth and sRGB states. The returned vertex format tells the
 * caller that there is something to draw.
 */
#include "trn/TrnDecalDynamicMaterialHandler.h"

#include <algorithm>
#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexturedMaterialHandler.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "geo/TrnHeightField.h"
#include "trn/shaders/ShaderFamilies.h"

namespace {

const std::vector<SDspVariantDef> kVs = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kPs = {{0, kDspModel11, 0}};

// Vertex: v plane c81, u plane c80, cell size c78, block origin c79, the
// heights from c10 (64 registers). Pixel: add c4, tint c3, colour c2, the
// decal texture at s0.
std::vector<int32_t> MapVertex(uint32_t, uint32_t) { return {81, 80, 78, 79, 10, 0}; }
std::vector<int32_t> MapPixel(uint32_t, uint32_t) { return {4, 3, 2, 0}; }
// Each value is a position in the vector MapVertex returns and in kVertexNames: kHeights is 4,
// which leads to c10. The enum, the map and the names have to change together. The heights fill
// c10 to c73, just short of the cell size at c78.
enum EVertexEntry : uint32_t { kVPlane, kUPlane, kCell, kOrigin, kHeights };
enum EPixelEntry : uint32_t { kAdd, kTint, kColour, kTexture };

const std::vector<const char*> kVertexNames = {"REG_V_PLANE", "REG_U_PLANE", "REG_CELL", "REG_ORIGIN",
                                               "REG_HEIGHTS", ""};
const std::vector<const char*> kPixelNames = {"REG_ADD", "REG_TINT", "REG_COLOR", ""};

// The pixel classes share one shader family and differ in a single define.
SDspShaderClassDef Pixel(const char* name, const char* define) {
  return {name, kShaderFamilyTrnDecalDynamic, {define}, EDspShaderStage::Pixel, 0, kPs, &MapPixel, kPixelNames, {}};
}

// The index is not checked and must stay below kTrnDecalProgramCount.
const SDspShaderClassDef& Class(uint32_t i) {
  static const SDspShaderClassDef kClasses[kTrnDecalProgramCount] = {
      {"CShdVS_TerrainDecalDynamic",
       kShaderFamilyTrnDecalDynamic,
       {},
       EDspShaderStage::Vertex,
       0,
       kVs,
       &MapVertex,
       kVertexNames,
       {0, 0, 0, 0, 0}},
      // In ETrnDecalPixelShader order.
      Pixel("CShdPS_TDD", "TDD_PLAIN"),
      Pixel("CShdPS_TDDP", "TDD_PREMULTIPLY"),
      Pixel("CShdPS_TDDPPF", "TDD_PREMULTIPLY_FIRST"),
      Pixel("CShdPS_TDDPPA", "TDD_PREMULTIPLY_ALL"),
      Pixel("CShdPS_TDDIP", "TDD_INVERSE_PREMULTIPLY"),
      Pixel("CShdPS_TDDSA", "TDD_SINGLE_ALPHA"),
      Pixel("CShdPS_TDDSB", "TDD_SINGLE_BLUE"),
  };
  return kClasses[i];
}

constexpr uint32_t kCompareGreaterEqual = 0x407;
constexpr uint32_t kSrgbOff = 0x801;

}  // namespace

// The array passed in needs room for kTrnDecalProgramCount pointers.
void TrnCreateDecalDynamicPrograms(std::unique_ptr<CDspGeneratedShader>* out) {
  out[0] = std::make_unique<CDspTableVertexShader>(Class(0));
  for (uint32_t i = 1; i < kTrnDecalProgramCount; ++i) out[i] = std::make_unique<CDspTablePixelShader>(Class(i));
}

CTrnDecalDynamicMaterialHandler::CTrnDecalDynamicMaterialHandler()
    : CDspHandlerSingleton("TrnDecalDynamic"), m_vs(std::make_unique<CDspTableVertexShader>(Class(0))) {
  for (uint32_t i = 0; i < kTrnDecalPixelClassCount; ++i) {
    // Skipping the vertex class makes an ETrnDecalPixelShader value a direct index into m_ps:
    // kTrnDecalPsSingleAlpha, 5, finds class 6, built with TDD_SINGLE_ALPHA.
    m_ps[i] = std::make_unique<CDspTablePixelShader>(Class(1 + i));
  }
}

CTrnDecalDynamicMaterialHandler::~CTrnDecalDynamicMaterialHandler() {
  for (uint32_t i = kTrnDecalPixelClassCount; i-- > 0;) m_ps[i].reset();
  m_vs.reset();
}

uint32_t CTrnDecalDynamicMaterialHandler::Render(CDspView* view, CTrnDecalDynamicMaterial& m,
                                                 const SDspDrawParams& params) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (!state) return 0;
  // Local copies, because the draw parameters are const and the add colour is changed below.
  float tint[4], add[4];
  std::copy(std::begin(params.tint), std::end(params.tint), tint);
  std::copy(std::begin(params.secondColor), std::end(params.secondColor), add);
  const bool glow = view && view->alphaOutput;
  // Worked out from the add colour before the linear conversion below alters it. With add (0.5, 0,
  // 0), a first weight of 0.3, scale 2 and offset 0.1 the alpha is 0.15 * 2 + 0.1 = 0.4.
  add[3] = glow ? (add[0] * view->alphaWeights[0] + add[1] * view->alphaWeights[1] + add[2] * view->alphaWeights[2]) *
                          view->alphaScale +
                      view->alphaOffset
                : 0.0f;
  const CDspBaseMain* main = GetDisplayDriver();
  if (main && main->GetColorSpace() == kDspColorSpaceLinear) {
    // With a tint of 0 the second factor is about 1, and an add value of 0.25 becomes about 0.53;
    // a stronger tint shrinks the added colour.
    for (int i = 0; i < 3; ++i) add[i] = DspFastPow(add[i], 0.4545f) * DspFastPow(1.0f - tint[i], 0.5454f);
  }
  state->SetupBlend(static_cast<uint32_t>(m.blendCode), params.opacity, m.blendParameter, params.scales[2], tint,
                    add);

  // Without a working vertex program nothing is drawn, although the blend state has been set by
  // then.
  if (!m_vs->ActivatePlain() || !m_vs->HasProgram()) return 0;
  const float cell[4] = {m.heightField ? m.heightField->GetCellSizeX() : 1.0f,
                         m.heightField ? m.heightField->GetCellSizeY() : 1.0f, 0.0f, 0.0f};
  DspSetVertexEntry(*m_vs, kCell, cell);
  DspSetVertexEntry(*m_vs, kOrigin, m.blockOrigin);
  DspSetVertexEntry(*m_vs, kUPlane, m.uPlane);
  DspSetVertexEntry(*m_vs, kVPlane, m.vPlane);
  static const float kNoHeights[256] = {};
  // All 64 registers are sent whatever the block size, so heights must point to at least 256
  // floats. The zero array stands in until a node supplies them and lays the decal at height 0.
  DspSetVertexEntry(*m_vs, kHeights, m.heights ? m.heights : kNoHeights, 64);

  // Modes and codes without a program keep the bound pixel program.
  if (m.lastPixelShader != kTrnDecalPsNone) {
    CDspGeneratedPixelShader& ps = *m_ps[m.lastPixelShader];
    // If the pixel program cannot be used its constants are skipped, yet the states below are set
    // and the draw goes on.
    if (ps.Activate() && ps.HasProgram()) {
      const float colour[4] = {m.colour[0], m.colour[1], m.colour[2], m.alpha};
      DspSetSamplerEntry(ps, kTexture, m.decalTexture);
      DspSetPixelEntry(ps, kColour, colour);
      DspSetPixelEntry(ps, kTint, tint);
      DspSetPixelEntry(ps, kAdd, add);
    }
  }
  state->SetAlphaTest(kCompareGreaterEqual, 0.031373f);
  // Less-equal lets through pixels at the same depth as the ground already drawn, which a grid
  // lying on the terrain needs.
  state->SetDepth(kDspCompareLessEqual, false);
  state->SetSrgbWrite(kSrgbOff);
  return CTrnDecalDynamicMaterial::kVertexFormat;
}
