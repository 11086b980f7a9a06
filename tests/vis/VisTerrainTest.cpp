// The terrain view: the texture search below the data roots, a missing
// slot's substitute, and what it passes on to the terrain main.

#include "vis/view/VisTerrain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/VisTestWorld.h"

namespace {

class CVisTerrainTest : public testing::Test {
 protected:
  ~CVisTerrainTest() override { CConfig::Destroy(); }
  CGdWorld& World() { return *world.Game().GetSession().GetGdMain()->GetWorld(); }
  void Name(uint32_t slot, const std::string& name) {
    SGdTerrainTexture t = World().GetTerrainTexture(slot);
    t.Name = name;
    World().SetTerrainTexture(slot, t);
  }

  CTestVisWorld world;
  CTestVisTerrainScope scope;
};

}  // namespace

TEST_F(CVisTerrainTest, TheSearchTriesEveryRootAndExtensionInOrder) {
  world.Folder().WriteFile("addon2/gfx/terrain/rock01.dds", "x");
  std::vector<std::string> tried;
  EXPECT_EQ(VisFindTerrainTexture("rock01", &tried), "addon2/gfx/terrain/rock01.dds");
  EXPECT_EQ(tried, (std::vector<std::string>{
                       "base/gfx/terrain/rock01.tga", "base/gfx/terrain/rock01.dds", "base/gfx/terrain/rock01.jpg",
                       "addon1/gfx/terrain/rock01.tga", "addon1/gfx/terrain/rock01.dds",
                       "addon1/gfx/terrain/rock01.jpg", "addon2/gfx/terrain/rock01.tga",
                       "addon2/gfx/terrain/rock01.dds"}));
  tried.clear();
  EXPECT_EQ(VisFindTerrainTexture("base/gfx/custom/stone", &tried), "");
  EXPECT_EQ(tried, (std::vector<std::string>{"base/gfx/custom/stone.tga", "base/gfx/custom/stone.dds",
                                             "base/gfx/custom/stone.jpg"}));
}

TEST_F(CVisTerrainTest, AMissingSlotShowsTheSlotBeforeIt) {
  for (uint32_t slot = 0; slot < CVisTerrain::kSlots; ++slot) {
    const std::string name = "t" + std::to_string(slot);
    Name(slot, name);
    if (slot != 0 && slot != 5) world.Folder().WriteFile("base/gfx/terrain/" + name + ".tga", "x");
  }
  CVisTerrain view(&World(), nullptr, false);
  CTestVisTerrainMain* main = CTestVisTerrainMain::Last();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->textures[0], "base/gfx/terrain/t1.tga");
  EXPECT_EQ(main->textures[5], "base/gfx/terrain/t4.tga");
  EXPECT_EQ(main->textures[6], "base/gfx/terrain/t6.tga");
  // The world keeps its own entries: the visual side writes no game state.
  EXPECT_EQ(World().GetTerrainTexture(5).Name, "t5");
  EXPECT_EQ(main->farDistance, 800.0f);
  EXPECT_EQ(main->nearSectorDistance, 120.0f);
  // A texture that appears later is found when its slot changes.
  world.Folder().WriteFile("addon1/gfx/terrain/t5.jpg", "x");
  view.OnTextureChanged(&World(), 5);
  EXPECT_EQ(main->textures[5], "addon1/gfx/terrain/t5.jpg");
}

TEST_F(CVisTerrainTest, EditsAndSettingsReachTheTerrainMainAtOnce) {
  CVisTerrain view(&World(), nullptr, false);
  CTestVisTerrainMain* main = CTestVisTerrainMain::Last();
  ASSERT_NE(main, nullptr);
  CConfig::Instance()->SetFloat("VisTerrain", "OptionNearSectorDistance2", 60.0f);
  EXPECT_EQ(main->nearSectorDistance, 60.0f);
  EXPECT_EQ(view.GetNearSectorDistance(), 60.0f);
  main->calls.clear();
  view.OnRegionChanged(&World(), 4, 5, 8, 9, 0);
  view.OnRegionChanged(&World(), 4, 5, 8, 9, 1);
  EXPECT_EQ(main->calls, (std::vector<std::string>{"rebuild 4 5 8 9", "refresh 3 4 9 10"}));
}
