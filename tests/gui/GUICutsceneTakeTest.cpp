// A cut-scene of a running game's map script flying a written camera take:
// the track camera becomes current, its eye follows the take's keys and
// holds the last one, the subtitle bar shows the line meanwhile, and the
// scene's end brings the iso camera back with the takes gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "GUITestLayouts.h"
#include "base/BaseTimer.h"
#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "dsp/DspView.h"
#include "log/LogCmdSender.h"
#include "vis/base/VisDisplaySettings.h"
#include "log/LogCommands.h"
#include "support/UiDriver.h"
#include "content/DspTestSkeletons.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "content/GdTestGameRecords.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIActionBar.h"
#include "gui/GUICutsceneBottom.h"
#include "gui/GUIFactory.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUISaveState.h"
#include "gui/GUITimerDisplay.h"
#include "gui/GUISelectionController.h"
#include "gui/GUITutorialStates.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "pg/PGGameVisualWorld.h"
#include "res/ResMeshCache.h"
#include "script/ScriptMain.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/view/VisTerrain.h"
#include "snd/SndChannel.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "content/TempFolder.h"
#include "support/SndTestCapture.h"
#include "support/DspTestRecordDisplay.h"
#include "platform/display/DspRecordDevice.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/core/GtGameSettings.h"
#include "trn/TrnShadowMap.h"
#include "trn/TrnDisplayAdapter.h"
#include "support/GuiTestVisualWorld.h"
#include "support/LogTestSession.h"
#include "support/PgTestGameFolder.h"
#include "support/LogTestSavegameChunks.h"
#include "support/ScriptMapWriter.h"
#include "support/UiTestDesktop.h"
#include "support/VisTestRender.h"
#include "ui/UIToolkit.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisTime.h"
#include "vis/main/VisMain.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundAtmospherePlugin.h"
#include "vis/sound/VisSoundEffectPlugin.h"
#include "vis/sound/VisSoundLocationPlugin.h"
#include "vis/sound/VisSoundWorldPlugin.h"
#include "vis/scene/VisScene.h"
#include "vis/camera/VisCameraTake.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/render/VisFOW.h"
#include "vis/render/VisClouds.h"
#include "vis/render/VisRenderState.h"
#include "vis/camera/VisFreeCameraController.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/camera/VisTrackCameraController.h"

namespace {

// From step 20: the scene, its take and one line; the line's end ends both.
constexpr const char* kTakeScene = R"(
local c = ScriptMain:CreateStateMachine("cutscene", 0)
local wait = c:AddState("wait")
local fly = c:AddState("fly")
local done = c:AddState("done")
local start = wait:AddTransition("start", fly)
start:AddCondition(CScriptConditionUpdateInterval(20))
start:AddAction(CScriptActionCutSceneBegin(""))
start:AddAction(CScriptActionAddCameraTake("cam\\missing.tak", "", ""))
start:AddAction(CScriptActionAddCameraTake("cam\\fly.tak", "", ""))
start:AddAction(CScriptActionCameraTrackBegin())
start:AddAction(CScriptActionCutSceneSay("txt_Line1", "npc_Bob", "Long ago...", 1))
local stop = fly:AddTransition("stop", done)
stop:AddCondition(CScriptConditionCutSceneSayEnded())
stop:AddAction(CScriptActionCameraTrackEnd())
stop:AddAction(CScriptActionCutSceneEnd())
)";

// The eye 10 m up, from x 0 to 20 in two seconds at an even pace (equal
// steps on a line: the spline through them is the line), along z = `z`,
// looking at the middle of the map.
std::string FlightTake(float z = 0.0f) {
  SVisCameraTakeFile take;
  for (int k = 0; k < 3; ++k) {
    take.source.keys.push_back({CGeoVector3(10.0f * float(k), 10.0f, z), float(k)});
  }
  take.target.type = kVisTrackFixedPosition;
  take.target.keys.push_back({CGeoVector3(10.0f, 0.0f, 30.0f), 0.0f});
  return VisWriteCameraTake(take);
}

class GUICutsceneTakeTest : public testing::Test {
 protected:
  void SetUp() override {
    CVisTime::CreateInstance(1);
    ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
    WriteGuiTestLayouts(folder);
    WriteGuiBarTestLayouts(folder);
    const CScriptMapWriter scripts(folder.Tmp().Path(), "scene.map");
    scripts.WriteBaseLibrary("function DoScript(t) ScriptInfo = t dofile(t.sScriptFile) end\n"
                             "function PostScriptLoad() end\n");
    scripts.WriteMapScript(MapScript());
    folder.WriteFile("cam/fly.tak", FlightTake());
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap(folder.Tmp() / "scene.map", 5, &teams);
    widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
    widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
    ui.Desktop().AddChild(widget);
    widget->SetLogClock(&env.Clock());
    widget->LoadMapFile("scene.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
    PassLoadScreen();
    if (testing::Test::HasFatalFailure()) return;
    new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(30.0f, 0.0f, 30.0f)), "npc_Bob");
  }
  virtual const char* MapScript() const { return kTakeScene; }
  void TearDown() override {
    if (widget) ui.Desktop().RemoveChild(widget, 1);
    CVisTime::DestroyInstance();
  }
  void Frame() {
    env.Clock().time += 0.05f;
    ui.Frame();
  }
  // The load screen lets go at Space; the loaded game becomes the current one.
  void PassLoadScreen() {
    ui.Input().Key(SDL_SCANCODE_SPACE, true);
    Frame();
    ui.Input().Key(SDL_SCANCODE_SPACE, false);
    for (int i = 0; i < 60 && !ui.Desktop().GetInputCaptureLayers().empty(); ++i) Frame();
    ASSERT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
    widget->GetLogType()->GetGdMain()->MakeCurrent();
  }
  CPGGameVisualWorld& World() { return *dynamic_cast<CPGGameVisualWorld*>(widget->GetVisualWorld()); }
  CVisTrackCameraController& Track() {
    return *dynamic_cast<CVisTrackCameraController*>(World().GetCameraController(IGUIVisualWorld::kCameraTrack));
  }

  CPgTestGameFolder folder;
  CTestLogSession env{&ScriptRegisterPlugins};
  CUiTestDesktop ui;
  CGUIGameWidget* widget = nullptr;
};

// The same game with a map script that asks for nothing.
class GUICameraModesTest : public GUICutsceneTakeTest {
 protected:
  const char* MapScript() const override { return "-- nothing\n"; }
};

// A conversation with "npc_Bob" that the player's answer 1 ends, a
// cut-scene of one line that answer 2 starts, and the player's game over
// (the camera looking at Bob) that answer 3 gives.
constexpr const char* kTalkAndScene = R"(
local d = ScriptMain:CreateStateMachine("talk", 0)
local idle = d:AddState("idle")
local talking = d:AddState("talking")
local over = d:AddState("over")
local begin = idle:AddTransition("begin", talking)
begin:AddCondition(CScriptConditionDialogStarted("pl_Human", "npc_Bob"))
local bye = talking:AddTransition("bye", over)
bye:AddCondition(CScriptConditionDialogSelected("pl_Human", "npc_Bob", 1))
bye:AddAction(CScriptActionDialogRequestEnd("pl_Human", "npc_Bob"))

local c = ScriptMain:CreateStateMachine("cutscene", 0)
local wait = c:AddState("wait")
local scene = c:AddState("scene")
local done = c:AddState("done")
local start = wait:AddTransition("start", scene)
start:AddCondition(CScriptConditionDialogSelected("pl_Human", "npc_Bob", 2))
start:AddAction(CScriptActionCutSceneBegin(""))
start:AddAction(CScriptActionCutSceneSay("txt_Line1", "npc_Bob", "Long ago...", 1))
local stop = scene:AddTransition("stop", done)
stop:AddCondition(CScriptConditionCutSceneSayEnded())
stop:AddAction(CScriptActionCutSceneEnd())

local g = ScriptMain:CreateStateMachine("gameover", 0)
local playing = g:AddState("playing")
local lost = g:AddState("lost")
local fall = playing:AddTransition("fall", lost)
fall:AddCondition(CScriptConditionDialogSelected("pl_Human", "npc_Bob", 3))
fall:AddAction(CScriptActionPlayerGameOver("pl_Human", "npc_Bob", "The end"))
)";

// The same game with that script, the selection's marks recorded.
class GUISelectionMarksModesTest : public GUICutsceneTakeTest {
 protected:
  const char* MapScript() const override { return kTalkAndScene; }
  // The selected entity's circle, health bar and name label.
  struct SMarks {
    uint32_t circle, bar, label;
    bool operator==(const SMarks&) const = default;
  };
  SMarks Marks(const CGdEntity& e) {
    return {marks.MarkOf(&e), marks.healthBars[e.GetId()], marks.nameLabels[e.GetId()].shown};
  }
  CTestGUIVisualWorld marks;
};

// The same game whose map script, once "npc_Other" is there, freezes Bob's
// figure, hides its weapons, shows only Bob and uncovers a circle of the
// fog (drawing the buildings in it into the terrain's coverage map), fades
// the picture in and plays a clip once on Bob, and covers the circle again
// once "npc_Late" is there.
class GUIScriptLooksTest : public GUICutsceneTakeTest {
 protected:
  const char* MapScript() const override {
    return R"(
local m = ScriptMain:CreateStateMachine("looks", 0)
local wait = m:AddState("wait")
local shown = m:AddState("shown")
local done = m:AddState("done")
local show = wait:AddTransition("show", shown)
show:AddCondition(CScriptConditionTagExists("npc_Other"))
show:AddAction(CScriptActionFigureFreeze("npc_Bob"))
show:AddAction(CScriptActionFigureHideWeapons("npc_Bob", 1))
show:AddAction(CScriptActionFigureRenderOnly("npc_Bob"))
show:AddAction(CScriptActionFOWDiscover(7, 15, 15, 12, 4, 0))
show:AddAction(CScriptActionFadeIn())
show:AddAction(CScriptActionPlayOneTimeAnim("npc_Bob", "anim/bow.ska", 0))
local cover = shown:AddTransition("cover", done)
cover:AddCondition(CScriptConditionTagExists("npc_Late"))
cover:AddAction(CScriptActionFOWCover(7))
)";
  }
};

TEST_F(GUIScriptLooksTest, AMapScriptFreezesHidesAndRevealsInTheVisualWorld) {
  // A house in the circle (its collision shape comes from its model file)
  // and the clip Bob plays.
  folder.WriteFile(std::string(gdtest::kModelledHouseModel) + ".drs", GdTestBuildingModel(2.0f, 3.0f, 8.0f));
  CResMeshCache::Destroy();
  const CGdBuilding* house =
      CGdBuilding::Create(CGeoVector3{15.0f, 0.0f, 15.0f}, 0.0f, gdtest::kModelledHouse, false, 1, 0, true, 0);
  ASSERT_NE(house, nullptr);
  ASSERT_NE(house->GetCollisionMesh(), nullptr);
  ASSERT_NE(CVisManager::Instance()->GetVisual(house->GetRef()), nullptr);
  STestSkClip clip;
  clip.length = 2.0f;
  STestSkTrack track;
  track.kind = 1;
  track.hash = TestSkHash("root");
  track.keys = {STestSkKey{0.0f, TestSkQuaternion({0, 0, 1}, 0.0)}, STestSkKey{2.0f, TestSkQuaternion({0, 0, 1}, 0.5)}};
  clip.tracks.push_back(track);
  folder.WriteFile("anim/bow.ska", TestWriteSkClip(clip));
  const CTrnCoverageMap& coverage = World().GetVisMain()->GetTerrainView()->GetTerrainMain()->GetCoverageMap();
  const auto revealedCells = [&coverage] {
    uint32_t n = 0;
    for (uint32_t y = 0; y < coverage.GetHeight(); ++y)
      for (uint32_t x = 0; x < coverage.GetWidth(); ++x) n += (coverage.GetOccluder(x, y) & 0x80) ? 1 : 0;
    return n;
  };
  ASSERT_GT(coverage.GetWidth(), 0u);
  EXPECT_EQ(revealedCells(), 0u);
  CGdEntity* other = GdTestSpawn<CTestFigure>(CGeoVector3(50.0f, 0.0f, 50.0f));
  new CGdAspectNPCTag(other, "npc_Other");
  const CGdEntity* bob = GetGdIdAdministration()->GetEntityByScriptTag("npc_Bob");
  ASSERT_NE(bob, nullptr);
  const auto visual = [](const CGdEntity* entity) {
    return dynamic_cast<CVisFigureBase*>(CVisManager::Instance()->GetVisual(entity->GetRef()));
  };
  ASSERT_NE(visual(bob), nullptr);
  ASSERT_NE(visual(other), nullptr);
  EXPECT_FALSE(visual(bob)->IsFrozen());
  EXPECT_FALSE(visual(bob)->AreWeaponsSheathed());
  EXPECT_TRUE(visual(other)->GetFlags() & 1);
  const CVisFOW& fow = *World().GetVisMain()->GetRenderState()->GetFOW();
  const auto revealed = [&fow] { return fow.GetReveals().count(7) != 0; };
  // The game widget's own quad is the black over the world.
  const auto cover = [this] { return widget->GetBackgroundColor() >> 24; };
  EXPECT_FALSE(revealed());
  for (int i = 0; i < 200 && !revealed(); ++i) {
    Frame();
    if (!revealed()) {
      EXPECT_EQ(cover(), 0u);
    }
  }
  ASSERT_TRUE(revealed());
  // The fade-in: black in the frame of the script's step, lighter every
  // frame (0.05 s each), gone after a second.
  EXPECT_EQ(cover(), 0xFFu);
  uint32_t last = cover();
  for (int i = 0; i < 25; ++i) {
    Frame();
    SCOPED_TRACE(i);
    if (last != 0) {
      EXPECT_LT(cover(), last);
    }
    last = cover();
  }
  EXPECT_EQ(cover(), 0u);
  EXPECT_EQ(widget->GetBackgroundColor(), 0u);
  ASSERT_EQ(fow.GetReveals().at(7).size(), 1u);
  EXPECT_FLOAT_EQ(fow.GetReveals().at(7)[0].radius, 12.0f);
  EXPECT_FLOAT_EQ(fow.GetReveals().at(7)[0].height, 4.0f);
  EXPECT_TRUE(visual(bob)->IsFrozen());
  EXPECT_TRUE(visual(bob)->AreWeaponsSheathed());
  EXPECT_TRUE(visual(bob)->GetFlags() & 1);
  EXPECT_FALSE(visual(other)->GetFlags() & 1);
  EXPECT_GT(revealedCells(), 0u);
  ASSERT_NE(visual(bob)->GetAnimationSystem(), nullptr);
  EXPECT_TRUE(visual(bob)->GetAnimationSystem()->IsEmotePending());
  // The figure's own animation stays held over the frames that follow.
  Frame();
  EXPECT_TRUE(visual(bob)->IsFrozen());
  new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(60.0f, 0.0f, 60.0f)), "npc_Late");
  for (int i = 0; i < 200 && revealed(); ++i) Frame();
  EXPECT_FALSE(revealed());
}

TEST_F(GUICutsceneTakeTest, TheTrackCameraFliesTheTakeUnderTheLineAndTheIsoCameraComesBackAtTheEnd) {
  for (int i = 0; i < 200 && !widget->IsCutsceneActive(); ++i) Frame();
  ASSERT_TRUE(widget->IsCutsceneActive());
  // The missing take was passed over; the written one flies.
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraTrack));
  EXPECT_EQ(Track().GetTakeCount(), 1u);
  EXPECT_TRUE(Track().IsPlaying());
  EXPECT_FLOAT_EQ(Track().GetTakeDuration(), 2.0f);

  // Frame by frame the eye stands where the keys put it at the take's time,
  // and after two seconds it holds the last key.
  CGUICutsceneBottom& bar = *widget->GetCutsceneBottom();
  bool held = false;
  for (int i = 0; i < 60; ++i) {
    Frame();
    SCOPED_TRACE(i);
    const float t = Track().IsPlaying() ? Track().GetElapsed() : 2.0f;
    const CGeoVector3 eye = widget->GetVisualWorld()->GetCamera()->GetPosition();
    EXPECT_NEAR(eye.x, 10.0f * std::min(t, 2.0f), 0.05f);
    EXPECT_NEAR(eye.y, 10.0f, 0.05f);
    EXPECT_NEAR(eye.z, 0.0f, 0.05f);
    EXPECT_NE(bar.GetTextLabel()->GetText().find(u"Long ago..."), std::u16string::npos);
    EXPECT_TRUE(bar.GetTextLabel()->IsVisible());
    held = held || !Track().IsPlaying();
  }
  EXPECT_TRUE(held);

  // The line's end (5.5 s without speech) ends the track and the scene.
  for (int i = 0; i < 200 && widget->IsCutsceneActive(); ++i) Frame();
  EXPECT_FALSE(widget->IsCutsceneActive());
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  EXPECT_EQ(Track().GetTakeCount(), 0u);
}

// A map script that loads two takes, flies them and, in the same step, asks
// for the second as the current one: the choice changes nothing on screen,
// the eye follows the first take from its start.
class GUICurrentTakeTest : public GUICutsceneTakeTest {
 protected:
  void SetUp() override {
    // The other take's eye runs 50 m off the first one's line.
    folder.WriteFile("cam/other.tak", FlightTake(50.0f));
    GUICutsceneTakeTest::SetUp();
  }
  const char* MapScript() const override {
    return R"(
local c = ScriptMain:CreateStateMachine("takes", 0)
local wait = c:AddState("wait")
local fly = c:AddState("fly")
local start = wait:AddTransition("start", fly)
start:AddCondition(CScriptConditionUpdateInterval(20))
start:AddAction(CScriptActionAddCameraTake("cam\\fly.tak", "", ""))
start:AddAction(CScriptActionAddCameraTake("cam\\other.tak", "", ""))
start:AddAction(CScriptActionCameraTrackBegin())
start:AddAction(CScriptActionSetCurrentTake("cam\\other.tak"))
)";
  }
};

TEST_F(GUICurrentTakeTest, AScriptsChoiceOfTheCurrentTakeChangesNothingOnScreen) {
  for (int i = 0; i < 200 && !Track().IsPlaying(); ++i) Frame();
  ASSERT_TRUE(Track().IsPlaying());
  ASSERT_EQ(Track().GetTakeCount(), 2u);
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraTrack));
  const CDspView& view = *World().GetCurrentCameraController()->GetView();
  for (int i = 0; i < 30; ++i) {
    Frame();
    SCOPED_TRACE(i);
    EXPECT_EQ(Track().GetCurrentTakeName(), "cam\\fly.tak");
    const CGeoVector3 eye = view.GetSetup().camera.translation;
    EXPECT_NEAR(eye.x, 10.0f * Track().GetElapsed(), 0.05f);
    EXPECT_NEAR(eye.z, 0.0f, 0.05f);
  }
}

// The same scene worked through the UI driver, as a player sees it: the
// view the world is drawn from follows the take (in the first frames of its
// first, second and third second; then it holds the last key) while the
// subtitle bar shows the line, and Escape sends one 4050. (The test figure
// has no name, so the speaker label stays hidden.)
TEST_F(GUICutsceneTakeTest, UnderTheUiDriverTheViewFliesTheTakeBelowTheLineAndEscapeSendsOneSkip) {
  CUiDriver driver(ui.Input(), [this] { Frame(); });
  driver.MoveTo(512.0f, 300.0f);  // away from the border scroll
  // Escape runs the game unthrottled until the scene ends: each frame runs
  // steps until the clock has moved 0.1 s, so the manual clock must move
  // while it is read (standing still, that frame never returned).
  env.Clock().updateStep = 0.01f;
  std::vector<uint32_t> skips;
  widget->GetCmdSender()->SetSendObserver([&skips](uint32_t id, const CBaseMemoryStreamOutput&) {
    if (id == kLogCmdSkipCutscene) skips.push_back(id);
  });
  ASSERT_TRUE(driver.WaitFor([this] { return Track().IsPlaying(); }, 200, "the flight"));
  CGUICutsceneBottom& bar = *widget->GetCutsceneBottom();
  const CDspView& view = *World().GetCurrentCameraController()->GetView();
  for (const float at : {0.0f, 1.0f, 2.0f}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(driver.WaitFor([&] { return !Track().IsPlaying() || Track().GetElapsed() >= at; }, 100, "the time"));
    // The eye moves 10 m a second along x; after 2 s it holds the last key.
    const float t = Track().IsPlaying() ? Track().GetElapsed() : 2.0f;
    const CGeoVector3 eye = view.GetSetup().camera.translation;
    EXPECT_NEAR(eye.x, 10.0f * t, 0.05f);
    EXPECT_NEAR(eye.y, 10.0f, 0.05f);
    EXPECT_NEAR(eye.z, 0.0f, 0.05f);
    // Looking at the take's fixed target.
    const CGeoVector3 forward = view.GetSetup().camera.rotation.Row(2);
    EXPECT_NEAR(forward.Dot(VectorNormalize(CGeoVector3(10.0f, 0.0f, 30.0f) - eye)), 1.0f, 1e-4f);
    EXPECT_TRUE(bar.GetTextLabel()->IsVisible());
    EXPECT_NE(bar.GetTextLabel()->GetText().find(u"Long ago..."), std::u16string::npos);
  }
  EXPECT_TRUE(skips.empty());
  driver.Key(SDL_SCANCODE_ESCAPE);
  driver.Key(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(driver.WaitFor([this] { return !widget->IsCutsceneActive(); }, 20, "the end of the scene"));
  EXPECT_EQ(skips.size(), 1u);
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  widget->GetCmdSender()->SetSendObserver(nullptr);
}

// The script's conversation and cut-scene hide the selection's circle,
// health bar and name label while they run, frames included, and the
// selection shows them again once each is over; the game over hides them.
TEST_F(GUISelectionMarksModesTest, TheSelectionsMarksGoWhileTheScriptsConversationAndCutSceneRun) {
  CGUIGameControls& controls = *widget->GetControls();
  controls.SetVisualWorld(&marks);
  const CGdEntity* bob = GetGdIdAdministration()->GetEntityByScriptTag("npc_Bob");
  ASSERT_NE(bob, nullptr);
  controls.GetSelectionTool().GetController().ReplaceSelection({bob->GetRef()});
  Frame();
  const SMarks shown = Marks(*bob), hidden{0, 0, 0};
  ASSERT_NE(shown.circle, 0u);
  ASSERT_EQ(shown.bar, 1u);
  ASSERT_EQ(shown.label, 1u);

  // The talk chain's start, as the avatar reaching the NPC gives it; the
  // answers go out as the player's commands.
  dynamic_cast<CGdPlayer&>(*widget->GetLocalPlayer()).NotifyDialogStarted("pl_Human", "npc_Bob");
  Frame();
  ASSERT_EQ(widget->IsDialogueRunning(), 1u);
  EXPECT_EQ(Marks(*bob), hidden);
  Frame();
  EXPECT_EQ(Marks(*bob), hidden);
  // The command bar goes with each mode and comes back after it.
  const CUIWidget& commandBar = *widget->GetActionCnFBar();
  EXPECT_FALSE(commandBar.IsVisible());
  const CGUIIngameDialogManager* dialogs = widget->GetIngameDialogManager();
  ASSERT_NE(dialogs, nullptr);
  EXPECT_EQ(dialogs->GetConversationView(), 1u);
  widget->GetCmdSender()->SendCmdDialogAnswer("txt", 1);
  for (int i = 0; i < 40 && widget->IsDialogueRunning() != 0; ++i) Frame();
  ASSERT_EQ(widget->IsDialogueRunning(), 0u);
  Frame();
  EXPECT_EQ(Marks(*bob), shown);
  EXPECT_TRUE(commandBar.IsVisible());

  widget->GetCmdSender()->SendCmdDialogAnswer("txt", 2);
  for (int i = 0; i < 40 && !widget->IsCutsceneActive(); ++i) Frame();
  ASSERT_TRUE(widget->IsCutsceneActive());
  EXPECT_EQ(Marks(*bob), hidden);
  EXPECT_FALSE(commandBar.IsVisible());
  EXPECT_EQ(dialogs->GetConversationView(), 0u) << "a cut-scene holds the dialogs back but is no conversation";
  Frame();
  EXPECT_EQ(Marks(*bob), hidden);
  for (int i = 0; i < 200 && widget->IsCutsceneActive(); ++i) Frame();
  ASSERT_FALSE(widget->IsCutsceneActive());
  Frame();
  EXPECT_EQ(Marks(*bob), shown);
  EXPECT_TRUE(commandBar.IsVisible());

  // The game over's camera hides them too, for good.
  widget->GetCmdSender()->SendCmdDialogAnswer("txt", 3);
  for (int i = 0; i < 40 && !widget->IsGameOverModeActive(); ++i) Frame();
  ASSERT_TRUE(widget->IsGameOverModeActive());
  EXPECT_EQ(Marks(*bob), hidden);
  Frame();
  EXPECT_EQ(Marks(*bob), hidden);
}

// Without a take the track's begin keeps the camera; the end still goes back
// to the iso camera.
TEST_F(GUICameraModesTest, BeginWithoutATakeKeepsTheCamera) {
  widget->OnCameraTrackBegin();
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  widget->OnAddCameraTake("cam/missing.tak", "", "");
  widget->OnCameraTrackBegin();
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  World().SetCameraMode(IGUIVisualWorld::kCameraFree);
  widget->OnCameraTrackEnd();
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
}

// The modes' display in the visual world: dialog-state markers and the
// near-camera fade off, the post-effect chains' mode flags on, while a
// cut-scene or a conversation runs.
TEST_F(GUICameraModesTest, ACutSceneAndAConversationSwitchTheWorldsDisplayAndModeFlags) {
  const SVisSettings& settings = VisSettingsOf(World().GetVisMain()->GetScene());
  struct SSeen {
    uint32_t dialogStates, nearCameraFade;
    uint8_t cutScene, closeUp;
    bool operator==(const SSeen&) const = default;
  };
  const auto seen = [&settings] {
    return SSeen{settings.dialogStates, settings.nearCameraFade, settings.frame.cutSceneActive,
                 settings.frame.dialogueCloseUp};
  };
  EXPECT_EQ(seen(), (SSeen{1, 1, 0, 0}));
  widget->OnCutSceneBegin("");
  EXPECT_EQ(seen(), (SSeen{0, 0, 1, 0}));
  widget->OnCutSceneEnd();
  for (int i = 0; i < 20 && widget->IsCutsceneActive(); ++i) Frame();
  ASSERT_FALSE(widget->IsCutsceneActive());
  EXPECT_EQ(seen(), (SSeen{1, 1, 0, 0}));
  widget->OnDialogBegin("pl_Human", "npc_Bob");
  EXPECT_EQ(seen(), (SSeen{0, 0, 0, 1}));
  widget->OnDialogRequestEnd("pl_Human", "npc_Bob");
  Frame();
  EXPECT_EQ(widget->IsDialogueRunning(), 0u);
  EXPECT_EQ(seen(), (SSeen{1, 1, 0, 0}));
  // A cut-scene begun in a conversation holds the dialogs back as a
  // cut-scene: the world leaves the conversation's close-up with the
  // dialog manager's view.
  widget->OnDialogBegin("pl_Human", "npc_Bob");
  widget->OnCutSceneBegin("");
  EXPECT_EQ(widget->IsDialogueRunning(), 1u);
  EXPECT_EQ(widget->GetIngameDialogManager()->GetConversationView(), 0u);
  EXPECT_EQ(seen().closeUp, 0u);
  EXPECT_EQ(seen().cutScene, 1u);
}

// A script's still camera: the eye where it says, looking at its point,
// held over frames; a free camera a developer looks around with stays
// current; the stop brings the iso camera back.
TEST_F(GUICameraModesTest, TheStillCameraTakesTheEyeAndThePointLookedAt) {
  const CGeoVector3 eye(10.0f, 5.0f, 10.0f), at(20.0f, 0.0f, 20.0f);
  widget->OnSetStillCamera(eye, at);
  ASSERT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraStill));
  for (int i = 0; i < 3; ++i) Frame();
  IGUICamera& still = *widget->GetVisualWorld()->GetCamera();
  EXPECT_EQ(still.GetPosition(), eye);
  EXPECT_EQ(still.GetLookAtPoint(), at);
  const CGeoTransform& pose = World().GetCurrentCameraController()->GetTransform();
  EXPECT_NEAR(pose.rotation.Row(2).Dot(VectorNormalize(at - eye)), 1.0f, 1e-4f);

  widget->OnStopStillCamera();
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  World().SetCameraMode(IGUIVisualWorld::kCameraFree);
  widget->OnSetStillCamera(CGeoVector3(150.0f, 30.0f, 140.0f), CGeoVector3(150.0f, 0.0f, 160.0f));
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraFree));
  EXPECT_EQ(widget->GetVisualWorld()->GetCamera()->GetPosition(), CGeoVector3(150.0f, 30.0f, 140.0f));
}

// The tutorial's position freeze holds the iso camera: the script's still
// camera, a minimap point and an unforced jump leave it where it is, the
// script's jump (forced) moves it; with the free camera current nothing is
// held.
TEST_F(GUICameraModesTest, ThePositionFreezeHoldsTheIsoCameraAgainstAllButForcedJumps) {
  CGUITutorialStates& states = *widget->GetTutorialStates();
  states.SetState(kTutStateFreezeIsoCamPosition);
  const auto target = [this] {
    return dynamic_cast<const CVisLookAtCameraController&>(*World().GetCurrentCameraController()).GetTarget();
  };
  const CGeoVector3 start = target();
  const CGdEntity* bob = GetGdIdAdministration()->GetEntityByScriptTag("npc_Bob");
  ASSERT_NE(bob, nullptr);
  const CGeoVector3 eye(10.0f, 5.0f, 10.0f), at(20.0f, 0.0f, 20.0f);
  widget->OnSetStillCamera(eye, at);
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  widget->GetControls()->MoveCameraToPoint(CGeoVector3(60.0f, 0.0f, 60.0f));
  widget->GetControls()->JumpCameraToEntity(bob->GetRef(), 0);
  EXPECT_EQ(target(), start);
  widget->OnSetCamera("npc_Bob", 3);
  EXPECT_NEAR(target().x, 30.0f, 1e-3f);
  EXPECT_NEAR(target().z, 30.0f, 1e-3f);

  World().SetCameraMode(IGUIVisualWorld::kCameraFree);
  const CGeoVector3 freeStart = target();
  widget->GetControls()->MoveCameraToPoint(CGeoVector3(60.0f, 0.0f, 60.0f));
  EXPECT_NE(target(), freeStart);
  widget->OnSetStillCamera(eye, at);
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraFree));
  EXPECT_EQ(widget->GetVisualWorld()->GetCamera()->GetPosition(), eye);

  // Without the state the still camera takes over from the iso camera again.
  World().SetCameraMode(IGUIVisualWorld::kCameraIso);
  states.ResetState(kTutStateFreezeIsoCamPosition);
  widget->OnSetStillCamera(eye, at);
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraStill));
}

// The developers' take keys, with debug controls on: Ctrl+keypad 1 loads
// "camera.tak", Ctrl+keypad 2 or Ctrl+comma flies it, Ctrl+keypad 3 or
// Ctrl+period ends it; the cut-scene's keys pass them on.
TEST_F(GUICameraModesTest, CtrlKeysLoadFlyAndEndTheHandWrittenTake) {
  folder.WriteFile("camera.tak", FlightTake());
  const auto ctrlKey = [this](SDL_Scancode key) {
    ui.Input().Key(SDL_SCANCODE_LCTRL, true);
    ui.Input().Key(key, true);
    ui.Input().Key(key, false);
    ui.Input().Key(SDL_SCANCODE_LCTRL, false);
    Frame();
  };
  const auto mode = [this] { return World().GetCameraMode(); };
  const uint32_t iso = IGUIVisualWorld::kCameraIso, track = IGUIVisualWorld::kCameraTrack;

  // Without debug controls nothing loads.
  widget->SetDebugControls(0);
  ctrlKey(SDL_SCANCODE_KP_1);
  EXPECT_EQ(Track().GetTakeCount(), 0u);
  widget->SetDebugControls(1);
  // Nothing to fly yet: the begin keeps the iso camera.
  ctrlKey(SDL_SCANCODE_COMMA);
  EXPECT_EQ(mode(), iso);

  ctrlKey(SDL_SCANCODE_KP_1);
  EXPECT_EQ(Track().GetTakeCount(), 1u);
  // Distance fog comes with the flight and goes with the iso camera.
  const auto fog = [] { return (CVisDisplaySettings::Get()->GetRenderSettings().flags & kVisFlagFog) != 0; };
  ctrlKey(SDL_SCANCODE_KP_2);
  EXPECT_EQ(mode(), track);
  EXPECT_TRUE(Track().IsPlaying());
  EXPECT_TRUE(fog());
  ctrlKey(SDL_SCANCODE_KP_3);
  EXPECT_EQ(mode(), iso);
  EXPECT_FALSE(fog());
  EXPECT_EQ(Track().GetTakeCount(), 0u);

  widget->OnCutSceneBegin("");
  ctrlKey(SDL_SCANCODE_KP_1);
  ctrlKey(SDL_SCANCODE_COMMA);
  EXPECT_EQ(mode(), track);
  ctrlKey(SDL_SCANCODE_PERIOD);
  EXPECT_EQ(mode(), iso);
  EXPECT_EQ(Track().GetTakeCount(), 0u);
  EXPECT_TRUE(widget->IsCutsceneActive());

  // Keypad 2 alone is the time scale, not the take.
  ctrlKey(SDL_SCANCODE_KP_1);
  ui.Input().Key(SDL_SCANCODE_KP_2, true);
  ui.Input().Key(SDL_SCANCODE_KP_2, false);
  Frame();
  EXPECT_EQ(mode(), iso);
  EXPECT_FLOAT_EQ(CBaseTimer::Instance()->GetTimeScale(), 2.0f);
  CBaseTimer::Instance()->SetTimeScale(1.0f);
}

// The developers' backslash key reads the lighting again: the sky's clouds
// start afresh with it, so the textures of the file read before are gone.
TEST_F(GUICameraModesTest, TheBackslashKeyMakesTheSkysCloudsAnew) {
  const auto lighting = [this](const std::string& texture) {
    folder.WriteFile("base/data/litConfig.xml",
                     VisTestLightingXml({{"clouds",
                                          {},
                                          {{"layer", {{"avgNumClouds", "4"}}, {{"texture", {{"name", texture}}, {}}}}}}}));
  };
  const auto reload = [this] {
    ui.Input().Key(SDL_SCANCODE_BACKSLASH, true);
    ui.Input().Key(SDL_SCANCODE_BACKSLASH, false);
    Frame();
  };
  const auto slotsTaken = [this] {
    const CVisClouds* clouds = World().GetVisMain()->GetRenderState()->GetClouds();
    uint32_t n = 0;
    for (uint32_t s = 0; clouds && s < CVisClouds::kSlots; ++s) n += clouds->GetSlotMaterial(s) ? 1 : 0;
    return n;
  };
  widget->SetDebugControls(1);
  lighting("sky/first.dds");
  reload();
  ASSERT_NE(World().GetVisMain()->GetRenderState()->GetClouds(), nullptr);
  EXPECT_EQ(slotsTaken(), 1u);
  lighting("sky/second.dds");
  reload();
  EXPECT_EQ(slotsTaken(), 1u);
  // Without debug controls the key does nothing.
  widget->SetDebugControls(0);
  lighting("sky/third.dds");
  reload();
  ASSERT_NE(World().GetVisMain()->GetRenderState()->GetClouds(), nullptr);
  EXPECT_EQ(World().GetVisMain()->GetRenderState()->GetClouds()->GetTextureSlot("sky/second.dds"), 0);
}

// The campaign's game-over camera: both the take's tracks follow the
// avatar's tag (the eye's keys point from the eye back to the avatar);
// clicks and key releases each open one more dialog, nothing else acts.
TEST_F(GUICameraModesTest, TheGameOverCameraFliesToTheAvatarAndClicksAndKeyReleasesOpenTheDialog) {
  SVisCameraTakeFile take;
  take.source.type = kVisTrackFixedPosition;
  take.source.keys.push_back({CGeoVector3(10.0f, -20.0f, 5.0f), 0.0f});
  take.target.type = kVisTrackScriptTag;
  take.target.keys.push_back({CGeoVector3(0.0f, 0.0f, 0.0f), 0.0f});
  take.target.keys.push_back({CGeoVector3(0.0f, 0.0f, 0.0f), 20.0f});
  folder.WriteFile("base/script/DialogCameraTakes/GameOver_Camera.tak", VisWriteCameraTake(take));
  // Bob's visual stands where he does (the test's figure has none of its own).
  struct SBobsVisual final : IVisCameraTagWorld {
    bool GetTransform(const std::string& tag, CGeoTransform& out) const override {
      out = CGeoTransform();
      out.translation = CGeoVector3(30.0f, 0.0f, 30.0f);
      return tag == "npc_Bob";
    }
    bool GetPosition(const std::string& tag, CGeoVector3& out) const override {
      out = CGeoVector3(30.0f, 0.0f, 30.0f);
      return tag == "npc_Bob";
    }
  } bob;
  Track().SetTagWorld(&bob);
  int opened = 0;
  widget->RunGameOverCamera("npc_Bob", [&opened] { ++opened; });
  EXPECT_TRUE(widget->IsGameOverModeActive());
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraTrack));
  EXPECT_TRUE(Track().IsPlaying());
  EXPECT_FALSE(Track().IsSingle()) << "the game-over take plays looped";
  for (int i = 0; i < 5; ++i) Frame();
  const CGeoVector3 eye = widget->GetVisualWorld()->GetCamera()->GetPosition();
  const CGeoVector3 focus = widget->GetVisualWorld()->GetCamera()->GetLookAtPoint();
  EXPECT_NEAR(eye.x, 20.0f, 0.05f);
  EXPECT_NEAR(eye.z, 25.0f, 0.05f);
  EXPECT_NEAR(focus.x, 30.0f, 0.05f);
  EXPECT_NEAR(focus.z, 30.0f, 0.05f);
  EXPECT_EQ(opened, 0);

  ui.PointAt(500, 300);
  ui.Press();
  ui.Release();
  EXPECT_EQ(opened, 1);
  ui.Input().Key(SDL_SCANCODE_F, true);
  Frame();
  EXPECT_EQ(opened, 1);
  ui.Input().Key(SDL_SCANCODE_F, false);
  Frame();
  EXPECT_EQ(opened, 2);
}

TEST_F(GUICameraModesTest, WithoutTheGameOverTakeTheCameraStaysAndTheToolStillOpensTheDialog) {
  int opened = 0;
  widget->RunGameOverCamera("npc_Bob", [&opened] { ++opened; });
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  EXPECT_TRUE(widget->IsGameOverModeActive());
  ui.Input().Key(SDL_SCANCODE_ESCAPE, true);
  Frame();
  ui.Input().Key(SDL_SCANCODE_ESCAPE, false);
  Frame();
  EXPECT_EQ(opened, 1);
}

}  // namespace

// A script's camera jump under the free camera: nothing, over frames too.
// The cursor first leaves the desktop's top-left corner, where it would
// border-scroll the free camera's goal; the eye then glides to the goal (the
// start lies outside this small map, the first frame clamps it in) before the
// jump comes.
TEST_F(GUICameraModesTest, AScriptsCameraJumpLeavesTheFreeCameraAlone) {
  ui.Input().MoveTo(512, 384);
  World().SetCameraMode(IGUIVisualWorld::kCameraFree);
  auto& free = dynamic_cast<CVisFreeCameraController&>(*World().GetCurrentCameraController());
  IGUICamera& camera = *widget->GetVisualWorld()->GetCamera();
  CGeoVector3 eye = camera.GetPosition();
  for (int i = 0; i < 200; ++i) {
    Frame();
    const CGeoVector3 next = camera.GetPosition();
    if (next == eye) break;
    eye = next;
  }
  ASSERT_EQ(camera.GetPosition(), eye) << "the free camera never came to rest";
  const CGeoVector3 goal = free.GetTarget();
  const float distance = free.GetDistanceGoal();
  widget->OnSetCamera("npc_Bob", 3);
  for (int i = 0; i < 3; ++i) {
    Frame();
    SCOPED_TRACE(i);
    EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraFree));
    EXPECT_EQ(camera.GetPosition(), eye);
    EXPECT_EQ(free.GetTarget(), goal);
    EXPECT_EQ(free.GetDistanceGoal(), distance);
  }
}

// The same game whose map script, once "npc_Other" is there, turns the
// third-person view the way "npc_Bob" faces.
class GUIScriptThirdPersonTest : public GUICutsceneTakeTest {
 protected:
  const char* MapScript() const override {
    return R"(
local m = ScriptMain:CreateStateMachine("look", 0)
local t = m:AddState("wait"):AddTransition("look", m:AddState("done"))
t:AddCondition(CScriptConditionTagExists("npc_Other"))
t:AddAction(CScriptActionThirdPersonFigureLookAtDirection("npc_Bob"))
)";
  }
};

TEST_F(GUIScriptThirdPersonTest, AMapScriptTurnsTheThirdPersonViewTheWayTheFigureFacesAndTLeavesItWithoutAJump) {
  auto* bob = dynamic_cast<CGdFigure*>(GetGdIdAdministration()->GetEntityByScriptTag("npc_Bob"));
  ASSERT_NE(bob, nullptr);
  // Bob is the local player's avatar; yaw a quarter turn: he faces +x.
  auto& human = dynamic_cast<CGdPlayerBase&>(*widget->GetLocalPlayer());
  bob->SetOwnerId(human.GetId());
  bob->SetTeam(human.GetTeam());
  bob->SetTask(CGdFigure::kTaskAvatar);
  human.SetAvatarFigure(bob->GetId());
  bob->SetAngle(1.5707964f, false);
  // Insert enters third person on the avatar.
  ui.Input().Key(SDL_SCANCODE_INSERT, true);
  Frame();
  ui.Input().Key(SDL_SCANCODE_INSERT, false);
  for (int i = 0; i < 30; ++i) Frame();  // the blend onto Bob is over
  ASSERT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraThirdPerson));
  IGUICamera& camera = *widget->GetVisualWorld()->GetCamera();
  const auto view = [&camera] {
    const CGeoVector3 v = camera.GetLookAtPoint() - camera.GetPosition();
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return CGeoVector3(v.x / length, 0.0f, v.z / length);
  };
  EXPECT_LT(view().x, 0.9f) << "the view looks Bob's way already";
  new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(50.0f, 0.0f, 50.0f)), "npc_Other");
  for (int i = 0; i < 200 && view().x < 0.99f; ++i) Frame();
  EXPECT_NEAR(view().x, 1.0f, 0.01f);
  EXPECT_NEAR(view().z, 0.0f, 0.1f);
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraThirdPerson));

  // T leaves it through the scroll tool: the iso camera takes the view
  // over, starting where the third-person camera was, and glides from
  // there to its home view.
  const auto* third = dynamic_cast<const CVisLookAtCameraController*>(
      World().GetCameraController(IGUIVisualWorld::kCameraThirdPerson));
  ASSERT_NE(third, nullptr);
  const float distance = third->GetDistance();
  const CGeoVector3 eye = camera.GetPosition();
  ui.Input().Key(SDL_SCANCODE_T, true);
  Frame();
  ui.Input().Key(SDL_SCANCODE_T, false);
  ASSERT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  const auto* iso =
      dynamic_cast<const CVisIsoCameraController*>(World().GetCameraController(IGUIVisualWorld::kCameraIso));
  ASSERT_NE(iso, nullptr);
  EXPECT_TRUE(iso->IsTakingOver());
  // One frame of the glide (0.05 s) away from the third-person view.
  EXPECT_NEAR(iso->GetDistance(), distance, 3.0f);
  IGUICamera& now = *widget->GetVisualWorld()->GetCamera();
  EXPECT_LT((now.GetPosition() - eye).Length(), 4.0f) << "the view jumped";
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_FALSE(iso->IsTakingOver());
  EXPECT_GE(iso->GetDistance(), 45.0f) << "the home view";
}

// The same game over a real sound system (the loopback device), whose map
// script, once "npc_Other" is there, starts a looping 2D bell and a 3D wind,
// tells the domination score and solves a quest; once "npc_Late" is there it
// stops the bell.
class GUIScriptRequestsTest : public GUICutsceneTakeTest {
 protected:
  static constexpr float kScriptVolume = 0.25f;
  void SetUp() override {
    CTestTempFolder tmp;
    tmp.WriteFile("config.xml", "<c><soundVolume scri=\"0.25\"/></c>");
    rig.Sound().GetVolumeControl().Load(tmp / "config.xml", "soundVolume");
    // The toolkit starts again with the sound system, which the game widget
    // finds through the desktop.
    ShutdownUIToolkit();
    InitUIToolkit(1024, 768, false, "", &localization, &rig.Sound(), nullptr);
    for (const char* name : {"bell", "wind"}) {
      std::ifstream in(rig.Tone(std::string(name) + ".wav", 440.0, 300), std::ios::binary);
      folder.WriteFile(std::string("sfx/") + name + ".wav", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    GUICutsceneTakeTest::SetUp();
  }
  void TearDown() override {
    GUICutsceneTakeTest::TearDown();
    // The desktop lets the sound system go before the rig does.
    ShutdownUIToolkit();
    InitUIToolkit(1024, 768, false, "", &localization, nullptr, nullptr);
  }
  const char* MapScript() const override {
    return R"(
local m = ScriptMain:CreateStateMachine("requests", 0)
local wait = m:AddState("wait")
local playing = m:AddState("playing")
local quiet = m:AddState("quiet")
local start = wait:AddTransition("start", playing)
start:AddCondition(CScriptConditionTagExists("npc_Other"))
start:AddAction(CScriptActionStartSound("sfx\\bell.wav", 1))
start:AddAction(CScriptActionStartSound("sfx\\wind.wav", 5, 0, 5, 4, 50, 0))
start:AddAction(CScriptActionDisplayVisualText("start2 1"))
start:AddAction(CScriptActionDisplayVisualText("give____1"))
start:AddAction(CScriptActionSetQuestState("pl_Human", "q_Nothing", 2, 0))
local stop = playing:AddTransition("stop", quiet)
stop:AddCondition(CScriptConditionTagExists("npc_Late"))
stop:AddAction(CScriptActionStopSound("sfx\\bell.wav"))
)";
  }
  // The channels playing under the script's volume tag, oldest first.
  std::vector<CSndChannel*> ScriptChannels() {
    std::vector<CSndChannel*> found;
    CSndSfxManager& sfx = rig.Sound().GetSfxManager();
    for (uint32_t handle = 1; handle <= 64; ++handle) {
      CSndChannel* c = sfx.GetChannel(handle);
      if (c && c->GetVolume() == kScriptVolume) found.push_back(c);
    }
    return found;
  }
  // A figure of that tag appears, and frames run until `done` holds (at most
  // 10 s of game).
  void Appear(const char* tag, const std::function<bool()>& done) {
    new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(50.0f, 0.0f, 50.0f)), tag);
    for (int i = 0; i < 200 && !done(); ++i) Frame();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Script sounds that still sound: playing and not faded out.
  size_t Audible() {
    const std::vector<CSndChannel*> channels = ScriptChannels();
    return size_t(std::count_if(channels.begin(), channels.end(),
                                [](CSndChannel* c) { return c->IsPlaying() && c->GetEffect().GetFactor() > 0.0f; }));
  }
  // A savegame loaded into the running game, through its load screen.
  void LoadSaved(const std::string& name) {
    widget->LoadSavegame(name);
    PassLoadScreen();
  }

  CTestSoundRig rig;
  CUiFakeLocalization localization;
};

// The bell loops until something stops it: a savegame loaded over the game
// and the game's end each do.
TEST_F(GUIScriptRequestsTest, ALoopingScriptSoundStopsWhenASavegameIsLoadedAndWhenTheGameEnds) {
  Frames(10);
  ASSERT_EQ(widget->Save("quiet.sav"), 1u);
  Appear("npc_Other", [&] { return ScriptChannels().size() >= 2; });
  rig.Step(1000, 1000);
  ASSERT_EQ(Audible(), 1u);  // the bell; the wind played once
  LoadSaved("quiet.sav");
  EXPECT_EQ(Audible(), 0u);
  // The loaded game is before the bell: it rings again, until the game ends.
  Appear("npc_Other", [&] { return Audible() != 0; });
  ASSERT_NE(Audible(), 0u);
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
  EXPECT_EQ(Audible(), 0u);
}

// A savegame refused after its game was built (its interface chunk is cut
// in half) leaves the running game as it was: its script logs and its music.
TEST_F(GUIScriptRequestsTest, ARefusedLoadKeepsTheRunningGamesScriptLogsAndMusic) {
  Frames(10);
  ASSERT_EQ(widget->Save("good.sav"), 1u);
  SSavegameChunks chunks = ReadSavegameChunks("good.sav");
  for (SChunk& c : chunks.map) {
    if (c.header.id == kLogChunkLoadSaveGUI) c.bytes.resize(c.bytes.size() / 2);
  }
  WriteSavegameChunks("damaged.sav", chunks);
  const std::string log = CFsFileSystem::MakeUserFilePath(CScriptMain::kLogFile);
  ASSERT_FALSE(log.empty());
  std::ofstream(log) << "[12] m t\n";
  CSndMusicManager& music = rig.Sound().GetMusicManager();
  CSndPlaylist here = CSndPlaylist::Single("music\\here.wav");
  here.SetId("here");
  music.PlayLocationMusic(here);
  ASSERT_TRUE(music.IsLocationMusicPlaying());
  CLogGameStart* running = widget->GetGame();

  CDbgLogger::Instance()->ClearHistory();
  widget->LoadSavegame("damaged.sav");
  Frames(2);
  ASSERT_EQ(widget->GetGame(), running);
  ASSERT_GT(CDbgLogger::Instance()->GetHistoryCount(), 0u);
  std::string lines;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    lines += CDbgLogger::Instance()->GetHistoryLine(i);
  }
  ASSERT_NE(lines.find("The savegame cannot be loaded"), std::string::npos) << lines;
  std::ifstream in(log, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[12] m t\n");
  EXPECT_TRUE(music.IsLocationMusicPlaying());
  EXPECT_FALSE(music.IsMenuMusicPlaying());
}

TEST_F(GUIScriptRequestsTest, ScriptSoundsPlayUnderTheirTagAndStopByTheirFile) {
  Frames(10);
  EXPECT_TRUE(ScriptChannels().empty());
  Appear("npc_Other", [&] { return ScriptChannels().size() >= 2; });
  const std::vector<CSndChannel*> started = ScriptChannels();
  ASSERT_EQ(started.size(), 2u);
  CSndChannel* bell = started[0];
  CSndChannel* wind = started[1];
  // The bell loops: a second later its 300 ms tone still plays; the wind
  // played once.
  rig.Step(1000, 1000);
  EXPECT_TRUE(bell->IsPlaying());
  EXPECT_FALSE(wind->IsPlaying());
  EXPECT_EQ(bell->GetEffect().GetFactor(), 1.0f);
  Appear("npc_Late", [&] { return bell->GetEffect().GetFactor() == 0.0f; });
  EXPECT_EQ(bell->GetEffect().GetFactor(), 0.0f);
  // Two starts of one file, as two scripts would make them, are one sound
  // (a 2D start restarts the file, on one channel): one stop leaves nothing
  // of it ringing.
  const auto ringing = [&] {
    std::set<CSndChannel*> channels;
    for (CSndChannel* c : ScriptChannels()) {
      if (c->IsPlaying() && c->GetEffect().GetFactor() > 0.0f) channels.insert(c);
    }
    return channels.size();
  };
  widget->OnStartSound("sfx\\bell.wav", 1);
  widget->OnStartSound("sfx\\bell.wav", 1);
  rig.Step(100, 100);
  EXPECT_EQ(ringing(), 1u);
  widget->OnStopSound("sfx\\bell.wav");
  rig.Step(100, 100);
  EXPECT_EQ(ringing(), 0u);
}

// The world's music, atmosphere and effect sounds join the sound system when
// the load screen lets go, not while it still covers the new game.
TEST_F(GUIScriptRequestsTest, TheWorldsSoundPlugInsJoinTheSoundSystemWhenLoadingHasFinished) {
  EXPECT_EQ(rig.Sound().GetPlugins().size(), 4u);
  widget->LoadMapFile("scene.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  ASSERT_FALSE(ui.Desktop().GetInputCaptureLayers().empty());
  EXPECT_TRUE(rig.Sound().GetPlugins().empty());
  PassLoadScreen();
  ASSERT_NE(GetVisSound(), nullptr);
  EXPECT_EQ(rig.Sound().GetPlugins(),
            (std::vector<CSndPlugin*>{GetVisSound()->GetLocationPlugin(), GetVisSound()->GetWorldPlugin(),
                                      GetVisSound()->GetAtmospherePlugin(), GetVisSound()->GetEffectPlugin()}));
}

TEST_F(GUIScriptRequestsTest, TheScriptsDominationMessagesShowTheScore) {
  Frames(10);
  EXPECT_EQ(widget->GetDominationScore().scores[0], 0u);
  Appear("npc_Other", [&] { return widget->GetDominationScore().scores[0] != 0; });
  EXPECT_EQ(widget->GetDominationScore().teams, 2);
  EXPECT_EQ(widget->GetDominationScore().scores[0], 1u);
  ASSERT_NE(widget->GetTextDisplay(0), nullptr);
  EXPECT_EQ(widget->GetTextDisplay(0)->GetText(), u" Team 1: 1 + 0 \n\n");
  EXPECT_TRUE(widget->GetTextDisplay(0)->IsVisible());
}

// The request waits a few frames before the save: the first frame that
// shows it is looked at.
TEST_F(GUIScriptRequestsTest, AQuestSolvedByTheScriptAsksForAnAutoSave) {
  Frames(10);
  EXPECT_EQ(widget->IsAutoSavePending(), 0u);
  Appear("npc_Other", [&] { return widget->IsAutoSavePending() != 0; });
  EXPECT_EQ(widget->IsAutoSavePending(), 1u);
}

// The same game whose map script, once "npc_Other" is there, turns the
// third-person view to where "npc_Bob" faces.
class GUIThirdPersonLookTest : public GUICutsceneTakeTest {
 protected:
  const char* MapScript() const override {
    return R"(
local m = ScriptMain:CreateStateMachine("look", 0)
local wait = m:AddState("wait")
local done = m:AddState("done")
local turn = wait:AddTransition("turn", done)
turn:AddCondition(CScriptConditionTagExists("npc_Other"))
turn:AddAction(CScriptActionThirdPersonFigureLookAtDirection("npc_Bob"))
)";
  }
  // The third-person view's direction on the ground, unit length.
  CGeoVector3 View() const {
    CGeoVector3 eye, at;
    EXPECT_TRUE(widget->GetVisualWorld()->GetCameraPose(IGUIVisualWorld::kCameraThirdPerson, eye, at));
    const CGeoVector3 d(at.x - eye.x, 0.0f, at.z - eye.z);
    return d * (1.0f / d.Length());
  }
};

TEST_F(GUIThirdPersonLookTest, TheScriptTurnsTheThirdPersonViewToTheWayTheFigureFaces) {
  // The third-person camera blends in over half a second of the base timer.
  struct SFixedTimer {
    SFixedTimer() { CBaseTimer::Instance()->SetFixedStep(0.05f); }
    ~SFixedTimer() { CBaseTimer::Instance()->ClearFixedStep(); }
  } timer;
  const auto tick = [this] {
    CBaseTimer::Instance()->Update();
    Frame();
  };
  CGdFigure* bob = dynamic_cast<CGdFigure*>(GetGdIdAdministration()->GetEntityByScriptTag("npc_Bob"));
  ASSERT_NE(bob, nullptr);
  const float yaw = 1.0f;
  bob->SetAngle(yaw, false);
  const CGeoVector3 facing(std::sin(yaw), 0.0f, -std::cos(yaw));
  const SGdEntityRef ref = bob->GetRef();
  World().SetCameraMode(IGUIVisualWorld::kCameraThirdPerson);
  World().SetThirdPersonFocus(&ref);
  for (int i = 0; i < 20; ++i) tick();
  // The player has turned the view well away from that.
  World().GetCamera()->Rotate(CGeoVector3{0.0f, 2.0f, 0.0f});
  for (int i = 0; i < 3; ++i) tick();
  ASSERT_LT(View().x * facing.x + View().z * facing.z, 0.9f);
  new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(50.0f, 0.0f, 50.0f)), "npc_Other");
  for (int i = 0; i < 60 && View().x * facing.x + View().z * facing.z < 0.999f; ++i) tick();
  EXPECT_NEAR(View().x, facing.x, 0.01f);
  EXPECT_NEAR(View().z, facing.z, 0.01f);
  EXPECT_EQ(World().GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraThirdPerson));
}

namespace {

// The same game on the recording display, whose map script switches the
// shadows off once "npc_Dark" is there and on again once "npc_Lit" is.
class GUIScriptShadowSwitchTest : public GUICutsceneTakeTest {
 protected:

  void SetUp() override {
    ASSERT_TRUE(display.CreateDevice(1024, 768));
    GUICutsceneTakeTest::SetUp();
  }
  const char* MapScript() const override {
    return R"(
local m = ScriptMain:CreateStateMachine("shadows", 0)
local lit = m:AddState("lit")
local dark = m:AddState("dark")
local again = m:AddState("again")
local toDark = lit:AddTransition("toDark", dark)
toDark:AddCondition(CScriptConditionTagExists("npc_Dark"))
toDark:AddAction(CScriptActionShadowRenderEnableByScript(0))
local toAgain = dark:AddTransition("toAgain", again)
toAgain:AddCondition(CScriptConditionTagExists("npc_Lit"))
toAgain:AddAction(CScriptActionShadowRenderEnableByScript(1))
)";
  }
  // One frame drawn: whether it drew the shadow map (its inner viewport,
  // inside the one-texel border it keeps clear).
  bool DrawsTheShadowMap() {
    bool reset = false;
    EXPECT_TRUE(display.Main().BeginFrame(reset));
    const size_t before = display.Device()->GetCalls().size();
    Frame();
    display.Main().EndFrame();
    constexpr uint32_t inner = CTrnShadowMap::kSize - 2;
    const auto& calls = display.Device()->GetCalls();
    return std::any_of(calls.begin() + std::ptrdiff_t(before), calls.end(), [](const SDspRecordCall& c) {
      return c.op == EDspRecordOp::SetViewport && c.args == std::array<uint32_t, 4>{1, 1, inner, inner};
    });
  }
  CTestRecordDisplay display;
};

}  // namespace

// The map script's shadow switch: while it is 0 the world draws no shadow
// map and the ground samples none; the options' own switch stays as it was.
TEST_F(GUIScriptShadowSwitchTest, AMapScriptSwitchesTheWorldsShadowsOffAndOnAgain) {
  const CGtGameSettings& settings = widget->GetLogType()->GetGdMain()->GetGameSettings();
  const auto switchTo = [&](const char* tag, uint32_t value) {
    new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(40.0f, 0.0f, 40.0f)), tag);
    for (int i = 0; i < 20 && settings.GetShadowRenderByScript() != value; ++i) DrawsTheShadowMap();
    ASSERT_EQ(settings.GetShadowRenderByScript(), value) << tag;
  };
  ASSERT_EQ(settings.GetShadowRenderByScript(), 1u);
  EXPECT_TRUE(DrawsTheShadowMap());
  EXPECT_TRUE(DrawsTheShadowMap());
  // The ground samples it no more either (its target holds an old one).
  const auto groundShadowed = [&] {
    CTrnMain* terrain = World().GetVisMain()->GetRenderState()->GetTerrainMain();
    auto* adapter = terrain ? dynamic_cast<CTrnDisplayAdapter*>(terrain->GetDisplay()) : nullptr;
    return adapter && adapter->GetFrameLighting().shadowMap;
  };
  EXPECT_TRUE(groundShadowed());
  switchTo("npc_Dark", 0);
  EXPECT_FALSE(DrawsTheShadowMap());
  EXPECT_FALSE(DrawsTheShadowMap());
  EXPECT_FALSE(groundShadowed());
  EXPECT_NE(CVisDisplaySettings::Get()->GetRenderSettings().flags & kVisFlagShadowMap, 0u);
  switchTo("npc_Lit", 1);
  EXPECT_TRUE(DrawsTheShadowMap());
  EXPECT_TRUE(groundShadowed());
}

namespace {

// The same game whose map script, once "npc_Go" is there, begins a
// cut-scene that flies the take, teleports the player's scout far away and
// says one line; the line's end ends the scene.
class GUICutsceneFogTest : public GUICutsceneTakeTest {
 protected:
  const char* MapScript() const override {
    return R"(
local c = ScriptMain:CreateStateMachine("cutscene", 0)
local wait = c:AddState("wait")
local fly = c:AddState("fly")
local done = c:AddState("done")
local start = wait:AddTransition("start", fly)
start:AddCondition(CScriptConditionTagExists("npc_Go"))
start:AddAction(CScriptActionCutSceneBegin(""))
start:AddAction(CScriptActionAddCameraTake("cam\\fly.tak", "", ""))
start:AddAction(CScriptActionCameraTrackBegin())
start:AddAction(CScriptActionFigureTeleport("pl_Scout", 40, 40, 0))
start:AddAction(CScriptActionCutSceneSay("txt_Line1", "npc_Bob", "Long ago...", 1))
local stop = fly:AddTransition("stop", done)
stop:AddCondition(CScriptConditionCutSceneSayEnded())
stop:AddAction(CScriptActionCameraTrackEnd())
stop:AddAction(CScriptActionCutSceneEnd())
)";
  }
};

// The fog of war follows the player's scout, then a cut-scene of the map
// script begins: while the track camera flies and the scout stands far
// away, the fog view (every cell of the terrain's coverage map) stays as it
// was; at the scene's end it follows the scout's sight again.
TEST_F(GUICutsceneFogTest, TheFogViewStandsStillWhileTheCutSceneRuns) {
  CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  CTestFigure* scout = GdTestSpawn<CTestFigure>(CGeoVector3(12.0f, 0.0f, 12.0f));
  scout->SetOwnerId(human->GetId());
  scout->SetTeam(human->GetTeam());
  new CGdAspectNPCTag(scout, "pl_Scout");
  const CTrnCoverageMap& coverage = World().GetVisMain()->GetTerrainView()->GetTerrainMain()->GetCoverageMap();
  ASSERT_GT(coverage.GetWidth(), 0u);
  const CGeoVector3 home(12.0f, 0.0f, 12.0f), far(40.0f, 0.0f, 40.0f);
  const auto view = [&coverage] {
    std::vector<uint8_t> cells;
    for (uint32_t y = 0; y < coverage.GetHeight(); ++y)
      for (uint32_t x = 0; x < coverage.GetWidth(); ++x) {
        const STrnCoverageCell c = coverage.GetCell(x, y);
        cells.insert(cells.end(), {c.explored, c.shown, c.shownBefore});
      }
    return cells;
  };
  // The scout's sight is in view and faded in (cycles of half a second).
  for (int i = 0; i < 100 && !(coverage.GetVisibility(home) == 255 && coverage.GetState() == 1); ++i) Frame();
  ASSERT_EQ(coverage.GetVisibility(home), 255u);
  ASSERT_EQ(coverage.GetVisibility(far), 0u);
  for (int i = 0; i < 20; ++i) Frame();  // a cycle of the same sight changes nothing
  const std::vector<uint8_t> before = view();

  new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(30.0f, 0.0f, 40.0f)), "npc_Go");
  for (int i = 0; i < 40 && !widget->IsCutsceneActive(); ++i) Frame();
  ASSERT_TRUE(widget->IsCutsceneActive());
  EXPECT_NEAR(scout->GetPosition().x, far.x, 1.0f);
  EXPECT_NEAR(scout->GetPosition().z, far.z, 1.0f);
  ASSERT_TRUE(Track().IsPlaying());
  const CGeoVector3 eye = widget->GetVisualWorld()->GetCamera()->GetPosition();
  // Two seconds of the flight: four cycles' time.
  for (int i = 0; i < 40; ++i) {
    Frame();
    SCOPED_TRACE(i);
    ASSERT_TRUE(widget->IsCutsceneActive());
    ASSERT_EQ(view(), before);
  }
  EXPECT_GT((widget->GetVisualWorld()->GetCamera()->GetPosition() - eye).Length(), 15.0f) << "the camera flew";

  for (int i = 0; i < 200 && widget->IsCutsceneActive(); ++i) Frame();
  ASSERT_FALSE(widget->IsCutsceneActive());
  for (int i = 0; i < 100 && coverage.GetVisibility(far) < 255; ++i) Frame();
  EXPECT_EQ(coverage.GetVisibility(far), 255u);
  // Explored, out of sight: the dimmed fog.
  EXPECT_LT(coverage.GetVisibility(home), 128u);
  EXPECT_GT(coverage.GetVisibility(home), 0u);
}

}  // namespace
