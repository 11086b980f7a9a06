// Frame lighting on a recording sky: sun and moon paths, the weather blend,
// the exposure measurement and smoothing, and the first frame's full apply.

#include "vis/render/VisFrameLighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/DbgLogger.h"
#include "content/TempFolder.h"
#include "support/VisTestRender.h"
#include "trn/TrnAtmosphere.h"
#include "vis/render/VisAtmosphereSky.h"

namespace {

// Stands in for the sky and keeps what the lighting hands over: the last light set and exposure
// factor, how often a set came, and the order of the recompute and update calls. In the other
// direction it only returns base, through which a test steers the gain.
class CRecordingSky : public IVisSky {
 public:
  void SetLightSet(const SVisLightSet& s) override {
    set = s;
    ++sets;
  }
  void Recompute() override { calls.push_back("recompute"); }
  void Update() override { calls.push_back("update"); }
  float GetExposureBase() const override { return base; }
  void SetExposureFactor(float f) override { factor = f; }
  SVisLightSet set;
  int sets = 0;
  std::vector<std::string> calls;
  // Writable, so that a test can take the reference away: with 0 here the factor must come out as
  // 1.
  float base = 1.0f;
  // No test expects a negative factor, so a frame that never sets one fails the check instead of
  // passing by chance.
  float factor = -1.0f;
};

class CVisFrameLightingTest : public testing::Test {
 protected:
  CTestTempFolder tmp;
  // Built from the folder's path, so it has to stand after tmp. Members are destroyed in reverse
  // order, so the working folder is given up before the temporary folder goes. In the same way
  // lighting stands last because it is built from sky and target.
  CTestWorkingFolder cwd{tmp.Path()};
  CRecordingSky sky;
  IVisLightingTarget target;
  CVisFrameLighting lighting{&sky, target};
};

// Looks for a substring in the whole log history, so a line from an earlier load matches too. A
// test that loads several files has to clear the history before each one.
bool Warned(const std::string& text) {
  CDbgLogger* log = CDbgLogger::Instance();
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
    if (log->GetHistoryLine(i).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST_F(CVisFrameLightingTest, SunAndMoonFollowTheirDailyPaths) {
  struct SCase {
    float hour;
    float elevationDeg;
    float x, z;
  };
  // Noon: 60° high at compass azimuth 180 (x 0, z towards -cos e).
  const float c60 = std::cos(60.0f * 3.14159265f / 180.0f);
  // At noon the direction is (0, 0.866, -0.5). At 4 o'clock the sun is on the horizon at (0.985,
  // 0, 0.174), 10° from the x axis towards positive z. For 20 o'clock only the elevation is
  // checked; NAN in x skips the other two components.
  for (const SCase& c : {SCase{12, 60, 0, -c60}, SCase{4, 0, std::cos(10.0f * 3.14159265f / 180.0f), std::sin(10.0f * 3.14159265f / 180.0f)},
                         SCase{20, 0, NAN, NAN}}) {
    SCOPED_TRACE(c.hour);
    // The time is a fraction of the day: 12 o'clock is 12 / 24 = 0.5.
    lighting.UpdateSunAndMoon(c.hour / 24.0f);
    // The direction is three words in a row, x, y and z. It has unit length, so the arc sine of y
    // is the elevation.
    const float* sun = &lighting.GetLightSet().v[SVisLightSet::kSunDirection];
    EXPECT_NEAR(std::asin(sun[1]) * 180.0f / 3.14159265f, c.elevationDeg, 1e-3f);
    if (!std::isnan(c.x)) {
      EXPECT_NEAR(sun[0], c.x, 1e-5f);
      EXPECT_NEAR(sun[2], c.z, 1e-5f);
    }
  }
  // Midnight: the sun below the horizon, the moon at its highest (30°).
  lighting.UpdateSunAndMoon(0.0f);
  // Word 24 is the y of the sun's direction and word 27 the y of the moon's, so the sign tells
  // whether the body is above the horizon.
  EXPECT_LT(lighting.GetLightSet()[24], 0.0f);
  EXPECT_NEAR(lighting.GetLightSet()[27], std::sin(30.0f * 3.14159265f / 180.0f), 1e-5f);
  // 23 and 1 o'clock are symmetric about the moon's midnight.
  lighting.UpdateSunAndMoon(23.0f / 24.0f);
  // The two times are 0.958 and 0.042 as fractions of the day, so the moon's path must also run on
  // smoothly where the day wraps from 1 to 0.
  const float before = lighting.GetLightSet()[27];
  lighting.UpdateSunAndMoon(1.0f / 24.0f);
  EXPECT_NEAR(lighting.GetLightSet()[27], before, 1e-5f);
}

TEST_F(CVisFrameLightingTest, ExposureOffGivesTheAdjustmentWithGlowAndOneWithout) {
  SVisLightingFrame frame;
  // Without bit 0x80 no luminance plays a part: the factor is a fixed 0.71 with bit 0x20 and 1
  // with neither bit.
  frame.flags = 0x20;
  lighting.PrepareFrame(frame);
  EXPECT_FLOAT_EQ(sky.factor, 0.71f);
  frame.flags = 0;
  lighting.PrepareFrame(frame);
  EXPECT_EQ(sky.factor, 1.0f);
}

TEST_F(CVisFrameLightingTest, MeasureEveryThirdFrameSmoothEveryFrameAndZeroCountsAsTarget) {
  int measured = 0;
  float value = 0.0f;
  // The lambda holds value by reference, so a later assignment changes what the next measurement
  // returns, while measured counts how often the lighting really asked.
  lighting.SetMeasurement([&] {
    ++measured;
    return value;
  });
  SVisLightingFrame frame;
  frame.flags = 0x80;
  // Steady state at the target: the measurement 0 counts as 0.71, gain 1.
  lighting.PrepareFrame(frame);
  EXPECT_EQ(measured, 1);
  EXPECT_FLOAT_EQ(lighting.GetLuminanceHistory()[0], 0.71f);
  EXPECT_NEAR(sky.factor, 1.0f, 1e-6f);
  // Set after the first frame has measured. The next two frames do not measure, so 2.0 stays
  // unseen and the smoothed luminance remains at 0.71.
  value = 2.0f;
  lighting.PrepareFrame(frame);
  lighting.PrepareFrame(frame);
  EXPECT_EQ(measured, 1);
  EXPECT_FLOAT_EQ(lighting.GetSmoothedLuminance(), 0.71f);
  // Frame 3 measures; it and the next two smooth towards the new weight.
  std::vector<float> smoothed;
  // Only the first of these three frames measures, which takes the count from 1 to 2. The smoothed
  // value still has to rise in each of them, because the smoothing runs on between measurements.
  for (int i = 0; i < 3; ++i) {
    lighting.PrepareFrame(frame);
    smoothed.push_back(lighting.GetSmoothedLuminance());
  }
  EXPECT_EQ(measured, 2);
  EXPECT_FLOAT_EQ(lighting.GetLuminanceHistory()[0], 2.0f);
  EXPECT_GT(smoothed[0], 0.71f);
  for (size_t i = 1; i < smoothed.size(); ++i) EXPECT_GT(smoothed[i], smoothed[i - 1]) << i;
  EXPECT_LT(sky.factor, 1.0f);
  // With a base of 1 the gain is the target divided by the smoothed luminance, not by the raw
  // measurement. A smoothed value of 1.42 would give 0.5, and the raw 2.0 would give 0.355.
  EXPECT_NEAR(sky.factor, 0.71f / smoothed.back(), 1e-5f);
}

TEST_F(CVisFrameLightingTest, GainIsOneWhenSwitchedOffOrWithoutAReference) {
  // A zero in the fourth, the second or the third argument each gives exactly 1, whatever the
  // others hold.
  EXPECT_EQ(CVisFrameLighting::ExposureGain(2.0f, 1.0f, 0.71f, 0.0f), 1.0f);
  EXPECT_EQ(CVisFrameLighting::ExposureGain(2.0f, 0.0f, 0.71f, 1.0f), 1.0f);
  EXPECT_EQ(CVisFrameLighting::ExposureGain(2.0f, 1.0f, 0.0f, 1.0f), 1.0f);
  // With the first two arguments equal, the result is the third raised to the fourth: 0.5 squared
  // is 0.25.
  EXPECT_FLOAT_EQ(CVisFrameLighting::ExposureGain(2.0f, 2.0f, 0.5f, 2.0f), 0.25f);
  // With correctionPower 0 from the file the gain stays 1 whatever is measured.
  tmp.WriteFile("base/data/litConfig.xml",
                VisTestLightingXml({{"autoExposure", {{"correctionPower", "0"}}, {}}}));
  lighting.LoadConfiguration("", 0.5f);
  lighting.SetMeasurement([] { return 5.0f; });
  SVisLightingFrame frame;
  frame.flags = 0x80;
  // Four frames go past the interval of three between measurements, so the gain is not just that
  // of a first frame.
  for (int i = 0; i < 4; ++i) lighting.PrepareFrame(frame);
  EXPECT_EQ(sky.factor, 1.0f);
  // The power is set back to 1 below, so now only the missing base can hold the factor at 1; the
  // measured 5.0 would otherwise push it under 1.
  sky.base = 0.0f;
  lighting.Values().exposurePower = 1.0f;
  lighting.PrepareFrame(frame);
  EXPECT_EQ(sky.factor, 1.0f);
}

TEST_F(CVisFrameLightingTest, FirstFrameAppliesInFullThenTheSkyUpdates) {
  int after = 0;
  lighting.SetAfterApply([&] { ++after; });
  SVisLightingFrame frame;
  // The return value tells whether the frame applied in full. Only such a frame recomputes the sky
  // and runs the after-apply callback; the second frame just updates the sky.
  EXPECT_TRUE(lighting.PrepareFrame(frame));
  EXPECT_FALSE(lighting.PrepareFrame(frame));
  EXPECT_EQ(sky.calls, (std::vector<std::string>{"recompute", "update"}));
  EXPECT_EQ(after, 1);
}

TEST_F(CVisFrameLightingTest, WeatherChangeBlendsFromTheOldSetAndZeroShowsTheNewOne) {
  tmp.WriteFile("base/data/litConfig.xml", VisTestLightingXml({{"atmosphere", {{"density", "2"}}, {}}}));
  tmp.WriteFile("weather/storm.xml",
                VisTestLightingXml({{"atmosphere", {{"density", "8"}, {"fogBlueShift", "3"}}, {}}}));
  lighting.LoadConfiguration("", 0.5f);
  // Loading hands the set to the sky at once, before any frame is prepared.
  EXPECT_EQ(sky.set[3], 2.0f);
  SVisLightingFrame frame;
  frame.weatherFile = "weather/storm.xml";
  frame.dayTime = 0.5f;
  frame.weatherBlend = 0.5f;
  // The new file name starts the change: the set shown so far becomes the start of the blend and
  // the storm file its end.
  lighting.PrepareFrame(frame);
  EXPECT_EQ(lighting.GetBlendFrom()[3], 2.0f);
  EXPECT_EQ(lighting.GetBlendTo()[3], 8.0f);
  // The root of 2 * 8 is 4, where a linear blend would give 5. The fog word starts from its
  // default of 1, which the first file leaves alone, so its linear middle is (1 + 3) / 2 = 2.
  EXPECT_NEAR(lighting.GetLightSet()[3], 4.0f, 1e-4f);  // geometric
  EXPECT_NEAR(lighting.GetLightSet()[5], 2.0f, 1e-5f);  // linear
  // The sun comes from the time of day and not from the blended files: at 0.5 it stands at its
  // noon height of 60°.
  EXPECT_NEAR(lighting.GetLightSet()[24], std::sin(60.0f * 3.14159265f / 180.0f), 1e-5f);
  // Zero is the end of the change and not its start: the storm set is shown whole.
  frame.weatherBlend = 0.0f;
  lighting.PrepareFrame(frame);
  EXPECT_EQ(lighting.GetLightSet()[3], 8.0f);
  EXPECT_EQ(lighting.GetWeatherBlend(), 0.0f);
  // Without automatic lighting the weather is not followed.
  frame.autoLighting = false;
  // This test never writes that file. The storm name staying in place shows that the new name was
  // not taken up at all.
  frame.weatherFile = "weather/none.xml";
  lighting.PrepareFrame(frame);
  EXPECT_EQ(lighting.GetWeatherFile(), "weather/storm.xml");
}

TEST(VisAtmosphereSkyTest, TheLightSetFillsTheAtmosphereBlockByBlock) {
  CTrnAtmosphere atmosphere;
  CVisAtmosphereSky sky(atmosphere);
  SVisLightSet set;
  // The words get different values, so two fields filled from each other's words would show below.
  set[29] = 0.2f;   // day vision threshold
  set[34] = 0.6f;   // day exposure target
  set[40] = 0.05f;  // night exposure target
  set[42] = 0.25f;
  set[43] = 1.0f;
  set[45] = 0.4f;
  set[53] = 0.9f;
  // A wavelength at the reader's floor still gives a finite sky.
  set[0] = kVisMinWavelength;
  sky.SetLightSet(set);
  EXPECT_EQ(atmosphere.dayNight.dayVisionThreshold, 0.2f);
  EXPECT_EQ(atmosphere.dayNight.dayExposureTarget, 0.6f);
  EXPECT_EQ(atmosphere.dayNight.nightExposureTarget, 0.05f);
  EXPECT_EQ(atmosphere.dayNight.incidenceAtHorizon, 0.25f);
  // The word is a float in the light set but a whole-number switch in the atmosphere, so 1.0f must
  // arrive as 1.
  EXPECT_EQ(atmosphere.dayNight.ignoreHDRExponents, 1);
  EXPECT_EQ(atmosphere.albedo.y, 0.4f);
  EXPECT_EQ(atmosphere.fogCoordinate2, 0.9f);
  // The light and ambient colours are results of this call, so it has to follow SetLightSet and
  // precede the checks on them.
  sky.Recompute();
  EXPECT_TRUE(std::isfinite(atmosphere.mainLightColor.x));
  EXPECT_TRUE(std::isfinite(atmosphere.ambient.z));
  sky.SetExposureFactor(0.5f);
  EXPECT_EQ(atmosphere.exposure.autoExposure, 0.5f);
  EXPECT_EQ(sky.GetExposureBase(), atmosphere.exposure.exposureTarget);
}

// The game folder's lighting file with air and fog values that are no
// numbers, or not finite ones: each is told with the file, the key and the
// value, and the default stays, so the sky still lights the world. A splash
// interval that would start a splash every frame while a figure wades is
// bounded.
TEST(VisFrameLightingFileTest, ValuesThatAreNoFiniteNumbersAreToldAndTheDefaultsLightTheWorld) {
  CTestTempFolder tmp;
  CTestWorkingFolder cwd{tmp.Path()};
  // The reasons differ: "inf" is read as a number and then refused as not finite, while "nan" in
  // any case or sign, an empty text and a number with text behind it count as no number.
  const struct {
    const char* key;
    uint32_t index;
    const char* value;
    const char* why;
  } values[] = {
      {"density", SVisLightSet::kDensity, "nan", "is not a number"},
      {"fogConcentration", SVisLightSet::kFogConcentration, "lots", "is not a number"},
      {"airColor_red", 7, "inf", "is not a finite number"},
      {"airColor_green", 8, "-nan", "is not a number"},
      {"airColor_blue", 9, "2 metres", "is not a number"},
      {"fogColor_red", 10, "NAN", "is not a number"},
      {"fogColor_green", 11, "", "is not a number"},
      {"fogColor_blue", 12, "-inf", "is not a finite number"},
  };
  STestXmlElement atmosphere{"atmosphere", {}, {}};
  // All eight bad values sit in one element, so a reader that stopped at the first would miss the
  // warnings for the rest.
  for (const auto& v : values) atmosphere.attributes.emplace_back(v.key, v.value);
  tmp.WriteFile("base/data/litConfig.xml",
                VisTestLightingXml({atmosphere, {"world", {{"oceanReflects", "lots"}}, {}}}));
  CDbgLogger::Instance()->ClearHistory();
  CTrnAtmosphere trn;
  CVisAtmosphereSky sky(trn);
  IVisLightingTarget target;
  CVisFrameLighting lighting(&sky, target);
  lighting.LoadConfiguration("", 0.5f);
  SVisLightingFrame frame;
  frame.dayTime = 0.5f;
  // The first frame applies in full, which gives the atmosphere the colours checked further down.
  lighting.PrepareFrame(frame);
  const std::string file = "Lighting file base/data/litConfig.xml: ";
  const SVisLightSet defaults;
  for (const auto& v : values) {
    SCOPED_TRACE(v.key);
    EXPECT_TRUE(Warned(file + "atmosphere " + v.key + "=\"" + v.value + "\" " + v.why + "; it is not used"));
    EXPECT_EQ(lighting.GetLightSet()[v.index], defaults[v.index]);
  }
  EXPECT_TRUE(Warned(file + "world oceanReflects=\"lots\" is not a number; it is not used"));
  // Noon in the default air: a lit world, not a black one.
  for (const CGeoVector3& light : {trn.mainLightColor, trn.ambient}) {
    EXPECT_TRUE(std::isfinite(light.x) && std::isfinite(light.y) && std::isfinite(light.z));
    // The sum is tested, so a single channel may be zero as long as some light is left.
    EXPECT_GT(light.x + light.y + light.z, 0.0f);
  }

  // A number outside the range is moved to the nearer bound, so -3 becomes 0.1 and 1e9 becomes
  // 3600. A text that is no number leaves the default of 2.
  const struct {
    const char* value;
    float interval;
    const char* warning;  // null: none
  } splashes[] = {
      {"0.5", 0.5f, nullptr},
      {"0", 0.1f, "lies outside 0.1 to 3600; 0.1 is used"},
      {"-3", 0.1f, "lies outside 0.1 to 3600; 0.1 is used"},
      {"nan", 2.0f, "is not a number; it is not used"},
      {"lots", 2.0f, "is not a number; it is not used"},
      {"1e9", 3600.0f, "lies outside 0.1 to 3600; 3600 is used"},
  };
  for (const auto& c : splashes) {
    SCOPED_TRACE(c.value);
    tmp.WriteFile("base/data/litConfig.xml", VisTestLightingXml({{"test", {{"waterdecal_interval", c.value}}, {}}}));
    CDbgLogger::Instance()->ClearHistory();
    // A new object for each value, so nothing carries over from the round before. It has no sky,
    // which loading must cope with.
    CVisFrameLighting splash(nullptr, target);
    splash.LoadConfiguration("", 0.5f);
    EXPECT_EQ(splash.Values().splashInterval, c.interval);
    // The part that warnings about this key and value share. Searching for it alone also proves
    // that 0.5 draws no such warning of either kind.
    const std::string told = file + "test waterdecal_interval=\"" + c.value + "\" ";
    EXPECT_EQ(Warned(told), c.warning != nullptr);
    if (c.warning) {
      EXPECT_TRUE(Warned(told + c.warning));
    }
  }
}
