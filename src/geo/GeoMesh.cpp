/*
 * Reads a collision mesh from a stream, checks it and measures its bounds. Indices come before
 * vertices in the record, so their range can be checked only at the end of the constructor,
 * through IsValid. Code that fills a mesh through the accessors has to call IsValid itself.
 */
#include "geo/GeoMesh.h"

#include <vector>

#include "base/BaseStream.h"

CGeoMesh::CGeoMesh(CBaseStreamInput& in) {
  if (StreamRead<uint32_t>(in) != 1) throw CBaseStreamException(3, "CGeoMesh: Unkown file version");
  const uint32_t indexCount = StreamReadCount(in, 2);
  if (indexCount % 3 != 0) throw CBaseStreamException(2, "CGeoMesh: index count is not a multiple of 3");
  std::vector<uint8_t> raw(size_t(indexCount) * 2);
  if (!raw.empty()) in.Read(raw.data(), static_cast<uint32_t>(raw.size()));
  m_indices.Resize(indexCount);
  // Low byte first, whatever the host's byte order: bytes 0x34, 0x12 give 0x1234.
  for (uint32_t i = 0; i < indexCount; ++i) m_indices[i] = static_cast<uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));

  const uint32_t vertexCount = StreamReadCount(in, 16);
  m_vertices.Resize(vertexCount);
  for (SGeoMeshVertex& v : m_vertices) {
    v.x = StreamRead<float>(in);
    v.y = StreamRead<float>(in);
    v.z = StreamRead<float>(in);
    v.w = StreamRead<float>(in);
  }
  if (!IsValid()) throw CBaseStreamException(2, "CGeoMesh: index beyond the vertices");
}

bool CGeoMesh::IsValid() const {
  if (m_indices.GetCount() % 3 != 0) return false;
  for (uint16_t i : m_indices) {
    if (i >= m_vertices.GetCount()) return false;
  }
  return true;
}

CGeoBox CGeoMesh::GetBoundingBox() const {
  if (m_vertices.IsEmpty()) return CGeoBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
  const SGeoMeshVertex& f = m_vertices[0];
  // Starts at the first vertex, as a box started at the origin would always contain the origin.
  CGeoBox box({f.x, f.y, f.z}, {f.x, f.y, f.z});
  for (const SGeoMeshVertex& v : m_vertices) BoundingBoxAddPoint(box, {v.x, v.y, v.z});
  return box;
}
