/*
 * Checks how named water sets are loaded from XML, looked up and reset, how listeners are
 * notified, and how the sets become shader constants. The store is a single shared instance, so
 * the fixture destroys it before and after each use, and files are written before they are loaded.
 * The two constant tests call plain functions on hand-made sets and need no store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/FsException.h"
#include "mtl/MtlWaterParameters.h"
#include "content/MtlWaterParametersWriter.h"
#include "content/TempFolder.h"

namespace {

// A store fresh for each test, loaded from a file the test writes.
struct SWaterStoreFixture {
  // The folder must be declared before the working folder, which is initialised from its path.
  // Load can then use the bare file name.
  CTestTempFolder folder;
  CTestWorkingFolder working{folder.Path()};
  CMtlWaterParameters* store;
  SWaterStoreFixture() {
    // Destroying first drops the sets an earlier test may have left, so Instance() starts from the
    // built-in defaults.
    CMtlWaterParameters::Destroy();
    store = CMtlWaterParameters::Instance();
  }
  ~SWaterStoreFixture() { CMtlWaterParameters::Destroy(); }
  void Write(const std::vector<STestWaterSection>& sections) {
    folder.WriteFile("waterParameters.xml", TestWriteWaterParameters(sections));
  }
  void Load() { store->Load("waterParameters.xml"); }
};

struct SCountingListener final : CMtlWaterParametersListener {
  int calls = 0;
  void OnWaterParametersChanged() override { ++calls; }
};

}  // namespace

TEST(MtlWaterParameters, DefaultsFallbacksReloadsAndStartValues) {
  SWaterStoreFixture f;
  // Nothing is loaded yet, so whatever the name, even an empty one, the built-in default set
  // answers.
  EXPECT_EQ(f.store->GetColorParameters("Ocean1").turbidity, 0.5f);
  EXPECT_EQ(f.store->GetWaveParameters("").waves[0].direction, 341.0f);
  EXPECT_EQ(f.store->GetWaveParameters("x").ripples[1].wavelength, 41.0f);
  EXPECT_TRUE(f.store->GetLavaParameters("x").diffuseTexture.empty());

  // The file mixes good and odd input: a redefined default, a colour with two numbers, a ripple
  // that is not numeric and a section with an unknown name. None of these may make Load throw.
  f.Write({{"ColorParameters",
            {{"default", {{"turbidity", "0.1"}}}, {"Lake", {{"tintColor", "0.5, 0.25"}, {"bH2O", "1"}}}}},
           {"WaveParameters", {{"Lake", {{"wave1", "1, 2, 90, 4"}, {"ripple0", "junk"}}}}},
           {"Unknown", {{"Lake", {{"turbidity", "0.9"}}}}},
           {"LavaParameters", {{"Hot", {{"diffuseTexture", "lava.dds"}, {"hdrExponent", "0.5"}}}}}});
  f.Load();
  // A redefined "default" is what unknown names fall back to.
  EXPECT_EQ(f.store->GetColorParameters("nothing").turbidity, 0.1f);
  const SMtlWaterColorParameters& lake = f.store->GetColorParameters("Lake");
  EXPECT_EQ(lake.tintColor[0], 0.5f);
  EXPECT_EQ(lake.tintColor[1], 0.25f);
  EXPECT_EQ(lake.tintColor[2], 0.0f);  // only the leading numbers matched
  EXPECT_EQ(lake.particleColor[1], 0.0f);
  EXPECT_TRUE(lake.bH2O);
  EXPECT_TRUE(lake.bReflection);  // absent: true
  EXPECT_FALSE(f.store->GetColorParameters("default").bH2O);  // absent: false
  const SMtlWaterWaveParameters& waves = f.store->GetWaveParameters("Lake");
  // The fourth number of "1, 2, 90, 4" is the speed. Wave 0 is absent and ripple 0 is junk, and
  // both read as zero rather than taking the built-in values.
  EXPECT_EQ(waves.waves[1].speed, 4.0f);
  EXPECT_EQ(waves.waves[0].wavelength, 0.0f);
  EXPECT_EQ(waves.ripples[0].amplitude, 0.0f);
  EXPECT_EQ(f.store->GetLavaParameters("Hot").diffuseTexture, "lava.dds");
  EXPECT_EQ(f.store->GetLavaParameters("Hot").hdrExponent, 0.5f);

  // A reload without "Lake" keeps it; the reset restores the built-in default.
  f.Write({{"ColorParameters", {{"Sea", {{"turbidity", "0.7"}}}}}});
  f.Load();
  EXPECT_EQ(f.store->GetColorParameters("Lake").tintColor[1], 0.25f);
  EXPECT_EQ(f.store->GetColorParameters("Sea").turbidity, 0.7f);
  f.store->ResetToDefaults();
  EXPECT_EQ(f.store->GetColorParameters("nothing").turbidity, 0.5f);
  EXPECT_TRUE(f.store->GetColorParameters("default").bH2O);
}

TEST(MtlWaterParameters, ABrokenFileThrowsAndEarlierSetsStay) {
  SWaterStoreFixture f;
  f.Write({{"ColorParameters", {{"Lake", {{"turbidity", "0.2"}}}}}});
  f.Load();
  // The Lake element is never closed. Its 0.9 differs from the loaded 0.2, so a set stored before
  // the error was found would show below.
  f.folder.WriteFile("waterParameters.xml", "<ColorParameters><Lake turbidity=\"0.9\"></ColorParameters");
  try {
    f.Load();
    ADD_FAILURE() << "no error";
  } catch (const CFsException& e) {
    EXPECT_EQ(e.GetMessage(), "Error reading XML. (waterParameters.xml)");
  }
  EXPECT_EQ(f.store->GetColorParameters("Lake").turbidity, 0.2f);
  EXPECT_THROW(f.store->Load("missing.xml"), CFsException);
}

TEST(MtlWaterParameters, ListenersAreToldOnceEachAndLeaveOnDestruction) {
  SWaterStoreFixture f;
  SCountingListener a, b;
  f.store->AddListener(&a);
  // Adding the same listener twice must leave one entry, or the first notification would count 2.
  f.store->AddListener(&a);
  {
    // This listener dies before the first notification. It must have left the list by then,
    // without taking its neighbours a and b along.
    SCountingListener gone;
    f.store->AddListener(&gone);
    f.store->AddListener(&b);
  }
  f.store->NotifyListeners();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  f.store->RemoveListener(&a);
  f.store->NotifyListeners();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 2);
  // The fixture was declared before a and b, so the store still exists while they are destroyed.
  f.store->RemoveListener(&b);
}

TEST(MtlWaterParameters, ColourConstantsFromTheSet) {
  struct SCase {
    const char* name;
    SMtlWaterColorParameters set;
    float T, E0, R0;
  };
  SMtlWaterColorParameters clear;
  clear.bH2O = false;
  clear.turbidity = 0.0f;
  SMtlWaterColorParameters murky = clear;
  murky.turbidity = 1.0f;
  murky.tintColor[0] = 0.0f;
  SMtlWaterColorParameters negative = clear;
  negative.turbidity = -1.0f;
  negative.tintColor[0] = 2.0f;
  // A turbidity of 1 would take the logarithm of 0, so the expected value stops at 0.999999: -2
  // ln(0.000001) is about 27.63. A tint of 0 is likewise held at 1e-12, which gives the same 27.63
  // for E.
  const float big = static_cast<float>(-2.0 * std::log(1.0 - 0.999999));
  for (const SCase& c : {SCase{"clear", clear, 0.0f, 0.0f, 0.0f},
                         SCase{"murky", murky, big, -std::log(1e-12f), std::nanf("")},
                         SCase{"negative", negative, 0.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    const SMtlWaterColorConstants k = ComputeWaterColorConstants(c.set);
    EXPECT_FLOAT_EQ(k.T, c.T);
    EXPECT_NEAR(k.T, c.T == 0.0f ? 0.0f : 27.63f, 0.01f);
    EXPECT_FLOAT_EQ(k.E[0], c.E0);
    // NaN in the table means that R[0] is not compared for that case; the finite check on R[1]
    // still runs.
    if (!std::isnan(c.R0)) {
      EXPECT_EQ(k.R[0], c.R0);  // 0 / 0 answers 0
    }
    EXPECT_TRUE(std::isfinite(k.R[1]));
  }
  EXPECT_NEAR(ComputeWaterColorConstants(murky).E[0], 27.63f, 0.01f);
  // The built-in default set.
  const SMtlWaterColorConstants d = ComputeWaterColorConstants(SMtlWaterColorParameters{});
  EXPECT_EQ(d.A[0], 0.624f);
  // Turbidity 0.5 gives T = -2 ln 0.5, about 1.386. That makes halfK[1] about 0.722 and R[2] =
  // sqrt(0.003666 / 1.393), about 0.051.
  EXPECT_FLOAT_EQ(d.T, -2.0f * std::log(0.5f));
  EXPECT_FLOAT_EQ(d.halfK[1], (0.0565f + 0.0f + d.T + 0.00049f) * 0.5f);
  EXPECT_FLOAT_EQ(d.R[2], std::sqrt((0.0002f + d.T * 0.05f * 0.05f) / (0.00663f + d.T + 0.0002f)));
  EXPECT_TRUE(d.bReflection);
}

TEST(MtlWaterParameters, WaveConstantsAndAZeroWavelength) {
  SMtlWaterWaveParameters p;
  p.waves[0] = {0.5f, 2.0f, 90.0f, 4.0f};
  p.ripples[1] = {0.3f, 4.0f, 0.0f, 1.0f};
  const SMtlWaterWaveConstants k = ComputeWaterWaveConstants(p);
  // The direction is in degrees, and the cosine of a converted 90 is not exactly 0, hence the
  // tolerance.
  EXPECT_NEAR(k.waves[0][0], -0.5f, 1e-6);
  EXPECT_NEAR(k.waves[0][2], 0.0f, 1e-6);
  EXPECT_EQ(k.waves[0][3], 2.0f);
  EXPECT_EQ(k.amplitudes[0], 0.5f);
  // Wavelength 4 scales both rows of the ripple by 1/4. At direction 0 the two rows lie along
  // different axes, so one shows it in component 0 and the other in component 2.
  EXPECT_NEAR(k.ripples[1][0][0], -0.25f, 1e-6);
  EXPECT_NEAR(k.ripples[1][1][2], -0.25f, 1e-6);
  EXPECT_EQ(k.rippleAmplitudes[1], 0.3f);
  // Wavelength 0: all zero, never infinite.
  for (float v : k.waves[1]) EXPECT_EQ(v, 0.0f);
  for (float v : k.ripples[0][0]) EXPECT_EQ(v, 0.0f);
}
