// The second rushing water's programs on llvmpipe against their formulas:
// still water without ripples, one metre deep (transmittance T = 2^(-E) per
// channel), seen from 10 m straight above the centre of a 40 m quad, lit by
// a sun 0.6 up of colour 0.25 and ambient 0.36 from above, so that the
// in-scattered light is (0.5 x 0.6 + 0.6) R and so is the foam's light.
// The vertex colour's blue weights the foam, its alpha the visibility; the
// foam map is one flat texel of 0.5. The multiply pass is drawn over grey
// with a glow mask (alpha) of 1, which it scales by the luminance of its
// colour, 0.375 red + 0.375 green + 0.25 blue; the add pass, in a view
// without glow, adds no mask.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "mtl/MtlRushwater2.h"
#include "mtlgl/MtlProbeDraw.h"

namespace {

struct SRushProbeVertex {
  float position[3];
  int16_t normal[4];
  int16_t uv[2];
  uint32_t color;
  float depth;
};

constexpr SDspVertexElement9 kRushProbeElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, {0, 12, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 20, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_PSIZE, 0},    kDspDeclEnd,
};

double RushClamp(double x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; }

}  // namespace

TEST(MtlRushwater2Probes, FoamVisibilityReflectionAndFresnelFollowTheVertexColourAndTheQuality) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  const double mapValue = 128.0 / 255.0;  // the map's colour and alpha
  const double light = 0.5 * 0.6 + 0.6;
  const double grey = 127.0 / 255.0;  // behind the multiply pass
  // The full path weighs by the view at each pixel: straight down, 0.05. The
  // simple path weighs by the view at the corners, 20 m out on both axes:
  // 1 - cos = 2/3.
  const double pixelFresnel = 0.05, cornerFresnel = 0.05 + 0.95 * std::pow(2.0 / 3.0, 4.0);
  // Per channel: T, the in-scattered light and the vertex's foam weight.
  using FExpected = std::function<double(double t, double inScatter, double foam)>;
  const FExpected clear = [=](double t, double s, double) { return (1.0 - pixelFresnel) * s * (1.0 - t); };
  struct SCase {
    const char* name;
    int32_t quality;
    uint32_t pass;
    uint32_t vertexColor;  // 0xAARRGGBB
    FExpected expected;
  };
  const SCase cases[] = {
      {"multiply, invisible: only the column's transmittance", 2, 0, 0x00FFFFFFu,
       [=](double t, double, double) { return grey * t; }},
      {"multiply, clear: what is not reflected", 2, 0, 0xFF000000u,
       [=](double t, double, double) { return grey * (1.0 - pixelFresnel) * t; }},
      {"multiply, pure foam covers all", 2, 0, 0xFF0000FFu, [](double, double, double) { return 0.0; }},
      {"multiply, half foam follows the map", 2, 0, 0xFF000080u,
       [=](double t, double, double f) { return grey * (1.0 - pixelFresnel) * t * (1.0 - f); }},
      {"add, clear, with the planar reflection", 2, 1, 0xFF000000u,
       [=](double t, double s, double f) { return clear(t, s, f) + pixelFresnel; }},
      {"add, clear, no reflection at quality 1", 1, 1, 0xFF000000u, clear},
      {"add, pure foam in the foam light", 2, 1, 0xFF0000FFu,
       [=](double, double, double) { return mapValue * light; }},
      {"add, half foam", 2, 1, 0xFF000080u,
       [=](double t, double s, double f) {
         return (1.0 - f) * (clear(t, s, f) + pixelFresnel) + f * mapValue * light;
       }},
      {"add, invisible adds nothing", 2, 1, 0x000000FFu, [](double, double, double) { return 0.0; }},
      // The simple path has neither foam nor visibility.
      {"simple multiply", 0, 0, 0x000000FFu,
       [=](double t, double, double) { return grey * (1.0 - cornerFresnel) * t; }},
      {"simple add", 0, 1, 0x000000FFu,
       [=](double t, double s, double) { return (1.0 - cornerFresnel) * s * (1.0 - t); }},
  };
  std::unique_ptr<CDspTexture> planar(MtlFlatTexture(0xFFFFFFFFu));
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SDspSettings settings = display.Main().GetEnabledSettings();
    settings.waterQuality = c.quality;
    display.Main().ApplySettings(settings);
    ASSERT_EQ(display.Main().GetEnabledSettings().waterQuality, c.quality);
    CMtlRushwater2 water;
    water.waveConstants = SMtlWaterWaveConstants{};  // still, and no ripples
    water.rushMap = MtlFlatTexture(0x80808080u);
    SVisSceneContext scene;
    scene.reflection = planar.get();
    SDspDrawParams params;
    params.opacity = 1.0f;
    params.scene = &scene;
    MtlProbeWaterLight(params);
    SRushProbeVertex quad[6] = {};
    const float corners[6][2] = {{-20, -20}, {20, -20}, {-20, 20}, {20, -20}, {20, 20}, {-20, 20}};
    for (int i = 0; i < 6; ++i) {
      quad[i] = {{corners[i][0], 0.0f, corners[i][1]}, {0, 32767, 0, 0}, {0, 0}, c.vertexColor, 1.0f};
    }
    const float behind = c.pass == 0 ? 0.5f : 0.0f;
    SMtlProbe probe{kRushProbeElements, quad, sizeof(SRushProbeVertex), {behind, behind, behind}};
    probe.pass = c.pass;
    std::array<uint8_t, 4> pixel{};
    ASSERT_TRUE(MtlDrawProbe(display, water, params, probe, CMtlRushwater2::kResult, pixel));
    const double blue = (c.vertexColor & 0xFFu) / 255.0;
    const double foam = RushClamp(mapValue + 1.0 - 2.0 * (1.0 - blue));
    const double weights[3] = {0.375, 0.375, 0.25};
    double mask = 0.0;
    for (int ch = 0; ch < 3; ++ch) {
      const double t = std::exp2(-water.colorConstants.halfK[ch] * 1.442695);
      const double inScatter = light * water.colorConstants.R[ch];
      const double expected = RushClamp(c.expected(t, inScatter, foam));
      mask += weights[ch] * expected / grey;
      EXPECT_NEAR(pixel[ch], 255.0 * expected, 2.0) << "channel " << ch << "\n" << display.LogText();
    }
    EXPECT_NEAR(pixel[3], c.pass == 0 ? 255.0 * mask : 255.0, 2.0) << "the glow mask\n" << display.LogText();
  }
}
