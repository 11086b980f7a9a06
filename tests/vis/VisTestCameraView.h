/*
 * Concrete view whose overrides discard what they are given, so a test can set a camera through
 * the CDspView base and pass the view to code that reads it back.
 */
#pragma once
// A view that draws nothing: scenes and water read its camera only.

#include "base/GeoTransform.h"
#include "dsp/DspView.h"

class CVisTestCameraView final : public CDspView {
 public:
  CVisTestCameraView() : CDspView(800, 600) {}
  // Does nothing, so a test can keep the view as a local variable and let its scope end it.
  void Release() override {}
  void SetStreamSource(uint32_t, int32_t, uint32_t, uint32_t) override {}
  void ResetStreams() override {}
  // Like BeginScene, reports success, so a caller that checks the result carries on.
  bool SetVertexDeclaration(int32_t) override { return true; }
  void SetIndices(int32_t, uint32_t) override {}
  uint32_t SetWorldTransform(const CGeoTransform&) override { return 8; }
  void SetViewport(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void SetScissorRect(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void EnableScissorTest(bool) override {}
  bool BeginScene(uint32_t) override { return true; }
  void EndScene() override {}
  void DrawIndexed(uint32_t, uint32_t, int32_t, uint32_t) override {}
  void Draw(uint32_t, uint32_t, uint32_t) override {}
  void SetTarget(CDspTexture*, uint32_t) override {}
  void SetTargetRect(uint32_t, uint32_t, uint32_t, uint32_t, CDspTexture*, uint32_t) override {}
  void SetTargetRectBottomUp(uint32_t, uint32_t, uint32_t, uint32_t, CDspTexture*, uint32_t) override {}
  // The camera stays in the base class, where GetCamera finds it; nothing goes to a device.
  void UploadCamera() override {}
};
