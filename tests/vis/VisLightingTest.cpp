// The light set's defaults and blend algebra, and the lighting files read
// onto it, from files the kit writes into a game folder.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/TempFolder.h"
#include "support/VisTestRender.h"
#include "vis/render/VisClouds.h"
#include "vis/render/VisLightSet.h"
#include "vis/render/VisLightingFile.h"

namespace {

// Takes the part of what the lighting reader writes to besides the set and the values. The start
// values tell a call that was not made from one that passed something plain: no bodies counted, an
// empty list of flags, a water level of -1.
class CRecordingTarget : public IVisLightingTarget {
 public:
  void SetCelestialBodies(const SVisCelestialBody& s, const SVisCelestialBody& m,
                          const SVisCelestialBody& st) override {
    sun = s;
    moon = m;
    stars = st;
    ++bodies;
  }
  // Appended rather than stored, so that comparing with a list of one false also proves there was
  // a single call.
  void SetTerrainSpecular(bool on) override { specular.push_back(on); }
  void SetOceanColorParameters(const std::string& n) override { color = n; }
  void SetOceanWaterLevel(float l) override { level = l; }
  bool CloudsAllowed() const override { return clouds; }
  // The target owns the clouds and hands out a plain pointer. A repeated call gets the same
  // object, and cloudObject stays null until the first call, which shows whether the reader asked
  // at all.
  CVisClouds* MakeClouds() override {
    if (!cloudObject) cloudObject = std::make_unique<CVisClouds>();
    return cloudObject.get();
  }
  std::unique_ptr<CVisClouds> cloudObject;
  SVisCelestialBody sun, moon, stars;
  int bodies = 0;
  std::vector<bool> specular;
  std::string color;
  float level = -1.0f;
  bool clouds = false;
};

class CVisLightingFileTest : public testing::Test {
 protected:
  // Writes the elements to `path` and reads them back; `readAs` asks for the file under another
  // spelling of its path. The set, the values and the target last for the whole test, so a second
  // Read lands on top of the first.
  bool Read(const std::string& path, const std::vector<STestXmlElement>& elements, const std::string& readAs = "") {
    tmp.WriteFile(path, VisTestLightingXml(elements));
    return VisReadLightingFile(readAs.empty() ? path : readAs, set, values, target, 0.0f);
  }
  CTestTempFolder tmp;
  // Needs tmp to be built already, so it is declared after it. Members go in reverse order, so
  // this one is also gone before the folder it points to.
  CTestWorkingFolder cwd{tmp.Path()};
  SVisLightSet set;
  SVisLightingValues values;
  CRecordingTarget target;
};

}  // namespace

TEST(VisLightSetTest, DefaultsAndTheEntriesTheyLeaveAlone) {
  SVisLightSet s;
  EXPECT_FLOAT_EQ(s[0], 7e-7f);
  EXPECT_FLOAT_EQ(s[13], 0.007f);
  EXPECT_FLOAT_EQ(s[19], 0.002f);
  EXPECT_FLOAT_EQ(s[24], 1.0f);
  EXPECT_FLOAT_EQ(s[27], -1.0f);
  EXPECT_FLOAT_EQ(s[38], 0.3f);
  EXPECT_FLOAT_EQ(s[50], 0.5f);
  EXPECT_FLOAT_EQ(s[53], 0.3f);
  // 33, 34, 39, 40 and 43 have no default: restoring keeps them.
  for (uint32_t i : {33u, 34u, 39u, 40u, 43u}) s[i] = 5.0f;
  // The counterpart to the five entries above: entry 3 has a default, so the restore must bring it
  // from 9 back to 1.
  s[3] = 9.0f;
  s.RestoreDefaults();
  for (uint32_t i : {33u, 34u, 39u, 40u, 43u}) EXPECT_EQ(s[i], 5.0f) << i;
  EXPECT_EQ(s[3], 1.0f);
}

TEST(VisLightSetTest, BlendIsGeometricForMultiplicativeAndLinearForAdditiveEntries) {
  SVisLightSet from, to;
  from[14] = 100.0f;  // multiplicative
  to[14] = 400.0f;
  from[7] = 0.0f;  // additive
  to[7] = 1.0f;
  from[24] = 0.25f;  // direction: not combined
  to[24] = 0.75f;
  from[43] = 1.0f;  // flag from the first operand
  to[43] = 0.0f;
  const SVisLightSet half = SVisLightSet::Blend(from, to, 0.5f);
  // 100 * (400 / 100)^0.5 = 200; a linear blend would give 250.
  EXPECT_NEAR(half[14], 200.0f, 1e-3f);
  EXPECT_NEAR(half[7], 0.5f, 1e-6f);
  // The first operand's value as it stands, where mixing would give 0.5.
  EXPECT_EQ(half[24], 0.25f);
  EXPECT_EQ(half[43], 1.0f);
  // At t = 1 the new set's values (pow(x, 0) is 1 exactly).
  const SVisLightSet end = SVisLightSet::Blend(from, to, 1.0f);
  EXPECT_EQ(end[14], 400.0f);
  EXPECT_EQ(end[7], 1.0f);
}

TEST_F(CVisLightingFileTest, AWeatherFileWithOnlyAtmosphereChangesOnlyThoseValues) {
  ASSERT_TRUE(Read("base/data/litConfig.xml",
                   {{"lighting", {{"sunIrradiance_red", "1000"}, {"dayExposureTarget", "0.5"}}, {}},
                    {"postGlow", {{"exposureAdjust", "0.6"}}, {}}}));
  // Read onto the result of the first file. Were the set restored to its defaults in between, the
  // checks of entries 14 and 34 below would fail.
  ASSERT_TRUE(Read("weather/rain.xml", {{"atmosphere", {{"density", "2.5"}, {"fogCoordinate2", "0.7"}}, {}}}));
  EXPECT_EQ(set[3], 2.5f);
  EXPECT_FLOAT_EQ(set[53], 0.7f);
  EXPECT_EQ(set[14], 1000.0f);
  EXPECT_EQ(set[34], 0.5f);
  EXPECT_FLOAT_EQ(values.exposureAdjust, 0.6f);
  // Named in neither file, so it still has its default.
  EXPECT_FLOAT_EQ(set[4], 1.0f);
}

TEST_F(CVisLightingFileTest, CelestialBodiesTakeRecordDefaultsForAbsentAttributes) {
  // Each celestialBodies element hands over three complete records, so two elements make two
  // calls. Nothing is merged: the moon texture of the first element is gone after the second.
  ASSERT_TRUE(Read("a.xml", {{"celestialBodies", {{"sunDiameter", "3"}, {"moonTexture", "moon.dds"}}, {}},
                             {"celestialBodies", {{"sunTexture", "sun.dds"}, {"starsRadiance", "2"}}, {}}}));
  EXPECT_EQ(target.bodies, 2);
  // The later element wins and its absent diameter is 0, not the 3 before.
  EXPECT_EQ(target.sun.texture, "sun.dds");
  EXPECT_EQ(target.sun.diameter, 0.0f);
  // The record's default for the modifier is 1, not 0 as for the diameter.
  EXPECT_EQ(target.sun.modifier, 1.0f);
  EXPECT_EQ(target.moon.texture, "");
  EXPECT_EQ(target.stars.radiance, 2.0f);
}

TEST_F(CVisLightingFileTest, PathsAreStrippedUpToRedistAndMissingFilesChangeNothing) {
  EXPECT_EQ(VisLightingPath("x/redist/base/data/litConfig.xml"), "base/data/litConfig.xml");
  EXPECT_EQ(VisLightingPath("base/data/litConfig.xml"), "base/data/litConfig.xml");
  // Written under the short path and asked for under the long one, so the read succeeds only if
  // the reader strips the path itself.
  ASSERT_TRUE(Read("base/data/litConfig.xml", {{"atmosphere", {{"density", "3"}}, {}}},
                   "x/redist/base/data/litConfig.xml"));
  EXPECT_EQ(set[3], 3.0f);
  const SVisLightSet before = set;
  EXPECT_FALSE(VisReadLightingFile("base/data/none.xml", set, values, target, 0.0f));
  // Cut off inside the element. Its density of 4 must not reach the set, where entry 3 is still 3
  // from the file above.
  tmp.WriteFile("bad.xml", "<lighting><atmosphere density=\"4\"");
  EXPECT_FALSE(VisReadLightingFile("bad.xml", set, values, target, 0.0f));
  // Copied into vectors to compare the 54 entries by value.
  EXPECT_EQ(std::vector<float>(set.v, set.v + 54), std::vector<float>(before.v, before.v + 54));
}

TEST_F(CVisLightingFileTest, WorldFlagsAndOceanValuesGoToTheirTargetsOnlyWhenPresent) {
  // The second world element has no mapLatitude and must leave the 40 of the first. The density in
  // the unknown element must not reach entry 3, which is checked last.
  ASSERT_TRUE(Read("a.xml", {{"world", {{"mapLatitude", "40"}, {"albedo_green", "0.1"}, {"oceanReflects", "1"},
                                        {"terrainSpecular", "0"}, {"oceanColorParameters", "lake"},
                                        {"oceanHeight", "12.5"}}, {}},
                             {"world", {{"timeOfYear", "0.25"}}, {}},
                             {"test", {{"waterdecal_interval", "3"}, {"waterdecal_filename", "s.xml"}}, {}},
                             {"unknown", {{"density", "9"}}, {}}}));
  EXPECT_EQ(values.mapLatitude, 40.0f);
  EXPECT_EQ(values.timeOfYear, 0.25f);
  EXPECT_FLOAT_EQ(set[45], 0.1f);
  EXPECT_EQ(values.oceanReflects, 1);
  EXPECT_EQ(target.specular, std::vector<bool>{false});
  EXPECT_EQ(target.color, "lake");
  EXPECT_EQ(target.level, 12.5f);
  EXPECT_EQ(values.splashInterval, 3.0f);
  EXPECT_EQ(values.splashFile, "s.xml");
  EXPECT_EQ(set[3], 1.0f);
}

TEST_F(CVisLightingFileTest, LightingFlagAndWavelengthOfZeroStayFinite) {
  // Entry 43 has no default, so the test gives it a value that it can recognise after a file
  // without the flag.
  set[43] = 1.0f;
  ASSERT_TRUE(Read("a.xml", {{"lighting", {{"wavelengthR", "0"}, {"wavelengthB", "-1"}, {"twilightWidth", "0.01"}}, {}}}));
  // Zero and negative wavelengths are both raised to the minimum, while the green one, absent from
  // the file, keeps its default.
  EXPECT_EQ(set[0], kVisMinWavelength);
  EXPECT_FLOAT_EQ(set[1], 5.5e-7f);
  EXPECT_EQ(set[2], kVisMinWavelength);
  // A wavelength of 0 would make this infinite. The minimum must also be large enough that its
  // fourth power does not vanish in a float; for 7e-7 that power is about 2.4e-25, which still
  // fits.
  EXPECT_TRUE(std::isfinite(1.0f / std::pow(set[0], 4.0f)));
  EXPECT_EQ(set[43], 1.0f);  // absent flag keeps its value
  ASSERT_TRUE(Read("b.xml", {{"lighting", {{"ignoreHDRExponents", "0"}}, {}}}));
  EXPECT_EQ(set[43], 0.0f);
}

TEST_F(CVisLightingFileTest, CloudsCountOnlyWhenTheSkyDomeAllowsThem) {
  const std::vector<STestXmlElement> file = {
      {"clouds", {{"ambientInfluence", "0.8"}}, {{"layer", {{"avgNumClouds", "3"}}, {}}}}};
  ASSERT_TRUE(Read("a.xml", file));
  // The default, although the file says 0.8: the target does not allow clouds yet. The same file
  // counts once the flag is set.
  EXPECT_FLOAT_EQ(set[41], 0.3f);
  target.clouds = true;
  ASSERT_TRUE(Read("a.xml", file));
  EXPECT_FLOAT_EQ(set[41], 0.8f);
}

// Up to four "layer" elements fill the cloud layers: their settings, and up
// to four named textures whose slots, densities and rectangles become the
// layer's regions; a fifth layer and nameless textures are skipped; without
// the sky dome no cloud object is made.
TEST_F(CVisLightingFileTest, CloudLayersTakeTheirSettingsAndTextures) {
  // The middle texture has no name, so two of the three become regions. There is no velocity_z
  // either, which must read as 0.
  const STestXmlElement layer{"layer",
                              {{"avgNumClouds", "12"}, {"velocity_x", "10"}, {"displayHeight_max", "900"}},
                              {{"texture", {{"name", "gfx/sky/cloud_a.dds"}, {"density", "0.5"}, {"max_u", "0.5"}}, {}},
                               {"texture", {{"density", "2"}}, {}},
                               {"texture", {{"name", "gfx/sky/cloud_b.dds"}}, {}}}};
  const std::vector<STestXmlElement> file = {
      {"clouds", {}, {layer, {"fog", {}, {}}, layer, layer, layer, {"layer", {{"avgNumClouds", "99"}}, {}}}}};
  ASSERT_TRUE(Read("a.xml", file));
  EXPECT_EQ(target.cloudObject, nullptr);
  target.clouds = true;
  ASSERT_TRUE(Read("a.xml", file));
  ASSERT_NE(target.cloudObject, nullptr);
  for (uint32_t l = 0; l < CVisClouds::kLayers; ++l) {
    SCOPED_TRACE(l);
    const CDspCloudLayer& cl = target.cloudObject->GetLayer(l);
    const SDspCloudSettings s = cl.GetEffectiveSettings();
    EXPECT_EQ(s.averageCount, 12.0f);
    EXPECT_EQ(s.velocityX, 10.0f);
    EXPECT_EQ(s.velocityZ, 0.0f);
    EXPECT_EQ(s.displayHeightMax, 900.0f);
    EXPECT_EQ(cl.GetRegionCount(), 2u);
  }
  // Both names have their slots, once for all four layers.
  EXPECT_NE(target.cloudObject->GetSlotMaterial(0), nullptr);
  EXPECT_NE(target.cloudObject->GetSlotMaterial(1), nullptr);
  // Four layers with two names each make eight uses but fill two slots, so the third is empty.
  EXPECT_EQ(target.cloudObject->GetSlotMaterial(2), nullptr);
}
