/*
 * Runs whole clans in a test game and checks how they think, react to the world and come through a
 * savegame. An activated clan thinks every ten steps, and a counter that moves with each think
 * spreads its work over a cycle. Births, deaths, damage and combat events reach the clan as a
 * listener; they raise junctions on its blackboard and change its friend and enemy influence maps,
 * from which path weights are read. The order of calls matters in many tests, because a raised
 * junction stays raised and a clan has maps and chiefs only once it is active.
 */
#include "ai/AiClan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AiBlackboard.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "ai/AiWorldSeamGame.h"
#include "ai/GdAspectClanMember.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResFactionTables.h"
#include "base/BaseChecksum32.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/GdTestGame.h"
#include "content/TempFolder.h"
#include "support/TestFreshChecksum.h"
#include "support/TestTextOutput.h"

namespace {

// Gives null for a missing chief or one of another class. Callers that use the result unchecked
// rely on the test game creating test chiefs.
CAiTestChief* TestChief(CAiChiefBase* chief) { return dynamic_cast<CAiTestChief*>(chief); }

// A clockwork clan (AIType 1): it thinks without any building.
CAiClan* AddThinker(CAiTestGame& game, const std::string& name, uint8_t team) {
  // The value is filed under the clan's name before the clan is created, so that its personality
  // starts with it.
  game.Ai().SetValue(name, CAiPersonality::kAIType, 1);
  return game.AddClan(name, team);
}

TEST(AiClanTest, TheFirstThinkComesAfterTheIdModTenSteps) {
  CAiTestGame game;
  const uint8_t team = game.AddTeam("tm_Clans");
  std::map<uint32_t, CAiClan*> byId;
  // The game hands out the ids, so clans are added until the four wanted ones have turned up; the
  // limit of 110 ends the loop if they do not.
  for (int n = 0; n < 110 && byId.size() < 4; ++n) {
    CAiClan* clan = AddThinker(game, "c" + std::to_string(n), team);
    if (clan->GetId() == 7 || clan->GetId() == 10 || clan->GetId() == 20 || clan->GetId() == 100) {
      byId[clan->GetId()] = clan;
    }
  }
  ASSERT_EQ(byId.size(), 4u);
  for (auto& [id, clan] : byId) clan->Activate();
  // The wait is the id modulo 10, with 10 in place of 0: clan 7 thinks at step 7, while clans 10,
  // 20 and 100 wait for step 10 instead of thinking at once.
  game.Run(6);
  for (auto& [id, clan] : byId) EXPECT_EQ(clan->GetSpreadcounter(), 0u) << id;
  game.Run(1);
  EXPECT_EQ(byId[7]->GetSpreadcounter(), 1u);
  game.Run(2);
  for (const uint32_t id : {10u, 20u, 100u}) EXPECT_EQ(byId[id]->GetSpreadcounter(), 0u) << id;
  game.Run(1);
  for (const uint32_t id : {10u, 20u, 100u}) EXPECT_EQ(byId[id]->GetSpreadcounter(), 1u) << id;
  EXPECT_EQ(byId[7]->GetActivationState(), CAiClan::kActive);
}

TEST(AiClanTest, TheSpreadCycleRunsOnceFromZeroThenOneToTen) {
  CAiTestGame game;
  CAiClan* clan = AddThinker(game, "cycler", game.AddTeam("tm_A"));
  clan->Activate();
  std::vector<uint32_t> seen;
  for (int think = 0; think < 12; ++think) {
    // Ten steps hold exactly one think, whatever the clan's id is.
    game.Run(10);
    seen.push_back(clan->GetSpreadcounter());
  }
  // The counter is read after each think. Zero belongs to the first think alone; after 10 the
  // cycle goes back to 1.
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
  // The clockwork clan has a military chief only, which decides every think.
  EXPECT_EQ(clan->GetConstruction(), nullptr);
  ASSERT_NE(TestChief(clan->GetMilitary()), nullptr);
  EXPECT_EQ(clan->GetMilitary()->GetCategory(), CAiChiefBase::kCategoryClockwork);
  EXPECT_EQ(TestChief(clan->GetMilitary())->decisions, 12u);
}

TEST(AiClanTest, AResourceKindIsRecomputedOnlyAfterMoreThan300Steps) {
  // The map is made at step 5; the clan's think at counter 6 (kind 1) comes
  // 260 steps after its first, so activation sets it 300 or 301 steps after.
  for (const uint32_t gap : {300u, 301u}) {
    SCOPED_TRACE(gap);
    CAiTestGame game;
    CAiClan* clan = AddThinker(game, "miner", game.AddTeam("tm_A"));
    // Steps from activation to the first think, 1 to 10 depending on the id the clan was given.
    const uint32_t d = clan->GetId() % 10 == 0 ? 10 : clan->GetId() % 10;
    game.Run(5);
    const uint32_t made = game.GetStep();
    EXPECT_EQ(game.Ai().GetResourceMap().GetLastRecompute(1), made);
    // For a gap of 300 and d = 3 this waits 300 - 260 - 3 = 37 steps; the 263 steps after
    // activation then bring the deciding think exactly 300 steps after the map was made.
    game.Run(gap - 260 - d);
    clan->Activate();
    game.Run(d + 260);
    EXPECT_EQ(game.GetStep(), made + gap);
    // An age of exactly 300 steps is not enough; 301 is.
    EXPECT_EQ(game.Ai().GetResourceMap().GetLastRecompute(1), gap == 301 ? made + gap : made);
    game.Run(100);
    // The counter is back at the same kind after 100 steps. The map left alone at 300 is then 400
    // steps old and gets recomputed, while the one renewed at 301 is only 100 steps old and stays.
    EXPECT_EQ(game.Ai().GetResourceMap().GetLastRecompute(1), gap == 301 ? made + gap : made + gap + 100);
  }
}

TEST(AiClanTest, CooperativeLimitsAndTheLevelsOfAClan) {
  CAiTestGame::SOptions options;
  options.gameMode = 2;
  options.humans = 3;
  CAiTestGame game(options);
  const uint8_t team = game.AddTeam("tm_A");
  CAiClan* standard = game.AddClan("standard", team);
  game.Ai().SetValue("other", CAiPersonality::kAIType, 2);
  CAiClan* other = game.AddClan("other", team);
  for (CAiClan* clan : {standard, other}) clan->AddWarriorLimit(40);
  // The standard clan's limit is multiplied by the three human players, 40 * 3 = 120; the clan of
  // AIType 2 keeps its plain 40.
  EXPECT_EQ(standard->GetWarriorLimitEffective(), 120);
  EXPECT_EQ(other->GetWarriorLimitEffective(), 40);
  struct SLevel {
    uint32_t level;
    uint16_t avatar;
  };
  // The pairs fit level * 3 / 2 + 1 in whole numbers, held at 30: level 5 gives 7 + 1 = 8, level 6
  // gives 9 + 1 = 10, and level 20 would give 31.
  for (const SLevel& c : {SLevel{5, 8}, SLevel{20, 30}, SLevel{3, 5}, SLevel{6, 10}}) {
    standard->GetPersonality()->SetParameter(CAiPersonality::kLevel, c.level);
    EXPECT_EQ(standard->GetAvatarLevel(), c.avatar) << c.level;
    // The AI level stays the raw parameter, without the conversion made for avatars.
    EXPECT_EQ(standard->GetAiLevel(), c.level);
  }
}

TEST(AiClanTest, WithTheSwitchOffClansRescheduleAndDoNothing) {
  CAiTestGame game;
  CAiClan* clan = AddThinker(game, "sleeper", game.AddTeam("tm_A"));
  game.Ai().SetState(CGdComputerPlayers::kStateOff);
  clan->Activate();
  // Time for five thinks, none of which may move the counter or reach the chief.
  game.Run(50);
  EXPECT_EQ(clan->GetSpreadcounter(), 0u);
  EXPECT_EQ(TestChief(clan->GetMilitary())->decisions, 0u);
  game.Ai().SetState(CGdComputerPlayers::kStateOn);
  // No second activation is needed, because the clan went on rescheduling itself. The thinks it
  // missed are not made up: the counter goes to 1, not to 6.
  game.Run(10);
  EXPECT_EQ(clan->GetSpreadcounter(), 1u);
  EXPECT_EQ(TestChief(clan->GetMilitary())->decisions, 1u);
}

TEST(AiClanTest, AFailedHomeBaseStopsThatClanAlone) {
  CAiTestGame game;
  const uint8_t team = game.AddTeam("tm_A");
  CAiClan* broken = game.AddClan("broken", team);
  CTestBuilding* hq = game.AddBuilding(broken->GetId(), team, GetFactionTypeId09(1), 40.0f, 40.0f);
  // Its headquarters stands in sector 1, its rally point in another.
  game.Seam()->rallyPoints[hq->GetId()] = {60.0f, 40.0f};
  game.Seam()->positions[hq->GetId()] = {{40.0f, 40.0f}};
  game.PathGrid().sector = [](const CGeoVector3& p) -> uint32_t { return p.x > 50.0f ? 2 : 1; };
  CAiClan* healthy = AddThinker(game, "healthy", team);
  broken->Activate();
  healthy->Activate();
  // Activation was given up before the clan got its chief.
  EXPECT_EQ(broken->GetMilitary(), nullptr);
  // The switch is shared by the clans of the game; turning it off here would stop the healthy one
  // too.
  EXPECT_EQ(game.Ai().GetState(), CGdComputerPlayers::kStateOn);
  game.Run(30);
  EXPECT_EQ(broken->GetSpreadcounter(), 0u);
  EXPECT_EQ(healthy->GetSpreadcounter(), 3u);
}

// A neighbour building may cover the headquarters' first work place; the
// home sector then comes from the next free one, so the clan keeps thinking.
TEST(AiClanTest, TheHomeSectorSkipsCoveredPositionsOfTheHeadquarters) {
  struct SCase {
    std::vector<SAiPoint> positions;
    uint32_t sector;
  };
  // In the second case the place at x = 44 is covered and gives 0, so the search goes on to x = 36
  // and finds sector 1. With both places covered the answer stays 0, which stands for no sector.
  const std::vector<SCase> cases = {
      {{{36.0f, 40.0f}, {44.0f, 40.0f}}, 1},  // first one free
      {{{44.0f, 40.0f}, {36.0f, 40.0f}}, 1},  // first one covered
      {{{44.0f, 40.0f}, {45.0f, 40.0f}}, 0},  // all covered
  };
  for (const SCase& c : cases) {
    CAiTestGame game;
    const uint8_t team = game.AddTeam("tm_A");
    CAiClan* clan = game.AddClan("covered", team);
    CTestBuilding* hq = game.AddBuilding(clan->GetId(), team, GetFactionTypeId09(1), 40.0f, 40.0f);
    game.Seam()->positions[hq->GetId()] = c.positions;
    // Cells east of x = 42 are built over.
    game.PathGrid().sector = [](const CGeoVector3& p) -> uint32_t { return p.x > 42.0f ? 0 : 1; };
    EXPECT_EQ(clan->GetHomeSector(), c.sector) << c.positions.front().x;
  }
}

// A standard clan with its headquarters at (50, 50) of a 358 m map, active,
// after its first think (both maps spread), and a hostile team.
struct SJunctionWorld {
  // Members are built before the body runs, so the game already has its size here. The ten steps
  // at the end are enough for the first think of a clan with any id, and the maps are spread from
  // then on.
  SJunctionWorld() : game(Options()) {
    own = game.AddTeam("tm_Own");
    hostile = game.AddTeam("tm_Hostile");
    clan = game.AddClan("watcher", own);
    game.AddBuilding(clan->GetId(), own, GetFactionTypeId09(1), 50.0f, 50.0f);
    clan->Activate();
    game.Run(10);
  }
  // Static, because the constructor calls it before any member exists and because the savegame
  // test needs the same options without this world.
  static CAiTestGame::SOptions Options() {
    CAiTestGame::SOptions options;
    options.width = 256;
    options.height = 256;
    return options;
  }
  // Reads through the blackboard's own getter, which gives 0 for a junction that was never set.
  int32_t Junction(uint32_t key) { return clan->GetBlackboard()->GetJunction(key); }

  CAiTestGame game;
  uint8_t own = 0, hostile = 0;
  CAiClan* clan = nullptr;
};

TEST(AiClanTest, AHostileSpellUserBornInTheClansAreaRaisesJunctionsOneAndNine) {
  SJunctionWorld w;
  ASSERT_NE(w.clan->GetConstruction(), nullptr);
  // Without spread influence around the headquarters the clan would have no area, and the intruder
  // checks below would say nothing.
  ASSERT_GT(w.clan->GetInfMapFriend()->GetValueAt(50.0f, 50.0f, 2), 0);
  // Being added is already the birth event. The mage appears far from the clan, so it raises the
  // spell user junction, which does not depend on the place, but not the intruder junction.
  w.game.AddFigure(0, w.hostile, 4, 300.0f, 300.0f, aitest::kUnitMage);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionIntruder), 0);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionHostileSpellUser), 1);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionHostileFlyer), 0);
  // Two metres from the headquarters and flying, so this one figure raises both remaining
  // junctions.
  w.game.AddFigure(0, w.hostile, 4, 52.0f, 50.0f, aitest::kUnitPlain, 2, CGdFigure::kFlagFlying);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionIntruder), 1);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionHostileFlyer), 1);
  // Both entered the hostile map.
  EXPECT_EQ(w.clan->GetInfMapEnemy()->GetValueAt(300.0f, 300.0f, 0), 1);
}

TEST(AiClanTest, ADyingWorkerRaisesSixOutsideAndTwoInside) {
  SJunctionWorld w;
  CTestFigure* far = w.game.AddFigure(w.clan->GetId(), w.own, 1, 300.0f, 300.0f);
  CTestFigure* near = w.game.AddFigure(w.clan->GetId(), w.own, 1, 50.0f, 52.0f);
  // Adopted: a clan-member aspect and both chiefs told.
  EXPECT_TRUE(near->HasAspect(kGdAspectTypeClanMember));
  // The test chief logs what it is told as text; the reference stays good while the chief lives.
  const auto& calls = TestChief(w.clan->GetConstruction())->calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "figure " + std::to_string(near->GetId())), calls.end());
  // The far worker has to die first: the near one raises the damage junction, and nothing lowers
  // it again before the check that it is still 0.
  far->NotifyFigureDied(1);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionWorkerLostOutside), 1);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionDamaged), 0);
  // Layer 3 of the friend map marks the cell where a worker was lost; the path weights tested
  // further down make such cells costly.
  EXPECT_EQ(w.clan->GetInfMapFriend()->GetValueAt(300.0f, 300.0f, 3), 1);
  // Dying takes the figure out of the clan, and the member aspect goes with it.
  EXPECT_FALSE(far->HasAspect(kGdAspectTypeClanMember));
  near->NotifyFigureDied(1);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionDamaged), 1);
}

TEST(AiClanTest, ADamagedBuildingInTheAreaRaisesTwoAndNotesItsAttacker) {
  SJunctionWorld w;
  CTestBuilding* barracks = w.game.AddBuilding(w.clan->GetId(), w.own, aitest::kBuildingPlain, 52.0f, 50.0f);
  // The raider stands far away on purpose: the place of the damaged building decides, not that of
  // the attacker.
  CTestFigure* raider = w.game.AddFigure(99, w.hostile, 4, 300.0f, 300.0f);
  // The raider is listed as an enemy beforehand, so entry 0 exists before the blow and reads 2
  // after it.
  w.clan->GetPersonality()->AddEnemy(kGdCategoryFigure, 0, raider->GetId());
  SGdDamageList damage;
  damage.damage.push_back(SGdDamage{});
  damage.damage.back().amount = 5.0f;
  barracks->NotifyDamaged(raider->GetId(), 1, damage, 0);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionDamaged), 1);
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionAttacked), 1);
  EXPECT_EQ(w.clan->GetPersonality()->GetEnemies()[0].Value, 2u);
}

TEST(AiClanTest, ScoutsMarkTheDiagonalNeighboursOfTheirCell) {
  SJunctionWorld w;
  CTestFigure* scout = w.game.AddFigure(w.clan->GetId(), w.own, 4, 100.0f, 100.0f);
  // Adding a figure to the clan gave it this aspect, so the cast finds one. The activity has to be
  // set before the move, because the marks are made when the scout changes its position.
  static_cast<CGdAspectClanMember*>(scout->GetAspect(kGdAspectTypeClanMember))
      ->SetActivity(CGdAspectClanMember::kActivityScout);
  scout->SetPosition(CGeoVector3(101.0f, 0.0f, 100.0f));
  const CAiInfluenceMapStrategic& enemy = *w.clan->GetInfMapEnemy();
  const SAiCell c = enemy.GetGrid().WorldToCell(101.0f, 100.0f);
  for (int di = -1; di <= 1; ++di) {
    for (int dj = -1; dj <= 1; ++dj) {
      const bool diagonal = di != 0 && dj != 0;
      // Of the nine cells around the scout the four corners are marked; its own cell and the four
      // beside it stay clear.
      EXPECT_EQ(enemy.TestBits({c.i + di, c.j + dj}, 4, 2), diagonal) << di << ", " << dj;
    }
  }
}

// Walking figures are counted where they stand after every step; a step
// within the cell leaves the maps, and so their kept checksums, as they were.
TEST(AiClanTest, WalkingFiguresAreCountedWhereTheyStand) {
  SJunctionWorld w;
  const CAiInfluenceMapStrategic& friendly = *w.clan->GetInfMapFriend();
  const CAiInfluenceMapStrategic& enemy = *w.clan->GetInfMapEnemy();
  // The middle of a cell, a quarter cell away, two cells away.
  const float cell = 1.0f / friendly.GetGrid().GetCellsPerMetreX();
  // Rounding down and adding half a cell gives the middle of a cell. The edge is then half a cell
  // away, so a quarter cell stays inside and two cells surely leave it. The map is square, so the
  // same number serves for x and z.
  const float x = (std::floor(150.0f / cell) + 0.5f) * cell;
  const float near = x + 0.25f * cell;
  const float far = x + 2.0f * cell;
  CTestFigure* worker = w.game.AddFigure(w.clan->GetId(), w.own, CGdFigure::kTaskWorker, x, x);
  CTestFigure* soldier = w.game.AddFigure(w.clan->GetId(), w.own, 4, x, x);
  CTestFigure* raider = w.game.AddFigure(99, w.hostile, 4, x, x);
  // Takes the checksums of both maps together, so that a change in either one shows.
  const auto sums = [&] {
    CBaseChecksum32 a, b;
    friendly.WriteCrc(a);
    enemy.WriteCrc(b);
    return std::make_pair(a.GetValue(), b.GetValue());
  };
  // Two layers of the friend map and one of the enemy map; with one worker, one soldier and one
  // raider in the cell each reads 1.
  const auto counts = [&](float x, float z) {
    return std::vector<int>{friendly.GetValueAt(x, z, 0), friendly.GetValueAt(x, z, 1), enemy.GetValueAt(x, z, 0)};
  };
  EXPECT_EQ(counts(x, x), (std::vector<int>{1, 1, 1}));
  const auto before = sums();
  for (CTestFigure* f : {worker, soldier, raider}) f->SetPosition(CGeoVector3(near, 0.0f, near));
  EXPECT_EQ(counts(x, x), (std::vector<int>{1, 1, 1}));
  // The step within the cell must not touch the maps at all, not even by taking a figure out and
  // putting it back with a different result.
  EXPECT_EQ(sums(), before);
  for (CTestFigure* f : {worker, soldier, raider}) f->SetPosition(CGeoVector3(far, 0.0f, far));
  // The old cell has to lose its figures as well as the new one gaining them, or walking figures
  // would leave a trail of counts.
  EXPECT_EQ(counts(x, x), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(counts(far, far), (std::vector<int>{1, 1, 1}));
  EXPECT_NE(sums(), before);
  // The map keeps its checksum between calls. Comparing it with one worked out afresh shows that
  // the moves made the kept value invalid.
  EXPECT_EQ(sums().first, TestFreshSum([&](CBaseStreamOutput& out) { friendly.WriteCrc(out); }));
}

TEST(AiClanTest, PathRectanglesWeighLostWorkersAndHostilePresence) {
  SJunctionWorld w;
  const CAiGridMap& grid = w.clan->GetInfMapFriend()->GetGrid();
  // Path cells of 0.7 m: (r3, r0) to (r1, r2) as x, z pairs.
  const auto weight = [&](float x0, float z0, float x1, float z1) {
    return w.clan->GetPathGoalRectWeight(static_cast<uint16_t>(z0 / 0.7f), static_cast<uint16_t>(x1 / 0.7f),
                                         static_cast<uint16_t>(z1 / 0.7f), static_cast<uint16_t>(x0 / 0.7f));
  };
  EXPECT_EQ(weight(200.0f, 200.0f, 230.0f, 230.0f), 0.0f);
  const SAiCell c = grid.WorldToCell(210.0f, 210.0f);
  // One lost worker in layer 3 of the friend map, and below it 40 of hostile spread in layer 1 of
  // the enemy map, both in the same cell.
  w.clan->GetInfMapFriend()->SetValue(c, 3, 1);
  w.clan->GetInfMapEnemy()->SetValue(c, 1, 40);
  // One cell of four marked and 40 of hostile spread: (10 + 4) / 4.
  const SAiPoint lo = grid.CellToWorld(c.i, c.j), hi = grid.CellToWorld(c.i + 1, c.j + 1);
  // Both corners are moved 1 m into their cells, so the rectangle touches two by two cells. The
  // mark counts 10 and the spread a tenth of its 40, together 14; shared by four cells, three of
  // them empty, that is 3.5.
  EXPECT_FLOAT_EQ(weight(lo.x + 1.0f, lo.z + 1.0f, hi.x + 1.0f, hi.z + 1.0f), 3.5f);
  // The path grid's weight object hands its (x0, y0, x1, y1) on in the
  // clan's order.
  const CAiPathGoalRectWeightClan adapter(*w.clan);
  const auto cell = [](float m) { return static_cast<uint16_t>(m / 0.7f); };
  // The adapter is given x before z. With the two mixed up on one side only, the rectangle would
  // cover other cells and the weight would differ from 3.5.
  EXPECT_FLOAT_EQ(adapter.GetCost(cell(lo.x + 1.0f), cell(lo.z + 1.0f), cell(hi.x + 1.0f), cell(hi.z + 1.0f)), 3.5f);
  EXPECT_EQ(adapter.GetCost(cell(200.0f), cell(200.0f), cell(205.0f), cell(205.0f)), 0.0f);
}

TEST(AiClanTest, CombatStateEventsOfOwnFightersReachTheClan) {
  SJunctionWorld w;
  CTestFigure* guard = w.game.AddFigure(w.clan->GetId(), w.own, 2, 60.0f, 60.0f, aitest::kUnitPlain);
  auto* combat = new CGdAspectCombat(guard);
  // The guard was already in the clan when its combat aspect was made, so it is added again; this
  // is what makes the clan listen to the aspect.
  w.clan->AddToClan(*guard);
  ASSERT_TRUE(combat->HasListener(w.clan));
  const auto sighted = [&] {
    // Tells the listeners directly, so no enemy has to be placed and no combat has to run.
    combat->GetListeners().Notify([&](CGdAspectCombatStateChangeListener& l) { l.OnEnemiesSighted(combat); });
  };
  // A passive clan ignores sightings; otherwise junction 0 rises.
  w.clan->GetPersonality()->SetParameter(CAiPersonality::kMilitaryPassiv, 1);
  sighted();
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionAttacked), 0);
  w.clan->GetPersonality()->SetParameter(CAiPersonality::kMilitaryPassiv, 0);
  // An alert without a chosen target notes nobody.
  combat->GetListeners().Notify([&](CGdAspectCombatStateChangeListener& l) { l.OnCombatAlert(combat); });
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionAttacked), 0);
  sighted();
  EXPECT_EQ(w.Junction(CAiBlackboard::kJunctionAttacked), 1);
  // The aspect's end and the figure's leaving take the clan out.
  combat->GetListeners().Notify([&](CGdAspectCombatStateChangeListener& l) { l.OnCombatAspectDestroyed(combat); });
  EXPECT_FALSE(combat->HasListener(w.clan));
  w.clan->AddToClan(*guard);
  // Leaving the clan must end the listening too, even though the aspect itself lives on.
  w.clan->RemoveFigureFromClan(*guard, w.clan->GetId());
  EXPECT_FALSE(combat->HasListener(w.clan));
  w.clan->Deactivate();
}

TEST(AiClanTest, RecordsChecksumsAndDumpsOfClans) {
  CAiTestGame game;
  const uint8_t team = game.AddTeam("tm_A");
  CAiClan* idle = game.AddClan("idle", team);
  CTestTextOutput dump;
  idle->DumpDesync(dump);
  // The checksum as unsigned decimal (this one has its top bit set).
  CBaseChecksum32 crc;
  idle->ComputeChecksum(crc);
  // The dump has to open with the same checksum that ComputeChecksum gives when it is called on
  // its own.
  EXPECT_EQ(dump.Text().rfind("# CAiClan #\nCrc: " + std::to_string(crc.GetValue()) + "\n", 0), 0u);
  // Keeps the check above meaningful: with the top bit set, a signed output would show a minus
  // sign.
  ASSERT_GE(crc.GetValue(), 0x80000000u);
  EXPECT_NE(dump.Text().find("# CAiPersonality #"), std::string::npos);
  EXPECT_NE(dump.Text().find("# CAiBlackboard #"), std::string::npos);
  // A clan that was never activated has neither influence maps nor chiefs, so the dump leaves out
  // their blocks.
  EXPECT_EQ(dump.Text().find("Crc Inf Map"), std::string::npos);
  EXPECT_EQ(dump.Text().find("# CAiChiefBase #"), std::string::npos);
  idle->Deactivate();
  CTestTextOutput after;
  idle->DumpDesync(after);
  EXPECT_NE(after.Text().find("# CAiPersonality #"), std::string::npos);
  // Deactivating takes the blackboard away and leaves the personality.
  EXPECT_EQ(after.Text().find("# CAiBlackboard #"), std::string::npos);
  EXPECT_NE(after.Text().find("ActivationState: 3\n"), std::string::npos);
}

TEST(AiClanTest, ASavedGameGoesOnAlikeInEveryLoad) {
  CTestTempFolder folder;
  const std::string path = folder / "ai.sav";
  {
    CAiTestGame game(SJunctionWorld::Options());
    const uint8_t own = game.AddTeam("tm_Own"), hostile = game.AddTeam("tm_Hostile");
    CAiClan* clan = AddThinker(game, "saver", own);
    AddThinker(game, "other", hostile)->Activate();
    clan->Activate();
    game.AddFigure(clan->GetId(), own, 4, 60.0f, 60.0f, aitest::kUnitPlain);
    // The worker dies at once, so the savegame holds a loss mark and a raised junction besides the
    // start values.
    game.AddFigure(clan->GetId(), own, 1, 70.0f, 60.0f, aitest::kUnitPlain)->NotifyFigureDied(1);
    game.AddFigure(0, hostile, 4, 200.0f, 200.0f, aitest::kUnitArcher);
    // Not a multiple of ten, so the game is saved between thinks and the time of the next one has
    // to be restored too.
    game.Run(57);
    CCnkFileOutput out(path, 0, 0, false);
    game.Main().Save(out, kGdModeSavegame);
    // Closing must succeed before the file is read below; the block then ends, and the first game
    // is gone before any load begins.
    ASSERT_TRUE(out.Close());
  }
  std::vector<uint32_t> runs[2];
  std::string dumps[2];
  for (int n = 0; n < 2; ++n) {
    // The savegame is loaded without a CAiTestGame, so the data the clans need is set up here,
    // from the same files, before the load.
    CAiTestData data(SJunctionWorld::Options().files);
    CCnkFileInput in(path);
    CGdMain loaded(in, kGdModeSavegame, 1, nullptr, 0);
    for (int step = 0; step < 40; ++step) {
      loaded.Step(loaded.GetTriggerManager().GetCurrentStep() + 1);
      // One checksum for each step, so a difference shows at which step the two loads part.
      runs[n].push_back(CTestGame::Checksum(loaded));
    }
    // The clans are looked up and dumped with this game as the current one.
    loaded.MakeCurrent();
    CGdEntityIterator clans(loaded.GetIdAdministration(), kGdCategoryAiClan);
    while (CGdEntity* e = clans.Next()) {
      CTestTextOutput text;
      e->DumpDesync(text);
      dumps[n] += text.Text();
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(dumps[0], dumps[1]);
  // Guards against equal but empty dumps: there must be a clan with influence maps and one in
  // state 2, the active one.
  EXPECT_NE(dumps[0].find("Crc Inf Map Friend"), std::string::npos);
  EXPECT_NE(dumps[0].find("ActivationState: 2"), std::string::npos);
}

}  // namespace
