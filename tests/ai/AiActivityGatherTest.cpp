/*
 * Checks how a gather group chooses a drop-off building and a deposit, and when its workers are
 * sent. The blackboard's building table is the shared state: each entry lists the groups using a
 * building and its deposits, and Update enters the group or moves it to another entry. Busy
 * workers keep the choice observable without an order, while idle ones are sent and set the used
 * resource. Hostile map values hold workers back or rule out deposits. One test leaves the fake
 * data behind and lets figures carry goods in the running game.
 */
#include "ai/AiActivityGatherRessource.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiMain.h"
#include "gd/GdMain.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/job/GdJobManager.h"
#include "res/ResFactionTables.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestTextOutput.h"

namespace {

constexpr uint32_t kGatherGood = 1;

// A clan with gatherers of good 1 and drop-off buildings that the test lists
// in the blackboard's building table, with deposits from the fake seam.
struct SGatherWorld {
  SGatherWorld() : game(Options()) {
    team = game.AddTeam("tm_Own");
    clan = game.AddClan("gatherer", team);
    clan->Activate();
    board = clan->GetBlackboard();
  }
  static CAiTestGame::SOptions Options() {
    CAiTestGame::SOptions options;
    options.width = options.height = 256;
    return options;
  }
  // A drop-off building of the good with its delivery point and deposits.
  uint32_t AddDropOff(float x, float z, const std::vector<uint32_t>& deposits, std::vector<uint32_t> users = {}) {
    const uint16_t type = GetFactionTypeIdByKind(kGatherGood, 1);
    const uint32_t id = game.AddBuilding(clan->GetId(), team, type, x, z)->GetId();
    // The delivery point lies 3 m east of the building, and the distances in these tests count
    // from it: a building at x = 50 delivers at x = 53.
    game.Seam()->positions[id] = {{x + 3.0f, z}};
    // The entry holds the user groups first and the deposits second.
    board->GetResourceBuildings()[id] = {std::move(users), deposits};
    return id;
  }
  uint32_t AddDeposit(float x, float z, uint32_t good = kGatherGood) {
    // Ids rise by one, so a test may name the deposit after first as first + 1.
    const uint32_t id = nextDeposit++;
    game.Seam()->deposits.push_back({id, x, z, good, 100, 100});
    return id;
  }
  // A gather group of two workers, idle when asked.
  CAiGroup* NewGroup(bool idle) {
    CAiGroup* group = AiCreateGroup(std::make_unique<CAiActivityGatherRessource>(clan->GetRef(), kGatherGood),
                                    clan->GetRef(), CAiGroup::kTypeGather, 0);
    for (int n = 0; n < 2; ++n) {
      CTestFigure* worker = game.AddFigure(clan->GetId(), team, CGdFigure::kTaskWorker, 20.0f, 20.0f);
      // A worker without a job chain counts as busy and gets no order; the empty chain makes it
      // idle.
      if (idle) worker->GetJobManager().EnsureChain();
      group->AddFigure(worker->GetId());
    }
    return group;
  }
  static CAiActivityGatherRessource& Gather(CAiGroup& group) {
    // The cast is unchecked and holds only while the group still has the gather activity it was
    // created with.
    return *static_cast<CAiActivityGatherRessource*>(group.GetActivity());
  }
  void SetHostile(float x, float z, uint32_t layer, uint16_t value) {
    // The value applies to the whole grid cell around the point, so deposits close together share
    // it.
    clan->GetInfMapEnemy()->SetValue(game.Ai().GetGridMap().WorldToCell(x, z), layer, value);
  }

  CAiTestGame game;
  uint8_t team = 0;
  CAiClan* clan = nullptr;
  CAiBlackboard* board = nullptr;
  uint32_t nextDeposit = 900000;
};

TEST(AiActivityGatherTest, ACrowdedBuildingSendsItsGroupToSearchAgain) {
  // Users besides the group: 2 make the building crowded (3 groups, 6 > 5
  // deposits), 1 does not.
  for (const auto& [others, crowded] : {std::pair<uint32_t, bool>{2, true}, {1, false}}) {
    SCOPED_TRACE(others);
    SGatherWorld w;
    std::vector<uint32_t> near;
    for (int n = 0; n < 5; ++n) near.push_back(w.AddDeposit(60.0f + n, 50.0f));
    std::vector<uint32_t> users;
    // Made-up ids without a group behind them. They count as users all the same, as the sizes
    // checked below show.
    for (uint32_t n = 0; n < others; ++n) users.push_back(70000 + n);
    const uint32_t a = w.AddDropOff(50.0f, 50.0f, near, users);
    CAiGroup* group = w.NewGroup(false);  // busy members: no order, the choice stays
    CAiActivityGatherRessource& gather = SGatherWorld::Gather(*group);
    // The first update has a single building to choose from, so even a crowded one is taken and
    // the group is entered in its list.
    EXPECT_EQ(gather.Update(1, group->GetRef()), CAiActivity::kRunning);
    EXPECT_EQ(gather.GetIdBuildingUsed(), a);
    EXPECT_EQ(w.board->GetResourceBuildings()[a].groups.size(), others + 1);
    ASSERT_NE(gather.GetIdResourceFound(), 0u);

    // A far building that nobody uses outweighs any used one.
    const uint32_t b = w.AddDropOff(150.0f, 150.0f, {w.AddDeposit(160.0f, 150.0f)});
    // With 2 others there are 3 groups of 2 workers, and 6 is more than the 5 deposits, so the
    // group searches again. With 1 other, 4 workers fit and the better building b is not even
    // considered.
    EXPECT_EQ(gather.Update(1, group->GetRef()), CAiActivity::kRunning);
    EXPECT_EQ(gather.GetIdBuildingUsed(), crowded ? b : a);
    // A change of building must take the group out of the old list as well as enter it in the new
    // one, or the old building would stay crowded.
    EXPECT_EQ(w.board->GetResourceBuildings()[a].groups.size(), crowded ? others : others + 1);
    EXPECT_EQ(w.board->GetResourceBuildings()[b].groups.size(), crowded ? 1u : 0u);
  }
}

TEST(AiActivityGatherTest, TheChoiceStopsAtAKeyBeyondTheBestPathLength) {
  for (const auto& [length, lookups] : {std::pair<float, size_t>{100.0f, 1}, {130.0f, 2}}) {
    SCOPED_TRACE(length);
    SGatherWorld w;
    // Delivery point (53, 50), one user: keys 100 and 121 (squared distances).
    const uint32_t first = w.AddDeposit(63.0f, 50.0f);
    w.AddDeposit(64.0f, 50.0f);
    w.AddDropOff(50.0f, 50.0f, {first, first + 1}, {70000});
    // A plain copy, because a structured binding can't be captured by a lambda before C++20.
    const float l = length;
    w.game.PathGrid().pathLength = [l](float, float, float, float) { return l; };
    // Emptied so that the count below starts from zero.
    w.game.PathGrid().ranges.clear();
    CAiGroup* group = w.NewGroup(false);
    // Both paths have the same length in each case, so the second deposit can't beat the first,
    // even when it is looked up.
    EXPECT_EQ(SGatherWorld::Gather(*group).FindResource(1, group->GetRef()), first);
    // With a best length of 100 the next key, 121, ends the search after one lookup. With 130 the
    // key 121 is still below the best, so a second path is asked for.
    EXPECT_EQ(w.game.PathGrid().ranges.size(), lookups);
  }
}

TEST(AiActivityGatherTest, HostileLayersAbove300HoldTheWorkersBack) {
  struct SCase {
    uint16_t layer3, layer1;
    bool held;
  };
  // Both layers must exceed 300 for the place to count as hostile; 300 in either one lets the
  // workers go.
  for (const SCase& c : {SCase{301, 301, true}, SCase{301, 300, false}, SCase{300, 301, false}}) {
    SCOPED_TRACE(std::to_string(c.layer3) + " " + std::to_string(c.layer1));
    SGatherWorld w;
    const uint32_t deposit = w.AddDeposit(60.0f, 50.0f);
    w.AddDropOff(50.0f, 50.0f, {deposit});
    w.SetHostile(60.0f, 50.0f, 3, c.layer3);
    w.SetHostile(60.0f, 50.0f, 1, c.layer1);
    CAiGroup* group = w.NewGroup(true);
    CAiActivityGatherRessource& gather = SGatherWorld::Gather(*group);
    // Two updates, so that a second report of the same place would show in the list size.
    for (int n = 0; n < 2; ++n) EXPECT_EQ(gather.Update(1, group->GetRef()), CAiActivity::kRunning);
    EXPECT_EQ(w.board->GetAttackThere().size(), c.held ? 1u : 0u);
    // The used resource is set when workers are sent, so 0 means that they are still waiting.
    EXPECT_EQ(gather.GetIdResourceUsed(), c.held ? 0u : deposit);
    if (!c.held) continue;
    // The enemy leaves: the place leaves the list and the workers go.
    w.SetHostile(60.0f, 50.0f, 1, 300);
    EXPECT_EQ(gather.Update(1, group->GetRef()), CAiActivity::kRunning);
    EXPECT_TRUE(w.board->GetAttackThere().empty());
    EXPECT_EQ(gather.GetIdResourceUsed(), deposit);
  }
}

TEST(AiActivityGatherTest, WithoutADropOffTheActivityEndsAndTheGoodIsUnavailable) {
  SGatherWorld w;
  w.AddDeposit(60.0f, 50.0f);
  // A drop-off of another good does not count.
  const uint16_t other = GetFactionTypeIdByKind(4, 1);
  const uint32_t wood = w.game.AddBuilding(w.clan->GetId(), w.team, other, 50.0f, 50.0f)->GetId();
  // The building exists but takes good 4, so its entry must survive the search that passes over
  // it.
  w.board->GetResourceBuildings()[wood] = {{}, {}};
  // An entry whose building is gone is dropped.
  w.board->GetResourceBuildings()[123456] = {{}, {}};
  CAiGroup* group = w.NewGroup(true);
  CAiActivityGatherRessource& gather = SGatherWorld::Gather(*group);
  ASSERT_TRUE(w.board->IsGoodAvailable(kGatherGood));
  EXPECT_EQ(gather.Update(1, group->GetRef()), CAiActivity::kFinished);
  // The failed search changes the blackboard for this good alone; good 4 stays available.
  EXPECT_FALSE(w.board->IsGoodAvailable(kGatherGood));
  EXPECT_TRUE(w.board->IsGoodAvailable(4));
  EXPECT_EQ(gather.GetIdBuildingUsed(), 0u);
  // Looked up with count(), because operator[] would create the very entry that should be gone.
  EXPECT_EQ(w.board->GetResourceBuildings().count(123456), 0u);
  EXPECT_EQ(w.board->GetResourceBuildings().count(wood), 1u);
}

TEST(AiActivityGatherTest, FallsBackToDepositsNearTheFirstDeliveryPointAwayFromEnemies) {
  SGatherWorld w;
  const uint32_t a = w.AddDropOff(50.0f, 50.0f, {});  // lists no deposit
  const uint32_t hostile = w.AddDeposit(55.0f, 50.0f);
  const uint32_t free = w.AddDeposit(70.0f, 50.0f);
  w.AddDeposit(56.0f, 50.0f, 4);  // another good
  // A value of 1 in layer 0 already rules out a deposit here. The free deposit is 15 m further
  // east, beyond the reach of this cell.
  w.SetHostile(55.0f, 50.0f, 0, 1);
  CAiGroup* group = w.NewGroup(false);
  CAiActivityGatherRessource& gather = SGatherWorld::Gather(*group);
  // From the delivery point (53, 50) the hostile deposit is 2 m away, the one of good 4 is 3 m and
  // the free one 17 m; the farthest is the only one left.
  EXPECT_EQ(gather.FindResource(1, group->GetRef()), free);
  EXPECT_NE(free, hostile);
  EXPECT_FLOAT_EQ(gather.GetStartPosition().x, 53.0f);
  // A deposit found this way belongs to no table entry, so no building is noted and the group
  // joins no user list.
  EXPECT_EQ(gather.GetIdBuildingUsed(), 0u);
  EXPECT_TRUE(w.board->GetResourceBuildings()[a].groups.empty());
  // Sector 0 (members in different sectors) finds nothing.
  EXPECT_EQ(gather.FindResource(0, group->GetRef()), 0u);
}

TEST(AiActivityGatherTest, GatherersDeliverThroughTheGamesCollectChain) {
  SGatherWorld w;
  auto* deposit = new CGdObjectResource(1, CGeoVector3(64.0f, 0.0f, 50.0f), 0.0f, 400, 400, kGatherGood);
  w.game.Main().GetIdAdministration().RegisterEntity(deposit);
  // The seam lists the deposit under the id of the real entity, so the deposit that the group
  // picks is the object that the game's jobs work on.
  w.game.Seam()->deposits.push_back({deposit->GetId(), 64.0f, 50.0f, kGatherGood, 400, 400});
  const uint32_t dropOff = w.AddDropOff(50.0f, 50.0f, {deposit->GetId()});
  auto* building = static_cast<CGdBuilding*>(w.game.Main().GetIdAdministration().GetEntity(dropOff));
  // Nine values of an identity rotation, then the offset (3, 0, 0): the building's real place
  // matches the delivery point that the seam reports.
  building->GetPositionList().InitFromLocators({{1, 0, 0, 0, 1, 0, 0, 0, 1, 3.0f, 0, 0}});
  building->GetPositionList().ValidatePositions(true);
  CAiGroup* group = w.NewGroup(true);
  for (const uint32_t id : group->GetFigures()) {
    auto* worker = static_cast<CGdFigure*>(w.game.Main().GetIdAdministration().GetEntity(id));
    // The workers have to cover the way between deposit and building many times, so they need real
    // movement values.
    worker->SetWalkSpeedWalk(3.0f);
    worker->SetWalkSpeedRun(3.0f);
    worker->SetAcceleration(10.0f);
    worker->SetRotationSpeed(20.0f);
  }
  const uint32_t before = w.clan->GetGoodAmount(kGatherGood);
  w.game.Run(1500);
  ASSERT_EQ(AiGetGroup(group->GetRef()), group);
  EXPECT_EQ(SGatherWorld::Gather(*group).GetIdResourceUsed(), deposit->GetId());
  // Both ends of the chain are checked: the clan has gained and the deposit has shrunk.
  EXPECT_GT(w.clan->GetGoodAmount(kGatherGood), before);
  EXPECT_LT(deposit->GetResourceAmountCurrent(), 400);
}

TEST(AiActivityGatherTest, RecordsRoundTripAndOlderVersionsLackTheIds) {
  CAiTestGame game(CAiTestGame::SOptions{});
  SGdEntityRef clan;
  clan.Set(11, 0, 7);
  const CAiActivityGatherRessource gather(clan, 5);
  const std::string bytes = AiActivityRecord(gather);
  // Offset of the version byte: version, good, start position (8 bytes) and three ids (12 bytes)
  // make the last 25 bytes.
  const size_t block = bytes.size() - (1 + 4 + 8 + 12);
  const auto back = AiLoadActivityRecord(bytes);
  ASSERT_NE(dynamic_cast<CAiActivityGatherRessource*>(back.get()), nullptr);
  EXPECT_EQ(back->GetObjectType(), 5u);
  CTestTextOutput a, b;
  gather.DumpDesync(a);
  back->DumpDesync(b);
  EXPECT_EQ(a.Text(), b.Text());
  // Two equal dumps could both be wrong, so a part of the text is compared with a fixed string
  // too.
  EXPECT_NE(a.Text().find("Resource type: 5\nStartposition x: "), std::string::npos);

  // Version 1: two discarded values after the good, none of the three ids.
  std::string v1 = bytes.substr(0, block) + '\x01' + bytes.substr(block + 1, 4) + std::string(8, '\x07') +
                   bytes.substr(block + 5, 8);
  const auto old = AiLoadActivityRecord(v1);
  const auto* g = dynamic_cast<CAiActivityGatherRessource*>(old.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetObjectType(), 5u);
  // Version 1 has no ids to read, so they must come out as 0 and not as bytes of the filler.
  EXPECT_EQ(g->GetIdResourceUsed() + g->GetIdBuildingUsed() + g->GetIdResourceFound(), 0u);

  std::string bad = bytes;
  bad[block] = 5;
  EXPECT_THROW(AiLoadActivityRecord(bad), std::runtime_error);
}

}  // namespace
