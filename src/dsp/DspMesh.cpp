/*
 * Draws a mesh through a material and builds the vertex and index buffers behind it. The
 * material's pass method runs first and answers an element mask; the mask selects a cached or
 * newly built declaration, whose stream count decides how many buffers are bound before the
 * indexed or plain draw. The static mesh reads and checks its whole record before filling buffers,
 * using one format switch both to validate strides and to create the streams.
 */
#include "dsp/DspMesh.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/BaseDriverTable.h"
#include "base/BaseStream.h"
#include "base/GeoMatrix.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/DspFrameStats.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspVertices.h"

CDspMesh::CDspMesh(uint32_t vertices, uint32_t indices, uint32_t streams, uint32_t type)
    : vertexCount(vertices), indexCount(indices), streamCount(streams), primitiveType(type) {}

CDspMesh::~CDspMesh() = default;

uint32_t CDspMesh::PrimitiveCount(uint32_t type, uint32_t n) { return GetPrimitiveCount(n, 0, type); }

// Searches the cached declarations for the mask, then builds one from the stream formats. Only a
// successful build is cached, so a mask that failed is tried again on the next call.
bool CDspMesh::GetDeclaration(uint32_t mask, SDeclaration& out) {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  if (!main) return false;
  // A mesh may outlive the device it first drew on; on a later one the same
  // handles name other layouts, so they are built again there.
  if (m_declarationGeneration != main->GetDeclarationGeneration()) {
    m_declarations.clear();
    m_declarationGeneration = main->GetDeclarationGeneration();
  }
  for (const SDeclaration& d : m_declarations) {
    if (d.mask == mask) {
      out = d;
      return true;
    }
  }
  uint32_t wanted[kMaxStreams] = {}, formats[kMaxStreams] = {};
  uint32_t remaining = mask, used = 0;
  const uint32_t streams = std::min(streamCount, kMaxStreams);
  // Each element is taken from the first stream that has it. With formats 0x801 and 0x3000 and
  // mask 0x3001, stream 0 is asked for 0x1, the remaining 0x3000 goes to stream 1, and two streams
  // are used.
  for (uint32_t i = 0; i < streams; ++i) {
    CDspVertices* vertices = GetVertices(i);
    formats[i] = vertices ? vertices->GetFormat() : 0;
    wanted[i] = formats[i] & remaining;
    remaining &= ~formats[i];
    used = i + 1;
    // Later streams stay unbound once the mask is covered. A bit no stream has keeps the loop
    // running to the last stream and ends up in no wanted word.
    if (remaining == 0) break;
  }
  SDeclaration d;
  d.mask = mask;
  d.streamsUsed = used;
  if (!main->GetVertexDeclaration(wanted, formats, used, d.handle)) return false;
  m_declarations.push_back(d);
  out = d;
  return true;
}

bool CDspMesh::Render(CDspView* view, const SDspDrawParams* params, CDspMaterial* material,
                      CDspMaterialDynamicData* data, uint32_t passIndex) {
  if (!view || !material) return false;
  // The flag is not cleared here: while it stays set, Update runs before every draw.
  if (needsUpdate && !Update()) return false;
  uint32_t mask = 0;
  // The material must run before the declaration is chosen, because its answer is the mask. Only
  // the default case passes passIndex on.
  switch (view->GetPass()) {
    case kDspPassShadowMap: mask = material->RenderToShadowmap(view, params, data); break;
    case kDspPassDepth: mask = material->RenderDepth(view, params, data); break;
    case kDspPassFlatShade: mask = material->RenderFlatshade(view, params, data); break;
    case kDspPassFlatShade2: mask = material->RenderFlatshade2(view, params, data); break;
    case kDspPassNormals: mask = material->RenderNormals(view, params, data); break;
    default: mask = material->Render(view, params, data, passIndex); break;
  }
  if (mask == 0) return false;
  SDeclaration declaration;
  if (!GetDeclaration(mask, declaration) || !view->SetVertexDeclaration(declaration.handle)) return false;
  // The loop index is both the mesh's stream slot and the device stream number, matching the order
  // in which GetDeclaration listed the formats.
  for (uint32_t i = 0; i < declaration.streamsUsed; ++i) {
    if (CDspVertices* vertices = GetVertices(i)) vertices->SetStream(view, i);
  }
  CDspIndices* indices = GetIndices();
  // A count in the instance data wins unless it is -1, and a count of 0 issues no draw. Otherwise
  // 36 indices of a triangle list give 12 primitives; without indices the vertices are counted
  // instead.
  const uint32_t primitives = data && data->primitiveCount != -1
                                  ? static_cast<uint32_t>(data->primitiveCount)
                                  : PrimitiveCount(primitiveType, indices && indexCount ? indexCount : vertexCount);
  if (primitives == 0) return false;
  if (indices && indexCount) {
    view->SetIndices(indices->GetHandle(), indices->GetChunkOffset());
    view->DrawIndexed(vertexCount, primitives, 0, primitiveType);
  } else {
    view->Draw(primitives, 0, primitiveType);
  }
  if (SDspFrameStats* stats = SDspFrameStats::Get(); stats && stats->tallyMaterials)
    stats->CountMaterialDraw(material->GetTypeId());
  return true;
}

// ---------------------------------------------------------------------------

CDspStdMesh::CDspStdMesh(uint32_t vertices, uint32_t indices, bool bits32)
    : CDspMesh(vertices, indices, 1, kDspTriangleList),
      m_vertices(std::make_unique<CDspStdVertices>(vertices, 0)),
      m_bits32(bits32) {
  // The width is fixed for the life of the mesh; m_bits32 makes the lock of the other width fail.
  if (bits32) {
    m_indices = std::make_unique<CDspBigIndices>(indices, 0);
  } else {
    m_indices = std::make_unique<CDspStdIndices>(indices, 0);
  }
}

CDspStdMesh::~CDspStdMesh() = default;

bool CDspStdMesh::LockVertices(SVertex*& data) { return m_vertices->LockAll(data); }
void CDspStdMesh::UnlockVertices() { m_vertices->Unlock(); }
bool CDspStdMesh::LockIndices16(uint16_t*& data) { return !m_bits32 && m_indices->LockAll(data); }
bool CDspStdMesh::LockIndices32(uint32_t*& data) { return m_bits32 && m_indices->LockAll(data); }
void CDspStdMesh::UnlockIndices() { m_indices->Unlock(); }

// ---------------------------------------------------------------------------

namespace {
template <class T>
std::unique_ptr<CDspVertices> Make(uint32_t count, uint32_t usage, uint32_t& stride) {
  stride = T::kStride;
  return std::make_unique<T>(count, usage);
}
}  // namespace

// With a count of 0 this also serves as a stride lookup. For an unknown word the stride is left as
// it was.
std::unique_ptr<CDspVertices> DspCreateVerticesOfFormat(uint32_t format, uint32_t count, uint32_t usage,
                                                        uint32_t& stride) {
  switch (format) {
    case 0x1: return Make<CDspSimpleVertices>(count, usage, stride);
    case 0xC: return Make<CDspSkinnedVertices>(count, usage, stride);
    case 0x801: return Make<CDspPosNrmVertices>(count, usage, stride);
    case 0x3000: return Make<CDspTangentVertices>(count, usage, stride);
    case 0x20801: return Make<CDspStdVertices>(count, usage, stride);
    case 0x28001: return Make<CDspStdColoredVertices>(count, usage, stride);
    case 0x8024001: return Make<CDspP3fN4sPsize1fT2fVertices>(count, usage, stride);
    case 0x8028001: return Make<CDspP3fN4sCT2fVertices>(count, usage, stride);
    case 0x20008002: return Make<CDspP4sCT2sVertices>(count, usage, stride);
    case 0x20008801: return Make<CDspP3fN3fCT2sVertices>(count, usage, stride);
    case 0x2800C001: return Make<CDspP3fN4sPsize1fCT2sVertices>(count, usage, stride);
    default: return nullptr;
  }
}

namespace {

[[noreturn]] void Refuse(const std::string& what) { throw std::runtime_error("CDspStaticMesh: " + what); }

// Called before memory is sized from a count in the record. A stream that cannot tell its
// remaining size passes unchecked.
void Need(CBaseStreamInput& in, uint64_t bytes, const char* what) {
  const uint64_t left = in.GetRemaining();
  if (left != kStreamSizeUnknown && bytes > left) Refuse(std::string(what) + " past the end of the record");
}

}  // namespace

CDspStaticMesh::CDspStaticMesh(CBaseStreamInputSeekable& in) {
  primitiveType = kDspTriangleList;
  const auto v = StreamRead<uint32_t>(in);
  const auto t = StreamRead<uint32_t>(in);
  // Three 16-bit indices per triangle. The product is taken in 64 bits because in 32 bits a count
  // of 0x80000000 would wrap to 0 and pass.
  Need(in, uint64_t{t} * 6, "indices");
  std::vector<uint16_t> indices(static_cast<size_t>(t) * 3);
  for (uint16_t& i : indices) {
    i = StreamRead<uint16_t>(in);
    if (i >= v) Refuse("index " + std::to_string(i) + " past " + std::to_string(v) + " vertices");
  }
  const auto s = StreamRead<uint8_t>(in);
  if (s < 1 || s > kMaxStreams) Refuse("stream count " + std::to_string(s));
  // Everything is read and checked before a buffer is made.
  uint32_t formats[kMaxStreams] = {};
  std::vector<uint8_t> data[kMaxStreams];
  for (uint32_t k = 0; k < s; ++k) {
    formats[k] = StreamRead<uint32_t>(in);
    const auto stride = StreamRead<uint32_t>(in);
    uint32_t expected = 0;
    // The object made here is dropped at once; only the class's stride is wanted, to compare with
    // the one in the record.
    if (!DspCreateVerticesOfFormat(formats[k], 0, 0, expected)) Refuse("unknown format word " + std::to_string(formats[k]));
    if (stride != expected) Refuse("stride " + std::to_string(stride) + " of format " + std::to_string(formats[k]));
    Need(in, uint64_t{v} * stride, "vertices");
    data[k].resize(static_cast<size_t>(v) * stride);
    if (!data[k].empty()) in.Read(data[k].data(), static_cast<uint32_t>(data[k].size()));
  }
  for (float& b : box) b = StreamRead<float>(in);

  vertexCount = v;
  indexCount = t * 3;
  streamCount = s;
  // Without triangles no index buffer is made, GetIndices answers null and Render draws the
  // vertices unindexed.
  if (t > 0) {
    m_indices = std::make_unique<CDspStdIndices>(indexCount, 2);
    uint16_t* out = nullptr;
    if (m_indices->LockAll(out)) {
      g_BaseDriverTable->copy(out, indices.data(), static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
      m_indices->Unlock();
    }
  }
  for (uint32_t k = 0; k < s; ++k) {
    uint32_t stride = 0;
    // The word already passed this same switch above, so the result is not null.
    m_streams[k] = DspCreateVerticesOfFormat(formats[k], v, 2, stride);
    uint8_t* out = nullptr;
    if (!data[k].empty() && m_streams[k]->LockAll(out)) {
      g_BaseDriverTable->copy(out, data[k].data(), static_cast<uint32_t>(data[k].size()));
      m_streams[k]->Unlock();
    }
  }
}

CDspStaticMesh::~CDspStaticMesh() = default;

// Slots past the record's stream count are null too, and Render skips them.
CDspVertices* CDspStaticMesh::GetVertices(uint32_t stream) {
  return stream < kMaxStreams ? m_streams[stream].get() : nullptr;
}
