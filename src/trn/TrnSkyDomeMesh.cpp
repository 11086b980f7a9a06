/*
 * Builds a fixed triangle grid of sky directions in the constructor and hands it to the renderer
 * on request. Positions are unit directions, and the texture coordinates carry the angles they
 * were made from. Draw flags the stream as changed before rendering it and does nothing in an
 * inactive view.
 */
#include "trn/TrnSkyDomeMesh.h"

#include <cmath>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspView.h"

namespace {
int16_t Short(float unit) { return static_cast<int16_t>(unit * 32767.0f); }
}  // namespace

CTrnSkyDomeMesh::CTrnSkyDomeMesh() : m_mesh(std::make_unique<CDspStreamMesh<STrnDomeVertex>>()) {
  m_mesh->primitiveType = kDspTriangleList;
  m_mesh->vertices.Resize(kVertexCount);
  for (uint32_t i = 0; i < kSide; ++i) {
    // Rows 1 to 16 run v from 0.5 to 1, so e runs from 0 to 1. Row 4 has v = 0.6, e = 0.2 and an
    // elevation of 0.04 x pi/2: rows crowd at the horizon.
    const float v = i == 0 ? 0.0f : float(i - 1) * 0.033333335f + 0.5f;
    const float e = 2.0f * v - 1.0f;
    const float elevation = e * std::fabs(e) * 1.5707964f;
    for (uint32_t j = 0; j < kSide; ++j) {
      // Column 16 repeats the direction of column 0 with u = 1, so that u does not run backwards
      // across the seam.
      const float u = float(j) * 0.0625f;
      const float azimuth = u * 6.2831855f;
      const CGeoVector3 direction = DirectionFromAngles(azimuth, elevation);
      STrnDomeVertex& out = m_mesh->vertices[i * kSide + j];
      out = STrnDomeVertex();
      out.position[0] = Short(direction.x);
      out.position[1] = Short(direction.y);
      out.position[2] = Short(direction.z);
      out.uv[0] = Short(u);
      out.uv[1] = Short(e);
    }
  }
  m_mesh->indices.Reserve(kIndexCount);
  for (uint32_t b0 = 0; b0 < kSide * (kSide - 1); b0 += kSide) {
    for (uint32_t k = 0; k < kSide - 1; ++k) {
      const auto b = static_cast<uint16_t>(b0 + k);
      // b + 17 is the same column one row up; 16 x 16 cells of 6 indices make 1536.
      for (uint16_t index : {b, uint16_t(b + 18), uint16_t(b + 17), b, uint16_t(b + 1), uint16_t(b + 18)}) {
        m_mesh->indices.Add(index);
      }
    }
  }
}

CTrnSkyDomeMesh::~CTrnSkyDomeMesh() = default;

const STrnDomeVertex* CTrnSkyDomeMesh::GetVertices() const { return m_mesh->vertices.GetData(); }
const uint16_t* CTrnSkyDomeMesh::GetIndices() const { return m_mesh->indices.GetData(); }
CDspMesh& CTrnSkyDomeMesh::GetMesh() { return *m_mesh; }

void CTrnSkyDomeMesh::Draw(CDspView& view, CDspMaterial& material) {
  if (!view.IsActive()) return;
  view.SetWorldTransform(CGeoTransform());
  const SDspDrawParams params;
  m_mesh->needsUpdate = 1;
  m_mesh->Render(&view, &params, &material, nullptr, 0);
}
