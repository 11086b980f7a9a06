#pragma once
// Grass: many small camera-facing blades scattered over the terrain near the
// camera. One node per grass layer keeps a square window of sectors centred
// on the camera; each sector owns the blades of a small square of ground and
// is rebuilt only when the window moves over new ground. Blade templates
// (random bytes, texture coordinates, indices) are made once per sector; a
// build only places the accepted blades and colours them.
//
// The node reads the world's grass through plain views (density bytes, mask
// words, the height field, a ground-colour source) and never writes them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FastRandom.h"
#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspMaterial.h"
#include "dsp/drw/DrwNode.h"

class CPlnGrassMaterial;
class CTrnHeightField;

// The 17 words of a grass layer. Word 0 is an integer, the rest floats.
struct SPlnGrassParameters {
  static constexpr uint32_t kWords = 17;
  uint32_t bladeCount = 40;      // 0: blades per sector at full density
  float bladeWidth = 2.0f;       // 1
  float bladeHeight = 2.0f;      // 2
  float sizeSpread = 0.15f;      // 3: spread of the blade size byte
  float swayAmplitude = 0.1f;    // 4
  float swayRate = 0.5f;         // 5: cycles per second
  float fadeNear = 40.0f;        // 6: fade distance a
  float fadeFar = 60.0f;         // 7: fade distance b, window size basis
  float lightFactor = 0.2f;      // 8: vertex lighting factor
  float tintShare = 0.15f;       // 9: share of the random tint at the top
  float brightnessLow = 0.85f;   // 10: brightness at density 0
  float brightnessHigh = 0.7f;   // 11: brightness at full density
  float color[3] = {0.05f, 0.7f, 0.0f};  // 12-14
  float topAlpha = 1.0f;         // 15: top alpha = (1 - word 15) x 255
  float footAlpha = 0.0f;        // 16: foot alpha = (1 - word 16) x 255

  bool operator==(const SPlnGrassParameters&) const = default;

  // The distance fade the grass vertex program applies: 1 up to
  // fadeNear - (fadeFar - fadeNear), 0 from fadeNear on.
  float FadeAt(float distance) const;
};

// A grass layer's density: one byte per density pixel, row-major; 100 and
// more is full density.
struct SPlnGrassDensityMap {
  const uint8_t* bytes = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Where grass may grow: one bit per terrain cell, rows of (width + 31) / 32
// words, bit (x AND 31) of word x / 32 in row z.
struct SPlnGrassMask {
  const uint32_t* words = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  bool Allows(int32_t x, int32_t z) const;
};

// State shared by the grass of one visual main: the sector seed counter and
// the colour randomiser's generator. Visual only, never the simulation's.
class CPlnGrassShared {
 public:
  // A colour of three random channels pulled towards its grey by 1 - s.
  void RandomColor(float saturation, float (&out)[3]);

  uint32_t seedCounter = 0;
  CFastRandom colorRandom{1};
};

// Everything a sector build reads, owned by the node.
struct SPlnGrassGrid {
  float cellSize = 1.0f;
  float invCellSize = 1.0f;
  float sectorSize = 2.0f;
  float halfSector = 1.0f;
  float windowExtent = 0.0f;
  int32_t sectorColumns = 0;
  int32_t sectorRows = 0;
  float densityPerSectorX = 0.0f;
  float densityPerSectorZ = 0.0f;
  const CTrnHeightField* heights = nullptr;
  SPlnGrassDensityMap density;
  SPlnGrassMask mask;
  // Ground colour at a cell position; none gives white.
  std::function<void(float x, float z, float (&out)[3])> groundColor;
  bool srgbWrites = false;
};

class CPlnGrassSector {
 public:
  static constexpr int32_t kUnset = -10000;

  struct SGrassVertex {
    static constexpr uint32_t kStride = 32;
    static constexpr uint32_t kFormat = 0x8018005;
    float position[3] = {0, 0, 0};
    uint8_t bytes[4] = {0, 0, 0, 255};  // random, size, corner, 255
    int16_t uv[4] = {0, 0, 0, 0};
    uint8_t diffuse[4] = {255, 255, 255, 0};   // blue, green, red, alpha
    uint8_t specular[4] = {255, 255, 255, 0};  // blue, green, red, alpha
  };

  // Only the draw count is used: two triangles per blade drawn.
  class CDspMyMaterialDynamicData final : public CDspMaterialDynamicData {
   public:
    CDspMyMaterialDynamicData() : CDspMaterialDynamicData(8, 0) { primitiveCount = 0; }
  };

  explicit CPlnGrassSector(uint32_t seed) : m_seed(seed) {}

  void RebuildTemplate(const SPlnGrassParameters& params);
  // Places the blades of grid sector (a, b); nothing when the sector already
  // holds it and `force` is off. True when it built.
  bool Build(const SPlnGrassGrid& grid, const SPlnGrassParameters& params, CPlnGrassShared& shared, int32_t a,
             int32_t b, bool force);

  uint32_t GetBladeCount() const { return m_bladeCount; }
  uint32_t GetTemplateCount() const { return m_templateCount; }
  int32_t GetColumn() const { return m_column; }
  int32_t GetRow() const { return m_row; }
  uint32_t GetSeed() const { return m_seed; }
  const CGeoBox& GetBox() const { return m_box; }
  CDspStreamMesh<SGrassVertex>& GetMesh() { return m_mesh; }
  const CDspStreamMesh<SGrassVertex>& GetMesh() const { return m_mesh; }
  CDspMyMaterialDynamicData& GetData() { return m_data; }

 private:
  uint32_t m_bladeCount = 0;
  uint32_t m_templateCount = 0;
  int32_t m_column = kUnset;
  int32_t m_row = kUnset;
  CGeoBox m_box;
  CDspStreamMesh<SGrassVertex> m_mesh;
  CDspMyMaterialDynamicData m_data;
  uint32_t m_seed;
};
static_assert(sizeof(CPlnGrassSector::SGrassVertex) == 32);

class CPlnGrassNode final : public CDrwNode {
 public:
  static constexpr uint32_t kNodeSeedStep = 104811231u;

  // The height field, density map and mask stay the world's and must
  // outlive the node. Makes the material with the blade texture, the window
  // from the default parameters and the blade templates.
  CPlnGrassNode(CPlnGrassShared& shared, const std::string& textureName, const CTrnHeightField& heights,
                const SPlnGrassDensityMap& density, const SPlnGrassMask& mask, IDrwRenderScene* context,
                CDrwNodeLink* link);
  ~CPlnGrassNode() override;

  void SetGroundColor(std::function<void(float x, float z, float (&out)[3])> source);
  // The caller rebuilds (templates after a blade-count change, then all).
  void SetParameters(const SPlnGrassParameters& params);
  const SPlnGrassParameters& GetParameters() const;
  CPlnGrassMaterial& GetMaterial() const { return *m_material; }

  // Moves the window with the camera; only sectors over new ground build.
  void Update(const CGeoTransform& camera);
  // Every sector again at the last camera position.
  void RebuildAll();
  void RebuildTemplates();

  void UpdateBoundingBox() override;
  // Colour lists only: the blades of every sector with blades whose box is
  // in view within the far fade distance, merged into as few draws as 16-bit
  // indices allow (a draw per sector would cost hundreds of draws a layer).
  void Render(CDrwRenderList& list, float farDepth) override;
  // Grass keeps its own material.
  void SetMaterialData(CDspMaterialDynamicData*) override {}
  void SetMaterial(CDspMaterial*) override {}

  uint32_t GetSide() const { return m_side; }
  int32_t GetOriginColumn() const { return m_originColumn; }
  int32_t GetOriginRow() const { return m_originRow; }
  const CPlnGrassSector& GetSector(uint32_t column, uint32_t row) const {
    return *m_window[static_cast<size_t>(row) * m_side + column];
  }
  // Sector builds since construction, for tests and statistics.
  uint64_t GetBuildCount() const { return m_builds; }

  // Blades of one merged draw: half the shared dynamic mesh's vertex ring
  // (a draw must fit the ring whole, and another may be in flight), well
  // within 16-bit indices.
  static constexpr uint32_t kBatchBlades =
      CDspDynamicMesh::kSharedVertexBytes / 2 / (4 * CPlnGrassSector::SGrassVertex::kStride);
  static_assert(4 * kBatchBlades <= 65536 && 6 * 2 * kBatchBlades <= CDspDynamicMesh::kSharedIndexBytes);
  struct SBatch {
    CDspStreamMesh<CPlnGrassSector::SGrassVertex> mesh;
    CPlnGrassSector::CDspMyMaterialDynamicData data;
    uint32_t blades = 0;
  };
  // The merged draws of the last colour list, the first `GetBatchCount`.
  uint32_t GetBatchCount() const { return m_batchCount; }
  const SBatch& GetBatch(uint32_t i) const { return *m_batches[i]; }

 private:
  void BuildWindow(bool force);
  SBatch& NextBatch();

  CPlnGrassShared& m_shared;
  std::unique_ptr<CPlnGrassMaterial> m_material;
  SPlnGrassGrid m_grid;
  std::vector<std::unique_ptr<CPlnGrassSector>> m_sectors;
  std::vector<CPlnGrassSector*> m_window;
  uint32_t m_side = 0;
  int32_t m_originColumn = CPlnGrassSector::kUnset;
  int32_t m_originRow = CPlnGrassSector::kUnset;
  CGeoTransform m_camera;
  CGeoBox m_unionBox;
  uint64_t m_builds = 0;
  std::vector<std::unique_ptr<SBatch>> m_batches;
  uint32_t m_batchCount = 0;
};
