// The fog-of-war view over a coverage map: scheduling while shown or hidden,
// the display flag, the vision sources of a running test game, the revealed
// areas and their savegame blocks of every version, and the worker.

#include "vis/render/VisFOW.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/GeoVector3.h"
#include "dsp/DspBaseMain.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "geo/TrnHeightField.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/DspTestRecordDisplay.h"
#include "support/VisTestRender.h"
#include "support/VisTestWorld.h"
#include "trn/TrnCoverageMap.h"
#include "vis/main/VisMain.h"

namespace {

class CFOWTest : public testing::Test {
 protected:
  CFOWTest() { grid.Init(heights, nullptr); }
  ~CFOWTest() override { CVisMain::SetDisplaySettings(nullptr); }
  CGdMain* Game() { return world.Game().GetSession().GetGdMain(); }
  CGdEntity* LocalPlayer() { return world.Game().GetSession().GetCmdSender()->GetLocalPlayer(); }

  CTestVisWorld world;
  CTrnHeightField heights{64, 64};
  CTrnCoverageMap grid;
};

std::vector<uint8_t> Saved(const CVisFOW& fow) {
  CBaseMemoryStreamOutput out;
  fow.SaveReveals(out);
  return {out.GetData(), out.GetData() + out.GetSize()};
}

void Load(CVisFOW& fow, const std::vector<uint8_t>& bytes, uint8_t stateVersion) {
  CBaseMemoryStreamInput in(bytes.data(), uint32_t(bytes.size()), false);
  fow.LoadReveals(in, stateVersion);
}

}  // namespace

TEST_F(CFOWTest, HiddenStoresThePlayerAndSchedulesNothingShownStartsACycle) {
  CVisFOW fow(nullptr, grid, 1.0f, 1.0f);
  fow.AddReveal(7, {10, 0, 12}, 5, 2);
  CGdEntity* player = LocalPlayer();
  fow.Update(player);
  EXPECT_EQ(fow.GetPlayer(), player);
  EXPECT_TRUE(grid.GetViewers().empty());
  EXPECT_EQ(grid.GetCell(10, 12).visibility, 0);
  fow.SetShown(true, true);
  fow.Update(player);
  fow.Update(player);  // waits for the first cycle's slice
  EXPECT_EQ(grid.GetViewers().size(), 1u);
  fow.UpdateNow(player);
  EXPECT_GT(grid.GetCell(10, 12).visibility, 0);
}

TEST_F(CFOWTest, SetShownWithoutRememberWhileHiddenChangesNothing) {
  CVisFOW fow(nullptr, grid, 1.0f, 1.0f);
  IVisDisplaySettings* display = CVisMain::GetDisplaySettings();
  SVisRenderSettings s = display->GetRenderSettings();
  s.flags &= ~kVisFlagFOWDisplay;
  display->ApplyRenderSettings(s);
  fow.SetShown(true, false);
  EXPECT_FALSE(display->GetRenderSettings().flags & kVisFlagFOWDisplay);
  EXPECT_FALSE(fow.IsShown());
  fow.SetShown(true, true);
  EXPECT_TRUE(display->GetRenderSettings().flags & kVisFlagFOWDisplay);
  fow.SetShown(false, false);  // shown: the flag follows, the state stays
  EXPECT_FALSE(display->GetRenderSettings().flags & kVisFlagFOWDisplay);
  EXPECT_TRUE(fow.IsShown());
}

// With a display main the flags are its enabled features, which the terrain
// reads: hiding the fog of war there stops the darkening of unexplored
// ground. A feature the device lacks stays off; the shadow filter and the
// water quality go along.
TEST_F(CFOWTest, TheDisplayFlagReachesTheDisplayMainsFeatures) {
  CTestRecordDisplay device;
  ASSERT_TRUE(device.CreateDevice(640, 480));
  const CDspBaseMain& display = device.Main();
  CVisFOW fow(nullptr, grid, 1.0f, 1.0f);
  fow.SetShown(true, true);
  EXPECT_TRUE(display.GetEnabledSettings().features & kVisFlagFOWDisplay);
  fow.SetShown(false, true);
  EXPECT_FALSE(display.GetEnabledSettings().features & kVisFlagFOWDisplay);
  IVisDisplaySettings* settings = CVisMain::GetDisplaySettings();
  EXPECT_FALSE(settings->GetRenderSettings().flags & kVisFlagFOWDisplay);
  SVisRenderSettings s = settings->GetRenderSettings();
  s.flags |= 0x40;
  s.shadowMapFilter = 1;
  s.waterQuality = 1;
  settings->ApplyRenderSettings(s);
  EXPECT_FALSE(display.GetEnabledSettings().features & 0x40);
  EXPECT_FALSE(settings->GetRenderSettings().flags & 0x40);
  EXPECT_EQ(display.GetEnabledSettings().shadowFilterMode, 1);
  EXPECT_EQ(display.GetEnabledSettings().waterQuality, 1);
}

TEST_F(CFOWTest, SourcesAreRevealsInKeyOrderThenOwnAndAlliedFigures) {
  CGdFigure* near = world.AddFigure(20.0f, 30.0f);
  ASSERT_NE(near, nullptr);
  Game()->GetIdAdministration().GetTeamManager()->SetCommonSight(near->GetTeam(), 1);
  CVisFOW fow(Game(), grid, 0.5f, 0.25f);
  fow.AddReveal(9, {8, 0, 8}, 4, 1);
  fow.AddReveal(2, {4, 0, 4}, 3, 1);
  fow.RemoveReveal(77);  // absent: nothing
  fow.UpdateNow(LocalPlayer());
  std::vector<STrnViewer> sources;
  fow.CollectSources(sources);
  ASSERT_GE(sources.size(), 3u);
  EXPECT_EQ(sources[0].x, 2.0f);  // key 2 first, scaled
  EXPECT_EQ(sources[0].y, 1.0f);
  EXPECT_EQ(sources[1].radius, 4.0f);
  // Single player: the flag of every record is set.
  EXPECT_TRUE(sources[0].lineOfSight);
  bool found = false;
  for (size_t i = 2; i < sources.size(); ++i)
    if (sources[i].x == 10.0f && sources[i].y == 7.5f) {
      found = true;
      EXPECT_EQ(sources[i].radius, 16.0f);
      const auto* c = static_cast<const CGdAspectCollisionBase*>(near->GetAspect(kGdAspectTypeCollision));
      EXPECT_FLOAT_EQ(sources[i].eyeHeight, (c ? c->GetEyeHeight().y : 0.0f) + 1.0f);
    }
  EXPECT_TRUE(found);
  // Without shared sight the team's figure owned by no one is no source.
  Game()->GetIdAdministration().GetTeamManager()->SetCommonSight(near->GetTeam(), 0);
  fow.CollectSources(sources);
  for (const STrnViewer& v : sources) EXPECT_FALSE(v.x == 10.0f && v.y == 7.5f && near->GetOwner() == 0);
  // Outside single player the flag starts clear.
  Game()->GetGameSettings().SetGameMode(kGdGameModeCoop);
  fow.CollectSources(sources);
  EXPECT_FALSE(sources[0].lineOfSight);
}

TEST_F(CFOWTest, PlayerVersusPlayerGamesStartExplored) {
  Game()->GetGameSettings().SetGameMode(kGdGameModeVersus);
  CVisFOW fow(Game(), grid, 1.0f, 1.0f);
  EXPECT_EQ(grid.GetCell(0, 0).explored, 255);
  EXPECT_EQ(grid.GetCell(63, 63).explored, 255);
}

TEST_F(CFOWTest, RevealBlocksOfEveryVersionLoad) {
  const std::vector<STestReveal> reveals = {{4, {{1, 2, 3, 4}}}, {9, {{5, 6, 7, 8}}}, {11, {{9, 10, 11, 12}}}};
  struct SCase {
    uint8_t state, block;
    std::vector<uint32_t> keys;
  };
  for (const SCase& c : {SCase{0, 0, {0, 1, 2}}, SCase{1, 0, {4, 9, 11}}, SCase{1, 1, {4, 9, 11}},
                         SCase{1, 2, {4, 9, 11}}}) {
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.block));
    CVisFOW fow(nullptr, grid, 1.0f, 1.0f);
    Load(fow, VisTestRevealBlock(c.state, c.block, reveals), c.state);
    std::vector<uint32_t> keys;
    for (const auto& [key, records] : fow.GetReveals()) {
      keys.push_back(key);
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].flag, 1);
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(fow.GetReveals().at(c.keys[2]).at(0).height, 12.0f);
    // Saved again it is version 2 and reads back the same.
    CVisFOW again(nullptr, grid, 1.0f, 1.0f);
    Load(again, Saved(fow), 1);
    EXPECT_EQ(Saved(again), Saved(fow));
  }
}

TEST_F(CFOWTest, MoreThan255KeysRoundTripAndBadBlocksChangeNothing) {
  CVisFOW fow(nullptr, grid, 1.0f, 1.0f);
  for (uint32_t k = 0; k < 300; ++k) fow.AddReveal(k * 3, {float(k), 0, 1}, 2, 3);
  fow.AddReveal(3, {1, 0, 1}, 9, 9);
  const std::vector<uint8_t> bytes = Saved(fow);
  EXPECT_EQ(bytes[0], 2);
  CVisFOW loaded(nullptr, grid, 1.0f, 1.0f);
  loaded.AddReveal(3, {0, 0, 0}, 1, 1);  // a key present gets the records in addition
  Load(loaded, bytes, 1);
  EXPECT_EQ(loaded.GetReveals().size(), 300u);
  EXPECT_EQ(loaded.GetReveals().at(3).size(), 3u);

  CVisFOW untouched(nullptr, grid, 1.0f, 1.0f);
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
  EXPECT_THROW(Load(untouched, cut, 1), CBaseStreamException);
  std::vector<uint8_t> future = bytes;
  future[0] = 3;
  EXPECT_THROW(Load(untouched, future, 1), CBaseStreamException);
  // A u32 key count beyond the bytes present is refused before allocating.
  std::vector<uint8_t> huge = {2, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_THROW(Load(untouched, huge, 1), CBaseStreamException);
  EXPECT_TRUE(untouched.GetReveals().empty());
}

// The worker reveals while the main thread runs frames: every update waits
// for the cycle in flight before it writes the sources again (run under
// ThreadSanitizer by tools/tsan.sh).
TEST_F(CFOWTest, WorkerRevealsBetweenFramesWithoutSharingTheSourceList) {
  CThrTaskScheduler::Instance()->SetThreadCount(1);
  CVisFOW fow(nullptr, grid, 1.0f, 1.0f);
  fow.SetShown(true, true);
  fow.SetInterval(0.0f);
  for (uint32_t frame = 0; frame < 40; ++frame) {
    fow.AddReveal(frame, {float(8 + frame), 0, 20}, 6, 2);
    fow.Update(nullptr);
  }
  fow.UpdateNow(nullptr);
  EXPECT_EQ(grid.GetViewers().size(), 40u);
  EXPECT_GT(grid.GetCell(47, 20).visibility, 0);
  EXPECT_EQ(grid.GetCell(8, 60).visibility, 0);
  CThrTaskScheduler::Instance()->SetThreadCount(-1);
}
