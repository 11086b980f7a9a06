// The activities only stored group records bring back: the simple attack
// (type 2) and the patrol (type 15).

#include "ai/AiActivityPatrol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiActivityAttackSimple.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiMain.h"
#include "ai/AiWorldSeamGame.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdPlayer.h"
#include "gd/job/GdJobManager.h"
#include "res/ResFactionTables.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

// Sector 1 left of x = 150, sector 2 right of it.
struct SStoredActivityWorld {
  SStoredActivityWorld() : game(Options()) {
    game.Run(5);
    own = game.AddTeam("tm_Own");
    foe = game.AddTeam("tm_Foe");
    game.Ai().SetValue("keeper", 5, 1);
    clan = game.AddClan("keeper", own);
    clan->Activate();
    // The border belongs to sector 2: x = 150 is not less than 150. Sector 0 does not occur here;
    // tests pass it to Update themselves.
    game.PathGrid().sector = [](const CGeoVector3& p) -> uint32_t { return p.x < 150.0f ? 1 : 2; };
  }
  static CAiTestGame::SOptions Options() {
    CAiTestGame::SOptions options;
    options.width = 256;
    options.height = 256;
    return options;
  }
  CAiGroup* Group(std::unique_ptr<CAiActivity> activity, const std::vector<SAiPoint>& members) {
    // The group takes over the activity, so tests reach it afterwards through GetActivity().
    CAiGroup* g = AiCreateGroup(std::move(activity), clan->GetRef(), CAiGroup::kTypeConstruction, 0);
    for (const SAiPoint& p : members) {
      CTestFigure* f = game.AddFigure(clan->GetId(), own, 4, p.x, p.z, aitest::kUnitPlain);
      // An empty job chain makes the member idle, which the patrol needs before it moves on.
      f->GetJobManager().EnsureChain();
      g->AddFigure(f->GetId());
    }
    return g;
  }
  // A building of the clan whose entrance is the point.
  CTestBuilding* Building(uint16_t type, SAiPoint entrance) {
    CTestBuilding* b = game.AddBuilding(clan->GetId(), own, type, entrance.x, entrance.z);
    // The building stands on the same point, but the activities are to take the entrance from this
    // table.
    game.Seam()->positions[b->GetId()] = {entrance};
    return b;
  }
  template <class T>
  static std::string Bytes(const T& activity, bool crc) {
    CBaseMemoryStreamOutput out;
    // The checksum form leaves out state that the stored form keeps, so the two serve different
    // comparisons.
    crc ? activity.WriteCrc(out) : activity.Save(out);
    // Built with a length, as the bytes contain zeros.
    return {reinterpret_cast<const char*>(out.GetData()), out.GetSize()};
  }
  template <class T>
  static std::unique_ptr<CAiActivity> Load(uint32_t type, const std::string& bytes) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    // Save writes no type, so the caller has to name it.
    return AiCreateActivityFromStream(type, in);
  }

  CAiTestGame game;
  uint8_t own = 0, foe = 0;
  CAiClan* clan = nullptr;
};

SGdEntityRef RefOf(const CGdEntity& e) { return e.GetRef(); }

TEST(AiActivityAttackSimpleTest, APositionIsFoundOnceInTheSectorAndKeptUntilTheTargetIsGone) {
  SStoredActivityWorld w;
  CTestFigure* far = w.game.AddFigure(0, w.foe, 4, 200.0f, 40.0f, aitest::kUnitPlain);
  CTestFigure* near = w.game.AddFigure(0, w.foe, 4, 60.0f, 40.0f, aitest::kUnitPlain);
  CAiGroup* g = w.Group(std::make_unique<CAiActivityAttackSimple>(w.clan->GetRef(), RefOf(*far)), {{20, 20}});
  auto* a = static_cast<CAiActivityAttackSimple*>(g->GetActivity());
  EXPECT_EQ(a->GetType(), 2u);
  // Another sector: nothing found, running.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(a->Update(1, g->GetRef()), 0);
  // The target at x = 200 is in sector 2 and the group is updated in sector 1, so the position
  // stays zero while the activity keeps running.
  EXPECT_TRUE(AiIsZeroPoint(a->GetAttackPosition()));
  EXPECT_EQ(a->Update(0, g->GetRef()), 0);

  // This activity belongs to no group; it borrows the group's reference for each update, so the
  // game does not step it in between.
  CAiActivityAttackSimple b(w.clan->GetRef(), RefOf(*near));
  EXPECT_EQ(b.Update(1, g->GetRef()), 0);
  EXPECT_FLOAT_EQ(b.GetAttackPosition().x, 60.0f);
  EXPECT_EQ(b.GetPositionFound(), 1u);
  near->SetPosition({80.0f, 0.0f, 40.0f});
  EXPECT_EQ(b.Update(1, g->GetRef()), 0);
  // The target has moved to x = 80, but a found position is not looked up again.
  EXPECT_FLOAT_EQ(b.GetAttackPosition().x, 60.0f);
  delete near;
  // The reference no longer leads to an entity, which ends the activity with 1. The pointer near
  // must not be used after the delete.
  EXPECT_EQ(b.Update(1, g->GetRef()), 1);

  // The target is not part of the checksum; the stored block round-trips.
  CAiActivityAttackSimple c(w.clan->GetRef(), RefOf(*w.clan));
  // One activity targets a figure and the other a clan, and neither has found a position, so the
  // target is the only difference between them.
  EXPECT_EQ(SStoredActivityWorld::Bytes(*a, true), SStoredActivityWorld::Bytes(c, true));
  const std::string saved = SStoredActivityWorld::Bytes(b, false);
  const auto loaded = SStoredActivityWorld::Load<CAiActivityAttackSimple>(2, saved);
  ASSERT_NE(loaded, nullptr);
  // Saving the loaded copy must give the same bytes, which covers each stored field without naming
  // it.
  EXPECT_EQ(SStoredActivityWorld::Bytes(static_cast<const CAiActivityAttackSimple&>(*loaded), false), saved);
}

TEST(AiActivityAttackSimpleTest, APlayerIsAttackedAtItsHeadquartersEntrance) {
  SStoredActivityWorld w;
  auto* enemy = GdTestSpawn<CGdPlayer>(1u, 1u, 1u, w.foe, uint8_t{2}, CTestRPGRecord());
  CTestBuilding* hq = w.game.AddBuilding(enemy->GetId(), w.foe, GetFactionTypeId09(1), 100.0f, 100.0f);
  // The entrance is 4 m east of the building, so x = 104 can't be mistaken for the building's own
  // position at 100.
  w.game.Seam()->positions[hq->GetId()] = {{104.0f, 100.0f}};
  CAiGroup* g = w.Group(std::make_unique<CAiActivityAttackSimple>(w.clan->GetRef(), RefOf(*enemy)), {{20, 20}});
  auto* a = static_cast<CAiActivityAttackSimple*>(g->GetActivity());
  EXPECT_EQ(a->Update(1, g->GetRef()), 0);
  EXPECT_FLOAT_EQ(a->GetAttackPosition().x, 104.0f);
  EXPECT_FLOAT_EQ(a->GetAttackPosition().z, 100.0f);
}

// The entrance is the headquarters' first place wide enough for the group's
// largest member: the game's world seam looks it up by the size class the
// group takes from its members.
TEST(AiActivityAttackSimpleTest, TheEntranceIsThePlaceForTheGroupsLargestMember) {
  SStoredActivityWorld w;
  // With the game's own seam the entrance comes from the building's position list, so this test
  // fills that list and not the fake table.
  w.game.Ai().SetWorldSeam(std::make_unique<CAiWorldSeamGame>());
  auto* enemy = GdTestSpawn<CGdPlayer>(1u, 1u, 1u, w.foe, uint8_t{2}, CTestRPGRecord());
  CTestBuilding* hq = w.game.AddBuilding(enemy->GetId(), w.foe, GetFactionTypeId09(1), 100.0f, 100.0f);
  // An identity rotation followed by the offset (4, 0, 0).
  hq->GetPositionList().InitFromLocators({{1, 0, 0, 0, 1, 0, 0, 0, 1, 4.0f, 0, 0}});
  hq->GetPositionList().ValidatePositions(true);
  const CGdEntityPositionList::SPosition& place = hq->GetPositionList().GetPosition(0);
  // The place must hold a transform for size class 2, or the larger group would have no entrance
  // of its own to find.
  ASSERT_TRUE(place.HasTransform(2));
  const CGeoVector3 one = place.GetTransform(1).translation;
  const CGeoVector3 two = place.GetTransform(2).translation;
  // If both transforms were at one spot, the final comparison would pass whichever class the group
  // used.
  ASSERT_GT(std::abs(two.x - one.x) + std::abs(two.z - one.z), 0.2f);
  // Two attack groups in their steps: one of plain figures, one that also
  // holds a figure of the second size.
  CAiGroup* small = w.Group(std::make_unique<CAiActivityAttackSimple>(w.clan->GetRef(), RefOf(*enemy)), {{20, 20}});
  CAiGroup* large = w.Group(std::make_unique<CAiActivityAttackSimple>(w.clan->GetRef(), RefOf(*enemy)), {{24, 20}});
  CTestFigure* big = w.game.AddFigure(w.clan->GetId(), w.own, 4, 26.0f, 20.0f, aitest::kUnitPlain);
  // The class is set before the figure joins, because the group takes its size from its members.
  big->SetRadiusClass(2);
  big->GetJobManager().EnsureChain();
  large->AddFigure(big->GetId());
  const auto attack = [](CAiGroup* g) { return static_cast<CAiActivityAttackSimple*>(g->GetActivity()); };
  // Stops as soon as both groups have a position. After 100 steps without one the loop ends
  // anyway, and the comparisons below report it.
  for (int step = 0; step < 100 && (AiIsZeroPoint(attack(small)->GetAttackPosition()) ||
                                    AiIsZeroPoint(attack(large)->GetAttackPosition()));
       ++step) {
    w.game.Run(1);
  }
  for (CAiGroup* g : {small, large}) {
    SCOPED_TRACE(g == small ? "plain" : "with a larger member");
    const CGeoVector3& want = g == small ? one : two;
    EXPECT_FLOAT_EQ(attack(g)->GetAttackPosition().x, want.x);
    EXPECT_FLOAT_EQ(attack(g)->GetAttackPosition().z, want.z);
  }
}

TEST(AiActivityPatrolTest, TheRouteKeepsEntrancesFortyMetresApartEachBeforeItsNearestNeighbour) {
  SStoredActivityWorld w;
  const uint16_t hq = GetFactionTypeId09(1);
  w.Building(hq, {20.0f, 20.0f});
  w.Building(hq, {20.0f, 50.0f});   // 30 m from the first: left out
  w.Building(hq, {100.0f, 20.0f});  // nearest the first: goes before it
  w.Building(hq, {200.0f, 20.0f});  // another sector
  w.Building(aitest::kBuildingPlain, {20.0f, 120.0f});  // not an important building
  CAiActivityPatrol a(w.clan->GetRef(), 0);
  a.BuildRoute(1);
  // Of five buildings two remain. The entrance at (20, 50) is under 40 m from the first, one
  // building is in sector 2 and one is of a plain type. (100, 20) is 80 m away and goes in front
  // of (20, 20).
  ASSERT_EQ(a.GetRoute().size(), 2u);
  EXPECT_FLOAT_EQ(a.GetRoute()[0].x, 100.0f);
  EXPECT_FLOAT_EQ(a.GetRoute()[1].x, 20.0f);
}

TEST(AiActivityPatrolTest, IdleMembersFarAwayMoveThePointOnAndABuildingEventSendsItBackToTheFirst) {
  SStoredActivityWorld w;
  const uint16_t hq = GetFactionTypeId09(1);
  w.Building(hq, {20.0f, 20.0f});
  w.Building(hq, {100.0f, 20.0f});
  w.Building(hq, {100.0f, 100.0f});
  // (60, 60) is about 57 m from each of the three entrances, so the idle member counts as far away
  // whichever point is current, and each update moves on.
  CAiGroup* g = w.Group(std::make_unique<CAiActivityPatrol>(w.clan->GetRef(), 0), {{60, 60}});
  auto* a = static_cast<CAiActivityPatrol*>(g->GetActivity());
  // The route is built at the first update.
  std::vector<float> xs;
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(a->Update(1, g->GetRef()), 0);
    // x + z is 40, 120 or 200 for the three entrances, so one number identifies a point.
    xs.push_back(a->GetCurrentPoint().x + a->GetCurrentPoint().z);
  }
  ASSERT_EQ(a->GetRoute().size(), 3u);
  // Expected values are read from the route itself, so the test does not depend on the order in
  // which it was built.
  const auto sum = [&](size_t i) { return a->GetRoute()[i].x + a->GetRoute()[i].z; };
  // From the last point the next is the first.
  EXPECT_EQ(xs, (std::vector<float>{sum(0), sum(1), sum(2), sum(0)}));

  CTestBuilding* extra = w.Building(aitest::kBuildingPlain, {140.0f, 140.0f});
  // The event is delivered by hand. Even a plain building, which would not enter the route, sets
  // the flag.
  a->OnBuildingAdded(*extra, 1);
  EXPECT_EQ(a->GetRouteChanged(), 1u);
  for (int n = 0; n < 3; ++n) {
    a->Update(1, g->GetRef());
    // The member is still idle and far away, yet the point stays on the first entry, because the
    // flag remains set from one update to the next.
    EXPECT_FLOAT_EQ(a->GetCurrentPoint().x + a->GetCurrentPoint().z, sum(0)) << n;
  }

  // Stored and read back: route and flags, never the current point.
  const std::string saved = SStoredActivityWorld::Bytes(*a, false);
  const auto loaded = SStoredActivityWorld::Load<CAiActivityPatrol>(15, saved);
  const auto& copy = static_cast<const CAiActivityPatrol&>(*loaded);
  EXPECT_EQ(copy.GetRoute().size(), 3u);
  EXPECT_EQ(copy.GetRouteChanged(), 1u);
  EXPECT_TRUE(AiIsZeroPoint(copy.GetCurrentPoint()));
  // The original has a current point and the copy has none, so equal checksums show that the point
  // is not part of them.
  EXPECT_EQ(SStoredActivityWorld::Bytes(copy, true), SStoredActivityWorld::Bytes(*a, true));
}

TEST(AiActivityPatrolTest, WithoutARouteTheGroupGathersOrTheActivityFails) {
  SStoredActivityWorld w;
  CAiGroup* fails = w.Group(std::make_unique<CAiActivityPatrol>(w.clan->GetRef(), 0), {{60, 60}});
  // There is no building and so no route. With 0 as second argument the activity has nothing to
  // fall back on and fails with 2.
  EXPECT_EQ(fails->GetActivity()->Update(1, fails->GetRef()), 2);
  CAiGroup* home = w.Group(std::make_unique<CAiActivityPatrol>(w.clan->GetRef(), 1), {{60, 60}});
  // With 1 as second argument the group goes to this target instead. The member at (60, 60) is 1 m
  // away, so the first update already ends with 1.
  home->GetActivity()->SetGotoTarget({61.0f, 60.0f});
  EXPECT_EQ(home->GetActivity()->Update(1, home->GetRef()), 1);  // already there
}

TEST(AiActivityPatrolTest, StoredBlocksOfOtherVersionsAreRefused) {
  SStoredActivityWorld w;
  CAiActivityPatrol patrol(w.clan->GetRef(), 1);
  CAiActivityAttackSimple simple(w.clan->GetRef(), RefOf(*w.clan));
  // The plain activity stores just the common base block, so its length is the offset of the
  // version byte in both derived records.
  const std::string base = SStoredActivityWorld::Bytes(static_cast<const CAiActivity&>(CAiActivityNone(w.clan->GetRef())), false);
  for (const auto& [type, bytes] : {std::pair<uint32_t, std::string>{15, SStoredActivityWorld::Bytes(patrol, false)},
                                    {2, SStoredActivityWorld::Bytes(simple, false)}}) {
    // The values on both sides of 1 must throw, so neither an older nor a newer block is read with
    // the present layout.
    for (char version : {0, 2}) {
      std::string bad = bytes;
      bad[base.size()] = version;
      EXPECT_THROW(SStoredActivityWorld::Load<CAiActivity>(type, bad), std::runtime_error) << type;
    }
  }
}

}  // namespace
