/*
 * Keeps a flat terrain decal matched to the cells beneath it. The first living decal builds the
 * shared grids through BuildGrid and the last one to go empties them, with a process-wide count
 * tying the two together. UpdateBoundingBox derives the world-to-decal matrix from size, flip and
 * world transform, finds the cell block under the four corners and fetches the grid of that size
 * and parity. It has to run before CopyProjection or the shared mesh give useful values, and again
 * after a flip, since SetFlipped only stores its flag.
 */
#include "trn/TrnDecalDynamicBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspTemplateMesh.h"
#include "dsp/DspTexture.h"
#include "geo/TrnHeightField.h"

namespace {

using TDecalGrid = CDspTemplateMesh<CTrnDecalDynamicBase::SDecalVertex>;

// The shared grids and the count of living decals that fills and empties
// them: display resources of the process, not game state.
struct SDecalGrids {
  // Slot 2 * (n - 1) + p holds block size n with parity p: n = 1, p = 0 is slot 0 and n = 15, p =
  // 1 is slot 29.
  std::array<std::unique_ptr<TDecalGrid>, CTrnDecalDynamicBase::kGridCount> meshes;
  int32_t instances = 0;
};

SDecalGrids& Grids() {
  static SDecalGrids grids;
  return grids;
}

void FillGrids() {
  std::vector<CTrnDecalDynamicBase::SDecalVertex> vertices;
  std::vector<uint16_t> indices;
  for (int32_t n = 1; n <= CTrnDecalDynamicBase::kMaxBlock; ++n) {
    for (int32_t p = 0; p < 2; ++p) {
      CTrnDecalDynamicBase::BuildGrid(n, p, vertices, indices);
      auto& mesh = Grids().meshes[2 * (n - 1) + p];
      // The mesh objects survive EmptyGrids, so a refill reuses them and a pointer obtained
      // earlier keeps its address.
      if (!mesh) mesh = std::make_unique<TDecalGrid>();
      DspFillTemplateMesh(*mesh, vertices, indices);
    }
  }
}

void EmptyGrids() {
  for (auto& mesh : Grids().meshes) {
    if (!mesh) continue;
    mesh->Vertices() = std::make_unique<CDspTemplateVertices<CTrnDecalDynamicBase::SDecalVertex>>(0, 0);
    mesh->Indices() = std::make_unique<CDspIndices>();
    mesh->Indices()->Create(0, false, 0);
    mesh->vertexCount = 0;
    mesh->indexCount = 0;
  }
}

}  // namespace

// Gives (n + 1)² vertices and 6n² indices. At n = 15 that is 256 vertices, which exactly fill 64
// height registers of four components, so a larger block would need more registers.
void CTrnDecalDynamicBase::BuildGrid(int32_t n, int32_t p, std::vector<SDecalVertex>& vertices,
                                     std::vector<uint16_t>& indices) {
  vertices.clear();
  indices.clear();
  for (int32_t row = 0; row <= n; ++row) {
    for (int32_t column = 0; column <= n; ++column) {
      const int32_t index = row * (n + 1) + column;
      // The division is done on integers before the cast: for n = 2, row 2, column 1 the index is
      // 7, hence register 1, component 3.
      vertices.push_back({static_cast<float>(column), static_cast<float>(row), static_cast<float>(index / 4),
                          static_cast<float>(index % 4)});
    }
  }
  const auto at = [n](int32_t row, int32_t column) { return static_cast<uint16_t>(row * (n + 1) + column); };
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      const uint16_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
      // The terrain's own split: odd cells along b-c, even ones along a-d.
      if ((i ^ j ^ p) & 1) {
        indices.insert(indices.end(), {a, c, b, b, c, d});
      } else {
        indices.insert(indices.end(), {a, c, d, a, d, b});
      }
    }
  }
}

CDspMesh* CTrnDecalDynamicBase::GetSharedGrid(int32_t n, int32_t p) {
  // The count is tested because emptied meshes still exist and would otherwise be returned without
  // vertices.
  if (Grids().instances == 0 || n < 1 || n > kMaxBlock || p < 0 || p > 1) return nullptr;
  return Grids().meshes[2 * (n - 1) + p].get();
}

CTrnDecalDynamicBase::CTrnDecalDynamicBase(CTrnHeightField* heightField, float size, IDrwRenderScene* context,
                                           CDrwNodeLink* link)
    : CDrwNode(context, link), m_heightField(heightField), m_size(size) {
  Register();
  // A copy keeps its source's class (a ring sets its own).
  SetRenderClassMask(kTrnDecalRenderClass);
}

CTrnDecalDynamicBase::CTrnDecalDynamicBase(const CTrnDecalDynamicBase& source, IDrwRenderScene* context)
    : CDrwNode(source, context), m_heightField(source.m_heightField), m_size(source.m_size) {
  Register();
}

void CTrnDecalDynamicBase::Register() {
  // Until the first successful update the projection planes are all zero.
  for (auto& row : m_worldToDecal.m) std::fill(std::begin(row), std::end(row), 0.0f);
  if (Grids().instances++ == 0) FillGrids();
  AddFlags(kDrwNodeDrawable);
  const CDspBaseMain* main = GetDisplayDriver();
  m_refreshStamp = (main ? main->GetFrameCounter() : 0) + 1;
}

CTrnDecalDynamicBase::~CTrnDecalDynamicBase() {
  if (--Grids().instances == 0) EmptyGrids();
}

CDrwNode* CTrnDecalDynamicBase::Clone(IDrwRenderScene* context) const {
  return new CTrnDecalDynamicBase(*this, context == OwnContext() ? GetContext() : context);
}

void CTrnDecalDynamicBase::SetSize(float size) {
  m_size = std::clamp(size, kMinSize, kMaxSize);
  UpdateBoundingBox();
}

void CTrnDecalDynamicBase::SetAddressMode(int32_t mode) {
  if (mode < 0 || mode > 2) return;
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  const int32_t handle = GetDecalTextureHandle();
  if (!manager || handle == -1) return;
  manager->SetSamplerState(handle, kDspSamplerAddressW, 0x501 + static_cast<uint32_t>(mode));
}

void CTrnDecalDynamicBase::UpdateBoundingBox() {
  const float h = m_size * 0.5f;
  CGeoMatrix44 s;
  s.m[0][0] = 2.0f * h;
  s.m[1][1] = 0.0f;
  s.m[1][2] = m_flipped ? -2.0f * h : 2.0f * h;
  // The third local axis carries the height. Without it the flat square would leave y out of the
  // matrix, and there would be no inverse. For size 4, unflipped, u and v from 0 to 1 run from -2
  // to 2 in x and z; the flip runs v from 2 to -2.
  s.m[2][1] = 1.0f;
  s.m[2][2] = 0.0f;
  s.m[3][0] = -h;
  s.m[3][2] = m_flipped ? h : -h;
  // Only the horizontal part of the world transform: the decal lies flat.
  const CGeoTransform& world = GetWorldTransform();
  CGeoMatrix44 flat;
  flat.m[0][0] = world.rotation.m[0][0];
  flat.m[0][2] = world.rotation.m[0][2];
  flat.m[1][1] = world.rotation.m[1][1];
  flat.m[2][0] = world.rotation.m[2][0];
  flat.m[2][2] = world.rotation.m[2][2];
  flat.m[3][0] = world.translation.x;
  flat.m[3][2] = world.translation.z;
  const CGeoMatrix44 p = s * flat;
  const float determinant = p.Determinant();
  // A zero scale has no projection: keep the last block, draw nothing.
  m_degenerate = !(std::isfinite(determinant) && determinant != 0.0f);
  if (m_degenerate) {
    // Equal previous and current values make BlockChanged report false, so a decal without a
    // projection does not look as if it had moved.
    m_previousColumn = m_blockColumn;
    m_previousRow = m_blockRow;
    m_previousSize = m_blockSize;
    return;
  }
  m_worldToDecal = p.Inverse();

  const float invX = m_heightField ? m_heightField->GetInvCellSizeX() : 1.0f;
  const float invY = m_heightField ? m_heightField->GetInvCellSizeY() : 1.0f;
  float minX = 3.4028235e38f, maxX = -3.4028235e38f, minY = 3.4028235e38f, maxY = -3.4028235e38f;
  for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}) {
    float out[4];
    // Row vector (u, v, 0, 1) times p gives the corner's world position.
    for (int c = 0; c < 4; ++c) out[c] = u * p.m[0][c] + v * p.m[1][c] + p.m[3][c];
    const float gx = out[0] / out[3] * invX;
    const float gy = out[2] / out[3] * invY;
    minX = std::min(minX, gx);
    maxX = std::max(maxX, gx);
    minY = std::min(minY, gy);
    maxY = std::max(maxY, gy);
  }
  const float t = 1.0f / static_cast<float>(m_cellStep);
  // Floor and ceil take in cells touched only in part. Size 4 unrotated at x = 10.5 on unit cells
  // spans 8.5 to 12.5, so columns 8 to 13, five cells; at z = 20 it needs four rows, and the
  // square block takes the larger, five.
  const auto x0 = static_cast<int32_t>(std::floor(minX * t));
  const auto x1 = static_cast<int32_t>(std::ceil(maxX * t));
  const auto y0 = static_cast<int32_t>(std::floor(minY * t));
  const auto y1 = static_cast<int32_t>(std::ceil(maxY * t));
  // Saved before the new block is stored, since BlockChanged compares the two.
  m_previousColumn = m_blockColumn;
  m_previousRow = m_blockRow;
  m_previousSize = m_blockSize;
  m_blockColumn = x0;
  m_blockRow = y0;
  m_blockSize = std::clamp(std::max(x1 - x0, y1 - y0), 1, kMaxBlock);
  // The low bit is 0 or 1 for negative origins too: (-3 ^ 4) & 1 is 1.
  m_sharedMesh = GetSharedGrid(m_blockSize, (x0 ^ y0) & 1);
}

void CTrnDecalDynamicBase::CopyProjection(float uPlane[4], float vPlane[4], float blockOrigin[4]) const {
  for (int r = 0; r < 4; ++r) {
    // A plane is a matrix column, so u is the dot product of (x, y, z, 1) with uPlane. Only the
    // first two elements of blockOrigin are written.
    uPlane[r] = m_worldToDecal.m[r][0];
    vPlane[r] = m_worldToDecal.m[r][1];
  }
  blockOrigin[0] = static_cast<float>(m_blockColumn);
  blockOrigin[1] = static_cast<float>(m_blockRow);
}
