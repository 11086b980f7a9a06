/*
 * Follows a gathering building from the search for a place to the work that starts once it stands.
 * On a free map PlaceBuilding does one stage a call: the first ranks grid cells, the second turns
 * the ranking into a site target, the third registers the building, so a test reaches a stage by
 * counting calls. The clan's hostile map and blackboard steer these stages, and tests write or
 * read them between calls. The record test rebuilds older layouts by cutting the stored bytes at
 * fixed offsets from their end.
 */
#include "ai/AiActivityConstructResource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "ai/AiActivityGatherRessource.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "gd/GdMain.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResFactionTables.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestTextOutput.h"

namespace {

constexpr float kHomeAt = 100.0f;

// A clan with its headquarters at (100, 100) and deposits of good 1 in a
// cluster east of it, at the given distance.
struct SResourceSiteWorld {
  explicit SResourceSiteWorld(float distance, uint32_t mode = 1) : game(Options(mode)) {
    // A distance of 66 gives deposits at (166, 100), (167.5, 101) and (169, 102), so the distance
    // from the headquarters is close to the one asked for.
    for (int n = 0; n < 3; ++n) {
      game.Seam()->deposits.push_back(
          {700000u + n, kHomeAt + distance + 1.5f * n, kHomeAt + 1.0f * n, 1, 100, 100});
    }
    team = game.AddTeam("tm_Own");
    enemyTeam = game.AddTeam("tm_Enemy");
    clan = game.AddClan("settler", team);
    game.AddBuilding(clan->GetId(), team, 131, kHomeAt, kHomeAt);
    clan->Activate();
  }
  // Static because the constructor calls it to initialise game, before the rest of the object
  // exists.
  static CAiTestGame::SOptions Options(uint32_t mode) {
    CAiTestGame::SOptions options;
    options.width = options.height = 256;
    options.gameMode = mode;
    return options;
  }
  // The first argument is the good, here the same good 1 that the deposits carry.
  uint16_t Plan() const { return GetFactionTypeIdByKind(1, 1); }

  // Declared first, so it is built before the members that the constructor fills from it and
  // outlives them; clan is a borrowed pointer.
  CAiTestGame game;
  uint8_t team = 0;
  uint8_t enemyTeam = 0;
  CAiClan* clan = nullptr;
};

TEST(AiActivityConstructResourceTest, ASiteIsPlacedAtTheThirdCallAndFarSitesGetADefenceZone) {
  // The site lies within a grid cell (about 11 m) of the deposits.
  for (const float distance : {66.0f, 34.0f}) {
    SCOPED_TRACE(distance);
    SResourceSiteWorld w(distance);
    CAiActivityConstructBuildingResource construct(w.clan->GetRef(), w.Plan(), 0);
    // The ranking exists after this call but no target has been drawn from it, hence the zero
    // point.
    EXPECT_EQ(construct.PlaceBuilding(1), CAiActivityConstructBuilding::kTryLater);
    EXPECT_FALSE(construct.GetRanking().empty());
    EXPECT_TRUE(AiIsZeroPoint(construct.GetSiteTarget()));
    EXPECT_EQ(construct.PlaceBuilding(1), CAiActivityConstructBuilding::kTryLater);
    ASSERT_FALSE(AiIsZeroPoint(construct.GetSiteTarget()));
    EXPECT_FALSE(construct.IsPlaced());
    EXPECT_EQ(construct.PlaceBuilding(1), CAiActivityConstructBuilding::kPlaced);
    ASSERT_TRUE(construct.IsPlaced());
    // The activity holds a reference, not a pointer. The cast gives null for a missing entity as
    // well as for one of another type, so one check covers both.
    const auto* building = dynamic_cast<const CGdBuilding*>(
        w.game.Main().GetIdAdministration().GetEntity(construct.GetBuilding().id));
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->GetTypeId(), w.Plan());
    const float dx = building->GetWorldPosition().x - kHomeAt, dz = building->GetWorldPosition().z - kHomeAt;
    const float far = std::sqrt(dx * dx + dz * dz);
    // The two distances keep clear of the 50 m limit by more than a grid cell: 66 - 11 is still
    // 55, and 34 + 3 + 11 is only 48. The snapping to cells therefore can't move a site to the
    // other side.
    EXPECT_EQ(far > 50.0f, distance > 50.0f) << far;
    EXPECT_EQ(w.clan->GetPersonality()->GetDefenseZones().count(construct.GetBuilding()), far > 50.0f ? 1u : 0u);
  }
}

TEST(AiActivityConstructResourceTest, RankedCellsKeepAwayFromOwnSitesAndSharedGamesFromStrongEnemies) {
  struct SCase {
    uint32_t mode;
    bool ownSite;     // a gathering building of the good stands at the deposits
    uint16_t hostile;  // layer 3 of the hostile map everywhere
    bool ranked;
  };
  // In mode 3 a cell drops out above 500: 501 leaves no ranking, 500 still does. Mode 1 ranks
  // cells even at 501. An own site at the deposits empties the ranking in both modes, even with a
  // hostile value of 0.
  for (const SCase& c : {SCase{1, false, 501, true}, SCase{3, false, 501, false}, SCase{3, false, 500, true},
                         SCase{1, true, 0, false}, SCase{3, true, 501, false}}) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.ownSite) + " " + std::to_string(c.hostile));
    SResourceSiteWorld w(60.0f, c.mode);
    const CAiGridMap& grid = w.game.Ai().GetGridMap();
    // The whole map gets the value, so the outcome can't depend on which cells the ranking looks
    // at.
    for (uint32_t i = 0; i < grid.GetCountX(); ++i) {
      for (uint32_t j = 0; j < grid.GetCountZ(); ++j) w.clan->GetInfMapEnemy()->SetValue({i, j}, 3, c.hostile);
    }
    // This puts the building at (162, 101), in the middle of the deposits at x = 160, 161.5 and
    // 163.
    if (c.ownSite) w.game.AddBuilding(w.clan->GetId(), w.team, w.Plan(), kHomeAt + 62.0f, kHomeAt + 1.0f);
    CAiActivityConstructBuildingResource construct(w.clan->GetRef(), w.Plan(), 0);
    construct.PlaceBuilding(1);
    EXPECT_EQ(!construct.GetRanking().empty(), c.ranked);
  }
}

TEST(AiActivityConstructResourceTest, AHostileSiteIsReportedOnceWithAnEnemyNearElseDropped) {
  for (const bool enemyNear : {true, false}) {
    SCOPED_TRACE(enemyNear);
    SResourceSiteWorld w(60.0f);
    CAiActivityConstructBuildingResource construct(w.clan->GetRef(), w.Plan(), 0);
    construct.PlaceBuilding(1);
    construct.PlaceBuilding(1);
    const SAiPoint site = construct.GetSiteTarget();
    ASSERT_FALSE(AiIsZeroPoint(site));
    // The values must go into the cell of the drawn target. They are set only after the second
    // call, so the ranking and the draw still saw a free map.
    const SAiCell cell = w.game.Ai().GetGridMap().WorldToCell(site.x, site.z);
    CAiInfluenceMapStrategic& hostile = *w.clan->GetInfMapEnemy();
    hostile.SetValue(cell, 3, 201);
    hostile.SetValue(cell, 1, 201);
    if (enemyNear) w.game.AddFigure(0, w.enemyTeam, 4, site.x + 5.0f, site.z);
    // The second pass proves that a repeated call does not add the same place to the list again.
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(construct.PlaceBuilding(1), CAiActivityConstructBuilding::kTryLater);
      EXPECT_EQ(w.clan->GetBlackboard()->GetAttackThere().size(), enemyNear ? 1u : 0u);
      EXPECT_FALSE(construct.IsPlaced());
    }
    if (!enemyNear) {
      // Dropped: the next call draws a new site.
      EXPECT_FALSE(AiIsZeroPoint(construct.GetSiteTarget()));
      // Both coordinates must match for the site to count as the old one; a new site may share one
      // of them.
      EXPECT_FALSE(construct.GetSiteTarget().x == site.x && construct.GetSiteTarget().z == site.z);
      continue;
    }
    // The limit of 200 is exclusive: 201 in both layers held the site back, 200 lets it through.
    // The call that places the building also takes the report off the list.
    hostile.SetValue(cell, 1, 200);
    hostile.SetValue(cell, 3, 200);
    EXPECT_EQ(construct.PlaceBuilding(1), CAiActivityConstructBuilding::kPlaced);
    EXPECT_TRUE(w.clan->GetBlackboard()->GetAttackThere().empty());
  }
}

TEST(AiActivityConstructResourceTest, AGoodWithoutDepositsOnTheMapFails) {
  SResourceSiteWorld w(60.0f);
  CAiActivityConstructBuildingResource stone(w.clan->GetRef(), GetFactionTypeIdByKind(5, 1), 0);
  // The first call already fails for good 5, as the seam holds deposits of good 1 only. A site
  // that is merely not ready answers kTryLater instead.
  EXPECT_EQ(stone.PlaceBuilding(1), CAiActivityConstructBuildingResource::kNoGood);
}

TEST(AiActivityConstructResourceTest, TheBuildersOfAFinishedGatheringBuildingGatherThere) {
  SResourceSiteWorld w(40.0f);
  CAiGroup* group = AiCreateGroup(
      std::make_unique<CAiActivityConstructBuildingResource>(w.clan->GetRef(), w.Plan(), 0), w.clan->GetRef(),
      CAiGroup::kTypeConstruction, 0);
  group->AddFigure(w.game.AddFigure(w.clan->GetId(), w.team, 4, 110.0f, 100.0f)->GetId());
  // Valid only while the group still constructs. After the second run the group holds a different
  // activity, so this reference must not be used from there on.
  auto& construct = static_cast<CAiActivityConstructBuildingResource&>(*group->GetActivity());
  w.game.Run(30);
  ASSERT_TRUE(construct.IsPlaced());
  auto* building =
      static_cast<CGdBuilding*>(w.game.Main().GetIdAdministration().GetEntity(construct.GetBuilding().id));
  // Completion is set by hand, keeping the other flags, so the test need not wait for the
  // builders' work.
  building->SetBuildingFlags(building->GetBuildingFlags() | CGdBuilding::kFlagComplete);
  w.game.Run(10);
  // The group itself is kept and changes its type and activity; its reference must still lead to
  // the same object.
  ASSERT_EQ(AiGetGroup(group->GetRef()), group);
  EXPECT_EQ(group->GetGroupType(), CAiGroup::kTypeGather);
  EXPECT_EQ(group->GetPersistent(), 0u);
  ASSERT_NE(dynamic_cast<CAiActivityGatherRessource*>(group->GetActivity()), nullptr);
  EXPECT_EQ(group->GetActivity()->GetObjectType(), 1u);
}

TEST(AiActivityConstructResourceTest, RecordsRoundTripAndOlderVersionsLoad) {
  SResourceSiteWorld w(60.0f);
  CAiActivityConstructBuildingResource construct(w.clan->GetRef(), w.Plan(), 0);
  construct.PlaceBuilding(1);
  ASSERT_FALSE(construct.GetRanking().empty());
  // One call has filled the ranking, so the record holds entries whose number and order can be
  // compared.
  const std::string bytes = AiActivityRecord(construct);
  const auto back = AiLoadActivityRecord(bytes);
  CTestTextOutput a, b;
  construct.DumpDesync(a);
  back->DumpDesync(b);
  EXPECT_EQ(a.Text(), b.Text());
  EXPECT_NE(a.Text().find("Size Ranking : " + std::to_string(construct.GetRanking().size()) + "\n\t Rank: "),
            std::string::npos);

  // Block layout after the construct base: version, max, site (12 bytes),
  // extra count, ranking count and entries.
  const size_t entries = construct.GetRanking().size() * 12;
  // Offset of the version byte, counted from the end. With 10 entries the tail is 120 + 4 + 4 + 12
  // + 4 + 1 = 145 bytes.
  const size_t block = bytes.size() - entries - 4 - 4 - 12 - 4 - 1;
  const std::string ranking = bytes.substr(bytes.size() - entries - 4);
  // Version 2: no site; version 1: one discarded value, no extra values.
  const std::string v2 = bytes.substr(0, block) + '\x02' + bytes.substr(block + 1, 4) + std::string(4, '\0') + ranking;
  // The filler is not zero on purpose of the check: read as a count it would be 151587081, so a
  // loader that fails to skip it can't end up with the right ranking size.
  const std::string v1 = bytes.substr(0, block) + '\x01' + std::string(4, '\x09') + ranking;
  for (const std::string& old : {v2, v1}) {
    const auto loaded = AiLoadActivityRecord(old);
    const auto* r = dynamic_cast<const CAiActivityConstructBuildingResource*>(loaded.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetRanking().size(), construct.GetRanking().size());
  }
  std::string bad = bytes;
  // The ranking loads from versions 1 and 2 and from the written one, while 4 must throw.
  bad[block] = 4;
  EXPECT_THROW(AiLoadActivityRecord(bad), std::runtime_error);
  // A ranking score that is not a number has no place in the ordered ranking.
  std::string nan = bytes;
  // These four bytes are a float NaN in little-endian order and replace the first entry's score.
  // The length is passed because the literal starts with a zero byte and would otherwise give an
  // empty string.
  nan.replace(bytes.size() - entries, 4, std::string("\x00\x00\xc0\x7f", 4));
  EXPECT_THROW(AiLoadActivityRecord(nan), std::runtime_error);

  // The defence kind stores the construct base only.
  const CAiActivityConstructBuildingDefense tower(w.clan->GetRef(), 120, 1);
  const auto towerBack = AiLoadActivityRecord(AiActivityRecord(tower));
  EXPECT_EQ(towerBack->GetType(), static_cast<uint32_t>(kAiActivityConstructBuildingDefense));
}

}  // namespace
