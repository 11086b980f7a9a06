#pragma once
// Collision mesh: a triangle list of 16-bit indices over vertices of four
// floats (x, y, z and a fourth value stored with each vertex). Collision and
// placement shapes of models, read from display resources or built in code.

#include <cstdint>

#include "base/BaseArray.h"
#include "base/GeoBox.h"

class CBaseStreamInput;

struct SGeoMeshVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};
static_assert(sizeof(SGeoMeshVertex) == 16);

class CGeoMesh {
 public:
  CGeoMesh() = default;
  // Reads a mesh record: u32 version 1, u32 index count, the indices, u32
  // vertex count, the vertices. Throws CBaseStreamException on a wrong
  // version, a short record, an index count that is not a multiple of 3 or
  // an index beyond the vertices.
  explicit CGeoMesh(CBaseStreamInput& in);

  CBaseArray<uint16_t>& GetIndices() { return m_indices; }
  const CBaseArray<uint16_t>& GetIndices() const { return m_indices; }
  CBaseArray<SGeoMeshVertex>& GetVertices() { return m_vertices; }
  const CBaseArray<SGeoMeshVertex>& GetVertices() const { return m_vertices; }
  uint32_t GetTriangleCount() const { return m_indices.GetCount() / 3; }

  // The box of the vertex positions; -0.5 .. 0.5 for an empty mesh.
  CGeoBox GetBoundingBox() const;
  // True when every index names a vertex; meshes filled in code are checked
  // before they are rasterised.
  bool IsValid() const;

 private:
  CBaseArray<uint16_t> m_indices;
  CBaseArray<SGeoMeshVertex> m_vertices;
};
