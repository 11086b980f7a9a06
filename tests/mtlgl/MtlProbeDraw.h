#pragma once
// One probe frame of an effect material on llvmpipe: a 64 x 64 back buffer
// cleared to a colour, an orthographic camera 10 m above the origin looking
// straight down (16 m across), the material's pass drawn over two
// triangles of the caller's vertices (culling off), and the pixel at the
// centre read back. Answers false (with a test failure) when nothing drew.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"

struct SMtlProbe {
  const SDspVertexElement9* elements;
  const void* vertices;  // six
  uint32_t stride;
  float clear[3];
  bool alphaOutput = false;
};

inline bool MtlDrawProbe(CTestDisplay& display, CDspMaterial& material, const SDspDrawParams& params,
                         const SMtlProbe& probe, uint32_t expectedResult, std::array<uint8_t, 4>& centre) {
  IDspDevice9* device = display.Main().GetDevice();
  bool reset = false;
  if (!device || !display.Main().BeginFrame(reset)) return false;
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  view->alphaOutput = probe.alphaOutput;
  if (!view->BeginScene(kDspPassColor)) return false;
  display.Main().ClearColor(probe.clear, 1.0f);
  display.Main().ClearDepth();
  view->SetOrthoCamera(CGeoTransform(MatrixLookAt({0, -1, 0}, {0, 0, 1}), {0, 10, 0}), 8.0f, 8.0f);
  view->SetWorldTransform(CGeoTransform());
  const uint32_t result = material.Render(view, &params, nullptr, 0);
  EXPECT_EQ(result, expectedResult);
  CDspRenderStateDX9::Get()->SetCull(0x701);
  CDspRenderStateDX9::Get()->Commit();
  IDspVertexDeclaration9* declaration = nullptr;
  const bool created = device->CreateVertexDeclaration(probe.elements, &declaration) == D3D_OK;
  if (created) {
    device->SetVertexDeclaration(declaration);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, probe.vertices, probe.stride);
    DspSafeRelease(declaration);
  }
  view->EndScene();
  display.Main().EndFrame();
  const auto pixel = display.Capture().At(32, 32);
  for (int i = 0; i < 4; ++i) centre[i] = pixel[i];
  return created && result == expectedResult;
}
