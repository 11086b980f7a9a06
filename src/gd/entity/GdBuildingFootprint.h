#pragma once
// The ground a building covers: the 0.7 m path cells under the collision
// shape of its model at a position and yaw, as row spans relative to an
// origin cell, grown by one and two cells for the margins, with the box and
// the entities in the way. The mesh is drawn at a fixed place of the world,
// so the spans depend only on the mesh and the yaw: moving the footprint
// changes only its origin (the position snapped by truncation of
// (coordinate - 35) / 0.7). The placement test, the build tool and the
// computer players share it.

#include <array>
#include <cstdint>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "geo/GeoRasterizer.h"

class CGdEntityPositioned;
class CGdSpatialQuery;
class CGeoMesh;

using GdSpanList = std::vector<SGeoSpan>;

class CGdBuildingFootprint : public CGeoRasterizer {
 public:
  // Where the mesh is drawn.
  static constexpr float kDrawAt = 35.0f;
  static constexpr float kCellsPerMetre = 1.4285715f;
  static constexpr float kCellMetres = 0.7f;
  static constexpr float kTop = 655.35f;
  // Figures, map objects and deposits; for computer players also no-build areas.
  static constexpr uint32_t kObstacleFilter = 0x2a;
  static constexpr uint32_t kComputerObstacleFilter = 0x20002a;

  // Over the running game's world.
  explicit CGdBuildingFootprint(uint32_t isComputer);

  // Everything must be made again.
  void SetMesh(const CGeoMesh* mesh);
  // A new yaw invalidates the spans, any call the obstacles.
  void SetTransform(const CGeoVector3& position, float yaw);
  int32_t GetOriginColumn() const { return m_originColumn; }
  int32_t GetOriginRow() const { return m_originRow; }

  const GdSpanList& GetFootprint();
  const GdSpanList& GetFootprintMargin1();
  const GdSpanList& GetFootprintMargin2();
  // The box of the margin-1 cells (up to 655.35 m) and the category filter
  // of the obstacles; false when the footprint is empty.
  bool GetBounds(CGeoBox& box, uint32_t& filter);
  // The entities of the query (rewound first) that stand on the margin-1
  // cells: figures, map objects and deposits, and no-build areas whose
  // circle touches one.
  const std::vector<CGdEntityPositioned*>& CollectObstacles(CGdSpatialQuery& query);
  // For a search that moves this footprint over many sites against one
  // query: the query's entities and their boxes are read once here, and
  // CollectObstacles with this query reads them in place of the query
  // (same entities, same order). The query must not be run again while
  // this footprint is tested against it.
  void KeepCandidates(CGdSpatialQuery& query);
  // Levels the terrain under the exact or margin-1 footprint to the average
  // height of its vertices; vertices off the field are left out.
  void FlattenTerrain(bool exact);

  // Each span grown by n cells on every side; rows ascending, the spans of
  // a row in the order entered.
  static GdSpanList GrowSpans(const GdSpanList& spans, int32_t n);

 private:
  struct SCandidate {
    CGdEntityPositioned* entity;
    CGeoBox box;
  };

  // The cell box of a span at the origin.
  CGeoBox CellBox(const SGeoSpan& span) const;
  // Adds `e` (its world box `box`) when it stands on the margin-1 cells.
  void AddIfObstacle(CGdEntityPositioned* e, const CGeoBox& box, const CGeoBox& bounds, const GdSpanList& spans);

  uint32_t m_isComputer;
  int32_t m_originColumn = 0;
  int32_t m_originRow = 0;
  float m_yaw;
  std::array<bool, 4> m_valid{};
  CGeoTransform m_transform;
  const CGeoMesh* m_mesh = nullptr;
  GdSpanList m_footprint;
  GdSpanList m_margin1;
  GdSpanList m_margin2;
  std::vector<CGdEntityPositioned*> m_obstacles;
  const CGdSpatialQuery* m_candidatesOf = nullptr;
  std::vector<SCandidate> m_candidates;
};
