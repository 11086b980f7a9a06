// A map started through the session with the game's own script runtime: the
// variables the map script's conditions and actions name exist as 0 once the
// map is loaded (the map's and the tagged player's), so a condition on a
// counter nothing has written yet holds, and again after the scripts are
// restarted; the script's hero removal, spawn and resurrection find the hero
// of the player's party by its name; and every request of the map script to
// the interface reaches the listeners in the step, with its arguments; on a
// map split by a wall, the script's teleport of a leader across it stops the
// follower left behind, and roaming switched on for the player's tag stops
// its walking avatar.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/FsFileSystem.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"
#include "path/PathPlugins.h"
#include "res/ResMain.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "support/LogTestSession.h"
#include "support/ScriptMapWriter.h"
#include "support/ScriptTestGame.h"
#include "content/TempFolder.h"

namespace {

constexpr const char* kStartMapFile = "maps/start/start.map";

constexpr const char* kCountingScript = R"(
local m = ScriptMain:CreateStateMachine("start", 0)
local wait = m:AddState("wait")
local counted = wait:AddTransition("counted", m:AddState("counted"))
counted:AddCondition(CScriptConditionValue("", "counter", 1, CScriptConditionValue.Less))
counted:AddCondition(CScriptConditionValue("pl_Human", "visits", 1, CScriptConditionValue.Less))
counted:AddAction(CScriptActionValueModify("", "counter", 5, CScriptActionValueModify.Add))
counted:AddAction(CScriptActionPlayerHeroRemove("pl_Human", "verdin"))
)";

// Ilwen's corpse marker is placed first: the resurrection raises her there.
constexpr const char* kHeroScript = R"(
local m = ScriptMain:CreateStateMachine("heroes", 0)
local call = m:AddState("call"):AddTransition("call", m:AddState("called"))
call:AddAction(CScriptActionSpawnHero("pl_Human", "VERDIN", 10, 10, 0))
call:AddAction(CScriptActionPlaceObject(42, 20, 20, 0, "pl_HumanIlwen_DEAD"))
call:AddAction(CScriptActionResurrect("pl_Human", "Ilwen"))
)";

// Every action that speaks to the interface, in one transition of the map
// script, then the on-screen countdown of one second.
constexpr const char* kBroadcastScript = R"(
local m = ScriptMain:CreateStateMachine("broadcasts", 0)
local t = m:AddState("wait"):AddTransition("all", m:AddState("done"))
t:AddAction(CScriptActionSetQuestState("pl_Human", "q_Find", 2, 0))
t:AddAction(CScriptActionSetStillCamera(1, 2, 3, 4, 5, 6))
t:AddAction(CScriptActionStopStillCamera())
t:AddAction(CScriptActionCutSceneBegin("m.mp3"))
t:AddAction(CScriptActionCutSceneSay("txt_A", "pl_Human", "Hi", 1))
t:AddAction(CScriptActionCutSceneOutCry("txt_B", "pl_Human", "Ho", 255, 3, "key"))
t:AddAction(CScriptActionCutSceneEnd())
t:AddAction(CScriptActionPlayOneTimeAnim("pl_Human", "wave.ska", 1))
t:AddAction(CScriptActionStartEffect("pl_Human", "fx.xml"))
t:AddAction(CScriptActionStopEffect("pl_Human"))
t:AddAction(CScriptActionStartSound("p.wav", 1, 2, 3, 4, 5, 0))
t:AddAction(CScriptActionStartSound("s.wav", 1))
t:AddAction(CScriptActionStopSound("s.wav"))
t:AddAction(CScriptActionDisplayVisualText("Run!"))
t:AddAction(CScriptActionSay("pl_Human", "txt_Ask", "Help?", 0))
t:AddAction(CScriptActionChoice("txt_No", "No.", 2))
t:AddAction(CScriptActionDialogRequestEnd("pl_Human", "npc_Bob"))
t:AddAction(CScriptActionShowChoices())
t:AddAction(CScriptActionAddCameraTake("a.tak", "src", "dst"))
t:AddAction(CScriptActionCameraTrackBegin())
t:AddAction(CScriptActionCameraTrackEnd())
t:AddAction(CScriptActionSetCurrentTake("a.tak"))
t:AddAction(CScriptActionFigureFreeze("pl_Human"))
t:AddAction(CScriptActionFOWDiscover(7, 10, 20, 5, 2, 1))
t:AddAction(CScriptActionFOWCover(7))
t:AddAction(CScriptActionMinimapAlert(1, 2, 6))
t:AddAction(CScriptActionSetCamera("pl_Human", 3))
t:AddAction(CScriptActionFigureHideWeapons("pl_Human", 1))
t:AddAction(CScriptActionFigureRenderOnly("pl_Human", 1))
t:AddAction(CScriptActionFigureRenderOnlyUnhide())
t:AddAction(CScriptActionThirdPersonFigureLookAtDirection("pl_Human"))
t:AddAction(CScriptActionSwitchMap("a", "b", "c"))
t:AddAction(CScriptActionEndGame())
t:AddAction(CScriptActionPlayBinkVideo("intro.bik"))
t:AddAction(CScriptActionFigureCopyEquipment("pl_Human", "pl_AI"))
t:AddAction(CScriptActionFadeIn())
t:AddAction(CScriptActionStartVisualTimer(1))
)";

class ScriptMapStartSessionTest : public ::testing::Test {
 protected:
  explicit ScriptMapStartSessionTest(const char* script = kCountingScript,
                                     const std::function<void(CGdMain&)>& populate = {},
                                     void (*plugins)(SGdPlugins&) = &ScriptRegisterPlugins)
      : cwd(folder.Path()), session(plugins) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    CScriptMapWriter map(folder.Path(), kStartMapFile);
    map.CopyBaseLibrary(kTestBaseLibrary);
    map.WriteMapScript(script);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap(kStartMapFile, 3, &teams, true, 32, populate, false);
  }

  CGdMain& Main() { return *session.Game().GetSession().GetGdMain(); }
  CScriptMain& Script() { return static_cast<CScriptMain&>(Main().GetScriptMain()); }
  CGdPlayerBase& Player() {
    return *dynamic_cast<CGdPlayerBase*>(Main().GetIdAdministration().GetEntityByScriptTag("pl_Human"));
  }
  CRPGData& Party() { return *dynamic_cast<CRPGData*>(Player().GetRPGData()); }
  int32_t Counter() {
    const CRPGScriptVariable* counter = Script().GetMapVariables().FindVariable("counter");
    return counter ? counter->GetIntegerValue() : -1;  // -1: missing
  }

  CTestTempFolder folder{true};
  CTestWorkingFolder cwd;
  CTestLogSession session;
};

TEST_F(ScriptMapStartSessionTest, DeclaredVariablesExistAtTheStartAndTheHeroIsRemovedByItsName) {
  // The campaign brings a hero whose name is not its script tag.
  SGameSetup setup = LogTestGameSetup();
  CRPGData& brought = setup.Players.front().RPGData;
  brought.AddHero(CRPGData::kNoPosition, gdtest::kUnitHero);
  const uint16_t position = brought.GetHeroPositionByTag("Hero");
  ASSERT_NE(position, CRPGData::kNoPosition);
  brought.GetHero(position).SetName(u"Verdin");
  session.StartMap(kStartMapFile, setup);

  Main().MakeCurrent();
  EXPECT_EQ(Counter(), 0);
  const CRPGScriptVariable* visits = Party().GetScriptData().FindVariable("visits");
  ASSERT_NE(visits, nullptr);
  EXPECT_EQ(visits->GetIntegerValue(), 0);
  EXPECT_TRUE(Script().GetDeclaredVariables().empty());
  ASSERT_EQ(Party().GetHeroPositionByTag("Hero"), position);

  // The conditions hold in the first steps: the counter is counted once.
  session.Run(10);
  EXPECT_EQ(Counter(), 5);
  EXPECT_FALSE(Party().HasHero(position));
}

TEST_F(ScriptMapStartSessionTest, RestartedScriptsFindTheirDeclaredVariablesAtZeroAgain) {
  session.StartMap(kStartMapFile, LogTestGameSetup());
  Main().MakeCurrent();
  session.Run(10);
  ASSERT_EQ(Counter(), 5);
  // The script console's restart, executed in a step: the map's variables
  // start empty, and the counter is declared again, so it is counted anew.
  session.At(12, [](CLogCmdSender& s) { s.SendCmdScriptCheat(3, 0, "", ""); });
  session.Run(10);
  Main().MakeCurrent();
  EXPECT_TRUE(Script().GetDeclaredVariables().empty());
  EXPECT_EQ(Counter(), 5);
}

class ScriptMapHeroSessionTest : public ScriptMapStartSessionTest {
 protected:
  ScriptMapHeroSessionTest() : ScriptMapStartSessionTest(kHeroScript) {}
};

TEST_F(ScriptMapHeroSessionTest, HeroSpawnAndResurrectionFindTheHeroByItsName) {
  // Two heroes of one template: both carry the script tag "Hero", neither
  // is named so.
  SGameSetup setup = LogTestGameSetup();
  CRPGData& brought = setup.Players.front().RPGData;
  const uint16_t positions[2] = {0, 1};
  const char16_t* names[2] = {u"Verdin", u"Ilwen"};
  for (int i = 0; i < 2; ++i) {
    brought.AddHero(positions[i], gdtest::kUnitHero);
    ASSERT_TRUE(brought.HasHero(positions[i]));
    brought.GetHero(positions[i]).SetName(names[i]);
  }
  session.StartMap(kStartMapFile, setup);
  Main().MakeCurrent();
  for (const uint16_t position : positions) ASSERT_EQ(Player().GetHeroFigure(position), 0u);

  session.Run(5);
  // Verdin stands near the spawn point, Ilwen near her corpse marker.
  const SGdPoint2 places[2] = {{10.0f, 10.0f}, {20.0f, 20.0f}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto* hero = dynamic_cast<const CGdFigure*>(
        Main().GetIdAdministration().GetEntity(Player().GetHeroFigure(positions[i])));
    EXPECT_NE(hero, nullptr);
    if (!hero) continue;
    EXPECT_NEAR(hero->GetWorldPosition().x, places[i].x, 5.0f);
    EXPECT_NEAR(hero->GetWorldPosition().z, places[i].y, 5.0f);
  }
}

class ScriptMapBroadcastSessionTest : public ScriptMapStartSessionTest {
 protected:
  ScriptMapBroadcastSessionTest() : ScriptMapStartSessionTest(kBroadcastScript) {
    folder.WriteFile("a.tak", "take");
  }
};

TEST_F(ScriptMapBroadcastSessionTest, EveryInterfaceRequestOfAMapScriptReachesTheListenersInTheStep) {
  session.StartMap(kStartMapFile, LogTestGameSetup());
  Main().MakeCurrent();
  CRecordingScriptListener listener;
  Script().AddListener(&listener, "test");
  const CGdEntity* human = Main().GetIdAdministration().GetEntityByScriptTag("pl_Human");
  ASSERT_NE(human, nullptr);
  session.Run(1);
  const std::vector<std::string> expected = {
      "quest solved",
      "still camera 1,2,3 4,5,6",
      "stop still camera",
      "cut scene begin m.mp3",
      "cut scene say txt_A pl_Human Hi 16777215 1",  // white when not given
      "outcry txt_B pl_Human Ho 255 3 key",
      "cut scene end",
      "one-time anim " + std::to_string(human->GetId()) + " wave.ska 1",
      "effect pl_Human fx.xml 0",
      "stop effect pl_Human",
      "sound3d p.wav 1,2,3 0",
      "sound s.wav 1",
      "stop sound s.wav",
      "text Run!",
      "say pl_Human txt_Ask Help? 0 16777215",
      "choice txt_No No. 2 16777215",
      "dialog end pl_Human npc_Bob",
      "show choices",
      "take a.tak src dst",
      "track begin",
      "track end",
      "current take a.tak",
      "freeze pl_Human",
      "discover 7 10,20,0 5,2,1",
      "cover 7",
      "alert 1,0,2 6",
      "camera pl_Human 3",
      "hide weapons pl_Human 1",
      "render only PL_HUMAN 1",  // the tags in capitals
      "unhide",
      "look pl_Human",
      "switch map a b c",
      "end game",
      "video intro.bik",
      "copy equipment pl_Human pl_AI",
      "fade in",
      "started 1",
  };
  ASSERT_GE(listener.calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(listener.calls[i], expected[i]) << "broadcast " << i;
  // The countdown ticks in the steps that follow and stops when it runs out.
  listener.calls.clear();
  session.Run(12);
  ASSERT_FALSE(listener.calls.empty());
  EXPECT_EQ(listener.calls.front(), "tick 0");  // 9 steps left: 0 whole seconds
  EXPECT_EQ(listener.calls.back(), "stopped 0");
  Script().RemoveListener(&listener);
}

// Figure orders of a map script in a loaded game with the game's path grid:
// a wall splits the map at x 22.4 to 23.8 m. At the start the leader is
// followed, the avatar of the human player spawns and walks; at step 30 the
// leader is teleported across the wall and roaming is switched on for the
// player's tag, and at step 40 roaming goes off for the walker again.
constexpr const char* kOrdersScript = R"(
local clock = ScriptMain:CreateStateMachine("clock", 0)
local ticking = clock:AddState("ticking")
ticking:AddTransition("tick", ticking):AddAction(CScriptActionValueModify("", "steps", 1, CScriptActionValueModify.Add))

local m = ScriptMain:CreateStateMachine("orders", 0)
local start = m:AddState("start")
local walking = m:AddState("walking")
local jumped = m:AddState("jumped")
local done = m:AddState("done")
local go = start:AddTransition("go", walking)
go:AddAction(CScriptActionFigureFollow("gd_F", "gd_L"))
go:AddAction(CScriptActionFigureRoamingEnable("gd_W", 1))
go:AddAction(CScriptActionSpawnAvatar("pl_Human", 4, 40, 0))
go:AddAction(CScriptActionCommandGoto("pl_HumanAvatar", 0, 1, 18, 4, 0))
local jump = walking:AddTransition("jump", jumped)
jump:AddCondition(CScriptConditionValue("", "steps", 29, CScriptConditionValue.More))
jump:AddAction(CScriptActionFigureTeleport("gd_L", 36, 20, 0))
jump:AddAction(CScriptActionFigureRoamingEnable("pl_Human", 1))
local still = jumped:AddTransition("still", done)
still:AddCondition(CScriptConditionValue("", "steps", 39, CScriptConditionValue.More))
still:AddAction(CScriptActionFigureRoamingEnable("gd_W", 0))
)";

void AddWallAndWalkers(CGdMain& main) {
  for (uint32_t y = 0; y < 32; ++y) main.GetWorld()->SetWorldFlags({16.5f, float(y) + 0.5f}, kGdWorldFlagBlocked);
  const std::pair<const char*, SGdPoint2> figures[] = {{"gd_L", {6.0f, 30.0f}}, {"gd_F", {6.0f, 6.0f}},
                                                       {"gd_W", {14.0f, 14.0f}}};
  for (const auto& [tag, at] : figures) {
    SGdFigureCreateInfo info;
    info.x = at.x;
    info.z = at.y;
    info.task = CGdFigure::kTaskUnit;
    info.unit = &CResMain::Instance()->UnitGetRTS(gdtest::kUnitWarrior);
    CGdFigure* figure = CreateGdFigure(info);
    ASSERT_NE(figure, nullptr);
    new CGdAspectNPCTag(figure, tag);
  }
}

void ScriptAndPathPlugins(SGdPlugins& plugins) {
  ScriptRegisterPlugins(plugins);
  PathRegisterPlugins(plugins);
}

class ScriptMapOrdersSessionTest : public ScriptMapStartSessionTest {
 protected:
  ScriptMapOrdersSessionTest() : ScriptMapStartSessionTest(kOrdersScript, &AddWallAndWalkers, &ScriptAndPathPlugins) {}
  CGdFigure* Tagged(const char* tag) {
    return dynamic_cast<CGdFigure*>(Main().GetIdAdministration().GetEntityByScriptTag(tag));
  }
  // Whether the figure walks after the leader.
  bool WalksAfter(CGdFigure& figure, const CGdFigure& leader) {
    const auto* chain = dynamic_cast<const CGdJobChainGoto*>(figure.GetJobManager().GetCurrentJobChain());
    return chain && chain->GetTargetEntity() == leader.GetId();
  }
};

TEST_F(ScriptMapOrdersSessionTest, ATeleportAcrossAWallStopsTheFollowerAndRoamingOnThePlayerStopsItsAvatar) {
  SGameSetup setup = LogTestGameSetup();
  setup.Players.front().RPGData.GetAvatar().SetTemplate(gdtest::kUnitAvatar);
  session.StartMap(kStartMapFile, setup);
  Main().MakeCurrent();
  ASSERT_NE(GetGdPathGrid(), nullptr);
  CGdFigure* leader = Tagged("gd_L");
  CGdFigure* follower = Tagged("gd_F");
  CGdFigure* walker = Tagged("gd_W");
  ASSERT_TRUE(leader && follower && walker);
  IGdPathGrid& grid = *GetGdPathGrid();
  ASSERT_NE(grid.GetSector(CGeoVector3{6.0f, 0.0f, 6.0f}), grid.GetSector(CGeoVector3{36.0f, 0.0f, 20.0f}))
      << "the wall splits the map";

  // The follower sets off after the leader, the walker roams, the avatar walks.
  session.Run(5);
  Main().MakeCurrent();
  EXPECT_TRUE(walker->HasAspect(kGdAspectTypeRoam));
  EXPECT_TRUE(follower->HasAspect(kGdAspectTypeFollower));
  EXPECT_TRUE(WalksAfter(*follower, *leader));
  auto* avatar = dynamic_cast<CGdFigure*>(Main().GetIdAdministration().GetEntity(Player().GetAvatarFigure()));
  ASSERT_NE(avatar, nullptr);
  while (Main().GetTriggerManager().GetCurrentStep() < 28) session.Run(1);
  Main().MakeCurrent();
  ASSERT_TRUE(WalksAfter(*follower, *leader));
  // How far the avatar walks in each of the steps 29 to 31.
  std::vector<float> walked;
  for (int i = 0; i < 3; ++i) {
    const CGeoVector3 before = avatar->GetPosition();
    session.Run(1);
    Main().MakeCurrent();
    walked.push_back((avatar->GetPosition() - before).Length());
  }
  ASSERT_EQ(Main().GetTriggerManager().GetCurrentStep(), 31u);

  // The step of the teleport: the leader stands across the wall, the
  // follower left behind stops walking after it and stays where it is; the
  // avatar stops and sets off again from a standstill.
  EXPECT_GT(leader->GetPosition().x, 24.0f);
  EXPECT_NEAR(leader->GetPosition().x, 36.0f, 10.0f);
  ASSERT_GT(walked[0], 0.05f) << "the avatar walks";
  EXPECT_LT(walked[1], 0.5f * walked[0]) << "the avatar did not stop";
  EXPECT_GT(walked[2], walked[1]);
  EXPECT_FALSE(WalksAfter(*follower, *leader));
  const CGeoVector3 left = follower->GetPosition();
  session.Run(5);
  Main().MakeCurrent();
  EXPECT_EQ(follower->GetPosition().x, left.x);
  EXPECT_EQ(follower->GetPosition().z, left.z);
  EXPECT_TRUE(follower->HasAspect(kGdAspectTypeFollower)) << "it follows again once the leader is in reach";

  // Roaming off for a figure takes its roaming away.
  session.Run(5);
  Main().MakeCurrent();
  EXPECT_FALSE(walker->HasAspect(kGdAspectTypeRoam));
}

}  // namespace
