#pragma once
// A textured square laid onto the terrain that may move, turn and change
// size every frame without geometry of its own: every decal draws one of 30
// shared flat grids (block sizes 1 to 15 cells, two triangle splits), lifted
// onto the terrain by its heights in the vertex shader and textured through
// two projection planes. This base picks the block of cells under the
// decal's footprint and the projection; moving inside a block changes only
// the projection.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/GeoMatrix.h"
#include "dsp/drw/DrwNode.h"

class CDspMesh;
class CTrnHeightField;

class CTrnDecalDynamicBase : public CDrwNode {
 public:
  // Vertex of the shared grids: column and row in the block, then the
  // height register (vertex index / 4) and its component (index % 4).
  struct SDecalVertex {
    static constexpr uint32_t kFormat = 0x4000000;
    float x, y, z, w;
  };
  static constexpr int32_t kMaxBlock = 15;
  // The render class (sort bias) of the ground decals, beside particles and
  // billboards.
  static constexpr uint32_t kTrnDecalRenderClass = 16;
  static constexpr int32_t kGridCount = 2 * kMaxBlock;
  static constexpr float kMinSize = 0.01f;
  static constexpr float kMaxSize = 17.0f;

  CTrnDecalDynamicBase(CTrnHeightField* heightField, float size, IDrwRenderScene* context, CDrwNodeLink* link);
  CTrnDecalDynamicBase(const CTrnDecalDynamicBase& source, IDrwRenderScene* context);
  ~CTrnDecalDynamicBase() override;

  CDrwNode* Clone(IDrwRenderScene* context) const override;
  // The projection and the block from the world transform; sets no bounds.
  void UpdateBoundingBox() override;

  // Clamped to 0.01 .. 17; the bounds follow.
  void SetSize(float size);
  // 0, 1 and 2 read the texture wrapped, clamped and with a border outside
  // the square; other modes, or no texture manager, change nothing.
  void SetAddressMode(int32_t mode);
  void SetFlipped(bool flipped) { m_flipped = flipped; }
  // The heights are read again at the next update.
  void RequestHeights() { m_heightsDue = true; }

  float GetSize() const { return m_size; }
  int32_t GetBlockColumn() const { return m_blockColumn; }
  int32_t GetBlockRow() const { return m_blockRow; }
  int32_t GetBlockSize() const { return m_blockSize; }
  const CGeoMatrix44& GetWorldToDecal() const { return m_worldToDecal; }
  CDspMesh* GetSharedMesh() const { return m_sharedMesh; }
  CTrnHeightField* GetHeightField() const { return m_heightField; }
  // True while the last update found no usable projection (a zero scale):
  // the last block is kept and nothing is drawn.
  bool IsDegenerate() const { return m_degenerate; }

  // The shared grid of block size n (1..15) and split parity p, null while
  // no decal exists.
  static CDspMesh* GetSharedGrid(int32_t n, int32_t p);
  // The grid's vertices and indices as the shared meshes hold them.
  static void BuildGrid(int32_t n, int32_t p, std::vector<SDecalVertex>& vertices, std::vector<uint16_t>& indices);

 protected:
  // The texture whose address mode SetAddressMode sets; none in the base.
  virtual int32_t GetDecalTextureHandle() const { return -1; }
  bool BlockChanged() const {
    return m_blockColumn != m_previousColumn || m_blockRow != m_previousRow || m_blockSize != m_previousSize;
  }
  bool TakeHeightsDue() { return std::exchange(m_heightsDue, false); }
  // The projection planes (first and second columns of the world-to-decal
  // matrix) and (block column, block row) for a decal material.
  void CopyProjection(float uPlane[4], float vPlane[4], float blockOrigin[4]) const;

  CDspMesh* m_sharedMesh = nullptr;
  CTrnHeightField* m_heightField;
  CGeoMatrix44 m_worldToDecal;
  uint64_t m_refreshStamp = 0;
  float m_size;
  int32_t m_blockColumn = 3;
  int32_t m_blockRow = 4;
  int32_t m_previousColumn = 1;
  int32_t m_previousRow = 2;
  int32_t m_blockSize = 5;
  int32_t m_previousSize = 6;
  bool m_flipped = false;
  int32_t m_cellStep = 1;
  bool m_heightsDue = true;
  bool m_degenerate = false;

 private:
  void Register();
};
