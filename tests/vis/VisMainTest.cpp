// The visual main on a running test game: its frame update, construction and
// teardown, options, and the building of the visual world.

#include "vis/base/VisSettings.h"
#include "vis/main/VisMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FastRandom.h"
#include "dsp/drw/DrwNode.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdSpatialQuery.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "content/GdTestEntities.h"
#include "support/VisTestRender.h"
#include "support/VisTestWorld.h"
#include "trn/TrnMain.h"
#include "vis/base/VisAnimationSet.h"
#include "vis/base/VisCache.h"
#include "vis/base/VisManager.h"
#include "vis/view/VisTerrain.h"
#include "vis/base/VisTime.h"
#include "vis/main/VisWorldBuild.h"
#include "vis/render/VisClouds.h"
#include "vis/render/VisRenderState.h"

namespace {

// A twin that notes its row and the colour record it was given.
class CTestTwin : public CDrwNode, public IVisTwin {
 public:
  explicit CTestTwin(EVisTwinClass row) : CDrwNode(nullptr, nullptr), row(row) {}
  void SetTeamColor(CMtlDiffuseSpecularMaskedColorRuntimeData* data) override { color = data; }
  EVisTwinClass row;
  // Null until a colour is set, which tells a twin that was passed over from one that was given a
  // record.
  CMtlDiffuseSpecularMaskedColorRuntimeData* color = nullptr;
};

// An entity of a category, not registered.
class CTestBareEntity : public CGdEntity {
 public:
  explicit CTestBareEntity(uint32_t category) : CGdEntity(category, 0) {}
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

// Display settings that count how often they are applied.
class CCountingDisplay : public IVisDisplaySettings {
 public:
  // Returns what was applied last, so that a caller that reads the settings, changes a part and
  // applies them builds on its earlier changes.
  SVisRenderSettings GetRenderSettings() const override { return settings; }
  void ApplyRenderSettings(const SVisRenderSettings& s) override {
    settings = s;
    ++applies;
  }
  void SetGamma(float g) override { gamma = g; }
  void ReloadAllTextures() override { ++reloads; }
  void GetBackBufferSize(uint32_t& w, uint32_t& h) const override {
    w = 640;
    h = 480;
  }
  SVisRenderSettings settings;
  int applies = 0, reloads = 0;
  float gamma = 0.0f;
};

class CVisMainTest : public testing::Test {
 protected:
  // The display is set before a test makes the visual main. Rows from 1 up get a creator that
  // counts its calls and makes a twin that knows its row; `row` is captured by value because each
  // creator needs its own.
  CVisMainTest() {
    CVisMain::SetDisplaySettings(&display);
    for (uint32_t r = 1; r < static_cast<uint32_t>(EVisTwinClass::kCount); ++r) {
      const auto row = static_cast<EVisTwinClass>(r);
      VisSetTwinCreator(row, [this, row](IVisWorld&, CGdEntity&) {
        ++created;
        return new CTestTwin(row);
      });
    }
  }
  // The visual main goes first, while the creators, the display and the configuration it works
  // with still exist. The creators hold `this` and the display is a member, so both must be taken
  // back before the fixture is gone. Destroying the configuration keeps options set in one test
  // out of the next.
  ~CVisMainTest() override {
    world.DestroyVisMain();
    VisClearTwinCreators();
    CVisMain::SetDisplaySettings(nullptr);
    CConfig::Destroy();
  }
  // Null if the entity has no visual, and also if its visual is not a CTestTwin.
  CTestTwin* Twin(const CGdEntity* entity) {
    return dynamic_cast<CTestTwin*>(CVisManager::Instance()->GetVisual(entity->GetRef()));
  }
  uint32_t Flags() const { return display.settings.flags; }

  CCountingDisplay display;
  CTestVisWorld world;
  int created = 0;
};

}  // namespace

TEST_F(CVisMainTest, UpdateRunsTheDueStepsBeforeTheClock) {
  CVisMain& vis = world.CreateVisMain();
  float start = 0.0f, rate = 0.0f;
  world.Game().GetTrigger().GetTiming(start, rate);
  const uint32_t step0 = world.Game().GetTrigger().GetStep();
  // Half a step past the next: it is due. Had the clock gone first, it would
  // have stopped at the beginning of the step after the old one.
  world.Clock().time = start + (static_cast<float>(step0) + 1.5f) / rate;
  vis.Update();
  EXPECT_EQ(world.Game().GetTrigger().GetStep(), step0 + 1);
  // The visual clock counts from the start of the game, so `start` is not part of the expected
  // time.
  EXPECT_NEAR(CVisTime::Instance()->GetTime(), (static_cast<float>(step0) + 1.5f) / rate, 1e-4f);
  EXPECT_EQ(CVisTime::Instance()->GetFrameDelta(), 0.0f);  // the first update after the reset
  EXPECT_EQ(CVisTime::Instance()->GetFrameCount(), 1u);
  EXPECT_EQ(vis.GetLogType(), &world.Game().GetSession());
  EXPECT_EQ(CVisManager::Instance()->GetLogType(), &world.Game().GetSession());
}

TEST_F(CVisMainTest, WithoutAGameNothingIsTouchedAndTheProgressStillRunsAHundredTimes) {
  int progress = 0;
  // The constructor itself reports the progress, so the hundred calls are checked before the first
  // Update.
  CVisMain vis(nullptr, nullptr, nullptr, nullptr, [&] { ++progress; });
  EXPECT_EQ(progress, 100);
  vis.Update();
  EXPECT_EQ(CVisTime::Instance()->GetFrameCount(), 0u);
  EXPECT_EQ(vis.GetLogType(), nullptr);
}

TEST_F(CVisMainTest, TheManagerAndClockOfThePreGameOutliveItAndNoListenerIsLeft) {
  // Both are fetched before the visual main exists, so the comparisons below show that it used
  // these instances and left them in place.
  CVisManager* manager = CVisManager::Instance();
  CVisTime* clock = CVisTime::Instance();
  world.CreateVisMain();
  // The entities of the test map have got twins, so the zero after the teardown means something.
  EXPECT_GT(manager->GetVisualCount(), 0u);
  EXPECT_EQ(manager->GetVisMain(), &world.Vis());
  world.DestroyVisMain();
  EXPECT_EQ(CVisManager::Instance(), manager);
  EXPECT_EQ(CVisTime::Instance(), clock);
  EXPECT_EQ(manager->GetVisualCount(), 0u);
  EXPECT_EQ(manager->GetVisMain(), nullptr);
  // A new entity after the teardown reaches no visual main (ASan would see it).
  const int before = created;
  world.AddFigure(30.0f, 30.0f);
  // A listener left behind would have called a twin creator and raised the count.
  EXPECT_EQ(created, before);
  EXPECT_EQ(manager->GetVisualCount(), 0u);
}

TEST_F(CVisMainTest, OptionsFollowTheConfiguration) {
  CVisMain& vis = world.CreateVisMain();
  CConfig& config = *CConfig::Instance();
  EXPECT_TRUE(Flags() & kVisFlagGlow);
  config.SetInt("VisMain", "OptionEnableGlow", 0);
  // The glow flag stays set with its option at 0, unlike the shadow map flag below.
  EXPECT_TRUE(Flags() & kVisFlagGlow);
  config.SetInt("VisMain", "OptionShadowMap", 0);
  EXPECT_FALSE(Flags() & kVisFlagShadowMap);
  config.SetInt("gui", "OptionShadowMap", 1);  // another section
  // The key alone does not decide: the same name in another section must not switch the shadow map
  // back on.
  EXPECT_FALSE(Flags() & kVisFlagShadowMap);
  const int applies = display.applies;
  config.SetInt("VisMain", "NoSuchKey", 1);  // re-applies the unchanged settings
  EXPECT_EQ(display.applies, applies + 1);
  const int reloads = display.reloads;
  config.SetFloat("VisMain", "OptionTextureSizeBias", 0.5f);
  EXPECT_EQ(display.settings.textureSizeBias, 0.5f);
  // A new texture size bias needs the textures loaded again, and one change must cause a single
  // reload.
  EXPECT_EQ(display.reloads, reloads + 1);
  vis.SetOption("FilterMaxDistance", "250");
  EXPECT_EQ(vis.GetMaxDistance(), 250.0f);
  vis.SetOption("FilterMaxDistance", "abc");
  // Text that is not a number reads as 0; the 250 set before is not kept.
  EXPECT_EQ(vis.GetMaxDistance(), 0.0f);
  // "FilterMinScreenArea" waits for the next game.
  vis.SetOption("FilterMinScreenArea", "0.5");
  EXPECT_EQ(vis.GetMinScreenArea(), 0.0005f);
}

TEST_F(CVisMainTest, FogFollowsItsOptionUnlessForced) {
  CVisMain& vis = world.CreateVisMain();
  EXPECT_TRUE(Flags() & kVisFlagFog);
  EXPECT_TRUE(vis.IsFOWDisplayFlagSet());  // the fog of war is on in a game
  CConfig::Instance()->SetInt("VisMain", "OptionFog", 0);
  EXPECT_FALSE(Flags() & kVisFlagFog);
  // The second argument forces. Without it the option, now off, wins over the request; with it the
  // fog comes on in spite of the option.
  vis.SetFog(true, false);
  EXPECT_FALSE(Flags() & kVisFlagFog);
  vis.SetFog(true, true);
  EXPECT_TRUE(Flags() & kVisFlagFog);
  // Switching off needs no force, even after the fog was forced on.
  vis.SetFog(false, false);
  EXPECT_FALSE(Flags() & kVisFlagFog);
  // The mode starts at 0 and wraps after 2. The extra ocean pass belongs to modes 1 and 2.
  for (uint32_t mode : {1u, 2u, 0u}) {
    vis.CycleTerrainDisplayMode();
    EXPECT_EQ(vis.GetTerrainDisplayMode(), mode);
    EXPECT_EQ(vis.GetOceanExtraPass(), mode != 0);
  }
}

TEST_F(CVisMainTest, WorldBuildingMakesTwinsInAHundredBatches) {
  // 250 indexed entities: the test map's and figures added to them.
  CGdSpatialQuery query;
  query.QueryAll(SGdCategoryMask::All());
  const uint32_t existing = query.Count();
  // The loop below can only add figures, so a map with more than 250 entities would spoil the
  // batch numbers.
  ASSERT_LE(existing, 250u);
  // Places the figures in rows of 40, so that no two share a position: k = 45 goes to (25, 21).
  for (uint32_t k = existing; k < 250; ++k) world.AddFigure(20.0f + static_cast<float>(k % 40), 20.0f + static_cast<float>(k / 40));
  query.Clear();
  query.QueryAll(SGdCategoryMask::All());
  ASSERT_EQ(query.Count(), 250u);
  // Rows with a twin among the first n entities of the query.
  std::vector<int> withTwin(251, 0);
  for (uint32_t k = 0; k < 250; ++k)
    withTwin[k + 1] = withTwin[k] + (VisTwinClassOf(*query.GetResults()[k], false) != EVisTwinClass::kNone ? 1 : 0);
  std::vector<int> createdAtCall;
  // Notes at each progress call how many twins exist by then, which makes the size and the order
  // of the batches visible.
  world.CreateVisMain([&] { createdAtCall.push_back(created); });
  ASSERT_EQ(createdAtCall.size(), 100u);
  for (uint32_t call = 0; call < 100; ++call) {
    SCOPED_TRACE(call);
    // 250 entities in 100 batches make 3 a batch, rounded up. Call 0 has seen 3 entities, call 82
    // has seen 249 and call 83 would reach 252, so it is held at 250. The calls after that add
    // nothing but still take place. The check also relies on the build going through the entities
    // in the order of the query.
    EXPECT_EQ(createdAtCall[call], withTwin[std::min<uint32_t>(3 * (call + 1), 250)]);
  }
  // A later entity gets its twin through the listener.
  CGdFigure* later = world.AddFigure(60.0f, 60.0f);
  ASSERT_NE(Twin(later), nullptr);
  EXPECT_EQ(Twin(later)->row, EVisTwinClass::kFigure);
}

TEST_F(CVisMainTest, ANewWorldsBuildFreesTheAnimationSetsItDoesNotUse) {
  CVisManager* manager = CVisManager::Instance();
  std::vector<std::string> loads;
  // Makes empty sets without any file and notes the names, so that a set loaded twice would appear
  // twice in the list.
  manager->GetAnimationSetCache().SetLoader([&](const std::string& name) {
    loads.push_back(name);
    return std::make_unique<CVisAnimationSet>();
  });
  // Left over from the last game, still counted; the new world's twins use
  // only "used.ams", which the last game had loaded too.
  ASSERT_NE(manager->GetAnimationSet("old.ams"), nullptr);
  ASSERT_NE(manager->GetAnimationSet("used.ams"), nullptr);
  // Replaces the figure creator of the fixture with one that asks for a set, as the new world's
  // use of it. The asking has to happen during the build, because the build's purge goes by it.
  VisSetTwinCreator(EVisTwinClass::kFigure, [&](IVisWorld&, CGdEntity&) {
    manager->GetAnimationSet("used.ams");
    return new CTestTwin(EVisTwinClass::kFigure);
  });
  world.AddFigure(30.0f, 30.0f);
  world.CreateVisMain();
  // -1 means that the cache has no entry at all, as opposed to an entry with a count of 0.
  EXPECT_EQ(manager->GetAnimationSetCache().GetCount("old.ams"), -1);
  EXPECT_GE(manager->GetAnimationSetCache().GetCount("used.ams"), 1);
  EXPECT_EQ(loads, (std::vector<std::string>{"old.ams", "used.ams"}));  // shared, not reloaded
}

TEST_F(CVisMainTest, TheTwinTableChoosesByKindAbilityAndEditor) {
  world.CreateVisMain();
  CGdFigure* worker = world.AddFigure(30.0f, 30.0f);
  worker->SetTask(1);
  // The row is worked out from the figure's present task, so changing the task of an existing
  // figure changes the answer.
  EXPECT_EQ(VisTwinClassOf(*worker, false), EVisTwinClass::kFigureWorker);
  worker->SetTask(3);
  EXPECT_EQ(VisTwinClassOf(*worker, false), EVisTwinClass::kAvatar);
  CTestBareEntity object(kGdCategoryObject);
  EXPECT_EQ(VisTwinClassOf(object, false), EVisTwinClass::kObject);
  // Zones get nothing outside the editor.
  for (uint32_t category : {17u, 18u, 19u, 20u, 21u, 22u}) {
    SCOPED_TRACE(category);
    CTestBareEntity zone(category);
    EXPECT_EQ(VisTwinClassOf(zone, false), EVisTwinClass::kNone);
    // The same zone has a row in the editor, so it is the flag and not an unknown category that
    // gives kNone.
    EXPECT_NE(VisTwinClassOf(zone, true), EVisTwinClass::kNone);
    const int before = created;
    // The visual main must come to the same choice by itself and call no creator.
    world.Vis().CreateVisual(&zone);
    EXPECT_EQ(created, before);
  }
}

TEST_F(CVisMainTest, TeamChangesPickTheColourRecordByRelation) {
  world.CreateVisMain();
  CLogTypeBase& session = world.Game().GetSession();
  CGdTeamManager& teams = *session.GetGdMain()->GetIdAdministration().GetTeamManager();
  const uint8_t local = session.GetCmdSender()->GetLocalPlayer()->GetTeam();
  CGdFigure* figure = world.AddFigure(40.0f, 40.0f);
  CTestTwin* twin = Twin(figure);
  ASSERT_NE(twin, nullptr);
  // The colour records differ by this as well as by the relation, so the expected record has to be
  // looked up with the figure's own unit kind.
  const bool rts = figure->GetUnitKind() == 2;
  std::vector<uint8_t> others;
  for (const auto& [name, team] : teams.GetTeams())
    if (team.number != local) others.push_back(team.number);
  // Each of the three relations is set towards a different team, so three besides the local one
  // are needed.
  ASSERT_GE(others.size(), 3u);
  const uint8_t relations[3] = {0x00, 0x81, 0x01};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    teams.SetRelation(local, others[k], relations[k]);
    // Makes sure the byte is stored unchanged, since the expected record is chosen by it.
    ASSERT_EQ(teams.GetRelation(local, others[k]), relations[k]);
    figure->SetTeam(others[k]);
    world.Vis().OnTeamChanged(figure, local);
    // Compares the pointers: the twin must hold the manager's own record for this relation.
    EXPECT_EQ(twin->color, CVisManager::Instance()->GetTeamColorData(0, relations[k], rts));
  }
  // Objects are left alone, even with a twin.
  CTestBareEntity object(kGdCategoryObject);
  world.Vis().CreateVisual(&object);
  CTestTwin* objectTwin = Twin(&object);
  ASSERT_NE(objectTwin, nullptr);
  world.Vis().OnTeamChanged(&object, 0);
  EXPECT_EQ(objectTwin->color, nullptr);
  // The twin is registered under the reference of an entity that lives on this stack frame, so it
  // is removed before that entity goes.
  CVisManager::Instance()->DeleteVisual(object.GetRef());
}

TEST_F(CVisMainTest, TheSavedStateIsFramedByItsVersionByte) {
  CVisMain& vis = world.CreateVisMain();
  CBaseMemoryStreamOutput out;
  vis.SaveState(out, 2);
  // Version 1, the fog of war's revealed areas (block version 2, no keys),
  // the terrain's explored state (marker, size, one byte a cell).
  ASSERT_NE(vis.GetTerrainView()->GetTerrainMain(), nullptr);
  const CTrnCoverageMap& coverage = vis.GetTerrainView()->GetTerrainMain()->GetCoverageMap();
  // The three parts are 1, 5 and 12 bytes plus the cells: a map of 64 by 64 cells would give 18 +
  // 4096 = 4114.
  ASSERT_EQ(out.GetSize(), 1u + 5u + 12u + coverage.GetWidth() * coverage.GetHeight());
  EXPECT_EQ(out.GetData()[0], 1);
  EXPECT_EQ(out.GetData()[1], 2);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  vis.LoadState(in);
  // Loading must consume exactly what saving wrote; a byte left over would mean that the two
  // disagree about a part.
  EXPECT_EQ(in.GetRemaining(), 0u);
  // A stream of one byte is enough here, because the version is judged before anything after it is
  // read.
  const uint8_t wrong = 2;
  CBaseMemoryStreamInput bad(&wrong, 1, false);
  EXPECT_THROW(vis.LoadState(bad), std::runtime_error);
  EXPECT_EQ(vis.GetScreenTargetCount(), 8u);
}

TEST_F(CVisMainTest, CutScenesHideTheOverlaysAndDialoguesTheDigits) {
  CVisMain& vis = world.CreateVisMain();
  // Switched on by hand, so that the later checks for 1 show the digits coming back.
  CConfig::Instance()->SetInt("VisMain", "OptionRenderDigits", 1);
  vis.OnCutSceneBegin("");
  // Adding the three up checks in one go that each of them is off.
  EXPECT_EQ(VisGetSettings().overlay.healthbars + VisGetSettings().overlay.donuts + VisGetSettings().overlay.digits, 0u);
  // Changed while the overlays are hidden. The end of the scene must follow the configuration as
  // it is then: donuts stay off, while a state remembered from the beginning would bring them
  // back.
  CConfig::Instance()->SetInt("VisMain", "OptionRenderDonuts", 0);
  vis.OnCutSceneEnd();
  EXPECT_EQ(VisGetSettings().overlay.healthbars, 1u);
  EXPECT_EQ(VisGetSettings().overlay.donuts, 0u);
  EXPECT_EQ(VisGetSettings().overlay.digits, 1u);
  vis.OnDialogBegin("pl_Human", "npc");
  EXPECT_EQ(VisGetSettings().overlay.digits, 0u);
  vis.OnDialogRequestEnd("pl_Human", "npc");
  EXPECT_EQ(VisGetSettings().overlay.digits, 1u);
  // Stopping a tag without remembered effects does nothing.
  vis.OnStopEffect("nobody");
  CGdFigure* figure = world.AddFigure(40.0f, 40.0f);
  ASSERT_NE(Twin(figure), nullptr);
  // Takes the flag away by hand to stand for a hidden figure; the call below must set it again.
  Twin(figure)->RemoveFlags(1);
  vis.OnFigureRenderOnlyUnhide();
  EXPECT_TRUE(Twin(figure)->GetFlags() & 1);
}

// The game folder's lighting file, read as the map starts, with counts and
// sizes beyond what the sky can draw: each is bounded (a value that is not a
// number is not taken) with a warning naming the file and the value, and the
// clouds drift on frame after frame within their limit.
TEST_F(CVisMainTest, CloudCountsAndSizesBeyondTheSkyAreBoundedAtTheMapStart) {
  using SAttributes = std::vector<std::pair<std::string, std::string>>;
  // A drifting layer of one texture; `attributes` first.
  const auto layer = [](SAttributes attributes) {
    for (const auto& given : SAttributes{{"velocity_x", "40"}, {"displaySize_min", "80"}, {"displaySize_max", "90"},
                                         {"displayHeight_min", "60"}, {"displayHeight_max", "70"}}) {
      // Adds a preset only if the caller has not given that attribute, since an XML element may
      // not carry the same one twice. The third layer brings its own displaySize_max of 1e30, so
      // the 90 is left out there.
      if (std::none_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == given.first; }))
        attributes.push_back(given);
    }
    return STestXmlElement{"layer", attributes, {{"texture", {{"name", "base/gfx/sky/clouds.tga"}}, {}}}};
  };
  // Must be in the folder before the visual main is made, because the file is read during its
  // construction.
  world.Folder().WriteFile(
      "base/data/litConfig.xml",
      VisTestLightingXml(
          {{"celestialBodies", {{"sunDiameter", "1e30"}, {"moonDiameter", "nan"}}, {}},
           {"clouds",
            {},
            {layer({{"avgNumClouds", "999999994"}}), layer({{"avgNumClouds", "1e30"}, {"velocity_z", "-inf"}}),
             layer({{"avgNumClouds", "inf"}, {"displaySize_max", "1e30"}}),
             layer({{"avgNumClouds", "nan"}, {"simulationHeight_max", "nan"}})}}}));
  // Drops older lines, so that the warnings found below come from this map start.
  CDbgLogger::Instance()->ClearHistory();
  CVisMain& vis = world.CreateVisMain();
  const auto warned = [](const std::string& text) {
    CDbgLogger* log = CDbgLogger::Instance();
    for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
      if (log->GetHistoryLine(i).find(text) != std::string::npos) return true;
    }
    return false;
  };
  const std::string file = "Lighting file base/data/litConfig.xml: ";
  // Infinities count as out of range and are moved to the nearer limit, so -inf becomes -100000. A
  // value that is not a number has no nearer limit and is dropped.
  for (const char* line : {"layer avgNumClouds=\"999999994\" lies outside 0 to 1024; 1024 is used",
                           "layer avgNumClouds=\"1e30\" lies outside 0 to 1024; 1024 is used",
                           "layer avgNumClouds=\"inf\" lies outside 0 to 1024; 1024 is used",
                           "layer avgNumClouds=\"nan\" is not a number; it is not used",
                           "layer velocity_z=\"-inf\" lies outside -100000 to 100000; -100000 is used",
                           "layer displaySize_max=\"1e30\" lies outside 0 to 100000; 100000 is used",
                           "layer simulationHeight_max=\"nan\" is not a number; it is not used",
                           "celestialBodies sunDiameter=\"1e30\" lies outside 0 to 180; 180 is used",
                           "celestialBodies moonDiameter=\"nan\" is not a number; it is not used"}) {
    EXPECT_TRUE(warned(file + line)) << line;
  }
  CVisClouds* clouds = vis.GetRenderState()->GetClouds();
  ASSERT_NE(clouds, nullptr);
  // The first three layers ask for more than the limit and are filled up to it. The fourth gave no
  // usable number, so it has no clouds.
  const size_t counts[CVisClouds::kLayers] = {CDspCloudLayer::kMaxClouds, CDspCloudLayer::kMaxClouds,
                                              CDspCloudLayer::kMaxClouds, 0};
  for (uint32_t l = 0; l < CVisClouds::kLayers; ++l) EXPECT_EQ(clouds->GetLayer(l).GetClouds().size(), counts[l]) << l;
  // Frames of the sky: the drifting layers spawn into a full sky, and every
  // cloud is drawn.
  CFastRandom random;
  const float camera[3] = {16.0f, 30.0f, 16.0f};
  for (int frame = 0; frame < 20; ++frame) {
    clouds->Composite(0.5f, camera, random);
    clouds->Prepare();
    vis.Update();
  }
  for (uint32_t l = 0; l < CVisClouds::kLayers; ++l) {
    EXPECT_LE(clouds->GetLayer(l).GetClouds().size(), CDspCloudLayer::kMaxClouds) << l;
  }
  // The layers stay at their limit while they drift, and that must not log a line saying so in any
  // of the frames.
  EXPECT_FALSE(warned("is full"));
}
