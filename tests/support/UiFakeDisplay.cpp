#include "support/UiFakeDisplay.h"

#include <cstring>

namespace {
// Addresses only: materials and views are opaque to the toolkit.
alignas(16) unsigned char g_materials[64];
alignas(16) unsigned char g_view[16];
}  // namespace

CUiFakeDisplay::CUiFakeDisplay() { UISetDrawSurface(this); }

CUiFakeDisplay::~CUiFakeDisplay() {
  if (UIGetDrawSurface() == this) UISetDrawSurface(nullptr);
}

CDspMaterial* CUiFakeDisplay::Material(int n) { return reinterpret_cast<CDspMaterial*>(&g_materials[n % 64]); }

void CUiFakeDisplay::DrawBatch(CDspView* /*view*/, const SDspDrawParams* /*params*/, const SUIDrawBatch& batch) {
  ++m_drawCount;
  // The display fills the declaration cache at a batch's first draw.
  if (*batch.declarationHandle == -1) *batch.declarationHandle = m_nextHandle++;
  if (m_countOnly) return;
  SDrawn d;
  d.order = static_cast<uint32_t>(m_drawn.size());
  d.material = batch.material;
  d.vertexFormat = batch.vertexFormat;
  d.vertexCount = batch.vertexCount;
  d.vertexSize = batch.vertexSize;
  d.primitiveType = batch.primitiveType;
  const auto* bytes = static_cast<const uint8_t*>(batch.vertices);
  d.bytes.assign(bytes, bytes + size_t{batch.vertexCount} * batch.vertexSize);
  m_drawn.push_back(std::move(d));
}

bool CUiFakeDisplay::BeginFrame() { return !m_frameFails; }

CDspView* CUiFakeDisplay::CreateView(const char* /*name*/) {
  ++m_liveViews;
  return reinterpret_cast<CDspView*>(&g_view[0]);
}

void CUiFakeDisplay::ReleaseView(CDspView* /*view*/) { --m_liveViews; }

bool CUiFakeDisplay::BeginScene(CDspView* /*view*/, int32_t /*pass*/) { return true; }
