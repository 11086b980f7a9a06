// The ranged battle is deterministic: two runs agree step by step, and a
// savegame taken with arrows in flight and damage ticking loads twice into
// the same state and saves the same records.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/GdTestGame.h"
#include "support/GdTestRangedBattle.h"
#include "content/TempFolder.h"

namespace {

CTestGame::SOptions RangedBattleOptions() {
  CTestGame::SOptions options;
  options.seed = 11;
  options.actors = 24;
  return options;
}

size_t RangedBattleCount(CTestGame& game, uint32_t category) {
  game.GetStep();  // makes the game current
  const auto* all = GetGdIdAdministration()->FindCategory(category);
  return all ? all->size() : 0;
}

TEST(GdRangedBattleTest, TwoRunsAgreeStepByStep) {
  CTestTempFolder temp{true};
  std::vector<uint32_t> runs[2];
  size_t mostProjectiles = 0;
  for (auto& sums : runs) {
    CTestGame game(RangedBattleOptions());
    CTestRangedBattle battle(game);
    for (int i = 0; i < 2000; ++i) {
      sums.push_back(battle.Step());
      mostProjectiles = std::max(mostProjectiles, RangedBattleCount(game, kGdCategoryProjectile));
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_GT(mostProjectiles, 3u);
}

TEST(GdRangedBattleTest, ASavegameInTheMiddleLoadsTwiceAlike) {
  CTestTempFolder temp{true};
  CTestGame game(RangedBattleOptions());
  CTestRangedBattle battle(game);
  // Until arrows fly and spells tick.
  for (int i = 0; i < 400; ++i) {
    battle.Step();
    if (i > 100 && RangedBattleCount(game, kGdCategoryProjectile) >= 2 &&
        RangedBattleCount(game, kGdCategorySpell) >= 2) {
      break;
    }
  }
  ASSERT_GE(RangedBattleCount(game, kGdCategoryProjectile), 2u);
  ASSERT_GE(RangedBattleCount(game, kGdCategorySpell), 2u);
  const std::string path = temp / "battle.sav";
  game.Save(path, 2);
  CTestGame first(path, 2, 3);
  CTestGame second(path, 2, 3);
  EXPECT_EQ(first.Dump(false), second.Dump(false));
  EXPECT_EQ(first.Dump(false), game.Dump(false));
  const std::string again = temp / "again.sav";
  first.Save(again, 2);
  // The same records, but for the reseeded generator in chunk 900.
  const auto original = GdTestReadChunks(path);
  const auto resaved = GdTestReadChunks(again);
  ASSERT_EQ(original.size(), resaved.size());
  for (const auto& [id, chunk] : original) {
    if (id == 900) continue;
    EXPECT_TRUE(resaved.at(id) == chunk) << "chunk " << id;
  }
  // And they go on alike.
  CTestRangedBattle a(first);
  CTestRangedBattle b(second);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(a.Step(), b.Step());
}

}  // namespace
