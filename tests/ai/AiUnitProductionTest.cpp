/*
 * Checks how an AI clan's unit planner reads weight lists, counts orders, saves its tables and
 * picks a production request. Planner and test meet in the clan: a test writes possible units,
 * junctions, worker counts and goods there, calls Decide, and reads the request from the planner.
 * What is set on the clan after the planner is made still counts, as the planner looks at the clan
 * when it is asked. A request stays in the planner between calls, so a loop that reuses one
 * planner has to clear it first.
 */
#include "ai/AiUnitProduction.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "ai/AiClan.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdEntity.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

TEST(AiUnitProductionTest, UnitListsByFactionLeaveOutWorkersAndEmptyWeights) {
  // The paths keep their backslashes. ReadUnitList gets the string for faction 1 further down and
  // has to find the file written with forward slashes. Faction 4 has no list and gives an empty
  // path.
  EXPECT_EQ(CAiUnitProduction::UnitListFile(1), "base\\data\\AI\\RealmUnits.xml");
  EXPECT_EQ(CAiUnitProduction::UnitListFile(8), "addon1\\data\\AI\\DravethUnits.xml");
  EXPECT_EQ(CAiUnitProduction::UnitListFile(9), "addon2\\data\\AI\\DemonicUnits.xml");
  EXPECT_EQ(CAiUnitProduction::UnitListFile(4), "");

  SAiTestBuilderWorld w;  // runs in its own folder, which holds base/data/AI
  // Two ids survive. 69 is the worker and is dropped in spite of its weight, 701 has weight 0, 702
  // has no weight and id 0 is no unit. For 700, listed twice, the later weight 6 replaces 4; the
  // two are not added up.
  std::ofstream("base/data/AI/RealmUnits.xml")
      << "<Units><Note/><List><Unit Id=\"69\" Weight=\"9\"/><Unit Id=\"700\" Weight=\"4\"/>"
         "<Other Id=\"701\" Weight=\"0\"/><Unit Id=\"702\"/><!-- x --><Unit Id=\"0\" Weight=\"3\"/>"
         "<Unit Id=\"700\" Weight=\"6\"/><Unit Id=\"703\" Weight=\"2\"/></List></Units>";
  const auto weights = CAiUnitProduction::ReadUnitList(CAiUnitProduction::UnitListFile(1), 1);
  ASSERT_EQ(weights.size(), 2u);
  EXPECT_EQ(weights.at(700).Weight, 6u);
  EXPECT_EQ(weights.at(703).Weight, 2u);
  // A missing file gives an empty table, not an exception.
  EXPECT_TRUE(CAiUnitProduction::ReadUnitList("base/data/AI/Missing.xml", 1).empty());

  // The constructor reads the list of the clan's faction by itself, so the file must be written
  // before this line.
  const CAiUnitProduction planner(w.clan->GetRef());
  EXPECT_EQ(planner.GetWeights().size(), 2u);
}

TEST(AiUnitProductionTest, TheWorkerTestWantsAnEvenNumberOfAtLeastFour) {
  SAiTestBuilderWorld w;
  const CAiUnitProduction planner(w.clan->GetRef());
  struct SCase {
    int16_t workers, queued;
    uint32_t mode;
    uint8_t humans;
    bool passes;
  };
  // Queued workers count too: 5 and 1 make 6 and pass, while 2 is even but below four. Mode 2 with
  // two humans lets an odd 5 pass; one human in that mode, or two in mode 3, does not.
  const SCase cases[] = {
      {5, 0, 1, 1, false}, {5, 1, 1, 1, true}, {2, 0, 1, 1, false}, {4, 0, 1, 1, true},
      {5, 0, 2, 2, true},  {5, 0, 2, 1, false}, {5, 0, 3, 2, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.workers) + " " + std::to_string(c.mode));
    // The cases share one world and AddWorkerCount takes a difference, so the step is the target
    // less the present count: from 5 to 2 it adds -3.
    w.clan->AddWorkerCount(static_cast<int16_t>(c.workers - w.clan->GetWorkerCount()));
    w.clan->AddWorkerCountQueue(static_cast<int16_t>(c.queued - w.clan->GetWorkerCountQueue()));
    w.game->Main().GetGameSettings().SetGameMode(c.mode);
    w.game->Main().GetGameSettings().SetHumanPlayerCount(c.humans);
    EXPECT_EQ(planner.MayBuild(), c.passes);
  }
}

TEST(AiUnitProductionTest, FiguresAndOrdersAreCountedAndTheTablesStored) {
  SAiTestBuilderWorld w;
  CAiUnitProduction planner(w.clan->GetRef());
  CTestFigure* plain = w.game->AddFigure(w.clan->GetId(), w.team, 2, 70.0f, 70.0f, aitest::kUnitPlain);
  // The order raises the count to 1 and the arriving figure lowers it to 0. The entry itself stays
  // in the table, or at() would throw below.
  planner.NoteUnitOrdered(aitest::kUnitPlain);
  planner.OnFigureAdded(*plain);  // no weight entry: only the order ends
  EXPECT_EQ(planner.GetOrdered().at(aitest::kUnitPlain), 0u);
  planner.OnFigureRemoved(*plain);
  // Four different numbers, so that fields swapped between Save and load would show in the
  // comparison.
  planner.SetRequest({1, 69, 5, 2});
  CBaseMemoryStreamOutput out;
  planner.Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const CAiUnitProduction loaded(w.clan->GetRef(), in, kGdModeSavegame);
  // The load must use up exactly the bytes Save wrote; one left over would shift whatever follows
  // in a savegame.
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(loaded.GetRequest(), planner.GetRequest());
  EXPECT_EQ(loaded.GetOrdered(), planner.GetOrdered());

  // Version 1 has a table more in front, skipped; others end the load.
  std::string v1 = bytes.substr(0, 18) + std::string("\x01\x01\0\0\0\x07\0\0\0\x08\0\0\0", 13) + bytes.substr(19);
  // Byte 18 is the version. The first 18 bytes stay, the version becomes 1, twelve bytes of the
  // extra table are put in, and the rest goes on from byte 19. The length 13 is spelled out
  // because the literal holds zero bytes, at which a plain C string would end.
  CBaseMemoryStreamInput in1(v1.data(), static_cast<uint32_t>(v1.size()), false);
  EXPECT_EQ(CAiUnitProduction(w.clan->GetRef(), in1, kGdModeSavegame).GetOrdered(), planner.GetOrdered());
  std::string bad = bytes;
  bad[18] = 3;
  CBaseMemoryStreamInput in3(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_THROW(CAiUnitProduction(w.clan->GetRef(), in3, kGdModeSavegame), std::runtime_error);
}

TEST(AiUnitProductionTest, AFullQueueEndsTheSearchForUnitsLaterInIdOrder) {
  // Both sides of the limit: with 10 orders the busy building still gets the request, with 11 the
  // search stops and the free building is not tried.
  for (const uint32_t queued : {10u, 11u}) {
    SCOPED_TRACE(queued);
    SAiTestBuilderWorld w;
    CTestBuilding* full = w.game->AddBuilding(w.clan->GetId(), w.team, aitest::kBuildingPlain, 50.0f, 50.0f);
    CTestBuilding* idle = w.game->AddBuilding(w.clan->GetId(), w.team, aitest::kBuildingPlain, 70.0f, 50.0f);
    full->SetType(aitest::kBuildingPlain, true);  // with its record: it lists the units
    auto* queue = new CGdAspectUnitProductionRTS(full);
    new CGdAspectUnitProductionRTS(idle);
    w.clan->AddWarriorLimit(100);
    w.clan->AddWorkerCount(40);  // no worker wanted
    // The queue itself accepts the eleventh order, so the limit tested here is the planner's.
    for (uint32_t n = 0; n < queued; ++n) ASSERT_TRUE(queue->Produce(CResUnitID(aitest::kUnitPlain, 2), 0));
    CAiBlackboard& blackboard = *w.clan->GetBlackboard();
    CAiUnitProduction planner(w.clan->GetRef());
    // The unit of the full building comes first; the other would be free.
    blackboard.GetPossibleUnits() = {{aitest::kUnitPlain, {full->GetId(), aitest::kBuildingPlain}},
                                     {aitest::kUnitArcher, {idle->GetId(), aitest::kBuildingPlain}}};
    blackboard.SetJunction(CAiBlackboard::kJunctionWantMilitary, 1);
    planner.Decide();
    if (queued == 11) {
      EXPECT_TRUE(planner.GetRequest().IsEmpty());
    } else {
      EXPECT_EQ(planner.GetRequest(), (SAiProductionRequest{1, aitest::kUnitPlain, full->GetId(), 1}));
    }
  }
}

TEST(AiUnitProductionTest, DamageAsksForWorkersAtLevelTwoOnlyWithOneDrawInTen) {
  SAiTestBuilderWorld w;
  CTestBuilding* hq = w.game->AddBuilding(w.clan->GetId(), w.team, 131, 50.0f, 50.0f);
  new CGdAspectUnitProductionRTS(hq);
  CAiBlackboard& blackboard = *w.clan->GetBlackboard();
  CAiUnitProduction planner(w.clan->GetRef());
  blackboard.GetPossibleUnits() = {{69, {hq->GetId(), 131}}};
  blackboard.SetJunction(CAiBlackboard::kJunctionDamaged, 1);
  // A high limit keeps room for more workers, so the demand depends on the count raised below.
  w.clan->AddWorkerLimit(40);
  w.clan->AddWorkerCount(4);
  ASSERT_EQ(planner.WorkerDemand(), 2u);
  const auto workerRequests = [&] {
    int n = 0;
    for (int i = 0; i < 400; ++i) {
      // Without this a request from an earlier round would be counted again.
      planner.ClearRequest();
      planner.Decide();
      if (planner.GetRequest().IsEmpty()) continue;
      EXPECT_EQ(planner.GetRequest(), (SAiProductionRequest{1, 69, hq->GetId(), 1}));
      ++n;
    }
    return n;
  };
  const int urgent = workerRequests();
  // One draw in ten gives about 40 requests in 400 rounds with a standard deviation of 6, so the
  // bounds 15 and 70 lie at least four deviations away and chance rarely breaks them.
  EXPECT_GT(urgent, 15);
  EXPECT_LT(urgent, 70);
  while (planner.WorkerDemand() == 2) w.clan->AddWorkerCount(2);
  // The loop adds workers in pairs from 4, which keeps the number even and the worker test
  // passing. Demand must then be 1, not 0, or the next check would prove nothing.
  ASSERT_EQ(planner.WorkerDemand(), 1u);
  EXPECT_EQ(workerRequests(), 0);
  // Without the junction a level-1 clan asks now and then.
  blackboard.SetJunction(CAiBlackboard::kJunctionDamaged, 0);
  EXPECT_GT(workerRequests(), 0);
}

TEST(AiUnitProductionTest, ARefusedResurrectionKeepsTheRequestAndAMadeOneClearsIt) {
  // A versus game with a living altar and verdin not marked unavailable.
  struct SCase {
    const char* what;
    uint32_t verdin;
    bool avatarAlive;  // then the heroes are asked for; the clan has no hero stats
    bool kept;
  };
  // 499 and 500 stand on both sides of the price of the avatar's resurrection.
  const SCase cases[] = {
      {"avatar, too little verdin", 499, false, true},
      {"heroes without stats", 5000, true, true},
      {"avatar resurrected", 500, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SAiTestBuilderWorld w;
    w.game->Main().GetGameSettings().SetGameMode(3);
    CTestBuilding* altar = w.game->AddBuilding(w.clan->GetId(), w.team, aitest::kBuildingPvP, 60.0f, 60.0f);
    ASSERT_TRUE(altar->IsComplete());
    ASSERT_TRUE(w.clan->GetBlackboard()->IsGoodAvailable(CGdPlayerBase::kGoodVerdin));
    w.clan->AddWorkerCount(4);  // the worker test passes
    w.clan->AddGood(CGdPlayerBase::kGoodVerdin, c.verdin);
    // An id is enough for the avatar to count as alive.
    if (c.avatarAlive) w.clan->SetAvatarFigure(9999);
    CAiUnitProduction planner(w.clan->GetRef());
    // A unit no possible-unit entry names: no later step asks for it again.
    const SAiProductionRequest asked{1, aitest::kUnitArcher, altar->GetId(), 2};
    planner.SetRequest(asked);
    planner.Decide();
    if (c.kept) {
      EXPECT_EQ(planner.GetRequest(), asked);
      // A refused resurrection must not cost anything.
      EXPECT_EQ(w.clan->GetGoodAmount(CGdPlayerBase::kGoodVerdin), c.verdin);
    } else {
      // Allowed: the request goes (this world has no avatar record to
      // spawn, so the verdin stays).
      EXPECT_NE(planner.GetRequest(), asked);
    }
  }
}

}  // namespace
