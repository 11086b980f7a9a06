/*
 * Renders the material once per case on a fresh test frame, then reads the shared render state
 * back to check the blend factors, depth comparison and sun constants that the draw left there.
 */
#include <gtest/gtest.h>

#include <array>

#include "dsp/DspDrawParams.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestDrwScene.h"
#include "trn/CldMaterial.h"

TEST(CldMaterial, SunConstantsAndTheBlendOfGlowViews) {
  struct SCase {
    uint32_t maxShader;
    bool glow;
    uint32_t source;  // core blend-factor code
    float factorAlpha;
  };
  // With maxShader 0 both cases expect source code 0x10B and differ in the factor's alpha, 1
  // against 0.0625. At 0x104 the glow case expects 0x102 instead, and its factor colour is not
  // compared.
  for (const SCase& c : {SCase{0, false, 0x10B, 1.0f}, SCase{0, true, 0x10B, 0.0625f}, SCase{0x104, true, 0x102, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << c.maxShader << " " << c.glow);
    CTestDrwFrame frame(c.maxShader);
    frame.view->alphaOutput = c.glow;
    CCldMaterial material;
    EXPECT_EQ(material.priorities[0], 5120u);
    EXPECT_EQ(material.GetTypeId(), 0x7272);
    material.brightness = 2.0f;
    SDspDrawParams params;
    const float sun[6] = {0, 1, 0, 0.5f, 0.4f, 0.3f};
    std::copy(sun, sun + 6, params.directional);
    EXPECT_EQ(material.Render(frame.view, &params, nullptr, 0), CCldMaterial::kComponents);
    const CDspRenderStateDX9& state = *CDspRenderStateDX9::Get();
    EXPECT_EQ(state.sourceFactor, c.source);
    EXPECT_EQ(state.destinationFactor, 0x106u);
    EXPECT_EQ(state.depthComparison, 0x401u);
    if (c.maxShader == 0) {
      EXPECT_EQ(state.blendFactorColor[3], c.factorAlpha);
    }
    EXPECT_EQ(state.vertexConstants[10][1], 1.0f);
    // The sun's colour fills the first three components and the material's brightness of 2 the
    // fourth.
    EXPECT_EQ((std::array<float, 4>{state.vertexConstants[11][0], state.vertexConstants[11][1],
                                    state.vertexConstants[11][2], state.vertexConstants[11][3]}),
              (std::array<float, 4>{0.5f, 0.4f, 0.3f, 2.0f}));
  }
}
