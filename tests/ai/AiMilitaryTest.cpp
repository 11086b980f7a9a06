/*
 * Checks the military chiefs of the three game modes, from the arithmetic for troop sizes,
 * reserves and pools to the groups that a decision makes. The arithmetic is called directly with
 * tables of values. The rest runs in SMilitaryWorld, where a test sets junctions, enemies or
 * figures, lets the chief decide by Decide or by stepping the game, and then counts groups by
 * their activity.
 */
#include "ai/AiMilitary.h"

#include <gtest/gtest.h>

#include "ai/AiActivityAttack.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiConstruction.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GtRandom.h"
#include "res/ResFactionTables.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

// A clan with the real military chief of the game mode and `fighters`
// figures of Task 2 in its pool.
struct SMilitaryWorld {
  // The factory is set before the clan is added, and the fighters join after Activate, so the
  // chief exists when its pool fills.
  SMilitaryWorld(uint32_t mode, int fighters, uint8_t humans = 1) : game(Options(mode, humans)) {
    team = game.AddTeam("tm_Own");
    game.AddTeam("tm_Foe");
    game.Ai().SetChiefFactory(std::make_unique<CAiChiefFactory>());
    clan = game.AddClan("general", team);
    game.AddBuilding(clan->GetId(), team, GetFactionTypeId09(1), 30.0f, 30.0f);  // a home sector
    clan->Activate();
    for (int n = 0; n < fighters; ++n) game.AddFigure(clan->GetId(), team, 2, 20.0f, 20.0f, aitest::kUnitPlain);
    military = dynamic_cast<CAiMilitary*>(clan->GetMilitary());
  }
  // Static because it is called in the initializer list, before the members have been built.
  static CAiTestGame::SOptions Options(uint32_t mode, uint8_t humans) {
    CAiTestGame::SOptions options;
    options.gameMode = mode;
    options.humans = humans;
    options.files.groups = {{"LongRange", {{"Random", 100}}}};
    return options;
  }
  CAiBlackboard& Board() { return *clan->GetBlackboard(); }
  // The chief's groups whose activity is of the type.
  uint32_t GroupsOf(uint32_t activityType) {
    // Counts by what a group is doing and not by the type it is filed under. References without a
    // group and groups without an activity are passed over.
    uint32_t n = 0;
    for (const auto& [type, ref] : military->GetGroups()) {
      const CAiGroup* g = AiGetGroup(ref);
      n += g && g->GetActivity() && g->GetActivity()->GetType() == activityType;
    }
    return n;
  }

  CAiTestGame game;
  uint8_t team = 0;
  CAiClan* clan = nullptr;
  CAiMilitary* military = nullptr;
};

TEST(AiMilitaryTest, TroopSizeRampsFromStartToMaximum) {
  struct SCase {
    int32_t start, max, minutes;
    uint32_t elapsed, size;
  };
  // The 30 minutes are 18000 steps. After 6000 of them a third of the way from 2 to 5 is done, 2 +
  // 3 / 3 = 3, and from 18000 on the size stays at 5. With 0 minutes the maximum holds even when
  // it is below the start, as in 5 and 2.
  const SCase cases[] = {
      {2, 5, 30, 0, 2}, {2, 5, 30, 6000, 3}, {2, 5, 30, 18000, 5}, {2, 5, 30, 50000, 5},
      // A script's 0 minutes: the maximum at once, never a division's infinity.
      {2, 5, 0, 0, 5}, {2, 5, 0, 100, 5}, {5, 2, 0, 100, 2}, {5, 5, 0, 0, 5},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.max << " " << c.minutes << " " << c.elapsed);
    EXPECT_EQ(CAiMilitary::TroopSize(c.start, c.max, c.minutes, c.elapsed), c.size);
  }
  struct SReserve {
    int32_t offensive;
    uint32_t m, d;
  };
  // At offensive 0 all but one are held back, 20 giving 19 and 7 giving 6, while 50 lowers the 19
  // to 9. The limit of 5 wins over a smaller result, even for 3 figures.
  for (const SReserve& r : {SReserve{100, 40, 5}, SReserve{0, 3, 5}, SReserve{0, 6, 5}, SReserve{0, 7, 6},
                            SReserve{0, 20, 19}, SReserve{50, 20, 9}}) {
    EXPECT_EQ(CAiMilitary::Reserve(r.offensive, r.m, 5), r.d) << r.offensive << " " << r.m;
  }
  EXPECT_EQ(CAiMilitary::Reserve(0, 3, 0), 2u);  // the co-operative chief has no lower limit
}

TEST(AiMilitaryTest, JitterDrawsOnceFromThreeOn) {
  CAiTestGame game;
  CGtRandom& random = game.Main().GetGameSettings().GetRandom();
  // A copy of the generator's state, to be compared with the original after the call.
  const CGtRandom before = random;
  EXPECT_EQ(CAiMilitary::Jitter(2), 2u);
  // Copied once more because drawing changes a generator and before is const. Equal next numbers
  // mean that Jitter left the state alone.
  EXPECT_EQ(random.Next(0xFFFF), CGtRandom(before).Next(0xFFFF));  // no draw for 2
  std::set<uint32_t> seen;
  for (int n = 0; n < 40; ++n) seen.insert(CAiMilitary::Jitter(3));
  EXPECT_EQ(seen, (std::set<uint32_t>{3, 4}));
  // For 10 the result may lie up to 2 to either side.
  for (int n = 0; n < 40; ++n) {
    const uint32_t m = CAiMilitary::Jitter(10);
    EXPECT_GE(m, 8u);
    EXPECT_LE(m, 12u);
  }
}

TEST(AiMilitaryTest, ChiefsFollowTheGameMode) {
  for (const uint32_t mode : {1u, 2u, 3u}) {
    SMilitaryWorld w(mode, 0);
    ASSERT_NE(w.military, nullptr);
    // In mode 1 both casts have to fail, which leaves the plain chief.
    EXPECT_EQ(dynamic_cast<CAiMilitaryCoop*>(w.military) != nullptr, mode == 2);
    EXPECT_EQ(dynamic_cast<CAiMilitaryPvP*>(w.military) != nullptr, mode == 3);
    EXPECT_NE(dynamic_cast<CAiConstruction*>(w.clan->GetConstruction()), nullptr);
  }
}

TEST(AiMilitaryTest, AShortLossDefenceEndsTheDecision) {
  SMilitaryWorld w(1, 6);
  // Junction 1 calls for a defence group. Junction 3 is cleared as a marker, since the demand
  // update later in the decision sets it to 1.
  w.Board().SetJunction(1, 1);
  w.Board().SetJunction(3, 0);
  w.military->Decide();
  EXPECT_TRUE(w.military->GetGroups().empty());
  EXPECT_EQ(w.Board().GetJunction(3), 0);  // the demand update did not run
  // With enough figures the defence group is made and the step goes on.
  for (int n = 0; n < 10; ++n) w.game.AddFigure(w.clan->GetId(), w.team, 2, 20.0f, 20.0f, aitest::kUnitPlain);
  w.military->Decide();
  EXPECT_EQ(w.GroupsOf(kAiActivityAttackAllIntruder), 1u);
  EXPECT_EQ(w.military->GetCounters().at(CAiMilitary::kIntruderGroups), 1u);
  EXPECT_EQ(w.Board().GetJunction(3), 1);
}

TEST(AiMilitaryTest, NeverMoreThanFourScoutGroups) {
  SMilitaryWorld w(1, 30);
  for (int think = 0; think < 12; ++think) {
    w.game.Run(10);
    // Checked after each decision, so going over the limit for a short time would show. The
    // counter must also match the groups that really exist.
    EXPECT_LE(w.military->GetCounters().at(CAiMilitary::kScouts), 4u);
    EXPECT_EQ(w.GroupsOf(kAiActivityScout), w.military->GetCounters().at(CAiMilitary::kScouts));
  }
  // Reaching four proves that the limit was put to the test and not merely never approached.
  EXPECT_EQ(w.military->GetCounters().at(CAiMilitary::kScouts), 4u);
}

TEST(AiMilitaryTest, MainAttacksGoForListedEnemiesElseForAll) {
  SMilitaryWorld w(1, 0);
  EXPECT_EQ(w.military->ChooseAttackActivity(1)->GetType(), kAiActivityAttackAll);
  CTestFigure* foe = w.game.AddFigure(0, 2, 4, 60.0f, 60.0f);
  // The entry for the missing figure comes first, so the chief has to step over it to find the
  // second one.
  w.clan->GetPersonality()->AddEnemy(kGdCategoryFigure, 0, 999);  // gone
  w.clan->GetPersonality()->AddEnemy(kGdCategoryFigure, 0, foe->GetId());
  std::unique_ptr<CAiActivityAttackBase> a = w.military->ChooseAttackActivity(1);
  EXPECT_EQ(a->GetType(), kAiActivityAttackUnit);
  EXPECT_EQ(a->GetEnemy(), foe->GetRef());
  EXPECT_EQ(w.clan->GetPersonality()->GetEnemies()[0].Value, 1u);  // skipped from now on
  // A whole team: its first player, clan, figure or building.
  w.clan->GetPersonality()->ClearEnemies();
  // The id holds the team number here. The figure made above belongs to team 2, so there is a
  // member to attack.
  SGdEntityRef team;
  team.id = 2;
  w.clan->GetPersonality()->GetEnemies().push_back({team, 3});
  a = w.military->ChooseAttackActivity(0);
  EXPECT_EQ(a->GetType(), kAiActivityAttackUnit);
  EXPECT_EQ(a->GetGoHome(), 1u);
}

TEST(AiMilitaryTest, VersusChiefsAttackUnprovoked) {
  for (const uint32_t mode : {1u, 3u}) {
    SMilitaryWorld w(mode, 30);
    // Junction 0 is down, so nothing has provoked the clan, and an attack can only come from the
    // chief of mode 3.
    ASSERT_EQ(w.Board().GetJunction(0), 0);
    w.military->Decide();
    EXPECT_EQ(w.GroupsOf(kAiActivityAttackAll), mode == 3 ? 1u : 0u) << mode;
  }
}

// 10000 steps with two players: 0.2 + 0.8 x 0.5 of the pool, which the
// single-precision product puts just below 60.
TEST(AiMilitaryTest, CooperativePoolsGrowOver20000Steps) {
  struct SCase {
    uint32_t humans, elapsed, pool;
  };
  // At step 0 two players start with 20 of 100, three with 10 and four with 20 again. A single
  // player has the whole pool from the start, and at step 20000 three players have it too.
  for (const SCase& c : {SCase{3, 0, 10}, SCase{2, 0, 20}, SCase{2, 10000, 59}, SCase{4, 0, 20}, SCase{1, 0, 100},
                         SCase{3, 20000, 100}}) {
    EXPECT_EQ(CAiMilitaryCoop::EffectivePool(100, c.humans, c.elapsed), c.pool) << c.humans << " " << c.elapsed;
  }
}

TEST(AiMilitaryTest, VersusDefenceGroupsChooseTheirIntruders) {
  // The two sizes lie on either side of the choice: a troop of 4 gets intruder type 0 and a troop
  // of 8 gets type 1.
  for (const uint32_t troop : {4u, 8u}) {
    SMilitaryWorld w(3, 10);
    w.military->BuildDefendGroup(*w.clan, troop, 5);
    // Checked with ASSERT because the next line takes the first group without looking.
    ASSERT_EQ(w.military->GetGroups().size(), 1u);
    const CAiGroup* g = AiGetGroup(w.military->GetGroups().begin()->second);
    const auto* a = dynamic_cast<const CAiActivityAttackAllIntruder*>(g->GetActivity());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetIntruderType(), troop == 4 ? 0u : 1u);
    // The pool of 10 covers both sizes, so the group must have exactly the number asked for.
    EXPECT_EQ(g->GetFigures().size(), troop);
  }
}

}  // namespace
