#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsp/DspSettings.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"

namespace {

constexpr uint32_t kBlendFactorState = 193;

// A recording display whose back buffer and main view have the given size,
// in a frame with the view's scene begun.
struct SAccuFixture {
  CTestRecordDisplay display;
  CDspBaseMainDX9& main;
  CDspView* view = nullptr;
  // A view of the whole back buffer, or of its lower left view width x height.
  SAccuFixture(uint32_t width, uint32_t height, uint32_t maxShader = 0, uint32_t viewWidth = 0,
               uint32_t viewHeight = 0)
      : display(maxShader, static_cast<int32_t>(width), static_cast<int32_t>(height)), main(display.Main()) {
    display.CreateDevice(width, height);
    bool reset = false;
    main.BeginFrame(reset);
    view = viewWidth ? main.CreateViewRect("main", 0, static_cast<int32_t>(height - viewHeight),
                                           static_cast<int32_t>(viewWidth), static_cast<int32_t>(viewHeight), nullptr, 0)
                     : main.CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    // A rectangle view keeps its viewport once it has been activated.
    if (viewWidth) view->SetViewport(0, 0, viewWidth, viewHeight);
  }
  ~SAccuFixture() {
    view->EndScene();
    main.EndFrame();
  }
  void SetGlow(bool on) {
    SDspSettings s = main.GetEnabledSettings();
    s.features = on ? (s.features | 0x20u) : (s.features & ~0x20u);
    main.ApplySettings(s);
  }
  size_t Draws() const { return display.Device()->GetDraws().size(); }
  bool HasDefine(const SDspRecordDraw& d, const std::string& define) const {
    return d.state.pixelProgram &&
           std::find(d.state.pixelProgram->defines.begin(), d.state.pixelProgram->defines.end(), define) !=
               d.state.pixelProgram->defines.end();
  }
};

}  // namespace

TEST(DspAccumulation, LevelsAndTheRectanglesOfTheLoadedImage) {
  SAccuFixture f(800, 600);
  ASSERT_NE(f.main.GetAccumulationTexture(), nullptr);
  ASSERT_NE(f.main.GetAccuView(), nullptr);
  const uint32_t edges[6] = {1024, 512, 256, 128, 64, 32};
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.main.GetAccumulationWidth(i), edges[i]);
    EXPECT_EQ(f.main.GetAccumulationHeight(i), edges[i]);
  }
  // The display mode is X8R8G8B8; the levels keep the back buffer's alpha,
  // the glow's mask.
  ASSERT_EQ(f.main.GetDisplayFormatCode(), kDspPfX8R8G8B8);
  SDspTextureInfo info;
  ASSERT_TRUE(CDspBaseTextures::Get()->GetTextureInfo(f.main.GetAccumulationTexture()->GetHandle(), info));
  EXPECT_EQ(info.requestedFormat, kDspPfA8R8G8B8);
  EXPECT_EQ(f.main.RunPostProcedure("accuLoad"), 1);
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const float* r = f.main.GetAccumulationLevelRect(i);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_FLOAT_EQ(r[2], float(std::max(800u >> i, 4u)) / float(edges[i]));
    EXPECT_FLOAT_EQ(r[3], float(std::max(600u >> i, 4u)) / float(edges[i]));
  }
  EXPECT_FLOAT_EQ(f.main.GetAccumulationRect()[2], 800.0f / 1024.0f);

  // A 6 x 6 view: 6 pixels, then never fewer than 4.
  f.view->SetViewport(0, 0, 6, 6);
  f.main.RunPostProcedure("accuLoad");
  EXPECT_FLOAT_EQ(f.main.GetAccumulationLevelRect(0)[2], 6.0f / 1024.0f);
  EXPECT_FLOAT_EQ(f.main.GetAccumulationLevelRect(1)[2], 4.0f / 512.0f);
  EXPECT_FLOAT_EQ(f.main.GetAccumulationLevelRect(5)[3], 4.0f / 32.0f);
}

TEST(DspAccumulation, TheGlowRunsItsStepsOnlyWithItsFeatureAndItsExactName) {
  SAccuFixture f(800, 600);
  f.SetGlow(false);
  size_t before = f.Draws();
  EXPECT_EQ(f.main.RunPostProcedure("glowProcedure"), 0);
  EXPECT_EQ(f.main.RunPostProcedure("GlowProcedure"), 0);
  EXPECT_EQ(f.Draws(), before);
  // "accuReturn" draws without the feature, as long as the chain exists.
  EXPECT_EQ(f.main.RunPostProcedure("accuReturn"), 1);
  EXPECT_EQ(f.Draws(), before + 1);

  f.SetGlow(true);
  before = f.Draws();
  EXPECT_EQ(f.main.RunPostProcedure("glowProcedure"), 1);
  const auto& draws = f.display.Device()->GetDraws();
  // Five blur passes, four weighted superposition passes and a final one, one return.
  ASSERT_EQ(draws.size(), before + 11);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(f.HasDefine(draws[before + i], "TX_ACCU_BLUR"));
    EXPECT_EQ(f.HasDefine(draws[before + i], "TX_PREMULTIPLY_MEAN"), i == 0);
    EXPECT_EQ(draws[before + i].GetRenderState(D3DRS_ALPHABLENDENABLE), 0u);
  }
  const float weights[4] = {1.0f / 2, 2.0f / 3, 3.0f / 4, 4.0f / 5};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const SDspRecordDraw& d = draws[before + 5 + k];
    EXPECT_EQ(d.GetRenderState(D3DRS_ALPHABLENDENABLE), 1u);
    const uint32_t q = static_cast<uint32_t>(static_cast<int32_t>(weights[k] * 255.0f + 0.5f)) & 0xFF;
    EXPECT_NEAR(double(*d.GetRenderState(kBlendFactorState) & 0xFF), double(q), 1.0);
  }
  EXPECT_EQ(draws[before + 9].GetRenderState(D3DRS_SRCBLEND), 10u);  // inverse destination colour
  // The return replaces the view's pixels with level 0.
  EXPECT_EQ(draws[before + 10].GetRenderState(D3DRS_ALPHABLENDENABLE), 0u);
}

TEST(DspAccumulation, BlurSamplesBorderOrClampByTheFitOfLevelZero) {
  struct SCase {
    uint32_t width, height, address;
  };
  // A loaded image of exactly 1024 x 1024 fills level 0 (its edges clamp);
  // any other leaves a border of transparent black around it.
  for (const SCase& c : {SCase{1024, 1024, 0x502}, SCase{800, 600, 0x503}}) {
    SCOPED_TRACE(c.width);
    SAccuFixture f(1280, 1024, 0, c.width, c.height);
    f.main.RunPostProcedure("accuLoad");
    f.main.RunPostProcedure("accuBlur");
    const auto& draws = f.display.Device()->GetDraws();
    ASSERT_FALSE(draws.empty());
    // D3DTADDRESS_CLAMP 3, D3DTADDRESS_BORDER 4.
    EXPECT_EQ(draws.back().GetSamplerState(0, D3DSAMP_ADDRESSU), c.address == 0x502 ? 3u : 4u);
  }
}

TEST(DspAccumulation, NoChainBelowPixelModelTwoAndAfterAResetAgain) {
  {
    SAccuFixture f(800, 600, 0x104);
    EXPECT_EQ(f.main.GetAccumulationTexture(), nullptr);
    const size_t before = f.Draws();
    for (const char* name : {"glowProcedure", "accuLoad", "accuBlur", "accuSuperposition", "accuReturn"}) {
      EXPECT_EQ(f.main.RunPostProcedure(name), 0) << name;
    }
    EXPECT_EQ(f.Draws(), before);
  }
  SAccuFixture f(800, 600);
  f.view->EndScene();
  f.main.EndFrame();
  f.main.ResetDevice();
  ASSERT_NE(f.main.GetAccumulationTexture(), nullptr);
  EXPECT_GE(f.main.GetAccumulationTexture()->GetHandle(), 0);
  bool reset = false;
  f.main.BeginFrame(reset);
  f.view->BeginScene(kDspPassColor);
  EXPECT_EQ(f.main.RunPostProcedure("glowProcedure"), 1);
}
