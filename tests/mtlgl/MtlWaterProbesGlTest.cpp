// The water's look on llvmpipe against its formulas: looking straight down
// on still water of depth D, the multiply pass leaves (1 - 0.05) x 2^(-E D)
// of the white behind it, E the colour set's half extinction times log2 e.

#include <gtest/gtest.h>

#include <cmath>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlWater.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"

namespace {

struct SWaterProbeVertex {
  float grid[2];
  float ground[2];  // height of the ground below the level, wave scale
};

constexpr SDspVertexElement9 kWaterProbeElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 8, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 6},
    kDspDeclEnd,
};

}  // namespace

TEST(MtlWaterProbes, StraightDownStillWaterTransmitsAndReflectsFivePercent) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  IDspDevice9* device = display.Main().GetDevice();
  ASSERT_NE(device, nullptr);
  for (float depth : {0.5f, 2.0f}) {
    SCOPED_TRACE(depth);
    CMtlWater water;
    water.waveConstants = SMtlWaterWaveConstants{};  // still water
    water.grid[2] = 0.0f;
    SVisSceneContext scene;
    SDspDrawParams params;
    params.opacity = 1.0f;
    params.scene = &scene;
    bool reset = false;
    ASSERT_TRUE(display.Main().BeginFrame(reset));
    CDspView* view = display.Main().CreateView("main", nullptr, 0);
    ASSERT_TRUE(view->BeginScene(kDspPassColor));
    const float white[3] = {1, 1, 1};
    display.Main().ClearColor(white, 1.0f);
    display.Main().ClearDepth();
    view->SetOrthoCamera(CGeoTransform(MatrixLookAt({0, -1, 0}, {0, 0, 1}), {0, 10, 0}), 8.0f, 8.0f);
    view->SetWorldTransform(CGeoTransform());
    ASSERT_EQ(water.Render(view, &params, nullptr, 0), 0x6800013u);
    CDspRenderStateDX9::Get()->SetCull(0x701);
    CDspRenderStateDX9::Get()->Commit();
    IDspVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(kWaterProbeElements, &declaration), D3D_OK);
    device->SetVertexDeclaration(declaration);
    const SWaterProbeVertex quad[6] = {{{-20, -20}, {-depth, 1}}, {{20, -20}, {-depth, 1}}, {{-20, 20}, {-depth, 1}},
                                       {{20, -20}, {-depth, 1}},  {{20, 20}, {-depth, 1}},   {{-20, 20}, {-depth, 1}}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(SWaterProbeVertex));
    DspSafeRelease(declaration);
    view->EndScene();
    display.Main().EndFrame();
    const auto centre = display.Capture().At(32, 32);
    for (int c = 0; c < 3; ++c) {
      const double e = water.colorConstants.halfK[c] * 1.442695;
      const double expected = 0.95 * std::exp2(-e * depth);
      EXPECT_NEAR(centre[c], 255.0 * expected, 2.0) << "channel " << c << "\n" << display.LogText();
    }
  }
}
