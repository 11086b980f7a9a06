#pragma once
// Water decals: square patches of animated water laid over the terrain. The
// shared decal grid is placed at the level of the water body under it (a
// scene node that provides water, else the world's default water, else 0.25
// above the ground) and rippled by that body's four waves in the vertex
// program; lit like the terrain, optionally shadowed.

#include <memory>
#include <string>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "mtl/MtlWaterParameters.h"
#include "trn/TrnDecalDynamicBase.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;

class CTrnWaterDecalMaterial final : public CDspMaterial, public CMtlWaterParametersListener {
 public:
  static constexpr uint32_t kVertexFormat = 0x4000000;

  explicit CTrnWaterDecalMaterial(const std::string& textureFile);
  // The other's values and texture (shared, not owned); no wave-set name yet.
  explicit CTrnWaterDecalMaterial(const CTrnWaterDecalMaterial& other);
  ~CTrnWaterDecalMaterial() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint32_t RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) override;
  uint16_t GetTypeId() const override { return kDspMtlWaterDecal; }
  void OnWaterParametersChanged() override;

  float uvScale[2] = {1.0f, 1.0f};
  float waterLevel = 0.0f;
  float textureLayer = 0.0f;
  float color[3] = {1.0f, 1.0f, 1.0f};
  float alpha = 1.0f;
  float uPlane[4] = {0, 0, 0, 0};
  float vPlane[4] = {0, 0, 0, 0};
  float blockOrigin[4] = {0, 0, 0, 0};
  CDspTexture* decalTexture = nullptr;
  bool ownsTexture = false;
  SMtlWaterWaveConstants waves{};
  std::string waveSetName;
};

class CTrnWaterDecalMaterialHandler final : public CDspHandlerSingleton<CTrnWaterDecalMaterialHandler> {
 public:
  ~CTrnWaterDecalMaterialHandler() override;
  uint32_t Render(CDspView* view, const CTrnWaterDecalMaterial& material, const SDspDrawParams& params);
  uint32_t RenderShadow(const CTrnWaterDecalMaterial& material, const SDspShadowCamera& camera,
                        const SDspDrawParams& params);

 private:
  friend class CDspHandlerSingleton<CTrnWaterDecalMaterialHandler>;
  CTrnWaterDecalMaterialHandler();
  std::unique_ptr<CDspGeneratedVertexShader> m_vs, m_vsShadow;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psShadow1x1, m_psShadowIrregular;
};

// The five program classes of the handler, made fresh (tests compile them).
void TrnCreateWaterDecalPrograms(std::unique_ptr<CDspGeneratedShader>* out);
inline constexpr uint32_t kTrnWaterDecalProgramCount = 5;

class CTrnWaterDecalNode : public CTrnDecalDynamicBase {
 public:
  // Cells per grid cell over the world's default water.
  static constexpr int32_t kDefaultWaterStep = 4;

  CTrnWaterDecalNode(CTrnHeightField* heightField, const std::string& textureFile, float size,
                     IDrwRenderScene* context, CDrwNodeLink* link);
  CTrnWaterDecalNode(const CTrnWaterDecalNode& source, IDrwRenderScene* context);

  CDrwNode* Clone(IDrwRenderScene* context) const override;
  // The block, the water under it and the bounds. A change of the cell step
  // is taken once per update and kept until the block moves, so that a box
  // that meets a water body at one step but not the other cannot flip for ever.
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;

  CTrnWaterDecalMaterial& GetWaterMaterial() { return m_material; }
  const CTrnWaterDecalMaterial& GetWaterMaterial() const { return m_material; }
  int32_t GetCellStep() const { return m_cellStep; }

 protected:
  int32_t GetDecalTextureHandle() const override;

 private:
  static constexpr uint32_t kHiddenPasses = 0x1004a;
  // The cell step of the water under the box; sets the level and wave set.
  int32_t LookUpWater(const CGeoBox& box);

  CTrnWaterDecalMaterial m_material;
  bool m_refreshDue = true;
  bool m_holdStep = false;
};
