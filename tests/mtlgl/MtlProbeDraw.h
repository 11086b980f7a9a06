#pragma once
// One probe frame of an effect material on llvmpipe: a 64 x 64 back buffer
// cleared to a colour, an orthographic camera 10 m above the origin looking
// straight down (16 m across), the material's pass drawn over two
// triangles of the caller's vertices (culling off), and the pixel at the
// centre read back. Answers false (with a test failure) when nothing drew.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"

struct SMtlProbe {
  const SDspVertexElement9* elements;
  const void* vertices;  // six
  uint32_t stride;
  float clear[3];
  bool alphaOutput = false;
  uint32_t pass = 0;  // the material's pass drawn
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
  const uint32_t result = material.Render(view, &params, nullptr, probe.pass);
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

// A 4 x 4 texture of one A8R8G8B8 value (not read as sRGB), owned by the caller.
inline CDspTexture* MtlFlatTexture(uint32_t argb) {
  auto* t = new CDspStdTexture(4, 4, kDspPfA8R8G8B8, 0);
  SDspLockedRect locked;
  if (t->Lock(locked)) {
    for (uint32_t y = 0; y < 4; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(locked.data + y * locked.pitch);
      for (uint32_t x = 0; x < 4; ++x) row[x] = argb;
    }
    t->Unlock();
  }
  return t;
}

inline double MtlSrgbEncode(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// The water probes' light: the sun 0.6 up (its highlight, 0.6^256,
// vanishes), colour 0.25; ambient 0.36 from above and 0.04 from below.
inline void MtlProbeWaterLight(SDspDrawParams& params) {
  const float directional[12] = {0.0f, 0.6f, 0.8f, 0.25f, 0.25f, 0.25f, 0.36f, 0.36f, 0.36f, 0.04f, 0.04f, 0.04f};
  std::copy(std::begin(directional), std::end(directional), params.directional);
}

