#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/AiClan.h"
#include "base/BaseChecksum32.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/core/GdChecksumWithoutRebuilt.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/job/GdJobManager.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"
#include "res/ResUnitRTS.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/GdTestGame.h"
#include "content/TempFolder.h"

namespace {

// A clan of the real chiefs with a headquarters (which trains workers and
// plain warriors), eight workers and four deposits of each of the goods 1, 4
// and 5 around it, 35 m out.
CAiClan* AddEconomyBase(CAiTestGame& game, const std::string& name, float x, float z) {
  CGdIdAdministration& registry = game.Main().GetIdAdministration();
  const struct {
    uint32_t good;
    float dx, dz;
  } fields[] = {{1, 35.0f, 0.0f}, {4, 0.0f, 35.0f}, {5, -35.0f, 0.0f}};
  for (const auto& f : fields) {
    for (int n = 0; n < 4; ++n) {
      const float dx = x + f.dx + 2.0f * n, dz = z + f.dz + 1.5f * n;
      auto* deposit = new CGdObjectResource(1, CGeoVector3(dx, 0.0f, dz), 0.0f, 400, 400, f.good);
      registry.RegisterEntity(deposit);
      game.Seam()->deposits.push_back({deposit->GetId(), dx, dz, f.good, 400, 400});
    }
  }
  const uint8_t team = game.AddTeam("tm_" + name);
  CAiClan* clan = game.AddClan(name, team);
  CTestBuilding* hq = game.AddBuilding(clan->GetId(), team, GetFactionTypeId09(1), x, z);
  hq->SetType(GetFactionTypeId09(1), true);  // with its record: it produces workers
  new CGdAspectUnitProductionRTS(hq);
  hq->GetPositionList().InitFromLocators(
      {{1, 0, 0, 0, 1, 0, 0, 0, 1, 4.0f, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 4.0f}});
  hq->GetPositionList().ValidatePositions(true);
  game.Seam()->positions[hq->GetId()] = {{x + 4.0f, z}, {x, z + 4.0f}};
  // Workers of the game's own figure class, as the headquarters trains them,
  // so that a savegame holds them as they are.
  for (int n = 0; n < 8; ++n) {
    SGdFigureCreateInfo info;
    info.x = x + 6.0f;
    info.z = z - 4.0f + static_cast<float>(n);
    info.owner = clan->GetId();
    info.unit = &CResMain::Instance()->UnitGetRTS(aitest::kUnitWorker);
    info.task = CGdFigure::kTaskWorker;
    info.team = team;
    CGdFigure* worker = GdCreateFigure(info);
    worker->SetWalkSpeedWalk(3.0f);
    worker->SetWalkSpeedRun(3.0f);
    worker->SetAcceleration(10.0f);
    worker->SetRotationSpeed(20.0f);
    worker->GetJobManager().EnsureChain();
  }
  clan->AddWorkerCount(8);  // as their spawn would have counted them
  clan->AddWorkerLimit(30);
  clan->AddWarriorLimit(30);
  return clan;
}

// Two clans (west and east) on a 256 m map over 3,000 steps; the game's
// checksum after every round of 300 steps.
struct SEconomyRun {
  explicit SEconomyRun(int rounds = 10) : game(Options()) {
    CGdIdAdministration& registry = game.Main().GetIdAdministration();
    clans = {AddEconomyBase(game, "west", 60.0f, 60.0f), AddEconomyBase(game, "east", 190.0f, 190.0f)};
    for (CAiClan* clan : clans) clan->Activate();
    for (int round = 0; round < rounds; ++round) {
      game.Run(300);
      for (const CAiClan* clan : clans) {
        for (const uint32_t good : {1u, 4u, 5u}) {
          uint32_t& most = held[{clan->GetId(), good}];
          most = std::max(most, clan->GetGoodAmount(good));
        }
      }
      // The kit's buildings have no work places: what the builders placed
      // is finished here.
      for (const CAiClan* clan : clans) {
        for (const uint32_t id : clan->GetAllBuildings()) {
          auto* b = dynamic_cast<CGdBuilding*>(registry.GetEntity(id));
          if (b && !b->IsComplete()) b->FinishConstruction({});
        }
      }
      trail.push_back(CTestGame::Checksum(game.Main()));
    }
  }
  static CAiTestGame::SOptions Options() {
    CAiTestGame::SOptions options;
    options.width = options.height = 256;
    options.files.realChiefs = true;
    return options;
  }

  CAiTestGame game;
  std::vector<CAiClan*> clans;
  // The most of each good a clan held at the end of a round: deliveries.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> held;
  std::vector<uint32_t> trail;
};

TEST(AiEconomyTest, TwoClansBuildGatherDeliverAndTrainWorkersAndWarriors) {
  SEconomyRun run;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t>& held = run.held;
  const std::vector<CAiClan*>& clans = run.clans;
  for (const CAiClan* clan : clans) {
    SCOPED_TRACE(clan->GetProfileName());
    // Workers and warriors were trained from the goods; a military building stands.
    EXPECT_GT(clan->GetWorkerCount(), 8u);
    EXPECT_GE(clan->GetWarriorCount(), 15u);
    EXPECT_FALSE(clan->GetBuildingsOfType(aitest::kBuildingGated).empty() &&
                 clan->GetBuildingsOfType(aitest::kBuildingBarracks).empty());
    for (const uint32_t good : {1u, 4u, 5u}) {
      SCOPED_TRACE(good);
      EXPECT_FALSE(clan->GetBuildingsOfType(GetFactionTypeIdByKind(good, 1)).empty());
      EXPECT_GT((held[{clan->GetId(), good}]), 0u);
    }
  }
  // A second game goes alike.
  const std::vector<uint32_t> first = run.trail;
  EXPECT_EQ(SEconomyRun().trail, first);
}

// The chief queues its units without a good to gather: a worker's group
// gives it its work once it is out.
TEST(AiEconomyTest, TheChiefQueuesItsUnitsWithoutAGoodToGather) {
  CAiTestGame game(SEconomyRun::Options());
  CAiClan* clan = AddEconomyBase(game, "west", 60.0f, 60.0f);
  clan->Activate();
  const std::set<uint32_t> halls = clan->GetBuildingsOfType(static_cast<uint16_t>(GetFactionTypeId09(1)));
  ASSERT_EQ(halls.size(), 1u);
  auto* hq = dynamic_cast<CGdBuilding*>(game.Main().GetIdAdministration().GetEntity(*halls.begin()));
  ASSERT_NE(hq, nullptr);
  const auto* production = static_cast<const CGdAspectUnitProductionRTS*>(hq->GetAspect(kGdAspectTypeUnitProductionRTS));
  ASSERT_NE(production, nullptr);
  uint32_t queued = 0;
  for (int step = 0; step < 600 && queued == 0; ++step) {
    game.Run(1);
    for (uint32_t i = 0; i < production->GetQueueLength(); ++i) {
      ++queued;
      EXPECT_EQ(production->GetQueueEntry(static_cast<uint8_t>(i)).resourceKind, 0u);
    }
  }
  EXPECT_GT(queued, 0u);
}

// The sum of each entity category, the world and the step: the game's
// checksum without the generator, which a load reseeds.
std::vector<uint32_t> CategorySums(CGdMain& main) {
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();
  std::vector<uint32_t> sums{main.GetTriggerManager().GetCurrentStep(), registry.GetNextID()};
  for (uint32_t c = 0; c < kGdCategoryCount; ++c) {
    CBaseChecksum32 crc;
    if (c != kGdCategoryWorld) registry.WriteCategoryCrc(crc, c);
    if (CGdEntity* world = c == kGdCategoryWorld ? registry.GetWorldEntity() : nullptr) world->ComputeChecksum(crc);
    sums.push_back(crc.GetValue());
  }
  return sums;
}

// The whole game of two clans at work, saved halfway: its load sums as the
// saved game in every part a load does not rebuild, and two loads go on
// alike.
TEST(AiEconomyTest, AGameSavedAtWorkLoadsAsSavedAndItsLoadsGoOnAlike) {
  CTestTempFolder folder;
  const std::string path = folder / "economy.sav";
  std::vector<uint32_t> saved;
  {
    SEconomyRun run(5);
    // Groups at work and buildings the clans placed are in the savegame.
    ASSERT_GT(run.game.Main().GetIdAdministration().GetCategoryCount(kGdCategoryAiGroup), 2u);
    ASSERT_GT(run.clans[0]->GetAllBuildings().size(), 1u);
    CGdChecksumWithoutRebuilt withoutRebuilt;
    saved = CategorySums(run.game.Main());
    CCnkFileOutput out(path, 0, 0, false);
    run.game.Main().Save(out, kGdModeSavegame);
    ASSERT_TRUE(out.Close());
  }
  std::vector<uint32_t> trails[2];
  for (std::vector<uint32_t>& trail : trails) {
    CAiTestData data(SEconomyRun::Options().files);
    CCnkFileInput in(path);
    CGdMain loaded(in, kGdModeSavegame, 1, nullptr, 0);
    {
      CGdChecksumWithoutRebuilt withoutRebuilt;
      EXPECT_EQ(CategorySums(loaded), saved);
    }
    for (int step = 0; step < 300; ++step) {
      loaded.Step(loaded.GetTriggerManager().GetCurrentStep() + 1);
      trail.push_back(CTestGame::Checksum(loaded));
    }
  }
  EXPECT_EQ(trails[0], trails[1]);
}

}  // namespace
