/*
 * Copies staged geometry into dynamic vertex and index rings and records what the next draw should
 * use. Vertices and indices are appended separately, and each setter updates the mesh's counts
 * only once its own copy has succeeded.
 */
#include "dsp/DspDynamicMesh.h"

#include "base/BaseDriverTable.h"
#include "dsp/DspVertices.h"

CDspDynamicMesh* CDspDynamicMesh::s_shared = nullptr;

CDspDynamicMesh::CDspDynamicMesh(uint32_t vertexBytes, uint32_t indexBytes)
    : CDspMesh(0, 0, 1, kDspTriangleList), m_vertices(std::make_unique<CDspDynamicVertices>(vertexBytes)) {
  if (indexBytes > 0) m_indices = std::make_unique<CDspDynamicIndices16>(indexBytes);
}

CDspDynamicMesh::~CDspDynamicMesh() {
  // Stream meshes ask for the shared mesh on each use, so it must read as null once destroyed.
  if (s_shared == this) s_shared = nullptr;
}

CDspVertices* CDspDynamicMesh::GetVertices(uint32_t) { return m_vertices.get(); }

CDspIndices* CDspDynamicMesh::GetIndices() { return m_nonIndexed ? nullptr : m_indices.get(); }

bool CDspDynamicMesh::SetVertices(const void* data, uint32_t count, uint32_t stride, uint32_t format) {
  // The 64-bit product cannot wrap, so an oversized request fails the size check instead of
  // passing as a small one.
  const uint64_t bytes = uint64_t{count} * stride;
  if (bytes == 0 || bytes > m_vertices->GetByteSize()) return false;
  void* chunk = m_vertices->AppendLock(static_cast<uint32_t>(bytes), false);
  if (!chunk) return false;
  g_BaseDriverTable->copy(chunk, data, static_cast<uint32_t>(bytes));
  m_vertices->Unlock();
  m_vertices->SetLayout(format, stride);
  vertexCount = count;
  return true;
}

bool CDspDynamicMesh::SetIndices(const uint16_t* data, uint32_t count) {
  if (!data || count == 0) {
    // Drawn unindexed: no index count may linger from the last indexed draw.
    m_nonIndexed = 1;
    indexCount = 0;
    return true;
  }
  const uint64_t bytes = uint64_t{count} * 2;
  // A mesh made with indexBytes 0 has no index ring and can only draw unindexed.
  if (!m_indices || bytes > m_indices->GetByteSize()) return false;
  void* chunk = m_indices->AppendLock(static_cast<uint32_t>(bytes), false);
  if (!chunk) return false;
  g_BaseDriverTable->copy(chunk, data, static_cast<uint32_t>(bytes));
  m_indices->Unlock();
  indexCount = count;
  m_nonIndexed = 0;
  return true;
}
