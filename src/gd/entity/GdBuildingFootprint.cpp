/*
 * Draws a building's collision mesh from above into a raster of 0.7 m cells and works out from the
 * row spans which cells, entities and terrain vertices the building covers. SetMesh and then
 * SetTransform come first; they only drop cached results, and the getters rebuild what is missing
 * when asked. Margin 2 grows from margin 1, which grows from the exact footprint, so asking for
 * one fills those before it. Obstacles are judged on the margin-1 cells at the current origin and
 * are dropped by each SetTransform, while the spans last until the mesh or yaw changes.
 */
#include "gd/entity/GdBuildingFootprint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "base/GeoMatrix.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "gd/world/GdWorldRegion.h"
#include "geo/TrnHeightField.h"

namespace {
enum EValid : size_t { kFootprint, kMargin1, kMargin2, kObstacles };
constexpr float kNoYaw = FLT_MAX;

CGdWorld* World() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetWorld() : nullptr;
}

// Half the footprint's cells, as the world's 1.4 m cells count them.
int32_t WorldCell(int32_t cells) { return static_cast<int32_t>(std::ceil(0.5 * static_cast<double>(cells))); }

// The cell of a coordinate, held far off every map when it has none (not a
// number, or beyond the integer range): a site asked for there (a command's
// position) then fails its checks instead of overflowing the conversion.
int32_t OriginCell(float metres) {
  constexpr float kFarCell = 1073741824.0f;  // 2^30: spans and margins still fit
  const float cell = (metres - CGdBuildingFootprint::kDrawAt) * CGdBuildingFootprint::kCellsPerMetre;
  // The negated comparison also catches NaN, for which > is false, and sends it to -2^30. Ordinary
  // values truncate towards zero: 36.0 m gives 1.43 and so cell 1, 34.5 m gives -0.71 and so cell
  // 0.
  if (!(cell > -kFarCell)) return -static_cast<int32_t>(kFarCell);
  if (!(cell < kFarCell)) return static_cast<int32_t>(kFarCell);
  return static_cast<int32_t>(cell);
}

bool CircleTouchesBox(float cx, float cz, float radius, const CGeoBox& box) {
  // Clamping the centre into the box gives the box's nearest point, or the centre itself when it
  // lies inside. For a box from 0 to 0.7 on both axes, centre (2, 0.35) and radius 1.5, dx is 1.3
  // and 1.69 <= 2.25 touches; with radius 1 it does not.
  const float nx = std::clamp(cx, box.min.x, box.max.x);
  const float nz = std::clamp(cz, box.min.z, box.max.z);
  const float dx = cx - nx;
  const float dz = cz - nz;
  return dx * dx + dz * dz <= radius * radius;
}
}  // namespace

CGdBuildingFootprint::CGdBuildingFootprint(uint32_t isComputer) : m_isComputer(isComputer), m_yaw(kNoYaw) {
  const CGdWorld* world = World();
  // Two raster cells per world cell on each axis. Without a world a 2 x 2 raster is used, which
  // keeps the divisions below from dividing by zero.
  const int32_t w = world ? 2 * world->GetWorldSizeX() : 2;
  const int32_t h = world ? 2 * world->GetWorldSizeY() : 2;
  // x' = x * 2 / (2W * 0.7) - 1, y' = z * 2 / (2H * 0.7) - 1; the height is dropped.
  CGeoMatrix44 projection;
  projection.m[0][0] = 2.0f / (static_cast<float>(w) * kCellMetres);
  projection.m[1][1] = 0.0f;
  projection.m[2][2] = 0.0f;
  projection.m[2][1] = 2.0f / (static_cast<float>(h) * kCellMetres);
  projection.m[3][0] = -1.0f;
  projection.m[3][1] = -1.0f;
  // Qualified because this class's own SetTransform, which takes a position and a yaw, hides the
  // base's. Slot 1 is set once here, slot 0 again before each drawing.
  CGeoRasterizer::SetTransform(1, projection);
  SetViewport(0, 0, w, h);
}

void CGdBuildingFootprint::SetMesh(const CGeoMesh* mesh) {
  // The mesh is not copied, so it must live until the footprint has been drawn. m_transform keeps
  // its old value, so SetTransform has to follow before spans are read.
  m_mesh = mesh;
  m_valid.fill(false);
  m_yaw = kNoYaw;
}

void CGdBuildingFootprint::SetTransform(const CGeoVector3& position, float yaw) {
  // The yaw is compared exactly, so a search that passes the same yaw for many sites draws the
  // mesh once.
  if (yaw != m_yaw) m_valid[kFootprint] = m_valid[kMargin1] = m_valid[kMargin2] = false;
  m_valid[kObstacles] = false;
  m_yaw = yaw;
  // The position stays out of the matrix and goes into the origin. For x = 70 the origin column is
  // (70 - 35) / 0.7 = 50; the mesh's own zero point, drawn at 35 m, falls on column 50, and
  // CellBox adds the two to 100, which is 70 m again.
  m_transform = CGeoTransform(MatrixRotationAxis(1, yaw), CGeoVector3(kDrawAt, 0.0f, kDrawAt));
  m_originColumn = OriginCell(position.x);
  m_originRow = OriginCell(position.z);
}

const GdSpanList& CGdBuildingFootprint::GetFootprint() {
  if (m_valid[kFootprint]) return m_footprint;
  ClearSpans();
  CGeoRasterizer::SetTransform(0, MatrixFrom4x3(m_transform));
  // Without a mesh the list stays empty and still counts as valid, and the margins grown from it
  // are empty too.
  if (m_mesh) DrawMesh(*m_mesh);
  const CBaseArray<SGeoSpan>& spans = GetSpans();
  m_footprint.assign(spans.GetData(), spans.GetData() + spans.GetCount());
  m_valid[kFootprint] = true;
  return m_footprint;
}

const GdSpanList& CGdBuildingFootprint::GetFootprintMargin1() {
  if (!m_valid[kMargin1]) {
    m_margin1 = GrowSpans(GetFootprint(), 1);
    m_valid[kMargin1] = true;
  }
  return m_margin1;
}

const GdSpanList& CGdBuildingFootprint::GetFootprintMargin2() {
  if (!m_valid[kMargin2]) {
    m_margin2 = GrowSpans(GetFootprintMargin1(), 1);
    m_valid[kMargin2] = true;
  }
  return m_margin2;
}

// Widens each span by n at both ends, enters it in the rows from n above to n below, and joins it
// to the first span there that it overlaps or meets. With n = 1, row 10, first 5, length 3 becomes
// first 4, length 5 in rows 9 to 11; a second span in row 10 with first 10, length 2 widens to
// 9..13, meets the end at 9, and the two become first 4, length 9.
GdSpanList CGdBuildingFootprint::GrowSpans(const GdSpanList& spans, int32_t n) {
  if (spans.empty()) return spans;
  std::map<int32_t, GdSpanList> rows;
  for (const SGeoSpan& s : spans) {
    // A span without cells would otherwise grow into 2n covered cells.
    if (s.length == 0) continue;
    const int32_t c0 = s.first - n;
    const int32_t c1 = s.first + s.length + n;
    for (int32_t r = s.row - n; r <= s.row + n; ++r) {
      GdSpanList& row = rows[r];
      auto it = std::find_if(row.begin(), row.end(),
                             [&](const SGeoSpan& m) { return m.first + m.length >= c0 && m.first <= c1; });
      if (it == row.end()) {
        row.push_back({r, c0, c1 - c0});
        continue;
      }
      // The old end is computed from it->first, so that field may be overwritten only after the
      // length.
      const int32_t first = std::min(it->first, c0);
      it->length = std::max(it->first + it->length, c1) - first;
      it->first = first;
    }
  }
  GdSpanList grown;
  for (const auto& [r, row] : rows) grown.insert(grown.end(), row.begin(), row.end());
  return grown;
}

CGeoBox CGdBuildingFootprint::CellBox(const SGeoSpan& s) const {
  const float x0 = kCellMetres * static_cast<float>(m_originColumn + s.first);
  const float x1 = kCellMetres * static_cast<float>(m_originColumn + s.first + s.length);
  const float z0 = kCellMetres * static_cast<float>(m_originRow + s.row);
  const float z1 = kCellMetres * static_cast<float>(m_originRow + s.row + 1);
  return CGeoBox(x0, 0.0f, z0, x1, kTop, z1);
}

bool CGdBuildingFootprint::GetBounds(CGeoBox& box, uint32_t& filter) {
  // Set before the early return, so the caller gets the filter even when there are no cells.
  filter = m_isComputer ? kComputerObstacleFilter : kObstacleFilter;
  const GdSpanList& spans = GetFootprintMargin1();
  if (spans.empty()) {
    box = CGeoBox(0, 0, 0, 0, 0, 0);
    return false;
  }
  // Starting from a real cell box keeps the point (0, 0) out of the union.
  box = CellBox(spans.front());
  for (const SGeoSpan& s : spans) {
    const CGeoBox cell = CellBox(s);
    box.min = CGeoVector3(std::min(box.min.x, cell.min.x), 0.0f, std::min(box.min.z, cell.min.z));
    box.max = CGeoVector3(std::max(box.max.x, cell.max.x), kTop, std::max(box.max.z, cell.max.z));
  }
  return true;
}

void CGdBuildingFootprint::KeepCandidates(CGdSpatialQuery& query) {
  m_candidates.clear();
  for (CGdEntityPositioned* e : query.GetResults()) {
    // The boxes are snapshots and the pointers are not owned: an entity that moves later is still
    // tested where it stood, and one that is deleted must not be tested again.
    m_candidates.push_back({e, BoundingBoxTransform(e->GetBoundingBox(), e->GetTransform())});
  }
  m_candidatesOf = &query;
  m_valid[kObstacles] = false;
}

void CGdBuildingFootprint::AddIfObstacle(CGdEntityPositioned* e, const CGeoBox& box, const CGeoBox& bounds,
                                         const GdSpanList& spans) {
  // A kept query can cover many sites, so the box around this site's margin turns distant entities
  // away before the spans are walked.
  if (!box.Overlaps(bounds)) return;
  for (const SGeoSpan& s : spans) {
    const CGeoBox cell = CellBox(s);
    if (!cell.Overlaps(box)) continue;
    switch (e->GetCategory()) {
      case kGdCategoryFigure:
      case kGdCategoryObject:
      case kGdCategoryObjectResource:
        m_obstacles.push_back(e);
        break;
      case kGdCategoryAreaNoBuild:
        // Box overlap is enough for the kinds above; for an area the circle itself must reach the
        // cell, so a mere corner of its box does not count.
        if (const auto* area = dynamic_cast<const CGdEntityAreaNoBuild*>(e);
            area && CircleTouchesBox(e->GetWorldPosition().x, e->GetWorldPosition().z, area->GetRadius(), cell)) {
          m_obstacles.push_back(e);
        }
        break;
      default:
        break;
    }
    return;  // the first span that meets the entity decides
  }
}

const std::vector<CGdEntityPositioned*>& CGdBuildingFootprint::CollectObstacles(CGdSpatialQuery& query) {
  // The cached list is returned whichever query is passed; SetMesh, SetTransform or KeepCandidates
  // must come between for a new one to be read.
  if (m_valid[kObstacles]) return m_obstacles;
  m_obstacles.clear();
  CGeoBox bounds;
  uint32_t filter = 0;
  // For an empty footprint this gives a zero box, but the span list is empty as well, so no entity
  // is added.
  GetBounds(bounds, filter);
  const GdSpanList& spans = GetFootprintMargin1();
  if (m_candidatesOf == &query) {
    for (const SCandidate& c : m_candidates) AddIfObstacle(c.entity, c.box, bounds, spans);
  } else {
    query.Rewind();
    while (CGdEntityPositioned* e = query.Next()) {
      AddIfObstacle(e, BoundingBoxTransform(e->GetBoundingBox(), e->GetTransform()), bounds, spans);
    }
  }
  m_valid[kObstacles] = true;
  return m_obstacles;
}

void CGdBuildingFootprint::FlattenTerrain(bool exact) {
  CGdWorld* world = World();
  if (!world) return;
  const GdSpanList spans = exact ? GetFootprint() : GetFootprintMargin1();
  const CTrnHeightField& field = world->GetHeightField();
  const auto columns = static_cast<int32_t>(field.GetColumns());
  const auto rows = static_cast<int32_t>(field.GetRows());
  // Vertices off the field are left out rather than taken from its other side.
  auto inside = [&](int32_t c, int32_t r) { return c >= 0 && r >= 0 && c < columns && r < rows; };
  double sum = 0.0;
  uint32_t count = 0;
  for (const SGeoSpan& s : spans) {
    // Path cells become terrain vertices by halving and rounding up. First cell 98 with length 5
    // gives vertices 49, 50 and 51. Rows 99 and 100 both give row 50, so a vertex reached from two
    // rows weighs twice in the average.
    const int32_t row = WorldCell(m_originRow + s.row);
    const int32_t c0 = WorldCell(m_originColumn + s.first);
    const int32_t n = WorldCell(s.length);
    for (int32_t k = 0; k < n; ++k) {
      if (!inside(c0 + k, row)) continue;
      sum += field.GetSample(static_cast<uint32_t>(c0 + k), static_cast<uint32_t>(row));
      ++count;
    }
  }
  // With no vertex on the field the 0 is never written: the second pass applies the same inside
  // test and leaves the region empty. The average is complete before the first height is set, so
  // it comes from the ground as it was.
  const float average = count ? static_cast<float>(sum / count) : 0.0f;
  CGdWorldRegion edit = world->MakeRegion();
  for (const SGeoSpan& s : spans) {
    const int32_t row = WorldCell(m_originRow + s.row);
    const int32_t c0 = WorldCell(m_originColumn + s.first);
    const int32_t n = WorldCell(s.length);
    for (int32_t k = 0; k < n; ++k) {
      if (inside(c0 + k, row)) edit.SetHeight(static_cast<float>(c0 + k), static_cast<float>(row), average);
    }
  }
  if (!edit.IsEmpty()) world->ApplyRegion(edit);
}
