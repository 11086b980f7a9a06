/*
 * Parses variant lists from XML text or from a file and checks how weights are read and how a
 * number or a generator selects a name. Most cases go through FromText; the load test writes a
 * real file first.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "base/FastRandom.h"
#include "fx/FxVariantManager.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"

namespace {

CFxVariantManager FromText(const std::string& xml) {
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  CFxVariantManager variants;
  variants.Read(doc.RootElement());
  return variants;
}

// The number is counted off against the weights in list order: with 30 and 70, r = 30 is not below
// 30, leaves 0 and so gives b. At or past the total, as 20 with 10 and 10, the result is an empty
// name.
TEST(FxVariantManager, PickTakesEachWeightStrictlyBelow) {
  struct SCase {
    std::vector<STestFxVariant> variants;
    uint32_t r;
    const char* expected;
  };
  const SCase cases[] = {
      {{{30, "a"}, {70, "b"}}, 0, "a"},  {{{30, "a"}, {70, "b"}}, 29, "a"}, {{{30, "a"}, {70, "b"}}, 30, "b"},
      {{{30, "a"}, {70, "b"}}, 99, "b"}, {{{10, "a"}, {10, "b"}}, 19, "b"}, {{{10, "a"}, {10, "b"}}, 20, ""},
      {{{0, "never"}, {100, "b"}}, 0, "b"}, {{}, 0, ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(FromText(TestWriteFxSoundSet(c.variants)).Pick(c.r), c.expected);
  }
}

TEST(FxVariantManager, WeightsAreInheritedAndKeepTheirLowByte) {
  CFxVariantManager v = FromText(TestWriteFxSoundSet({{{}, "first"}, {20, "x"}, {{}, "y"}, {300, "z"}, {5, ""}}, true));
  ASSERT_EQ(v.GetVariants().size(), 4u);  // the empty name is left out
  // The first entry has no weight to inherit and gets 100; y takes 20 from x, and 300 keeps 300 -
  // 256 = 44.
  EXPECT_EQ(v.GetVariants()[0].weight, 100u);
  EXPECT_EQ(v.GetVariants()[2].weight, 20u);
  EXPECT_EQ(v.GetVariants()[3].weight, 44u);
  // Variants are found without a sound-set element too; other nodes skipped.
  CFxVariantManager bare = FromText("<root><!-- c --><variant weight='7'>a</variant><other>b</other></root>");
  // Both elements count, whatever their names, and b inherits 7.
  ASSERT_EQ(bare.GetVariants().size(), 2u);
  EXPECT_EQ(bare.GetVariants()[1].weight, 7u);
  EXPECT_TRUE(FromText("<fxSoundSet/>").GetVariants().empty());
}

TEST(FxVariantManager, LoadAppendsAndGetRandomDrawsFromTheGenerator) {
  CTestTempFolder folder;
  folder.WriteFile("a.xml", TestWriteFxSoundSet({{50, "one"}, {50, "two"}}));
  CFxVariantManager v;
  v.Load(folder / "a.xml");
  v.Load(folder / "a.xml");
  v.Load(folder / "missing.xml");
  EXPECT_EQ(v.GetVariants().size(), 4u);
  CFastRandom random(1);
  CFastRandom reference(1);
  // An equal seed predicts the draw. A number under 100 reaches just the first two entries,
  // although both loads together weigh 200.
  const int32_t r = reference.NextInt(0, 99);
  EXPECT_EQ(v.GetRandom(random), r < 50 ? "one" : "two");
}

}  // namespace
