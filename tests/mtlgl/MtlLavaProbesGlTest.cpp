// The lava's glow on llvmpipe against its formula: over black maps fully
// masked for temperature, without hardness and with equal cold and hot
// radiance, the pixel is half the cold glow (cold colour squared x its
// radiance factor), written with sRGB conversion.

#include <gtest/gtest.h>

#include <string>

#include "base/BaseMemoryStream.h"
#include "dsp/DspDrawParams.h"
#include "mtl/MtlLava.h"
#include "mtlgl/MtlProbeDraw.h"
#include "support/DspTestEffectRecords.h"

namespace {

struct SLavaProbeVertex {
  float position[3];
  float normal[3];
  float uv[2];
};

constexpr SDspVertexElement9 kLavaProbeElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    kDspDeclEnd,
};

}  // namespace

TEST(MtlLavaProbes, AFullyMaskedPatchGlowsWithHalfItsColdRadiance) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  const float cold[3] = {0.5f, 0.4f, 0.3f};
  STestEffectParameters p;
  p.colors = {{cold[0], cold[1], cold[2]}, {cold[0], cold[1], cold[2]}};
  // Cold and hot radiance 1, noise size 1, speed, hardness and perturbations 0.
  p.scalars = {1, 1, 1, 0, 0, 0, 0, 0.25f};
  const std::string bytes = TestWriteMaterialRecord(TestEffectRecord(p));
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CMtlLava lava(in);
  lava.diffuseMap = MtlFlatTexture(0xFF000000u);   // black, temperature mask 1
  lava.specularMap = MtlFlatTexture(0xFF000000u);  // black, untouched by the mask colour
  SDspDrawParams params;
  params.opacity = 1.0f;
  params.flag = 1;  // linear intensity: B x M = 1
  params.scales[0] = params.scales[1] = params.scales[2] = 1.0f;
  for (float& t : params.tint) t = 1.0f;
  for (float& a : params.secondColor) a = 0.0f;
  for (float& d : params.directional) d = 0.0f;
  const SLavaProbeVertex quad[6] = {{{-20, 0, -20}, {0, 1, 0}, {0, 0}}, {{20, 0, -20}, {0, 1, 0}, {1, 0}},
                                    {{-20, 0, 20}, {0, 1, 0}, {0, 1}},  {{20, 0, -20}, {0, 1, 0}, {1, 0}},
                                    {{20, 0, 20}, {0, 1, 0}, {1, 1}},   {{-20, 0, 20}, {0, 1, 0}, {0, 1}}};
  std::array<uint8_t, 4> pixel{};
  ASSERT_TRUE(MtlDrawProbe(display, lava, params, {kLavaProbeElements, quad, sizeof(SLavaProbeVertex), {0, 0, 0}},
                           0x6E020813u, pixel));
  for (int c = 0; c < 3; ++c) {
    const double glow = 0.5 * double(cold[c]) * double(cold[c]);
    EXPECT_NEAR(pixel[c], 255.0 * MtlSrgbEncode(glow), 2.0) << "channel " << c << "\n" << display.LogText();
  }
}
