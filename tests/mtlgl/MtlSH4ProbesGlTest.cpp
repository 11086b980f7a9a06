// The spherical-harmonics lighting on llvmpipe against its formula: a
// colour C lit by the sky and the sun projected on bands 0 and 1 of the
// parameter map's coefficients, written with sRGB conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlSH4.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "content/DspTestMaterials.h"
#include "mtlgl/MtlProbeDraw.h"

namespace {

struct SSh4ProbeVertex {
  float position[4];
  float uv[2];
  uint32_t color;
};

constexpr SDspVertexElement9 kSh4ProbeElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    kDspDeclEnd,
};

}  // namespace

TEST(MtlSH4Probes, SkyAndSunLightTheColourMapAsTheBandsSay) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  const std::string bytes = TestWriteMaterialRecord(STestMaterialRecord{});
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CMtlSH4 material(in);
  // Colour (204, 153, 102), alpha 0; coefficients stored as (c + 4) / 8.
  material.colorMap = MtlFlatTexture(0x00CC9966u);
  const uint8_t stored[4] = {128, 135, 128, 143};  // band-1 x, y, z in R, G, B; band 0 in A
  material.parameterMap = MtlFlatTexture(uint32_t{stored[3]} << 24 | uint32_t{stored[0]} << 16 | uint32_t{stored[1]} << 8 |
                                  stored[2]);
  const float centre[3] = {0, 0, 0}, half[3] = {32767, 32767, 32767};
  material.SetMeshBounds(centre, half);
  SVisSceneContext scene;
  SDspDrawParams params;
  params.opacity = 1.0f;
  params.scene = &scene;
  const float lights[12] = {0, 1, 0, 0.2f, 0.3f, 0.4f, 0.1f, 0.1f, 0.1f, 0, 0, 0};
  std::copy(std::begin(lights), std::end(lights), params.directional);

  const float uv = 16383.0f;
  const SSh4ProbeVertex quad[6] = {
      {{-20, 0, -20, 1}, {uv, uv}, 0xFFFFFFFF}, {{20, 0, -20, 1}, {uv, uv}, 0xFFFFFFFF},
      {{-20, 0, 20, 1}, {uv, uv}, 0xFFFFFFFF},  {{20, 0, -20, 1}, {uv, uv}, 0xFFFFFFFF},
      {{20, 0, 20, 1}, {uv, uv}, 0xFFFFFFFF},   {{-20, 0, 20, 1}, {uv, uv}, 0xFFFFFFFF}};
  // The model-2.0 alpha needs the view's alpha-output pair.
  std::array<uint8_t, 4> pixel{};
  ASSERT_TRUE(MtlDrawProbe(display, material, params,
                           {kSh4ProbeElements, quad, sizeof(SSh4ProbeVertex), {0, 0, 0}, true}, 0x66028013u, pixel));

  // P = stored / 255 x 8 - 4; sky and sun along +y.
  double p[4];
  for (int i = 0; i < 4; ++i) p[i] = stored[i] / 255.0 * 8.0 - 4.0;
  const double y1 = 0.48860252;
  const double sky = std::clamp(p[1] * y1 + p[3] * 0.5641906, 0.0, 1.0);
  const double sun = std::clamp(p[1] * y1 + p[3] * 0.2880948, 0.0, 1.0);
  const double colour[3] = {204 / 255.0, 153 / 255.0, 102 / 255.0};
  for (int c = 0; c < 3; ++c) {
    const double light = sky * 0.1 + sun * lights[3 + c];
    const double expected = 255.0 * MtlSrgbEncode(colour[c] * light);
    EXPECT_NEAR(pixel[c], expected, 2.0) << "channel " << c << "\n" << display.LogText();
  }
}
