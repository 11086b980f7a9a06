#include <gtest/gtest.h>

#include "res/ResQuest.h"
#include "ResTestUtil.h"

using namespace resbuild;

namespace {

Quest Node(uint32_t id, uint32_t parent, uint32_t group) {
  Quest q;
  q.id = id;
  q.parent = parent;
  q.group = group;
  return q;
}

}  // namespace

TEST(SResQuest, ReadsWhatTheBuilderWrote) {
  Quest q = Node(20, 7, 9);
  q.bookFlag = 1;
  q.rewardExperience = 500;
  q.rewardCoins = 75;
  q.noticeFlags = 1;
  q.name = "find the ring";
  q.tag = "Qst_Ring_\xe4";
  q.itemConditions = {{700, 3}};
  q.rewardItems = {{501, 0, 0}, {0, 12, 5}};
  q.rewardMiscItems = {{701, 2}};
  q.mapMarkers = {{"Map01", "npc_smith"}};
  q.rewardUnits = {{69, 2, 3}, {69, 2, 9}, {5, 1, 1}};
  const std::string bytes = Bytes(q);
  const SResQuest quest = ReadAll<SResQuest>(bytes);
  EXPECT_EQ(quest.GetVersion(), 2);
  EXPECT_EQ(quest.GetID(), 20u);
  EXPECT_EQ(quest.GetParentID(), 7u);
  EXPECT_EQ(quest.GetBookFlag(), 1);
  EXPECT_EQ(quest.GetRewardExperience(), 500u);
  EXPECT_EQ(quest.GetRewardCoins(), 75u);
  EXPECT_EQ(quest.GetNoticeFlags(), 1);
  EXPECT_EQ(quest.GetName(), "find the ring");
  // Upper case through the runtime's mapping: bytes outside it stay.
  EXPECT_EQ(quest.GetTag(), "QST_RING_\xe4");
  ASSERT_EQ(quest.GetItemConditions().size(), 1u);
  EXPECT_EQ(quest.GetItemConditions()[0].Count, 3);
  ASSERT_EQ(quest.GetRewardItems().size(), 2u);
  EXPECT_EQ(quest.GetRewardItems()[1].Level, 12);
  EXPECT_EQ(quest.GetRewardItems()[1].Kind, 5u);
  EXPECT_EQ(quest.GetRewardMiscItems()[0].ItemID, 701u);
  EXPECT_EQ(quest.GetMapMarkers()[0].EntityTag, "npc_smith");
  // The first entry of a unit stays; the map orders by kind, then id.
  const std::map<CResUnitID, uint16_t> units = {{CResUnitID(5, 1), 1}, {CResUnitID(69, 2), 3}};
  EXPECT_EQ(quest.GetRewardUnits(), units);
  EXPECT_EQ(quest.GetText1(), u"");
  SResQuest texts = quest;
  texts.SetTexts(u"a", u"b", u"c");
  EXPECT_EQ(texts.GetText3(), u"c");
  ExpectEveryPrefixFails<SResQuest>(bytes);

  const SResQuest empty = ReadAll<SResQuest>(Bytes(Quest()));
  EXPECT_TRUE(empty.GetRewardUnits().empty());
  EXPECT_TRUE(empty.GetMapMarkers().empty());

  // An unknown version is refused instead of leaving the stream inside the record.
  Quest old = Node(1, 0, 0);
  old.version = 1;
  ExpectReadError<SResQuest>(Bytes(old), "SResQuest::SResQuest: unhandled version (Version: 1)");
}

TEST(SResQuest, GroupOfTheTopLevelAncestor) {
  CTestRecordTables tables;
  tables.Add(Node(7, 0, 3));
  tables.Add(Node(20, 7, 9));
  tables.Add(Node(21, 20, 11));
  // A cycle, a self-parent and a missing parent.
  tables.Add(Node(30, 31, 1));
  tables.Add(Node(31, 32, 2));
  tables.Add(Node(32, 30, 4));
  tables.Add(Node(40, 40, 6));
  tables.Add(Node(50, 99, 8));

  const auto group = [&](uint32_t id) { return tables.quests.at(id).GetGroup(); };
  const auto ancestors = [&](uint32_t id) {
    uint32_t counter = 100;
    tables.quests.at(id).CountAncestors(counter);
    return counter - 100;
  };
  EXPECT_EQ(group(7), 3u);
  EXPECT_EQ(group(20), 3u);
  EXPECT_EQ(group(21), 3u);
  EXPECT_EQ(ancestors(7), 0u);
  EXPECT_EQ(ancestors(20), 1u);
  EXPECT_EQ(ancestors(21), 2u);
  // Cycles end where the walk would come back.
  EXPECT_EQ(group(30), 4u);
  EXPECT_EQ(ancestors(30), 2u);
  EXPECT_EQ(group(40), 6u);
  EXPECT_EQ(ancestors(40), 0u);
  EXPECT_EQ(group(50), 8u);

  // A chain longer than any real quest tree stops after the bound.
  for (uint32_t id = 1000; id < 1200; ++id) tables.Add(Node(id, id + 1, id));
  tables.Add(Node(1200, 0, 5));
  uint32_t counter = 0;
  tables.quests.at(1000).CountAncestors(counter);
  EXPECT_EQ(counter, SResQuest::kMaxAncestors);
  EXPECT_EQ(tables.quests.at(1000).GetGroup(), 1000u + SResQuest::kMaxAncestors);
}
