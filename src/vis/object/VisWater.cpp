/*
 * Builds and draws a flat water surface over the connected water cells around an entity's point.
 * The constructor floods the cells, turns them into block meshes and a common box, hands level and
 * parameter names to the material, and then enters two scene indexes with that box. Render culls
 * block by block and submits the visible ones with the shared material. In editor mode the
 * vertices stay in memory, and each drawn frame recomputes the ground depth of one block. Cell
 * coordinates, not metres, are the common unit of flood, vertices and water map lookups.
 */
#include "vis/object/VisWater.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "dsp/DspVertices.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/drw/DrwRenderScene.h"
#include "geo/GeoCamera.h"
#include "geo/TrnHeightField.h"
#include "gd/GdMain.h"
#include "gd/world/GdBitGrid.h"
#include "gd/world/GdWater.h"
#include "gd/world/GdWorld.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisWaterMap.h"
#include "vis/base/VisWorld.h"
#include "vis/scene/VisScene.h"

namespace {

constexpr float kWaterCell = CGdWorld::kCellMetres;
constexpr float kWaterCellInverse = CGdWorld::kSamplesPerMetre;

using TWaterMesh = CDspTemplateMesh<SVisWaterVertex>;

// Copies without a size check, so the vertex buffer must already hold at least as many entries as
// the vector; BuildGeometry creates it from the vector's own size just before calling.
void UploadWaterBlock(TWaterMesh& mesh, const std::vector<SVisWaterVertex>& vertices) {
  SVisWaterVertex* out = nullptr;
  if (vertices.empty() || !mesh.Vertices() || !mesh.Vertices()->LockAll(out) || !out) return;
  std::copy(vertices.begin(), vertices.end(), out);
  mesh.Vertices()->Unlock();
}

}  // namespace

CVisWater::CVisWater(IDrwRenderScene* scene, CGdWorld* world, CGdWater* water, bool editor)
    : CVisNode(scene, water), m_world(world), m_water(water), m_editorMode(editor ? 1 : 0) {
  water->AddListener(static_cast<CGdEntityPositionedListener*>(this), kListenerTag);
  // Runs before m_level is set, which is why BuildGeometry asks the entity for its level. It must
  // also precede the index entries below, since it computes m_box.
  BuildGeometry();
  const SGdWaterDescription& d = water->GetDescription();
  m_level = d.WaterLevel;
  // The slot numbers matter: GetWaveSetName returns slot 1, and the loop below passes each name to
  // the material under the same number.
  m_names[0] = d.ColorParameterSet;
  m_names[1] = d.WaveParameterSet;
  m_names[2] = d.LavaParameterSet;
  // Vertices carry cell numbers only, so the material gets the cell size for both axes and the
  // surface height here.
  m_material.grid[0] = m_material.grid[1] = kWaterCell;
  m_material.grid[2] = m_level;
  for (uint32_t k = 0; k < 3; ++k) m_material.SetSetName(k, m_names[k]);
  m_material.OnWaterParametersChanged();
  m_material.SetWaterKind(static_cast<int32_t>(d.Kind));
  // Neither fog-hidden nor a shadow receiver: the surface takes the
  // terrain's shadow through its material.
  RemoveFlags(kDrwNodeFogHidden | kDrwNodeFogMayHide | kDrwNodeShadowMap | kDrwNodeSizeCulled);
  AddFlags(kDrwNodeDrawable | kDrwNodeDrawableClass);
  // Not in the shadow map's or the reflection's lists: the surface neither
  // casts nor mirrors itself.
  SetPassMask(GetPassMask() & ~kHiddenPasses);
  SetLocalTransform(CGeoTransform());
  // Both entries are made together under one flag, and the destructor removes both under the same
  // flag.
  if (scene) {
    scene->AddIndexItem(this, 0, m_box);
    scene->AddIndexItem(this, kDrwIndexWater, m_box);
    m_inTree = 1;
  }
}

CVisWater::~CVisWater() {
  DetachListener();
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) {
      scene->RemoveIndexItem(this, 0);
      scene->RemoveIndexItem(this, kDrwIndexWater);
    }
}

void CVisWater::AttachListener() {
  if (m_water) m_water->AddListener(static_cast<CGdEntityPositionedListener*>(this), kListenerTag);
}

void CVisWater::DetachListener() {
  if (m_water) m_water->RemoveListener(static_cast<CGdEntityPositionedListener*>(this));
}

void CVisWater::OnVisPositionChanged(CGdEntityPositioned*, const CGeoVector3&) {
  // The surface lies in world coordinates: the entity's point only seeds it.
}

void CVisWater::OnEntityPositionedDestroyed(CGdEntityPositioned* entity) {
  // Detaching has to come before m_water is cleared, because DetachListener does nothing once the
  // pointer is null. The destructor's own call then has no effect.
  DetachListener();
  m_water = nullptr;
  CVisManager* manager = VisServicesOf(GetContext());
  if (manager && manager->GetVisual(entity->GetRef()) == this) manager->UnregisterVisual(entity->GetRef());
  delete this;
}

// The node has a default transform and its mesh is laid out in world cells, so the same world box
// serves as drawn and as reference bounds.
void CVisWater::UpdateBoundingBox() {
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsDrawn, m_box);
  Bounds().SetBox(kDrwBoundsReference, m_box);
}

void CVisWater::BuildGeometry() {
  m_blocks.clear();
  m_hasGeometry = 0;
  if (!m_world || !m_water) return;
  const uint32_t width = m_world->GetWorldSizeX(), height = m_world->GetWorldSizeY();
  const CGeoVector3& p = m_water->GetTransform().translation;
  // Floor rather than truncation: a point just below zero gives cell -1, which the flood rejects,
  // instead of slipping into cell 0.
  const auto seedX = static_cast<int64_t>(std::floor(p.x * kWaterCellInverse));
  const auto seedZ = static_cast<int64_t>(std::floor(p.z * kWaterCellInverse));
  // 1: flood from the seed over cells flagged as water.
  CGdBitGrid flooded(width, height);
  std::deque<std::pair<int64_t, int64_t>> queue{{seedX, seedZ}};
  uint64_t floodedCount = 0;
  while (!queue.empty()) {
    const auto [x, z] = queue.front();
    queue.pop_front();
    // The range test must come first, since the casts to unsigned below would turn -1 into a huge
    // cell number. A cell may be queued by several neighbours; the flooded test drops the repeats
    // and so ends the loop.
    if (x < 0 || z < 0 || x >= int64_t(width) || z >= int64_t(height)) continue;
    if (flooded.Get(uint32_t(x), uint32_t(z))) continue;
    if (!m_world->TestCellBits(int32_t(x), int32_t(z), kGdWorldFlagWater)) continue;
    flooded.Set(uint32_t(x), uint32_t(z), true);
    ++floodedCount;
    // Only the four side neighbours are queued, so water cells that touch at a corner alone are
    // not joined.
    queue.emplace_back(x - 1, z);
    queue.emplace_back(x + 1, z);
    queue.emplace_back(x, z - 1);
    queue.emplace_back(x, z + 1);
  }
  // A seed outside the grid or on a dry cell leaves no blocks and no geometry, and Render then
  // returns at once.
  if (floodedCount == 0) return;
  auto isFlooded = [&](int64_t x, int64_t z) {
    return x >= 0 && z >= 0 && x < int64_t(width) && z < int64_t(height) && flooded.Get(uint32_t(x), uint32_t(z));
  };
  // 2: vertex points. A modern water takes the corners of its cells; a
  // legacy one a ring of one cell around them.
  const bool modern = !m_water->IsLegacy();
  // For a single flooded cell (5, 5) a modern water gets the four points (5, 5) to (6, 6), a
  // legacy one the nine points (4, 4) to (6, 6). Triangles are still made for flooded cells only,
  // so the additional legacy points widen the box but not the drawn surface.
  auto isVertex = [&](int64_t x, int64_t z) {
    if (modern)
      return x >= 1 && z >= 1 &&
             (isFlooded(x - 1, z - 1) || isFlooded(x, z - 1) || isFlooded(x - 1, z) || isFlooded(x, z));
    for (int64_t dz = -1; dz <= 1; ++dz)
      for (int64_t dx = -1; dx <= 1; ++dx)
        if (isFlooded(x + dx, z + dz)) return true;
    return false;
  };
  const CTrnHeightField& heights = m_world->GetHeightField();
  // 3-6: blocks of 16 x 16 cells covering the whole grid.
  const uint32_t blocksX = BlockCount(width), blocksZ = BlockCount(height);
  bool first = true;
  for (uint32_t bz = 0; bz < blocksZ; ++bz)
    for (uint32_t bx = 0; bx < blocksX; ++bx) {
      SBlock block;
      block.x = bx * kBlockCells;
      block.z = bz * kBlockCells;
      // The last block of a row may be narrower: a grid 40 cells wide has three blocks, and the
      // third starts at 32 and is 8 wide.
      block.width = std::min(kBlockCells, width - block.x);
      block.height = std::min(kBlockCells, height - block.z);
      bool any = false;
      for (uint32_t z = 0; z < block.height && !any; ++z)
        for (uint32_t x = 0; x < block.width && !any; ++x) any = flooded.Get(block.x + x, block.z + z);
      if (!any) continue;
      // Maps each corner of the block to its place in block.vertices, with -1 for none. A full
      // block has 17 x 17 = 289 corners, well within 16-bit indices.
      int32_t map[kBlockCells + 1][kBlockCells + 1];
      for (auto& row : map) std::fill(std::begin(row), std::end(row), -1);
      bool boxSet = false;
      CGeoBox box;
      // The bounds are inclusive because n cells have n + 1 corners. Neighbouring blocks therefore
      // each store their own copy of the points on a shared edge.
      for (uint32_t z = 0; z <= block.height; ++z)
        for (uint32_t x = 0; x <= block.width; ++x) {
          const uint32_t gx = block.x + x, gz = block.z + z;
          if (!isVertex(gx, gz)) continue;
          map[z][x] = int32_t(block.vertices.size());
          SVisWaterVertex v;
          v.x = static_cast<int16_t>(gx);
          v.z = static_cast<int16_t>(gz);
          // Ground height minus water level, so it is negative under water: ground at 12 below a
          // level of 15 gives -3. RefreshBlock must keep this sign.
          v.depth = heights.GetSample(gx, gz) - m_water->GetWaterLevel();
          block.vertices.push_back(v);
          const CGeoVector3 point(kWaterCell * float(gx), m_water->GetWaterLevel(), kWaterCell * float(gz));
          if (boxSet) {
            BoundingBoxAddPoint(box, point);
          } else {
            box = CGeoBox(point, point);
            boxSet = true;
          }
        }
      std::vector<uint16_t> indices;
      for (uint32_t z = 0; z < block.height; ++z)
        for (uint32_t x = 0; x < block.width; ++x) {
          if (!flooded.Get(block.x + x, block.z + z)) continue;
          const int32_t c00 = map[z][x], c10 = map[z][x + 1], c01 = map[z + 1][x], c11 = map[z + 1][x + 1];
          // A corner without a vertex (the grid's first row or column of a
          // modern water) leaves its cell out.
          if (c00 < 0 || c10 < 0 || c01 < 0 || c11 < 0) continue;
          const auto i00 = uint16_t(c00), i10 = uint16_t(c10), i01 = uint16_t(c01), i11 = uint16_t(c11);
          // The diagonal alternates like a chessboard: cell (3, 4) has the odd sum 7 and is cut
          // from i01 to i10, its neighbours from i00 to i11. All four triangles wind the same way,
          // which an edit here has to preserve.
          if (((block.x + x + block.z + z) & 1) != 0)
            indices.insert(indices.end(), {i00, i01, i10, i01, i11, i10});
          else
            indices.insert(indices.end(), {i00, i01, i11, i00, i11, i10});
        }
      block.mesh = std::make_unique<TWaterMesh>();
      if (boxSet) {
        // All points lie at the water level, so the box would have no height; a level of 15
        // becomes 14.9 to 15.1.
        box.min.y -= 0.1f;
        box.max.y += 0.1f;
        block.box = box;
      }
      if (!block.vertices.empty() && !indices.empty()) {
        block.mesh->Vertices() =
            std::make_unique<CDspTemplateVertices<SVisWaterVertex>>(uint32_t(block.vertices.size()), 0);
        UploadWaterBlock(*block.mesh, block.vertices);
        block.mesh->Indices() = std::make_unique<CDspIndices>();
        block.mesh->Indices()->Create(uint32_t(indices.size()), false, 0);
        uint16_t* out = nullptr;
        if (block.mesh->Indices()->LockAll(out) && out) {
          std::copy(indices.begin(), indices.end(), out);
          block.mesh->Indices()->Unlock();
        }
        block.mesh->vertexCount = uint32_t(block.vertices.size());
        block.mesh->indexCount = uint32_t(indices.size());
        // The count is stored before the vertices are dropped below, and the indices are moved
        // only after their size has been used.
        block.vertexCount = uint32_t(block.vertices.size());
        block.indices = std::move(indices);
        if (!m_editorMode) block.vertices = {};
        // m_box starts as a unit cube at the origin, so the first block replaces it; extending it
        // would pull the origin into the bounds.
        if (first) {
          m_box = block.box;
          first = false;
        } else {
          BoundingBoxAddPoint(m_box, block.box.min);
          BoundingBoxAddPoint(m_box, block.box.max);
        }
        m_hasGeometry = 1;
      } else {
        // Reached when no flooded cell of the block has all four corners. The block is still
        // listed, with empty buffers.
        block.mesh->Vertices() = std::make_unique<CDspTemplateVertices<SVisWaterVertex>>(0, 0);
        block.mesh->Indices() = std::make_unique<CDspIndices>();
        block.mesh->Indices()->Create(0, false, 0);
      }
      m_blocks.push_back(std::move(block));
    }
}

void CVisWater::Render(CDrwRenderList& list, float farDepth) {
  if (!m_hasGeometry || !m_visible || !list.GetView()) return;
  // A copy, so scaling the depth for the block culling leaves the view's own camera alone.
  CGeoCamera camera = list.GetView()->GetCamera();
  camera.ScaleDepth(kDrawDistance);
  const CGeoVector3 eye = camera.GetEye();
  // The plane y - level = 0 as four coefficients: at a level of 15 a point at height 15 gives 0.
  const float plane[4] = {0.0f, 1.0f, 0.0f, -m_level};
  for (SBlock& block : m_blocks) {
    if (!(block.box.max.x - block.box.min.x > 0.0f) || !block.mesh || block.mesh->indexCount == 0) continue;
    if (!camera.IsBoxVisible(block.box)) continue;
    // Every visible block offers the same plane with its own distance from the eye to the box
    // centre.
    list.OfferReflectionPlane((block.box.GetCenter() - eye).Length(), plane);
    list.AddMesh(this, block.mesh.get(), &m_material, nullptr, farDepth, nullptr);
  }
  // One block per drawn frame spreads the cost: with five blocks each is refreshed every fifth
  // time. The empty test also protects the modulo from a zero divisor.
  if (m_editorMode && !m_blocks.empty()) {
    RefreshBlock(m_blocks[m_nextBlock % m_blocks.size()]);
    m_nextBlock = uint32_t((m_nextBlock + 1) % m_blocks.size());
  }
}

void CVisWater::RefreshBlock(SBlock& block) {
  if (!m_world || block.vertices.empty() || !block.mesh) return;
  const CTrnHeightField& heights = m_world->GetHeightField();
  // Cell numbers are stored as signed 16-bit values; the cast back to unsigned restores those
  // above 32767. Only the depth changes here, while points, indices and box stay as built.
  for (SVisWaterVertex& v : block.vertices) v.depth = heights.GetSample(uint16_t(v.x), uint16_t(v.z)) - m_level;
  UploadWaterBlock(*block.mesh, block.vertices);
}

bool CVisWater::CoversBox(const CGeoBox& box) const {
  // The null test on m_water matters for the comparison below: a cell without water could
  // otherwise match a cleared pointer.
  if (!m_world || !m_water) return false;
  // Only the centre counts: a box from x = 2 to x = 6 is judged by the cell under x = 4, even if
  // its edges reach over other water.
  const float x = (box.min.x + box.max.x) * 0.5f, z = (box.min.z + box.max.z) * 0.5f;
  const CGdWater* water = VisGetWaterAt(m_world->GetWaterMap(), static_cast<int64_t>(std::floor(x * kWaterCellInverse)),
                                        static_cast<int64_t>(std::floor(z * kWaterCellInverse)));
  return water == m_water;
}

CDrwNode* VisCreateWaterTwin(IVisWorld& world, CGdEntity& entity) {
  auto* water = dynamic_cast<CGdWater*>(&entity);
  CGdMain* main = world.GetGdMain();
  CGdWorld* gdWorld = main ? main->GetWorld() : nullptr;
  if (!water || !gdWorld) return nullptr;
  // Created outside editor mode, so a block's vertices are dropped after upload and its depths are
  // not refreshed.
  auto* visual = new CVisWater(world.GetScene(), gdWorld, water, false);
  visual->SetDetail(world.GetWaterDetail());
  return visual;
}
