/*
 * Draws decals of rippling water and fits them to the water below. The node's bounds update finds
 * the water body, stores its level and wave set in the material and sizes the grid cells;
 * rendering then hands the shared mesh and that material to the render list. The material passes
 * its draw calls to a singleton handler, which owns the shader programs, uploads the wave
 * constants and sets the blend state. Register maps tie the enum entries to constants and
 * samplers, so enums, maps and name tables must change together.
 */
#include "trn/TrnWaterDecal.h"

#include <algorithm>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "base/BaseTimer.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/drw/DrwRenderScene.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "geo/TrnHeightField.h"
#include "trn/shaders/ShaderFamilies.h"

namespace {

// Entries of the water-decal programs (-1 where a class has none).
enum ETdwEntry : uint32_t {
  // kTdwNames is indexed by these values, and MapTdw numbers kTdwUvScale to kTdwDz in one run, so
  // a new entry needs its place in both. The shadow rows stand in the order 2, 1, 0, 3.
  kTdwPoint, kTdwPalette, kTdwShadow2, kTdwShadow1, kTdwShadow0, kTdwShadow3, kTdwUvScale, kTdwOrigin, kTdwUPlane,
  kTdwVPlane, kTdwTime, kTdwW0, kTdwW1, kTdwW2, kTdwW3, kTdwAmplitudes, kTdwDx, kTdwDz, kTdwDir, kTdwAmbient,
  kTdwCount, kTdwDepthPlane, kTdwDepthBias, kTdwEntries,
};
enum ETdwPixelEntry : uint32_t { kTdwColor, kTdwAdd, kTdwTexture, kTdwShadowMap, kTdwPixelEntries };

// From c10 (c85 behind a palette): point lights, ambient and sun pairs,
// shadow rows (model 2.0), then the decal's own values.
std::vector<int32_t> MapTdw(uint32_t key, uint32_t model) {
  std::vector<int32_t> map(kTdwEntries, -1);
  // Each light takes two registers. Without a palette, with two lights and model 2.0, the lights
  // start at c10, ambient is c14, the sun c16, the shadow rows c18 to c21 and the decal's own
  // values c22 to c33.
  const int32_t base = (key & 1) ? 85 : 10;
  const int32_t lights = static_cast<int32_t>(DspLightCount(key));
  if (lights) map[kTdwPoint] = base;
  if (key & 1) map[kTdwPalette] = 10;
  map[kTdwAmbient] = base + 2 * lights;
  map[kTdwDir] = map[kTdwAmbient] + 2;
  int32_t next = map[kTdwDir] + 2;
  if (model == kDspModel20) {
    map[kTdwShadow0] = next;
    map[kTdwShadow1] = next + 1;
    map[kTdwShadow2] = next + 2;
    map[kTdwShadow3] = next + 3;
    next += 4;
  }
  for (uint32_t e = kTdwUvScale; e <= kTdwDz; ++e) map[e] = next++;
  map[kTdwCount] = 0;
  return map;
}
std::vector<int32_t> MapTdwRtsm(uint32_t, uint32_t) {
  // The shadow pass has no point lights, palette, ambient or texture planes, so those entries stay
  // -1. The others are packed from c10 in the listed order, which puts the light direction last,
  // in c22.
  std::vector<int32_t> map(kTdwEntries, -1);
  int32_t next = 10;
  for (uint32_t e : {kTdwUvScale, kTdwOrigin, kTdwTime, kTdwW0, kTdwW1, kTdwW2, kTdwW3, kTdwAmplitudes, kTdwDx,
                     kTdwDz, kTdwDepthPlane, kTdwDepthBias, kTdwDir}) {
    map[e] = next++;
  }
  map[kTdwCount] = 0;
  return map;
}
// The view's alpha-output pair holds c0 and c1 of model-2.0 programs.
std::vector<int32_t> MapTdwPixel(uint32_t, uint32_t model) {
  // In the order of ETdwPixelEntry: colour, added colour, decal sampler, shadow sampler. The last
  // is -1 because this program reads no shadow map.
  return model == kDspModel20 ? std::vector<int32_t>{2, 3, 0, -1} : std::vector<int32_t>{0, 1, 0, -1};
}
std::vector<int32_t> MapTdwPixelShadow(uint32_t, uint32_t) { return {2, 3, 0, 1}; }

const std::vector<const char*> kTdwNames = {
    "REG_POINT", "REG_PALETTE", "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_UV_SCALE",
    "REG_ORIGIN", "REG_U_PLANE", "REG_V_PLANE", "REG_TIME", "REG_W0", "REG_W1", "REG_W2", "REG_W3", "REG_AM",
    "REG_DX", "REG_DZ", "REG_DIR", "REG_AMB", "", "REG_DEPTH_PLANE", "REG_DEPTH_BIAS"};
const std::vector<const char*> kTdwPixelNames = {"REG_COLOR", "REG_ADD", "", ""};
const std::vector<SDspVariantDef> kTdwRtsmVariants = {{0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kTdwPs3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kTdwPs20 = {{0, kDspModel20, 0}};

// The index is a contract: 0 and 1 are vertex programs, 2 to 4 pixel programs, and the handler and
// TrnCreateWaterDecalPrograms both pick by number. The table is built on the first call and stays
// until program exit, so the reference can be kept.
const SDspShaderClassDef& TdwClass(uint32_t i) {
  using S = EDspShaderStage;
  static const SDspShaderClassDef kClasses[5] = {
      {"CShdVS_TDW", kShaderFamilyTrnWaterDecal, {"TDW_VS"}, S::Vertex, 0x3F, DspLitVariants(), &MapTdw, kTdwNames,
       {2, 20, 19, 1, 21}},
      {"CShdVS_TDW_Rtsm", kShaderFamilyTrnWaterDecal, {"TDW_RTSM"}, S::Vertex, 0, kTdwRtsmVariants, &MapTdwRtsm,
       kTdwNames, {}},
      {"CShdPS_TDW", kShaderFamilyTrnWaterDecal, {"TDW_PS"}, S::Pixel, 0, kTdwPs3, &MapTdwPixel, kTdwPixelNames, {}},
      {"CShdPS_TDW_Shadowmap1x1", kShaderFamilyTrnWaterDecal, {"TDW_PS", "SHADOW"}, S::Pixel, 0, kTdwPs20,
       &MapTdwPixelShadow, kTdwPixelNames, {}},
      {"CShdPS_TDW_ShadowmapIrregular", kShaderFamilyTrnWaterDecal, {"TDW_PS", "SHADOW", "IRREGULAR"}, S::Pixel, 0,
       kTdwPs20, &MapTdwPixelShadow, kTdwPixelNames, {}},
  };
  return kClasses[i];
}

// Time and wave values every water-decal vertex program reads.
void SetTdwWaves(const CDspGeneratedShader& vs, const CTrnWaterDecalMaterial& m) {
  const SMtlWaterWaveConstants& w = m.waves;
  float sum = 0.0f, dx[4], dz[4];
  for (int k = 0; k < 4; ++k) {
    // Amplitudes of 0.1, 0.1, 0.05 and 0.05 sum to 0.3, which reaches the program squared as 0.09.
    // A wave of amplitude 0.2 with an x component of 0.5 gives a dx of -0.1.
    sum += w.amplitudes[k];
    dx[k] = -w.amplitudes[k] * w.waves[k][0];
    dz[k] = -w.amplitudes[k] * w.waves[k][2];
  }
  // Four unrelated scalars share one register; without a timer instance the time is 0.
  const float time[4] = {CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetTime() : 0.0f, sum * sum,
                         m.textureLayer, m.waterLevel};
  const float uv[4] = {m.uvScale[0], m.uvScale[1], 0.0f, 0.0f};
  DspSetVertexEntry(vs, kTdwUvScale, uv);
  DspSetVertexEntry(vs, kTdwOrigin, m.blockOrigin);
  DspSetVertexEntry(vs, kTdwUPlane, m.uPlane);
  DspSetVertexEntry(vs, kTdwVPlane, m.vPlane);
  DspSetVertexEntry(vs, kTdwTime, time);
  for (uint32_t k = 0; k < 4; ++k) DspSetVertexEntry(vs, kTdwW0 + k, w.waves[k]);
  DspSetVertexEntry(vs, kTdwAmplitudes, w.amplitudes);
  DspSetVertexEntry(vs, kTdwDx, dx);
  DspSetVertexEntry(vs, kTdwDz, dz);
}

}  // namespace

// The array must have room for kTrnWaterDecalProgramCount pointers; programs they already hold are
// deleted.
void TrnCreateWaterDecalPrograms(std::unique_ptr<CDspGeneratedShader>* out) {
  out[0] = std::make_unique<CDspTableVertexShader>(TdwClass(0));
  out[1] = std::make_unique<CDspTableVertexShader>(TdwClass(1));
  for (uint32_t i = 2; i < 5; ++i) out[i] = std::make_unique<CDspTablePixelShader>(TdwClass(i));
}

// The material registers for wave changes and owns the texture it makes. Sampler states belong to
// the texture's handle, so setting them once here is enough; without a texture manager or a valid
// texture that step is skipped and the material is still built.
CTrnWaterDecalMaterial::CTrnWaterDecalMaterial(const std::string& textureFile) : CDspMaterial(kPriorityBlended) {
  CMtlWaterParameters::Instance()->AddListener(this);
  decalTexture = new CDspStdTexture(textureFile, 0.0f, 512);
  ownsTexture = true;
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && decalTexture->IsValid()) {
    const int32_t h = decalTexture->GetHandle();
    manager->SetUseOwnSamplerStates(h, true);
    manager->SetSamplerState(h, 2561, 1539);
    manager->SetSamplerState(h, 2565, 1283);
    manager->SetSamplerState(h, kDspSamplerAddressW, 1281);
    const float border[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    manager->SetSamplerColor(h, kDspSamplerBorderColor, border);
  }
  texture = decalTexture;
  // Fills the waves now, so that a draw before the first water lookup has values to upload.
  OnWaterParametersChanged();
}

// ownsTexture keeps its default of false, so the copy never deletes the texture and can use it
// just as long as the owning material lives. The copy registers as a listener in its own right.
CTrnWaterDecalMaterial::CTrnWaterDecalMaterial(const CTrnWaterDecalMaterial& o) : CDspMaterial(kPriorityBlended) {
  CMtlWaterParameters::Instance()->AddListener(this);
  std::copy(o.uvScale, o.uvScale + 2, uvScale);
  waterLevel = o.waterLevel;
  textureLayer = o.textureLayer;
  std::copy(o.color, o.color + 3, color);
  alpha = o.alpha;
  std::copy(o.uPlane, o.uPlane + 4, uPlane);
  std::copy(o.vPlane, o.vPlane + 4, vPlane);
  std::copy(o.blockOrigin, o.blockOrigin + 4, blockOrigin);
  decalTexture = o.decalTexture;
  texture = decalTexture;
  waves = o.waves;
}

// Undoes the AddListener of either constructor, so that no notification reaches a deleted
// material. The parameters may be gone first at shutdown, hence the HasInstance test.
CTrnWaterDecalMaterial::~CTrnWaterDecalMaterial() {
  if (ownsTexture) delete decalTexture;
  if (CMtlWaterParameters::HasInstance()) CMtlWaterParameters::Instance()->RemoveListener(this);
}

// Runs on a change of the parameters and from LookUpWater, which has to set waveSetName first
// because the waves are looked up by that name.
void CTrnWaterDecalMaterial::OnWaterParametersChanged() {
  waves = ComputeWaterWaveConstants(CMtlWaterParameters::Instance()->GetWaveParameters(waveSetName));
}

uint32_t CTrnWaterDecalMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*,
                                        uint32_t) {
  // The negated comparison rejects a NaN opacity as well as 0 and below.
  if (!params || !(params->opacity > 0.0f)) return 0;
  return CTrnWaterDecalMaterialHandler::Instance()->Render(view, *this, *params);
}

uint32_t CTrnWaterDecalMaterial::RenderToShadowmap(CDspView* view, const SDspDrawParams* params,
                                                   CDspMaterialDynamicData*) {
  // The view is tested here because its shadow camera is read below, whereas Render just passes it
  // on.
  if (!params || !view || !(params->opacity > 0.0f)) return 0;
  return CTrnWaterDecalMaterialHandler::Instance()->RenderShadow(*this, view->shadowCamera, *params);
}

CTrnWaterDecalMaterialHandler::CTrnWaterDecalMaterialHandler() : CDspHandlerSingleton("TrnDecalDynamicWater") {
  m_vs = std::make_unique<CDspTableVertexShader>(TdwClass(0));
  m_vsShadow = std::make_unique<CDspTableVertexShader>(TdwClass(1));
  m_ps = std::make_unique<CDspTablePixelShader>(TdwClass(2));
  m_psShadow1x1 = std::make_unique<CDspTablePixelShader>(TdwClass(3));
  m_psShadowIrregular = std::make_unique<CDspTablePixelShader>(TdwClass(4));
}

// Defined here because the header merely forward-declares the program classes and a unique_ptr
// needs the complete type to delete. The programs go in the reverse order of their creation.
CTrnWaterDecalMaterialHandler::~CTrnWaterDecalMaterialHandler() {
  m_psShadowIrregular.reset();
  m_psShadow1x1.reset();
  m_ps.reset();
  m_vsShadow.reset();
  m_vs.reset();
}

uint32_t CTrnWaterDecalMaterialHandler::Render(CDspView*, const CTrnWaterDecalMaterial& m,
                                               const SDspDrawParams& params) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (!state) return 0;
  const CDspBaseMain* main = GetDisplayDriver();
  const bool linear = main && main->GetColorSpace() == kDspColorSpaceLinear;
  float colour[4], add[4];
  // In linear space the material colour is squared, an approximate gamma decode, but the tint is
  // not: 0.5 under a tint of 0.8 gives 0.2 there and 0.4 otherwise.
  for (int i = 0; i < 3; ++i) colour[i] = (linear ? m.color[i] * m.color[i] : m.color[i]) * params.tint[i];
  colour[3] = m.alpha * params.opacity;
  std::copy(std::begin(params.secondColor), std::end(params.secondColor), add);
  m_vs->Activate(params, 8);
  SetTdwWaves(*m_vs, m);
  // Both bits of 0xC must be set: features of 0x4 leave the decal unshadowed even when a map is
  // given.
  const bool shadow = main && (main->GetEnabledSettings().features & 0xC) == 0xC && params.shadowMap;
  CDspGeneratedPixelShader* ps = m_ps.get();
  if (shadow) {
    // Listed by name because the enum order is not the row order: kTdwShadow0 + 1 is kTdwShadow3.
    const uint32_t rows[4] = {kTdwShadow0, kTdwShadow1, kTdwShadow2, kTdwShadow3};
    for (int r = 0; r < 4; ++r) DspSetVertexEntry(*m_vs, rows[r], params.shadowMatrix[r]);
    const int32_t mode = main->GetEnabledSettings().shadowFilterMode;
    // Another mode binds no pixel program of this material.
    ps = mode == 0 ? m_psShadow1x1.get() : (mode == 1 || mode == 2) ? m_psShadowIrregular.get() : nullptr;
  }
  if (ps) {
    ps->Activate();
    DspSetPixelEntry(*ps, kTdwColor, colour);
    DspSetPixelEntry(*ps, kTdwAdd, add);
    DspSetSamplerEntry(*ps, kTdwTexture, m.decalTexture);
    if (shadow) DspSetSamplerEntry(*ps, kTdwShadowMap, params.shadowMap);
  }
  state->SetBlend(kDspBlendOpAdd, 0x10B, 0x106);
  state->SetSeparateAlpha(false);
  const float one[4] = {1, 1, 1, 1};
  state->SetBlendFactorColor(one);
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetDepth(kDspCompareLessEqual, false);
  state->SetSrgbWrite(0x801);
  // Returned even when no pixel program was bound; 0 is left for a missing render state.
  return CTrnWaterDecalMaterial::kVertexFormat;
}

uint32_t CTrnWaterDecalMaterialHandler::RenderShadow(const CTrnWaterDecalMaterial& m, const SDspShadowCamera& camera,
                                                     const SDspDrawParams& params) {
  CDspStdRenderToShadowmapMaterialHandler* shadow = CDspStdRenderToShadowmapMaterialHandler::Instance();
  // The pixel program comes from the standard shadow-map handler and is bound first, so a failure
  // leaves before the vertex program is activated.
  if (!CDspRenderStateDX9::Get() || !shadow->BindPixelProgram(m.decalTexture, 0.5f)) return 0;
  m_vsShadow->Activate(params, 8);
  SetTdwWaves(*m_vsShadow, m);
  DspSetVertexEntry(*m_vsShadow, kTdwDepthPlane, camera.depthPlane);
  DspSetVertexEntry(*m_vsShadow, kTdwDepthBias, camera.depthBias);
  const float light[4] = {params.directional[0], params.directional[1], params.directional[2], 0.0f};
  DspSetVertexEntry(*m_vsShadow, kTdwDir, light);
  return 0x6000013;
}

CTrnWaterDecalNode::CTrnWaterDecalNode(CTrnHeightField* heightField, const std::string& textureFile, float size,
                                       IDrwRenderScene* context, CDrwNodeLink* link)
    : CTrnDecalDynamicBase(heightField, size, context, link), m_material(textureFile) {
  SetPassMask(GetPassMask() & ~kHiddenPasses);
  if (heightField) {
    m_material.uvScale[0] = heightField->GetCellSizeX();
    m_material.uvScale[1] = heightField->GetCellSizeY();
  }
  SetFlipped(true);
  // The qualified call names the version that runs: during construction an override in a derived
  // class is not reached.
  CTrnWaterDecalNode::UpdateBoundingBox();
}

// The refresh and hold flags take their defaults, not the source's values. The update below can
// therefore look up the water anew, which also gives the copied material the wave-set name it
// starts without.
CTrnWaterDecalNode::CTrnWaterDecalNode(const CTrnWaterDecalNode& source, IDrwRenderScene* context)
    : CTrnDecalDynamicBase(source, context), m_material(source.m_material) {
  SetPassMask(GetPassMask() & ~kHiddenPasses);
  SetFlipped(true);
  CTrnWaterDecalNode::UpdateBoundingBox();
}

CDrwNode* CTrnWaterDecalNode::Clone(IDrwRenderScene* context) const {
  // OwnContext() stands for the scene this node is already in; another context is passed on as
  // given.
  return new CTrnWaterDecalNode(*this, context == OwnContext() ? GetContext() : context);
}

int32_t CTrnWaterDecalNode::GetDecalTextureHandle() const {
  return m_material.decalTexture ? m_material.decalTexture->GetHandle() : -1;
}

// Tries the water nodes of the scene, then its default water, then the ground. The first node that
// covers the whole box wins, so with overlapping bodies the order of CollectInBox decides. Just
// the default water asks for the coarser step of 4; the other two cases return 1.
int32_t CTrnWaterDecalNode::LookUpWater(const CGeoBox& box) {
  auto take = [&](const CMtlWaterParametersProvider& p) {
    m_material.waveSetName = p.GetWaveSetName();
    m_material.OnWaterParametersChanged();
    m_material.waterLevel = p.GetWaterHeight();
  };
  if (IDrwRenderScene* scene = GetContext()) {
    std::vector<CDrwNode*> nodes;
    scene->CollectInBox(box, 1u << kDrwIndexWater, nodes);
    for (CDrwNode* node : nodes) {
      const auto* provider = dynamic_cast<const CMtlWaterParametersProvider*>(node);
      if (provider && provider->CoversBox(box)) {
        take(*provider);
        return 1;
      }
    }
    const auto* ocean = dynamic_cast<const CMtlWaterParametersProvider*>(scene->GetDefaultWater());
    if (ocean && ocean->CoversBox(box)) {
      take(*ocean);
      return kDefaultWaterStep;
    }
  }
  // Clearing the name keeps a decal that has left its water from rippling with the waves of the
  // old body.
  m_material.waveSetName.clear();
  m_material.OnWaterParametersChanged();
  const float cx = (box.min.x + box.max.x) * 0.5f, cz = (box.min.z + box.max.z) * 0.5f;
  // The height field is asked in cell units: with cells of 2, a box from x 10 to 18 has its centre
  // at 14 and samples at 7. A ground height of 3 then gives a level of 3.25.
  m_material.waterLevel =
      (m_heightField ? m_heightField->GetHeight(cx * m_heightField->GetInvCellSizeX(),
                                                cz * m_heightField->GetInvCellSizeY())
                     : 0.0f) +
      0.25f;
  return 1;
}

void CTrnWaterDecalNode::UpdateBoundingBox() {
  CTrnDecalDynamicBase::UpdateBoundingBox();
  if (m_degenerate) return;
  // Done ahead of the early return below, so the material follows the projection even when the
  // block has not changed.
  CopyProjection(m_material.uPlane, m_material.vPlane, m_material.blockOrigin);
  const CDspBaseMain* main = GetDisplayDriver();
  const uint64_t frame = main ? main->GetFrameCounter() : 0;
  const bool refresh = m_refreshDue && frame >= m_refreshStamp;
  if (refresh) {
    m_refreshDue = false;
  } else if (!BlockChanged()) {
    return;
  } else {
    // The block moved: the step may change again.
    m_holdStep = false;
  }
  const float cellX = m_heightField ? m_heightField->GetCellSizeX() : 1.0f;
  const float cellZ = m_heightField ? m_heightField->GetCellSizeY() : 1.0f;
  const CGeoVector3& t = GetWorldTransform().translation;
  // Half the block's width in world units: a block of 8 cells at step 4 with cells of 2 reaches 32
  // to each side.
  const float hx = static_cast<float>(m_blockSize * m_cellStep) * cellX * 0.5f;
  const float hz = static_cast<float>(m_blockSize * m_cellStep) * cellZ * 0.5f;
  // The height is unlimited because the water level is not known yet; a flat box could miss the
  // body it is looking for.
  CGeoBox box(t.x - hx, -3.4028235e38f, t.z - hz, t.x + hx, 3.4028235e38f, t.z + hz);
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsDrawn, box);
  Bounds().SetBox(kDrwBoundsReference, box);
  const int32_t step = LookUpWater(box);
  // A box that finds the default water at step 1 takes step 4 and is measured again four times as
  // wide. If the wider box is no longer covered and the lookup returns 1, m_holdStep keeps the
  // step at 4, while level and waves come from the latest lookup. Until that second pass the tall
  // bounds stay in place.
  if (step != m_cellStep && !m_holdStep) {
    // Measured again in units of the new step at the next update.
    m_cellStep = step;
    m_holdStep = true;
    m_refreshDue = true;
    // The test above is frame >= stamp, so a second update within the same frame can already
    // refresh.
    m_refreshStamp = frame;
    return;
  }
  // With the level known the box shrinks to a thin slab: a level of 5 gives 4.9 to 5.1.
  box.min.y = m_material.waterLevel - 0.1f;
  box.max.y = m_material.waterLevel + 0.1f;
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsDrawn, box);
  Bounds().SetBox(kDrwBoundsReference, box);
  // World size of one grid cell, 8 for cells of 2 at step 4; set here, once the step has settled.
  m_material.uvScale[0] = static_cast<float>(m_cellStep) * cellX;
  m_material.uvScale[1] = static_cast<float>(m_cellStep) * cellZ;
}

void CTrnWaterDecalNode::Render(CDrwRenderList& list, float farDepth) {
  // A degenerate block skipped the material update above, so its projection and level may be stale
  // and it is not drawn.
  if (m_degenerate || !m_sharedMesh) return;
  list.AddMesh(this, m_sharedMesh, &m_material, nullptr, farDepth, nullptr);
}
