#pragma once
// Turns the terrain into draw calls. Near sectors are drawn at full
// resolution from their atoms' triangle lists, grouped by texture combination
// into batches (one draw per combination over every near sector); far sectors
// as patches of a shared 33 x 33 grid with their own heights, one of five
// index levels stitched to coarser neighbours, textured with a pre-rendered
// image from the LOD cache. Lighting is per pixel from a whole-map normal and
// occlusion texture, the sun-shadow texture, the shadow map, a point-light
// map the display renders itself, and fog coloured by the sky. Devices with
// pixel shader 2.0 draw each kind in one pass, others in up to three (texture,
// light, fog).

#include <cstdint>
#include <memory>
#include <vector>

#include "base/GeoVector3.h"
#include "trn/TrnCombinationTable.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnLodCache.h"
#include "trn/TrnMainDisplay.h"
#include "trn/TrnSector.h"
#include "trn/TrnShaders.h"
#include "trn/TrnSunShadowMap.h"

class CDspBaseMain;
class CGeoMatrix44;
class CDspRenderState;
class CDspTexture;
class CDspTexturedMaterial;
class CDspUVVertices;
class CDspView;
class CDspDynamicMesh;
class CTrnCoverageMap;
class CTrnData;
class CTrnHeightField;
class CTrnPatchIndices;
class CTrnShadowMap;
class CTrnVertices;

// The terrain textures by index (0-31) and the transition texture; the
// terrain main object's texture set provides them.
class ITrnTextureSource {
 public:
  virtual ~ITrnTextureSource() = default;
  virtual CDspTexture* GetTerrainTexture(uint32_t index) const = 0;
  virtual CDspTexture* GetTransitionTexture() const = 0;
};

// What the frame's lighting gives the terrain: the light direction (towards
// the light), the direct and ambient colours (linear), the sky's radiance
// cube (null: no sky), and the display core's lighting and fog switches.
struct STrnFrameLighting {
  CGeoVector3 lightDirection{0.0f, 1.0f, 0.0f};
  float direct[3] = {1.0f, 1.0f, 1.0f};
  float ambient[3] = {0.0f, 0.0f, 0.0f};
  CDspTexture* sky = nullptr;
  bool lighting = true;
  bool fog = true;
  // False when the frame drew no shadow map: the target holds an older one.
  bool shadowMap = true;
};

// One point light of the light map: the centre of its world box, range,
// colour, intensity and exponent.
struct STrnPointLight {
  CGeoVector3 centre;
  float range = 0.0f;
  float color[3] = {1.0f, 1.0f, 1.0f};
  float intensity = 1.0f;
  float exponent = 1.0f;
};

// The lighting environment's terms the light map reads.
struct STrnLightEnvironment {
  float visionScale = 1.0f;
  float exposure = 1.0f;
  float directModifier = 1.0f;
  bool ignoreExponents = false;
};

// A light map vertex: ground position (x, z), colour, texture coordinate.
struct STrnLightVertex {
  float x = 0.0f;
  float z = 0.0f;
  float color[3] = {};
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(STrnLightVertex) == 28);

struct STrnBatch {
  int32_t combination = 0;
  int32_t firstVertex = 0;
  int32_t vertexCount = 0;
  uint8_t sectors = 0;  // at most kMaxBatchSectors
};

struct STrnLodEntry {
  uint32_t level = 0;   // 0-5; 5 is prepared but not drawn
  uint32_t stitch = 0;  // 1: y - 32, 2: x + 32, 4: y + 32, 8: x - 32 is coarser
  STrnCellRect rect;
  int32_t key = -1;     // LOD cache (level << 16) | slot, or -1
};

// Seven counters after every preparation (the first is the float 1.0).
struct STrnDisplayStatistics {
  uint32_t one = 0x3F800000u;
  uint32_t combinationsDrawn = 0;
  uint32_t sectors = 0;
  uint32_t nearSectors = 0;
  uint32_t lodSectors = 0;
  uint32_t nearAsLevel0 = 0;
  uint32_t bakes = 0;
};

class CTrnDisplay final : public ITrnLodRenderer, public ITrnSunShadowTarget, public ITrnCoverageTexture {
 public:
  static constexpr uint32_t kBaseBudget = 35000;
  static constexpr float kMinNearDistance = 90.0f;
  static constexpr uint32_t kMaxBatchSectors = 70;
  static constexpr int32_t kPatchCells = 32;
  static constexpr uint32_t kPatchLevels = 5;
  static constexpr uint32_t kGridVertices = 33 * 33;
  static constexpr uint32_t kBakeReserve = 6144;
  static constexpr uint32_t kMaxLights = 390;
  static constexpr uint32_t kSpotSize = 64;

  CTrnDisplay(CDspBaseMain& main, const ITrnTextureSource* textures, CTrnData* data);
  ~CTrnDisplay() override;
  CTrnDisplay(const CTrnDisplay&) = delete;
  CTrnDisplay& operator=(const CTrnDisplay&) = delete;

  // Set-up, in this order when a map's terrain is built.
  void SetCellSize(float x, float z);
  void SetMapSize(float width, float height);
  void SetTextureCount(uint32_t index, uint32_t count);
  void SortCombinations();
  uint32_t FindCombination(uint32_t mask) const { return m_combinations.Find(mask); }
  const CTrnCombinationTable& GetCombinations() const { return m_combinations; }
  // Normal and occlusion texels of the cells in the rectangle (end exclusive).
  void UpdateRegion(const CTrnData& data, const STrnCellRect& rect);
  // Near distance (never below 90) and the vertex budget; recreates both
  // dynamic vertex buffers.
  void SetNearDistance(float distance);

  // Per frame.
  void Prepare(const std::vector<CTrnSector*>& sectors, float drawDistance);
  void DrawLightMap(const std::vector<STrnPointLight>& lights, const STrnLightEnvironment& environment,
                    const CTrnCoverageMap* coverage);
  void Draw(CDspView* view, const STrnFrameLighting& lighting, const STrnDrawSettings& settings);
  void DrawDepth(CDspView* view, const float depthRow[4], const STrnDrawSettings& settings);
  void BakeLodTexture(CDspView& view, const CTrnSector& sector);
  const STrnDisplayStatistics& GetStatistics() const { return m_statistics; }

  // The light map's vertices of the lights (six a light), without drawing.
  // `pixelShader20`: the device has pixel shader 2.0 (brightness 1/3, else 1/2).
  static uint32_t BuildLightVertices(const std::vector<STrnPointLight>& lights, const STrnLightEnvironment& environment,
                                     const CTrnHeightField& heights, const CTrnCoverageMap* coverage,
                                     bool pixelShader20, STrnLightVertex* out, uint32_t capacity);
  // One texel of the normal and occlusion map (alpha occlusion, RGB normal).
  static uint32_t NormalTexel(const CTrnHeightField& heights, uint32_t x, uint32_t y, bool pixelShader20);
  // The level of a far sector at f cells (near distance n): trunc(clamp(log2(f / n) + 1, 0, 5)).
  static uint32_t LodLevel(float cells, float nearDistance);
  // The spot texture's texel (i, j) of an n x n texture.
  static uint8_t SpotTexel(uint32_t i, uint32_t j, uint32_t n);

  // ITrnLodRenderer: the LOD cache's targets.
  void RenderLodRegion(CDspView& view, const CTrnSector& node, uint32_t level) override;
  void RenderMapSector(CDspView& view, const CTrnSector& sector) override;

  // Read and written by the terrain main object and the sun-shadow map.
  float fogExtinction[4] = {0, 0, 0, 0};
  float fogPolynomial[4] = {0, 0, 0, 0};
  float thirdColor[4] = {0, 0, 0, 0};
  float sunShadowBlend = 1.0f;
  float sunShadowPrevious[16];
  float sunShadowCurrent[16];
  float coverageFade = 1.0f;
  uint32_t wireframe = 0;
  // Below model 2.0, the layer, light and fog passes drawn as one where
  // all three run (0: the three passes, for comparing the two).
  uint32_t mergedPasses = 1;
  // ITrnSunShadowTarget: a new world-to-texel matrix shifts the current one
  // into the previous; both are kept as the shaders' rows (u, v, -, -) of
  // texture coordinates.
  void SetSunShadowMatrix(const CGeoMatrix44& worldToTexel) override;
  uint16_t* LockSunShadow() override;
  void UnlockSunShadow() override;
  void SetSunShadowProgress(float progress) override { sunShadowBlend = progress; }
  uint32_t GetSunShadowLosses() const override;
  // ITrnCoverageTexture.
  uint16_t* LockCoverage(uint32_t& format) override;
  void UnlockCoverage() override;

  float GetNearDistance() const { return m_nearDistance; }
  uint32_t GetBudget() const { return m_budget; }
  uint32_t GetMapWidth() const { return m_width; }
  uint32_t GetMapHeight() const { return m_height; }
  const std::vector<STrnBatch>& GetBatches() const { return m_batches; }
  const std::vector<STrnLodEntry>& GetLodEntries() const { return m_lodEntries; }
  const std::vector<const CTrnSector*>& GetNearSectors() const { return m_nearList; }
  CTrnLodCache* GetLodCache() const { return m_lodCache.get(); }
  // World x and z to the normal map's and the light map's texture
  // coordinates as the terrain programs take them: (scale x, scale z,
  // offset x, offset z).
  void GetMapTransforms(float (&normalMap)[4], float (&lightMap)[4]) const;
  CDspTexture* GetNormalMap() const { return m_normalMap.get(); }
  CDspTexture* GetLightMap() const { return m_lightMap.get(); }
  CDspTexture* GetSunShadowTexture() const { return m_sunShadow.get(); }
  CDspTexture* GetCoverageTexture() const { return m_coverage.get(); }
  CTrnShadowMap* GetShadowMap() const { return m_shadowMap.get(); }
  float GetCellSizeX() const { return m_cellSizeX; }
  float GetCellSizeZ() const { return m_cellSizeZ; }
  float GetOriginX() const { return m_originX; }
  float GetOriginZ() const { return m_originZ; }
  // (1/width, 1/height, 0, 0) then (0.5/width, 0.5/height, 0, 0): cell to
  // light-map texel centre.
  const float* GetLightMapTexel() const { return m_texel; }
  uint32_t GetLightVertexCount() const { return m_lightVertexCount; }

 private:
  void CreateSpotTexture();
  // The five coverage quads that darken the light map's alpha by the fog of
  // war (inside the light map's scene, alpha writes only).
  void DrawCoverageQuads(CDspRenderState& state);
  void CreateNearBuffers();
  void BindLayers(uint32_t combination, uint32_t firstStage);
  void DrawNearBatches(CDspView* view, bool bindLayers, uint32_t firstLayerStage);
  struct SPatchPass;
  struct SConstant;
  void DrawLodPatches(CDspView* view, const SPatchPass& pass);
  void DrawNearAndFar(CDspView* view, ETrnShader nearId, ETrnShader farId, uint32_t originEntry,
                      const SConstant* constants, size_t count);
  void DrawSinglePass(CDspView* view, const STrnFrameLighting& lighting, const STrnDrawSettings& settings);
  void DrawMultiPass(CDspView* view, const STrnFrameLighting& lighting, const STrnDrawSettings& settings);
  void DrawMerged(CDspView* view, const STrnFrameLighting& lighting, const STrnDrawSettings& settings);
  void SetLightConstants(const STrnFrameLighting& lighting);
  void SetLightPixelEntries(const CDspGeneratedShader& ps, const STrnFrameLighting& lighting);
  bool SetNearDeclaration(CDspView* view);
  bool SetPatchDeclaration(CDspView* view);
  void BakeSector(CDspView& view, const CTrnSector& sector, const STrnCellRect& rect);

  CDspBaseMain& m_main;
  const ITrnTextureSource* m_textures;
  CTrnData* m_data;
  std::unique_ptr<CTrnShaderSet> m_shaders;
  CTrnCombinationTable m_combinations;
  CTrnCombinationCounts m_counts{CTrnCombinationTable::kCount};
  std::vector<STrnBatch> m_batches;
  uint32_t m_textureCounts[CTrnCombinationTable::kTextureCount] = {};

  std::unique_ptr<CDspTexture> m_lightMap;
  std::unique_ptr<CDspTexture> m_coverage;
  std::unique_ptr<CDspTexture> m_normalMap;
  std::unique_ptr<CDspTexture> m_sunShadow;
  std::unique_ptr<CDspTexture> m_spot;
  CDspView* m_lightMapView = nullptr;
  std::unique_ptr<CTrnVertices> m_nearVertices;
  std::unique_ptr<CTrnVertices> m_bakeVertices;
  std::unique_ptr<CDspUVVertices> m_grid;
  std::unique_ptr<CTrnPatchIndices> m_patches;
  std::unique_ptr<CDspDynamicMesh> m_lightMesh;
  // The coverage texture as the display core's textured material draws it
  // into the light map's alpha (made on first use).
  std::unique_ptr<CDspTexturedMaterial> m_coverageMaterial;
  std::unique_ptr<CTrnShadowMap> m_shadowMap;
  std::unique_ptr<CTrnLodCache> m_lodCache;
  std::vector<STrnLightVertex> m_lightVertices;
  uint32_t m_lightVertexCount = 0;

  float m_cellSizeX = 1.0f;
  float m_cellSizeZ = 1.0f;
  float m_inverseCellSizeX = 1.0f;
  float m_inverseCellSizeZ = 1.0f;
  float m_originX = 0.0f;
  float m_originZ = 0.0f;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  float m_texel[8] = {};
  float m_wireColor[3] = {0.1f, 0.9f, 0.3f};
  uint32_t m_budget = kBaseBudget;
  float m_nearDistance = kMinNearDistance;
  uint32_t m_bakePosition = 0;

  std::vector<const CTrnSector*> m_nearList;
  std::vector<const CTrnSector*> m_lodList;
  std::vector<const CTrnSector*> m_nearCandidates;
  std::vector<STrnLodEntry> m_lodEntries;
  // Per 32-cell leaf of the map: the LOD entry there this frame, or -1.
  std::vector<int32_t> m_entryGrid;
  uint32_t m_gridColumns = 0;
  uint32_t m_gridRows = 0;
  STrnDisplayStatistics m_statistics;
};
