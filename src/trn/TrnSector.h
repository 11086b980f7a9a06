#pragma once
// A node of the terrain's sector tree: a square cell rectangle with the box of
// the terrain inside it. Top-level sectors cover 128 x 128 cells, their four
// children 64 x 64, and the leaves (`CTrnSectorAtom`) 32 x 32 with the
// geometry. Boxes are cached per node, so collection never touches heights.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/GeoBox.h"

class CGeoCamera;
class CDspView;
class CTrnCombinationCounts;
class CTrnCombinationTable;
class CTrnData;
class CTrnSectorList;
struct STrnVertex;

// Cell rectangle {x0, y0, x1, y1}, x1 and y1 exclusive.
struct STrnCellRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  // Strict on every side: rectangles that only touch do not overlap.
  bool Overlaps(const STrnCellRect& s) const { return x0 < s.x1 && s.x0 < x1 && y0 < s.y1 && s.y0 < y1; }
};

// First cell of a sector, as floats for the shaders and as integers.
struct STrnSectorOrigin {
  float x = 0.0f;
  float y = 0.0f;
  int32_t ix = 0;
  int32_t iy = 0;
  STrnSectorOrigin() = default;
  STrnSectorOrigin(int32_t cx, int32_t cy)
      : x(static_cast<float>(static_cast<uint32_t>(cx))), y(static_cast<float>(static_cast<uint32_t>(cy))), ix(cx),
        iy(cy) {}
};

class CTrnSector {
 public:
  CTrnSector(CTrnData& data, const STrnSectorOrigin& origin, int32_t sizeX, int32_t sizeY);
  virtual ~CTrnSector();
  CTrnSector(const CTrnSector&) = delete;
  CTrnSector& operator=(const CTrnSector&) = delete;

  // The prepared vertices of one combination: 3 x its triangles, or 0 when
  // there is no such list or `room` (in vertices) is too small.
  virtual uint32_t GetCombinationVertices(uint32_t combination, STrnVertex* destination, uint32_t room) const;
  // Binds the corner heights as vertex stream 1 of the view.
  virtual void BindHeightStream(CDspView* view) const;
  virtual void CountCombinations(CTrnCombinationCounts& counts) const;
  // Creates the children (64-cell sectors or atoms) and the box.
  virtual void Build();
  virtual void BuildGeometry(const CTrnCombinationTable& combinations);
  // False when the rectangle does not overlap this sector.
  virtual bool RebuildGeometry(const STrnCellRect& rect, const CTrnCombinationTable& combinations);
  virtual bool ReloadHeights(const STrnCellRect& rect);

  // With `recomputeChildren` children 3, 2, 1, 0 first recompute theirs. A
  // leaf takes the heights over its closed cell rectangle.
  const CGeoBox& ComputeBox(bool recomputeChildren);
  // Appends the visible leaves nearer than the draw distance (strictly).
  void CollectVisible(const CGeoCamera& camera, std::vector<CTrnSector*>& list, float drawDistance);
  // Appends the leaves overlapping the rectangle (strictly), children in
  // their stored order, descending only into overlapping sectors.
  void CollectOverlapping(CTrnSectorList& list, const STrnCellRect& rect);

  const CGeoBox& GetBox() const { return m_box; }
  const STrnSectorOrigin& GetOrigin() const { return m_origin; }
  STrnCellRect GetRect() const { return {m_x0, m_y0, m_x1, m_y1}; }
  CTrnSector* GetChild(uint32_t i) const { return m_children[i].get(); }
  float GetDistance() const { return m_distance; }
  // The data's box-computation sequence number when this box was last
  // computed: which boxes a change touched, and in which order.
  uint64_t GetBoxStamp() const { return m_boxStamp; }

 protected:
  void DeleteChildren();

  CGeoBox m_box;
  STrnSectorOrigin m_origin;
  CTrnData& m_data;
  std::unique_ptr<CTrnSector> m_children[4];
  int32_t m_x0;
  int32_t m_y0;
  int32_t m_x1;
  int32_t m_y1;
  float m_distance = 0.0f;
  uint64_t m_boxStamp = 0;
};
