/*
 * Checks that grass read from a map record of version 1 to 4 ends up with the same layer units
 * whichever version stored it, and that it can be saved, checksummed and dumped. Record builds the
 * bytes by hand, so the expected layout does not depend on the code that saves grass. Read turns
 * such bytes into an object and also fails the running test if bytes are left over. The tests
 * change one stored value or byte at a time and compare the loaded fields, mostly for exact
 * equality.
 */
#include "gd/world/GdGrass.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "support/TestTextOutput.h"

namespace {

// Stored form of one layer, written field by field as a map of the given
// version holds it.
struct SStoredLayer {
  std::string name = "grass.dds";
  uint32_t layerValue = 7;
  // With 12.8 the height variance exceeds 1, so it is divided by 128 even in version 4; the wobble
  // speed is pi, which makes the converted value about 0.5.
  float width = 1.5f, heightScale = 3.0f, heightVariance = 12.8f, wobbleRadius = 0.25f, wobbleSpeed = 3.1415927f;
  float luminanceModulator = 0.3f;
  uint32_t a = 0, b = 0, c = 0;                         // versions 1 to 3
  float variance = 0.2f, lumMin = 0.9f, lumMax = 0.6f;  // version 4
  float red = 0.1f, green = 0.2f, blue = 0.3f, upper = 0.75f, lower = 0.25f;
};

// All three layers get the same values and differ only in their density bytes. Field order and
// widths must match what the stream constructor reads, or Read reports leftover bytes or throws.
std::string Record(uint8_t version, const SStoredLayer& l, uint32_t sizeX = 8, uint32_t sizeY = 8) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint8_t>(out, version);
  StreamWrite<uint32_t>(out, sizeX);
  StreamWrite<uint32_t>(out, sizeY);
  // Stencil rows are padded to whole 32-bit words: a width of 8 gives (8 + 31) / 32 = 1 word per
  // row, so 8 words in all.
  for (uint32_t i = 0; i < sizeY * ((sizeX + 31) / 32); ++i) StreamWrite<uint32_t>(out, 0x5A5A5A5Au);
  for (int layer = 0; layer < 3; ++layer) {
    StreamWriteString(out, l.name);
    StreamWrite<uint32_t>(out, l.layerValue);
    for (float v : {l.width, l.heightScale, l.heightVariance, l.wobbleRadius, l.wobbleSpeed}) StreamWrite(out, v);
    if (version >= 2) StreamWrite(out, l.luminanceModulator);
    // Both branches write 12 bytes, so only the version tells the reader whether they are integer
    // steps or floats.
    if (version <= 3) {
      for (uint32_t v : {l.a, l.b, l.c}) StreamWrite(out, v);
    } else {
      for (float v : {l.variance, l.lumMin, l.lumMax}) StreamWrite(out, v);
    }
    if (version >= 3) {
      for (float v : {l.red, l.green, l.blue, l.upper, l.lower}) StreamWrite(out, v);
    }
    StreamWrite<uint32_t>(out, sizeX / 4);
    StreamWrite<uint32_t>(out, sizeY / 4);
    // Each density byte names its layer and index, so a mixed-up grid shows: layer 1, index 3
    // holds 13.
    for (uint32_t i = 0; i < (sizeX / 4) * (sizeY / 4); ++i) StreamWrite<uint8_t>(out, uint8_t(layer * 10 + i));
  }
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// Exceptions from the constructor pass through to the caller, which BadRecordsThrow relies on.
CGdGrass Read(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CGdGrass grass(in);
  EXPECT_TRUE(in.IsEof());
  return grass;
}

TEST(GdGrass, NewGrassForAMap) {
  const CGdGrass grass(256, 256);
  EXPECT_EQ(grass.GetStencil().GetWidth(), 256u);
  EXPECT_EQ(grass.GetStencil().GetWordsPerRow(), 8u);
  EXPECT_TRUE(grass.GetStencil().Get(255, 255));
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(grass.GetDensityGrid(i).GetWidth(), 64u);
    EXPECT_EQ(grass.GetDensityGrid(i).GetHeight(), 64u);
    EXPECT_EQ(grass.GetDensityGrid(i).Get(63, 63), 0);
    EXPECT_EQ(grass.GetLayer(i), SGdGrassLayer::MakeDefault());
  }
  const SGdGrassLayer l = grass.GetLayer(0);
  EXPECT_EQ(l.BladeTextureFilename, "base/gfx/common/grass01.dds");
  EXPECT_EQ(l.LayerValue, 40u);
  // The default minimum (0.85) really is above the maximum (0.7), so nothing may sort or clamp the
  // pair.
  EXPECT_GT(l.LuminanceFactorMin, l.LuminanceFactorMax);
  // A plainly constructed layer differs from MakeDefault: it has no texture name and its red is 1
  // instead of 0.05.
  EXPECT_EQ(SGdGrassLayer().BladeColorRed, 1.0f);
  EXPECT_EQ(SGdGrassLayer().BladeColorBlue, 1.0f);
  EXPECT_EQ(SGdGrassLayer().BladeTextureFilename, "");
}

TEST(GdGrass, OlderVersionsAreConverted) {
  SStoredLayer stored;
  // The factor is 1 / (2 pi); it applies to versions 1 to 3, while version 4 keeps the stored
  // speed.
  const float speed = stored.wobbleSpeed * 0.15915494f;
  {
    SCOPED_TRACE("v1, zero steps");
    const SGdGrassLayer l = Read(Record(1, stored)).GetLayer(2);
    EXPECT_EQ(l.ColorVariance, 0.0f);
    EXPECT_EQ(l.LuminanceFactorMin, 1.0f);
    EXPECT_EQ(l.LuminanceFactorMax, 1.0f);
    EXPECT_EQ(l.WindLuminanceModulator, 0.0f);
    EXPECT_EQ(l.HeightVariance, 12.8f / 128.0f);
    EXPECT_EQ(l.WindWobbelSpeed, speed);
    EXPECT_EQ(l.BladeColorRed, 1.0f);
    EXPECT_EQ(l.BladeColorGreen, 0.0f);
    EXPECT_EQ(l.BladeColorBlue, 1.0f);
    EXPECT_EQ(l.LayerValue, 7u);
    EXPECT_EQ(l.BladeTextureFilename, "grass.dds");
  }
  // Steps count in 1/256: the variance is 64 / 256 = 0.25, and the factors are 1 - 128 / 256 = 0.5
  // and 1 + 256 / 256 = 2.
  stored.a = 64;
  stored.b = 128;
  stored.c = static_cast<uint32_t>(-256);  // the steps are signed
  {
    SCOPED_TRACE("v2");
    const SGdGrassLayer l = Read(Record(2, stored)).GetLayer(0);
    EXPECT_EQ(l.ColorVariance, 0.25f);
    EXPECT_EQ(l.LuminanceFactorMin, 0.5f);
    EXPECT_EQ(l.LuminanceFactorMax, 2.0f);
    EXPECT_EQ(l.WindLuminanceModulator, 0.3f);
    EXPECT_EQ(l.BladeColorRed, 1.0f);
  }
  {
    SCOPED_TRACE("v3");
    const SGdGrassLayer l = Read(Record(3, stored)).GetLayer(1);
    EXPECT_EQ(l.ColorVariance, 0.25f);
    EXPECT_EQ(l.HeightVariance, 0.1f);
    EXPECT_EQ(l.WindWobbelSpeed, speed);
    EXPECT_EQ(l.BladeColorGreen, 0.2f);
    EXPECT_EQ(l.BladeColorWeightUpper, 0.75f);
    EXPECT_EQ(l.BladeColorWeightLower, 0.25f);
  }
  {
    SCOPED_TRACE("v4");
    const CGdGrass grass = Read(Record(4, stored));
    const SGdGrassLayer l = grass.GetLayer(0);
    EXPECT_EQ(l.HeightVariance, 0.1f);  // 12.8 is above 1
    EXPECT_EQ(l.WindWobbelSpeed, stored.wobbleSpeed);
    EXPECT_EQ(l.ColorVariance, 0.2f);
    EXPECT_EQ(l.LuminanceFactorMin, 0.9f);
    // The grid is 2 x 2 and stored row by row, so cell (1, 1) is index 3 of layer 1.
    EXPECT_EQ(grass.GetDensityGrid(1).Get(1, 1), 13);
    EXPECT_EQ(grass.GetStencil().GetWords()[0], 0x5A5A5A5Au);
    stored.heightVariance = 0.5f;
    EXPECT_EQ(Read(Record(4, stored)).GetLayer(0).HeightVariance, 0.5f);
  }
}

TEST(GdGrass, SavedOlderRecordsComeBackAsVersionFour) {
  SStoredLayer stored;
  // 12 / 256 is exact in a float. The converted height variance of 0.1 is below 1, so reading it
  // back as version 4 does not divide it again.
  stored.a = 12;
  const CGdGrass v1 = Read(Record(1, stored));
  CBaseMemoryStreamOutput out;
  v1.Save(out);
  EXPECT_EQ(out.GetData()[0], 4);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  const CGdGrass back = Read(bytes);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.GetLayer(i), v1.GetLayer(i));
    EXPECT_EQ(back.GetDensityGrid(i), v1.GetDensityGrid(i));
  }
  EXPECT_EQ(back.GetStencil(), v1.GetStencil());
}

TEST(GdGrass, BadRecordsThrow) {
  const std::string good = Record(4, SStoredLayer());
  for (uint8_t version : {0, 5}) {
    std::string bad = good;
    bad[0] = static_cast<char>(version);
    try {
      Read(bad);
      ADD_FAILURE() << int(version);
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "CGdGrass::CGdGrass: mapfile: wrong version!");
    }
  }
  // Five bytes end right after the width; the last cut lacks one byte of the final density grid.
  for (size_t cut : {size_t(5), good.size() / 2, good.size() - 1}) {
    const std::string part = good.substr(0, cut);
    CBaseMemoryStreamInput in(part.data(), static_cast<uint32_t>(part.size()), false);
    // The braces matter: with parentheses this statement would declare a variable named in.
    EXPECT_ANY_THROW(CGdGrass{in}) << cut;
  }
  // A forged grid size is refused before anything is allocated.
  std::string forged = good;
  // Bytes 1 to 4 hold the width. At 0xFFFFFFFF the 32-bit sum width + 31 wraps to 30, which would
  // give 0 words per row.
  forged[1] = forged[2] = forged[3] = forged[4] = '\xFF';
  CBaseMemoryStreamInput in(forged.data(), static_cast<uint32_t>(forged.size()), false);
  EXPECT_ANY_THROW(CGdGrass{in});
}

TEST(GdGrass, ChecksumAndDump) {
  CGdGrass grass(16, 8);
  auto crc = [&] {
    CBaseChecksum32 c;
    grass.ComputeChecksum(c);
    return c.GetValue();
  };
  const uint32_t first = crc();
  // Grid contents and the layer value are not part of the checksum.
  grass.GetDensityGrid(1).Set(0, 0, 9);
  grass.GetStencil().Set(3, 3, false);
  SGdGrassLayer l = grass.GetLayer(2);
  // l is a copy, so edits count only after SetLayer.
  l.LayerValue = 99;
  grass.SetLayer(2, l);
  EXPECT_EQ(crc(), first);
  l.BladeColorWeightLower = 0.5f;
  grass.SetLayer(2, l);
  EXPECT_NE(crc(), first);

  CTestTextOutput dump;
  grass.Dump(dump);
  const std::string& text = dump.Text();
  // Searching backwards from position 0 can match only there, which makes this a prefix test.
  EXPECT_EQ(text.rfind("# CGdGrass #\nCrc: " + std::to_string(crc()) + "\nGrasLayer: 0\nHeightScale: 2\n"
                       "HeightVariance: 0.15\nWidth: 2\nWindWobbelRadius: 0.1\nWindWobbelSpeed: 0.5\n"
                       "WindLuminanceModulator: 0.2\nColorVariance: 0.15\nLuminanceFactorMax: 0.7\n"
                       "LuminanceFactorMin: 0.85\nBladeTextureFilename: base/gfx/common/grass01.dds\n"
                       "Density ResolutionU: 4\nDensity ResolutionV: 2\nBladeColorRed: 0.05\n"
                       "BladeColorGreen: 0.7\nBladeColorBlue: 0\nBladeColorWeightUpper: 1\n"
                       "BladeColorWeightLower: 0\nGrasLayer: 1\n",
                       0),
            0u);
  const std::string tail = "BladeColorWeightLower: 0.5\nStencil ResolutionU: 16\nStencil ResolutionV: 8\n# \\CGdGrass #\n";
  // Without this stop, a shorter text would wrap the unsigned subtraction below and substr would
  // throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
