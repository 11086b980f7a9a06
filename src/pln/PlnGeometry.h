#pragma once
// The plant vertex buffers and meshes: branches and fronds as one vertex
// buffer with the level-0 strip as indices (coarser levels draw its first
// part), leaves as a triangle list of six vertices per card.

#include <cstdint>
#include <memory>

#include "dsp/DspMesh.h"
#include "dsp/DspVertices.h"

inline constexpr uint32_t kPlnVertexUsage = 2;
inline constexpr uint32_t kPlnBillboardUsage = 11;

struct SPlnBranchVertex {
  float position[3];
  float normal[3];
  float tex1[2];
  float tex2[2];
  float wind[2];  // matrix index (a whole number), weight
  float tangent[3];
  float binormal[3];
};
struct SPlnFrondVertex {
  float position[3];
  float normal[3];
  float tex1[2];
  float tex2[2];
  float wind[2];
};
struct SPlnLeafVertex {
  float position[3];  // the card's centre
  float normal[3];
  float tex1[2];
  float wind[2];
  // Billboard-table entry (4 x card + corner), the level's size adjustment,
  // the leaf-angle matrix (card AND 3).
  float corner[3];
};
static_assert(sizeof(SPlnBranchVertex) == 72 && sizeof(SPlnFrondVertex) == 48 && sizeof(SPlnLeafVertex) == 52);

class CPlnBranchVertices final : public CDspFixedVertices<0xE3801, 72> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CPlnFrondVertices final : public CDspFixedVertices<0xE0801, 48> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CPlnLeafVertices final : public CDspFixedVertices<0x61801, 52> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CPlnBillboardVertices final : public CDspFixedVertices<0x28001, 24> {
  using CDspFixedVertices::CDspFixedVertices;
};

// A strip mesh: n vertices of class V and 16-bit indices the resource installs.
template <class V>
class CPlnStripMesh : public CDspMesh {
 public:
  explicit CPlnStripMesh(uint32_t vertexCount)
      : CDspMesh(vertexCount, 10, 1, kDspTriangleStrip),
        m_vertices(std::make_unique<V>(vertexCount, kPlnVertexUsage)),
        m_indices(std::make_unique<CDspStdIndices>(12, kPlnVertexUsage)) {}
  CDspVertices* GetVertices(uint32_t stream) override { return stream == 0 ? m_vertices.get() : nullptr; }
  CDspIndices* GetIndices() override { return m_indices.get(); }
  // Replaces the index buffer; the mesh draws as many indices as it holds.
  void SetIndices(std::unique_ptr<CDspIndices> indices) {
    m_indices = std::move(indices);
    indexCount = m_indices ? m_indices->GetIndexCount() : 0;
  }
  V& Vertices() { return *m_vertices; }

 private:
  std::unique_ptr<V> m_vertices;
  std::unique_ptr<CDspIndices> m_indices;
};

class CPlnBranchMesh final : public CPlnStripMesh<CPlnBranchVertices> {
  using CPlnStripMesh::CPlnStripMesh;
};
class CPlnFrondMesh final : public CPlnStripMesh<CPlnFrondVertices> {
  using CPlnStripMesh::CPlnStripMesh;
};

class CPlnLeafMesh final : public CDspMesh {
 public:
  // Six vertices per card, two triangles each.
  explicit CPlnLeafMesh(uint32_t vertexCount)
      : CDspMesh(vertexCount, 0, 1, kDspTriangleList),
        m_vertices(std::make_unique<CPlnLeafVertices>(vertexCount, kPlnVertexUsage)) {}
  CDspVertices* GetVertices(uint32_t stream) override { return stream == 0 ? m_vertices.get() : nullptr; }
  CPlnLeafVertices& Vertices() { return *m_vertices; }

 private:
  std::unique_ptr<CPlnLeafVertices> m_vertices;
};
