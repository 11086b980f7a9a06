/*
 * Draws the terrain as near triangle batches and far height patches, and keeps the textures that
 * light it. The map size must be set before maps are filled or sectors prepared. Each frame,
 * preparation sorts the sectors into near and far lists, fills the near vertex buffer, picks
 * stitching and acquires far textures; the draw calls then only read those lists and may run
 * several times. Drawing takes one pass on shader model 2 and up, otherwise a merged pass or
 * separate texture, light and fog passes. The depth draw uses the same lists.
 */
#include "trn/TrnDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "base/BasePowerTables.h"
#include "base/DbgAssert.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspVertices.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplayStates.h"
#include "trn/TrnPatchIndices.h"
#include "trn/TrnShaders.h"
#include "trn/TrnShadowMap.h"
#include "trn/TrnVertices.h"

using namespace trn_shader;
using namespace trn_display;

// How one pass draws far patches: its vertex program and the entries of the
// patch origin and of the LOD texture (stage -1: none).
struct CTrnDisplay::SConstant {
  uint32_t entry;
  // Borrowed, not copied: the four floats must live until the DrawNearAndFar call returns.
  const float* value;
};

// The defaults describe a pass that needs geometry only: no LOD texture, and the patch origin
// alone in its constant.
struct CTrnDisplay::SPatchPass {
  const CDspGeneratedShader* vertex = nullptr;
  uint32_t originEntry = 0;
  bool cellAndOrigin = false;  // the single-pass form: (cell size, origin) in one constant
  const CDspGeneratedShader* pixel = nullptr;
  int32_t lodStage = -1;
  uint32_t lodScaleEntry = 0;
  int32_t lodOffsetEntry = -1;  // -1: scale and offset in one constant
};

// Creates everything that does not depend on the map's size; the normal, light, sun shadow and
// coverage maps wait for SetMapSize.
CTrnDisplay::CTrnDisplay(CDspBaseMain& main, const ITrnTextureSource* textures, CTrnData* data)
    : m_main(main), m_textures(textures), m_data(data) {
  m_shaders = std::make_unique<CTrnShaderSet>();
  m_batches.reserve(250);
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Identity stands in both matrices until SetSunShadowMatrix is called, and in the previous one
  // until its second call.
  std::copy(std::begin(kIdentity), std::end(kIdentity), sunShadowPrevious);
  std::copy(std::begin(kIdentity), std::end(kIdentity), sunShadowCurrent);
  CreateNearBuffers();
  m_grid = std::make_unique<CDspUVVertices>(kGridVertices, 0);
  float* grid = nullptr;
  if (m_grid->LockAll(grid)) {
    for (uint32_t r = 0; r < 33; ++r) {
      for (uint32_t c = 0; c < 33; ++c) {
        // Each vertex holds its cell position within a patch, so vertex 34 is (1, 1). All far
        // patches share this grid and differ only in origin, heights and indices.
        grid[(r * 33 + c) * 2] = float(c);
        grid[(r * 33 + c) * 2 + 1] = float(r);
      }
    }
    m_grid->Unlock();
  }
  m_patches = std::make_unique<CTrnPatchIndices>(kPatchLevels);
  BASE_ASSERT(m_patches->Build(kPatchCells));
  m_nearList.reserve(256);
  m_lodList.reserve(1500);
  m_lodCache = std::make_unique<CTrnLodCache>(main, *this, data);
  CreateSpotTexture();
  m_lightMesh = std::make_unique<CDspDynamicMesh>(65536, 0);
  m_lightVertices.resize(kMaxLights * 6);
  m_shadowMap = std::make_unique<CTrnShadowMap>();
  m_shadowMap->CreateResources(main);
}

CTrnDisplay::~CTrnDisplay() {
  // The explicit resets below fix the release order, which would otherwise follow the member
  // declarations backwards.
  m_lightMapView = nullptr;  // the display main owns its views
  m_coverageMaterial.reset();
  m_lightMesh.reset();
  m_spot.reset();
  m_lightMap.reset();
  m_normalMap.reset();
  m_nearVertices.reset();
  m_bakeVertices.reset();
  m_grid.reset();
  m_patches.reset();
  m_lodCache.reset();
  m_sunShadow.reset();
  m_coverage.reset();
  m_shadowMap.reset();
  m_shaders.reset();
}

void CTrnDisplay::CreateNearBuffers() {
  // Room for m_budget triangles of three vertices each; Prepare counts its free room from the same
  // 3 * m_budget, so the two must stay equal.
  m_nearVertices = std::make_unique<CTrnVertices>(3 * m_budget, false);
  m_bakeVertices = std::make_unique<CTrnVertices>(m_budget, true);
  // The write position belongs to the old bake buffer and must start again with the new one.
  m_bakePosition = 0;
}

uint8_t CTrnDisplay::SpotTexel(uint32_t i, uint32_t j, uint32_t n) {
  // Texel centres mapped to -1..1: with n = 4, texel 0 gives -0.75 and texel 3 gives 0.75.
  const float a = (float(i) + 0.5f) * 2.0f / float(n) - 1.0f;
  const float b = (float(j) + 0.5f) * 2.0f / float(n) - 1.0f;
  const float q = a * a + b * b;
  // q is the squared distance from the centre, so the falloff goes with its fourth power. At q =
  // 0.5 it is sqrt(0.75 / 8.75) = 0.293, stored as 74. Past the rim, where q > 1, the max keeps
  // the root's argument from going negative.
  return static_cast<uint8_t>(255.0f * std::sqrt(std::max(0.0f, (1.0f - q * q) / (31.0f * q * q + 1.0f))));
}

void CTrnDisplay::CreateSpotTexture() {
  m_spot = std::make_unique<CDspDynamicTexture>(kSpotSize, kSpotSize, kFormatL8, true, false, kDspTexture2D, false);
  SetOwnSampling(*m_spot, kAddressWrap);
  SDspLockedRect locked;
  if (!m_spot->Lock(locked, kDspLockWrite)) return;
  for (uint32_t j = 0; j < kSpotSize; ++j) {
    // Rows are stepped by the locked pitch, which can be larger than the width.
    for (uint32_t i = 0; i < kSpotSize; ++i) locked.data[size_t(j) * locked.pitch + i] = SpotTexel(i, j, kSpotSize);
  }
  m_spot->Unlock();
}

void CTrnDisplay::SetCellSize(float x, float z) {
  m_cellSizeX = x;
  m_cellSizeZ = z;
  // Both sizes must be non-zero. The inverses are kept because Prepare and GetMapTransforms work
  // in cells.
  m_inverseCellSizeX = 1.0f / x;
  m_inverseCellSizeZ = 1.0f / z;
}

// Replaces all maps of the terrain's size with fresh ones, so the normal, sun shadow and coverage
// maps have to be filled again afterwards. The LOD cache and the entry grid are resized here too
// and must agree with m_width and m_height.
void CTrnDisplay::SetMapSize(float width, float height) {
  m_width = static_cast<uint32_t>(std::max(width, 0.0f));
  m_height = static_cast<uint32_t>(std::max(height, 0.0f));
  // At least 1, so that an empty map does not divide by zero.
  const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
  const float texel[8] = {1.0f / w, 1.0f / h, 0, 0, 0.5f / w, 0.5f / h, 0, 0};
  std::copy(std::begin(texel), std::end(texel), m_texel);
  m_normalMap = std::make_unique<CDspDynamicTexture>(m_width, m_height, kFormatArgb, true, false, kDspTexture2D, false);
  SetOwnSampling(*m_normalMap, kAddressClamp);
  m_lightMap = std::make_unique<CDspRendertargetTexture>(m_width, m_height, kFormatArgb, 0);
  SetOwnSampling(*m_lightMap, kAddressBorder);
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && m_lightMap->IsValid()) {
    manager->SetSamplerColor(m_lightMap->GetHandle(), kDspSamplerBorderColor, kBorderHidden);
  }
  m_sunShadow = std::make_unique<CDspDynamicTexture>(m_width, m_height, kFormatA8L8, true, false, kDspTexture2D, false);
  SetOwnSampling(*m_sunShadow, kAddressClamp);
  m_coverage = std::make_unique<CDspDynamicTexture>(m_width, m_height, kFormatA8L8, true, false, kDspTexture2D, false);
  SetOwnSampling(*m_coverage, kAddressClamp);
  m_lightMapView = m_main.CreateView("Terrain Lightmap View", m_lightMap.get(), 0);
  m_lodCache->SetMapSize(m_width, m_height);
  // LOD entries by the number of leaves (a 4096^2 map has 16,384).
  m_gridColumns = (m_width + kPatchCells - 1) / kPatchCells;
  m_gridRows = (m_height + kPatchCells - 1) / kPatchCells;
  // -1 means no far entry at that patch. Prepare relies on finding the whole grid like this and
  // puts it back when done.
  m_entryGrid.assign(size_t(m_gridColumns) * m_gridRows, -1);
  m_lodEntries.reserve(m_entryGrid.size());
}

void CTrnDisplay::GetMapTransforms(float (&normalMap)[4], float (&lightMap)[4]) const {
  // cell = (world - origin) / cell size; texel = cell / map size, the light
  // map sampled at texel centres.
  const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
  const float sx = m_inverseCellSizeX / w, sz = m_inverseCellSizeZ / h;
  // The origin is folded into the offset. With origin 100, cell size 2 and width 256 the scale is
  // 1/512, so world 356 gives 356/512 - 100/512 = 0.5, the middle of the map.
  const float n[4] = {sx, sz, -m_originX * sx, -m_originZ * sz};
  std::copy(n, n + 4, normalMap);
  const float l[4] = {sx, sz, n[2] + 0.5f / w, n[3] + 0.5f / h};
  std::copy(l, l + 4, lightMap);
}

void CTrnDisplay::SetTextureCount(uint32_t index, uint32_t count) {
  // Indices past the table are ignored.
  if (index < CTrnCombinationTable::kTextureCount) m_textureCounts[index] = count;
}

// Sorts by the counts given through SetTextureCount, so those have to be set first.
void CTrnDisplay::SortCombinations() { m_combinations.Sort(m_textureCounts); }

void CTrnDisplay::SetNearDistance(float distance) {
  // Below 90 the budget would be 0 and every preparation a failed lock.
  m_nearDistance = std::max(distance, kMinNearDistance);
  const float ratio = m_nearDistance / kMinNearDistance;
  // The near area grows with the square of the distance, and so does the budget, in whole steps: a
  // distance of 135 gives 1.5² = 2.25, cut to 2 base budgets.
  m_budget = static_cast<uint32_t>(ratio * ratio) * kBaseBudget;
  // The batches of the last Prepare point into the buffer replaced here, so Prepare has to run
  // again before the next draw.
  CreateNearBuffers();
}

void CTrnDisplay::SetSunShadowMatrix(const CGeoMatrix44& worldToTexel) {
  // The old matrix is saved before it is overwritten; the programs get both and the pixel
  // constants carry sunShadowBlend to mix between them.
  std::copy(std::begin(sunShadowCurrent), std::end(sunShadowCurrent), sunShadowPrevious);
  const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
  std::fill(std::begin(sunShadowCurrent), std::end(sunShadowCurrent), 0.0f);
  for (uint32_t r = 0; r < 4; ++r) {
    // Columns of the row-vector matrix become rows for dot products, and dividing by the map size
    // turns texels into 0..1 texture coordinates.
    sunShadowCurrent[r] = worldToTexel.m[r][0] / w;
    sunShadowCurrent[4 + r] = worldToTexel.m[r][1] / h;
  }
  // The third row stays zero and the fourth is (0, 0, 0, 1).
  sunShadowCurrent[15] = 1.0f;
}

namespace {
uint16_t* LockTexels(CDspTexture* texture) {
  SDspLockedRect locked;
  // Null tells the caller that nothing is locked: there is no texture yet or the lock failed.
  if (!texture || !texture->Lock(locked, kDspLockWrite)) return nullptr;
  return reinterpret_cast<uint16_t*>(locked.data);
}
}  // namespace

uint16_t* CTrnDisplay::LockSunShadow() { return LockTexels(m_sunShadow.get()); }
uint32_t CTrnDisplay::GetSunShadowLosses() const { return m_main.GetDeviceResets(); }
void CTrnDisplay::UnlockSunShadow() {
  if (m_sunShadow) m_sunShadow->Unlock();
}
uint16_t* CTrnDisplay::LockCoverage(uint32_t& format) {
  format = kFormatA8L8;
  return LockTexels(m_coverage.get());
}
void CTrnDisplay::UnlockCoverage() {
  if (m_coverage) m_coverage->Unlock();
}

// ---------------------------------------------------------------------------
// Normal and occlusion map.

uint32_t CTrnDisplay::NormalTexel(const CTrnHeightField& f, uint32_t x, uint32_t y, bool pixelShader20) {
  const uint32_t w = f.GetColumns(), h = f.GetRows();
  const float* level0 = f.GetLevel(0);
  // The modulo wraps at the far edges, so the last column and row use the first ones as
  // neighbours.
  auto at = [&](uint32_t cx, uint32_t cy) { return level0[size_t(cy % h) * w + (cx % w)]; };
  const float c = at(x, y), e = at(x + 1, y), i = at(x, y + 1), j = at(x + 1, y + 1);
  const float cx = f.GetCellSizeX(), cz = f.GetCellSizeY();
  // The cross product of the cell's averaged slopes, scaled by 2 * cx * cz to avoid divisions.
  // Flat ground gives straight up; with unit cells and a rise of 1 along x it is (-2, 2, 0), or
  // (-0.707, 0.707, 0) once normalised.
  CGeoVector3 n{(i + c - e - j) * cz, 2.0f * cx * cz, (c + e - i - j) * cx};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  n = {n.x / length, n.y / length, n.z / length};

  float o = 1.0f;
  // Occlusion compares each level's surroundings with the highest ground one level finer, starting
  // from level 1 at the cell's centre. A field with a single level skips the loop and stays fully
  // open.
  float reference = f.GetLevelCount() > 1 ? f.SampleMaxima(float(x) + 0.5f, float(y) + 0.5f, 1) : c;
  constexpr float kTwoPi = 6.2831853f;
  for (uint32_t level = 2; level < f.GetLevelCount(); ++level) {
    // Steps double with each level: level 2 looks 1 cell away, level 3 looks 2, level 4 looks 4.
    // dx and dz start at half a cell and double in the same way.
    const float s = 0.25f * float(1u << level);
    const float dx = 0.5f * cx * float(1u << (level - 2)), dz = 0.5f * cz * float(1u << (level - 2));
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    const float centre = f.SampleMaxima(px, py, level);
    const float samples[4] = {f.SampleMaxima(px - s, py, level), f.SampleMaxima(px, py - s, level),
                              f.SampleMaxima(px + s, py, level), f.SampleMaxima(px, py + s, level)};
    float angles = 0.0f;
    for (int k = 0; k < 4; ++k) {
      // Lower neighbours hide nothing and a rise counts for at most 1, so each of the four angles
      // stays below a quarter turn and the factor below stays above zero.
      const float difference = std::clamp(samples[k] - reference, 0.0f, 1.0f);
      angles += std::atan2(difference, (k % 2 == 0) ? dx : dz);
    }
    o *= 1.0f - angles / kTwoPi;
    reference = centre;
  }
  o = std::max(o, 0.0f);
  // The fourth root for lower shader models gives a brighter value: 0.25 is stored as 0.5 with one
  // root and as 0.707 with two.
  o = pixelShader20 ? std::sqrt(o) : std::sqrt(std::sqrt(o));
  // Maps -1..1 to a byte: -1 becomes 0, 0 becomes 128, and 1 reaches 255.5 and is clamped to 255.
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v * 127.5f + 128.0f, 0.0f, 255.0f)); };
  // Occlusion goes to the top byte, then x, y and z of the normal.
  return static_cast<uint32_t>(std::clamp(o * 255.0f, 0.0f, 255.0f)) << 24 | byte(n.x) << 16 | byte(n.y) << 8 |
         byte(n.z);
}

void CTrnDisplay::UpdateRegion(const CTrnData& data, const STrnCellRect& rect) {
  // Nothing to write before SetMapSize. The rectangle is half open: x1 and y1 are not written.
  if (!m_normalMap || m_width == 0 || m_height == 0) return;
  SDspLockedRect locked;
  if (!m_normalMap->Lock(locked, kDspLockWrite)) return;
  const CTrnHeightField& heights = data.GetHeightField();
  const bool model20 = m_main.GetShaderModel() >= 2;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    // Row -1 becomes 4,294,967,295, and modulo a power-of-two height such as 256 that is 255, the
    // last row.
    const uint32_t row = static_cast<uint32_t>(y) % m_height;
    auto* texels = reinterpret_cast<uint32_t*>(locked.data + size_t(row) * locked.pitch);
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      // Rectangles widened past the edge wrap, as the height field does.
      const uint32_t column = static_cast<uint32_t>(x) % m_width;
      texels[column] = NormalTexel(heights, column, row, model20);
    }
  }
  m_normalMap->Unlock();
}

// ---------------------------------------------------------------------------
// Preparation.

uint32_t CTrnDisplay::LodLevel(float cells, float nearDistance) {
  // One level per doubling of the distance. With a near distance of 90, 100 cells give about 1.15
  // and level 1, 200 cells about 2.15 and level 2; level 5 is the coarsest.
  const float level = std::clamp(BaseFastLog2(cells / nearDistance) + 1.0f, 0.0f, 5.0f);
  return static_cast<uint32_t>(level);
}

// Sorts sectors by distance, settles which near ones must become far patches, computes stitching,
// writes the near vertices and then acquires the far textures. The order matters: near sectors
// need the far entries' levels, and stitching needs the list complete.
void CTrnDisplay::Prepare(const std::vector<CTrnSector*>& sectors, float drawDistance) {
  STrnVertex* vertices = nullptr;
  void* locked = nullptr;
  // If the lock fails, vertices stays null and no near batches are made, but the far patches are
  // still prepared.
  if (m_nearVertices->Lock(locked, 0, 0, true)) {
    vertices = static_cast<STrnVertex*>(locked);
  } else {
    BaseAssertMsg(".\\TrnDisplay.cpp", 498, "", "Terrain: locking dynamic vertices failed");
  }
  m_lodCache->AgeSlots();
  m_counts.Clear();
  m_nearList.clear();
  m_lodList.clear();
  m_nearCandidates.clear();
  m_lodEntries.clear();
  m_batches.clear();
  m_statistics.nearAsLevel0 = 0;
  m_statistics.bakes = 0;

  // Finds a rectangle's slot in the entry grid, or null outside the map. Negative corners are
  // refused before the cast would turn them into huge numbers.
  auto cell = [&](const STrnCellRect& r) -> int32_t* {
    if (r.x0 < 0 || r.y0 < 0) return nullptr;
    const uint32_t gx = uint32_t(r.x0) / kPatchCells, gy = uint32_t(r.y0) / kPatchCells;
    return gx < m_gridColumns && gy < m_gridRows ? &m_entryGrid[size_t(gy) * m_gridColumns + gx] : nullptr;
  };
  auto addEntry = [&](const CTrnSector* s, uint32_t level) {
    // m_lodEntries and m_lodList grow together: index k means the same sector in both, which the
    // texture loop below and DrawLodPatches depend on. The key stays -1 until a texture is
    // acquired.
    m_lodEntries.push_back({level, 0, s->GetRect(), -1});
    m_lodList.push_back(s);
    if (int32_t* c = cell(s->GetRect())) *c = int32_t(m_lodEntries.size() - 1);
  };

  for (CTrnSector* s : sectors) {
    // Distance in cells, the unit of both drawDistance and m_nearDistance.
    const float f = s->GetDistance() * m_inverseCellSizeX;
    if (f >= drawDistance) continue;
    if (f <= m_nearDistance) {
      m_nearCandidates.push_back(s);
    } else {
      addEntry(s, LodLevel(f, m_nearDistance));
    }
  }
  // The entry at the rectangle shifted by whole sectors, or null.
  auto neighbour = [&](const STrnCellRect& r, int32_t dx, int32_t dy) -> const STrnLodEntry* {
    const int32_t* c = cell({r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy});
    return c && *c >= 0 ? &m_lodEntries[size_t(*c)] : nullptr;
  };
  // The order sets the stitch bits: bit 0 is the side towards smaller y, 1 larger x, 2 larger y, 3
  // smaller x.
  constexpr int32_t kShifts[4][2] = {{0, -kPatchCells}, {kPatchCells, 0}, {0, kPatchCells}, {-kPatchCells, 0}};
  for (const CTrnSector* s : m_nearCandidates) {
    bool besideLevel1 = false;
    for (const auto& d : kShifts) {
      const STrnLodEntry* n = neighbour(s->GetRect(), d[0], d[1]);
      // Near batches have no stitched form, so a near sector touching level 1 is drawn as a level
      // 0 patch, which has one. Entries added in this loop are level 0 and cannot trigger this
      // test, so the order of the candidates does not matter.
      besideLevel1 = besideLevel1 || (n && n->level == 1);
    }
    if (besideLevel1) {
      addEntry(s, 0);
      ++m_statistics.nearAsLevel0;
    } else {
      m_nearList.push_back(s);
      s->CountCombinations(m_counts);
    }
  }
  for (STrnLodEntry& e : m_lodEntries) {
    if (e.level >= 4) continue;
    for (uint32_t side = 0; side < 4; ++side) {
      const STrnLodEntry* n = neighbour(e.rect, kShifts[side][0], kShifts[side][1]);
      // Only the finer side of an edge adapts. A level 1 patch with a level 2 patch at larger x
      // gets bit 1, a stitch value of 2; the level 2 patch gets no bit for that edge.
      if (n && n->level > e.level) e.stitch |= 1u << side;
    }
  }
  m_statistics.combinationsDrawn = 0;
  m_statistics.sectors = static_cast<uint32_t>(m_nearList.size() + m_lodList.size());
  m_statistics.nearSectors = static_cast<uint32_t>(m_nearList.size());
  m_statistics.lodSectors = static_cast<uint32_t>(m_lodList.size());

  if (vertices) {
    // first is where the current batch begins and room is how many vertices the buffer still
    // takes.
    uint32_t first = 0;
    uint32_t room = 3 * m_budget;
    for (uint32_t i = 0; i < CTrnCombinationTable::kCount; ++i) {
      const uint32_t t = m_counts.GetCount(i);
      if (t == 0) continue;
      ++m_statistics.combinationsDrawn;
      // The count is in triangles. Once all expected vertices are found, the remaining sectors
      // need not be asked.
      uint32_t expected = 3 * t;
      STrnBatch batch{int32_t(i), int32_t(first), 0, 0};
      for (const CTrnSector* s : m_nearList) {
        if (expected == 0) break;
        const uint32_t written = s->GetCombinationVertices(i, vertices + first + batch.vertexCount, room);
        if (written == 0) continue;
        batch.vertexCount += int32_t(written);
        room -= written;
        // The min keeps the unsigned count from wrapping if a sector writes more than was counted.
        expected -= std::min(expected, written);
        // A full batch is drawn and the next sectors start another.
        if (++batch.sectors == kMaxBatchSectors) {
          m_batches.push_back(batch);
          first += uint32_t(batch.vertexCount);
          // The same combination goes on right after the vertices just written: a batch at 300
          // with 120 vertices is followed by one at 420.
          batch = {int32_t(i), int32_t(first), 0, 0};
        }
      }
      // Emits the last, partly filled batch; one that ended exactly full leaves an empty one here.
      if (batch.vertexCount > 0) {
        m_batches.push_back(batch);
        first += uint32_t(batch.vertexCount);
      }
    }
    m_nearVertices->Unlock();
  }
  for (size_t k = 0; k < m_lodEntries.size(); ++k) {
    // Done for all entries before RefreshDirty, so the refresh sees every slot this frame uses.
    m_lodEntries[k].key = m_lodCache->Acquire(*m_lodList[k], m_lodEntries[k].level);
  }
  m_lodCache->RefreshDirty();
  for (const STrnLodEntry& e : m_lodEntries) {
    // Clears only the slots this call set, which restores the all -1 grid without walking the
    // whole map.
    if (int32_t* c = cell(e.rect)) *c = -1;
  }
}

// ---------------------------------------------------------------------------
// Drawing.

bool CTrnDisplay::SetNearDeclaration(CDspView* view) {
  const uint32_t formats[1] = {CTrnVertices::kFormat};
  int32_t handle = -1;
  // On failure callers skip the draw, as the streams would not match the declaration.
  if (!m_main.GetVertexDeclaration(formats, formats, 1, handle) || !view->SetVertexDeclaration(handle)) return false;
  m_nearVertices->SetStream(view, 0);
  return true;
}

bool CTrnDisplay::SetPatchDeclaration(CDspView* view) {
  // Two streams: the shared grid on stream 0, bound here, and a patch's heights, which
  // BindHeightStream supplies for each patch.
  const uint32_t formats[2] = {CDspUVVertices::kFormat, kPatchHeightFormat};
  int32_t handle = -1;
  if (!m_main.GetVertexDeclaration(formats, formats, 2, handle) || !view->SetVertexDeclaration(handle)) return false;
  m_grid->SetStream(view, 0);
  return true;
}

void CTrnDisplay::BindLayers(uint32_t combination, uint32_t firstStage) {
  CDspRenderState* s = State();
  const STrnCombination& c = m_combinations.Get(combination);
  for (uint32_t k = 0; k < 3; ++k) {
    CDspTexture* t = m_textures ? m_textures->GetTerrainTexture(c.textures[k]) : nullptr;
    // A missing layer clears its stage with -1, so no texture of an earlier batch stays bound.
    s->SetTexture(firstStage + k, t ? t->GetHandle() : -1);
  }
}

// Passes without ground layers give bindLayers as false and draw the same batches with whatever
// the pixel program has bound.
void CTrnDisplay::DrawNearBatches(CDspView* view, bool bindLayers, uint32_t firstLayerStage) {
  if (m_batches.empty() || !SetNearDeclaration(view)) return;
  for (const STrnBatch& b : m_batches) {
    if (b.vertexCount <= 0) continue;
    if (bindLayers) BindLayers(uint32_t(b.combination), firstLayerStage);
    view->Draw(uint32_t(b.vertexCount) / 3, uint32_t(b.firstVertex), kTriangleList);
  }
}

void CTrnDisplay::DrawLodPatches(CDspView* view, const SPatchPass& pass) {
  if (m_lodEntries.empty() || !SetPatchDeclaration(view)) return;
  const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
  for (size_t k = 0; k < m_lodEntries.size(); ++k) {
    const STrnLodEntry& e = m_lodEntries[k];
    // Guards the index lookup against a level or stitch value that m_patches has no variant for.
    if (e.stitch >= CTrnPatchIndices::kVariants || e.level >= m_patches->GetLevelCount()) continue;
    // World position of the patch's first vertex: with origin -512, cell size 2 and x0 = 64 it is
    // -384.
    const float ox = m_originX + m_cellSizeX * float(e.rect.x0), oz = m_originZ + m_cellSizeZ * float(e.rect.y0);
    if (pass.cellAndOrigin) {
      const float v[4] = {m_cellSizeX, m_cellSizeZ, ox, oz};
      DspSetVertexEntry(*pass.vertex, pass.originEntry, v);
    } else {
      const float v[4] = {ox, oz, 0, 0};
      DspSetVertexEntry(*pass.vertex, pass.originEntry, v);
    }
    if (pass.lodStage >= 0) {
      CDspTexture* slot = e.key != -1 ? m_lodCache->GetSlotTexture(e.key) : nullptr;
      // A patch without a cached texture falls back on the cache's map-wide target, so it is still
      // drawn.
      CDspTexture* texture = slot ? slot : m_lodCache->GetMapTarget();
      float so[4];
      if (slot) {
        // A cached texture covers just this patch: grid positions 0..32 become 0..1, plus half a
        // texel of the slot's own size.
        so[0] = so[1] = 1.0f / float(kPatchCells);
        so[2] = 0.5f / float(std::max(slot->GetInfo().width, 1u));
        so[3] = 0.5f / float(std::max(slot->GetInfo().height, 1u));
      } else {
        so[0] = 1.0f / w;
        so[1] = 1.0f / h;
        // In the map-wide texture the patch has to find its own place: with w = 256 and x0 = 64,
        // grid column 32 samples at 96.5/256.
        so[2] = (float(e.rect.x0) + 0.5f) / w;
        so[3] = (float(e.rect.y0) + 0.5f) / h;
      }
      if (pass.lodOffsetEntry >= 0) {
        const float scale[4] = {so[0], so[1], 0, 0}, offset[4] = {so[2], so[3], 0, 0};
        DspSetVertexEntry(*pass.vertex, pass.lodScaleEntry, scale);
        DspSetVertexEntry(*pass.vertex, uint32_t(pass.lodOffsetEntry), offset);
      } else {
        DspSetVertexEntry(*pass.vertex, pass.lodScaleEntry, so);
      }
      if (pass.pixel) DspSetSamplerEntry(*pass.pixel, uint32_t(pass.lodStage), texture);
    }
    // The sector at the same index k supplies the heights, so the two lists must not be reordered
    // after Prepare.
    m_lodList[k]->BindHeightStream(view);
    CDspStdIndices* indices = m_patches->GetIndices(e.level, e.stitch);
    const uint32_t count = m_patches->GetIndexCount(e.level, e.stitch);
    if (!indices || count == 0) continue;
    view->SetIndices(indices->GetHandle(), indices->GetChunkOffset());
    view->DrawIndexed(kGridVertices, count / 3, 0, kTriangleList);
  }
}

// Near batches and then far patches with a pair of vertex programs that
// share their constants; the far program's origin is set per patch.
void CTrnDisplay::DrawNearAndFar(CDspView* view, ETrnShader nearId, ETrnShader farId, uint32_t originEntry,
                                 const SConstant* constants, size_t count) {
  // The near program gets the constants and draws the batches, then the far one does the same for
  // the patches. The pixel program is left alone, so the caller has to activate it first.
  for (ETrnShader id : {nearId, farId}) {
    CDspGeneratedVertexShader& vs = m_shaders->Vertex(id);
    const bool near = id == nearId;
    // Checked before activation, so an empty list costs no shader change.
    if ((near ? m_batches.empty() : m_lodEntries.empty()) || !vs.ActivatePlain()) continue;
    for (size_t i = 0; i < count; ++i) DspSetVertexEntry(vs, constants[i].entry, constants[i].value);
    if (near) {
      DrawNearBatches(view, false, 0);
    } else {
      SPatchPass pass;
      pass.vertex = &vs;
      // This entry already holds the map's origin from the shared constants; DrawLodPatches
      // overwrites it for each patch.
      pass.originEntry = originEntry;
      DrawLodPatches(view, pass);
    }
  }
}

void CTrnDisplay::Draw(CDspView* view, const STrnFrameLighting& lighting, const STrnDrawSettings& settings) {
  if (!view || !State()) return;
  // Wireframe always takes the multi-pass way, since only that one has the wire program.
  if (wireframe == 0 && m_main.GetShaderModel() >= 2) {
    DrawSinglePass(view, lighting, settings);
  } else {
    DrawMultiPass(view, lighting, settings);
  }
}

void CTrnDisplay::DrawSinglePass(CDspView* view, const STrnFrameLighting& lighting, const STrnDrawSettings& settings) {
  if (!lighting.sky) return;
  CDspRenderState& s = *State();
  s.SetDepthBias(std::ldexp(1.0f, -19), std::ldexp(1.0f, -17));
  s.SetAlphaTest(kDspCompareOff, 0.0f);
  s.SetSrgbWrite(kSrgbOn);
  Opaque(s);

  // Pixel constants.
  const CGeoVector3& l = lighting.lightDirection;
  const CGeoVector3 f = view->GetCamera().GetForward();
  // Halfway between the light and the direction back to the viewer. The camera's forward axis
  // stands for all pixels, so it is one constant per frame; looking straight along the light gives
  // length 0 and skips the division.
  CGeoVector3 half{l.x - f.x, l.y - f.y, l.z - f.z};
  const float length = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
  if (length > 0.0f) half = {half.x / length, half.y / length, half.z / length};
  const bool linear = m_main.GetColorSpace() == kDspColorSpaceLinear;
  float direct[4] = {0, 0, 0, 0}, ambient[4] = {0, 0, 0, 0}, specular[4] = {0, 0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    direct[c] = linear ? lighting.direct[c] : std::sqrt(lighting.direct[c]);
    ambient[c] = linear ? lighting.ambient[c] : std::sqrt(lighting.ambient[c]);
    if (settings.specular) specular[c] = (linear ? 8.5f : 2.91f) * lighting.direct[c];
  }
  const float lightDirection[4] = {l.x, l.y, l.z, 0}, specularDirection[4] = {half.x, half.y, half.z, 0};
  const float blend[4] = {sunShadowBlend, sunShadowBlend, sunShadowBlend, sunShadowBlend};
  // Both feature bits in 0xC have to be on, and the shadow map needs a target.
  const bool shadowOn =
      lighting.shadowMap && (m_main.GetEnabledSettings().features & 0xC) == 0xC && m_shadowMap->GetTarget();
  const int32_t filter = m_main.GetEnabledSettings().shadowFilterMode;
  auto setPixelConstants = [&](const CDspGeneratedShader& ps) {
    DspSetPixelEntry(ps, kSppBlend, blend);
    DspSetPixelEntry(ps, kSppSpecularDirection, specularDirection);
    DspSetPixelEntry(ps, kSppLightDirection, lightDirection);
    DspSetPixelEntry(ps, kSppSpecular, specular);
    DspSetPixelEntry(ps, kSppDirect, direct);
    DspSetPixelEntry(ps, kSppAmbient, ambient);
  };
  // Vertex constants shared by both vertex programs.
  const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
  const float cell[4] = {m_cellSizeX, m_cellSizeZ, m_originX, m_originZ};
  const float normalSo[4] = {1.0f / w, 1.0f / h, 0, 0}, lightSo[4] = {1.0f / w, 1.0f / h, 0.5f / w, 0.5f / h};
  float extinction[4] = {0, 0, 0, 0}, polynomial[4] = {0, 0, 0, 0};
  if (lighting.fog) {
    // The factor turns an exponent of e into one of 2: e^x = 2^(x * log2 e). Without fog the zeros
    // stay.
    for (int c = 0; c < 3; ++c) extinction[c] = fogExtinction[c] * kLog2E;
    std::copy(fogPolynomial, fogPolynomial + 3, polynomial);
  }
  float shadowRows[16] = {};
  if (shadowOn) std::copy(std::begin(m_shadowMap->GetTextureMatrix()), std::end(m_shadowMap->GetTextureMatrix()), shadowRows);
  // Both programs keep these entries at the same places except the fog pair, whose first index is
  // passed in; the extinction must directly follow the polynomial.
  auto setVertexConstants = [&](const CDspGeneratedShader& vs, uint32_t fogEntry) {
    DspSetVertexEntry(vs, kSpCurrentRow1, sunShadowCurrent);
    DspSetVertexEntry(vs, kSpCurrentRow2, sunShadowCurrent + 4);
    DspSetVertexEntry(vs, kSpPreviousRow1, sunShadowPrevious);
    DspSetVertexEntry(vs, kSpPreviousRow2, sunShadowPrevious + 4);
    DspSetVertexEntry(vs, kSpCell, cell);
    DspSetVertexEntry(vs, kSpShadowRow1, shadowRows);
    DspSetVertexEntry(vs, kSpShadowRow2, shadowRows + 4);
    DspSetVertexEntry(vs, kSpShadowRow3, shadowRows + 8);
    DspSetVertexEntry(vs, kSpShadowRow4, shadowRows + 12);
    DspSetVertexEntry(vs, kSpNormalMap, normalSo);
    DspSetVertexEntry(vs, kSpLightMap, lightSo);
    DspSetVertexEntry(vs, fogEntry, polynomial);
    DspSetVertexEntry(vs, fogEntry + 1, extinction);
  };
  // Filter modes of 3 and more draw the unshadowed programs.
  const bool shadowed = shadowOn && filter >= 0 && filter <= 2;
  CDspTexture* transition = m_textures ? m_textures->GetTransitionTexture() : nullptr;

  // Near batches.
  if (!m_batches.empty()) {
    CDspGeneratedVertexShader& vs = m_shaders->Vertex(ETrnShader::kVsTerrainSpn);
    if (vs.ActivatePlain()) {
      setVertexConstants(vs, kSpnFogPolynomial);
      const float layer[4] = {1.0f / 6.0f, 1.0f / 6.0f, 0, 0};
      DspSetVertexEntry(vs, kSpnLayer, layer);
      const bool show = settings.showTransitions != 0;
      // Showing transitions wins over shadows. Otherwise filter 0 takes the single-sample program
      // and 1 or 2 the irregular one.
      const ETrnShader psId = show ? ETrnShader::kPsTerrainShowTransition
                              : !shadowed ? ETrnShader::kPsTerrainSpn
                              : filter == 0 ? ETrnShader::kPsTerrainSpnShadowmap1x1
                                            : ETrnShader::kPsTerrainSpnShadowmapIrregular;
      CDspGeneratedPixelShader& ps = m_shaders->Pixel(psId);
      ps.Activate();
      uint32_t firstLayer = kSpnLayer1;
      if (show) {
        DspSetSamplerEntry(ps, 0, transition);
      } else {
        setPixelConstants(ps);
        // The shadow programs have one more sampler, so the sky, transition and sun entries come
        // from a different list.
        const bool sm = psId != ETrnShader::kPsTerrainSpn;
        DspSetSamplerEntry(ps, kSpnLightMap, m_lightMap.get());
        DspSetSamplerEntry(ps, kSpnNormalMap, m_normalMap.get());
        if (sm) DspSetSamplerEntry(ps, kSpnsShadow, m_shadowMap->GetTarget());
        DspSetSamplerEntry(ps, sm ? kSpnsSky : kSpnSky, lighting.sky);
        DspSetSamplerEntry(ps, sm ? kSpnsTransition : kSpnTransition, transition);
        DspSetSamplerEntry(ps, sm ? kSpnsSun : kSpnSun, m_sunShadow.get());
      }
      const int32_t stage = ps.Register(firstLayer);
      // The layers go to consecutive stages from the first one's register; a negative register
      // means the program has none, and nothing is bound.
      DrawNearBatches(view, !show && stage >= 0, stage >= 0 ? uint32_t(stage) : 0);
    }
  }
  // Far patches.
  if (!m_lodEntries.empty()) {
    CDspGeneratedVertexShader& vs = m_shaders->Vertex(ETrnShader::kVsTerrainSpf);
    if (vs.ActivatePlain()) {
      setVertexConstants(vs, kSpfFogPolynomial);
      const ETrnShader psId = !shadowed ? ETrnShader::kPsTerrainSpf
                              : filter == 0 ? ETrnShader::kPsTerrainSpfShadowmap1x1
                                            : ETrnShader::kPsTerrainSpfShadowmapIrregular;
      CDspGeneratedPixelShader& ps = m_shaders->Pixel(psId);
      ps.Activate();
      const bool sm = psId != ETrnShader::kPsTerrainSpf;
      setPixelConstants(ps);
      DspSetSamplerEntry(ps, kSpfLightMap, m_lightMap.get());
      DspSetSamplerEntry(ps, kSpfNormalMap, m_normalMap.get());
      if (sm) DspSetSamplerEntry(ps, kSpfsShadow, m_shadowMap->GetTarget());
      DspSetSamplerEntry(ps, sm ? kSpfsSky : kSpfSky, lighting.sky);
      DspSetSamplerEntry(ps, sm ? kSpfsSun : kSpfSun, m_sunShadow.get());
      SPatchPass pass;
      pass.vertex = &vs;
      // The shared constants put the map's origin here; each patch then replaces it with the cell
      // size and its own corner.
      pass.originEntry = kSpCell;
      pass.cellAndOrigin = true;
      pass.pixel = &ps;
      pass.lodStage = int32_t(kSpfLodTexture);
      pass.lodScaleEntry = kSpfLod;
      DrawLodPatches(view, pass);
    }
  }
  // Anisotropy and depth bias are put back so that later draws do not inherit them.
  for (uint32_t stage = 0; stage < 4; ++stage) s.SetMaxAnisotropy(stage, 0);
  s.SetDepthBias(0.0f, 0.0f);
  Opaque(s);
}

namespace {
// The light program's four constants and its normal-map and light-map
// stages, which the merged programs take at the same entries.
constexpr bool SameEntry(uint32_t a, uint32_t b) { return a == b; }
// SetLightPixelEntries writes through the light program's numbers for the merged programs too;
// this stops the build if the two lists drift apart.
static_assert(SameEntry(kMpBlend, kLpBlend) && SameEntry(kMpAmbient, kLpAmbient) &&
              SameEntry(kMpLightDirection, kLpLightDirection) && SameEntry(kMpDirect, kLpDirect) &&
              SameEntry(kMpNormalMap, kLpNormalMap) && SameEntry(kMpLightMap, kLpLightMap));
}  // namespace

void CTrnDisplay::SetLightPixelEntries(const CDspGeneratedShader& ps, const STrnFrameLighting& lighting) {
  const CGeoVector3& l = lighting.lightDirection;
  const float direction[4] = {l.x, l.y, l.z, 0};
  float direct[4] = {0, 0, 0, 0}, ambient[4] = {0, 0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    // Split so that ambient plus full direct gives half the root of their sum. With direct 0.64
    // and ambient 0.36 this is 0.2 and 0.3; together 0.5, which the light pass's blend doubles to
    // 1.
    direct[c] = 0.5f * (std::sqrt(lighting.direct[c] + lighting.ambient[c]) - std::sqrt(lighting.ambient[c]));
    ambient[c] = 0.5f * std::sqrt(lighting.ambient[c]);
  }
  const float blend[4] = {sunShadowBlend, sunShadowBlend, sunShadowBlend, sunShadowBlend};
  DspSetPixelEntry(ps, kLpLightDirection, direction);
  DspSetPixelEntry(ps, kLpDirect, direct);
  DspSetPixelEntry(ps, kLpAmbient, ambient);
  DspSetPixelEntry(ps, kLpBlend, blend);
  DspSetSamplerEntry(ps, kLpNormalMap, m_normalMap.get());
  DspSetSamplerEntry(ps, kLpLightMap, m_lightMap.get());
}

void CTrnDisplay::SetLightConstants(const STrnFrameLighting& lighting) {
  CDspGeneratedPixelShader& ps = m_shaders->Pixel(ETrnShader::kPsTerrainLight);
  ps.Activate();
  SetLightPixelEntries(ps, lighting);
  // One texture on two samplers: the vertex programs supply the previous and the current matrix to
  // look it up with.
  DspSetSamplerEntry(ps, kLpSunPrevious, m_sunShadow.get());
  DspSetSamplerEntry(ps, kLpSunCurrent, m_sunShadow.get());
}

// Does the texture, light and fog work in one draw per surface, so it needs no blending between
// passes. Near and far differ in their programs and in where the ground colour comes from.
void CTrnDisplay::DrawMerged(CDspView* view, const STrnFrameLighting& lighting, const STrnDrawSettings& settings) {
  CDspRenderState& s = *State();
  s.SetAlphaTest(kDspCompareOff, 0.0f);
  s.SetSrgbWrite(kSrgbOff);
  s.SetDepthBias(std::ldexp(1.0f, -19), std::ldexp(1.0f, -17));
  Opaque(s);
  const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
  const float cell[4] = {m_cellSizeX, m_cellSizeZ, 0, 0}, origin[4] = {m_originX, m_originZ, 0, 0};
  const float normalSo[4] = {1.0f / w, 1.0f / h, 0, 0}, lightSo[4] = {1.0f / w, 1.0f / h, 0.5f / w, 0.5f / h};
  float extinction[4] = {0, 0, 0, 1}, polynomial[4] = {0, 0, 0, 0};
  for (int c = 0; c < 3; ++c) extinction[c] = fogExtinction[c] * kLog2E;
  std::copy(fogPolynomial, fogPolynomial + 3, polynomial);
  CDspTexture* transition = m_textures ? m_textures->GetTransitionTexture() : nullptr;

  const auto setVertexConstants = [&](const CDspGeneratedShader& vs) {
    DspSetVertexEntry(vs, kMgCellSize, cell);
    DspSetVertexEntry(vs, kMgOrigin, origin);
    DspSetVertexEntry(vs, kMgNormalMap, normalSo);
    DspSetVertexEntry(vs, kMgLightMap, lightSo);
    DspSetVertexEntry(vs, kMgPreviousRow1, sunShadowPrevious);
    DspSetVertexEntry(vs, kMgPreviousRow2, sunShadowPrevious + 4);
    DspSetVertexEntry(vs, kMgCurrentRow1, sunShadowCurrent);
    DspSetVertexEntry(vs, kMgCurrentRow2, sunShadowCurrent + 4);
    DspSetVertexEntry(vs, kMgFogPolynomial, polynomial);
    DspSetVertexEntry(vs, kMgFogExtinction, extinction);
  };
  const auto setPixelConstants = [&](const CDspGeneratedShader& ps) {
    // Works for both merged programs because of the entry checks above.
    SetLightPixelEntries(ps, lighting);
    DspSetSamplerEntry(ps, kMpSun, m_sunShadow.get());
    DspSetSamplerEntry(ps, kMpSky, lighting.sky);
  };

  CDspGeneratedVertexShader& vs = m_shaders->Vertex(ETrnShader::kVsTerrainMerged);
  if (!m_batches.empty() && vs.ActivatePlain()) {
    setVertexConstants(vs);
    const float layer[4] = {1.0f / 6.0f, 1.0f / 6.0f, 0, 0};
    DspSetVertexEntry(vs, kMgGround, layer);
    CDspGeneratedPixelShader& ps = m_shaders->Pixel(ETrnShader::kPsTerrainMerged);
    ps.Activate();
    setPixelConstants(ps);
    DspSetSamplerEntry(ps, kMpnTransition, transition);
    for (uint32_t e : {kMpnLayer1, kMpnLayer2, kMpnLayer3}) {
      if (ps.Register(e) >= 0) s.SetMaxAnisotropy(uint32_t(ps.Register(e)), settings.anisotropy);
    }
    const int32_t firstLayer = ps.Register(kMpnLayer1);
    DrawNearBatches(view, firstLayer >= 0, firstLayer >= 0 ? uint32_t(firstLayer) : 0);
  }
  CDspGeneratedVertexShader& lodVs = m_shaders->Vertex(ETrnShader::kVsTerrainMergedLod);
  if (!m_lodEntries.empty() && lodVs.ActivatePlain()) {
    setVertexConstants(lodVs);
    CDspGeneratedPixelShader& ps = m_shaders->Pixel(ETrnShader::kPsTerrainMergedLod);
    ps.Activate();
    setPixelConstants(ps);
    if (ps.Register(kMpfLod) >= 0) s.SetMaxAnisotropy(uint32_t(ps.Register(kMpfLod)), settings.anisotropy);
    SPatchPass pass;
    pass.vertex = &lodVs;
    pass.originEntry = kMgOrigin;
    pass.pixel = &ps;
    pass.lodStage = int32_t(kMpfLod);
    // The offset entry is left at -1, so scale and offset travel together in this one constant.
    pass.lodScaleEntry = kMgGround;
    DrawLodPatches(view, pass);
  }
  for (uint32_t stage = 0; stage <= kMpnLayer3 - kMpNormalMap; ++stage) s.SetMaxAnisotropy(stage, 0);
  s.SetDepthBias(0.0f, 0.0f);
  Opaque(s);
}

void CTrnDisplay::DrawMultiPass(CDspView* view, const STrnFrameLighting& lighting, const STrnDrawSettings& settings) {
  CDspRenderState& s = *State();
  const bool wire = wireframe != 0;
  // One pass where it leaves what the three leave.
  if (!wire && mergedPasses && settings.texturePass && lighting.lighting && lighting.fog && lighting.sky) {
    DrawMerged(view, lighting, settings);
    return;
  }
  s.SetAlphaTest(kDspCompareOff, 0.0f);
  s.SetSrgbWrite(kSrgbOff);
  if (wire) {
    // Negative, unlike the filled case, so the lines are pulled towards the viewer and not hidden
    // by ground already drawn.
    s.SetDepthBias(-std::ldexp(1.0f, -15), -std::ldexp(1.0f, -13));
    s.SetFill(kFillWire);
  } else {
    s.SetDepthBias(std::ldexp(1.0f, -19), std::ldexp(1.0f, -17));
  }
  const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
  const float cell[4] = {m_cellSizeX, m_cellSizeZ, 0, 0}, origin[4] = {m_originX, m_originZ, 0, 0};
  const float wireColor[4] = {m_wireColor[0], m_wireColor[1], m_wireColor[2], 1.0f};

  // Texture pass.
  if (settings.texturePass) {
    Opaque(s);
    CDspGeneratedVertexShader& vs = m_shaders->Vertex(ETrnShader::kVsTerrain);
    if (!m_batches.empty() && vs.ActivatePlain()) {
      const float layer[4] = {1.0f / 6.0f, 1.0f / 6.0f, 0, 0}, zero[4] = {0, 0, 0, 0};
      DspSetVertexEntry(vs, kPositionScale, cell);
      DspSetVertexEntry(vs, kPositionOffset, origin);
      // All three layers share one scale: their texture coordinate grows by 1 over six units.
      for (uint32_t e : {kLayer1Scale, kLayer2Scale, kLayer3Scale}) DspSetVertexEntry(vs, e, layer);
      for (uint32_t e : {kLayer1Offset, kLayer2Offset, kLayer3Offset}) DspSetVertexEntry(vs, e, zero);
      CDspGeneratedPixelShader& ps = m_shaders->Pixel(wire ? ETrnShader::kPsTerrainWire : ETrnShader::kPsTerrain);
      ps.Activate();
      int32_t firstLayer = -1;
      if (wire) {
        DspSetPixelEntry(ps, kWireColor, wireColor);
      } else {
        DspSetSamplerEntry(ps, kTransition, m_textures ? m_textures->GetTransitionTexture() : nullptr);
        for (uint32_t e : {kLayer1, kLayer2, kLayer3}) {
          if (ps.Register(e) >= 0) s.SetMaxAnisotropy(uint32_t(ps.Register(e)), settings.anisotropy);
        }
        firstLayer = ps.Register(kLayer1);
      }
      // In wireframe firstLayer is still -1, so no ground textures are bound.
      DrawNearBatches(view, firstLayer >= 0, firstLayer >= 0 ? uint32_t(firstLayer) : 0);
    }
    CDspGeneratedVertexShader& lodVs = m_shaders->Vertex(ETrnShader::kVsTerrainLod);
    if (!m_lodEntries.empty() && lodVs.ActivatePlain()) {
      DspSetVertexEntry(lodVs, kLodCellSize, cell);
      CDspGeneratedPixelShader& ps = m_shaders->Pixel(wire ? ETrnShader::kPsTerrainWire : ETrnShader::kPsTerrainLod);
      ps.Activate();
      SPatchPass pass;
      pass.vertex = &lodVs;
      pass.originEntry = kLodPatchOrigin;
      if (wire) {
        DspSetPixelEntry(ps, kWireColor, wireColor);
      } else {
        if (ps.Register(0) >= 0) s.SetMaxAnisotropy(uint32_t(ps.Register(0)), settings.anisotropy);
        pass.pixel = &ps;
        pass.lodStage = 0;
        pass.lodScaleEntry = kLodScale;
        // This program takes scale and offset as two constants, so DrawLodPatches splits them.
        pass.lodOffsetEntry = int32_t(kLodOffset);
      }
      DrawLodPatches(view, pass);
    }
    for (uint32_t stage = 0; stage < 4; ++stage) s.SetMaxAnisotropy(stage, 0);
    // Wireframe ends with this pass; light and fog would only be blended over the lines.
    if (wire) {
      s.SetDepthBias(0.0f, 0.0f);
      s.SetFill(kFillSolid);
      return;
    }
  }
  // Wireframe without the texture pass draws nothing, but the fill mode and bias set above still
  // have to be put back.
  if (wire) {
    s.SetDepthBias(0.0f, 0.0f);
    s.SetFill(kFillSolid);
    return;
  }

  const float normalScale[4] = {1.0f / w, 1.0f / h, 0, 0}, zero[4] = {0, 0, 0, 0};
  const float lightScale[4] = {1.0f / w, 1.0f / h, 0, 0}, lightOffset[4] = {0.5f / w, 0.5f / h, 0, 0};
  float extinction[4] = {0, 0, 0, 0}, polynomial[4] = {0, 0, 0, 0};
  // Without fog the extinction, including its fourth component, stays zero.
  if (lighting.fog) {
    for (int c = 0; c < 3; ++c) extinction[c] = fogExtinction[c] * kLog2E;
    extinction[3] = 1.0f;
    std::copy(fogPolynomial, fogPolynomial + 3, polynomial);
  }

  // Light pass: the terrain colour times twice the light.
  if (lighting.lighting) {
    if (settings.texturePass) {
      // Destination times source plus source times destination is twice the product, which makes
      // up for the halved light constants.
      s.SetBlend(kDspBlendOpAdd, kDestColor, kSrcColor);
      // The same surface is drawn again, so equal depths must pass; the depth is already written.
      s.SetDepth(kDspCompareLessEqual, false);
    } else {
      // With no ground colour to multiply, the light itself is drawn as an opaque surface.
      Opaque(s);
    }
    s.SetCull(kCullCcw);
    SetLightConstants(lighting);
    const SConstant constants[] = {
        {kLightCellSize, cell},           {kLightOrigin, origin},
        {kNormalMapScale, normalScale},   {kNormalMapOffset, zero},
        {kLightMapScale, lightScale},     {kLightMapOffset, lightOffset},
        {kLightCurrentRow1, sunShadowCurrent}, {kLightCurrentRow2, sunShadowCurrent + 4},
        {kLightPreviousRow1, sunShadowPrevious}, {kLightPreviousRow2, sunShadowPrevious + 4},
        {kLightFogExtinction, extinction}, {kLightFogPolynomial, polynomial}};
    DrawNearAndFar(view, ETrnShader::kVsTerrainLight, ETrnShader::kVsTerrainLightLod, kLightOrigin, constants,
                   std::size(constants));
  }

  // Fog pass: the sky added where the fog hides the ground.
  if (lighting.fog && lighting.sky) {
    // Plain addition: the light pass has already dimmed the ground by the fog, and this pass adds
    // what the sky contributes.
    s.SetBlend(kDspBlendOpAdd, kOne, kOne);
    s.SetDepth(kDspCompareLessEqual, false);
    CDspGeneratedPixelShader& ps = m_shaders->Pixel(ETrnShader::kPsTerrainFog);
    ps.Activate();
    DspSetSamplerEntry(ps, kFpLightMap, m_lightMap.get());
    DspSetSamplerEntry(ps, kFpSky, lighting.sky);
    const SConstant constants[] = {{kFogCellSize, cell},          {kFogOrigin, origin},
                                   {kFogLightMapScale, lightScale}, {kFogLightMapOffset, lightOffset},
                                   {kFogExtinction, extinction},    {kFogPolynomial, polynomial}};
    DrawNearAndFar(view, ETrnShader::kVsTerrainFog, ETrnShader::kVsTerrainFogLod, kFogOrigin, constants,
                   std::size(constants));
  }
  s.SetDepthBias(0.0f, 0.0f);
  s.SetFill(kFillSolid);
  Opaque(s);
}

// Draws the lists of the last Prepare for depth only, near and far alike, with depthRow passed
// straight to the vertex programs.
void CTrnDisplay::DrawDepth(CDspView* view, const float depthRow[4], const STrnDrawSettings&) {
  if (!view || !State()) return;
  Opaque(*State());
  m_main.BindShadowmapPixelShader(nullptr, 0.0f);
  const float cell[4] = {m_cellSizeX, m_cellSizeZ, 0, 0}, origin[4] = {m_originX, m_originZ, 0, 0};
  // kDepthOrigin holds the map's origin for the near batches and is replaced by each patch's
  // corner in the far draw.
  const SConstant constants[] = {{kDepthCellSize, cell}, {kDepthOrigin, origin}, {kDepthRow, depthRow}};
  DrawNearAndFar(view, ETrnShader::kVsTerrainRtsm, ETrnShader::kVsTerrainLodRtsm, kDepthOrigin, constants,
                 std::size(constants));
}
