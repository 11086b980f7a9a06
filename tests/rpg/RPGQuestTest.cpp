/*
 * Follows a quest from its first mention, through kill counting, to the payment of its rewards and
 * its storage. The first tests drive the quest table directly and look at its entries, its
 * generator and its bytes. The later ones go through the whole record, where a state change also
 * pays coins, experience and items, and a recording listener shows the order of the notices. Quest
 * states 1 and 2 act as active and completed.
 */
#include <gtest/gtest.h>

#include "RPGTestFixture.h"
#include "rpg/RPGData.h"
#include "rpg/RPGQuest.h"
#include "support/RPGRecordWriter.h"

using namespace rpgtest;
using namespace rpgdata;

namespace {
// The key of a kill counter is id and kind together, so the same id with another kind is another
// unit.
const CResUnitID kCountedUnit(kClanUnit, CResUnitID::kKindRTS);
}  // namespace

class RPGQuestTest : public RPGGameDataTest {};

TEST_F(RPGQuestTest, AQuestIsBuiltWhenFirstMentioned) {
  CRPGQuest quests(99);
  // The refused call leaves no entry behind, and asking for the state of an absent quest gives 0.
  EXPECT_FALSE(quests.SetState(4711, 1, 1));  // unknown to the game data
  EXPECT_TRUE(quests.GetEntries().empty());
  EXPECT_EQ(quests.GetState(kQuestWithRewards), 0u);

  EXPECT_TRUE(quests.SetState(kQuestWithRewards, 1, 1));
  const SRPGQuestEntry& entry = quests.GetEntries().at(kQuestWithRewards);
  EXPECT_EQ(entry.State, 1u);
  ASSERT_EQ(entry.RewardItems.size(), 2u);
  EXPECT_EQ(entry.RewardItems[0], Equipment(kRing));
  EXPECT_EQ(entry.RewardItems[1].ItemType, CResItemSlot::kGeneric);
  EXPECT_TRUE(entry.RewardItems[1].GenericItem.IsComplete());
  EXPECT_EQ(entry.RewardItems[1].GenericItem.Level, 5u);
  // The target comes first and the count second: three kills wanted, none made.
  EXPECT_EQ(entry.KillCounters, (std::map<CResUnitID, SRPGKillCounter>{{kCountedUnit, {3, 0}}}));

  // The same seed and order of first mentions give the same rewards.
  CRPGQuest other(99);
  // State 2 instead of 1 shows that the rewards do not depend on the state the quest is first
  // given.
  other.SetState(kQuestWithRewards, 2, 1);
  EXPECT_EQ(other.GetEntries().at(kQuestWithRewards).RewardItems, entry.RewardItems);
  // Equal generators mean that both tables drew the same amount of random numbers, so later quests
  // would match as well.
  EXPECT_EQ(CrcOf(other.GetRandom()), CrcOf(quests.GetRandom()));

  // A known quest only changes its state.
  quests.Reseed(1);
  quests.SetState(kQuestWithRewards, 3, 2);
  EXPECT_EQ(quests.GetState(kQuestWithRewards), 3u);
  EXPECT_EQ(quests.GetEntries().at(kQuestWithRewards).RewardItems, entry.RewardItems);
  // The generic item is returned along with the ring.
  EXPECT_EQ(quests.GetRewardEquipment(kQuestWithRewards).size(), 2u);
}

TEST_F(RPGQuestTest, StorageChecksumDumpAndVersions) {
  rpgbuild::Quests written;
  // Quest 7 has one item and one counter, quest 9 has neither. The counter reads as id 77, kind 2,
  // target 3, count 1.
  written.entries = {{7, 1, {{2, 0, {1, 2, 3, 5}, 1}}, {{77, 2, 3, 1}}}, {9, 2, {}, {}}};
  written.random = {1, 2, 3};
  const std::string bytes = rpgbuild::Bytes(written);
  const CRPGQuest quests = LoadFrom<CRPGQuest>(bytes);
  EXPECT_EQ(SaveBytes(quests), bytes);
  EXPECT_EQ(quests.GetRandom().GetWord3(), 3u);
  EXPECT_EQ(quests.GetEntries().at(7).KillCounters.at(kCountedUnit), (SRPGKillCounter{3, 1}));

  // The checksum: u32 counts of entries only, the state widened, no item or counter counts.
  CBaseChecksum32 expected;
  // The order and width of each write matter, since the checksum runs over bytes. Quest 7 gives
  // its id, its state, the item and then the counter; quest 9 gives only id and state, and the
  // three generator words close the sum.
  StreamWrite<uint32_t>(expected, 2);
  StreamWrite<uint32_t>(expected, 7);
  StreamWrite<uint32_t>(expected, 1);
  StreamWrite<uint8_t>(expected, 2);
  for (uint32_t v : {0u, 1u, 2u, 3u}) StreamWrite<uint32_t>(expected, v);
  StreamWrite<uint16_t>(expected, 5);
  StreamWrite<uint16_t>(expected, 1);
  for (uint32_t v : {77u, 2u}) StreamWrite<uint32_t>(expected, v);
  StreamWrite<uint16_t>(expected, 3);
  StreamWrite<uint16_t>(expected, 1);
  StreamWrite<uint32_t>(expected, 9);
  StreamWrite<uint32_t>(expected, 2);
  for (uint16_t w : {1, 2, 3}) StreamWrite<uint16_t>(expected, w);
  EXPECT_EQ(CrcOf(quests), expected.GetValue());

  const std::vector<std::string> dump = Lines(DumpOf(quests));
  EXPECT_EQ(dump[0], "# CRPGQuest #");
  EXPECT_EQ(dump[1], "Crc: " + std::to_string(expected.GetValue()));
  EXPECT_EQ(dump[2], "# CGtRandom #");
  EXPECT_EQ(dump.back(), "# \\CRPGQuest #");

  // Version 1 has no generator words: the construction seed stays. A quest
  // already in the table keeps its entry.
  written.version = 1;
  CRPGQuest seeded(5);
  seeded.SetState(9, 1, 1);  // not in the game data: nothing
  EXPECT_EQ(seeded.GetState(9), 0u);
  auto in = InputOf(rpgbuild::Bytes(written));
  seeded.Load(*in);
  // Reaching the end shows that loading version 1 does not look for generator words.
  EXPECT_TRUE(in->IsEof());
  // The refused SetState above drew nothing either, or the generator would have moved on from its
  // seed.
  EXPECT_EQ(CrcOf(seeded.GetRandom()), CrcOf(CGtRandom(5)));
  // Loading does not check ids against the game data: quest 9, refused by SetState, is taken from
  // the record.
  EXPECT_EQ(seeded.GetState(9), 2u);

  written.version = 3;
  EXPECT_THROW(LoadFrom<CRPGQuest>(rpgbuild::Bytes(written)), std::runtime_error);
}

TEST_F(RPGQuestTest, CompletingPaysOnceUntilTheQuestIsReopened) {
  CRPGData data;
  CRecordingListener listener;
  data.AddListener(&listener, "test");
  // The quest goes from unmentioned straight to completed, so its entry is built and paid out in
  // one call.
  data.SetQuestState(kQuestWithRewards, 2, 1);
  EXPECT_EQ(data.GetCoins(), 30u);
  EXPECT_EQ(data.GetAvatar().GetXP(), 150u);
  const CRPGInventoryBase& items = data.GetInventory().GetItems();
  EXPECT_EQ(items.GetSlot(0), Misc(kPotion, 2));
  EXPECT_EQ(items.GetSlot(1), Equipment(kRing));
  EXPECT_EQ(items.GetSlot(2).ItemType, CResItemSlot::kGeneric);
  // A new record's avatar is at level 0: the experience lifts it to 1 and 2.
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Quest 20 0 2", "Slot 2 0", "Slot 2 1", "Slot 2 2",
                                                         "Experience 150", "AvatarLevelUp 1", "AvatarLevelUp 2"}));

  // Setting state 2 again still sends a notice, from 2 to 2, but pays nothing.
  data.SetQuestState(kQuestWithRewards, 2, 1);
  EXPECT_EQ(data.GetCoins(), 30u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Quest 20 2 2"}));
  // Leaving state 2 makes the quest payable again: 30 + 30 = 60 coins, and the two new potions
  // join the stack in slot 0 to make 4.
  data.SetQuestState(kQuestWithRewards, 1, 1);
  data.SetQuestState(kQuestWithRewards, 2, 1);
  EXPECT_EQ(data.GetCoins(), 60u);
  EXPECT_EQ(items.GetSlot(0), Misc(kPotion, 4));

  data.SetQuestState(4711, 2, 1);
  EXPECT_EQ(data.GetQuests().GetState(4711), 0u);
  // Drops the notices gathered so far, so that the check below sees only the second attempt on the
  // unknown quest.
  listener.Take();
  data.SetQuestState(4711, 2, 1);
  EXPECT_TRUE(listener.Take().empty());
}

TEST_F(RPGQuestTest, KillsCountInActiveQuestsUpToTheTarget) {
  CRPGData data;
  data.SetQuestState(kQuestWithRewards, 1, 1);
  // The listener joins after the quest has started, which keeps the quest notice out of the log.
  CRecordingListener listener;
  data.AddListener(&listener, "test");
  // Four kills against a target of 3 give three notices; the fourth neither counts nor reports.
  for (int i = 0; i < 4; ++i) data.IncrementKillCount(kCountedUnit);
  data.IncrementKillCount(CResUnitID(kClanUnit, CResUnitID::kKindNPC));
  // Each notice names the unit counted (kind 2, id 77).
  EXPECT_EQ(listener.Take(),
            (std::vector<std::string>{"KillCount 20 2:77 1/3", "KillCount 20 2:77 2/3", "KillCount 20 2:77 3/3"}));

  // In a completed quest the counters exist but stay at 0.
  CRPGData done;
  done.SetQuestState(kQuestWithRewards, 2, 1);
  done.IncrementKillCount(kCountedUnit);
  EXPECT_EQ(done.GetQuests().GetEntries().at(kQuestWithRewards).KillCounters.at(kCountedUnit).Count, 0u);
}
