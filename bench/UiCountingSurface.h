/*
 * Implements the interface's drawing calls without a device, so what is timed is the interface's
 * own work. The views and the material it hands out are addresses of two small buffers inside the
 * object: they are mere tokens, never to be read as real ones, and end with the surface.
 */
#pragma once
// The interface benchmarks' display surface: it counts draws and vertices
// only, what a device costs without recording.

#include <cstdint>

#include "ui/UIDrawSurface.h"

class CUiCountingSurface final : public IUIDrawSurface {
 public:
  void DrawBatch(CDspView*, const SDspDrawParams*, const SUIDrawBatch& batch) override {
    // The handle belongs to the caller: -1 becomes 1 on its first batch, and later batches keep
    // it.
    if (*batch.declarationHandle == -1) *batch.declarationHandle = 1;
    ++draws;
    vertices += batch.vertexCount;
  }
  void EndBatches() override {}
  bool BeginFrame() override { return true; }
  void EndFrame() override {}
  CDspView* CreateView(const char*) override { return reinterpret_cast<CDspView*>(&m_view); }
  void ReleaseView(CDspView*) override {}
  bool BeginScene(CDspView*, int32_t) override { return true; }
  void EndScene(CDspView*) override {}
  void ResetCamera(CDspView*) override {}
  CDspMaterial* GetUntexturedMaterial() override { return reinterpret_cast<CDspMaterial*>(&m_material); }
  void ReleaseCursorClip() override {}

  uint64_t draws = 0;
  uint64_t vertices = 0;

 private:
  alignas(16) unsigned char m_view[16] = {};
  alignas(16) unsigned char m_material[16] = {};
};
