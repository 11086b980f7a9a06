#include "vis/view/VisOcean.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/GeoBox.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspVertices.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"
#include "geo/GeoCamera.h"
#include "geo/TrnHeightField.h"
#include "vis/base/VisWaterMap.h"

namespace {

constexpr uint32_t kFillWire = 0xB02, kFillSolid = 0xB01;
constexpr int32_t kFarStep = 512, kRingStep = 16, kFineStep = 4;
// Metres of water assumed below the open sea beyond the map's edge.
constexpr float kVisOpenSeaDepth = 10.0f;

// Grid coordinates of a map of `cells`: columns from -656 growing by 512
// after the first and before the last, by 4 over the map and a band of 32
// cells around it, else by 16.
std::vector<int32_t> OceanGridLines(uint32_t cells, uint32_t count) {
  std::vector<int32_t> lines(count);
  int32_t at = -656;
  const int64_t fineEnd = int64_t(cells / 4) + 24;
  for (uint32_t j = 0; j < count; ++j) {
    lines[j] = at;
    if (j > 7 && int64_t(j) < fineEnd) at += kFineStep;
    else if (j == 0 || j + 2 == count) at += kFarStep;
    else at += kRingStep;
  }
  return lines;
}

// Where the camera's frustum meets the level plane at `height`: the corners
// of that polygon (x, z), widened into `box`. False when the frustum reaches
// the plane's horizon, so that the polygon has no end. A view whose far
// plane lies at infinity has infinite far corners: its sides are then the
// rays from the eye through the near corners.
bool FrustumOnLevel(const CGeoCamera& camera, float height, float box[4], bool& any) {
  const auto& c = camera.GetCorners();
  bool farFinite = true;
  for (int i = 4; i < 8; ++i) farFinite = farFinite && std::isfinite(c[i].x) && std::isfinite(c[i].y) && std::isfinite(c[i].z);
  const auto add = [&](const CGeoVector3& p) {
    box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.z);
    box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.z);
    any = true;
  };
  // The crossing of the segment (or, `ray`, the half line) from p along d.
  const auto cross = [&](const CGeoVector3& p, const CGeoVector3& d, bool ray) {
    if (d.y == 0.0f) return false;
    const float s = (height - p.y) / d.y;
    if (!(s >= 0.0f) || (!ray && s > 1.0f)) return false;
    add(p + d * s);
    return true;
  };
  bool sideMissed = false;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    cross(c[i], c[j] - c[i], false);
    if (farFinite) {
      cross(c[i + 4], c[j + 4] - c[i + 4], false);
      cross(c[i], c[i + 4] - c[i], false);
    } else if (!cross(c[i], c[i] - camera.GetEye(), true)) {
      sideMissed = true;
    }
  }
  return !(sideMissed && any);
}

}  // namespace

CVisOcean::CVisOcean(uint32_t cellsX, uint32_t cellsZ, float cellSize, float level, CGdWorld* world,
                     const CGdIdAdministration* ids)
    : CDrwNode(nullptr, nullptr),
      m_cellsX(cellsX),
      m_cellsZ(cellsZ),
      m_columns(cellsX / 4 + 33),
      m_rows(cellsZ / 4 + 33),
      m_cellSize(cellSize),
      m_level(level),
      m_world(world),
      m_ids(ids) {
  if (world) m_heights = &world->GetHeightField();
  RemoveFlags(kDrwNodeDrawable | kDrwNodeFogHidden);
  m_extent[2] = cellSize * float(cellsX);
  m_extent[3] = cellSize * float(cellsZ);
  m_plane[3] = -level;
  m_material.SetSetName(0, m_colorName);
  m_material.SetSetName(1, m_waveName);
  m_material.OnWaterParametersChanged();
  m_material.grid[0] = m_material.grid[1] = cellSize;
  m_material.grid[2] = level;
  m_wetWordsPerRow = (cellsX / 4 + 31) / 32;
  m_wetBlocks.assign(size_t(m_wetWordsPerRow) * (cellsZ / 4), 0u);
  // The vertex grid.
  const std::vector<int32_t> xs = OceanGridLines(cellsX, m_columns), zs = OceanGridLines(cellsZ, m_rows);
  m_vertices.resize(size_t(m_columns) * m_rows);
  for (uint32_t i = 0; i < m_rows; ++i)
    for (uint32_t j = 0; j < m_columns; ++j) {
      SVisWaterVertex& v = m_vertices[size_t(i) * m_columns + j];
      v.x = static_cast<int16_t>(xs[j]);
      v.z = static_cast<int16_t>(zs[i]);
    }
  m_mesh.Vertices() = std::make_unique<CDspTemplateVertices<SVisWaterVertex>>(uint32_t(m_vertices.size()), 0);
  m_mesh.vertexCount = uint32_t(m_vertices.size());
  m_rebuild = 1;
}

CVisOcean::~CVisOcean() = default;

float CVisOcean::TerrainHeight(int32_t x, int32_t z) const {
  if (!m_heights) return 0.0f;
  // The field masks row and column with its size.
  return m_heights->GetSample(uint32_t(std::clamp<int32_t>(x, 0, int32_t(m_cellsX))),
                              uint32_t(std::clamp<int32_t>(z, 0, int32_t(m_cellsZ))));
}

void CVisOcean::UpdateRow() {
  const float cx = (m_extent[0] + m_extent[2]) * 0.5f, cz = (m_extent[1] + m_extent[3]) * 0.5f;
  const float half = std::min(m_extent[2] - m_extent[0], m_extent[3] - m_extent[1]) * 0.5f;
  const size_t end = std::min(m_vertices.size(), size_t(m_nextVertex) + m_columns);
  for (size_t k = m_nextVertex; k < end; ++k) {
    SVisWaterVertex& v = m_vertices[k];
    float d = std::min(TerrainHeight(v.x, v.z) - m_level, 0.0f);
    // Beyond the map there is no ground to see through the water: the edge
    // sample would leave a dry edge's sea clear and show the empty frame
    // behind it, so the open sea is taken as deep there.
    const bool outside = v.x < 0 || v.z < 0 || int32_t(v.x) > int32_t(m_cellsX) || int32_t(v.z) > int32_t(m_cellsZ);
    if (outside) d = std::min(d, -kVisOpenSeaDepth);
    const float a = half > 0.0f ? std::max(std::fabs(float(v.x) * m_cellSize - cx),
                                           std::fabs(float(v.z) * m_cellSize - cz)) / half
                                : 0.0f;
    // Up to 129 times deeper towards the border; the waves fade beyond it.
    v.depth = (std::pow(std::min(a, 1.0f), 16.0f) * 128.0f + 1.0f) * d;
    v.scale = std::exp(-2.0f * std::max(a - 1.0f, 0.0f));
    v.zero = 0.0f;
  }
  m_nextVertex = uint32_t(end);
  if (m_nextVertex >= m_vertices.size()) {
    m_nextVertex = 0;
    UploadVertices();
  }
}

void CVisOcean::UploadVertices() {
  SVisWaterVertex* out = nullptr;
  CDspVertices* buffer = m_mesh.Vertices().get();
  if (!buffer || buffer->GetVertexCount() == 0 || !buffer->LockAll(out) || !out) return;
  std::copy(m_vertices.begin(), m_vertices.end(), out);
  buffer->Unlock();
}

bool CVisOcean::IsBlockWet(uint32_t bx, uint32_t bz) const {
  if (bx >= m_cellsX / 4 || bz >= m_cellsZ / 4) return false;
  return (m_wetBlocks[size_t(bz) * m_wetWordsPerRow + bx / 32] >> (bx % 32)) & 1u;
}

void CVisOcean::BuildIndices() {
  m_indices.clear();
  m_anyWet = false;
  const uint32_t blocksX = m_cellsX / 4, blocksZ = m_cellsZ / 4;
  for (uint32_t i = 0; i + 1 < m_rows; ++i)
    for (uint32_t j = 0; j + 1 < m_columns; ++j) {
      const uint32_t f = i * m_columns + j;
      const SVisWaterVertex& v = m_vertices[f];
      const SVisWaterVertex& o = m_vertices[f + m_columns + 1];
      if (v.x >= 0 && v.z >= 0 && uint32_t(v.x) < m_cellsX && uint32_t(v.z) < m_cellsZ) {
        bool wet = false;
        for (int32_t z = v.z; z <= o.z && !wet; ++z)
          for (int32_t x = v.x; x <= o.x && !wet; ++x) wet = !(TerrainHeight(x, z) > m_level);
        const uint32_t bx = uint32_t(v.x) / 4, bz = uint32_t(v.z) / 4;
        if (bx < blocksX && bz < blocksZ) {
          uint32_t& word = m_wetBlocks[size_t(bz) * m_wetWordsPerRow + bx / 32];
          word = wet ? (word | (1u << (bx % 32))) : (word & ~(1u << (bx % 32)));
        }
        if (!wet) continue;
        m_anyWet = true;
      }
      // The diagonals alternate in a checkerboard.
      if ((j & 1) != (i & 1)) {
        m_indices.insert(m_indices.end(), {f, f + m_columns, f + 1, f + 1, f + m_columns, f + m_columns + 1});
      } else {
        m_indices.insert(m_indices.end(), {f, f + m_columns, f + m_columns + 1, f, f + m_columns + 1, f + 1});
      }
    }
  UploadIndices();
}

void CVisOcean::UploadIndices() {
  // 16-bit indices reach 65,535 vertices: past about 892 cells the grid
  // needs 32-bit ones.
  const bool bits32 = m_vertices.size() > 0xFFFF;
  auto indices = std::make_unique<CDspIndices>();
  indices->Create(uint32_t(m_indices.size()), bits32, 0);
  void* data = nullptr;
  if (!m_indices.empty() && indices->Lock(data, 0, 0, false) && data) {
    if (bits32) {
      std::copy(m_indices.begin(), m_indices.end(), static_cast<uint32_t*>(data));
    } else {
      auto* out = static_cast<uint16_t*>(data);
      for (size_t k = 0; k < m_indices.size(); ++k) out[k] = static_cast<uint16_t>(m_indices[k]);
    }
    indices->Unlock();
  }
  m_mesh.Indices() = std::move(indices);
  m_mesh.indexCount = uint32_t(m_indices.size());
}

void CVisOcean::Render(CDspView* view, const SDspDrawParams& params, bool reflects) {
  if (m_rebuild) {
    m_nextVertex = 0;
    for (uint32_t r = 0; r < m_rows; ++r) UpdateRow();
    BuildIndices();
    m_rebuild = 0;
  } else if (m_ids && m_ids->GetState() == kGdStateMapEditor) {
    // The editor's terrain may change under the water.
    UpdateRow();
  }
  m_material.reflectionAllowed = reflects;
  m_material.grid[2] = m_level;
  if (!view || m_indices.empty()) return;
  m_mesh.Render(view, &params, &m_material, nullptr, 0);
  m_mesh.Render(view, &params, &m_material, nullptr, 1);
  if (!m_extraPass) return;
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (!state) return;
  state->SetDepthBias(kExtraPassBias, kExtraPassSlopeBias);
  state->SetFill(kFillWire);
  m_mesh.Render(view, &params, &m_material, nullptr, 2);
  state->SetFill(kFillSolid);
  state->SetDepthBias(0.0f, 0.0f);
}

bool CVisOcean::IsInView(const CGeoCamera& camera) const {
  // Where the view meets the sea's surface (with a metre of waves either
  // way): any of it beyond the map's border is open sea; inside, a wet
  // block must be in view. The terrain's cover is not looked at.
  const float low = m_level - 1.0f, high = m_level + 1.0f;
  float seen[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  bool any = false;
  if (!FrustumOnLevel(camera, low, seen, any) || !FrustumOnLevel(camera, high, seen, any)) return true;
  if (!any) return false;
  if (seen[0] < m_extent[0] || seen[1] < m_extent[1] || seen[2] > m_extent[2] || seen[3] > m_extent[3]) return true;
  if (!m_anyWet) return false;
  const float block = 4.0f * m_cellSize;
  const uint32_t bx0 = uint32_t(std::max(0.0f, seen[0] / block)), bz0 = uint32_t(std::max(0.0f, seen[1] / block));
  const uint32_t bx1 = std::min(m_cellsX / 4, uint32_t(seen[2] / block) + 1);
  const uint32_t bz1 = std::min(m_cellsZ / 4, uint32_t(seen[3] / block) + 1);
  for (uint32_t bz = bz0; bz < bz1; ++bz)
    for (uint32_t bx = bx0; bx < bx1; ++bx) {
      if (!IsBlockWet(bx, bz)) continue;
      const CGeoBox box(CGeoVector3(float(bx) * block, low, float(bz) * block),
                        CGeoVector3(float(bx + 1) * block, high, float(bz + 1) * block));
      if (camera.IsBoxVisible(box)) return true;
    }
  return false;
}

void CVisOcean::SetColorParameters(const std::string& name) {
  m_colorName = name;
  m_material.SetSetName(0, name);
  m_material.OnWaterParametersChanged();
}

void CVisOcean::SetWaveParameters(const std::string& name) {
  m_waveName = name;
  m_material.SetSetName(1, name);
  m_material.OnWaterParametersChanged();
}

void CVisOcean::SetWaterLevel(float level) {
  if (level == m_level) return;
  m_level = level;
  m_plane[3] = -level;
  m_material.grid[2] = level;
  m_rebuild = 1;
}

bool CVisOcean::CoversBox(const CGeoBox& box) const {
  const float x = (box.min.x + box.max.x) * 0.5f, z = (box.min.z + box.max.z) * 0.5f;
  if (!(x >= m_extent[0] && x < m_extent[2] && z >= m_extent[1] && z < m_extent[3])) return true;
  const auto cx = static_cast<int64_t>(std::floor(x / m_cellSize)), cz = static_cast<int64_t>(std::floor(z / m_cellSize));
  // A lake's cell belongs to the lake; dry ground to no water.
  if (m_world && VisGetWaterAt(m_world->GetWaterMap(), cx, cz)) return false;
  const float ground = m_heights ? m_heights->GetHeight(x * m_heights->GetInvCellSizeX(),
                                                        z * m_heights->GetInvCellSizeY())
                                 : 0.0f;
  return ground < m_level;
}
