/*
 * Builds small AI games and checks how attack and scout activities pick targets, thin and plan
 * routes, drop waypoints and survive saving and loading. A fresh SAttackWorld supplies two teams
 * and the clan an activity is built for; some tests hand the activity to a group and drive it with
 * Update, the others call ThinPath, ChooseTarget or the scout choosers directly. Path regions,
 * clearance and the random sequence are set or copied before the call, so each expected choice can
 * be worked out in the test.
 */
#include "ai/AiActivityAttack.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AiActivityScout.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiMain.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GtRandom.h"
#include "gd/job/GdJobManager.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestTextOutput.h"

namespace {

// The game is built first, from the static Options(), and the constructor body then fills in the
// teams and the clan. The clan is a plain pointer that this struct does not free. Team foe starts
// without figures, so a test that needs a hostile target has to add one.
struct SAttackWorld {
  // `grid20`: a grid of 20 x 20 cells over a world of 224 m each way.
  explicit SAttackWorld(bool grid20 = false) : game(Options()) {
    // The grid is replaced before the first steps run and before the clan is added, so both meet
    // the 20 x 20 one. A cell is then 224 / 20 = 11.2 m wide.
    if (grid20) game.Ai().UseGrid(CAiGridMap(224.0f, 224.0f));
    game.Run(5);
    own = game.AddTeam("tm_Own");
    foe = game.AddTeam("tm_Foe");
    game.Ai().SetValue("raider", 5, 1);  // thinks without a home
    clan = game.AddClan("raider", own);
    clan->Activate();
  }
  static CAiTestGame::SOptions Options() {
    CAiTestGame::SOptions options;
    options.width = 256;  // 358 m
    options.height = 256;
    return options;
  }
  // Takes over the activity, so a caller that still wants to look at it must keep the raw pointer
  // from before the move. One figure of the own team is added per point, so the group's size
  // equals the number of points.
  CAiGroup* Group(std::unique_ptr<CAiActivity> activity, const std::vector<SAiPoint>& members) {
    CAiGroup* g = AiCreateGroup(std::move(activity), clan->GetRef(), CAiGroup::kTypeConstruction, 0);
    for (const SAiPoint& p : members) {
      CTestFigure* f = game.AddFigure(clan->GetId(), own, 4, p.x, p.z, aitest::kUnitPlain);
      f->GetJobManager().EnsureChain();
      g->AddFigure(f->GetId());
    }
    return g;
  }
  CAiTestGame game;
  uint8_t own = 0, foe = 0;
  CAiClan* clan = nullptr;
};

TEST(AiActivityAttackTest, PathsThinToPointsFortyMetresApart) {
  SAttackWorld w;
  CAiActivityAttackBase a(w.clan->GetRef(), 50.0f, 50.0f, 1);
  // One activity serves all the paths below, so each result also shows that ThinPath replaces the
  // former waypoints instead of adding to them; the empty path at the end must clear the two or
  // three left before it.
  const auto thin = [&](const std::vector<SAiPoint>& path) {
    a.ThinPath(path);
    return std::vector<SAiPoint>(a.GetWaypoints().begin(), a.GetWaypoints().end());
  };
  const auto xs = [](const std::vector<SAiPoint>& points) {
    std::vector<float> out;
    for (const SAiPoint& p : points) out.push_back(p.x);
    return out;
  };
  EXPECT_EQ(xs(thin({{0, 0}, {10, 0}, {20, 0}})), (std::vector<float>{0, 20}));
  // The last point stays however close it is: here it is kept 1 m after the first.
  EXPECT_EQ(xs(thin({{0, 0}, {1, 0}})), (std::vector<float>{0, 1}));
  // 30 is under 40 m from 0 and goes, 45 is the first far enough and stays, 60 is only 15 m past
  // 45 and goes, and 100 stays.
  EXPECT_EQ(xs(thin({{0, 0}, {30, 0}, {45, 0}, {60, 0}, {100, 0}})), (std::vector<float>{0, 45, 100}));
  EXPECT_EQ(xs(thin({{0, 0}, {50, 0}, {100, 0}})), (std::vector<float>{0, 50, 100}));
  EXPECT_TRUE(thin({}).empty());
}

TEST(AiActivityAttackTest, TenMembersDropAWaypointNineKeep) {
  for (const int members : {9, 10}) {
    SCOPED_TRACE(members);
    SAttackWorld w;
    auto activity = std::make_unique<CAiActivityAttackBase>(w.clan->GetRef(), 150.0f, 60.0f, 1);
    CAiActivityAttackBase* a = activity.get();
    // The two points are 90 m apart, so thinning keeps both and the group starts with two
    // waypoints.
    a->ThinPath({{60.0f, 60.0f}, {150.0f, 60.0f}});
    // All but one member stand 2 m from the first waypoint and the last one 40 m from it. That
    // puts 8 of 9 (89 %) near it in the first round and 9 of 10 (90 %) in the second; only the
    // second may drop the waypoint, yet both must set the arrival step.
    std::vector<SAiPoint> at(static_cast<size_t>(members - 1), SAiPoint{62.0f, 60.0f});
    at.push_back({100.0f, 60.0f});  // one idle member far from the waypoint
    CAiGroup* g = w.Group(std::move(activity), at);
    ASSERT_EQ(g->GetFigures().size(), static_cast<size_t>(members));
    EXPECT_EQ(a->Update(1, g->GetRef()), CAiActivity::kRunning);
    EXPECT_EQ(a->GetWaypoints().size(), members == 10 ? 1u : 2u);
    EXPECT_NE(a->GetArrivalStep(), 0u);
  }
}

// Routes are planned whenever the target lies in the walker's region of the
// path grid, whatever stands on the straight line between; never into another
// region, nor from a spot in none.
TEST(AiActivityAttackTest, RoutesArePlannedWithinTheWalkersRegionOnly) {
  struct SCase {
    float targetX;
    float memberX;
    bool planned;
  };
  // With the regions below, 60 and 150 both lie in region 1 and get a route; 250 lies in region 2;
  // a member at 5 stands in region 0, which counts as none. The last two keep running without
  // waypoints.
  for (const SCase& c : {SCase{150.0f, 60.0f, true}, SCase{250.0f, 60.0f, false}, SCase{150.0f, 5.0f, false}}) {
    SCOPED_TRACE(c.targetX + c.memberX);
    SAttackWorld w;
    // Two regions split at x = 200; a strip along the west edge lies in none.
    w.game.PathGrid().sector = [](const CGeoVector3& p) -> uint32_t { return p.x < 10.0f ? 0 : p.x < 200.0f ? 1 : 2; };
    auto activity = std::make_unique<CAiActivityAttackBase>(w.clan->GetRef(), c.targetX, 60.0f, 1);
    CAiActivityAttackBase* a = activity.get();
    CAiGroup* g = w.Group(std::move(activity), {{c.memberX, 60.0f}});
    EXPECT_EQ(a->Update(1, g->GetRef()), CAiActivity::kRunning);
    EXPECT_EQ(a->GetWaypoints().empty(), !c.planned);
  }
}

TEST(AiActivityAttackTest, AllTargetAttacksDrawAmongTheNearestSix) {
  // Three cells are fewer than six, so the draw covers them all; with ten it must stop at the
  // sixth nearest.
  for (const int cells : {3, 10}) {
    SCOPED_TRACE(cells);
    SAttackWorld w(true);
    const CAiGridMap& grid = w.game.Ai().GetGridMap();
    // Hostile owned figures in one row, each cell nearer to the clan's
    // home (128, 128) than the one scanned before: every one is a candidate.
    std::vector<SAiPoint> centres;
    for (int k = 0; k < cells; ++k) {
      const SAiPoint c = grid.CellToWorldF(static_cast<float>(k) + 0.5f, 11.5f);
      centres.push_back(c);
      w.game.AddFigure(99, w.foe, 4, c.x, c.z, aitest::kUnitPlain);
    }
    CAiActivityAttackAll all(w.clan->GetRef(), 1);
    // The copy is taken after the setup and right before the choice, so it replays the very draw
    // ChooseTarget makes.
    CGtRandom copy = w.game.Main().GetGameSettings().GetRandom();
    all.ChooseTarget(1, SGdEntityRef());
    // The bound is the highest place, not a count: 2 for three cells, 5 for ten. With ten cells,
    // place 5 means centres[4].
    const uint16_t place = copy.Next(static_cast<uint16_t>(std::min(cells - 1, 5)));
    ASSERT_FALSE(AiIsZeroPoint(all.GetAttackPosition()));
    // Place 0 is the nearest cell: the last one of the row.
    const SAiPoint expected = centres[static_cast<size_t>(cells - 1 - place)];
    // 6 m is just over half a cell of 11.2 m, enough to tell neighbouring cells in the row apart.
    EXPECT_NEAR(all.GetAttackPosition().x, expected.x, 6.0f);
    EXPECT_NEAR(all.GetAttackPosition().z, expected.z, 6.0f);
    EXPECT_EQ(w.game.Main().GetGameSettings().GetRandom().Next(0xFFFF), copy.Next(0xFFFF));  // one draw
  }
}

TEST(AiActivityAttackTest, NoHostileCellSetsTheNoTargetJunctions) {
  SAttackWorld w;
  CAiActivityAttackAll all(w.clan->GetRef(), 0);
  // The foe team has no figures here, so the target stays the zero point. The activity was built
  // with 0, and the choice itself must leave GetCreepsToo at 1.
  all.ChooseTarget(1, SGdEntityRef());
  EXPECT_TRUE(AiIsZeroPoint(all.GetAttackPosition()));
  EXPECT_EQ(all.GetCreepsToo(), 1u);
  EXPECT_EQ(w.clan->GetBlackboard()->GetJunction(4), 1);
  EXPECT_EQ(w.clan->GetBlackboard()->GetJunction(5), 1);
}

TEST(AiActivityAttackTest, RecordsOfEveryAttackAndScoutKind) {
  SAttackWorld w;
  SGdEntityRef enemy;
  enemy.Set(kGdCategoryFigure, 0, 42);
  std::vector<std::unique_ptr<CAiActivity>> all;
  all.push_back(std::make_unique<CAiActivityAttackBase>(w.clan->GetRef(), 3.0f, 4.0f, 1));
  all.push_back(std::make_unique<CAiActivityAttackUnit>(w.clan->GetRef(), enemy, 0));
  all.push_back(std::make_unique<CAiActivityAttackThing>(w.clan->GetRef(), enemy, 1));
  all.push_back(std::make_unique<CAiActivityAttackPlayer>(w.clan->GetRef(), enemy, 1));
  all.push_back(std::make_unique<CAiActivityAttackAllIntruder>(w.clan->GetRef(), 1, 0));
  all.push_back(std::make_unique<CAiActivityAttackAll>(w.clan->GetRef(), 1));
  all.push_back(std::make_unique<CAiActivityScout>(w.clan->GetRef(), 1));
  all.push_back(std::make_unique<CAiActivityScoutAerial>(w.clan->GetRef()));
  // The points are 59 m apart, so both survive and this record carries a waypoint list that is not
  // empty. The cast relies on the base attack being the first one pushed.
  static_cast<CAiActivityAttackBase*>(all[0].get())->ThinPath({{1, 1}, {60, 1}});
  for (const auto& a : all) {
    SCOPED_TRACE(a->GetType());
    CBaseMemoryStreamOutput out;
    a->Save(out);
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    std::unique_ptr<CAiActivity> loaded = AiCreateActivityFromStream(a->GetType(), in);
    // Reaching the end shows that loading reads as many bytes as Save wrote; comparing the two
    // dumps then catches fields that came back with other values.
    EXPECT_TRUE(in.IsEof());
    CTestTextOutput x, y;
    a->DumpDesync(x);
    loaded->DumpDesync(y);
    EXPECT_EQ(x.Text(), y.Text());
  }
}

TEST(AiActivityScoutTest, TilesAreDrawnInsideTheBorderAndNeverTwice) {
  SAttackWorld w(true);
  const CAiGridMap& grid = w.game.Ai().GetGridMap();
  ASSERT_EQ(grid.GetCountX(), 20u);
  ASSERT_EQ(grid.GetCountZ(), 20u);
  CAiActivityScout scout(w.clan->GetRef(), 0);
  std::set<uint32_t> columns, rows;
  std::set<std::pair<uint32_t, uint32_t>> visited;
  for (int n = 0; n < 150; ++n) {
    scout.ChooseScoutTile(1);
    // A zero point means this try found no tile, so there is nothing to record. One scout makes
    // all 150 tries, which is why a repeated tile would show up in visited.
    if (AiIsZeroPoint(scout.GetTargetpoint())) continue;
    const SAiCell t = scout.GetTargetGrid();
    columns.insert(t.i);
    rows.insert(t.j);
    EXPECT_TRUE(visited.insert({t.i, t.j}).second) << t.i << ", " << t.j;
    EXPECT_TRUE(w.clan->GetInfMapEnemy()->TestBits(t, 4, 2));
  }
  ASSERT_FALSE(columns.empty());
  // Indices run from 0 to 19, so 1 and 18 are the outermost tiles inside the border. The checks
  // need the draws to reach these edges as well as to stay within them.
  EXPECT_EQ(*columns.begin(), 1u);
  EXPECT_EQ(*columns.rbegin(), 18u);
  EXPECT_EQ(*rows.begin(), 1u);
  EXPECT_EQ(*rows.rbegin(), 18u);
}

// The enemy cell a scout makes for must take its group's largest member,
// for a flying scout too: the cell it would choose, made narrow, is passed
// over for the other one.
TEST(AiActivityScoutTest, TheEnemyCellFitsTheGroupsLargestMember) {
  SAttackWorld w(true);
  CAiInfluenceMapStrategic& enemy = *w.clan->GetInfMapEnemy();
  const CAiGridMap& grid = enemy.GetGrid();
  enemy.SetValue(SAiCell{3, 3}, 0, 10);
  enemy.SetValue(SAiCell{15, 15}, 0, 10);
  const SAiPoint cells[2] = {grid.CellToWorldF(3.5f, 3.5f), grid.CellToWorldF(15.5f, 15.5f)};
  // Returns the index of the chosen cell, or -1 if the target is near neither. Each call uses a
  // new scout, so nothing carries over, and size outlives the scout that holds its address.
  const auto choose = [&](uint8_t size, uint32_t flying) {
    CAiActivityScout scout(w.clan->GetRef(), flying);
    scout.SetGroupLink(&size);
    scout.ChooseEnemyCell(1);
    const SAiPoint got = scout.GetTargetpoint();
    const auto near = [&](const SAiPoint& c) { return std::hypot(got.x - c.x, got.z - c.z) < 6.0f; };
    return near(cells[0]) ? 0 : near(cells[1]) ? 1 : -1;
  };
  // Finds the preferred cell before any clearance is narrowed. The assertion below also protects
  // the index into cells and the 1 - first further down.
  const int first = choose(2, 0);
  ASSERT_GE(first, 0);
  // Ground for figures of size class 1 alone within 15 m of that cell.
  const SAiPoint narrow = cells[first];
  // 225 is 15 m squared. The other cell is 12 cells away on both axes, about 190 m, so it keeps
  // clearance 3 and still takes size 2. The point is captured by value because the path grid keeps
  // the function.
  w.game.PathGrid().clearance = [narrow](const CGeoVector3& p) -> uint8_t {
    const float dx = p.x - narrow.x, dz = p.z - narrow.z;
    return dx * dx + dz * dz < 225.0f ? 1 : 3;
  };
  for (const uint32_t flying : {0u, 1u}) {
    SCOPED_TRACE(flying);
    EXPECT_EQ(choose(1, flying), first);
    EXPECT_EQ(choose(2, flying), 1 - first);
  }
}

}  // namespace
