/*
 * Checks driver version parsing, pattern matching, loading of the hardware database from XML, and
 * the rating that turns its entries into settings and warnings. Database text goes through a
 * temporary file and the XML document into a CHwDatabase, which RateHardware then applies to an
 * adapter. CheckDriverHazards is also called directly with hand-built hazards. Message texts come
 * from a process-wide lookup, so the test that installs one has to remove it again.
 */
#include <gtest/gtest.h>

#include "base/HwDatabase.h"
#include "base/XmlDomDocument.h"
#include "content/TempFolder.h"

namespace {

// A parse failure is recorded but does not stop the test, which then goes on with whatever fields
// were read.
SBaseVersion V(const char* text) {
  SBaseVersion v;
  EXPECT_TRUE(v.FromString(text)) << text;
  return v;
}

SHwAdapterInfo Adapter(const std::string& description, const char* driver) {
  SHwAdapterInfo a;
  a.description = description;
  a.driverVersion = V(driver);
  return a;
}

// Load takes a path, so the text is written to a temporary folder first. The folder and the
// document are gone once this returns, so the database must not refer back to either.
CHwDatabase Parse(const std::string& xml) {
  CTestTempFolder tmp;
  tmp.WriteFile("hwdb.xml", xml);
  CXmlDomDocument doc;
  doc.Load(tmp / "hwdb.xml");
  CHwDatabase db;
  ParseHardwareDatabase(doc.GetRootElement(), db);
  return db;
}

}  // namespace

TEST(HwVersion, TextFormAndOrder) {
  SBaseVersion v = V("6.14.11.6921");
  EXPECT_EQ(v.product, 6);
  EXPECT_EQ(v.version, 14);
  EXPECT_EQ(v.subversion, 11);
  EXPECT_EQ(v.build, 6921);
  EXPECT_EQ(v.ToString(), "6.14.11.6921");
  // Each field takes 16 bits with the product on top: 6, 14, 11 and 6921 become 0006, 000E, 000B
  // and 1B09.
  EXPECT_EQ(v.ToU64(), 0x0006000E000B1B09ull);
  EXPECT_EQ(SBaseVersion::FromU64(v.ToU64()), v);
  EXPECT_TRUE(V("6-14_11x1").ToString() == "6.14.11.1");  // any separator
  // The third field decides, however large the build number after it is.
  EXPECT_TRUE(V("6.14.10.9999") < V("6.14.11.0"));

  SBaseVersion bad;
  // In turn: no text, a missing field, a letter in place of a number, a number too large for 16
  // bits, and an empty field.
  for (const char* text : {"", "6.14.11", "6.14.x.1", "70000.0.0.0", "6..14.11"}) {
    EXPECT_FALSE(bad.FromString(text)) << text;
  }
  bad.FromString("7.2");  // what was read stays, the rest is 0
  EXPECT_EQ(bad.ToString(), "7.2.0.0");
}

TEST(HwDatabase, PatternsIgnoreCaseMatchAnywhereAndBrokenOnesMatchNothing) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // The pattern is searched for anywhere in the text, so only an explicit ^ ties it to the start.
  // In the FX case the optional space is present and [0-9] takes the 2 of 5200.
  const Case cases[] = {
      {"radeon 9", "ATI Radeon 9600 Series", true},
      {"RADEON 9", "radeon 9600", true},
      {"^Radeon", "ATI Radeon 9600", false},
      {"GeForce ?FX 5[0-9]00", "NVIDIA GeForce FX 5200", true},
      {"radeon 9", "Radeon X800", false},
      {"radeon (9", "Radeon 9600", false},  // does not compile
      {"", "anything", true},
  };
  for (const Case& c : cases) EXPECT_EQ(HwPatternMatches(c.pattern, c.text), c.match) << c.pattern;
}

TEST(HwDatabase, ParsesHazardsAndSettingsWithTheirDefaults) {
  const CHwDatabase db = Parse(
      "<hwdb>"
      " <cpu><entry name='x' points='5'/></cpu>"
      " <hazards>"
      "  <gfxdriver pattern='radeon 9' aboveequal='6.14.10.0' below='6.14.11.0' rationale='HwBadAti'/>"
      "  <gfxdriver pattern='geforce'/>"
      "  <other pattern='ignored'/>"
      " </hazards>"
      " <settings>"
      "  <init section='Video' option='Shadows' value='1'/>"
      "  <cpupoints pointsbelow='50' section='Video' option='Grass' value='0'/>"
      "  <gfxpoints pointsbelow='101' section='Video' option='Water' value='0'/>"
      "  <gfxpoints pointsbelow='100' section='Video' option='Glow' value='0'/>"
      "  <gfxpoints section='Video' option='NoLimit' value='0'/>"
      "  <gfxpattern pattern='radeon' section='Video' option='Fog' value='2'/>"
      "  <unknown section='a' option='b' value='c'/>"
      " </settings>"
      "</hwdb>");
  // The unknown element is skipped without disturbing its neighbours. The hazard without bounds
  // gets the full version range.
  ASSERT_EQ(db.hazards.size(), 2u);
  EXPECT_EQ(db.hazards[0].pattern, "radeon 9");
  EXPECT_EQ(db.hazards[0].lowerBound.ToString(), "6.14.10.0");
  EXPECT_EQ(db.hazards[0].upperBound.ToString(), "6.14.11.0");
  EXPECT_EQ(db.hazards[0].rationale, "HwBadAti");
  EXPECT_EQ(db.hazards[1].lowerBound.ToString(), "0.0.0.0");
  EXPECT_EQ(db.hazards[1].upperBound.ToString(), "65535.65535.65535.65535");
  EXPECT_EQ(db.hazards[1].rationale, "");

  // Six of the seven settings remain, in document order. The entry without pointsbelow is stored
  // too; it just never applies in the rating below.
  ASSERT_EQ(db.settings.size(), 6u);
  EXPECT_EQ(db.settings[0].kind, SHwSetting::kInit);
  EXPECT_EQ(db.settings[1].kind, SHwSetting::kCpuPoints);
  EXPECT_EQ(db.settings[1].pointsLimit, 50);
  EXPECT_EQ(db.settings[5].kind, SHwSetting::kGfxPattern);
  EXPECT_EQ(db.settings[5].pattern, "radeon");

  // Ratings are fixed at 100: a points entry applies exactly when its limit is above 100.
  SHwRating rating;
  // Against 100 points, Grass (50) and Glow (100) stay out while Water (101) applies. The init
  // entry needs no condition, and the pattern entry matches the adapter description. Driver
  // 6.14.10.6000 lies within the Radeon hazard's bounds.
  RateHardware(db, SBaseCpuInfo{}, Adapter("ATI Radeon 9600", "6.14.10.6000"), rating);
  std::vector<std::string> options;
  for (const SHwSettingValue& s : rating.settings) options.push_back(s.option + "=" + s.value);
  EXPECT_EQ(options, (std::vector<std::string>{"Shadows=1", "Water=0", "Fog=2"}));
  EXPECT_EQ(rating.cpuPoints, 100u);
  EXPECT_EQ(rating.gfxPoints, 100u);
  EXPECT_EQ(rating.messages.size(), 1u);  // the Radeon hazard; the other names another adapter
}

TEST(HwDatabase, DriverHazardsHonourTheVersionBoundsAndBuildTheirMessage) {
  std::vector<SHwHazard> hazards(1);
  hazards[0].pattern = "radeon 9";
  hazards[0].lowerBound = V("6.14.10.0");
  hazards[0].upperBound = V("6.14.11.0");
  struct Case {
    const char* driver;
    bool warned;
  };
  // The lower bound is included and the upper one is not. 6.14.9.65535 is below the range because
  // 9 < 10 settles it before the build is looked at.
  const Case cases[] = {
      {"6.14.10.0", true}, {"6.14.10.9999", true}, {"6.14.11.0", false}, {"6.14.9.65535", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CheckDriverHazards(hazards, Adapter("Radeon 9600", c.driver)).size(), c.warned ? 1u : 0u) << c.driver;
  }
  // The version is in range here, so only the description keeps the warning away.
  EXPECT_TRUE(CheckDriverHazards(hazards, Adapter("GeForce 6800", "6.14.10.1")).empty());

  // Without a language the built-in texts stand in; the rationale tag gets its paragraph.
  hazards[0].rationale = "HwRationale";
  // Returning false for the other tags makes them fall back to the built-in texts.
  SetHardwareTextLookup([](const std::string& tag, std::u16string& text) {
    if (tag != "HwRationale") return false;
    text = u"Known to crash.";
    return true;
  });
  // The single byte E9 in the description has to arrive as the character U+00E9, so each byte is
  // widened on its own and not read as UTF-8.
  std::vector<SHwMessage> got = CheckDriverHazards(hazards, Adapter("Radeon 9600 \xE9", "6.14.10.1"));
  // Removed before the ASSERT below, which would leave the test early and keep the lookup
  // installed for later tests. The expected texts are also fetched after this point, so they are
  // the built-in ones.
  SetHardwareTextLookup(nullptr);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].caption, u"Mythbinder 2");
  EXPECT_EQ(got[0].text, GetHardwareText("ConfigPromptDriverHazard_01") + u"\nKnown to crash.\n\n" +
                             GetHardwareText("ConfigPromptDriverHazard_02") + u"\nRadeon 9600 \u00e9\n\n" +
                             GetHardwareText("ConfigPromptDriverHazard_03"));
  // A tag with a built-in text returns that text; a tag without one comes back as itself.
  EXPECT_NE(GetHardwareText("ConfigPromptDriverHazard_01"), u"ConfigPromptDriverHazard_01");
  EXPECT_EQ(GetHardwareText("HwRationale"), u"HwRationale");
}
