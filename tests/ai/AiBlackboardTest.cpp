/*
 * Checks the clan blackboard: its start values, the timed lock on goods, its stored form and its
 * count of deposits. Boards are made straight from a clan reference and a faction, except for the
 * deposit count, which uses a real clan because it depends on buildings in the world. The goods
 * lock and the deposit rules also need a running game, since the board is asked without being
 * given the step or the game mode. Stored boards are compared through their dump text.
 */
#include "ai/AiBlackboard.h"

#include <gtest/gtest.h>

#include "ai/AiClan.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "res/ResFactionTables.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestTextOutput.h"

namespace {

// Fills a reference by hand; no clan is registered under the id, which is enough for the boards
// made from it here.
SGdEntityRef ClanRef(uint32_t id) {
  SGdEntityRef ref;
  ref.Set(kGdCategoryAiClan, 0, id);
  return ref;
}

TEST(AiBlackboardTest, NewBoardsHoldTheirDefaults) {
  CAiBlackboard board(ClanRef(3), 1);
  // Stops at 10 because reading inserts: going on to 11 would spoil the count of key 11 below.
  for (uint32_t key = 0; key <= 10; ++key) EXPECT_EQ(board.GetJunction(key), key == 3 ? 1 : 0) << key;
  EXPECT_EQ(board.GetRanksGood(), (std::map<uint32_t, int32_t>{{1, 4}, {2, 1}, {3, 5}}));
  EXPECT_EQ(board.GetRelativeNumberGroups(), (AiGoods{{1, 8}, {4, 10}, {5, 1}}));
  // Reading a missing junction inserts it, and the dump shows it.
  EXPECT_EQ(board.GetJunctions().count(11), 0u);
  EXPECT_EQ(board.GetJunction(11), 0);
  CTestTextOutput text;
  board.DumpDesync(text);
  EXPECT_NE(text.Text().find("m_mJunctions: 11 Value: 0\n"), std::string::npos);
  // With 0 as its last position, rfind can match only at the very start, so this pins the first
  // lines of the dump.
  EXPECT_EQ(text.Text().rfind("# CAiBlackboard #\nCrc: ", 0), 0u);
  for (const uint32_t faction : {5u, 6u}) {
    CAiBlackboard beasts(ClanRef(3), faction);
    EXPECT_EQ(beasts.GetRanksGood().size(), 2u);
    EXPECT_EQ(beasts.GetRelativeNumberGroups().count(5), 0u);
  }
}

TEST(AiBlackboardTest, AGoodMarkedUnavailableComesBackAfter600Steps) {
  CAiTestGame game;
  CAiBlackboard board(ClanRef(3), 1);
  // Sets the locks after five steps, so a lock counted from the start of the game would already be
  // over at the check 599 steps later.
  game.Run(5);
  const uint32_t s = game.GetStep();
  board.SetGoodUnavailable(4, 2, s);
  board.SetGoodUnavailable(5, 1, s);
  board.SetGoodUnavailable(1, 7, s);
  EXPECT_TRUE(board.IsGoodAvailable(1));  // another state counts as available
  game.Run(599);
  EXPECT_FALSE(board.IsGoodAvailable(4));
  game.Run(1);
  EXPECT_TRUE(board.IsGoodAvailable(4));
  EXPECT_FALSE(board.IsGoodAvailable(5));  // for good
  // Good 9 was never marked, and a good without an entry counts as available.
  EXPECT_TRUE(board.IsGoodAvailable(9));
}

TEST(AiBlackboardTest, StoredBlocksOfEveryVersionAndNoOther) {
  CAiBlackboard board(ClanRef(3), 1);
  board.SetStarttime(17);
  board.SetTryToBuild(2);
  board.AddAttackThere({10.0f, 20.0f});
  // The same place a second time; the board keeps it once, as the size of 1 after loading shows.
  board.AddAttackThere({10.0f, 20.0f});
  board.SetJunction(0, 1);
  // Junction 3 starts at 1, so a stored 0 shows that loading replaces the defaults instead of
  // keeping them.
  board.SetJunction(3, 0);
  board.AddGoodsUsedUnits({{1, 30}});
  board.AddGoodsUsedBuilding({{4, 5}});
  board.GetOrderedBuildings()[115] = 0xFFFFFFFF;
  board.SetGoodUnavailable(5, 2, 40);
  board.GetResourceBuildings()[9] = {{1, 2}, {7}};
  CBaseMemoryStreamOutput out;
  board.Save(out);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  CAiBlackboard loaded(in, ClanRef(3), 1);
  // Loading must use up exactly what Save wrote, or whatever follows the board in a savegame would
  // be read from the wrong place.
  EXPECT_TRUE(in.IsEof());
  CTestTextOutput a, b;
  board.DumpDesync(a);
  loaded.DumpDesync(b);
  EXPECT_EQ(a.Text(), b.Text());
  EXPECT_EQ(loaded.GetAttackThere().size(), 1u);
  EXPECT_EQ(loaded.GetJunction(3), 0);
  EXPECT_EQ(loaded.GetResourceBuildings().at(9).deposits, std::vector<uint32_t>{7});

  // Version 3: no places to attack, four skipped values and a skipped map.
  CBaseMemoryStreamOutput v3;
  StreamWrite<uint8_t>(v3, 3);
  StreamWrite<uint32_t>(v3, 5);
  StreamWrite<uint32_t>(v3, 1);
  StreamWrite<uint32_t>(v3, 1);  // one junction
  // Key 2 with value 1, after the version, the start time of 5, one more value and the junction
  // count.
  StreamWrite<uint32_t>(v3, 2);
  StreamWrite<int32_t>(v3, 1);
  for (int k = 0; k < 4; ++k) StreamWrite<uint32_t>(v3, 0);  // four empty maps
  // The loader has to step over these 16 bytes and then over a map with one entry, or the end
  // check below fails.
  for (int k = 0; k < 4; ++k) StreamWrite<uint32_t>(v3, 99);
  StreamWrite<uint32_t>(v3, 1);
  StreamWrite<uint32_t>(v3, 8);
  StreamWrite<uint32_t>(v3, 9);
  CBaseMemoryStreamInput in3(v3.GetData(), v3.GetSize(), false);
  CAiBlackboard old(in3, ClanRef(3), 1);
  EXPECT_TRUE(in3.IsEof());
  EXPECT_EQ(old.GetStarttime(), 5u);
  EXPECT_EQ(old.GetJunction(2), 1);
  EXPECT_TRUE(old.GetAttackThere().empty());
  EXPECT_TRUE(old.GetResourceBuildings().empty());

  for (const uint8_t version : {1, 6}) {
    CBaseMemoryStreamOutput bad;
    StreamWrite<uint8_t>(bad, version);
    CBaseMemoryStreamInput badIn(bad.GetData(), bad.GetSize(), false);
    // The version is cast to int because a uint8_t would be printed as a character.
    EXPECT_THROW(CAiBlackboard(badIn, ClanRef(3), 1), std::runtime_error) << int(version);
  }
}

TEST(AiBlackboardTest, CountsRankedDepositsNearTheClansBuildings) {
  CAiTestGame game;
  const uint8_t team = game.AddTeam("tm_Clan");
  CAiClan* clan = game.AddClan("counter", team, 1);
  game.AddBuilding(clan->GetId(), team, GetFactionTypeId09(1), 40.0f, 40.0f);
  game.AddBuilding(clan->GetId(), team, GetFactionTypeIdByKind(4, 1), 80.0f, 40.0f);
  game.Seam()->deposits = {
      {.id = 1, .x = 60.0f, .z = 40.0f, .good = 1, .amount = 100, .amountFree = 100},   // near the headquarters
      {.id = 2, .x = 85.0f, .z = 40.0f, .good = 4, .amount = 50, .amountFree = 50},     // near both
      {.id = 3, .x = 95.0f, .z = 40.0f, .good = 4, .amount = 70, .amountFree = 70},     // near the gatherer
      {.id = 4, .x = 90.0f, .z = 50.0f, .good = 1, .amount = 30, .amountFree = 30},     // wrong good there
      {.id = 5, .x = 40.0f, .z = 10.0f, .good = 9, .amount = 30, .amountFree = 30},     // not ranked
  };
  CAiBlackboard& board = *clan->GetBlackboard();
  board.CountDeposits();
  // Deposit 2 lies near both buildings but counts once, so good 4 has 2 deposits with 50 + 70 =
  // 120. Deposit 4 holds good 1 but is about 51 m from the headquarters, and the gatherer beside
  // it takes good 4.
  EXPECT_EQ(board.GetDepositCount(), (AiGoods{{1, 1}, {4, 2}}));
  EXPECT_EQ(board.GetDepositAmount(), (AiGoods{{1, 100}, {4, 120}}));
}

TEST(AiBlackboardTest, NoBuildAreasBarDepositsOnlyInSinglePlayer) {
  for (const uint32_t mode : {1u, 2u, 3u}) {
    CAiTestGame::SOptions options;
    options.gameMode = mode;
    CAiTestGame game(options);
    game.Seam()->noBuild = {{10.0f, 10.0f, 5.0f}};
    CAiBlackboard board(ClanRef(3), 1);
    const SAiDeposit inside{.id = 1, .x = 11.0f, .z = 10.0f, .good = 1, .amount = 20, .amountFree = 20};
    const SAiDeposit busy{.id = 2, .x = 50.0f, .z = 50.0f, .good = 1, .amount = 20, .amountFree = 9};
    EXPECT_EQ(board.IsDepositUsable(&inside), mode != 1) << mode;
    // It lies far from the barred area, so the 9 of 20 left free rule it out in each of the three
    // modes.
    EXPECT_FALSE(board.IsDepositUsable(&busy));
    EXPECT_FALSE(board.IsDepositUsable(nullptr));
  }
}

}  // namespace
