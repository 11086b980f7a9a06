/*
 * Shows a surface either as triangles or as lines along its normals, keeping a set of streams for
 * each. Every triangle added puts three vertices in the triangle streams and six in the line
 * streams, so the two sets stay in step. The mode picks the set that GetVertices and GetIndices
 * hand out, and ApplyCounts brings the mesh's counts and primitive type in line with it. The index
 * buffers are filled once, in the constructor, with 0, 1, 2 and so on, so adding geometry touches
 * vertex streams only. AddStaticMesh unpacks an indexed mesh into AddTriangle calls.
 */
#include "dsp/DspDebugMesh.h"

#include <cstring>
#include <vector>

#include "dsp/DspVertices.h"
#include "dsp/DspView.h"

namespace {

// `I` must be the width of the buffer's indices; the highest triangle index, 44,999, still fits 16
// bits.
template <class I>
void FillSequence(CDspIndices& indices, uint32_t count) {
  I* data = nullptr;
  if (!indices.LockAll(data)) return;
  for (uint32_t i = 0; i < count; ++i) data[i] = static_cast<I>(i);
  indices.Unlock();
}

// Locks `count` elements of `stride` bytes from element `first`.
template <class T>
bool LockRange(CDspVertices& vertices, uint32_t first, uint32_t count, uint32_t stride, T*& out) {
  void* data = nullptr;
  if (!vertices.Lock(data, first * stride, count * stride, false)) return false;
  out = static_cast<T*>(data);
  return true;
}

// Copied straight into locked memory, so the field order is the stream's layout: position at byte
// 0, normal at 12, texture coordinate at 24, 32 bytes in all.
struct SStdVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
struct SSkinVertex {
  uint8_t weights[4];
  uint8_t indices[4];
};
struct STangentVertex {  // tangent before binormal, as the element table orders them
  float tangent[3];
  float binormal[3];
};
// A field added to one of these structs would shift every vertex after the first, so the build
// stops instead.
static_assert(sizeof(SStdVertex) == CDspStdVertices::kStride);
static_assert(sizeof(SSkinVertex) == CDspSkinnedVertices::kStride);
static_assert(sizeof(STangentVertex) == CDspTangentVertices::kStride);

}  // namespace

CDspDebugMesh::CDspDebugMesh()
    : CDspMesh(0, 0, 3, kDspTriangleList),
      m_std(std::make_unique<CDspStdVertices>(kMaxTriangleVertices, 0)),
      m_skin(std::make_unique<CDspSkinnedVertices>(kMaxTriangleVertices, 0)),
      m_tangents(std::make_unique<CDspTangentVertices>(kMaxTriangleVertices, 0)),
      m_triangleIndices(std::make_unique<CDspStdIndices>(kMaxTriangleVertices, 0)),
      m_linePositions(std::make_unique<CDspSimpleVertices>(kMaxLineVertices, 0)),
      m_lineColors(std::make_unique<CDspColorVertices>(kMaxLineVertices, 0)),
      // 90,000 line indices do not fit 16 bits.
      m_lineIndices(std::make_unique<CDspBigIndices>(kMaxLineVertices, 0)) {
  FillSequence<uint16_t>(*m_triangleIndices, kMaxTriangleVertices);
  FillSequence<uint32_t>(*m_lineIndices, kMaxLineVertices);
  // The base class starts with zero counts; this also hands the initial mode to the material
  // block.
  SetMode(m_mode);
}

CDspDebugMesh::~CDspDebugMesh() = default;

CDspVertices* CDspDebugMesh::GetVertices(uint32_t stream) {
  if (m_mode == 0) {
    // The positions answer for stream 2 as well: the line streams mirror the
    // triangle streams' count.
    if (stream == 1) return m_lineColors.get();
    return stream <= 2 ? m_linePositions.get() : nullptr;
  }
  switch (stream) {
    case 0: return m_std.get();
    case 1: return m_skin.get();
    case 2: return m_tangents.get();
    default: return nullptr;
  }
}

CDspIndices* CDspDebugMesh::GetIndices() {
  return m_mode == 0 ? m_lineIndices.get() : m_triangleIndices.get();
}

void CDspDebugMesh::SetMode(uint32_t mode) {
  m_mode = mode;
  m_material.block.mode = mode;
  // Mode 2 returns before ApplyCounts, and AddTriangle likewise leaves the counts alone in that
  // mode.
  if (mode == 2) {
    primitiveType = kDspTriangleList;
    return;
  }
  ApplyCounts();
}

void CDspDebugMesh::ApplyCounts() {
  if (m_mode == 0) {
    primitiveType = kDspLineList;
    // One count serves both, because index n always names vertex n.
    vertexCount = indexCount = m_lineVertices;
  } else {
    primitiveType = kDspTriangleList;
    vertexCount = indexCount = m_triangleVertices;
  }
}

// Only the counts go back to 0; the next AddTriangle writes over the old vertices from the first
// element on.
void CDspDebugMesh::Clear() {
  m_triangleVertices = 0;
  m_lineVertices = 0;
  vertexCount = indexCount = 0;
}

bool CDspDebugMesh::AddTriangle(const SDspDebugVertex vertices[3]) {
  // The line streams need no check of their own: their count is always twice this one and so is
  // their capacity. 15,000 triangles fit.
  if (m_triangleVertices + 3 > kMaxTriangleVertices) return false;
  SStdVertex* std = nullptr;
  SSkinVertex* skin = nullptr;
  STangentVertex* tangents = nullptr;
  float* positions = nullptr;
  uint32_t* colors = nullptr;
  const uint32_t t = m_triangleVertices, l = m_lineVertices;
  // The chain stops at the first lock that fails, and nothing is written unless all five succeed.
  const bool ok = LockRange(*m_std, t, 3, CDspStdVertices::kStride, std) &&
                  LockRange(*m_skin, t, 3, CDspSkinnedVertices::kStride, skin) &&
                  LockRange(*m_tangents, t, 3, CDspTangentVertices::kStride, tangents) &&
                  LockRange(*m_linePositions, l, 6, CDspSimpleVertices::kStride, positions) &&
                  LockRange(*m_lineColors, l, 6, CDspColorVertices::kStride, colors);
  if (ok) {
    for (int i = 0; i < 3; ++i) {
      const SDspDebugVertex& v = vertices[i];
      std::memcpy(std[i].position, v.position, sizeof v.position);
      std::memcpy(std[i].normal, v.normal, sizeof v.normal);
      std::memcpy(std[i].uv, v.uv, sizeof v.uv);
      std::memcpy(skin[i].weights, v.boneWeights, 4);
      std::memcpy(skin[i].indices, v.boneIndices, 4);
      std::memcpy(tangents[i].tangent, v.tangent, sizeof v.tangent);
      std::memcpy(tangents[i].binormal, v.binormal, sizeof v.binormal);
      for (int a = 0; a < 3; ++a) {
        // Each line takes six floats, its start and then its tip, so vertex 1 fills floats 6 to
        // 11. Position (1, 0, 0) with normal (0, 1, 0) and length 2 gives the tip (1, 2, 0). The
        // length is baked in here; changing it later leaves existing lines as they are.
        positions[i * 6 + a] = v.position[a];
        positions[i * 6 + 3 + a] = v.position[a] + v.normal[a] * m_normalLength;
      }
      colors[i * 2] = kLineStartColor;
      colors[i * 2 + 1] = kLineEndColor;
    }
  }
  // After a failed chain only some of the buffers are locked, hence the test on each.
  for (CDspVertices* b : {m_std.get(), m_skin.get(), m_tangents.get(), m_linePositions.get(), m_lineColors.get()}) {
    if (b->IsLocked()) b->Unlock();
  }
  if (!ok) return false;
  // The counts move only after every write, so a failed call leaves the mesh as it was.
  m_triangleVertices += 3;
  m_lineVertices += 6;
  if (m_mode != 2) ApplyCounts();
  return true;
}

bool CDspDebugMesh::AddStaticMesh(CDspStaticMesh& mesh) {
  CDspIndices* indices = mesh.GetIndices();
  // The index list is read as 16-bit values, so the buffer must hold two bytes for each index.
  if (!indices || mesh.indexCount < 3 || indices->GetByteSize() < mesh.indexCount * 2) return false;
  // Each element from the first stream that has it.
  struct SSource {
    CDspVertices* buffer = nullptr;
    const uint8_t* data = nullptr;
    uint32_t offset = 0;
  } position, normal, uv;
  std::vector<CDspVertices*> locked;
  bool ok = true;
  for (uint32_t s = 0; s < mesh.streamCount && ok; ++s) {
    CDspVertices* b = mesh.GetVertices(s);
    if (!b) continue;
    const uint32_t format = b->GetFormat();
    // Only these layouts are read, because the offsets below hold for them: a normal follows the
    // position at 12, and a texture coordinate occurs only behind a normal, at 24.
    if (format != 0x20801 && format != 0x801 && format != 0x1) continue;
    const uint8_t* data = nullptr;
    if (!b->LockAll(data)) {
      ok = false;
      break;
    }
    // Noted at once, so that the unlocking at the end reaches this buffer however the loop ends.
    locked.push_back(b);
    if (!position.buffer) position = {b, data, 0};
    if (!normal.buffer && (format & 0x800)) normal = {b, data, 12};
    if (!uv.buffer && (format & 0x20000)) uv = {b, data, 24};
  }
  const uint16_t* list = nullptr;
  // A position is required; without a normal or texture coordinate stream the defaults of
  // SDspDebugVertex stay. `list` remains null if this point is not reached with success, which the
  // unlocking below relies on.
  ok = ok && position.buffer && indices->LockAll(list);
  bool added = ok;
  // One or two indices left over at the end are ignored: 8 indices give two triangles.
  for (uint32_t i = 0; ok && i + 2 < mesh.indexCount; i += 3) {
    SDspDebugVertex v[3];
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
      const uint32_t index = list[i + c];
      // A triangle that names a vertex outside the mesh is skipped, and the call can still return
      // true.
      if (index >= mesh.vertexCount) inside = false;
      if (!inside) break;
      auto element = [&](const SSource& source, float* out, size_t bytes) {
        if (source.buffer) std::memcpy(out, source.data + index * source.buffer->GetStride() + source.offset, bytes);
      };
      element(position, v[c].position, sizeof v[c].position);
      element(normal, v[c].normal, sizeof v[c].normal);
      element(uv, v[c].uv, sizeof v[c].uv);
    }
    if (inside && !AddTriangle(v)) {
      added = false;
      break;
    }
  }
  if (list) indices->Unlock();
  for (CDspVertices* b : locked) b->Unlock();
  return added;
}
