// Battles of every spell family run alike twice: the per-step checksums of
// 2,000 steps agree, for the area, breath, lasting and resource spells and
// for the shields, take-overs, pets and summons.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/GdTestGame.h"
#include "support/GdTestSpellBattle.h"
#include "content/TempFolder.h"

namespace {

// Summons stop while 100 figures live, about the size the area spells' battle
// keeps by itself: figures still come and go all through the run.
constexpr uint32_t kSpellBattleFigureCap = 100;

// Two runs of 2,000 steps; the most spells alive at once in the first.
size_t SpellBattleRunsAgree(const std::vector<SGdTestSpellUse>& mix) {
  std::vector<uint32_t> runs[2];
  size_t mostSpells = 0;
  for (auto& sums : runs) {
    CTestGame::SOptions options;
    options.seed = 13;
    options.actors = 24;
    CTestGame game(options);
    CTestSpellBattle battle(game, mix, kSpellBattleFigureCap);
    for (int i = 0; i < 2000; ++i) {
      sums.push_back(battle.Step());
      const auto* spells = GetGdIdAdministration()->FindCategory(kGdCategorySpell);
      if (spells && spells->size() > mostSpells) mostSpells = spells->size();
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  return mostSpells;
}

TEST(GdSpellBattleTest, AreaBreathLastingAndResourceSpellsRunAlikeTwice) {
  CTestTempFolder temp{true};
  EXPECT_GT(SpellBattleRunsAgree(gdtest::SpellMixArea()), 10u);
}

TEST(GdSpellBattleTest, ShieldTakeOverPetAndSummonSpellsRunAlikeTwice) {
  CTestTempFolder temp{true};
  EXPECT_GT(SpellBattleRunsAgree(gdtest::SpellMixSummon()), 10u);
}

}  // namespace
