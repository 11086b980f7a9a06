/*
 * Renders the water and rushwater materials at each quality level and compares the pass result,
 * the chosen pixel program, the blend and depth states and some constants with expected values.
 * Quality is changed through the display settings between renders, while the water kind is set on
 * the material. Render state carries over from one draw to the next, so some tests spoil a state
 * first to prove that the pass sets it. The ripple texture is checked separately, against a sum
 * worked out in double precision.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <string>

#include "dsp/DspRenderState.h"
#include "dsp/DspTexture.h"
#include "mtl/MtlRushwater2.h"
#include "mtl/MtlTestFixture.h"
#include "platform/display/DspPixelFormat.h"
#include "mtl/MtlWater.h"
#include "mtl/MtlWaterParameters.h"
#include "content/MtlWaterParametersWriter.h"

namespace {

// Changes only the quality in a copy of the enabled settings. The settings may not take over the
// requested value, so callers that depend on it read it back.
void SetWaterQuality(SMtlFixture& f, int32_t quality) {
  SDspSettings s = f.display.Main().GetEnabledSettings();
  s.waterQuality = quality;
  f.display.Main().ApplySettings(s);
}

// Applies the mode to a separate state object and packs its two factors into one number, source in
// the high 16 bits: factors 5 and 6 would give 0x50006. The tests thus compare blends without
// spelling out the factors.
uint32_t BlendSource(uint32_t mode) {
  CDspRenderState reference;
  reference.SetBlendMode(mode);
  return reference.sourceFactor * 0x10000 + reference.destinationFactor;
}

}  // namespace

TEST(MtlWater, SetsKindsAndTheLavaTexture) {
  SMtlFixture f;
  // Sets left in the shared store by another test would otherwise reach the water built below.
  CMtlWaterParameters::Destroy();
  f.folder.WriteFile("waterParameters.xml",
                     TestWriteWaterParameters({{"LavaParameters",
                                                {{"Hot", {{"diffuseTexture", f.Map()}}},
                                                 {"Same", {{"diffuseTexture", f.Map()}, {"noiseSize", "2"}}},
                                                 {"Cold", {}}}}}));
  CMtlWaterParameters::Instance()->Load(f.folder / "waterParameters.xml");
  {
    // The inner scope destroys the water before the store goes at the end of the test.
    CMtlWater water;
    EXPECT_EQ(water.lavaTexture, nullptr);
    EXPECT_EQ(water.GetTypeId(), 0x7774);
    EXPECT_EQ(water.passCount, 2u);
    EXPECT_EQ(water.priorities[0], 4096u);
    EXPECT_EQ(water.priorities[1], 4352u);
    const SMtlWaterColorConstants d = ComputeWaterColorConstants(SMtlWaterColorParameters{});
    EXPECT_EQ(water.colorConstants.halfK[0], d.halfK[0]);
    EXPECT_EQ(water.waveConstants.amplitudes[0], 0.25f);

    // Index 2 names the lava set. The change callback is called directly here to make the water
    // read its sets again.
    water.SetSetName(2, "Hot");
    water.OnWaterParametersChanged();
    CDspTexture* loaded = water.lavaTexture;
    ASSERT_NE(loaded, nullptr);
    // "Same" names the same file, so the texture pointer must stay, while the new noise size shows
    // that the other values were still read.
    water.SetSetName(2, "Same");
    water.OnWaterParametersChanged();
    EXPECT_EQ(water.lavaTexture, loaded);
    EXPECT_EQ(water.lava.noiseSize, 2.0f);
    water.SetSetName(2, "Cold");
    water.OnWaterParametersChanged();
    EXPECT_EQ(water.lavaTexture, nullptr);

    water.SetWaterKind(3);
    EXPECT_EQ(water.passCount, 1u);
    EXPECT_EQ(water.priorities[0], 1024u);
    // No scene context, or a kind outside 1-4: nothing.
    f.params.scene = nullptr;
    EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 0), 0u);
    // The scene goes back in so that the next zero can only come from the kind.
    f.params.scene = &f.scene;
    water.SetWaterKind(5);
    EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 0), 0u);
  }
  CMtlWaterParameters::Destroy();
}

TEST(MtlWater, BelowModelTwoTheLavaKindKeepsPassOnesPriority) {
  SMtlFixture f(0x104);
  CMtlWater water;
  water.SetWaterKind(3);
  // Model 0x104 splits the lava over two programs, so the pass count stays 2 and only the first
  // priority changes. Pass 2 is past the end and answers 0.
  EXPECT_EQ(water.passCount, 2u);
  EXPECT_EQ(water.priorities[0], 1280u);
  EXPECT_EQ(water.priorities[1], 4352u);
  EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 0), 0x6800013u);
  EXPECT_EQ(f.PixelClass(), "Water W_PS W_LAVA_DC");
  EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 1), 0x6800013u);
  EXPECT_EQ(f.PixelClass(), "Water W_PS W_LAVA_NS");
  EXPECT_EQ(f.state->depthWrite, 0u);
  EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 2), 0u);
}

TEST(MtlWater, QualityChoosesThePasses) {
  SMtlFixture f;
  CMtlWater water;
  struct SCase {
    int32_t quality;
    uint32_t pass;
    const char* program;
    uint32_t blend;
    bool depthWrite;
  } cases[] = {
      {0, 0, "Water W_PS W_MUL", kDspBlendMultiply, true},
      {0, 1, "Water W_PS W_ADD", kDspBlendAdd, true},
      {0, 2, "Water W_PS W_SINGLE", kDspBlendAddInvDest, true},
      {1, 0, "Water W_PS W_BR_MUL", kDspBlendMultiply, true},
      {1, 1, "Water W_PS W_BR_ADD", kDspBlendAdd, false},
      {2, 1, "Water W_PS W_BR_ADD", kDspBlendAdd, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.program + std::to_string(c.quality));
    SetWaterQuality(f, c.quality);
    // The expectations below mean nothing if the quality was not taken over, so the test stops
    // here in that case.
    ASSERT_EQ(f.display.Main().GetEnabledSettings().waterQuality, c.quality);
    EXPECT_EQ(water.Render(f.view, &f.params, nullptr, c.pass), 0x6800013u);
    EXPECT_EQ(f.PixelClass(), c.program);
    EXPECT_EQ(f.state->sourceFactor * 0x10000 + f.state->destinationFactor, BlendSource(c.blend));
    EXPECT_EQ(f.state->depthWrite != 0, c.depthWrite);
    EXPECT_EQ(f.state->alphaComparison, 0x401u);
    EXPECT_EQ(f.state->srgbWrite, 0x801u);
    if (c.pass == 1 && c.quality > 0) {
      // The planar reflection shows at quality 2 only.
      EXPECT_EQ(f.Pixel(7)[3], c.quality == 2 ? 1.0f : 0.0f);
      EXPECT_EQ(f.state->stages[1].texture, CMtlWaterHandler::GetRippleTexture()->GetHandle());
    }
  }
  // Quality 3: nothing. Pass 3: nothing at quality 0, only the closing states at 2.
  SetWaterQuality(f, 3);
  // Checked only if the settings really accept 3, as they may hold another quality.
  if (f.display.Main().GetEnabledSettings().waterQuality == 3) {
    EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 0), 0u);
  }
  SetWaterQuality(f, 0);
  EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 3), 0u);
  SetWaterQuality(f, 2);
  water.Render(f.view, &f.params, nullptr, 0);
  // The alpha test is changed on purpose: pass 3 must put it back to 0x401 while leaving the
  // program of pass 0 in place.
  f.state->SetAlphaTest(0x407, 0.5f);
  EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 3), 0x6800013u);
  EXPECT_EQ(f.PixelClass(), "Water W_PS W_BR_MUL");
  EXPECT_EQ(f.state->alphaComparison, 0x401u);
  // With ΣA = 0 the time register holds (t, 0, 0, 0).
  water.waveConstants = SMtlWaterWaveConstants{};
  water.Render(f.view, &f.params, nullptr, 0);
  // NaN is equal to nothing, so this also fails if the zero sum was used as a divisor.
  EXPECT_EQ(f.Vertex(11)[1], 0.0f);
}

TEST(MtlWater, TheLavaKindOnModelTwoIsOnePass) {
  SMtlFixture f;
  CMtlWater water;
  water.SetWaterKind(3);
  EXPECT_EQ(water.Render(f.view, &f.params, nullptr, 0), 0x6800013u);
  EXPECT_EQ(f.PixelClass(), "Water W_PS W_LAVA");
  // The bits are compared because the constant is not quite 1/6: it lies 22 float steps above
  // 0x3E2AAAAB, the float nearest to 1/6.
  EXPECT_EQ(std::bit_cast<uint32_t>(f.Vertex(23)[0]), 0x3E2AAAC1u);
  EXPECT_EQ(f.state->srgbWrite, 0x802u);
  EXPECT_EQ(f.state->depthWrite, 1u);
}

TEST(MtlWater, TheRippleTextureHoldsTheSumOfTheRipplesDerivatives) {
  SMtlFixture f;
  // Zero slope maps to 0 * 127.5 + 128 = 128, or 0x80, in each byte.
  EXPECT_EQ(CMtlWaterHandler::RippleEncode(0.0, 0.0), 0x8080);
  // The Part's sum in double, written independently.
  const double ripples[20][3] = {
      {5.22, -0.54, 41}, {-2.26, 5.33, 43}, {-4.33, 6.13, 47}, {2.54, -1.26, 51}, {-7.57, 6.82, 53},
      {-6.63, 7.11, 57}, {5.99, -4.08, 59}, {-3.76, -2.79, 61}, {-2.72, -5.7, 62}, {2.43, 9.56, 63},
      {6.47, 2.56, 66},  {9.51, -0.74, 69}, {9.5, -0.78, 70},   {-6.96, 3.49, 71}, {-6.98, 3.48, 72},
      {-7.63, -6.14, 75}, {4.85, 9.33, 79}, {-3.24, 8.95, 81},  {0.18, 7.51, 87},  {1.47, -4.01, 89}};
  SDspLockedRect locked;
  ASSERT_TRUE(CMtlWaterHandler::GetRippleTexture()->Lock(locked));
  for (uint32_t n = 0; n < 10; ++n) {
    // Spreads ten samples over the 256 x 256 texture, starting at row 13, column 200, then row
    // 110, column 5. Both multipliers are odd, so no row or column comes up twice.
    const uint32_t i = (n * 97 + 13) % 256, j = (n * 61 + 200) % 256;
    SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
    const double tau = 2.0 * std::numbers::pi;
    // Samples at the texel's centre, with the whole texture spanning one turn: column 200 gives
    // 200.5 / 256 of a turn, about 4.92.
    const double u = (j + 0.5) * tau / 256, v = (i + 0.5) * tau / 256;
    double x = 0, y = 0;
    for (const auto& r : ripples) {
      // The offsets are in turns, so only their fraction counts: 5.22 acts like 0.22.
      const double a = u - tau * r[0], b = v - tau * r[1];
      const double rr = std::sin(a) * std::sin(a) + std::sin(b) * std::sin(b);
      // With k = r[2], each ripple's height is rr * cos(k * rr) * exp(-3 * rr). This is its
      // derivative by rr without the exponential. The factor 2 in g and the sine times cosine
      // below complete the chain rule, giving the slopes along u and v.
      const double d = std::cos(r[2] * rr) * (1 - 3 * rr) - r[2] * rr * std::sin(r[2] * rr);
      const double g = 2 * d * std::exp(-3 * rr);
      x += g * std::sin(a) * std::cos(a);
      y += g * std::sin(b) * std::cos(b);
    }
    // Maps -300..300 to a byte and cuts off the fraction: 150 gives 191.75, stored as 191. The
    // mask makes a larger sum wrap instead of clamping.
    const int low = static_cast<int>(x / 300 * 127.5 + 128) & 0xFF, high = static_cast<int>(y / 300 * 127.5 + 128) & 0xFF;
    // A texel is two bytes, the u slope first. Rows are found by the pitch, which may be wider
    // than 512 bytes.
    const uint8_t* texel = locked.data + size_t{i} * locked.pitch + 2 * j;
    EXPECT_NEAR(texel[0], low, 1);
    EXPECT_NEAR(texel[1], high, 1);
  }
  CMtlWaterHandler::GetRippleTexture()->Unlock();
}

TEST(MtlRushwater2, PassesByQualityAndTheReflectionOnlyAtQualityTwo) {
  SMtlFixture f;
  STestMaterialRecord record;
  // Only the first scalar is given, so speed1 comes from the record and speed2 keeps its default.
  record.scalars = {MtlScalar(-0.5f)};
  auto m = f.Read(kDspMtlRushwater2, record);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->passCount, 2u);
  EXPECT_EQ(m->RenderToShadowmap(f.view, &f.params, nullptr), 0u);
  CDspStdTexture reflection(64, 64, kDspPfA8R8G8B8, 0);
  f.scene.reflection = &reflection;
  struct SCase {
    int32_t quality;
    uint32_t pass;
    uint32_t viewPass;
    const char* program;
    // A negative value skips the reflection checks; 0 or 1 is the factor expected in pixel
    // register 4.
    float reflect;
  } cases[] = {
      {0, 0, 1, "Water R2_PS R2_SIMPLE_MUL", -1},
      {0, 1, 1, "Water R2_PS R2_SIMPLE_ADD", -1},
      {1, 0, 1, "Water R2_PS R2_MUL", -1},
      {1, 1, 1, "Water R2_PS R2_ADD", 0},
      {2, 1, 1, "Water R2_PS R2_ADD", 1},
      {2, 1, 8, "Water R2_PS R2_ADD", 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.quality) + " " + std::to_string(c.pass) + " " + std::to_string(c.viewPass));
    SetWaterQuality(f, c.quality);
    f.view->SetPass(c.viewPass);
    // Clears what the previous case left at stage 4. Without this, the last case could pass or
    // fail on the reflection bound by the one before it.
    f.state->SetTexture(4, -1);
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, c.pass), 0x6E02C813u);
    EXPECT_EQ(f.PixelClass(), c.program);
    if (c.reflect >= 0) {
      EXPECT_EQ(f.Pixel(4)[3], c.reflect);
      // The no-reflection program binds nothing at s4.
      EXPECT_EQ(f.state->stages[4].texture, c.reflect > 0 ? reflection.GetHandle() : -1);
    }
  }
  // The last case left the view in pass 8, so it is put back before the remaining checks.
  f.view->SetPass(1);
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 2), 0u);
  SetWaterQuality(f, 3);
  if (f.display.Main().GetEnabledSettings().waterQuality == 3) {
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0u);
  }
  // Scroll: speed 1 from the record, speed 2 the default.
  SetWaterQuality(f, 2);
  m->Render(f.view, &f.params, nullptr, 0);
  const auto& r2 = static_cast<const CMtlRushwater2&>(*m);
  EXPECT_EQ(r2.speed1, -0.5f);
  EXPECT_EQ(r2.speed2, -0.141f);
  // The reflection is a local declared after the fixture and dies first, so the scene must not
  // keep pointing to it.
  f.scene.reflection = nullptr;
}
