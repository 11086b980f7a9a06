/*
 * Divides the terrain into a four-way tree and walks it to build geometry, reload heights and
 * collect leaves. Rectangle and camera queries stop at a node they miss, which skips its whole
 * subtree, so a parent's box must enclose its children's. Build has to run before collection, as
 * it creates the children and the boxes. A null m_children[0] marks a leaf.
 */
#include "trn/TrnSector.h"

#include <algorithm>
#include <cmath>

#include "geo/GeoCamera.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnData.h"
#include "trn/TrnSectorAtom.h"
#include "trn/TrnSectorList.h"

CTrnSector::CTrnSector(CTrnData& data, const STrnSectorOrigin& origin, int32_t sizeX, int32_t sizeY)
    : m_origin(origin), m_data(data), m_x0(origin.ix), m_y0(origin.iy), m_x1(origin.ix + sizeX),
      m_y1(origin.iy + sizeY) {}

CTrnSector::~CTrnSector() = default;

void CTrnSector::DeleteChildren() {
  for (std::unique_ptr<CTrnSector>& child : m_children) child.reset();
}

uint32_t CTrnSector::GetCombinationVertices(uint32_t, STrnVertex*, uint32_t) const { return 0; }

void CTrnSector::BindHeightStream(CDspView*) const {}

void CTrnSector::CountCombinations(CTrnCombinationCounts&) const {}

void CTrnSector::Build() {
  DeleteChildren();
  const int32_t halfX = (m_x1 - m_x0) / 2;
  const int32_t halfY = (m_y1 - m_y0) / 2;
  // A 128-cell sector gets 64-cell sectors as children; at 64 the test fails, so those get atoms
  // of 32.
  const bool split = m_x1 - m_x0 > 64;
  static constexpr int32_t kOrder[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (uint32_t i = 0; i < 4; ++i) {
    const STrnSectorOrigin origin(m_x0 + kOrder[i][0] * halfX, m_y0 + kOrder[i][1] * halfY);
    if (split) {
      m_children[i] = std::make_unique<CTrnSector>(m_data, origin, halfX, halfY);
      m_children[i]->Build();
    } else {
      m_children[i] = std::make_unique<CTrnSectorAtom>(m_data, origin);
    }
  }
  ComputeBox(true);
}

void CTrnSector::BuildGeometry(const CTrnCombinationTable& combinations) {
  for (const std::unique_ptr<CTrnSector>& child : m_children) {
    if (child) child->BuildGeometry(combinations);
  }
}

bool CTrnSector::RebuildGeometry(const STrnCellRect& rect, const CTrnCombinationTable& combinations) {
  if (!rect.Overlaps(GetRect())) return false;
  for (const std::unique_ptr<CTrnSector>& child : m_children) {
    if (child) child->RebuildGeometry(rect, combinations);
  }
  return true;
}

// Children reload first so that this box merges their new ones. A rectangle starting at x = 32
// misses the leaf over cells 0 to 31, although that leaf also holds corner column 32; one starting
// at 31 reaches both neighbours.
bool CTrnSector::ReloadHeights(const STrnCellRect& rect) {
  if (!rect.Overlaps(GetRect())) return false;
  for (const std::unique_ptr<CTrnSector>& child : m_children) {
    if (child) child->ReloadHeights(rect);
  }
  ComputeBox(false);
  return true;
}

const CGeoBox& CTrnSector::ComputeBox(bool recomputeChildren) {
  if (m_children[0]) {
    if (recomputeChildren) {
      // Passing false limits the recompute to one level: grandchildren's boxes are taken as they
      // stand. The reverse order gives child 3 the earliest stamp.
      for (int32_t i = 3; i >= 0; --i) m_children[i]->ComputeBox(false);
    }
    CGeoBox box = m_children[0]->GetBox();
    for (uint32_t i = 1; i < 4; ++i) {
      const CGeoBox& c = m_children[i]->GetBox();
      box.min = {std::min(box.min.x, c.min.x), std::min(box.min.y, c.min.y), std::min(box.min.z, c.min.z)};
      box.max = {std::max(box.max.x, c.max.x), std::max(box.max.y, c.max.y), std::max(box.max.z, c.max.z)};
    }
    m_box = box;
  } else {
    // Both ends included: the leaf's corner points.
    m_box = m_data.GetHeightField().GetBox(uint32_t(m_x0), uint32_t(m_x1), uint32_t(m_y0), uint32_t(m_y1));
  }
  // Taken after any child recompute above, so this node's stamp is later than those.
  m_boxStamp = m_data.NextBoxStamp();
  return m_box;
}

void CTrnSector::CollectVisible(const CGeoCamera& camera, std::vector<CTrnSector*>& list, float drawDistance) {
  if (!camera.IsBoxVisible(m_box)) return;
  if (m_children[0]) {
    for (const std::unique_ptr<CTrnSector>& child : m_children) child->CollectVisible(camera, list, drawDistance);
    return;
  }
  // The distance is stored before the limit test, so a visible leaf beyond the draw distance is
  // updated too, while a culled leaf keeps its old value.
  const CGeoVector3 d = m_box.GetCenter() - camera.GetEye();
  m_distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (m_distance < drawDistance) list.push_back(this);
}

void CTrnSector::CollectOverlapping(CTrnSectorList& list, const STrnCellRect& rect) {
  if (!GetRect().Overlaps(rect)) return;
  if (!m_children[0]) {
    list.Append(this);
    return;
  }
  for (const std::unique_ptr<CTrnSector>& child : m_children) child->CollectOverlapping(list, rect);
}
