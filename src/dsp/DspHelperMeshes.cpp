/*
 * Builds a flattened ring and a ball of three wire circles and writes them into vertex and index
 * buffers. The ring gets its geometry from its constructor. The ball writes its indices once and
 * its vertices again on each SetRadius, which works because the joining of the points does not
 * depend on the radius. Buffer writes run between a lock and an unlock and are skipped when the
 * lock fails.
 */
#include "dsp/DspHelperMeshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/DbgAssert.h"
#include "dsp/DspVertices.h"
#include "dsp/DspView.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

}  // namespace

// i turns around the Y axis from +Z towards -X, j around the cross-section from the outer edge.
// With radius 2 and width 0.5, (0, 0) lies at z = 2.5; with 4 segments across, j = 2 lies on the
// inner edge at z = 1.5, its normal facing the axis.
void CDonutMesh::MakeVertex(float radius, float width, uint32_t i, uint32_t j, uint32_t around, uint32_t across,
                            SVertex& out) {
  const float theta = kTwoPi * static_cast<float>(i) / static_cast<float>(around);
  const float phi = kTwoPi * static_cast<float>(j) / static_cast<float>(across);
  const float ring = radius + width * std::cos(phi);
  out.position[0] = -std::sin(theta) * ring;
  out.position[1] = 0.1f * width * width * std::sin(phi);
  out.position[2] = std::cos(theta) * ring;
  out.normal[0] = -std::sin(theta) * std::cos(phi);
  out.normal[1] = 0.1f * width * std::sin(phi);
  out.normal[2] = std::cos(theta) * std::cos(phi);
  out.uv[0] = 0.0f;
  out.uv[1] = 0.0f;
}

// The caller provides room for 6 * around * across entries. The modulo joins the last segment to
// the first without duplicate vertices: for 4 around and 3 across, quad (3, 2) gives 11, 9, 2 and
// 9, 0, 2.
void CDonutMesh::MakeIndices(uint32_t around, uint32_t across, uint32_t* out) {
  for (uint32_t i = 0; i < around; ++i) {
    const uint32_t i1 = (i + 1) % around;
    for (uint32_t j = 0; j < across; ++j) {
      const uint32_t j1 = (j + 1) % across;
      *out++ = i * across + j;
      *out++ = i * across + j1;
      *out++ = i1 * across + j;
      *out++ = i * across + j1;
      *out++ = i1 * across + j1;
      *out++ = i1 * across + j;
    }
  }
}

// Counts of 0 become 1 both for the buffer sizes and for the members, so the loops below match
// what was allocated.
CDonutMesh::CDonutMesh(float radius, float width, uint32_t around, uint32_t across, bool bits32)
    : CDspStdMesh(std::max(around, 1u) * std::max(across, 1u), 6 * std::max(around, 1u) * std::max(across, 1u),
                  bits32),
      m_around(std::max(around, 1u)),
      m_across(std::max(across, 1u)) {
  const float box = radius + width;
  const float half = 0.1f * width * width;
  const float bounds[6] = {-box, -half, -box, box, half, box};
  // The local `box` hides the member, hence this->.
  std::copy(std::begin(bounds), std::end(bounds), this->box);
  SVertex* vertices = nullptr;
  if (LockVertices(vertices)) {
    for (uint32_t i = 0; i < m_around; ++i)
      for (uint32_t j = 0; j < m_across; ++j)
        MakeVertex(radius, width, i, j, m_around, m_across, vertices[i * m_across + j]);
    UnlockVertices();
  }
  // Built in 32 bits first, so that one routine serves both index widths.
  std::vector<uint32_t> indices(6 * m_around * m_across);
  MakeIndices(m_around, m_across, indices.data());
  if (bits32) {
    uint32_t* data = nullptr;
    if (LockIndices32(data)) {
      std::copy(indices.begin(), indices.end(), data);
      UnlockIndices();
    }
  } else {
    uint16_t* data = nullptr;
    if (LockIndices16(data)) {
      // Keeps the low 16 bits, so a 16-bit ring needs around * across to be at most 65536.
      for (size_t k = 0; k < indices.size(); ++k) data[k] = static_cast<uint16_t>(indices[k]);
      UnlockIndices();
    }
  }
}

namespace {

constexpr float kSphereStep = 0.17453294f;  // 10 degrees
constexpr float kMagenta[3] = {1, 0, 1};

}  // namespace

CSphereMesh::CSphereMesh()
    : CDspMesh(3 * kPointsPerCircle, 6 * kPointsPerCircle, 1, kDspLineList),
      m_vertices(std::make_unique<CDspSimpleVertices>(3 * kPointsPerCircle, 0)),
      m_indices(std::make_unique<CDspStdIndices>(6 * kPointsPerCircle, 0)),
      m_material(kMagenta, 0) {
  // Each point is joined to the next of its own circle, and point 35 back to point 0, giving 36
  // separate lines a circle.
  uint16_t* indices = nullptr;
  if (m_indices->LockAll(indices)) {
    for (uint32_t circle = 0; circle < 3; ++circle) {
      const uint32_t first = circle * kPointsPerCircle;
      for (uint32_t k = 0; k < kPointsPerCircle; ++k) {
        *indices++ = static_cast<uint16_t>(first + k);
        *indices++ = static_cast<uint16_t>(first + (k + 1) % kPointsPerCircle);
      }
    }
    m_indices->Unlock();
  }
  // Gives the vertices and the box defined contents before a caller chooses a radius.
  SetRadius(0.0f);
}

CSphereMesh::~CSphereMesh() = default;

CDspVertices* CSphereMesh::GetVertices(uint32_t stream) { return stream == 0 ? m_vertices.get() : nullptr; }

CDspIndices* CSphereMesh::GetIndices() { return m_indices.get(); }

void CSphereMesh::SetRadius(float radius) {
  float* v = nullptr;
  const bool locked = m_vertices->LockAll(v);
  BASE_ASSERT_MSG(locked, "tool\\Helper\\SphereMesh: the circles cannot be locked");
  if (locked) {
    for (uint32_t k = 0; k < kPointsPerCircle; ++k) {
      const float angle = kSphereStep * static_cast<float>(k);
      const float c = radius * std::cos(angle);
      const float s = radius * std::sin(angle);
      // Circles lie one after another in the buffer: point 9 of the XY circle is vertex 45, at (0,
      // r, 0) but for rounding.
      const float points[3][3] = {{c, 0, s}, {c, s, 0}, {0, c, s}};  // XZ, XY, YZ
      for (uint32_t circle = 0; circle < 3; ++circle)
        std::copy(points[circle], points[circle] + 3, v + 3 * (circle * kPointsPerCircle + k));
    }
    m_vertices->Unlock();
  }
  for (int a = 0; a < 3; ++a) {
    box[a] = m_center[a] - radius;
    box[a + 3] = m_center[a] + radius;
  }
}

void CSphereMesh::SetColor(const float color[3]) { std::copy(color, color + 3, m_material.block.color); }

// Without a view nothing is touched; otherwise the answer is that of Render.
bool CSphereMesh::Draw(CDspView* view, const CGeoTransform& world) {
  if (!view) return false;
  view->SetWorldTransform(world);
  return Render(view, &m_params, &m_material, nullptr, 0);
}
