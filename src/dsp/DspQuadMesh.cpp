/*
 * Builds an eight-corner box mesh whose indices are written once in the constructor, while its
 * corners can be rewritten later through SetBox. Draw first gives the view the world transform and
 * then renders with the mesh's own parameters and material, so a colour set by SetColor is what
 * the next Draw uses. The corner numbering is shared by the index tables and SetBox, so both must
 * change together.
 */
#include "dsp/DspQuadMesh.h"

#include <algorithm>

#include "base/DbgAssert.h"
#include "dsp/DspVertices.h"
#include "dsp/DspView.h"

namespace {

// Corner i has x from bit 0, y from bit 1 and z from bit 2 (set: the maximum).
constexpr uint16_t kWireIndices[24] = {0, 1, 2, 3, 4, 5, 6, 7,   // along x
                                       0, 2, 1, 3, 4, 6, 5, 7,   // along y
                                       0, 4, 1, 5, 2, 6, 3, 7};  // along z
// Two triangles per face, clockwise seen from outside (the front faces).
constexpr uint16_t kSolidIndices[36] = {0, 2, 3, 0, 3, 1,   // -z
                                        4, 5, 7, 4, 7, 6,   // +z
                                        0, 4, 6, 0, 6, 2,   // -x
                                        1, 3, 7, 1, 7, 5,   // +x
                                        0, 1, 5, 0, 5, 4,   // -y
                                        2, 6, 7, 2, 7, 3};  // +y
constexpr float kGreen[3] = {0, 1, 0};

}  // namespace

CDspQuadMesh::CDspQuadMesh(bool solid)
    : CDspMesh(8, solid ? 36 : 24, 1, solid ? kDspTriangleList : kDspLineList),
      m_vertices(std::make_unique<CDspSimpleVertices>(8, 0)),
      m_indices(std::make_unique<CDspStdIndices>(solid ? 36 : 24, 0)),
      m_material(kGreen, 0) {
  uint16_t* indices = nullptr;
  // The table copied has to match the count given to the base and to the buffer: 36 for twelve
  // triangles, 24 for twelve edges.
  if (m_indices->LockAll(indices)) {
    if (solid) {
      std::copy(std::begin(kSolidIndices), std::end(kSolidIndices), indices);
    } else {
      std::copy(std::begin(kWireIndices), std::end(kWireIndices), indices);
    }
    m_indices->Unlock();
  }
  SetBox(box, box + 3);
}

CDspQuadMesh::~CDspQuadMesh() = default;

CDspVertices* CDspQuadMesh::GetVertices(uint32_t stream) { return stream == 0 ? m_vertices.get() : nullptr; }

CDspIndices* CDspQuadMesh::GetIndices() { return m_indices.get(); }

// The corners may come in any order on each axis: (2, 0, 5) and (1, 3, 4) give lo (1, 0, 4) and hi
// (2, 3, 5). Working in lo and hi also lets the constructor pass the mesh's own box as input.
void CDspQuadMesh::SetBox(const float corner0[3], const float corner1[3]) {
  float lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::min(corner0[a], corner1[a]);
    hi[a] = std::max(corner0[a], corner1[a]);
  }
  float* v = nullptr;
  const bool locked = m_vertices->LockAll(v);
  BASE_ASSERT_MSG(locked, "DspMeshVariants: the box corners cannot be locked");
  if (locked) {
    for (int i = 0; i < 8; ++i) {
      // Corner 5 is binary 101, so it takes hi x, lo y and hi z.
      v[i * 3 + 0] = (i & 1) ? hi[0] : lo[0];
      v[i * 3 + 1] = (i & 2) ? hi[1] : lo[1];
      v[i * 3 + 2] = (i & 4) ? hi[2] : lo[2];
    }
    m_vertices->Unlock();
  }
  for (int a = 0; a < 3; ++a) {
    box[a] = lo[a];
    box[a + 3] = hi[a];
  }
}

void CDspQuadMesh::SetColor(const float color[3]) { std::copy(color, color + 3, m_material.block.color); }

bool CDspQuadMesh::Draw(CDspView* view, const CGeoTransform& world) {
  if (!view) return false;
  view->SetWorldTransform(world);
  return Render(view, &m_params, &m_material, nullptr, 0);
}
