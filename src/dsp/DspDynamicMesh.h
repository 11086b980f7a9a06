#pragma once
// Geometry that changes every frame: its owner stages vertices and indices in
// memory (a stream mesh), and every draw appends them to one shared pair of
// dynamic rings, the dynamic mesh the display main makes at start-up.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/BaseArray.h"
#include "dsp/DspMesh.h"

class CDspDynamicVertices;
class CDspDynamicIndices16;

class CDspDynamicMesh final : public CDspMesh {
 public:
  static constexpr uint32_t kSharedVertexBytes = 0x100000;
  static constexpr uint32_t kSharedIndexBytes = 0x40000;

  CDspDynamicMesh(uint32_t vertexBytes, uint32_t indexBytes);
  ~CDspDynamicMesh() override;
  CDspVertices* GetVertices(uint32_t stream) override;
  CDspIndices* GetIndices() override;

  // Appends count x stride bytes to the vertex ring; the buffer then carries
  // the format and stride. False (nothing changed) when the append failed.
  bool SetVertices(const void* data, uint32_t count, uint32_t stride, uint32_t format);
  // Appends the indices; with no data or count 0 the mesh draws unindexed.
  bool SetIndices(const uint16_t* data, uint32_t count);

  // The display main's shared mesh, or null.
  static CDspDynamicMesh* GetShared() { return s_shared; }
  static void SetShared(CDspDynamicMesh* mesh) { s_shared = mesh; }

 private:
  std::unique_ptr<CDspDynamicVertices> m_vertices;
  std::unique_ptr<CDspDynamicIndices16> m_indices;
  uint8_t m_nonIndexed = 1;
  static CDspDynamicMesh* s_shared;
};

// The vertex structs of stream meshes: members at the element table's
// offsets, padded to their stride.
struct SDspVertex_XYZ {
  static constexpr uint32_t kStride = 16;
  static constexpr uint32_t kFormat = 0x1;
  float position[3] = {0, 0, 0};
  float pad = 0;
};
struct SDspVertex_XYZ_Tex1 {
  static constexpr uint32_t kStride = 32;
  static constexpr uint32_t kFormat = 0x20001;
  float position[3] = {0, 0, 0};
  float uv[2] = {0, 0};
  float pad[3] = {0, 0, 0};
};
struct SDspVertex_XYZ_Diffuse_Tex1 {
  static constexpr uint32_t kStride = 32;
  static constexpr uint32_t kFormat = 0x28001;
  float position[3] = {0, 0, 0};
  uint32_t color = 0;
  float uv[2] = {0, 0};
  float pad[2] = {0, 0};
};
static_assert(offsetof(SDspVertex_XYZ_Tex1, uv) == 12 && offsetof(SDspVertex_XYZ_Diffuse_Tex1, color) == 12 &&
              offsetof(SDspVertex_XYZ_Diffuse_Tex1, uv) == 16);

// Staged geometry appended to the shared dynamic mesh before every draw.
template <class V>
class CDspStreamMesh : public CDspMesh {
  static_assert(sizeof(V) == V::kStride, "a stream vertex is exactly its stride");

 public:
  CDspStreamMesh() { needsUpdate = 1; }
  CDspVertices* GetVertices(uint32_t stream) override {
    CDspDynamicMesh* shared = CDspDynamicMesh::GetShared();
    return shared ? shared->GetVertices(stream) : nullptr;
  }
  CDspIndices* GetIndices() override {
    CDspDynamicMesh* shared = CDspDynamicMesh::GetShared();
    return shared ? shared->GetIndices() : nullptr;
  }
  bool Update() override {
    vertexCount = vertices.GetCount();
    indexCount = indices.GetCount();
    streamCount = 1;
    CDspDynamicMesh* shared = CDspDynamicMesh::GetShared();
    if (vertexCount == 0 || !shared) return false;
    // A failed append skips the draw rather than drawing stale ring contents.
    if (!shared->SetVertices(vertices.GetData(), vertexCount, V::kStride, V::kFormat)) return false;
    return shared->SetIndices(indices.GetData(), indexCount);
  }

  CBaseArray<V> vertices;
  CBaseArray<uint16_t> indices;
};
