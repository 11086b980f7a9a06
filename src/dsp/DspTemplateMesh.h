#pragma once

#include <algorithm>
#include <memory>
#include <vector>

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

// Makes the mesh's buffers anew (32-bit indices for an I of four bytes),
// fills them and sets both counts. A buffer that cannot be locked stays
// unfilled.
template <class V, class I>
void DspFillTemplateMesh(CDspTemplateMesh<V>& mesh, const std::vector<V>& vertices, const std::vector<I>& indices) {
  static_assert(sizeof(I) == 2 || sizeof(I) == 4);
  const auto vertexCount = static_cast<uint32_t>(vertices.size());
  const auto indexCount = static_cast<uint32_t>(indices.size());
  mesh.Vertices() = std::make_unique<CDspTemplateVertices<V>>(vertexCount, 0);
  V* v = nullptr;
  if (mesh.Vertices()->LockAll(v) && v) {
    std::copy(vertices.begin(), vertices.end(), v);
    mesh.Vertices()->Unlock();
  }
  mesh.Indices() = std::make_unique<CDspIndices>();
  mesh.Indices()->Create(indexCount, sizeof(I) == 4, 0);
  I* i = nullptr;
  if (mesh.Indices()->LockAll(i) && i) {
    std::copy(indices.begin(), indices.end(), i);
    mesh.Indices()->Unlock();
  }
  mesh.vertexCount = vertexCount;
  mesh.indexCount = indexCount;
}
