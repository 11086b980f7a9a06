/*
 * Implements the draw surface without a graphics device: DrawBatch stores a copy of what it is
 * given, and the other calls mostly count or report success. The constructor installs the object
 * as the toolkit's surface and the destructor removes it. CreateView and ReleaseView must be
 * paired, as they keep the count of live views.
 */
#include "support/UiFakeDisplay.h"

#include <cstring>

#include "dsp/DspView.h"

namespace {
// Addresses only: materials are opaque to the toolkit.
alignas(16) unsigned char g_materials[64];

// A screen-sized view that keeps its camera (the game's cameras write it)
// and draws nothing.
class CUiFakeView final : public CDspView {
 public:
  CUiFakeView() : CDspView(1024, 768) {}
  // The view deletes itself, so it must come from new and must not be used after ReleaseView.
  void Release() override { delete this; }
  void SetStreamSource(uint32_t, int32_t, uint32_t, uint32_t) override {}
  void ResetStreams() override {}
  bool SetVertexDeclaration(int32_t) override { return true; }
  void SetIndices(int32_t, uint32_t) override {}
  uint32_t SetWorldTransform(const CGeoTransform&) override { return 8; }
  void SetViewport(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void SetScissorRect(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void EnableScissorTest(bool) override {}
  bool BeginScene(uint32_t) override { return false; }
  void EndScene() override {}
  void DrawIndexed(uint32_t, uint32_t, int32_t, uint32_t) override {}
  void Draw(uint32_t, uint32_t, uint32_t) override {}
  void SetTarget(CDspTexture*, uint32_t) override {}
  void SetTargetRect(uint32_t, uint32_t, uint32_t, uint32_t, CDspTexture*, uint32_t) override {}
  void SetTargetRectBottomUp(uint32_t, uint32_t, uint32_t, uint32_t, CDspTexture*, uint32_t) override {}
  void UploadCamera() override {}
};
}  // namespace

CUiFakeDisplay::CUiFakeDisplay() { UISetDrawSurface(this); }

CUiFakeDisplay::~CUiFakeDisplay() {
  // Clears the surface only if it is still this one, so a surface installed later stays in place.
  if (UIGetDrawSurface() == this) UISetDrawSurface(nullptr);
}

// Addresses rise with n from 0 to 63 and then repeat: 64 gives the address of 0. n must not be
// negative.
CDspMaterial* CUiFakeDisplay::Material(int n) { return reinterpret_cast<CDspMaterial*>(&g_materials[n % 64]); }

void CUiFakeDisplay::DrawBatch(CDspView* /*view*/, const SDspDrawParams* /*params*/, const SUIDrawBatch& batch) {
  ++m_drawCount;
  // The display fills the declaration cache at a batch's first draw.
  if (*batch.declarationHandle == -1) *batch.declarationHandle = m_nextHandle++;
  // Returns after the count and the declaration handle are done, so both work the same in
  // count-only mode.
  if (m_countOnly) return;
  SDrawn d;
  d.order = static_cast<uint32_t>(m_drawn.size());
  d.material = batch.material;
  d.vertexFormat = batch.vertexFormat;
  d.vertexCount = batch.vertexCount;
  d.vertexSize = batch.vertexSize;
  d.primitiveType = batch.primitiveType;
  const auto* bytes = static_cast<const uint8_t*>(batch.vertices);
  // The bytes are copied, so a record stays valid when the caller reuses its vertex memory. The
  // size is computed as size_t to avoid a 32-bit product.
  d.bytes.assign(bytes, bytes + size_t{batch.vertexCount} * batch.vertexSize);
  m_drawn.push_back(std::move(d));
}

bool CUiFakeDisplay::BeginFrame() { return !m_frameFails; }

CDspView* CUiFakeDisplay::CreateView(const char* /*name*/) {
  ++m_liveViews;
  return new CUiFakeView();
}

void CUiFakeDisplay::ReleaseView(CDspView* view) {
  // A null view is ignored and leaves the count unchanged.
  if (!view) return;
  --m_liveViews;
  view->Release();
}

bool CUiFakeDisplay::BeginScene(CDspView* /*view*/, int32_t /*pass*/) { return true; }
