#include <gtest/gtest.h>

#include "ResMainFixture.h"
#include "gd/core/GtRandom.h"

using namespace resbuild;

namespace {

ItemGenericBase Base(uint32_t id, uint32_t group, uint16_t weight = 10) {
  ItemGenericBase b;
  b.id = id;
  b.groupId = group;
  b.drawWeight = weight;
  b.kinds = {3};
  return b;
}

// A prefix or suffix of one group.
template <class Affix>
Affix MakeAffix(uint32_t id, uint32_t group, float rating) {
  Affix a;
  a.id = id;
  a.groups = {group};
  a.rating = rating;
  a.drawWeight = 5;
  return a;
}
ItemGenericPrefix Prefix(uint32_t id, uint32_t group, float rating) {
  return MakeAffix<ItemGenericPrefix>(id, group, rating);
}
ItemGenericSuffix Suffix(uint32_t id, uint32_t group, float rating) {
  return MakeAffix<ItemGenericSuffix>(id, group, rating);
}

bool SameState(const CGtRandom& a, const CGtRandom& b) {
  return a.GetWord1() == b.GetWord1() && a.GetWord2() == b.GetWord2() && a.GetWord3() == b.GetWord3();
}

}  // namespace

class ResMainItemDraw : public ResMainFixture {
 protected:
  // Bases 10 and 11 of group 6 from the two add-ons, so that every content
  // selector but the base game's finds one; the affixes fit group 6.
  void WriteAddonItems(float prefixRating = 30.0f) {
    GameData a1;
    a1.genericGroups = {{.id = 6, .weight = 10}};
    a1.genericBases = {Base(10, 6)};
    a1.genericPrefixes = {Prefix(20, 6, prefixRating)};
    a1.genericSuffixes = {Suffix(30, 6, 30.0f)};
    WriteGameData("addon1", a1);
    GameData a2;
    a2.genericBases = {Base(11, 6)};
    WriteGameData("addon2", a2);
  }
};

TEST_F(ResMainItemDraw, NothingToDrawEndsAfterAFixedNumberOfDraws) {
  const CResMain& db = Load();
  CGtRandom random(1234);
  EXPECT_EQ(db.ItemGenericGetRandom(0, 5, 0, random), CResGenericItemID());

  // One draw for the content selector, then three series of 101 group draws
  // (an empty group table still draws, with bound 0); no base is drawn.
  CGtRandom expected(1234);
  expected.Next(2);
  for (int i = 0; i < 303; ++i) expected.Next(0);
  EXPECT_TRUE(SameState(random, expected));
}

TEST_F(ResMainItemDraw, DrawsACompleteItemFromTheCallersGenerator) {
  WriteAddonItems();
  const CResMain& db = Load();
  for (uint32_t seed : {1u, 2u, 77u, 4096u}) {
    SCOPED_TRACE(seed);
    CGtRandom random(seed);
    const CResGenericItemID item = db.ItemGenericGetRandom(0, 1, 0, random);
    EXPECT_TRUE(item.BaseID == 10 || item.BaseID == 11) << item.BaseID;
    EXPECT_EQ(item.PrefixID, 20u);
    EXPECT_EQ(item.SuffixID, 30u);
    EXPECT_EQ(item.Level, 1u);
    EXPECT_FALSE(SameState(random, CGtRandom(seed)));

    // Peers with the same generator state draw the same item and stay in step.
    CGtRandom peer(seed);
    EXPECT_EQ(db.ItemGenericGetRandom(0, 1, 0, peer), item);
    EXPECT_TRUE(SameState(random, peer));

    CGtRandom other(seed);
    EXPECT_EQ(db.ItemGenericGetRandom(0, 1, 4, other), CResGenericItemID()) << "no base of item kind 4";
  }
}

TEST_F(ResMainItemDraw, AfterTheFirstPassGroupsAreDrawnByWeight) {
  WriteAddonItems();
  // Group 5 has bases but no affixes: its first pass fails in every series.
  GameData mod;
  mod.genericBases = {Base(12, 5)};
  WriteGameData("mod", mod);
  GameData a2;
  a2.genericBases = {Base(11, 6), Base(13, 5)};
  WriteGameData("addon2", a2);

  const CResMain& db = Load();
  CGtRandom random(9);
  const CResGenericItemID item = db.ItemGenericGetRandom(5, 1, 0, random);
  EXPECT_TRUE(item.BaseID == 10 || item.BaseID == 11) << item.BaseID;
  EXPECT_TRUE(item.IsComplete());
}

TEST_F(ResMainItemDraw, RatingWindowAndContentSelector) {
  // A prefix rated 70 is out of the level-1 window (0 to 60), in the level-30 one (25 to 100).
  WriteAddonItems(70.0f);
  const CResMain& db = Load();
  CGtRandom random(5);
  EXPECT_EQ(db.ItemGenericGetRandom(0, 1, 0, random), CResGenericItemID());
  EXPECT_EQ(db.ItemGenericGetRandom(0, 30, 0, random).PrefixID, 20u);
  CResMain::Destroy();

  // Base-game bases are drawn once the selector comes round to the base game;
  // bases that only the mod folder defines never are.
  for (const char* root : {"base", "mod"}) {
    SCOPED_TRACE(root);
    CTestTempFolder tmp;
    CTestWorkingFolder cwd(tmp.Path());
    GameData d;
    d.genericGroups = {{.id = 6, .weight = 10}};
    d.genericBases = {Base(10, 6)};
    d.genericPrefixes = {Prefix(20, 6, 30.0f)};
    d.genericSuffixes = {Suffix(30, 6, 10.0f)};
    tmp.WriteFile(DataFile(root, "GameData.cff"), GameDataFile(d));
    for (uint32_t seed : {1u, 2u, 3u}) {
      CGtRandom r(seed);
      const CResGenericItemID item = CResMain::Instance()->ItemGenericGetRandom(6, 10, 3, r);
      EXPECT_EQ(item.BaseID, std::string(root) == "base" ? 10u : 0u) << seed;
    }
    CResMain::Destroy();
  }
}
