#pragma once
// The toolkit's display surface over the display core: batches append to the
// display main's shared dynamic mesh and draw with their material, views are
// the display main's, the frame bracket is its BeginFrame and EndFrame, and
// untextured quads draw with a vertex-colour material (alpha-blended, no
// depth test, no culling: the toolkit's quads wind either way).

#include <cstdint>
#include <memory>

#include "ui/UIDrawSurface.h"

class CDspBaseMain;
class CDspVertexColorMaterial;
struct SDspDrawParams;

class CUIDspDrawSurface final : public IUIDrawSurface {
 public:
  explicit CUIDspDrawSurface(CDspBaseMain& main);
  ~CUIDspDrawSurface() override;
  CUIDspDrawSurface(const CUIDspDrawSurface&) = delete;
  CUIDspDrawSurface& operator=(const CUIDspDrawSurface&) = delete;

  void DrawBatch(CDspView* view, const SDspDrawParams* params, const SUIDrawBatch& batch) override;
  void EndBatches() override;
  bool BeginFrame() override;
  void EndFrame() override;
  CDspView* CreateView(const char* name) override;
  void ReleaseView(CDspView* view) override;
  bool BeginScene(CDspView* view, int32_t pass) override;
  void EndScene(CDspView* view) override;
  void ResetCamera(CDspView* view) override;
  CDspMaterial* GetUntexturedMaterial() override;
  void ReleaseCursorClip() override;
  void ClearScreen(uint32_t rgb, float alpha) override;
  void GetViewSize(CDspView* view, float& width, float& height) override;

  // Draw calls issued and batches skipped (no shared mesh, a full ring, no
  // vertex declaration or a material that draws nothing) since the start.
  uint64_t GetDrawCount() const { return m_draws; }
  uint64_t GetSkippedCount() const { return m_skipped; }

 private:
  CDspBaseMain& m_main;
  std::unique_ptr<SDspDrawParams> m_defaultParams;
  std::unique_ptr<CDspVertexColorMaterial> m_untextured;
  bool m_inFrame = false;
  uint64_t m_draws = 0;
  uint64_t m_skipped = 0;
};

// Installs a surface over the display main (and the display services, when
// none are installed yet) for the lifetime of the object; the interface draws
// nothing before and after. The application holds one while its shell runs.
class CUIDspDrawSurfaceInstall {
 public:
  explicit CUIDspDrawSurfaceInstall(CDspBaseMain& main);
  ~CUIDspDrawSurfaceInstall();
  CUIDspDrawSurfaceInstall(const CUIDspDrawSurfaceInstall&) = delete;
  CUIDspDrawSurfaceInstall& operator=(const CUIDspDrawSurfaceInstall&) = delete;

  CUIDspDrawSurface& Surface() { return *m_surface; }

 private:
  std::unique_ptr<CUIDspDrawSurface> m_surface;
  std::unique_ptr<class CUIDspDisplayServices> m_services;
};
