#pragma once
// A fake of the display surface the interface draws through: it records every
// batch the shared dynamic mesh would draw (material, format, vertex count and
// the vertex bytes) and the scene and frame brackets, and hands out views
// that keep a camera and draw nothing, and stand-in materials that are never
// dereferenced.

#include <cstdint>
#include <vector>

#include "ui/UIDrawSurface.h"

class CUiFakeDisplay : public IUIDrawSurface {
 public:
  struct SDrawn {
    uint32_t order = 0;  // position among the draws since the last Clear
    CDspMaterial* material = nullptr;
    uint32_t vertexFormat = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexSize = 0;
    uint32_t primitiveType = 0;
    std::vector<uint8_t> bytes;
  };

  // Installs itself as the toolkit's surface for its lifetime.
  CUiFakeDisplay();
  ~CUiFakeDisplay() override;

  // A stand-in material; equal n give the same address, ordered as n.
  static CDspMaterial* Material(int n);

  void DrawBatch(CDspView* view, const SDspDrawParams* params, const SUIDrawBatch& batch) override;
  void EndBatches() override { ++m_batchRuns; }
  bool BeginFrame() override;
  void EndFrame() override { ++m_frames; }
  CDspView* CreateView(const char* name) override;
  void ReleaseView(CDspView* view) override;
  bool BeginScene(CDspView* view, int32_t pass) override;
  void EndScene(CDspView* /*view*/) override { ++m_scenesEnded; }
  void ResetCamera(CDspView* /*view*/) override { ++m_cameraResets; }
  CDspMaterial* GetUntexturedMaterial() override { return Material(0); }
  void ReleaseCursorClip() override { ++m_cursorReleases; }
  void ClearScreen(uint32_t /*rgb*/, float /*alpha*/) override { ++m_screenClears; }

  const std::vector<SDrawn>& GetDrawn() const { return m_drawn; }
  void Clear() { m_drawn.clear(); }
  // Keeps counts only (benchmarks): no vertex bytes, no list.
  void SetCountOnly(bool on) { m_countOnly = on; }
  uint64_t GetDrawCount() const { return m_drawCount; }
  int GetFrames() const { return m_frames; }
  int GetLiveViews() const { return m_liveViews; }
  int GetCursorReleases() const { return m_cursorReleases; }
  int GetScreenClears() const { return m_screenClears; }
  void SetFrameFails(bool fails) { m_frameFails = fails; }

 private:
  std::vector<SDrawn> m_drawn;
  bool m_countOnly = false;
  bool m_frameFails = false;
  uint64_t m_drawCount = 0;
  int m_batchRuns = 0;
  int m_frames = 0;
  int m_screenClears = 0;
  int m_liveViews = 0;
  int m_scenesEnded = 0;
  int m_cameraResets = 0;
  int m_cursorReleases = 0;
  int32_t m_nextHandle = 1;
};
