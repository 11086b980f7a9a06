/*
 * Keeps a map from grid cell to marker node in step with the world. The base view owns the map and
 * the listener registration, and its SetShown either clears the map or calls the derived BuildAll.
 * Block views then add or erase single markers as world flags change, while the height view keeps
 * its full set and only moves markers after a height edit. The scene and the world must outlive
 * the views, which hold them by reference and pointer.
 */
#include "vis/main/VisGridMarkers.h"

#include <algorithm>

#include "base/GeoTransform.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "vis/node/VisFileNode.h"
#include "vis/scene/VisScene.h"

namespace {
constexpr uint32_t kMarkerClearedFlags = kDrwNodeDrawable | kDrwNodeFogHidden;
}  // namespace

std::unique_ptr<CDrwNode> VisCreateMarker(CVisScene& scene, const std::string& file, const CGeoVector3& position) {
  CGeoTransform at;
  at.translation = position;
  auto marker = std::make_unique<CVisFileNode>(&scene, file, 0, at);
  marker->RemoveFlags(kMarkerClearedFlags);
  // A file that does not load leaves the node unplaced.
  VisMoveMarker(scene, *marker, position);
  return marker;
}

// Only the translation changes; rotation and scale stay. The index entry is moved after the
// transform is set, because it takes the node's bounds at the new place.
void VisMoveMarker(CVisScene& scene, CDrwNode& marker, const CGeoVector3& position) {
  CGeoTransform at = marker.GetLocalTransform();
  at.translation = position;
  marker.SetLocalTransform(at);
  scene.MoveIndexItem(&marker, 0, marker.GetBounds().box[kDrwBoundsDrawn]);
}

// ---- both views ----------------------------------------------------------------------

CVisGridMarkerView::CVisGridMarkerView(CVisScene& scene, CGdWorld& world, const char* name, uint32_t shown)
    : m_shown(shown), m_scene(scene), m_world(&world) {
  world.AddWorldListener(this, name);
}

CVisGridMarkerView::~CVisGridMarkerView() {
  m_markers.clear();
  m_world->RemoveWorldListener(this);
}

void CVisGridMarkerView::SetShown(uint32_t shown) {
  // Any nonzero value counts as shown, so going from 1 to 2 does not rebuild. BuildAll therefore
  // starts from an empty map.
  if ((shown != 0) == (m_shown != 0)) return;
  m_shown = shown != 0 ? 1 : 0;
  if (m_shown) {
    BuildAll();
  } else {
    m_markers.clear();
  }
}

const CDrwNode* CVisGridMarkerView::FindMarker(int32_t x, int32_t y) const {
  // Cell numbers are stored as floats, which hold whole numbers exactly up to 16777216, so the
  // exact key comparison works.
  auto it = m_markers.find({float(x), float(y)});
  return it == m_markers.end() ? nullptr : it->second.get();
}

// ---- block bits ----------------------------------------------------------------------

CVisBlockBits::CVisBlockBits(CVisScene& scene, CGdWorld& world, uint8_t mask, const std::string& markerFile,
                             const char* name)
    : CVisGridMarkerView(scene, world, name, 1), m_mask(mask), m_markerFile(markerFile) {
  // The build happens here and not in the base constructor, where BuildAll would still be pure
  // virtual. The mask and marker file must be set before it.
  BuildAll();
}

void CVisBlockBits::BuildAll() {
  const int32_t width = m_world->GetWorldSizeX(), height = m_world->GetWorldSizeY();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (m_world->GetWorldFlag(x, y) & m_mask) AddMarker(x, y);
    }
  }
}

void CVisBlockBits::AddMarker(int32_t x, int32_t y) {
  const VisCellKey key{float(x), float(y)};
  // A cell holds at most one marker, and an existing one is left in place.
  if (m_markers.count(key)) return;
  // The marker stands at the middle of its cell. Cell (3, 5) samples the height at grid point
  // (3.5, 5.5), and the same point times kCellMetres gives its world x and z.
  const float gx = float(x) + 0.5f, gy = float(y) + 0.5f;
  const CGeoVector3 position(gx * CGdWorld::kCellMetres, m_world->GetHeightField().GetHeight(gx, gy),
                             gy * CGdWorld::kCellMetres);
  m_markers.emplace(key, VisCreateMarker(m_scene, m_markerFile, position));
}

void CVisBlockBits::OnWorldFlagsChanged(CGdWorld* /*world*/, int32_t x, int32_t y, uint32_t set, uint32_t bits) {
  // Hidden views hold no markers and build them all when shown again.
  if (!(bits & m_mask) || !m_shown) return;
  auto it = m_markers.find({float(x), float(y)});
  if (it != m_markers.end()) {
    // The change decides by itself: a cleared bit removes the marker, and setting a bit that
    // already has one does nothing.
    if (!set) m_markers.erase(it);
  } else if (set) {
    AddMarker(x, y);
  }
}

CVisHandBlockBits::CVisHandBlockBits(CVisScene& scene, CGdWorld& world)
    : CVisBlockBits(scene, world, kMask, kMarkerFile, "CVisHandBlockBits::CVisHandBlockBits") {}

CVisWaterBlockBits::CVisWaterBlockBits(CVisScene& scene, CGdWorld& world)
    : CVisBlockBits(scene, world, kMask, kMarkerFile, "CVisWaterBlockBits::CVisWaterBlockBits") {}

// ---- flying-units height field ---------------------------------------------------------

CVisAviaticHeightmapView::CVisAviaticHeightmapView(CVisScene& scene, CGdWorld& world)
    : CVisGridMarkerView(scene, world, "CVisAviaticHeightmapView::CVisAviaticHeightmapView", 0) {}

void CVisAviaticHeightmapView::Place(CDrwNode& marker, int32_t x, int32_t y) const {
  // These markers stand on the cell's corner, without the half-cell shift of the block markers.
  const float wx = float(x) * CGdWorld::kCellMetres, wz = float(y) * CGdWorld::kCellMetres;
  const float h = m_world->GetAviaticHeightField().GetHeightAtWorld(CGeoVector3(wx, 0.0f, wz));
  VisMoveMarker(m_scene, marker, CGeoVector3(wx, h + kLift, wz));
}

void CVisAviaticHeightmapView::BuildAll() {
  const int32_t width = m_world->GetWorldSizeX(), height = m_world->GetWorldSizeY();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The marker starts at the origin because Place, which also serves later edits, works out
      // the real position.
      std::unique_ptr<CDrwNode> marker = VisCreateMarker(m_scene, kMarkerFile, CGeoVector3());
      Place(*marker, x, y);
      m_markers.emplace(VisCellKey{float(x), float(y)}, std::move(marker));
    }
  }
}

void CVisAviaticHeightmapView::OnRegionChanged(CGdWorld* /*world*/, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                               uint32_t typesChanged) {
  // Changes that touch types are ignored here, and a hidden view has no markers to move.
  if (typesChanged || !m_shown) return;
  const int32_t width = m_world->GetWorldSizeX(), height = m_world->GetWorldSizeY();
  // The range is widened by kReach and clamped to the grid. For x0 = 4 and x1 = 7 the columns run
  // from 0 (4 - 10, clamped) to 16 (7 - 1 + 10).
  const int32_t cx0 = std::max(x0 - kReach, 0), cy0 = std::max(y0 - kReach, 0);
  // The rectangle's right and bottom edges are exclusive.
  const int32_t cx1 = std::min(x1 - 1 + kReach, width - 1), cy1 = std::min(y1 - 1 + kReach, height - 1);
  for (int32_t y = cy0; y <= cy1; ++y) {
    for (int32_t x = cx0; x <= cx1; ++x) {
      auto it = m_markers.find({float(x), float(y)});
      if (it != m_markers.end()) Place(*it->second, x, y);
    }
  }
}
