/*
 * Keeps a square window of grass sectors around the camera and hands the visible blades to the
 * render list in merged draws. RebuildTemplate writes what belongs to a blade slot, Build places
 * and colours blades over it, and Render copies the sectors in view into batches. Update shifts
 * the window and builds the sectors whose ground changed. After a template change RebuildTemplates
 * must come before RebuildAll, because it drops the placed blades. Tints come from a generator
 * shared between nodes and so depend on build order; blade positions do not.
 */
#include "pln/PlnGrass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/DspBaseMain.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwRenderList.h"
#include "geo/GeoCamera.h"
#include "geo/TrnHeightField.h"
#include "pln/PlnGrassMaterial.h"

namespace {

// Rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The clamp comes first because converting a
// float outside the byte's range is undefined.
uint8_t GrassUnitToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Swaps red and blue, since the vertex colours are stored blue first.
void GrassPackColor(uint8_t (&out)[4], const float (&rgb)[3], float alpha) {
  out[0] = GrassUnitToByte(rgb[2]);
  out[1] = GrassUnitToByte(rgb[1]);
  out[2] = GrassUnitToByte(rgb[0]);
  out[3] = GrassUnitToByte(alpha);
}

// Height-field vertex index of a signed cell; the field wraps by masking, so
// the two's-complement value is the right one.
uint32_t GrassCell(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace

// The line is (fadeNear - distance) / range. With 40 and 60 the range is 20, so distance 20 gives
// 1, 30 gives 0.5 and 40 gives 0. An empty or reversed range becomes a hard step at fadeNear,
// which avoids the division by zero.
float SPlnGrassParameters::FadeAt(float distance) const {
  const float range = fadeFar - fadeNear;
  if (range <= 0.0f) return distance < fadeNear ? 1.0f : 0.0f;
  return std::clamp(distance * (-1.0f / range) + fadeNear / range, 0.0f, 1.0f);
}

// Without mask words nothing may grow, and cells outside the mask are refused. The sign tests must
// precede the unsigned casts. For width 40 a row takes 2 words, so cell (37, 3) is bit 5 of word 3
// * 2 + 1 = 7.
bool SPlnGrassMask::Allows(int32_t x, int32_t z) const {
  if (!words || x < 0 || z < 0 || static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(z) >= height) return false;
  const size_t perRow = (static_cast<size_t>(width) + 31) / 32;
  return (words[static_cast<size_t>(z) * perRow + static_cast<uint32_t>(x) / 32] >> (x & 31) & 1u) != 0;
}

void CPlnGrassShared::RandomColor(float saturation, float (&out)[3]) {
  const float a = colorRandom.NextFloat();
  const float b = colorRandom.NextFloat();
  const float c = colorRandom.NextFloat();
  const float m = (a + b + c) * 0.333333f;
  const float pull = 1.0f - saturation;
  out[0] = a + (m - a) * pull;
  out[1] = b + (m - b) * pull;
  out[2] = c + (m - c) * pull;
}

// Restarts the generator from the sector's own seed, so the same parameters give the same blades
// each time. Positions and colours keep their defaults until Build writes them.
void CPlnGrassSector::RebuildTemplate(const SPlnGrassParameters& params) {
  m_mesh.vertices.Clear();
  m_mesh.indices.Clear();
  CFastRandom random(m_seed, CFastRandom::kMultiplier);
  // 16-bit indices address at most 16384 blades of four corners.
  m_templateCount = std::min<uint32_t>(params.bladeCount, 0x4000);
  // Corners 0 and 1 have v = 0 and are the ones Build colours as the top; 2 and 3 are the foot.
  static constexpr int kU[4] = {1, 0, 0, 1};  // for even blades; odd ones mirror
  static constexpr int kV[4] = {0, 0, 1, 1};
  for (uint32_t k = 0; k < m_templateCount; ++k) {
    const int p = static_cast<int>(k & 1);
    // One random byte and size per blade, so its corners sway and grow
    // together and the card stays flat.
    const uint8_t randomByte = static_cast<uint8_t>(random.NextInt(0, 255));
    const float r = random.NextSignedFloat();
    // A random value of 0 gives 0.5 * 255.5 = 127.75, stored as 127; sizeSpread scales the
    // deviation from that middle.
    const uint8_t size = static_cast<uint8_t>(std::clamp((r * params.sizeSpread + 0.5f) * 255.5f, 0.0f, 255.0f));
    for (int i = 0; i < 4; ++i) {
      SGrassVertex v;
      v.bytes[0] = randomByte;
      v.bytes[1] = size;
      // Build gives all four corners one position, so this index is what tells them apart.
      // Mirroring changes only the texture coordinate, not the index.
      v.bytes[2] = static_cast<uint8_t>(i);
      v.bytes[3] = 255;
      const int u = p ? 1 - kU[i] : kU[i];
      v.uv[0] = static_cast<int16_t>(u * 32767);
      v.uv[1] = static_cast<int16_t>(kV[i] * 32767);
      m_mesh.vertices.Add(v);
    }
    // The last possible blade, 16383, starts at 65532 and ends at 65535, the largest 16-bit index.
    const uint16_t base = static_cast<uint16_t>(4 * k);
    for (uint16_t o : {0, 1, 2, 0, 2, 3}) m_mesh.indices.Add(static_cast<uint16_t>(base + o));
  }
  m_bladeCount = 0;
  m_data.primitiveCount = 0;
  // The placed blades went with the template: the next build places again.
  m_column = m_row = kUnset;
}

// Returns true even when the sector ends up empty, outside the grid or at zero density. The
// position is recorded before those exits, so an empty sector is not tried again until it moves or
// is forced.
bool CPlnGrassSector::Build(const SPlnGrassGrid& grid, const SPlnGrassParameters& params, CPlnGrassShared& shared,
                            int32_t a, int32_t b, bool force) {
  if (!force && a == m_column && b == m_row) return false;
  m_column = a;
  m_row = b;
  m_bladeCount = 0;
  m_data.primitiveCount = 0;
  if (a < 0 || b < 0 || a >= grid.sectorColumns || b >= grid.sectorRows || !grid.heights) return true;

  float d = 0.0f;
  if (grid.density.bytes && grid.density.width > 0 && grid.density.height > 0) {
    // Reads one density pixel per sector. With 2 pixels per sector, column 5 reads pixel 10; the
    // minimum keeps the last columns inside the map. A byte of 50 gives density 0.5.
    const uint32_t px = std::min<uint32_t>(static_cast<uint32_t>(static_cast<float>(a) * grid.densityPerSectorX),
                                           grid.density.width - 1);
    const uint32_t pz = std::min<uint32_t>(static_cast<uint32_t>(static_cast<float>(b) * grid.densityPerSectorZ),
                                           grid.density.height - 1);
    d = std::min(static_cast<float>(grid.density.bytes[static_cast<size_t>(pz) * grid.density.width + px]) * 0.01f,
                 1.0f);
  }
  // Truncates, so thin density can mean no grass: 40 blades at 0.02 is 0.8, which becomes 0.
  const uint32_t wanted = static_cast<uint32_t>(static_cast<float>(m_templateCount) * d);
  if (wanted == 0) return true;

  const CTrnHeightField& field = *grid.heights;
  const float w = params.bladeWidth;
  const float cx = static_cast<float>(a) * grid.sectorSize + grid.halfSector;
  const float cz = static_cast<float>(b) * grid.sectorSize + grid.halfSector;
  float lo = 0.0f;
  float hi = 0.0f;
  field.GetMinMax(GrassCell(static_cast<int32_t>(cx * grid.invCellSize - w * 0.5f)),
                  GrassCell(static_cast<int32_t>(cx * grid.invCellSize + w * 0.5f)),
                  GrassCell(static_cast<int32_t>(cz * grid.invCellSize - w * 0.5f)),
                  GrassCell(static_cast<int32_t>(cz * grid.invCellSize + w * 0.5f)), lo, hi);
  m_box = CGeoBox(cx - grid.halfSector, lo, cz - grid.halfSector, cx + grid.halfSector, lo + params.bladeHeight,
                  cz + grid.halfSector);

  // Seeding from the grid position makes a piece of ground regrow its blades in the same places,
  // whichever sector object covers it. Sector (3, 2) uses 2051; seeds are distinct while a stays
  // below 1024.
  CFastRandom random(static_cast<uint32_t>(a + 1024 * b), CFastRandom::kMultiplier);
  const float brightness = params.brightnessLow + (params.brightnessHigh - params.brightnessLow) * d;
  float grass[3] = {params.color[0], params.color[1], params.color[2]};
  if (grid.srgbWrites) {
    for (float& c : grass) c *= c;
  }
  const float topAlpha = 1.0f - params.topAlpha;
  const float footAlpha = 1.0f - params.footAlpha;
  // Writes over the template in place, touching only position and the two colours. It stays in
  // bounds because wanted never exceeds the template count.
  SGrassVertex* out = m_mesh.vertices.GetData();
  uint32_t accepted = 0;
  for (uint32_t slot = 0; slot < wanted; ++slot) {
    // Both coordinates are drawn before the mask test, so a refused slot does not shift the
    // positions of later ones.
    const float x = random.NextSignedFloat() * grid.sectorSize + cx;
    const float z = random.NextSignedFloat() * grid.sectorSize + cz;
    // Floor, not truncation: -0.3 must become cell -1, which the mask refuses, and not cell 0.
    const int32_t cellX = static_cast<int32_t>(std::floor(x * grid.invCellSize));
    const int32_t cellZ = static_cast<int32_t>(std::floor(z * grid.invCellSize));
    if (!grid.mask.Allows(cellX, cellZ)) continue;
    float foot = 0.0f;
    float unused = 0.0f;
    // The foot takes the lowest height of the cells under the blade, so that it does not hang over
    // a slope.
    field.GetMinMax(GrassCell(cellX), GrassCell(static_cast<int32_t>(x * grid.invCellSize + w)), GrassCell(cellZ),
                    GrassCell(static_cast<int32_t>(z * grid.invCellSize + w)), foot, unused);
    float ground[3] = {1.0f, 1.0f, 1.0f};
    if (grid.groundColor) grid.groundColor(x * grid.invCellSize, z * grid.invCellSize, ground);
    if (grid.srgbWrites) {
      for (float& c : ground) c *= c;
    }
    float tint[3];
    shared.RandomColor(0.5f, tint);
    float top[3];
    float footGrass[3];
    float footGround[3];
    for (int c = 0; c < 3; ++c) {
      // Only the top gets the random tint, and only the foot is scaled by the density's
      // brightness. With a share of 0.15, grass 0.7 and tint 0.4 give 0.595 + 0.06 = 0.655.
      top[c] = (1.0f - params.tintShare) * grass[c] + params.tintShare * tint[c];
      footGrass[c] = grass[c] * brightness;
      footGround[c] = ground[c] * brightness;
    }
    // Colours packed once a blade, then written to its corners.
    uint8_t topDiffuse[4], topSpecular[4], footDiffuse[4], footSpecular[4];
    // Diffuse carries the ground colour and the alpha, specular the grass colour.
    GrassPackColor(topDiffuse, ground, topAlpha);
    GrassPackColor(topSpecular, top, 1.0f);
    GrassPackColor(footDiffuse, footGround, footAlpha);
    GrassPackColor(footSpecular, footGrass, 1.0f);
    // Accepted blades are packed to the front, so the first 4 * m_bladeCount vertices are the ones
    // to draw and the rest is leftover template.
    SGrassVertex* v = out + static_cast<size_t>(accepted) * 4;
    for (int i = 0; i < 4; ++i) {
      v[i].position[0] = x;
      v[i].position[1] = foot;
      v[i].position[2] = z;
      std::memcpy(v[i].diffuse, i < 2 ? topDiffuse : footDiffuse, 4);
      std::memcpy(v[i].specular, i < 2 ? topSpecular : footSpecular, 4);
    }
    ++accepted;
  }
  m_bladeCount = accepted;
  m_data.primitiveCount = static_cast<int32_t>(2 * accepted);
  return true;
}

CPlnGrassNode::CPlnGrassNode(CPlnGrassShared& shared, const std::string& textureName,
                             const CTrnHeightField& heights, const SPlnGrassDensityMap& density,
                             const SPlnGrassMask& mask, IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link), m_shared(shared), m_material(std::make_unique<CPlnGrassMaterial>(textureName)) {
  AddFlags(kDrwNodeDrawableFlags);
  // The window covers its own ground; screen-size culling would drop it.
  RemoveFlags(kDrwNodeSizeCulled);
  m_grid.heights = &heights;
  m_grid.cellSize = heights.GetCellSizeX();
  m_grid.invCellSize = heights.GetInvCellSizeX();
  m_grid.sectorSize = 2.0f * m_grid.cellSize;
  m_grid.halfSector = m_grid.cellSize;
  // The window size is fixed here: a fadeFar of 60 gives an extent of 168, and sectors of 8 then
  // give a side of 21. A later SetParameters does not resize it.
  m_grid.windowExtent = GetParameters().fadeFar * 2.8f;
  m_grid.density = density;
  m_grid.mask = mask;
  m_side = static_cast<uint32_t>(std::ceil(m_grid.windowExtent / m_grid.sectorSize));
  m_grid.sectorColumns = static_cast<int32_t>(heights.GetExtendU() / m_grid.sectorSize) - 1;
  m_grid.sectorRows = static_cast<int32_t>(heights.GetExtendV() / m_grid.sectorSize) - 1;
  if (m_grid.sectorColumns > 0) {
    m_grid.densityPerSectorX = static_cast<float>(density.width) / static_cast<float>(m_grid.sectorColumns);
  }
  if (m_grid.sectorRows > 0) {
    m_grid.densityPerSectorZ = static_cast<float>(density.height) / static_cast<float>(m_grid.sectorRows);
  }
  m_shared.seedCounter += kNodeSeedStep;
  const size_t count = static_cast<size_t>(m_side) * m_side;
  m_sectors.reserve(count);
  m_window.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // m_sectors owns the sectors and keeps their order; m_window holds the same pointers by window
    // slot and is what Update rearranges.
    m_sectors.push_back(std::make_unique<CPlnGrassSector>(++m_shared.seedCounter));
    m_window.push_back(m_sectors.back().get());
  }
  RebuildTemplates();
}

// Touches the shared state, which must therefore outlive the node. Only the step is taken back,
// not the increments made per sector.
CPlnGrassNode::~CPlnGrassNode() { m_shared.seedCounter -= kNodeSeedStep; }

// Sectors already built keep their colours until they are built again. The source is called during
// builds, so what it captures must live that long.
void CPlnGrassNode::SetGroundColor(std::function<void(float x, float z, float (&out)[3])> source) {
  m_grid.groundColor = std::move(source);
}

void CPlnGrassNode::SetParameters(const SPlnGrassParameters& params) { m_material->Parameters() = params; }

const SPlnGrassParameters& CPlnGrassNode::GetParameters() const { return m_material->Parameters(); }

// Leaves every sector empty. Update returns early while the origin is unchanged, so RebuildAll is
// needed to bring the grass back at once.
void CPlnGrassNode::RebuildTemplates() {
  for (auto& s : m_sectors) s->RebuildTemplate(GetParameters());
}

void CPlnGrassNode::Update(const CGeoTransform& camera) {
  m_camera = camera;
  // With side 21 and sectors of 8, a camera at x = 100 is in sector 12, and the window starts at
  // column 2.
  const int32_t half = static_cast<int32_t>(m_side / 2);
  const int32_t column = static_cast<int32_t>(std::floor(camera.translation.x / m_grid.sectorSize)) - half;
  const int32_t row = static_cast<int32_t>(std::floor(camera.translation.z / m_grid.sectorSize)) - half;
  if (column == m_originColumn && row == m_originRow) return;
  const int32_t side = static_cast<int32_t>(m_side);
  const int32_t dx = column - m_originColumn;
  const int32_t dz = row - m_originRow;
  // Without an overlap no sector can be kept, so the order stays and BuildWindow builds each one
  // for its new position.
  if (m_originColumn != CPlnGrassSector::kUnset && std::abs(dx) < side && std::abs(dz) < side) {
    // Slot (c, r) of the new window keeps the sector of slot (c + dx, r + dz)
    // of the old one; the sectors that fell out take the uncovered slots.
    std::vector<CPlnGrassSector*> moved(m_window.size(), nullptr);
    std::vector<uint8_t> kept(m_window.size(), 0);
    for (int32_t r = 0; r < side; ++r) {
      for (int32_t c = 0; c < side; ++c) {
        const int32_t oc = c + dx;
        const int32_t orow = r + dz;
        if (oc < 0 || orow < 0 || oc >= side || orow >= side) continue;
        const size_t from = static_cast<size_t>(orow) * m_side + static_cast<size_t>(oc);
        moved[static_cast<size_t>(r) * m_side + static_cast<size_t>(c)] = m_window[from];
        kept[from] = 1;
      }
    }
    // As many old slots are unkept as new ones are empty, so the search cannot run past the end
    // and each sector appears once. With side 21 and dx = 1, the 21 sectors of old column 0 move
    // to column 20.
    size_t next = 0;
    for (CPlnGrassSector*& slot : moved) {
      if (slot) continue;
      while (kept[next]) ++next;
      slot = m_window[next++];
    }
    m_window.swap(moved);
  }
  m_originColumn = column;
  m_originRow = row;
  BuildWindow(false);
}

void CPlnGrassNode::RebuildAll() {
  if (m_originColumn == CPlnGrassSector::kUnset) return;
  BuildWindow(true);
}

void CPlnGrassNode::BuildWindow(bool force) {
  // A device that writes sRGB takes linear colours: the grass and ground
  // colours are squared as the blades are built.
  const CDspBaseMain* main = GetDisplayDriver();
  // A change of colour space reaches sectors as they are built; those that are skipped keep their
  // old colours.
  m_grid.srgbWrites = main && main->GetColorSpace() == kDspColorSpaceLinear;
  bool any = false;
  for (uint32_t r = 0; r < m_side; ++r) {
    for (uint32_t c = 0; c < m_side; ++c) {
      CPlnGrassSector& s = *m_window[static_cast<size_t>(r) * m_side + c];
      if (s.Build(m_grid, GetParameters(), m_shared, m_originColumn + static_cast<int32_t>(c),
                  m_originRow + static_cast<int32_t>(r), force)) {
        ++m_builds;
      }
      // An empty sector may still hold the box of its former ground, which must not enter the
      // union.
      if (s.GetBladeCount() == 0) continue;
      const CGeoBox& b = s.GetBox();
      if (!any) {
        m_unionBox = b;
        any = true;
      } else {
        m_unionBox.min = CGeoVector3(std::min(m_unionBox.min.x, b.min.x), std::min(m_unionBox.min.y, b.min.y),
                                     std::min(m_unionBox.min.z, b.min.z));
        m_unionBox.max = CGeoVector3(std::max(m_unionBox.max.x, b.max.x), std::max(m_unionBox.max.y, b.max.y),
                                     std::max(m_unionBox.max.z, b.max.z));
      }
    }
  }
  if (!any) m_unionBox = CGeoBox(m_camera.translation, m_camera.translation);
}

void CPlnGrassNode::UpdateBoundingBox() {
  const float box[6] = {m_unionBox.min.x, m_unionBox.min.y, m_unionBox.min.z,
                        m_unionBox.max.x, m_unionBox.max.y, m_unionBox.max.z};
  DrwSetBoxBounds(Bounds(), box, GetWorldTransform());
}

// Batches are reused from list to list. Holding them by pointer keeps their addresses fixed when
// the vector grows, as the render list has already been given pointers into earlier ones.
CPlnGrassNode::SBatch& CPlnGrassNode::NextBatch() {
  if (m_batchCount == m_batches.size()) m_batches.push_back(std::make_unique<SBatch>());
  SBatch& batch = *m_batches[m_batchCount++];
  batch.blades = 0;
  return batch;
}

void CPlnGrassNode::Render(CDrwRenderList& list, float farDepth) {
  CDspView* view = list.GetView();
  if (!view || list.GetPassMask() != kDspPassColor) return;
  // Cull against the grass distance, not the view's far plane.
  CGeoCamera camera = view->GetCamera();
  camera.ScaleDepth(GetParameters().fadeFar);
  // Blades carry their feet in world space, so the sectors in view append
  // into shared draws; indices follow the blade pattern of the templates.
  m_batchCount = 0;
  SBatch* batch = nullptr;
  auto close = [&] {
    if (!batch || batch->blades == 0) return;
    auto& indices = batch->mesh.indices;
    // Indices only grow, because blade k has the same six in any batch. After 25 blades, a batch
    // of 10 keeps 150 indices and its primitive count of 20 limits the draw.
    const uint32_t have = indices.GetCount() / 6;
    if (have < batch->blades) {
      indices.Resize(6 * batch->blades);
      uint16_t* out = indices.GetData();
      for (uint32_t k = have; k < batch->blades; ++k) {
        const auto base = static_cast<uint16_t>(4 * k);
        const uint16_t pattern[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) out[6 * k + static_cast<uint32_t>(i)] = static_cast<uint16_t>(base + pattern[i]);
      }
    }
    batch->mesh.needsUpdate = 1;
    batch->data.primitiveCount = static_cast<int32_t>(2 * batch->blades);
    list.AddMesh(this, &batch->mesh, m_material.get(), &batch->data, farDepth, nullptr);
  };
  for (CPlnGrassSector* s : m_window) {
    const uint32_t blades = s->GetBladeCount();
    if (blades == 0 || !camera.IsBoxVisible(s->GetBox())) continue;
    // A sector goes whole into one batch, so a batch may close before it is full.
    if (!batch || batch->blades + blades > kBatchBlades) {
      close();
      batch = &NextBatch();
    }
    auto& vertices = batch->mesh.vertices;
    const uint32_t at = 4 * batch->blades;
    // The append relies on Resize keeping the vertices already copied. For 30 blades so far, the
    // next sector starts at vertex 120.
    vertices.Resize(at + 4 * blades);
    std::memcpy(static_cast<void*>(vertices.GetData() + at), s->GetMesh().vertices.GetData(),
                sizeof(CPlnGrassSector::SGrassVertex) * 4 * blades);
    batch->blades += blades;
  }
  // The loop closes a batch only when the next one starts, so the last is submitted here.
  close();
}
