/*
 * Gathers vertices into batches keyed by draw order, primitive type, material and vertex format,
 * and passes each filled batch to the installed surface as one draw. AddVertices and AppendBatches
 * find their batch through GetBatch and write through Fill, which stamps a batch when it stops
 * being empty. Render sorts by that stamp, because the map's own order depends on material
 * addresses. Emptied batches stay in the map with their memory for the next fill.
 */
#include "ui/UIBatchRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/DbgLogger.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIToolkit.h"

namespace {
// Not owned; while it is null nothing is drawn and view sizes come from the screen scale.
IUIDrawSurface* g_surface = nullptr;

// The batches in drawing order: by draw order, then primitive type, then
// when they were filled.
template <class TBatches>
auto DrawingOrder(TBatches& batches) {
  // Pointers to the map's entries, const when the map is const, so one template serves Render and
  // AppendBatches. Empty batches are listed too.
  std::vector<decltype(&*batches.begin())> order;
  for (auto& entry : batches) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    if (a->first.order != b->first.order) return a->first.order < b->first.order;
    if (a->first.primitiveType != b->first.primitiveType) {
      return static_cast<int32_t>(a->first.primitiveType) < static_cast<int32_t>(b->first.primitiveType);
    }
    return a->second.filled < b->second.filled;
  });
  return order;
}
}  // namespace

void UISetDrawSurface(IUIDrawSurface* surface) { g_surface = surface; }
IUIDrawSurface* UIGetDrawSurface() { return g_surface; }

void IUIDrawSurface::GetViewSize(CDspView* /*view*/, float& width, float& height) {
  width = UIGetScreenScale().screenWidth;
  height = UIGetScreenScale().screenHeight;
}

void UIAlignHalfTexel(float sourceWidth, float sourceHeight, float x0, float y0, float x1, float y1, float& uLeft,
                      float& uRight, float& vBottom, float& vTop) {
  // Half a source texel less half the texture step of one pixel. A one-to-one quad gives 0; 64
  // texels of a 256-wide source over 128 pixels give 0.5/256 - 0.5*0.25/128 = 1/1024, a quarter
  // texel inwards at each side. A quad of no width skips the division; the source sizes must not
  // be zero.
  const float du = 0.5f / sourceWidth - (x1 != x0 ? 0.5f * (uRight - uLeft) / (x1 - x0) : 0.0f);
  // The sign is plus because v runs the other way: with vBottom > vTop and y1 > y0 the quotient is
  // negative, and one-to-one again gives 0.
  const float dv = 0.5f / sourceHeight + (y1 != y0 ? 0.5f * (vTop - vBottom) / (y1 - y0) : 0.0f);
  uLeft += du;
  uRight -= du;
  vBottom -= dv;
  vTop += dv;
}

void UIGetViewSize(CDspView* view, float& width, float& height) {
  if (g_surface) {
    g_surface->GetViewSize(view, width, height);
  } else {
    width = UIGetScreenScale().screenWidth;
    height = UIGetScreenScale().screenHeight;
  }
}

bool SUIBatchKey::Less::operator()(const SUIBatchKey& a, const SUIBatchKey& b) const {
  if (a.order != b.order) return a.order < b.order;
  if (a.primitiveType != b.primitiveType) {
    return static_cast<int32_t>(a.primitiveType) < static_cast<int32_t>(b.primitiveType);
  }
  if (a.material != b.material) {
    // Compared as integers, since < on unrelated pointers has no specified result.
    return reinterpret_cast<uintptr_t>(a.material) < reinterpret_cast<uintptr_t>(b.material);
  }
  return a.vertexFormat < b.vertexFormat;
}

CUIBatchBuffer& CUIBatchBuffer::operator=(const CUIBatchBuffer& other) {
  if (this != &other) {
    // The size is zeroed first so that Append writes from the start and reuses the buffer if it is
    // large enough. On self-assignment this would lose the data, hence the test.
    m_size = 0;
    Append(other.m_data, other.m_size);
  }
  return *this;
}

// m_raw is the address malloc returned; m_data points inside that block and cannot be freed.
CUIBatchBuffer::~CUIBatchBuffer() { std::free(m_raw); }

void CUIBatchBuffer::Grow(size_t need) {
  // Growth counts from the size, not the capacity: after a Clear the next
  // growth is measured from the smaller size.
  size_t capacity = m_size * 3 / 2 + 16;
  // With 100 bytes held and 120 needed, the capacity becomes 166; an empty buffer needing 40 gets
  // 40.
  if (need > capacity) capacity = need;
  auto* raw = static_cast<unsigned char*>(std::malloc(capacity + 64));
  // Thrown before any member changes, so the old contents survive.
  if (!raw) throw std::bad_alloc();
  // Lands 1 to 64 bytes past raw, which the 64 extra bytes cover: 0x1010 becomes 0x1040.
  auto* data = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(raw) + 64) & ~uintptr_t{63});
  if (m_size) std::memcpy(data, m_data, m_size);
  std::free(m_raw);
  m_raw = raw;
  m_data = data;
  m_capacity = capacity;
}

void CUIBatchBuffer::Append(const void* bytes, size_t count) {
  // Keeps null pointers away from memcpy. Otherwise `bytes` must not lie in this buffer, because
  // Grow frees the old block before the copy.
  if (count == 0) return;
  if (m_size + count > m_capacity) Grow(m_size + count);
  std::memcpy(m_data + m_size, bytes, count);
  m_size += count;
}

SUIBatch& CUIBatchRenderer::GetBatch(const SUIBatchKey& key) {
  auto it = m_batches.find(key);
  // An existing batch comes back unchanged. The reference outlives later insertions, as map
  // entries do not move.
  if (it != m_batches.end()) return it->second;
  SUIBatch& batch = m_batches[key];
  batch.vertexFormat = key.vertexFormat;
  batch.vertexSize = key.vertexSize;
  batch.material = key.material;
  batch.primitiveType = key.primitiveType;
  return batch;
}

void CUIBatchRenderer::AddVertices(int32_t order, CDspMaterial* material, uint32_t vertexFormat, uint32_t vertexSize,
                                   uint32_t count, const void* vertices, uint32_t primitiveType) {
  // Widened before multiplying, so the product is not cut to 32 bits.
  const size_t bytes = size_t{vertexSize} * count;
  SUIBatch& batch = GetBatch(SUIBatchKey{order, material, vertexFormat, vertexSize, primitiveType});
  // The limit itself is excluded: with 524000 bytes held, 287 more fit and 288 are refused.
  if (batch.vertices.GetSize() + bytes >= kMaxBatchBytes) {
    // Dropped whole; said once per batch so that a runaway frame cannot flood the log.
    if (!batch.dropLogged) {
      batch.dropLogged = true;
      CDbgLogger::Instance()->Log(kLogWarn, "UI",
                                  "Batch of draw order " + std::to_string(order) + " is full: " +
                                      std::to_string(bytes) + " bytes of vertices dropped");
    }
    return;
  }
  Fill(batch, vertices, bytes);
}

void CUIBatchRenderer::Fill(SUIBatch& batch, const void* bytes, size_t count) {
  if (count == 0) return;
  // Only the step from empty takes a new stamp, so later additions keep the batch's place and a
  // refill after Clear gets a new one.
  if (batch.vertices.GetSize() == 0) batch.filled = ++m_fills;
  batch.vertices.Append(bytes, count);
}

void CUIBatchRenderer::Render(CDspView* view, const SDspDrawParams* params, bool clearAfter) {
  IUIDrawSurface* surface = g_surface;
  for (auto* entry : DrawingOrder(m_batches)) {
    SUIBatch& batch = entry->second;
    // Skipped batches are not emptied by clearAfter either. The size test also guards the division
    // below.
    if (batch.vertices.GetSize() == 0 || !batch.material || batch.vertexSize == 0) continue;
    if (surface) {
      SUIDrawBatch draw;
      draw.vertices = batch.vertices.GetData();
      draw.vertexCount = static_cast<uint32_t>(batch.vertices.GetSize() / batch.vertexSize);
      draw.vertexSize = batch.vertexSize;
      draw.vertexFormat = batch.vertexFormat;
      draw.primitiveType = batch.primitiveType;
      draw.material = batch.material;
      // The batch's own handle is passed by address, so a value written there lasts as long as the
      // batch.
      draw.declarationHandle = &batch.declarationHandle;
      surface->DrawBatch(view, params, draw);
    }
    // Done without a surface too, so that undrawn vertices do not pile up.
    if (clearAfter) batch.vertices.Clear();
  }
  if (surface) surface->EndBatches();
}

void CUIBatchRenderer::Clear() {
  for (auto& entry : m_batches) entry.second.vertices.Clear();
}

void CUIBatchRenderer::AppendBatches(const CUIBatchRenderer& other) {
  // Taking the other renderer's batches in drawing order makes newly filled batches here receive
  // stamps in that same order.
  for (const auto* entry : DrawingOrder(other.m_batches)) {
    const SUIBatch& from = entry->second;
    SUIBatch& to = GetBatch(entry->first);
    to.vertexFormat = from.vertexFormat;
    to.material = from.material;
    to.vertexSize = from.vertexSize;
    to.declarationHandle = from.declarationHandle;
    to.primitiveType = from.primitiveType;
    Fill(to, from.vertices.GetData(), from.vertices.GetSize());
  }
}
