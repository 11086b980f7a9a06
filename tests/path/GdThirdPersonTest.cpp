// Steering the avatar in the third-person view on the game's path grid: the
// wall table, sliding along walls and into corners, refused predictions,
// figures that step aside, the view switch and placing units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GdPathTestGrid.h"
#include "gd/aspect/GdAspect.h"
#include "gd/command/GdCommands.h"
#include "gd/command/GdThirdPersonWalls.h"
#include "gd/entity/GdEntityPositionedListener.h"
#include "gd/entity/GdPlayer.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "path/PathPlugins.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "support/GdTestTradeRecord.h"

namespace {

// Any aspect of the merchant's type makes a merchant.
class CTestMerchantAspect : public CGdAspect {
 public:
  explicit CTestMerchantAspect(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeMerchant) {}
  int Trigger(uint32_t) override { return 1; }
};

class GdThirdPersonTest : public GdPathGridFixture {
 protected:
  GdThirdPersonTest() {
    plugins.Edit(&PathRegisterPlugins);
    CTestTradeRecord record;
    player = sim.Spawn<CGdPlayer>(0, 1, 0, 1, 0, record);
  }
  CTestFigure* Figure(float x, float z, uint32_t owner) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
    f->SetOwnerId(owner);
    f->SetTeam(1);
    f->GetJobManager().EnsureChain();
    return f;
  }
  static SGdPoint2 At(const CGdFigure& f) { return {f.GetPosition().x, f.GetPosition().z}; }

  CTestGameData data;
  CTestPluginScope plugins;
  CGdPlayer* player = nullptr;
};

TEST(GdThirdPersonWallsTest, TheTellingRowsOfTheWallTable) {
  constexpr float kEmpty = 1.1754944e-38f;
  for (const SGdThirdPersonWall& w : GdThirdPersonWallRow(0)) EXPECT_EQ(w.px, kEmpty);
  struct SCase {
    uint8_t pattern;
    SGdThirdPersonWall wall;
  } sides[] = {{0x01, {-0.35f, 0.117f, 0.0f, -1.0f}},
               {0x04, {0.117f, -0.35f, -1.0f, 0.0f}},
               {0x10, {-0.35f, -0.117f, 0.0f, 1.0f}},
               {0x40, {-0.117f, -0.35f, 1.0f, 0.0f}}};
  for (const SCase& c : sides) {
    SCOPED_TRACE(int(c.pattern));
    const auto& row = GdThirdPersonWallRow(c.pattern);
    EXPECT_FLOAT_EQ(row[0].px, c.wall.px);
    EXPECT_FLOAT_EQ(row[0].pz, c.wall.pz);
    EXPECT_FLOAT_EQ(row[0].nx, c.wall.nx);
    EXPECT_FLOAT_EQ(row[0].nz, c.wall.nz);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(row[i].px, kEmpty);
  }
  const SGdThirdPersonWall shut[4] = {{-0.35f, 0.117f, -0.707f, -0.707f},
                                      {-0.35f, -0.117f, -0.707f, 0.707f},
                                      {-0.117f, 0.35f, 0.707f, 0.707f},
                                      {-0.117f, -0.35f, 0.707f, -0.707f}};
  const auto& all = GdThirdPersonWallRow(255);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(all[i].px, shut[i].px);
    EXPECT_FLOAT_EQ(all[i].pz, shut[i].pz);
    EXPECT_NEAR(all[i].nx, shut[i].nx, 1e-3f);
    EXPECT_NEAR(all[i].nz, shut[i].nz, 1e-3f);
  }
  // Every wall of every row faces the centre's side or lies beyond it.
  for (uint32_t p = 0; p < 255; ++p) {
    for (const SGdThirdPersonWall& w : GdThirdPersonWallRow(static_cast<uint8_t>(p))) {
      if (w.px == kEmpty) continue;
      EXPECT_NEAR(-(w.px * w.nx + w.pz * w.nz), 0.117f, 1e-3f) << p;
    }
  }
}

TEST_F(GdThirdPersonTest, AMoveIntoAWallSlidesAndACornerStopsIt) {
  Wall();  // path cells 40 and 41 blocked: the wall's face at 27.3 + 0.117 m
  CTestFigure* f = Figure(26.5f, 20.0f, player->GetId());
  SGdPoint2 out;
  ASSERT_EQ(CGdCommands::ComputeThirdPersonMove(*f, At(*f), {1.5f, 1.0f}, out, 0), 1);
  EXPECT_NEAR(26.5f + out.x, 27.407f, 0.01f);
  EXPECT_NEAR(out.y, 1.0f, 0.01f);  // slid along the wall
  // Straight at the wall: no sliding at all.
  ASSERT_EQ(CGdCommands::ComputeThirdPersonMove(*f, At(*f), {2.0f, 0.0f}, out, 0), 1);
  EXPECT_NEAR(out.y, 0.0f, 1e-4f);
  // A corner: the wall and a row across it; the move stops in the corner.
  for (uint32_t x = 0; x < 20; ++x) Block(x, 20);  // path cells 40, 41 in z
  f->SetPosition({26.5f, 0.0f, 26.5f});
  ASSERT_EQ(CGdCommands::ComputeThirdPersonMove(*f, At(*f), {2.0f, 2.5f}, out, 0), 1);
  EXPECT_LE(26.5f + out.x, 27.42f);
  EXPECT_LE(26.5f + out.y, 27.42f);
  EXPECT_GT(out.x + out.y, 1.0f);
  // A dead figure cannot move.
  f->alive = false;
  EXPECT_EQ(CGdCommands::ComputeThirdPersonMove(*f, At(*f), {-1.0f, 0.0f}, out, 0), 0);
}

TEST_F(GdThirdPersonTest, APredictionTwoMetresOffBlocksMovesUntilControlReturns) {
  Wall();
  CTestFigure* f = Figure(26.0f, 20.0f, player->GetId());
  CGdCommands::DoCmdThirdPersonMove(player->GetId(), f->GetId(), {26.5f, 20.5f}, 1.0f);
  EXPECT_NEAR(At(*f).x, 26.5f, 1e-4f);
  EXPECT_NEAR(At(*f).y, 20.5f, 1e-4f);
  EXPECT_FLOAT_EQ(f->GetYaw(), 1.0f);
  // Another player's move of the figure does nothing.
  CGdCommands::DoCmdThirdPersonMove(player->GetId() + 1000, f->GetId(), {26.0f, 20.0f}, 0.0f);
  EXPECT_NEAR(At(*f).x, 26.5f, 1e-4f);
  // Through the wall: the figure would stop 2 m or more short.
  CGdCommands::DoCmdThirdPersonMove(player->GetId(), f->GetId(), {29.5f, 20.5f}, 0.0f);
  EXPECT_EQ(player->GetWASDDesync(), 1u);
  EXPECT_NEAR(At(*f).x, 26.5f, 1e-4f);
  CGdCommands::DoCmdThirdPersonMove(player->GetId(), f->GetId(), {26.0f, 21.0f}, 0.0f);
  EXPECT_NEAR(At(*f).x, 26.5f, 1e-4f);
  CGdCommands::DoCmdThirdPersonControl(player->GetId(), f->GetId(), 1);
  EXPECT_EQ(player->GetWASDDesync(), 0u);
  CGdCommands::DoCmdThirdPersonMove(player->GetId(), f->GetId(), {26.0f, 21.0f}, 0.0f);
  EXPECT_NEAR(At(*f).y, 21.0f, 1e-4f);
}

TEST_F(GdThirdPersonTest, AnIdleFriendStepsAsideAndAMerchantDoesNot) {
  CTestFigure* f = Figure(20.0f, 20.0f, player->GetId());
  CTestFigure* friendly = Figure(21.5f, 20.0f, 0);
  friendly->SetFlags(friendly->GetFlags() | CGdFigure::kFlagIdleJob);
  SGdPoint2 out;
  ASSERT_EQ(CGdCommands::ComputeThirdPersonMove(*f, At(*f), {2.5f, 0.0f}, out, 0), 1);
  EXPECT_NEAR(out.x, 2.5f, 1e-4f);
  EXPECT_EQ(friendly->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainGoto);

  CTestFigure* merchant = Figure(21.5f, 30.0f, 0);
  merchant->SetFlags(merchant->GetFlags() | CGdFigure::kFlagIdleJob);
  new CTestMerchantAspect(merchant);
  f->SetPosition({20.0f, 0.0f, 30.0f});
  ASSERT_EQ(CGdCommands::ComputeThirdPersonMove(*f, At(*f), {2.5f, 0.0f}, out, 0), 1);
  EXPECT_LT(out.x, 1.5f - 2 * merchant->GetCylinderRadius() + 0.5f);
  EXPECT_NE(merchant->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainGoto);
}

// The move command in a step: an idle friend in the way stands aside at once
// (the mover does not walk into it), and the turn reaches the figure's
// listeners (other peers' visuals).
TEST_F(GdThirdPersonTest, AMoveCommandMovesAFriendOutOfTheWayAndTellsTheTurn) {
  struct STurns : CGdEntityPositionedListener {
    std::vector<float> yaws;
    void OnAngleChanged(CGdEntityPositioned* /*entity*/, const SGeoEulerAngles& angle) override {
      yaws.push_back(angle.a1);
    }
  };
  CTestFigure* f = Figure(20.0f, 20.0f, player->GetId());
  CTestFigure* friendly = Figure(21.5f, 20.0f, 0);
  friendly->SetFlags(friendly->GetFlags() | CGdFigure::kFlagIdleJob);
  STurns turns;
  f->AddListener(&turns, "test");
  CGdCommands::DoCmdThirdPersonMove(player->GetId(), f->GetId(), {22.0f, 20.0f}, 0.5f);
  f->RemoveListener(&turns);
  EXPECT_NEAR(At(*f).x, 22.0f, 1e-4f);
  EXPECT_EQ(turns.yaws, (std::vector<float>{0.5f}));
  const float apart = std::hypot(At(*friendly).x - At(*f).x, At(*friendly).y - At(*f).y);
  EXPECT_GE(apart, friendly->GetCylinderRadius() + f->GetCylinderRadius()) << "the friend was left standing";
  EXPECT_EQ(friendly->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainGoto);
}

// The interface tests each step outside the simulation's steps: beside an
// idle friend it learns the friend could step aside, and the friend is not
// sent anywhere, however often it asks.
TEST_F(GdThirdPersonTest, TheInterfacesTestOnlyAsksWhetherAnIdleFriendCouldStepAside) {
  CTestFigure* f = Figure(20.0f, 20.0f, player->GetId());
  CTestFigure* friendly = Figure(21.5f, 20.0f, 0);
  friendly->SetFlags(friendly->GetFlags() | CGdFigure::kFlagIdleJob);
  const size_t chains = friendly->GetJobManager().GetChainCount();
  const uint32_t chain = friendly->GetJobManager().GetCurrentJobChain()->GetType();
  for (int i = 0; i < 1000; ++i) {
    SGdPoint2 out;
    ASSERT_EQ(CGdCommands::ComputeThirdPersonMove(*f, At(*f), {2.5f, 0.0f}, out, 1), 1);
    ASSERT_NEAR(out.x, 2.5f, 1e-4f);
  }
  EXPECT_EQ(friendly->GetJobManager().GetCurrentJobChain()->GetType(), chain);
  EXPECT_EQ(friendly->GetJobManager().GetChainCount(), chains);
  EXPECT_EQ(At(*friendly).x, 21.5f);
  EXPECT_EQ(At(*f).x, 20.0f);
}

TEST_F(GdThirdPersonTest, TheViewSwitchSetsTheIsometricBit) {
  CGdCommands::DoCmdSetThirdPersonView(player->GetId(), 0);
  EXPECT_EQ(player->GetFlags() & 1, 1);
  CGdCommands::DoCmdSetThirdPersonView(player->GetId(), 1);
  EXPECT_EQ(player->GetFlags() & 1, 0);
}

TEST(GdPlaceUnitTest, PlacingUnitsTakesTheFreeSpotsThereAre) {
  CTestGameData data;
  CGdSimHarness::SOptions options = GdPathTestOptions();
  options.sizeX = 16;
  options.sizeY = 16;
  CGdSimHarness sim(options);
  const auto figures = [&sim] {
    size_t n = 0;
    CGdEntityIterator it(sim.Registry(), kGdCategoryFigure);
    while (it.Next()) ++n;
    return n;
  };
  sim.Teams().AddTeam("tm_Test", {3, 44, 0});
  // A pocket of one world cell (1.4 m): room for two.
  for (uint32_t x = 0; x < 16; ++x) {
    for (uint32_t y = 0; y < 16; ++y) {
      if (!(y == 8 && x == 6)) {
        sim.World().SetWorldFlags({static_cast<float>(x), static_cast<float>(y)}, kGdWorldFlagBlocked);
      }
    }
  }
  const CResUnitID warrior(gdtest::kUnitWarrior, CResUnitID::kKindRTS);
  CGdCommands::DoCmdPlaceUnit(1, warrior, {10.0f, 11.0f}, "", "tm_Test", 3, 3);
  EXPECT_EQ(figures(), 2u);
  CGdEntityIterator it(sim.Registry(), kGdCategoryFigure);
  const auto* placed = dynamic_cast<const CGdFigure*>(it.Next());
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetTeam(), 3);
  EXPECT_TRUE(placed->GetFlags() & CGdFigure::kFlagUncounted);
  // A count of 0, or a unit the data lacks, places nothing.
  CGdCommands::DoCmdPlaceUnit(1, warrior, {10.0f, 11.0f}, "", "tm_Test", 3, 0);
  CGdCommands::DoCmdPlaceUnit(1, CResUnitID(9999, CResUnitID::kKindRTS), {10.0f, 11.0f}, "", "tm_Test", 3, 1);
  EXPECT_EQ(figures(), 2u);
}

}  // namespace
