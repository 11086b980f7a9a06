#pragma once

#include <memory>

#include "dsp/DspMesh.h"
#include "dsp/DspVertices.h"

// A mesh over one buffer of a vertex struct V (naming its `kFormat`) and one
// index buffer, both filled by the owner.
template <class V>
class CDspTemplateMesh : public CDspMesh {
 public:
  CDspTemplateMesh() : CDspMesh(0, 0, 1, kDspTriangleList) {}
  CDspVertices* GetVertices(uint32_t stream) override { return stream == 0 ? m_vertices.get() : nullptr; }
  CDspIndices* GetIndices() override {
    return m_indices && m_indices->GetIndexCount() ? m_indices.get() : nullptr;
  }
  std::unique_ptr<CDspVertices>& Vertices() { return m_vertices; }
  std::unique_ptr<CDspIndices>& Indices() { return m_indices; }

 private:
  std::unique_ptr<CDspVertices> m_vertices;
  std::unique_ptr<CDspIndices> m_indices;
};
