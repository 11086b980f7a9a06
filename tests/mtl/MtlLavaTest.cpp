/*
 * Checks how the lava and black hole materials turn a written record into priorities, passes,
 * shader constants and render state. The tests build a record, have the fixture read it back as a
 * material, set the draw parameters and render; the registers and state the fixture exposes are
 * then compared with expected numbers. Whatever a test changes in the parameters or settings
 * carries into its later renders, so the order of steps within a test matters. Both materials bind
 * the same noise volume, whose raw bytes have a test of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/BaseTimer.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "mtl/MtlBlackHole.h"
#include "mtl/MtlLava.h"
#include "mtl/MtlNoise.h"
#include "mtl/MtlTestFixture.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestEffectRecords.h"

namespace {

STestMaterialRecord LavaRecord(uint32_t scalarCount) {
  STestEffectParameters p;
  p.colors = {{1, 1, 1}, {1, 0.5f, 0}};
  // The count decides which trailing entries are absent: 6 gives 20000 followed by five ones and
  // leaves the last two to the material's defaults, 8 fills them all.
  for (uint32_t i = 0; i < scalarCount; ++i) p.scalars.push_back(i == 0 ? 20000.0f : 1.0f);
  return TestEffectRecord(p);
}

// The bytes of level 0 of a volume texture of 32-bit texels.
std::vector<uint8_t> VolumeBytes(const CDspTexture& texture) {
  IDspVolumeTexture9* volume = nullptr;
  std::vector<uint8_t> bytes;
  if (!CDspBaseTexturesDX9::Get()->GetVolumeTexture(texture.GetHandle(), volume) || !volume) return bytes;
  SDspLockedBox9 box;
  if (!DspSucceeded(volume->LockBox(0, &box, nullptr, 0))) return bytes;
  // The size is fixed at 32 texels a side, so a texture of another size must not be passed in.
  // Rows are found through the pitches, which may include padding, but only 32 x 4 = 128 bytes of
  // each are copied: a full read gives 131072 bytes, a failed lookup or lock an empty vector.
  for (uint32_t z = 0; z < 32; ++z) {
    for (uint32_t y = 0; y < 32; ++y) {
      const auto* row = static_cast<const uint8_t*>(box.bits) + size_t{z} * box.slicePitch + size_t{y} * box.rowPitch;
      bytes.insert(bytes.end(), row, row + 128);
    }
  }
  volume->UnlockBox(0);
  return bytes;
}

}  // namespace

TEST(MtlLava, OpacityRadianceAndRecordDefaults) {
  SMtlFixture f;
  auto m = f.Read(kDspMtlLava, LavaRecord(6));
  const auto& lava = static_cast<const CMtlLava&>(*m);
  // Six scalars end before these two values, so the defaults must stand.
  EXPECT_EQ(lava.temperaturePerturb, 0.01f);
  EXPECT_EQ(lava.hdrExponent, 0.25f);
  EXPECT_EQ(m->priorities[0], 1024u);
  EXPECT_EQ(m->passCount, 1u);
  EXPECT_EQ(m->alphaRef, 0.25f);
  EXPECT_EQ(f.Read(kDspMtlLava, LavaRecord(8))->priorities[0], 1024u);

  struct SCase {
    float o;
    uint32_t operation;
    bool depthWrite;
  };
  for (const SCase& c : {SCase{0.4f, 0x203, false}, SCase{1.0f, 0x202, true}}) {
    SCOPED_TRACE(c.o);
    f.params.opacity = c.o;
    EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0x6E020813u);
    EXPECT_EQ(f.state->blendOperation, c.operation);
    EXPECT_EQ(f.state->blendFactorColor[0], c.o);
    EXPECT_EQ(f.state->depthWrite != 0, c.depthWrite);
    EXPECT_EQ(f.state->srgbWrite, 0x802u);
  }
  // Zero opacity returns 0 instead of a draw code: nothing is submitted.
  f.params.opacity = 0.0f;
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0u);

  // B = 4 raised to 0.5, times M = 1, times 20000 is clamped to 31000.
  STestMaterialRecord hdr = LavaRecord(8);
  // Entry 7 is the exponent, replacing the 1.0 that LavaRecord put there. The light is then 4 to
  // the power 0.5, which is 2, and 2 x 20000 = 40000 goes over the limit of 31000.
  hdr.scalars[7] = MtlScalar(0.5f);
  auto bright = f.Read(kDspMtlLava, hdr);
  f.params.opacity = 1.0f;
  f.params.flag = 0;
  f.params.scales[0] = 4.0f;
  f.params.scales[1] = 1.0f;
  EXPECT_EQ(MtlLightIntensity(f.params, 0.5f), 2.0f);
  bright->Render(f.view, &f.params, nullptr, 0);
  EXPECT_EQ(f.PixelClass(), "Lava LAVA_PS");
  EXPECT_EQ(f.Pixel(6)[0], 31000.0f);                // cold glow: white squared x Fc
  // Register 7 holds the hot colour minus the cold one, so its green is 0.5 - 31000 and is
  // negative here.
  EXPECT_EQ(f.Pixel(7)[1], 0.25f * 2.0f - 31000.0f);  // hot green 0.5 squared x Fh(1 x 2) - cold
  // The noise volume is bound at s2.
  EXPECT_EQ(f.state->stages[2].texture, CMtlLavaHandler::GetNoiseTexture()->GetHandle());

  // A shadow map with both shadow bits: the one-tap program for mode 0.
  CDspStdTexture shadowMap(64, 64, 21, 1);
  f.params.shadowMap = &shadowMap;
  // Starting from the enabled settings keeps everything but the shadow bits and filter mode as it
  // was; the next render sees the change only after ApplySettings.
  SDspSettings s = f.display.Main().GetEnabledSettings();
  s.features |= 0xC;
  s.shadowFilterMode = 0;
  f.display.Main().ApplySettings(s);
  m->Render(f.view, &f.params, nullptr, 0);
  EXPECT_EQ(f.PixelClass(), "Lava LAVA_PS SHADOW");
  EXPECT_EQ(f.state->stages[0].texture, shadowMap.GetHandle());
}

TEST(MtlLava, BelowModelTwoTwoPassesThenNothing) {
  SMtlFixture f(0x104);
  STestMaterialRecord record = LavaRecord(6);
  // The flag moves both passes up by 1024: 2048 and 2304 with it, 1024 and 1280 without. The
  // second pass sorts 256 after the first either way.
  record.flags = 1;
  auto m = f.Read(kDspMtlLava, record);
  EXPECT_EQ(m->passCount, 2u);
  EXPECT_EQ(m->priorities[0], 2048u);
  EXPECT_EQ(m->priorities[1], 2304u);
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0x6E020813u);
  EXPECT_EQ(f.PixelClass(), "Lava LAVA_MC_PS");
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 1), 0x6E020813u);
  EXPECT_EQ(f.PixelClass(), "Lava LAVA_NS_PS");
  EXPECT_EQ(f.state->destinationFactor, 0x102u);
  EXPECT_EQ(f.state->depthWrite, 0u);
  // Pass 2 is one past the pass count, and is answered with 0 as a material that draws nothing
  // would be.
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 2), 0u);
  EXPECT_EQ(f.Read(kDspMtlLava, LavaRecord(6))->priorities[1], 1280u);
}

TEST(MtlLava, TheNoiseVolumeIsTheSameEveryRunTileableAndIndependentPerChannel) {
  SMtlFixture f;
  CShdTS_Noise program;
  ASSERT_TRUE(program.Create());
  CDspDynamicTexture a(kDspTextureVolume, kDspPfA8R8G8B8, 0, 32, 32, 32), b(kDspTextureVolume, kDspPfA8R8G8B8, 0, 32, 32, 32);
  ASSERT_TRUE(program.Fill(a));
  ASSERT_TRUE(program.Fill(b));
  const std::vector<uint8_t> bytes = VolumeBytes(a);
  // This has to stop the test on a failed read, because the lambda below indexes the bytes without
  // a check.
  ASSERT_EQ(bytes.size(), 32u * 32u * 128u);
  EXPECT_EQ(bytes, VolumeBytes(b));
  // FNV-1a over all bytes, relying on 32-bit unsigned wrap-around. Any change to the generator,
  // even of one texel, changes the hash, so the expected value must be renewed with an intended
  // change.
  uint32_t hash = 2166136261u;
  for (uint8_t v : bytes) hash = (hash ^ v) * 16777619u;
  EXPECT_EQ(hash, 0xF4C0479Eu) << std::hex << hash;

  // Smooth and tileable: a step across the wrap is no larger than the
  // largest step inside the volume.
  auto at = [&](uint32_t x, uint32_t y, uint32_t z, uint32_t byte) {
    // x runs fastest, then y, then z, in the order VolumeBytes appended the rows.
    return static_cast<int>(bytes[((size_t{z} * 32 + y) * 32 + x) * 4 + byte]);
  };
  int inside = 0, across = 0;
  for (uint32_t byte = 0; byte < 4; ++byte) {
    for (uint32_t z = 0; z < 32; ++z) {
      for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x + 1 < 32; ++x) inside = std::max(inside, std::abs(at(x + 1, y, z, byte) - at(x, y, z, byte)));
        // The wrap is measured on all three axes, from texel 31 back to texel 0, with the loop's y
        // and z serving as the two free coordinates. The inner steps above are taken along x only.
        across = std::max(across, std::abs(at(0, y, z, byte) - at(31, y, z, byte)));
        across = std::max(across, std::abs(at(y, 0, z, byte) - at(y, 31, z, byte)));
        across = std::max(across, std::abs(at(y, z, 0, byte) - at(y, z, 31, byte)));
      }
    }
  }
  EXPECT_LE(across, inside);
  EXPECT_LT(inside, 64);
  // Red and green (bytes 2 and 1) barely correlate; each spans most of [0, 1].
  double sr = 0, sg = 0, srr = 0, sgg = 0, srg = 0;
  int lo = 255, hi = 0;
  const double n = 32.0 * 32.0 * 32.0;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const double r = bytes[i + 2], g = bytes[i + 1];
    sr += r;
    sg += g;
    srr += r * r;
    sgg += g * g;
    srg += r * g;
    // The range is taken from byte 3, the alpha of a little-endian A8R8G8B8 texel, while the sums
    // use red and green.
    lo = std::min(lo, static_cast<int>(bytes[i + 3]));
    hi = std::max(hi, static_cast<int>(bytes[i + 3]));
  }
  // Pearson's coefficient: the covariance over the root of the product of the variances. A channel
  // of one constant value would give 0 / 0, and the NaN fails the comparison below.
  const double correlation =
      (srg / n - sr / n * sg / n) / std::sqrt((srr / n - sr * sr / n / n) * (sgg / n - sg * sg / n / n));
  EXPECT_LT(std::abs(correlation), 0.2);
  EXPECT_LT(lo, 80);
  EXPECT_GT(hi, 175);
}

TEST(MtlBlackHole, NoiseScalesOffsetsShapingAndBlend) {
  SMtlFixture f;
  STestMaterialRecord record;
  record.parameterVersion = 1;
  record.scalars = {MtlScalar(2.0f), MtlScalar(0.5f), MtlScalar(0.8f), MtlScalar(3.0f), MtlScalar(8.0f)};
  auto m = f.Read(kDspMtlBlackHole, record);
  for (uint32_t p : m->priorities) EXPECT_EQ(p, 5120u);
  // A new timer forgets the time earlier tests ran up. Steps of 0.25 then reach 10 seconds after
  // 40 updates; the loop's bound lies just under 10 so that rounding cannot add another step.
  CBaseTimer::Destroy();
  CBaseTimer* timer = CBaseTimer::Instance();
  timer->SetFixedStep(0.25f);
  while (timer->GetTime() < 9.999f) timer->Update();
  const float t = timer->GetTime();
  EXPECT_EQ(m->Render(f.view, &f.params, nullptr, 0), 0x6E028813u);
  // Unskinned model 2.0: scale 1 c10, scale 2 c11, offset 1 c12, offset 2 c13.
  EXPECT_EQ(f.Vertex(10)[0], 0.0078125f);
  EXPECT_EQ(f.Vertex(11)[0], 0.0234375f);
  // At 10 seconds the first offset is -10 x 0.5 / 128 = -0.0390625. The second runs the other way
  // at 0.3 of the speed and three times the scale: 0.3 x 10 x 0.5 x 3 / 128 = 0.03515625.
  EXPECT_FLOAT_EQ(f.Vertex(12)[1], -t * 0.5f * 0.0078125f);
  EXPECT_FLOAT_EQ(f.Vertex(13)[1], 0.3f * t * 0.5f * 0.0234375f);
  EXPECT_NEAR(t, 10.0f, 1e-4);
  EXPECT_NEAR(f.Vertex(12)[1], -0.0390625f, 1e-6);
  EXPECT_NEAR(f.Vertex(13)[1], 0.03515625f, 1e-6);
  EXPECT_EQ(f.Pixel(5), (std::array<float, 4>{0.4f, 0, 0, 1.5f}));
  EXPECT_EQ(f.state->blendFactorColor[3], 1.0f);
  EXPECT_EQ(f.state->stages[1].texture, CMtlLavaHandler::GetNoiseTexture()->GetHandle());
  f.view->alphaOutput = true;
  m->Render(f.view, &f.params, nullptr, 0);
  EXPECT_EQ(f.state->blendFactorColor[0], 0.5714286f);
  EXPECT_EQ(f.state->blendFactorColor[3], 0.25f);
  f.view->alphaOutput = false;
  // Dropping the timer keeps the fixed step from reaching later tests.
  CBaseTimer::Destroy();

  // Not version 1: defaults, no environment.
  record.parameterVersion = 2;
  auto other = f.Read(kDspMtlBlackHole, record);
  // None of the record's scalars is 1 or 0, so these values can only be the defaults.
  EXPECT_EQ(static_cast<const CMtlBlackHole&>(*other).noiseSize, 1.0f);
  EXPECT_EQ(static_cast<const CMtlBlackHole&>(*other).warpMass, 0.0f);
}

TEST(MtlBlackHole, BelowModelTwoTheShapingIsAnEighth) {
  SMtlFixture f(0x104);
  STestMaterialRecord record;
  record.parameterVersion = 1;
  record.scalars = {MtlScalar(2.0f), MtlScalar(0.5f), MtlScalar(0.8f), MtlScalar(3.0f), MtlScalar(8.0f)};
  auto m = f.Read(kDspMtlBlackHole, record);
  m->Render(f.view, &f.params, nullptr, 0);
  // Model 1.4: noise shaping at c3.
  EXPECT_EQ(f.Pixel(3), (std::array<float, 4>{0, 0, 0, 0.375f}));
  EXPECT_EQ(f.state->sourceFactor, 0x305u);
}
