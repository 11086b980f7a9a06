#include "path/core/PathRectWorld.h"

#include <algorithm>
#include <cmath>

#include "base/GeoMatrix.h"
#include "geo/GeoMesh.h"

CPathBitMask::CPathBitMask(uint32_t width, uint32_t height, bool set)
    : m_words(static_cast<size_t>((width + 31) >> 5) * height, set ? 0xFFFFFFFFu : 0u), m_stride((width + 31) >> 5) {}

void CPathBitMask::SetRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool set) {
  for (uint32_t y = y0; y < y1; ++y) {
    for (uint32_t x = x0; x < x1; ++x) {
      if (set) {
        Set(x, y);
      } else {
        Clear(x, y);
      }
    }
  }
}

CPathRectWorld::CPathRectWorld(uint16_t width, uint16_t height, const SPathBlockingBitmap& input,
                               CPathClearanceGrid& grid)
    : m_input(input),
      m_width(width),
      m_height(height),
      m_grid(grid),
      m_tree(kQuadLevels, 0, 0, width, height),
      m_footprints(kQuadLevels, width, height),
      m_sectors(m_tree),
      m_mask(width, height, false) {
  m_raster.SetViewport(0, 0, width, height);
  // Every cell a footprint touches blocks: an obstacle thinner than a cell
  // must still stop walkers.
  m_raster.coverageMode = CGeoRasterizer::kConservative;
  // World x from 0 to 0.7 W metres and world z from 0 to 0.7 H metres onto
  // the viewport; height goes nowhere.
  CGeoMatrix44 projection;
  projection.m[0][0] = 2.0f / (0.7f * static_cast<float>(width));
  projection.m[1][1] = 0.0f;
  projection.m[2][2] = 0.0f;
  projection.m[2][1] = 2.0f / (0.7f * static_cast<float>(height));
  projection.m[3][0] = -1.0f;
  projection.m[3][1] = -1.0f;
  m_raster.SetTransform(1, projection);
  InitFromInput(0.0f, 0.0f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f);
}

CPathRectWorld::~CPathRectWorld() {
  m_sectors.Clear();
  for (auto& r : m_rects) r->m_neighbours.clear();
  m_rects.clear();
}

// --- Cells from the map --------------------------------------------------

void CPathRectWorld::InitFromInput(float x0, float y0, float x1, float y1) {
  // The cells of the box (ends included), each from its map cell; clipped
  // to the grid, so that edge boxes read nothing past the bitmap.
  const int64_t cx0 = std::max<int64_t>(PathTruncClamp(x0, -1, m_width), 0);
  const int64_t cy0 = std::max<int64_t>(PathTruncClamp(y0, -1, m_height), 0);
  const int64_t cx1 = std::min<int64_t>(PathTruncClamp(x1, -1, m_width), m_width - 1);
  const int64_t cy1 = std::min<int64_t>(PathTruncClamp(y1, -1, m_height), m_height - 1);
  for (int64_t y = cy0; y <= cy1; ++y) {
    for (int64_t x = cx0; x <= cx1; ++x) {
      const bool blocked = m_input.IsBlocked(static_cast<uint32_t>(x >> 1), static_cast<uint32_t>(y >> 1));
      m_grid.SetCellXY(x, y, blocked ? CPathClearanceGrid::kBlocked : CPathClearanceGrid::kFree);
    }
  }
}

// --- Building rects ------------------------------------------------------

void CPathRectWorld::BuildAll() {
  if (!m_rects.empty()) {
    m_sectors.Clear();
    std::vector<CPathRect*> all;
    m_tree.CollectAll(all);
    for (CPathRect* r : all) m_tree.Remove(r);
    while (!m_rects.empty()) DestroyRect(m_rects.back().get());
  }
  CPathBitMask mask(m_width, m_height, true);
  for (uint32_t y = 0; y < m_height; ++y) {
    for (uint32_t x = 0; x < m_width; ++x) {
      if (mask.Get(x, y)) BuildRect(x, y, mask);
    }
  }
}

void CPathRectWorld::GrowRect(uint32_t x, uint32_t y, uint8_t v, const CPathBitMask& mask, uint32_t (&r)[4]) const {
  auto usable = [&](uint32_t cx, uint32_t cy) {
    return cx < m_width && cy < m_height && m_grid.GetCell(cx, cy) == v && mask.Get(cx, cy);
  };
  // Square phase: grow while the look-ahead cell beyond the corner and the
  // new column and row are usable.
  uint32_t n = 1;
  for (;;) {
    if (!usable(x + n + 1, y + n + 1)) break;
    if (n >= 32) break;
    bool ok = true;
    for (uint32_t k = 0; k <= n && ok; ++k) ok = usable(x + n, y + k) && usable(x + k, y + n);
    if (!ok) break;
    ++n;
  }
  r[0] = x;
  r[1] = y;
  r[2] = x + n;
  r[3] = y + n;
  if (n >= 32) return;
  // Extensions, stopped by the alignment test of 16-bit arithmetic.
  auto aligned = [&](uint32_t c) {
    const uint16_t twoN = static_cast<uint16_t>(2 * n);
    return static_cast<uint16_t>(static_cast<uint16_t>(c + twoN) & static_cast<uint16_t>(twoN ^ 0xFFFFu)) ==
           static_cast<uint16_t>(c);
  };
  uint32_t cx = 0;
  for (uint32_t c = x + n; c <= x + n + 31; ++c) {
    bool ok = true;
    for (uint32_t row = y; row < y + n && ok; ++row) ok = usable(c, row);
    if (!ok || aligned(c)) break;
    ++cx;
    if (cx + n > 32) break;
  }
  uint32_t cy = 0;
  for (uint32_t row = y + n; row <= y + n + 31; ++row) {
    bool ok = true;
    for (uint32_t c = x; c < x + n && ok; ++c) ok = usable(c, row);
    if (!ok || aligned(row)) break;
    ++cy;
    if (cy + n > 32) break;
  }
  if (cx == 0 && cy == 0) return;
  if (cx > cy || (cx == cy && m_width >= m_height)) {
    r[2] = x + n + cx;
  } else {
    r[3] = y + n + cy;
  }
}

void CPathRectWorld::BuildRect(uint32_t x, uint32_t y, CPathBitMask& mask) {
  const uint8_t v = m_grid.GetCell(x, y);
  uint32_t r[4];
  GrowRect(x, y, v, mask, r);
  mask.SetRect(r[0], r[1], r[2], r[3], false);
  if (v == CPathClearanceGrid::kBlocked) return;
  auto rect = std::make_unique<CPathRect>(m_nextSerial++, static_cast<uint16_t>(r[0]), static_cast<uint16_t>(r[1]),
                                          static_cast<uint16_t>(r[2]), static_cast<uint16_t>(r[3]), v);
  CPathRect* raw = rect.get();
  raw->m_worldIndex = static_cast<uint32_t>(m_rects.size());
  m_rects.push_back(std::move(rect));
  m_sectors.AddPending(raw);
  m_tree.Insert(raw);
  // Itself and every rect sharing an edge or a corner with it.
  std::vector<CPathRect*> touching;
  m_tree.QueryRect(r[0] > 0 ? r[0] - 1 : 0, r[1] > 0 ? r[1] - 1 : 0, r[2] + 1, r[3] + 1, touching);
  for (CPathRect* n : touching) {
    if (n == raw) continue;
    raw->AddNeighbour(n);
    n->AddNeighbour(raw);
  }
}

void CPathRectWorld::DestroyRect(CPathRect* r) {
  m_sectors.RemovePending(r);
  const uint32_t i = r->m_worldIndex;
  std::unique_ptr<CPathRect> owned = std::move(m_rects[i]);
  if (i + 1 != m_rects.size()) {
    m_rects[i] = std::move(m_rects.back());
    m_rects[i]->m_worldIndex = i;
  }
  m_rects.pop_back();
}

// --- Queries -------------------------------------------------------------

CPathRect* CPathRectWorld::GetRect(const SPathPoint& p) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
  const float x = std::min(p.x, static_cast<float>(m_width) - 0.1f);
  const float y = std::min(p.y, static_cast<float>(m_height) - 0.1f);
  return m_tree.FindOnlyRect(PathTruncClamp(x, -1, m_width), PathTruncClamp(y, -1, m_height));
}

CPathSector* CPathRectWorld::GetSector(const SPathPoint& p) const {
  const CPathRect* r = GetRect(p);
  return r ? r->GetSector() : nullptr;
}

bool CPathRectWorld::IsFootprintWalkable(std::span<const SGeoSpan> spans, int32_t dx, int32_t dy) const {
  for (const SGeoSpan& s : spans) {
    const int64_t row = int64_t{s.row} + dy;
    for (int64_t k = 0; k < s.length; ++k) {
      if (m_grid.GetCell(int64_t{s.first} + dx + k, row) == CPathClearanceGrid::kBlocked) return false;
    }
  }
  return true;
}

// --- Footprints ----------------------------------------------------------

CGeoBox CPathRectWorld::GetCellBox(const CGeoMesh* mesh, const CGeoTransform& transform) const {
  const CGeoBox local = mesh ? mesh->GetBoundingBox() : CGeoBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
  const CGeoBox world = BoundingBoxTransform(local, transform);
  // Non-finite and far-away values are held within the footprint tree's
  // bounds, so that every later conversion to cells is defined and the same
  // box is found again for the same transform.
  auto hold = [](float v, float limit) {
    if (!(v >= -1.0f)) return -1.0f;
    return v > limit ? limit : v;
  };
  const float w = m_width;
  const float h = m_height;
  const float x0 = hold(std::floor(world.min.x * kCellsPerMetre), w);
  const float z0 = hold(std::floor(world.min.z * kCellsPerMetre), h);
  const float x1 = std::max(x0, hold(std::ceil(world.max.x * kCellsPerMetre), w));
  const float z1 = std::max(z0, hold(std::ceil(world.max.z * kCellsPerMetre), h));
  return CGeoBox(x0, 0.0f, z0, x1, 1.0f, z1);
}

void CPathRectWorld::Stamp(const CGeoTransform& transform, const CGeoMesh* mesh, const CGeoBox& clip, bool blocked) {
  if (!mesh) return;
  // The rasteriser's clipping loses its precision on coordinates far beyond
  // any map and then scans rows far outside its viewport: such placements
  // (and non-finite ones) stamp nothing.
  const CGeoBox world = BoundingBoxTransform(mesh->GetBoundingBox(), transform);
  auto sane = [](float v) { return std::fabs(v) <= 1.0e7f; };
  if (!sane(world.min.x) || !sane(world.max.x) || !sane(world.min.z) || !sane(world.max.z)) return;
  m_raster.ClearSpans();
  m_raster.SetTransform(0, MatrixFrom4x3(transform));
  m_raster.DrawMesh(*mesh);
  // Only cells of the footprint's own box: what the box does not hold would
  // escape the refresh and the rebuild around it.
  const int64_t x0 = std::max<int64_t>(PathTruncClamp(clip.min.x, -1, m_width), 0);
  const int64_t z0 = std::max<int64_t>(PathTruncClamp(clip.min.z, -1, m_height), 0);
  const int64_t x1 = std::min<int64_t>(PathTruncClamp(clip.max.x, -1, m_width), m_width);
  const int64_t z1 = std::min<int64_t>(PathTruncClamp(clip.max.z, -1, m_height), m_height);
  const uint8_t value = blocked ? CPathClearanceGrid::kBlocked : CPathClearanceGrid::kFree;
  for (const SGeoSpan& s : m_raster.GetSpans()) {
    if (s.row < z0 || s.row >= z1) continue;
    const int64_t first = std::max<int64_t>(s.first, x0);
    const int64_t end = std::min<int64_t>(int64_t{s.first} + s.length, x1);
    for (int64_t x = first; x < end; ++x) m_grid.SetCellXY(x, s.row, value);
  }
}

CGeoBox CPathRectWorld::GrowBox(const CGeoBox& box, float m) const {
  CGeoBox r = box;
  if (IsInsideGrid(box.min.x - m, box.min.z - m)) {
    r.min.x = box.min.x - m;
    r.min.z = box.min.z - m;
  } else if (IsInsideGrid(box.min.x - m, box.min.z)) {
    r.min.x = box.min.x - m;
  } else if (IsInsideGrid(box.min.x, box.min.z - m)) {
    r.min.z = box.min.z - m;
  }
  if (IsInsideGrid(box.max.x + m, box.max.z + m)) {
    r.max.x = box.max.x + m;
    r.max.z = box.max.z + m;
  } else if (IsInsideGrid(box.max.x + m, box.max.z)) {
    r.max.x = box.max.x + m;
  } else if (IsInsideGrid(box.max.x, box.max.z + m)) {
    r.max.z = box.max.z + m;
  }
  return r;
}

void CPathRectWorld::RefreshClearance(const CGeoBox& g) {
  m_grid.ResetRect({g.min.x, g.min.z}, {g.max.x, g.max.z});
  m_grid.MarkBorder({g.min.x, g.min.z}, {g.max.x, g.max.z});
}

void CPathRectWorld::RebuildRefreshed(const CGeoBox& g, bool dissolve) {
  // The refresh marks the upper row and column too: rebuild them with the
  // rest, or their rects would keep a class their cells no longer have.
  RebuildArea(g.min.x, g.min.z, g.max.x + 1.0f, g.max.z + 1.0f, dissolve);
  m_sectors.AssignPending();
}

void CPathRectWorld::QueueFootprint(uint32_t entity, const CGeoTransform& transform, const CGeoMesh* mesh) {
  m_requests.push_back({entity, transform, mesh});
}

void CPathRectWorld::UnqueueFootprint(uint32_t entity) {
  auto it = std::find_if(m_requests.begin(), m_requests.end(),
                         [&](const SPathFootprintRequest& r) { return r.entity == entity; });
  if (it != m_requests.end()) m_requests.erase(it);
}

void CPathRectWorld::FlushQueuedFootprints(bool incremental) {
  const std::vector<SPathFootprintRequest> requests = std::move(m_requests);
  m_requests.clear();
  for (const SPathFootprintRequest& r : requests) AddFootprint(r.entity, r.transform, r.mesh, nullptr, incremental);
  if (!incremental) BuildAll();
  m_sectors.RebuildAll();
}

void CPathRectWorld::AddFootprint(uint32_t entity, const CGeoTransform& transform, const CGeoMesh* mesh,
                                  const CGeoMesh* placementMesh, bool incremental) {
  if (!mesh) return;
  auto f = std::make_unique<SPathFootprint>();
  f->mesh = mesh;
  f->entity = entity;
  f->box = GetCellBox(mesh, transform);
  f->transform = transform;
  Stamp(transform, mesh, f->box, true);
  const CGeoBox grown = GrowBox(f->box, kMargin);
  m_footprints.Insert(std::move(f));
  RefreshClearance(grown);
  // New blocking may cut a sector in two; a placement mesh says it does not.
  if (incremental) RebuildRefreshed(grown, placementMesh == nullptr);
}

void CPathRectWorld::RemoveFootprint(uint32_t entity, const CGeoTransform& transform, const CGeoMesh* mesh,
                                     bool incremental) {
  CGeoBox box = GetCellBox(mesh, transform);
  std::vector<SPathFootprint*> found;
  m_footprints.QueryBox(box, found);
  auto widen = [&](const CGeoBox& b) {
    box.min.x = std::min(box.min.x, b.min.x);
    box.min.z = std::min(box.min.z, b.min.z);
    box.max.x = std::max(box.max.x, b.max.x);
    box.max.z = std::max(box.max.z, b.max.z);
  };
  for (SPathFootprint* f : found) {
    // The freed cells are refreshed too, even when the record's box differs
    // from the one of the transform given.
    widen(f->box);
    if (f->entity != entity) continue;
    Stamp(f->transform, f->mesh, f->box, false);
    std::unique_ptr<SPathFootprint> owned = m_footprints.Remove(f);
    InitFromInput(owned->box.min.x, owned->box.min.z, owned->box.max.x, owned->box.max.z);
  }
  // Every other footprint over the freed cells is stamped again, also one
  // that the box of the given transform does not reach.
  StampFootprints(box);
  const CGeoBox grown = GrowBox(box, kMargin);
  RefreshClearance(grown);
  if (incremental) RebuildRefreshed(grown, false);
}

void CPathRectWorld::StampFootprints(const CGeoBox& box) {
  std::vector<SPathFootprint*> found;
  m_footprints.QueryBox(box, found);
  for (SPathFootprint* f : found) Stamp(f->transform, f->mesh, f->box, true);
}

void CPathRectWorld::OnWorldAreaChanged(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool rebuild) {
  // The whole map cells: the upper cell of each is part of the area.
  const CGeoBox box(static_cast<float>(2 * int64_t{x0}), 0.0f, static_cast<float>(2 * int64_t{y0}),
                    static_cast<float>(2 * int64_t{x1} + 1), 1.0f, static_cast<float>(2 * int64_t{y1} + 1));
  InitFromInput(box.min.x, box.min.z, box.max.x, box.max.z);
  // Footprints in the area stay stamped whichever way the map changed.
  StampFootprints(box);
  const CGeoBox grown = GrowBox(box, kMargin);
  RefreshClearance(grown);
  if (rebuild) RebuildRefreshed(grown, true);
}

void CPathRectWorld::OnWorldAreaBlocked(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool rebuild) {
  OnWorldAreaChanged(x0, y0, x1, y1, rebuild);
}

void CPathRectWorld::OnWorldAreaFreed(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool rebuild) {
  OnWorldAreaChanged(x0, y0, x1, y1, rebuild);
}

// --- Rebuilding an area --------------------------------------------------

void CPathRectWorld::RebuildArea(float x0, float y0, float x1, float y1, bool dissolveSectors) {
  auto lower = [](float v, uint16_t limit) {
    return std::clamp<int64_t>(PathTruncClamp(std::floor(v), -1, limit), 0, limit);
  };
  auto upper = [](float v, uint16_t limit) {
    return std::clamp<int64_t>(PathTruncClamp(std::ceil(v), -1, limit), 0, limit);
  };
  int64_t qx0 = lower(x0, m_width);
  int64_t qy0 = lower(y0, m_height);
  int64_t qx1 = upper(x1, m_width);
  int64_t qy1 = upper(y1, m_height);
  if (qx0 >= qx1 || qy0 >= qy1) return;
  m_mask.SetRect(static_cast<uint32_t>(qx0), static_cast<uint32_t>(qy0), static_cast<uint32_t>(qx1),
                 static_cast<uint32_t>(qy1), true);
  std::vector<CPathRect*> old;
  m_tree.QueryRect(qx0, qy0, qx1, qy1, old);
  std::vector<CPathSector*> touched;
  for (CPathRect* r : old) {
    qx0 = std::min<int64_t>(qx0, r->x0);
    qy0 = std::min<int64_t>(qy0, r->y0);
    qx1 = std::max<int64_t>(qx1, r->x1);
    qy1 = std::max<int64_t>(qy1, r->y1);
    m_mask.SetRect(r->x0, r->y0, r->x1, r->y1, true);
    m_tree.Remove(r);
    CPathSector* s = r->GetSector();
    if (s && std::find(touched.begin(), touched.end(), s) == touched.end()) touched.push_back(s);
    DestroyRect(r);
  }
  if (dissolveSectors) {
    // New blocking may have cut these sectors: flood their rects again.
    m_sectors.PendSectorRects(touched);
    m_sectors.DeleteSectors(touched);
  } else {
    // A sector all of whose rects were rebuilt is empty; its cells get a
    // new one from the flood.
    for (CPathSector* s : touched) {
      if (s->GetSize() == 0) m_sectors.RemoveSector(s);
    }
  }
  for (int64_t y = qy0; y < qy1; ++y) {
    for (int64_t x = qx0; x < qx1; ++x) {
      if (m_mask.Get(static_cast<uint32_t>(x), static_cast<uint32_t>(y)))
        BuildRect(static_cast<uint32_t>(x), static_cast<uint32_t>(y), m_mask);
    }
  }
}
