#include "ui/UIDspDrawSurface.h"

#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspRenderState.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspVertices.h"
#include "dsp/DspView.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIDspDisplayServices.h"

namespace {

// Culling off: the toolkit's quads and glyphs are not wound one way.
constexpr uint32_t kCullNone = 0x701;

}  // namespace

CUIDspDrawSurface::CUIDspDrawSurface(CDspBaseMain& main)
    : m_main(main),
      m_defaultParams(std::make_unique<SDspDrawParams>()),
      m_untextured(std::make_unique<CDspVertexColorMaterial>(1, kDspBlendAlpha)) {
  m_untextured->block.state = kCullNone;
}

CUIDspDrawSurface::~CUIDspDrawSurface() = default;

void CUIDspDrawSurface::DrawBatch(CDspView* view, const SDspDrawParams* params, const SUIDrawBatch& batch) {
  CDspDynamicMesh* mesh = CDspDynamicMesh::GetShared();
  const uint32_t primitives = CDspMesh::PrimitiveCount(batch.primitiveType, batch.vertexCount);
  if (!mesh || !view || !view->IsActive() || !batch.material || primitives == 0) {
    ++m_skipped;
    return;
  }
  // A full ring skips the batch rather than drawing stale vertices.
  if (!mesh->SetVertices(batch.vertices, batch.vertexCount, batch.vertexSize, batch.vertexFormat) ||
      !mesh->SetIndices(nullptr, 0)) {
    ++m_skipped;
    return;
  }
  // The material binds its programs and states and names the elements it
  // reads; the toolkit draws in the colour pass only. Not through the shared
  // mesh's own Render: its declaration cache is keyed by the material's
  // elements alone, and the toolkit's batches change the ring's format.
  const uint32_t mask = batch.material->Render(view, params ? params : m_defaultParams.get(), nullptr, 0);
  if (mask == 0) {
    ++m_skipped;
    return;
  }
  // The standard handlers cull counter-clockwise faces, which the toolkit's
  // quads are: without this, images and colour fills vanish and only text shows.
  if (CDspRenderStateDX9* state = CDspRenderStateDX9::Get()) state->SetCull(kCullNone);
  int32_t local = -1;
  int32_t& declaration = batch.declarationHandle ? *batch.declarationHandle : local;
  if (declaration == -1) {
    const uint32_t wanted = batch.vertexFormat & mask;
    if (!m_main.GetVertexDeclaration(&wanted, &batch.vertexFormat, 1, declaration)) declaration = -1;
  }
  CDspVertices* vertices = mesh->GetVertices(0);
  if (declaration == -1 || !vertices || !view->SetVertexDeclaration(declaration)) {
    ++m_skipped;
    return;
  }
  vertices->SetStream(view, 0);
  view->Draw(primitives, 0, batch.primitiveType);
  ++m_draws;
}

// The batches keep their own declaration handles; the shared mesh borrows none.
void CUIDspDrawSurface::EndBatches() {}

bool CUIDspDrawSurface::BeginFrame() {
  bool reset = false;
  m_inFrame = m_main.BeginFrame(reset);
  return m_inFrame;
}

void CUIDspDrawSurface::EndFrame() {
  // The toolkit ends a frame even when BeginFrame refused one.
  if (!m_inFrame) return;
  m_inFrame = false;
  m_main.EndFrame();
}

CDspView* CUIDspDrawSurface::CreateView(const char* name) { return m_main.CreateView(name ? name : "", nullptr, 0); }

void CUIDspDrawSurface::ReleaseView(CDspView* view) {
  if (view) view->Release();
}

bool CUIDspDrawSurface::BeginScene(CDspView* view, int32_t pass) {
  if (!view || pass <= 0 || !view->BeginScene(static_cast<uint32_t>(pass))) return false;
  // The toolkit's vertices are in clip space already.
  view->ResetCamera();
  return true;
}

void CUIDspDrawSurface::EndScene(CDspView* view) {
  if (view && view->IsActive()) view->EndScene();
}

void CUIDspDrawSurface::ClearScreen(uint32_t rgb, float alpha) {
  const float colour[3] = {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f};
  m_main.ClearColor(colour, alpha);
  // A cleared screen starts a new picture: the world drawn next tests against nothing old.
  m_main.ClearDepth();
}

void CUIDspDrawSurface::ResetCamera(CDspView* view) {
  if (view) view->ResetCamera();
}

CDspMaterial* CUIDspDrawSurface::GetUntexturedMaterial() { return m_untextured.get(); }

void CUIDspDrawSurface::ReleaseCursorClip() { m_main.ClipCursor(0, 0, 0, 0, true); }

void CUIDspDrawSurface::GetViewSize(CDspView* view, float& width, float& height) {
  if (view && view->GetTargetWidth() && view->GetTargetHeight()) {
    width = static_cast<float>(view->GetTargetWidth());
    height = static_cast<float>(view->GetTargetHeight());
    return;
  }
  IUIDrawSurface::GetViewSize(view, width, height);
}

CUIDspDrawSurfaceInstall::CUIDspDrawSurfaceInstall(CDspBaseMain& main)
    : m_surface(std::make_unique<CUIDspDrawSurface>(main)) {
  UISetDrawSurface(m_surface.get());
  if (!UIGetDisplayServices()) {
    m_services = std::make_unique<CUIDspDisplayServices>(main, nullptr);
    UISetDisplayServices(m_services.get());
  }
}

CUIDspDrawSurfaceInstall::~CUIDspDrawSurfaceInstall() {
  if (UIGetDrawSurface() == m_surface.get()) UISetDrawSurface(nullptr);
  if (m_services && UIGetDisplayServices() == m_services.get()) UISetDisplayServices(nullptr);
}
