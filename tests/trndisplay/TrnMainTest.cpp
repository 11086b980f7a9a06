/*
 * Checks how CTrnMain passes work on to its display, shadow map, texture set, sun shadow and lod
 * cache. Where terrain is needed, a test first builds a small generated one, since before Build
 * the calls have nothing to act on. The display made by the fixture's factory writes the calls it
 * gets as strings into a journal, so their order can be compared as text, and clearing the journal
 * isolates the next step. Tests that need textures, views or render targets create a recording
 * display before the objects that use it.
 */
#include "trn/TrnMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "geo/TrnHeightField.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TestProjection.h"
#include "support/TrnTestDisplay.h"
#include "support/TrnTestTerrain.h"
#include "trn/TrnCombinationTable.h"
#include "trn/TrnData.h"
#include "trn/TrnLodCache.h"
#include "trn/TrnSectorList.h"
#include "trn/TrnShadowMap.h"
#include "trn/TrnSunShadowMap.h"
#include "trn/TrnTextureSet.h"

namespace {

// The factory lambda holds this, so a fixture has to stay where it was made. The other members
// stand above main so that they exist before it and outlive it. lodCache is read when the factory
// runs: a pointer set later counts only from the next Build on.
struct SMainFixture {
  std::vector<std::string> journal;
  CTrnShadowMap shadow;
  CTrnLodCache* lodCache = nullptr;
  CTrnMain main{[this](CTrnTextureSet&, CTrnData&) {
    auto display = std::make_unique<CTestTrnDisplay>(journal);
    display->shadow = &shadow;
    display->lodCache = lodCache;
    return display;
  }};
};

// Both callbacks are empty, so a lod cache can hand out and refresh slots without anything being
// drawn.
class CSilentLodRenderer final : public ITrnLodRenderer {
 public:
  void RenderLodRegion(CDspView&, const CTrnSector&, uint32_t) override {}
  void RenderMapSector(CDspView&, const CTrnSector&) override {}
};

// A view-projection wide enough to see a map in front of the origin.
CGeoCamera MainTestCamera(const CGeoVector3& eye) {
  // The transform places the camera in the world; its rigid inverse takes world to camera space
  // and therefore stands left of the projection in the product.
  CGeoTransform t(MatrixLookAt({0.0f, -0.3f, 1.0f}, {0.0f, 1.0f, 0.0f}), eye);
  return CGeoCamera(MatrixFrom4x3(t.InverseRigid()) * TestProjection(0.05f, 0.05f, 0.1f, 10000.0f));
}

}  // namespace

TEST(TrnMain, BuildDrivesTheDisplayInOrderAndBeforeItNothingDraws) {
  SMainFixture f;
  // Before Build there is nothing to collect or draw.
  f.main.CollectVisibleSectors(MainTestCamera({0, 50, -10}));
  float atmosphere[12] = {};
  f.main.SetAtmosphere(atmosphere);
  // A block set before Build is not kept, so it has to be set again once the terrain exists.
  EXPECT_EQ(f.main.GetAtmosphere(), nullptr);
  float range[2];
  // Even without terrain the range is written: the near distance of 0.1 asked for comes back as
  // 0.5.
  f.main.ComputeDepthRange(range, TestShadowViewer({0, 50, 0}, {0, -1, 1}), {0, 1, 0}, 0.1f, 100.0f, 1000.0f);
  EXPECT_EQ(range[0], 0.5f);
  EXPECT_TRUE(f.journal.empty());

  CTestTerrain terrain(256, 128, 5);
  terrain.PaintPatches(2, 3);
  f.main.Build(terrain.Heights(), terrain.Map());
  ASSERT_NE(f.main.GetData(), nullptr);
  ASSERT_NE(f.main.GetSunShadowMap(), nullptr);
  EXPECT_EQ(f.main.GetCoverageMap().GetWidth(), 256u);
  // An ASSERT, because the lines below read entries up to index 5 directly.
  ASSERT_GE(f.journal.size(), 6u);
  EXPECT_EQ(f.journal[0], "cell 1.000000 1.000000");
  EXPECT_EQ(f.journal[1], "map 256x128");
  // rfind with position 0 is a prefix test; the number after the equals sign is left open.
  EXPECT_EQ(f.journal[2].rfind("count 2=", 0), 0u);
  EXPECT_EQ(f.journal[5], "sort");
  EXPECT_EQ(f.journal.back(), "update 0,0,256,128");

  // A height change widens its rectangle by a cell, past the map's edge too.
  f.journal.clear();
  f.main.OnHeightsChanged({0, 0, 4, 4});
  EXPECT_EQ(f.journal, std::vector<std::string>{"update -1,-1,5,5"});

  f.journal.clear();
  f.main.CollectVisibleSectors(MainTestCamera({128, 60, -50}));
  // One collection sends exactly one entry, so entry 0 must be the prepare call and its count must
  // not be zero.
  ASSERT_EQ(f.journal.size(), 1u);
  EXPECT_NE(f.journal[0], "prepare 0");
  EXPECT_EQ(f.main.GetStatistics()[2], f.main.GetVisibleSectors().size());
  // Nothing at or beyond a draw distance of 0.
  f.main.SetDrawDistance(0.0f);
  f.main.CollectVisibleSectors(MainTestCamera({128, 60, -50}));
  EXPECT_EQ(f.journal.back(), "prepare 0");
}

TEST(TrnMain, AMapWithoutSectorsCollectsNothing) {
  SMainFixture f;
  CTestTerrain terrain(64, 64, 2);
  // A root sector spans 4 x 4 atoms of 32 cells, 128 a side, so a 64 x 64 map has room for none.
  // Build still has to leave valid data behind.
  f.main.Build(terrain.Heights(), terrain.Map());
  EXPECT_TRUE(f.main.GetData()->GetSectors().empty());
  f.main.CollectVisibleSectors(MainTestCamera({32, 40, -20}));
  // The display is told about an empty collection too, so it cannot go on using an earlier one.
  EXPECT_EQ(f.journal.back(), "prepare 0");
  EXPECT_TRUE(f.main.GetVisibleSectors().empty());
}

TEST(TrnMain, PassModesDrawSolidWireframeBothOrNothingAndCopyTheStatistics) {
  struct SCase {
    uint32_t mode;
    std::vector<std::string> draws;
  };
  const SCase cases[] = {
      {0, {"color solid"}},
      {1, {"color wire"}},
      {2, {"color solid", "color wire"}},
      {3, {}},
  };
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CDspView* view = display.Main().CreateView("pass test", nullptr, 0);
  ASSERT_NE(view, nullptr);
  CTestTerrain terrain(128, 128, 2);
  for (const SCase& c : cases) {
    // A new fixture for each mode keeps the statistics of one case out of the next.
    SMainFixture f;
    f.main.Build(terrain.Heights(), terrain.Map());
    f.journal.clear();
    f.main.DrawSettings().passMode = c.mode;
    f.main.DrawColorPass(*view, nullptr);
    EXPECT_EQ(f.journal, c.draws) << "mode " << c.mode;
    // Slot 6 reads 16 in mode 3 as well, so copying the statistics does not depend on a draw.
    EXPECT_EQ(f.main.GetStatistics()[6], 16u);
  }
  // CreateView handed over a reference, given back here while the display still exists.
  view->Release();
}

TEST(TrnMain, DepthRangeKeepsNearFromHalfAMetreAndTheShadowWithin256Near) {
  SMainFixture f;
  CTestTerrain terrain(256, 256, 9, 20.0f);
  f.main.Build(terrain.Heights(), terrain.Map());
  struct SCase {
    CGeoVector3 eye;
    CGeoVector3 direction;
    float objectNear;
    float objectFar;
    float maxShadow;
  };
  // Taken from the generated heights, so that the first eye is 5 cm above the ground whatever the
  // terrain looks like there.
  const float ground = terrain.Heights().GetHeight(128.0f, 128.0f);
  const SCase cases[] = {
      {{128, ground + 0.05f, 128}, {0, -0.2f, 1}, 0.01f, 50.0f, 100000.0f},  // nearly on the ground
      {{128, 200, -100}, {0, -0.6f, 1}, 10.0f, 20.0f, 100000.0f},             // high above, looking in
      {{128, 200, -100}, {0, -0.6f, 1}, 10.0f, 20.0f, 30.0f},                 // a short shadow limit
      {{-500, 30, -500}, {-1, 0, -1}, 5.0f, 60.0f, 1000.0f},                  // looking away from the map
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "eye " << c.eye.x << "," << c.eye.y << "," << c.eye.z);
    float range[2];
    f.main.ComputeDepthRange(range, TestShadowViewer(c.eye, c.direction), {0.3f, 1.0f, 0.2f}, c.objectNear, c.objectFar,
                             c.maxShadow);
    EXPECT_GE(range[0], 0.5f);
    EXPECT_GE(range[1], c.objectFar);
    // Near may come closer than the objects need but not lie farther out, except for the floor of
    // 0.5. In the first case objectNear is 0.01, so this and the lower bound leave exactly 0.5.
    EXPECT_LE(range[0], std::max(c.objectNear, 0.5f));
    // The limit scales with near: at 0.5 the shadow reaches 128 at most, at 10 it may reach 2560.
    EXPECT_LE(f.main.GetShadowDepth(), 256.0f * range[0]);
    // This is the tighter bound in the third case: 256 x near is at least 128 there, but maxShadow
    // is 30.
    EXPECT_LE(f.main.GetShadowDepth(), c.maxShadow);
    EXPECT_LE(f.main.GetShadowDepth(), range[1]);
  }
  // The shadow camera got the last range that was longer than near.
  EXPECT_EQ(f.shadow.GetNear(), 0.5f);
}

TEST(TrnMain, WorldTexturesResolveByRootAndAMissingOneTakesThePreviousName) {
  // Locals are destroyed in reverse order, so main goes first, while the display and the files its
  // textures came from still exist.
  CTestTerrainTextures files;
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTrnMain main;
  std::string names[32];
  // All 32 names resolve at first, so only the two bad ones set below can cause a message box.
  for (std::string& name : names) name = "trn_snow";
  // Index 0 has no name before it, so it takes the one after it; index 4 shows the usual case.
  names[0] = "trn_missing";  // takes index 1's
  names[1] = "trn_grass";
  names[2] = "trn_rock";     // "addon1" before "mod"
  names[3] = "trn_sand";
  names[4] = "nowhere";      // takes index 3's
  names[5] = "trn_snow";
  // The array is input and output: a name that is not found is overwritten with its substitute.
  main.GetTextureSet().SetWorldTextures(files.DataFolder(), names);
  EXPECT_EQ(names[0], "trn_grass");
  EXPECT_EQ(names[4], "trn_sand");
  EXPECT_EQ(display.Boxes().size(), 2u);

  CTrnTextureSet& set = main.GetTextureSet();
  // Rows of kMeans by index: 0 and 1 share grass, 3 and 4 share sand, since each bad name took its
  // neighbour's.
  const int expected[6] = {0, 0, 1, 2, 2, 3};
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(testing::Message() << "index " << i);
    ASSERT_NE(set.GetTexture(i), nullptr);
    EXPECT_TRUE(set.GetTexture(i)->IsValid());
    for (int c = 0; c < 3; ++c) {
      // The tolerance is just over 1/255 = 0.0039, one step of an 8-bit channel.
      EXPECT_NEAR(set.GetMeanColor(i)[c], CTestTerrainTextures::kMeans[expected[i]][c], 0.004f);
    }
  }
  // An index never set reads magenta.
  EXPECT_EQ(set.GetMeanColor(40)[1], 0.0f);
  EXPECT_EQ(set.GetMeanColor(40)[2], 1.0f);

  std::string folder, file;
  EXPECT_FALSE(CTrnTextureSet::FindWorldTexture(files.DataFolder(), "nowhere", folder, file));
  // A name that already holds its path is found as well. The root comes back in folder, and file
  // stays relative to it with the extension found appended.
  ASSERT_TRUE(CTrnTextureSet::FindWorldTexture(files.DataFolder(), "mod/gfx/terrain/trn_rock", folder, file));
  EXPECT_EQ(folder, files.DataFolder());
  EXPECT_EQ(file, "mod/gfx/terrain/trn_rock.tga");
}

// The near ground's layer weights come from the transition texture; a
// folder without it draws the ground black, and the log says why.
TEST(TrnMain, AMissingTransitionTextureIsLogged) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTrnMain main;
  main.GetTextureSet().SetTransitionTexture(0, "no_such_transition.dds");
  EXPECT_EQ(display.CountLogLines("The terrain transition texture no_such_transition.dds is missing"), 1u)
      << display.LogText();
}

TEST(TrnMain, GroundColorBlendsTheMeanColoursOfFourCellsAndWraps) {
  CTestTerrainTextures files;
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTrnMain main;
  CTrnTextureSet& set = main.GetTextureSet();
  set.SetTexture(0, files.DataFolder() + "base/gfx/terrain/trn_grass.tga");
  set.SetTexture(1, files.DataFolder() + "mod/gfx/terrain/trn_snow.dds");
  // Texture 0 everywhere, so the two cells painted below are the only snow on the map.
  CTestTerrain terrain(128, 128, 2, 0.0f, 0);
  terrain.Paint(11, 20, 1);   // right of (10, 20)
  terrain.Paint(0, 5, 1);     // wraps to the right of (127, 5)
  main.Build(terrain.Heights(), terrain.Map());

  const float* grass = set.GetMeanColor(0);
  const float* snow = set.GetMeanColor(1);
  // Cell colours sit at whole coordinates and the fraction is the blend weight. At (10.5, 19.5)
  // each of the four cells counts 0.5 x 0.5 = 0.25 and only (11, 20) is snow. At x = -0.5 the
  // cells are 127 and 0, half each, and cell 0 is snow.
  struct SCase {
    float x, y;
    float weightSnow;
  };
  const SCase cases[] = {
      {10.0f, 20.0f, 0.0f},   // on the cell: its own colour
      {10.25f, 20.0f, 0.25f}, // a quarter of the way to the snow cell
      {10.5f, 19.5f, 0.25f},  // half-way across, half-way down towards it
      {127.5f, 5.0f, 0.5f},   // the map wraps at its right edge
      {-0.5f, 5.0f, 0.5f},    // and a negative cell wraps (fmod keeps the sign)
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    float out[3];
    main.GetGroundColor(c.x, c.y, out);
    // With only two textures on the map, the four-cell blend reduces to one mix by the snow's
    // total weight.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], grass[k] + (snow[k] - grass[k]) * c.weightSnow, 1e-5f);
  }
}

TEST(TrnMain, SunShadowRunsWithoutADisplayTarget) {
  SMainFixture f;
  CTestTerrain terrain(128, 128, 4);
  f.main.Build(terrain.Heights(), terrain.Map());
  f.main.ResetSunShadow({0.2f, 1.0f, 0.3f});
  f.main.UpdateSunShadow({0.2f, 1.0f, 0.3f});
  EXPECT_EQ(f.main.GetSunShadowMap()->GetComputations(), 3u);  // the third still running
  // The light has to be a finite number even while a computation is under way.
  EXPECT_TRUE(std::isfinite(f.main.GetSunShadowMap()->GetLight({64, 10, 64})));
}

TEST(TrnMain, ShadowMapRendersIntoTheShadowViewOnlyWithOne) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  // Declared after the display, so the shadow map's resources are released before the device goes.
  SMainFixture f;
  CTestTerrain terrain(128, 128, 4);
  f.main.Build(terrain.Heights(), terrain.Map());
  // No target, view or list yet: nothing happens.
  f.main.RenderShadowMap(nullptr, {});
  EXPECT_EQ(f.main.GetShadowTexture(), nullptr);

  f.shadow.CreateResources(display.Main());
  float range[2];
  // The texture and matrix are expected only after this call, which gives the shadow camera its
  // range.
  f.main.ComputeDepthRange(range, TestShadowViewer({64, 60, -20}, {0, -0.5f, 1}), {0.3f, 1.0f, 0.2f}, 1.0f, 50.0f,
                           400.0f);
  EXPECT_EQ(f.main.GetShadowTexture(), f.shadow.GetTarget());
  EXPECT_EQ(f.main.GetShadowMatrix(), f.shadow.GetTextureMatrix());
  ASSERT_TRUE(display.Frame());
  // The same arguments as in the call that did nothing; the target and the depth range make the
  // difference.
  f.main.RenderShadowMap(nullptr, {});
  EXPECT_EQ(f.shadow.GetRenderList()->GetPassMask(), 2u);
  EXPECT_EQ(f.shadow.GetRenderList()->GetState(), CDrwRenderList::kSorted);
}

TEST(TrnMain, TextureChangesAndResetsReachTheLodCache) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTestTerrain terrain(128, 128, 4);
  CSilentLodRenderer renderer;
  SMainFixture f;
  f.main.Build(terrain.Heights(), terrain.Map());
  // The cache needs the terrain data, and the display needs the cache when the factory makes it.
  // Hence two builds: the first supplies the data, the second a display that knows the cache.
  CTrnLodCache cache(display.Main(), renderer, f.main.GetData());
  f.lodCache = &cache;
  f.main.Build(terrain.Heights(), terrain.Map());  // the display now lends the cache
  // The cache was constructed with the first build's data, so it is pointed at the second's before
  // use.
  cache.SetData(f.main.GetData());
  cache.SetMapSize(128, 128);
  // Clears the dirty state, so that what is dirty later comes from the change under test.
  cache.RefreshDirty();
  CTrnSectorList leaves;
  f.main.GetData()->CollectOverlapping(leaves, {0, 0, 32, 32});
  ASSERT_EQ(cache.Acquire(*leaves[0], 0), 0);

  f.main.OnTexturesChanged({8, 8, 12, 12});
  // The changed cells 8 to 12 lie inside the leaf acquired above, so its slot is given up; age -1
  // marks that.
  EXPECT_EQ(cache.GetSlot(0, 0).age, -1);
  EXPECT_TRUE(cache.IsDirty());
  EXPECT_EQ(cache.GetDirtyRect().x1, 12);
  // Without this the small rectangle would still be pending, and the reset could not be told apart
  // from it.
  cache.RefreshDirty();
  f.main.ResetLodCache();
  EXPECT_TRUE(cache.IsDirty());
  EXPECT_EQ(cache.GetDirtyRect().x1, 128);
  EXPECT_EQ(cache.GetDirtyRect().y1, 128);
}
