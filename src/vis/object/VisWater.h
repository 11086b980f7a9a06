#pragma once
// The visual twin of a water entity (a lake, a river or a lava pool): a
// surface at the entity's level over the cells flooded from its point,
// meshed in blocks of 16 x 16 cells that the water material draws with the
// ground's depth under each vertex. The nearest block in view offers its
// plane to the frame as the reflection plane; as a water provider it lends
// its level and wave set to what lies over its cells.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoBox.h"
#include "dsp/DspTemplateMesh.h"
#include "gd/entity/GdEntityPositionedListener.h"
#include "mtl/MtlWater.h"
#include "mtl/MtlWaterParameters.h"
#include "vis/node/VisNode.h"
#include "vis/view/VisWaterVertex.h"

class CGdWater;
class CGdWorld;
class IVisWorld;

class CVisWater final : public CVisNode, public CGdEntityPositionedListener, public CMtlWaterParametersProvider {
 public:
  static constexpr const char* kListenerTag = "CVisWater::CVisWater";
  static constexpr uint32_t kBlockCells = 16;
  // Blocks farther than this are not drawn.
  static constexpr float kDrawDistance = 350.0f;
  // The shadow-map and reflection passes (and 0x10000) leave it out.
  static constexpr uint32_t kHiddenPasses = 0x1000A;

  struct SBlock {
    std::unique_ptr<CDspTemplateMesh<SVisWaterVertex>> mesh;
    std::vector<SVisWaterVertex> vertices;  // kept in the editor only
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    uint32_t x = 0, z = 0, width = 0, height = 0;
    CGeoBox box{CGeoVector3(-0.5f, -0.5f, -0.5f), CGeoVector3(0.5f, 0.5f, 0.5f)};
  };

  // `world` holds the cells, their water flags and the heights; the twin
  // registers in the scene's draw list and its water list.
  CVisWater(IDrwRenderScene* scene, CGdWorld* world, CGdWater* water, bool editor);
  ~CVisWater() override;

  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;
  void AttachListener() override;
  void DetachListener() override;
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnEntityPositionedDestroyed(CGdEntityPositioned* entity) override;

  // CMtlWaterParametersProvider: the lake's own cells (by the world's water
  // map at the box's centre).
  bool CoversBox(const CGeoBox& box) const override;
  float GetWaterHeight() const override { return m_level; }
  const std::string& GetWaveSetName() const override { return m_names[1]; }

  // The visual main's water-detail switch (kept for the editor's views).
  void SetDetail(bool on) { m_detail = on ? 1 : 0; }
  bool GetDetail() const { return m_detail != 0; }
  bool HasGeometry() const { return m_hasGeometry != 0; }
  const std::vector<SBlock>& GetBlocks() const { return m_blocks; }
  const CGeoBox& GetBox() const { return m_box; }
  CMtlWater& GetMaterial() { return m_material; }
  // Blocks per row of a grid `cells` wide: every cell is covered.
  static uint32_t BlockCount(uint32_t cells) { return (cells + kBlockCells - 1) / kBlockCells; }

 private:
  void BuildGeometry();
  void RefreshBlock(SBlock& block);

  CGdWorld* m_world;
  CGdWater* m_water;
  std::string m_names[3];
  float m_level = 0.0f;
  CMtlWater m_material;
  std::vector<SBlock> m_blocks;
  CGeoBox m_box{CGeoVector3(-0.5f, -0.5f, -0.5f), CGeoVector3(0.5f, 0.5f, 0.5f)};
  uint8_t m_hasGeometry = 0;
  uint8_t m_visible = 1;
  uint8_t m_detail = 1;
  uint32_t m_editorMode;
  uint32_t m_nextBlock = 0;
  uint32_t m_inTree = 0;
};

CDrwNode* VisCreateWaterTwin(IVisWorld& world, CGdEntity& entity);
