// Cut-scenes and conversations of map scripts in games that must stay in
// step: two peers of a co-op game on the in-process hub, with the game's own
// script runtime, and a single-player replay run again by the replay
// checker. Everything a cut-scene changes in the game happens inside a step,
// alike on every peer; the skip travels as command 4050, an answer as 4035,
// a tutorial answer as 4070.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ReplayCheck.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "platform/MessageBox.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "script/ScriptStateMachine.h"
#include "script/ScriptTutorialTable.h"
#include "script/actions/ScriptActionCutScene.h"
#include "content/GdTestEntities.h"
#include "content/TempFolder.h"
#include "support/GdTestGame.h"
#include "support/LogTestLockstep.h"
#include "support/LogTestSession.h"
#include "support/NetTestHub.h"
#include "support/ScriptMapWriter.h"
#include "support/ScriptTestGame.h"
#include "support/ScriptTutorialFake.h"

namespace {

// Three spoken lines of "npc_Bob" from step 20 on, then the end.
constexpr const char* kCutScene = R"(
local c = ScriptMain:CreateStateMachine("cutscene", 0)
local wait = c:AddState("wait")
local first = c:AddState("first")
local second = c:AddState("second")
local third = c:AddState("third")
local done = c:AddState("done")
local start = wait:AddTransition("start", first)
start:AddCondition(CScriptConditionUpdateInterval(20))
start:AddAction(CScriptActionCutSceneBegin(""))
start:AddAction(CScriptActionCutSceneSay("txt_Line1", "npc_Bob", "Long ago...", 1))
local a = first:AddTransition("a", second)
a:AddCondition(CScriptConditionCutSceneSayEnded())
a:AddAction(CScriptActionCutSceneSay("txt_Line2", "npc_Bob", "...it began.", 0))
local b = second:AddTransition("b", third)
b:AddCondition(CScriptConditionCutSceneSayEnded())
b:AddAction(CScriptActionCutSceneSay("txt_Line3", "npc_Bob", "The end.", 0))
local e = third:AddTransition("e", done)
e:AddCondition(CScriptConditionCutSceneSayEnded())
e:AddAction(CScriptActionCutSceneEnd())
done:AddTransition("again", wait):AddCondition(CScriptConditionCutSceneSayEnded())
)";

// The second peer's conversation with "npc_Bob": its answer 1 ends it.
constexpr const char* kTalk = R"(
local m = ScriptMain:CreateStateMachine("talk", 0)
local idle = m:AddState("idle")
local talking = m:AddState("talking")
local ending = m:AddState("ending")
local begin = idle:AddTransition("begin", talking)
begin:AddCondition(CScriptConditionDialogStarted("pl_P2", "npc_Bob"))
begin:AddAction(CScriptActionSay("npc_Bob", "txt_Ask", "Will you help us?", 0))
begin:AddAction(CScriptActionChoice("txt_Yes", "Yes.", 1))
begin:AddAction(CScriptActionShowChoices())
local yes = talking:AddTransition("yes", ending)
yes:AddCondition(CScriptConditionDialogSelected("pl_P2", "npc_Bob", 1))
yes:AddAction(CScriptActionDialogRequestEnd("pl_P2", "npc_Bob"))
yes:AddAction(CScriptActionValueModify("", "answers", 1, CScriptActionValueModify.Add))
ending:AddTransition("done", idle):AddCondition(CScriptConditionDialogStopped("pl_P2", "npc_Bob"))
)";

// 160,000 bytes at 128 kbit/s: 10 seconds of voice.
std::string HubVoiceFile() {
  std::string bytes = {char(0xFF), char(0xFB), char(0x90), char(0x00)};
  bytes.resize(160000, '\0');
  return bytes;
}

// What a peer's game had after each step it ran.
struct SStepView {
  uint32_t countdown = 0;
  uint32_t skipped = 0;
  std::string cutScene;
  std::string talk;
  bool operator==(const SStepView&) const = default;
};

// Hears the cut-scene's begin with the state of every party at that moment.
class CBeginWatch : public CScriptMainListener {
 public:
  void OnCutSceneBegin(const std::string&) override {
    steps.push_back(GetGdTriggerManager() ? GetGdTriggerManager()->GetCurrentStep() : 0);
    for (const auto& [id, entity] : *GetGdIdAdministration()->FindCategory(kGdCategoryPlayer)) {
      auto* player = dynamic_cast<CGdPlayerBase*>(entity);
      CRPGData* data = player ? LogGetRPGData(*player) : nullptr;
      if (!data) continue;
      mounted.push_back(data->IsMounted());
      follow.push_back(data->GetPartyFollow());
      playerFollow.push_back(player->GetPartyFollow());
    }
  }
  std::vector<uint32_t> steps;
  std::vector<uint32_t> mounted;
  std::vector<uint32_t> follow;
  std::vector<uint32_t> playerFollow;
};

// Two peers on the hub with the game's script runtime.
class CScriptHubGame {
 public:
  CScriptHubGame() : cwd(folder.Path()), lockstep(&ScriptRegisterPlugins) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
  }
  ~CScriptHubGame() {
    for (size_t i = 0; i < 2 && i < lockstep.Size(); ++i) {
      if (lockstep.Peer(i).game) Script(i).RemoveListener(&watch[i]);
    }
  }

  // Both peers on a map whose script is `text`, each with the speaker and,
  // riding and followed by their heroes, an avatar for every player. With a
  // movie path the host records its replay there.
  void Start(const std::string& text, const std::string& movie = {}) {
    CScriptMapWriter map(folder.Path(), "net.map");
    map.CopyBaseLibrary(kTestBaseLibrary);
    map.WriteMapScript(text);
    // A voice file of the speaker: a single-player game would hold the line
    // for its 10 seconds; the peers, which may lack it, count 5.5 seconds.
    map.WriteFile("base/sound/speech/male/txt_Line1.mp3", HubVoiceFile());
    std::vector<CNetJoinedSession*> sessions{hub.AddPeer(), hub.AddPeer()};
    LogTestWriteNetworkMap("net.map", 3, 2);
    lockstep.Start("net.map", sessions, {}, nullptr, movie);
    for (size_t i = 0; i < 2; ++i) {
      Main(i).MakeCurrent();
      new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(30.0f, 0.0f, 30.0f)), "npc_Bob");
      for (const auto& [id, entity] : *GetGdIdAdministration()->FindCategory(kGdCategoryPlayer)) {
        auto* player = dynamic_cast<CGdPlayerBase*>(entity);
        CRPGData* data = player ? LogGetRPGData(*player) : nullptr;
        ASSERT_NE(data, nullptr);
        CTestFigure* avatar = GdTestSpawn<CTestFigure>(CGeoVector3(20.0f, 0.0f, 20.0f));
        avatar->SetOwnerId(player->GetId());
        avatar->SetTask(CGdFigure::kTaskAvatar);
        player->SetAvatarFigure(avatar->GetId());
        data->SetMount(7);
        data->SetPartyFollow(1);
        if (i == 0) ++parties;
      }
      Script(i).AddListener(&watch[i], "ScriptCutSceneHubTest");
    }
  }
  CGdMain& Main(size_t i) { return *lockstep.Peer(i).game->GetSession().GetGdMain(); }
  CScriptMain& Script(size_t i) { return static_cast<CScriptMain&>(Main(i).GetScriptMain()); }
  std::string State(size_t i, const char* machine) {
    const CScriptStateMachine* m = Script(i).FindStateMachine(machine);
    const CScriptState* s = m ? m->GetCurrentState() : nullptr;
    return s ? s->GetName() : "";
  }
  // Runs `frames` frames and keeps each peer's view after every step.
  void Run(uint32_t frames) {
    const CTestLockstep::Update update = [this](size_t i) {
      if (i == 0) hub.NextFrame();
      hub.Update(lockstep.Peer(i).session->GetLocalPlayerId());
    };
    for (uint32_t f = 0; f < frames; ++f) {
      lockstep.Frame(update);
      for (size_t i = 0; i < 2; ++i) {
        Main(i).MakeCurrent();
        views[i][lockstep.GetStep(i)] = {Script(i).GetCutSceneSayCountdown(), Script(i).IsCutSceneSkipped(),
                                         State(i, "cutscene"), State(i, "talk")};
      }
    }
  }

  CTestTempFolder folder{true};
  CTestWorkingFolder cwd;
  CNetTestHub hub{1};
  CTestLockstep lockstep;
  CBeginWatch watch[2];
  std::map<uint32_t, SStepView> views[2];
  size_t parties = 0;
};

TEST(ScriptCutSceneHubTest, TheBeginDismountsEveryPartyInItsStepAlikeOnBothPeers) {
  CScriptHubGame net;
  net.Start(kCutScene);
  net.Run(40);
  const CBeginWatch* watch = net.watch;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(watch[i].steps.size(), 1u);
    EXPECT_EQ(watch[i].steps, watch[0].steps);
    // Every party rode and followed before (the two peers' and the map's
    // neutral one).
    const std::vector<uint32_t> none(net.parties, 0u);
    EXPECT_EQ(watch[i].mounted, none);
    EXPECT_EQ(watch[i].follow, none);
    EXPECT_EQ(watch[i].playerFollow, none);
  }
  EXPECT_TRUE(net.lockstep.Differences().empty());
}

TEST(ScriptCutSceneHubTest, TheLineCountdownIsTheStepsOnesAndASkipFromEitherPeerEndsTheRestOnBoth) {
  // Networked peers count 5.5 seconds whatever voice files they hold.
  EXPECT_FLOAT_EQ(ScriptCutSceneLineSeconds("npc_Bob", "txt_Line1", true), 5.5f);
  struct SCase {
    int sender;  // -1: nobody skips
    uint32_t frame;
  };
  for (const SCase c : {SCase{-1, 0}, SCase{0, 30}, SCase{1, 30}}) {
    SCOPED_TRACE(c.sender);
    CScriptHubGame net;
    net.Start(kCutScene);
    net.lockstep.SetCommands([&c](size_t peer, uint32_t frame, CLogCmdSender& sender) {
      if (static_cast<int>(peer) == c.sender && frame == c.frame) sender.SendCmdSkipCutscene();
    });
    net.Run(250);
    // Every step either ran has the same view on the other.
    for (const auto& [step, view] : net.views[1]) {
      if (net.views[0].count(step)) {
        EXPECT_EQ(view, net.views[0].at(step)) << "step " << step;
      }
    }
    EXPECT_TRUE(net.lockstep.Differences().empty());
    const std::map<uint32_t, SStepView>& seen = net.views[0];
    uint32_t began = 0, done = 0, skippedAt = 0, longest = 0;
    for (const auto& [step, view] : seen) {
      if (!began && view.cutScene == "first") began = step;
      if (!done && view.cutScene == "done") done = step;
      if (!skippedAt && view.skipped) skippedAt = step;
      longest = std::max(longest, view.countdown);
    }
    ASSERT_NE(began, 0u);
    // 55 steps, the line's own step counted in it.
    EXPECT_EQ(longest, 54u);
    ASSERT_NE(done, 0u);
    if (c.sender < 0) {
      // Three lines of 55 steps each.
      EXPECT_EQ(skippedAt, 0u);
      EXPECT_GE(done - began, 3u * 54u);
    } else {
      // The skip's step zeroes the line on screen; the two lines left run
      // out one a step.
      ASSERT_NE(skippedAt, 0u);
      EXPECT_LT(skippedAt, began + 55u);
      EXPECT_LE(done, skippedAt + 4u);
      for (const auto& [step, view] : seen) {
        if (step >= skippedAt) {
          EXPECT_EQ(view.countdown, 0u) << "step " << step;
        }
      }
    }
  }
}

TEST(ScriptCutSceneHubTest, AnAnswerOfTheTalkingPeerMovesBothDialogScriptsAlike) {
  CScriptHubGame net;
  net.Start(kTalk);
  // The conversation starts before the first step on both peers alike, as
  // the talk chain would report it.
  for (size_t i = 0; i < 2; ++i) {
    net.Main(i).MakeCurrent();
    auto* player = dynamic_cast<CGdPlayer*>(net.Main(i).GetIdAdministration().GetEntityByScriptTag("pl_P2"));
    ASSERT_NE(player, nullptr);
    player->NotifyDialogStarted("pl_P2", "npc_Bob");
  }
  net.lockstep.SetCommands([](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer == 1 && frame == 15) sender.SendCmdDialogAnswer("txt_Yes", 1);
  });
  net.Run(40);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(net.State(i, "talk"), "ending");
    const CRPGScriptVariable* answers = net.Script(i).GetMapVariables().FindVariable("answers");
    ASSERT_NE(answers, nullptr);
    EXPECT_EQ(answers->GetIntegerValue(), 1);
  }
  uint32_t ended[2] = {};
  for (size_t i = 0; i < 2; ++i) {
    for (const auto& [step, view] : net.views[i]) {
      if (!ended[i] && view.talk == "ending") ended[i] = step;
    }
  }
  EXPECT_NE(ended[0], 0u);
  EXPECT_EQ(ended[0], ended[1]);
  EXPECT_TRUE(net.lockstep.Differences().empty());
}

// Lists every box shown while it lives, and answers the way out.
class CListedBoxes : public plat::IPlatMessageBox {
 public:
  CListedBoxes() { plat::SetMessageBox(this); }
  ~CListedBoxes() override { plat::SetMessageBox(nullptr); }
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons buttons,
                               plat::EMessageBoxIcon) override {
    shown.push_back(caption + ": " + text);
    return plat::MessageBoxWayOut(buttons);
  }
  std::vector<std::string> shown;
};

// A map script that speaks and then fails while the map loads.
constexpr const char* kFailingLoad =
    "ScriptMain:ShowMessage('loading') CreateScriptStateMachine():AddState('s') error('map broken')";

// The map's scripts run while the network start builds the game: neither
// peer asks anybody about them (each would answer for itself), and neither
// does the replay of that game of two humans. The failed script's machine
// goes on both.
TEST(ScriptCutSceneHubTest, AFailingMapScriptAsksNobodyOnThePeersNorInTheReplay) {
  CListedBoxes boxes;
  CScriptHubGame net;
  net.Start(kFailingLoad, "net.zrv");
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(net.Script(i).FindStateMachine("_net"), nullptr);
    EXPECT_TRUE(net.Script(i).IsNetworked());
  }
  net.Run(20);
  EXPECT_TRUE(net.lockstep.Differences().empty());
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  // The host's replay is complete once its game ends.
  for (size_t i : {1u, 0u}) {
    net.Script(i).RemoveListener(&net.watch[i]);
    net.lockstep.Drop(i);
  }
  SReplayCheckOptions options;
  options.replayPath = "net.zrv";
  options.workFolder = net.folder.Path();
  CReplayRunner runner(options);
  EXPECT_TRUE(runner.Step());
  auto& replayed = static_cast<CScriptMain&>(runner.Game().GetSession().GetGdMain()->GetScriptMain());
  EXPECT_TRUE(replayed.IsNetworked());
  EXPECT_EQ(replayed.FindStateMachine("_net"), nullptr);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// A single-player game through a cut-scene skipped half-way, recorded, and
// run again by the replay checker: every step's sums are the live ones.
TEST(ScriptCutSceneReplayTest, TheReplayCheckerRunsASkippedCutSceneWithTheLiveSums) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  std::vector<uint32_t> live;
  {
    CTestLogSession session(&ScriptRegisterPlugins);
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    CScriptMapWriter map(tmp.Path(), "sp.map");
    map.CopyBaseLibrary(kTestBaseLibrary);
    map.WriteMapScript(kCutScene);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap("sp.map", 5, &teams);
    session.At(40, [](CLogCmdSender& s) { s.SendCmdSkipCutscene(); });
    session.StartMap("sp.map", LogTestGameSetup(), "sp.zrv");
    live = session.Run(120);
    auto& script = static_cast<CScriptMain&>(session.Game().GetSession().GetGdMain()->GetScriptMain());
    const CScriptState* state = script.FindStateMachine("cutscene")->GetCurrentState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetName(), "done");
  }
  CTestLogSession content(&ScriptRegisterPlugins);
  SReplayCheckOptions options;
  options.replayPath = "sp.zrv";
  options.workFolder = tmp.Path();
  CReplayRunner runner(options);
  uint32_t steps = 0;
  while (runner.Step() && steps < live.size()) {
    EXPECT_EQ(CTestGame::Checksum(*runner.Game().GetSession().GetGdMain()), live[runner.GetStep() - 1])
        << runner.GetStep();
    ++steps;
  }
  EXPECT_GE(steps, 100u);
}

// The tutorial waits for the loot dialog, then for the portrait's click,
// whose state it clears (a machine without a way out would end).
constexpr const char* kTutorial = R"(
local m = ScriptMain:CreateStateMachine("tutorial", 0)
local wait = m:AddState("wait")
local looted = m:AddState("looted")
local done = m:AddState("done")
wait:AddTransition("loot", looted):AddCondition(CScriptConditionTutorialIsLootDialogVisible())
local click = looted:AddTransition("click", done)
click:AddCondition(CScriptConditionTutorialStateSet("kTutState_AvatarPortraitRMB"))
click:AddAction(CScriptActionResetTutorialState("kTutState_AvatarPortraitRMB"))
done:AddTransition("stay", done):AddCondition(CScriptConditionValue("", "never", 1, CScriptConditionValue.Equal))
)";
constexpr const char* kLootKey = "7:0:0:0:";

// A peer's tutorial answers run in a step: both peers' tables take them
// alike, and their sums stay equal.
TEST(ScriptCutSceneHubTest, TutorialAnswersOfAPeerChangeBothTablesAlike) {
  CScriptHubGame net;
  net.Start(kTutorial);
  net.lockstep.SetCommands([](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer == 1 && frame == 10) sender.SendCmdTutorialAnswer(kLootKey, 1);
    if (peer == 1 && frame == 20) sender.SendCmdTutorialAnswer(CScriptTutorialTable::PortraitStateKey(), 1);
  });
  net.Run(40);
  const CScriptTutorialTable& first = net.Script(0).GetTutorialTable();
  EXPECT_TRUE(first.IsStateSet(kTutStateAvatarPortraitRMB));
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    net.Main(i).MakeCurrent();
    const CScriptTutorialTable& table = net.Script(i).GetTutorialTable();
    EXPECT_EQ(table.GetStates(), first.GetStates());
    EXPECT_EQ(table.GetQueries().size(), first.GetQueries().size());
    EXPECT_EQ(net.State(i, "tutorial"), net.State(0, "tutorial"));
  }
  EXPECT_TRUE(net.lockstep.Differences().empty());
}

// A script counts 20 evaluations, then raises the second player's avatar to
// level 3; the tutorial waits for that level and counts it.
constexpr const char* kLevelTutorial = R"(
local l = ScriptMain:CreateStateMachine("level", 0)
local low = l:AddState("low")
local high = l:AddState("high")
local tick = low:AddTransition("tick", low)
tick:AddCondition(CScriptConditionUpdateInterval(1))
tick:AddAction(CScriptActionValueModify("", "ticks", 1, CScriptActionValueModify.Add))
local raise = low:AddTransition("raise", high)
raise:AddCondition(CScriptConditionValue("", "ticks", 19, CScriptConditionValue.More))
raise:AddAction(CScriptActionSetLevel("av_P2", 3))
high:AddTransition("stay", high):AddCondition(CScriptConditionValue("", "never", 1, CScriptConditionValue.Equal))
local m = ScriptMain:CreateStateMachine("tutorial", 0)
local wait = m:AddState("wait")
local done = m:AddState("done")
local t = wait:AddTransition("levelled", done)
t:AddCondition(CScriptConditionTutorialAvatarHasMinLevel("pl_P2", 3))
t:AddCondition(CScriptConditionTutorialGetSkillPointsLeft("pl_P2", 0, 0))
t:AddAction(CScriptActionValueModify("", "levelled", 1, CScriptActionValueModify.Add))
done:AddTransition("stay", done):AddCondition(CScriptConditionValue("", "never", 1, CScriptConditionValue.Equal))
)";

// The questions about game data are answered by each peer's runtime from
// its own game, in the same step on both, whether or not an interface
// listens there: one peer has a tutorial listener, the other none.
TEST(ScriptCutSceneHubTest, GameDataTutorialQuestionsAnswerAlikeOnBothPeers) {
  CScriptHubGame net;
  net.Start(kLevelTutorial);
  CTestTutorialListener listener;
  for (size_t i = 0; i < 2; ++i) {
    net.Main(i).MakeCurrent();
    const auto* player = dynamic_cast<CGdPlayerBase*>(net.Main(i).GetIdAdministration().GetEntityByScriptTag("pl_P2"));
    ASSERT_NE(player, nullptr);
    new CGdAspectNPCTag(net.Main(i).GetIdAdministration().GetEntity(player->GetAvatarFigure()), "av_P2");
  }
  net.Script(0).SetTutorialListener(&listener);
  uint32_t doneAt[2] = {};
  for (uint32_t frame = 0; frame < 60; ++frame) {
    net.Run(1);
    for (size_t i = 0; i < 2; ++i) {
      if (!doneAt[i] && net.State(i, "tutorial") == "done") doneAt[i] = net.lockstep.GetStep(i);
    }
  }
  net.Script(0).SetTutorialListener(nullptr);
  EXPECT_GE(doneAt[0], 20u);
  EXPECT_EQ(doneAt[0], doneAt[1]);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CRPGScriptVariable* levelled = net.Script(i).GetMapVariables().FindVariable("levelled");
    ASSERT_NE(levelled, nullptr);
    EXPECT_EQ(levelled->GetIntegerValue(), 1);
  }
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_TRUE(net.lockstep.Differences().empty());
}

// A single player's answers are recorded with the steps: the replay checker,
// without any interface, moves the tutorial alike with the live sums.
TEST(ScriptCutSceneReplayTest, TutorialAnswersReplayWithTheLiveSums) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  std::vector<uint32_t> live;
  {
    CTestLogSession session(&ScriptRegisterPlugins);
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    CScriptMapWriter map(tmp.Path(), "sp.map");
    map.CopyBaseLibrary(kTestBaseLibrary);
    map.WriteMapScript(kTutorial);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap("sp.map", 5, &teams);
    session.At(20, [](CLogCmdSender& s) { s.SendCmdTutorialAnswer(kLootKey, 1); });
    session.At(40, [](CLogCmdSender& s) {
      s.SendCmdTutorialAnswer(CScriptTutorialTable::PortraitStateKey(), 1);
    });
    session.StartMap("sp.map", LogTestGameSetup(), "sp.zrv");
    live = session.Run(80);
    auto& script = static_cast<CScriptMain&>(session.Game().GetSession().GetGdMain()->GetScriptMain());
    EXPECT_EQ(script.FindStateMachine("tutorial")->GetCurrentState()->GetName(), "done");
    EXPECT_FALSE(script.GetTutorialTable().IsStateSet(kTutStateAvatarPortraitRMB));
    ASSERT_EQ(script.GetTutorialTable().GetQueries().count(kLootKey), 1u);
    EXPECT_EQ(script.GetTutorialTable().GetQueries().at(kLootKey).value, 1u);
  }
  CTestLogSession content(&ScriptRegisterPlugins);
  SReplayCheckOptions options;
  options.replayPath = "sp.zrv";
  options.workFolder = tmp.Path();
  CReplayRunner runner(options);
  uint32_t steps = 0;
  while (runner.Step() && steps < live.size()) {
    EXPECT_EQ(CTestGame::Checksum(*runner.Game().GetSession().GetGdMain()), live[runner.GetStep() - 1])
        << runner.GetStep();
    ++steps;
  }
  EXPECT_GE(steps, 60u);
  auto& replayed = static_cast<CScriptMain&>(runner.Game().GetSession().GetGdMain()->GetScriptMain());
  EXPECT_EQ(replayed.FindStateMachine("tutorial")->GetCurrentState()->GetName(), "done");
}

}  // namespace
