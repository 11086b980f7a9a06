/*
 * Checks how construction activities wait for, search for and record a building site. The timeout
 * test keeps the activity outside its group and updates it by hand, so the exact step of failure
 * can be seen. The search test makes its calls on one object in a fixed order, because each
 * snapped find depends on the last site kept from the call before. The tower test works through
 * the clan's map of defence zones, which placement reads and writes, and the record test cuts a
 * stored block down to its older form.
 */
#include "ai/AiActivityConstruct.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "ai/AiPersonality.h"
#include "gd/GdMain.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/AiTestKit.h"

namespace {

constexpr uint32_t kUnplaceablePlan = 9999;  // no such building: never placed

// An active clan "builder" on a 256 m map.
struct SConstructSiteWorld {
  SConstructSiteWorld() : game(Options()) {
    clan = game.AddClan("builder", game.AddTeam("tm_Own"));
    clan->Activate();
  }
  static CAiTestGame::SOptions Options() {
    CAiTestGame::SOptions options;
    options.width = options.height = 256;
    return options;
  }
  CAiTestGame game;
  CAiClan* clan = nullptr;
};

// The limit is 3000 steps in mode 1 and 5000 in mode 3. Exactly at the limit the activity still
// goes on; one step later it fails.
TEST(AiActivityConstructTest, AnUnplacedPlanFailsAfterItsTimeAndMarksItsEnd) {
  for (const auto& [mode, limit] : {std::pair<uint32_t, uint32_t>{1, 3000}, {3, 5000}}) {
    CAiTestGame::SOptions options;
    options.width = options.height = 256;
    options.gameMode = mode;
    CAiTestGame game(options);
    const uint8_t team = game.AddTeam("tm_Own");
    CAiClan* clan = game.AddClan("builder", team);
    clan->Activate();
    // The group gets an idle activity of its own, so the construct activity is updated only by the
    // two calls below and not by the running game.
    CAiGroup* group = AiCreateGroup(std::make_unique<CAiActivityNone>(clan->GetRef()), clan->GetRef(), 3, 0);
    group->AddFigure(game.AddFigure(clan->GetId(), team, 4, 30.0f, 30.0f)->GetId());  // keeps the group alive
    auto construct = std::make_unique<CAiActivityConstructBuildingNormal>(clan->GetRef(), kUnplaceablePlan, 1);
    game.Run(limit);
    EXPECT_NE(construct->Update(1, group->GetRef()), CAiActivity::kFailed) << mode;
    game.Run(1);
    EXPECT_EQ(construct->Update(1, group->GetRef()), CAiActivity::kFailed) << mode;
    EXPECT_FALSE(construct->IsPlaced());
    // The plan's entry is read after the activity is gone. Using at() makes a missing entry throw
    // instead of adding a zero one.
    construct.reset();
    EXPECT_EQ(clan->GetBlackboard()->GetOrderedBuildings().at(kUnplaceablePlan), 0xFFFFFFFFu) << mode;
  }
}

TEST(AiActivityConstructTest, TheSiteSearchSnapsAndFindsTheNearestCellThatPasses) {
  SConstructSiteWorld w;
  CAiClan* clan = w.clan;
  constexpr uint16_t kType = 115;
  CAiActivityConstructBuildingNormal construct(clan->GetRef(), kType, 1);
  // A free point snaps to the 0.7 m grid; without snapping the point itself.
  const CGeoVector3 free = construct.FindBuildingSite(clan->GetId(), CGeoVector3(100.3f, 0.0f, 60.3f), 0.0f, kType,
                                                      false, true);
  // 100.3 / 0.7 is 143.3 and 60.3 / 0.7 is 86.1, so the point goes down to cell (143, 86), which
  // is (100.1, 60.2).
  EXPECT_FLOAT_EQ(free.x, 143.0f * 0.7f);
  EXPECT_FLOAT_EQ(free.z, 86.0f * 0.7f);
  EXPECT_FLOAT_EQ(construct.GetLastBuild()[0], free.x);
  const CGeoVector3 unsnapped = construct.FindBuildingSite(clan->GetId(), CGeoVector3(100.3f, 0.0f, 60.3f), 0.0f,
                                                           kType, false, false);
  // The requested point comes back even though the last site is only about 0.2 m away.
  EXPECT_FLOAT_EQ(unsnapped.x, 100.3f);

  // Beyond the map's edge the rings find a cell inside: (5, -1) of ring 5,
  // since (5, 0) is not more than 0.1 m nearer.
  const CGeoVector3 edge =
      construct.FindBuildingSite(clan->GetId(), CGeoVector3(-3.0f, 0.0f, 60.3f), 0.0f, kType, false, true);
  // -3.0 / 0.7 is -4.3 and snaps down to cell -5; five cells further is x = 0, the first column on
  // the map. The range leaves room for float rounding.
  EXPECT_GE(edge.x, 0.0f);
  EXPECT_LT(edge.x, 0.7f);
  EXPECT_NEAR(edge.z, free.z - 0.7f, 1e-4f);
  // A new find within 2.8 m of the last site keeps answering that site.
  const CGeoVector3 again =
      construct.FindBuildingSite(clan->GetId(), CGeoVector3(-3.0f, 0.0f, 61.7f), 0.0f, kType, false, true);
  // 61.7 snaps to 61.6, and one cell less is 60.9. That is 1.4 m from the last site at 59.5, so
  // the last site is answered.
  EXPECT_FLOAT_EQ(again.z, edge.z);
  const CGeoVector3 moved =
      construct.FindBuildingSite(clan->GetId(), CGeoVector3(-3.0f, 0.0f, 64.0f), 0.0f, kType, false, true);
  // 64.0 snaps to 63.7, and one cell less is 63.0. At 3.5 m from 59.5 the new find replaces the
  // last site.
  EXPECT_GT(moved.z, edge.z + 2.8f);
  // Nothing within seven cells: the zero vector, and the last site is forgotten.
  const CGeoVector3 none =
      construct.FindBuildingSite(clan->GetId(), CGeoVector3(-20.0f, 0.0f, 60.0f), 0.0f, kType, false, true);
  // -20 / 0.7 snaps down to cell -29, and seven cells further is -22, still off the map.
  EXPECT_TRUE(none.x == 0.0f && none.y == 0.0f && none.z == 0.0f);
  // The largest float stands for no last site: no later find can be within 2.8 m of it.
  EXPECT_EQ(construct.GetLastBuild()[0], std::numeric_limits<float>::max());
}

TEST(AiActivityConstructTest, ATowerGoesToTheLaterOfEqualAreasWithoutOne) {
  SConstructSiteWorld w;
  CAiTestGame& game = w.game;
  CAiClan* clan = w.clan;
  // A reference into the clan's own map, so the entries set here steer the placement and its
  // result can be read back.
  auto& zones = clan->GetPersonality()->GetDefenseZones();
  std::vector<SGdEntityRef> areas;
  for (const float x : {60.0f, 120.0f, 180.0f}) {
    auto* area = new CGdEntityAreaDefense(CGeoVector3(x, 0.0f, 100.0f), 5.0f, "builder");
    game.Main().GetIdAdministration().RegisterEntity(area);
    areas.push_back(area->GetRef());
    zones[area->GetRef()] = SAiDefenseZone{};
  }
  // A non-zero id is enough to mark the zone as taken; no building 77 is created.
  zones[areas[2]].Tower.Set(kGdCategoryBuilding, 0, 77);  // has its tower
  CAiActivityConstructBuildingDefense tower(clan->GetRef(), aitest::kBuildingPlain, 1);
  EXPECT_EQ(tower.PlaceBuilding(0), CAiActivityConstructBuilding::kTryLater);  // no common sector
  ASSERT_EQ(tower.PlaceBuilding(1), CAiActivityConstructBuilding::kPlaced);
  // Areas 0 and 1 have equal zones and no tower, and the later one at x = 120 wins. Placing stores
  // the new building's id in that zone, which keeps the next tower away from it.
  EXPECT_EQ(zones[areas[1]].Tower.id, tower.GetBuilding().id);
  EXPECT_EQ(zones[areas[0]].Tower.id, 0u);
  const auto* placed =
      dynamic_cast<const CGdBuilding*>(game.Main().GetIdAdministration().GetEntity(tower.GetBuilding().id));
  ASSERT_NE(placed, nullptr);
  // The tower need not stand on the centre; up to 25 m, five times the size given to the area, is
  // accepted.
  EXPECT_NEAR(placed->GetWorldPosition().x, 120.0f, 5.0f * 5);
  // Every area has its tower now but the first; then none is left.
  zones[areas[0]].Tower.Set(kGdCategoryBuilding, 0, 78);
  CAiActivityConstructBuildingDefense another(clan->GetRef(), aitest::kBuildingPlain, 1);
  // With every zone taken there is nothing to wait for, so the answer is kGiveUp and not
  // kTryLater. A fresh activity is needed because the first has its building.
  EXPECT_EQ(another.PlaceBuilding(1), CAiActivityConstructBuilding::kGiveUp);
}

TEST(AiActivityConstructTest, NormalRecordsRoundTripAndOlderBlocksLackTheLastSite) {
  CAiTestGame game(CAiTestGame::SOptions{});
  SGdEntityRef clan;
  // No clan with this reference is added to the game; saving and loading work with the reference
  // alone.
  clan.Set(11, 0, 7);
  const CAiActivityConstructBuildingNormal construct(clan, 600, 1);
  CBaseMemoryStreamOutput out;
  // Save does not write the type, so it goes in front, where the loading side reads it to choose
  // the class.
  StreamWrite<uint32_t>(out, construct.GetType());
  construct.Save(out);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  // The type is read while the arguments are evaluated, so the stream already stands at the
  // activity's block when the function starts.
  const auto loaded = AiCreateActivityFromStream(StreamRead<uint32_t>(in), in);
  // The end of the stream shows that loading takes exactly the bytes that saving wrote.
  EXPECT_TRUE(in.IsEof());
  const auto* back = dynamic_cast<const CAiActivityConstructBuildingNormal*>(loaded.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetObjectType(), 600u);
  EXPECT_EQ(back->GetSpiral().round, 1);

  // Version 1 of the base block: no last site (12 bytes fewer).
  const size_t base = bytes.size() - (1 + 16) - (1 + 4 + 4 + 12 + 12);
  // After the version the first 20 bytes are kept and the last 12, the last site, are left out;
  // the derived block's 17 bytes follow unchanged.
  std::string v1 = bytes.substr(0, base) + '\x01' + bytes.substr(base + 1, 4 + 4 + 12) + bytes.substr(bytes.size() - 17);
  CBaseMemoryStreamInput v1In(v1.data(), static_cast<uint32_t>(v1.size()), false);
  EXPECT_NE(AiCreateActivityFromStream(StreamRead<uint32_t>(v1In), v1In), nullptr);
  EXPECT_TRUE(v1In.IsEof());

  std::string bad = bytes;
  // Version 1 and the written version load, while 3 must throw.
  bad[base] = 3;
  CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_THROW(AiCreateActivityFromStream(StreamRead<uint32_t>(badIn), badIn), std::runtime_error);
}

}  // namespace
