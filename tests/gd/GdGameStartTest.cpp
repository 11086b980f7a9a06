// The game start's adjustments: spawning units for scripts, co-operative
// scaling of hostile forces and the first roll of every loot table.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResMain.h"
#include "content/GdTestEntities.h"
#include "content/GdTestPlugins.h"
#include "content/ResGameDataWriter.h"
#include "content/TempFolder.h"

namespace {

// The fighter and worker get RTS records only and the beast an NPC record only. The spawn test
// relies on this when it asks for each id under the wrong kind.
constexpr uint32_t kFighter = 12;  // RTS unit
constexpr uint32_t kWorker = 69;   // RTS worker unit
constexpr uint32_t kBeast = 5;     // NPC unit
constexpr uint8_t kHumans = 4;
constexpr uint8_t kOrcs = 5;

// Figures that scripts spawn: a plain figure of the record's unit.
CGdFigure* CreateTestFigure(const SGdFigureCreateInfo& info) {
  auto* f = new CTestFigure(CGeoVector3{info.x, 0.0f, info.z});
  f->SetUnit(info.unit->GetID(), info.unit->GetKind());
  f->SetTask(info.task);
  f->SetTeam(info.team);
  f->SetOwnerId(info.owner);
  GetGdIdAdministration()->RegisterEntity(f);
  return f;
}

class CTeamPlayer : public CTestPlayer {
 public:
  // The tests pass kTypeComputer for a computer player and 1 for a human one.
  CTeamPlayer(uint32_t type, uint8_t team) : CTestPlayer(type, nullptr) { SetTeam(team); }
};

class GdGameStartTest : public ::testing::Test {
 protected:
  GdGameStartTest() {
    // An earlier test in this process may have loaded the database from its
    // own folder; this fixture's records must be read from its own.
    CResMain::Destroy();
    resbuild::GameData data;
    for (uint32_t id : {kFighter, kWorker}) {
      resbuild::UnitRTS unit;
      unit.base.id = id;
      unit.base.sizeClass = 1;
      data.unitsRTS.push_back(unit);
    }
    resbuild::UnitNPC beast;
    beast.base.id = kBeast;
    beast.base.sizeClass = 2;
    data.unitsNPC.push_back(beast);
    // The file has to be in place before the game is created below, so that the records can be
    // found in this fixture's folder.
    temp.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));

    plugins.Edit([](SGdPlugins& p) { p.createFigure = &CreateTestFigure; });
    game = std::make_unique<CGdMain>(64, 64, false);
    CGdTeamManager& teams = *game->GetIdAdministration().GetTeamManager();
    teams.AddTeam("tm_humans", {kHumans, 0, 0});
    teams.AddTeam("tm_orcs", {kOrcs, 0, 0});
    // A relation is set for one direction at a time, so mutual hostility takes two calls.
    teams.SetRelation(kHumans, kOrcs, kGdRelationHostile);
    teams.SetRelation(kOrcs, kHumans, kGdRelationHostile);
  }
  ~GdGameStartTest() override {
    // As a member the game would live on until after this body, so it is reset by hand to go
    // before the resources and the logger.
    game.reset();
    CResMain::Destroy();
    CDbgLogger::Destroy();
  }

  CTestFigure* Figure(uint32_t unit, uint32_t kind, uint8_t team, float x = 40, float z = 40) {
    // GdTestSpawn is given no game, so the fixture's own is made current first.
    game->MakeCurrent();
    auto* f = GdTestSpawn<CTestFigure>(CGeoVector3{x, 0, z});
    f->SetUnit(unit, kind);
    f->SetTeam(team);
    // Task 4 is also what the spawn test expects of a unit that is not a worker.
    f->SetTask(unit == kWorker ? CGdFigure::kTaskWorker : 4);
    return f;
  }
  CTestBuilding* Building(uint16_t type, bool rts, uint8_t team) {
    game->MakeCurrent();
    auto* b = GdTestSpawn<CTestBuilding>(CGeoVector3{20, 0, 20});
    b->SetType(type, rts);
    b->SetTeam(team);
    // The aspect attaches itself to its owner, and Base() finds it there. With a base of 100, the
    // health after scaling reads directly as the factor times 100.
    new CGdAspectHealth(b, 100.0f, 0.0f, 0.0f);
    return b;
  }
  void Coop(uint8_t humans) {
    game->GetGameSettings().SetGameMode(kGdGameModeCoop);
    game->GetGameSettings().SetHumanPlayerCount(humans);
  }
  // Counts figures of every team, so a friendly figure of the same unit is in the result too.
  std::vector<CGdFigure*> FiguresOf(uint32_t unit) {
    std::vector<CGdFigure*> found;
    for (const auto& [id, e] : game->GetIdAdministration().GetCategoryEntities(kGdCategoryFigure)) {
      auto* f = static_cast<CGdFigure*>(e);
      if (f->GetUnitId() == unit) found.push_back(f);
    }
    return found;
  }
  // The aspect is used without a null check: Building() adds one, but a figure from Figure() needs
  // it added by the test.
  static float Base(CGdEntity* e) {
    return static_cast<CGdAspectHealth*>(e->GetAspect(kGdAspectTypeHealth))->GetBase();
  }

  // The order matters: cwd needs the path of temp, and since members are destroyed in reverse, the
  // folder outlasts everything declared after it.
  CTestTempFolder temp{true};
  CTestWorkingFolder cwd{temp.Path()};
  CTestPluginScope plugins;
  std::unique_ptr<CGdMain> game;
};

TEST_F(GdGameStartTest, SpawningAUnitTakesItsRecordKindAFreeSpotAndTheGivenExtras) {
  game->MakeCurrent();
  const std::vector<SGdLootEntry> drops{{.Chance = 100, .Kind = 1, .ItemId = 77}};
  // Missing records of either kind spawn nothing.
  EXPECT_EQ(CGdCommandsScript::DoCmdScriptSpawnUnit({kBeast, CResUnitID::kKindRTS}, "tm_orcs", {40, 40}, "", "", 1, {}, 0),
            nullptr);
  EXPECT_EQ(CGdCommandsScript::DoCmdScriptSpawnUnit({kFighter, CResUnitID::kKindNPC}, "tm_orcs", {40, 40}, "", "", 1, {}, 0),
            nullptr);

  CGdFigure* worker =
      CGdCommandsScript::DoCmdScriptSpawnUnit({kWorker, CResUnitID::kKindRTS}, "tm_orcs", {40, 40}, "", "", 3, {}, 0);
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(worker->GetTask(), CGdFigure::kTaskWorker);
  EXPECT_EQ(worker->GetTeam(), kOrcs);
  EXPECT_EQ(worker->GetLevel(), 3);
  EXPECT_EQ(worker->GetPosition().x, 40.0f);

  // The second one does not stand on the first; the tag, kit and loot come with it.
  CGdFigure* beast = CGdCommandsScript::DoCmdScriptSpawnUnit({kBeast, CResUnitID::kKindNPC}, "tm_orcs", {40, 40},
                                                             "Guard", "pk_kit1", 7, drops, 0);
  ASSERT_NE(beast, nullptr);
  EXPECT_EQ(beast->GetTask(), 4u);
  EXPECT_NE(beast->GetPosition(), worker->GetPosition());
  // The tag was given as "Guard", so the lookup has to succeed across the difference in case.
  EXPECT_EQ(game->GetIdAdministration().GetEntityByScriptTag("guard"), beast);
  ASSERT_TRUE(beast->HasAspect(kGdAspectTypePlayerKit));
  EXPECT_EQ(static_cast<CGdAspectPlayerKit*>(beast->GetAspect(kGdAspectTypePlayerKit))->GetName(), "pk_kit1");
  auto* loot = static_cast<CGdAspectLoot*>(beast->GetAspect(kGdAspectTypeLoot));
  ASSERT_NE(loot, nullptr);
  // The table keeps the rows as given, while the slots hold what was rolled from them. One slot
  // shows that the loot was already rolled at the spawn.
  EXPECT_EQ(loot->GetLootTable(), drops);
  EXPECT_EQ(loot->GetSlots().size(), 1u);

  // A loot list from which nothing drops leaves no loot aspect.
  CGdFigure* bare = CGdCommandsScript::DoCmdScriptSpawnUnit({kFighter, CResUnitID::kKindRTS}, "tm_orcs", {40, 40}, "",
                                                            "", 1, {{.Chance = 100, .Kind = 9}}, 0);
  ASSERT_NE(bare, nullptr);
  EXPECT_FALSE(bare->HasAspect(kGdAspectTypeLoot));

  // Without a free spot within 10 m (here: outside the world) nothing is spawned.
  EXPECT_EQ(CGdCommandsScript::DoCmdScriptSpawnUnit({kFighter, CResUnitID::kKindRTS}, "tm_orcs", {-50, -50}, "", "",
                                                    1, {}, 0),
            nullptr);
}

TEST_F(GdGameStartTest, CoopScalingFollowsTheNumberOfHumanPlayers) {
  // With n human players the tagged factor is 2 x (n - 1), the copies are n - 1 and the normal
  // factor is n. For n = 3 this gives 4, 2 and 3.
  const struct {
    uint8_t humans;
    float tagged;   // health factor of tagged figures and strongholds
    size_t copies;  // of each hostile non-worker
    float normal;   // health factor of other hostile buildings
  } cases[] = {{2, 2, 1, 2}, {3, 4, 2, 3}, {4, 6, 3, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE("humans " + std::to_string(c.humans));
    // Scaling changes healths and adds figures, so each case starts from a new game. The new game
    // is built before the old one is destroyed, and MakeCurrent() below then selects it.
    game = std::make_unique<CGdMain>(64, 64, false);
    CGdTeamManager& teams = *game->GetIdAdministration().GetTeamManager();
    teams.AddTeam("tm_humans", {kHumans, 0, 0});
    teams.AddTeam("tm_orcs", {kOrcs, 0, 0});
    // Only the humans' relation towards the orcs is set here, and the expected scaling has to
    // follow from that direction alone.
    teams.SetRelation(kHumans, kOrcs, kGdRelationHostile);
    Coop(c.humans);
    game->MakeCurrent();
    GdTestSpawn<CTeamPlayer>(CGdPlayerBase::kTypeComputer, kOrcs);
    GdTestSpawn<CTeamPlayer>(1, kHumans);

    CTestFigure* boss = Figure(kBeast, CResUnitID::kKindNPC, kOrcs);
    new CGdAspectNPCTag(boss, "Boss");
    auto* bossHealth = new CGdAspectHealth(boss, 100.0f, 0.0f, 0.0f);
    // Half of the base, so that a kept fraction can be told from a full heal: with three humans 50
    // of 100 becomes 200 of 400.
    bossHealth->SetCurrent(50.0f);
    CTestFigure* fighter = Figure(kFighter, CResUnitID::kKindRTS, kOrcs, 30, 30);
    // Level, kit and loot are given to the original so that the loop over the copies can check
    // that each is carried over.
    fighter->SetLevel(5);
    new CGdAspectPlayerKit(fighter, "pk_kit2");
    (new CGdAspectLoot(fighter))->AddLootEntry({.Chance = 100, .Kind = 1, .ItemId = 77});
    Figure(kWorker, CResUnitID::kKindRTS, kOrcs);
    CTestFigure* friendly = Figure(kFighter, CResUnitID::kKindRTS, kHumans);
    new CGdAspectHealth(friendly, 100.0f, 0.0f, 0.0f);
    // The type and the RTS flag decide together: 120 as RTS and 83 as NPC are strongholds, while
    // 50 and 83 as RTS are ordinary. The last building is a stronghold type on the humans' side
    // and must stay at 100.
    CTestBuilding* barracks = Building(50, true, kOrcs);
    CTestBuilding* keep = Building(120, true, kOrcs);
    CTestBuilding* camp = Building(83, false, kOrcs);
    CTestBuilding* notKeep = Building(83, true, kOrcs);
    CTestBuilding* home = Building(120, true, kHumans);

    game->ScaleHostilesForPlayers();

    EXPECT_FLOAT_EQ(Base(boss), 100 * c.tagged);
    EXPECT_FLOAT_EQ(bossHealth->GetCurrent(), 50 * c.tagged) << "the current fraction is kept";
    EXPECT_FLOAT_EQ(Base(friendly), 100);
    EXPECT_EQ(FiguresOf(kBeast).size(), 1u) << "tagged figures are not copied";
    EXPECT_EQ(FiguresOf(kWorker).size(), 1u) << "workers are not copied";
    // The fighters: the original, the friendly one and the copies, which are
    // not copied again.
    const std::vector<CGdFigure*> fighters = FiguresOf(kFighter);
    // With four humans this is 1 original + 1 friendly + 3 copies = 5. Copying the copies as well
    // would give more.
    ASSERT_EQ(fighters.size(), 2 + c.copies);
    for (CGdFigure* copy : fighters) {
      // The copies are whatever remains once the two figures placed by the test are left out, so
      // these pointers must still be valid after scaling.
      if (copy == fighter || copy == friendly) continue;
      EXPECT_EQ(copy->GetTeam(), kOrcs);
      EXPECT_EQ(copy->GetLevel(), 5);
      EXPECT_FALSE(copy->HasAspect(kGdAspectTypeNPCTag));
      ASSERT_TRUE(copy->HasAspect(kGdAspectTypePlayerKit));
      EXPECT_EQ(static_cast<CGdAspectPlayerKit*>(copy->GetAspect(kGdAspectTypePlayerKit))->GetName(), "pk_kit2");
      auto* loot = static_cast<CGdAspectLoot*>(copy->GetAspect(kGdAspectTypeLoot));
      ASSERT_NE(loot, nullptr);
      EXPECT_EQ(loot->GetLootTable().size(), 1u);
    }
    EXPECT_FLOAT_EQ(Base(barracks), 100 * c.normal);
    EXPECT_FLOAT_EQ(Base(keep), 100 * c.tagged);
    EXPECT_FLOAT_EQ(Base(camp), 100 * c.tagged);
    EXPECT_FLOAT_EQ(Base(notKeep), 100 * c.normal) << "83 is a stronghold only as an NPC building";
    EXPECT_FLOAT_EQ(Base(home), 100);
  }
}

TEST_F(GdGameStartTest, CoopScalingNeedsCoopModeTwoHumansAndAHumanPlayer) {
  // Each case breaks one condition and meets the others. In the last the settings claim two humans
  // but the only player is a computer, so the count alone is not enough.
  const struct {
    uint32_t mode;
    uint8_t humans;
    bool humanPlayer;
  } cases[] = {{kGdGameModeSingle, 2, true}, {kGdGameModeVersus, 2, true}, {kGdGameModeCoop, 1, true},
               {kGdGameModeCoop, 2, false}};
  for (const auto& c : cases) {
    game = std::make_unique<CGdMain>(64, 64, false);
    CGdTeamManager& teams = *game->GetIdAdministration().GetTeamManager();
    teams.AddTeam("tm_humans", {kHumans, 0, 0});
    teams.AddTeam("tm_orcs", {kOrcs, 0, 0});
    teams.SetRelation(kHumans, kOrcs, kGdRelationHostile);
    game->GetGameSettings().SetGameMode(c.mode);
    game->GetGameSettings().SetHumanPlayerCount(c.humans);
    game->MakeCurrent();
    GdTestSpawn<CTeamPlayer>(c.humanPlayer ? 1u : CGdPlayerBase::kTypeComputer, kHumans);
    Figure(kFighter, CResUnitID::kKindRTS, kOrcs);
    CTestBuilding* keep = Building(120, true, kOrcs);
    game->ScaleHostilesForPlayers();
    // Had the scaling run for two humans, there would be two fighters and the keep would stand at
    // 200.
    EXPECT_EQ(FiguresOf(kFighter).size(), 1u);
    EXPECT_FLOAT_EQ(Base(keep), 100);
  }
}

TEST_F(GdGameStartTest, TheFirstLootRollDropsEmptyFigureLootButKeepsChests) {
  game->MakeCurrent();
  const SGdLootEntry always{.Chance = 100, .Kind = 1, .ItemId = 77};
  const SGdLootEntry never{.Chance = 100, .Kind = 9};  // no such item kind
  CTestFigure* rich = Figure(kFighter, CResUnitID::kKindRTS, kOrcs);
  (new CGdAspectLoot(rich))->AddLootEntry(always);
  CTestFigure* poor = Figure(kFighter, CResUnitID::kKindRTS, kOrcs);
  (new CGdAspectLoot(poor))->AddLootEntry(never);
  // An object, not a figure, with the same fruitless row as the poor figure, so the category alone
  // makes the difference in the outcome.
  auto* chest = GdTestSpawn<CTestPositioned>(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 1, 1), CGeoVector3{9, 0, 9});
  (new CGdAspectLoot(chest))->AddLootEntry(never);

  // A copy of the generator before the roll, replayed below to count the draws.
  const CGtRandom before = game->GetGameSettings().GetRandom();
  game->RollInitialLoot(0);
  ASSERT_TRUE(rich->HasAspect(kGdAspectTypeLoot));
  EXPECT_EQ(static_cast<CGdAspectLoot*>(rich->GetAspect(kGdAspectTypeLoot))->GetSlots().size(), 1u);
  EXPECT_FALSE(poor->HasAspect(kGdAspectTypeLoot));
  ASSERT_TRUE(chest->HasAspect(kGdAspectTypeLoot));
  EXPECT_TRUE(static_cast<CGdAspectLoot*>(chest->GetAspect(kGdAspectTypeLoot))->IsEmpty());
  CGtRandom expected = before;
  // One row each for the rich figure, the poor figure and the chest. The fruitless rows use up a
  // draw too, so the sequence does not depend on what drops.
  for (int row = 0; row < 3; ++row) expected.Next(100);
  EXPECT_EQ(game->GetGameSettings().GetRandom().GetWord1(), expected.GetWord1()) << "one draw per row";
  EXPECT_EQ(game->GetGameSettings().GetRandom().GetWord2(), expected.GetWord2());
}

TEST_F(GdGameStartTest, AMapIsWrittenWithoutEmptyLootTables) {
  game->MakeCurrent();
  CTestFigure* kept = Figure(kFighter, CResUnitID::kKindRTS, kOrcs);
  (new CGdAspectLoot(kept))->AddLootEntry({.Chance = 50, .Kind = 1, .ItemId = 3});
  CTestFigure* emptied = Figure(kFighter, CResUnitID::kKindRTS, kOrcs);
  // The aspect is attached but gets no row, which is what makes its table empty.
  new CGdAspectLoot(emptied);

  // The savegame has to be written first: saving as a map takes the empty loot aspect off the live
  // figure, and the check after the savegame would then fail.
  CCnkFileOutput out(temp / "saved.cff", 0, 1, false);
  game->Save(out, kGdModeSavegame);
  EXPECT_TRUE(emptied->HasAspect(kGdAspectTypeLoot)) << "savegames keep everything";
  CCnkFileOutput map(temp / "map.cff", 0, 1, false);
  game->Save(map, kGdModeMap);
  // A row is enough to stay; the loot has not been rolled in this test.
  EXPECT_TRUE(kept->HasAspect(kGdAspectTypeLoot));
  EXPECT_FALSE(emptied->HasAspect(kGdAspectTypeLoot));
}

}  // namespace
