// The conversation of the dialog map played through the session, with the
// game's own script runtime and nothing but the test's figures in the world:
// the player's talk order travels as command 4017 and walks the avatar to the
// NPC, whose talk chain reports the dialog; the answers travel as command
// 4035 and the interface's close as command 4034, each sent before a step and
// run inside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChainTalk.h"
#include "gd/job/GdJobManager.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "script/ScriptMain.h"
#include "script/ScriptStateMachine.h"
#include "support/LogTestSession.h"
#include "support/ScriptDialogMap.h"
#include "support/ScriptMapWriter.h"
#include "content/TempFolder.h"

namespace {

constexpr const char* kTalkMapFile = "maps/talk/talk.map";

// The map's script makes the NPC talkable, through the game-data command.
constexpr const char* kTalkableScript = R"(
local m = ScriptMain:CreateStateMachine("setup", 0)
local go = m:AddState("go")
go:AddTransition("talkable", m:AddState("done"))
  :AddAction(CScriptActionSetDialog("npc_Bob", CScriptActionSetDialog.Normal))
)";

// The NPC of the dialog script, on no team.
void AddTalkNpc(CGdMain& /*main*/) {
  SGdFigureCreateInfo info;
  info.x = 24.0f;
  info.z = 24.0f;
  info.task = CGdFigure::kTaskUnit;
  info.unit = &CResMain::Instance()->UnitGetRTS(gdtest::kUnitWarrior);
  CGdFigure* npc = CreateGdFigure(info);
  ASSERT_NE(npc, nullptr);
  new CGdAspectNPCTag(npc, "npc_Bob");
}

class ScriptDialogSessionTest : public ::testing::Test {
 protected:
  ScriptDialogSessionTest() : cwd(folder.Path()), session(&ScriptRegisterPlugins) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    CScriptMapWriter map(folder.Path(), CScriptDialogMap::kMap);
    map.CopyBaseLibrary(kTestBaseLibrary);
    map.WriteMapScript(kTalkableScript);
    map.WriteDialogScript("NPC_BOB", CScriptDialogMap::kDialogScript);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap(kTalkMapFile, 3, &teams, true, 32, &AddTalkNpc, false);
    session.StartMap(kTalkMapFile, LogTestGameSetup());
    Script().AddListener(&heard, "interface");
  }
  ~ScriptDialogSessionTest() override { Script().RemoveListener(&heard); }

  CGdMain& Main() { return *session.Game().GetSession().GetGdMain(); }
  CGdFigure& Npc() {
    return *dynamic_cast<CGdFigure*>(Main().GetIdAdministration().GetEntityByScriptTag("npc_Bob"));
  }
  // The player's avatar, 20 m from the NPC, as the party's spawn places it.
  CGdFigure& AddAvatar() {
    Main().MakeCurrent();
    SGdFigureCreateInfo info;
    info.x = 10.0f;
    info.z = 10.0f;
    info.owner = Player().GetId();
    info.team = Player().GetTeam();
    info.task = CGdFigure::kTaskAvatar;
    info.unit = &CResMain::Instance()->UnitGetRTS(gdtest::kUnitWarrior);
    CGdFigure* avatar = CreateGdFigure(info);
    avatar->GetJobManager().EnsureChain();
    Player().SetAvatarFigure(avatar->GetId());
    return *avatar;
  }
  static uint32_t ChainOf(const CGdFigure& figure) {
    const CGdJobChain* chain = figure.GetJobManager().GetCurrentJobChain();
    return chain ? chain->GetType() : 0;
  }
  static uint32_t JobOf(const CGdFigure& figure) {
    const CGdJobChain* chain = figure.GetJobManager().GetCurrentJobChain();
    return chain && chain->GetCurrentJob() ? chain->GetCurrentJob()->GetType() : 0;
  }
  CScriptMain& Script() { return static_cast<CScriptMain&>(Main().GetScriptMain()); }
  uint32_t Step() { return session.Game().GetTrigger().GetStep(); }
  CGdPlayer& Player() {
    return *dynamic_cast<CGdPlayer*>(Main().GetIdAdministration().GetEntityByScriptTag("pl_Human"));
  }
  std::string State() {
    const CScriptState* state = Script().FindStateMachine("npc_Bob_Dialog")->GetCurrentState();
    return state ? state->GetName() : "";
  }
  int32_t Variable(const char* name) {
    const CRPGScriptVariable* v = Script().GetMapVariables().FindVariable(name);
    return v ? v->GetIntegerValue() : 0;
  }
  // The broadcasts heard that begin with `start`.
  size_t Heard(const std::string& start) {
    return std::count_if(heard.calls.begin(), heard.calls.end(),
                         [&start](const std::string& line) { return line.rfind(start, 0) == 0; });
  }
  // Runs until the dialog machine's current state is `state` (at most 20
  // steps).
  void RunUntil(const std::string& state) {
    for (int i = 0; i < 20 && State() != state; ++i) session.Run(1);
    ASSERT_EQ(State(), state);
  }

  CTestTempFolder folder{true};
  CTestWorkingFolder cwd;
  CTestLogSession session;
  CRecordingScriptListener heard;
};

TEST_F(ScriptDialogSessionTest, TheTalkOrderAnswersAndTheCloseReachTheDialogScriptAsCommands) {
  CTestCommandsRecorder commands;
  CGdFigure& avatar = AddAvatar();
  const uint32_t npc = Npc().GetId();
  // The map script makes the NPC talkable in its first steps.
  session.Run(3);
  ASSERT_EQ(State(), "idle");
  // The player's order: the avatar walks to the NPC in its talk chain.
  session.At(Step() + 1, [npc](CLogCmdSender& c) { c.SendCmdTalkTo(npc); });
  // An answer heard while "idle" is current is discarded when "talking"
  // becomes current: it never takes "yes".
  session.At(Step() + 2, [](CLogCmdSender& c) { c.SendCmdDialogAnswer("txt_Yes", 1); });
  session.Run(2);
  ASSERT_EQ(ChainOf(avatar), kGdJobChainTalk);
  EXPECT_EQ(JobOf(avatar), kGdJobGoto);
  for (int i = 0; i < 80 && JobOf(avatar) != kGdJobTalk; ++i) {
    session.Run(1);
    // Nothing but the talk chain runs on the way: no fight breaks it off.
    ASSERT_EQ(ChainOf(avatar), kGdJobChainTalk) << "step " << Step();
  }
  ASSERT_EQ(JobOf(avatar), kGdJobTalk);
  const float dx = avatar.GetPosition().x - Npc().GetPosition().x;
  const float dz = avatar.GetPosition().z - Npc().GetPosition().z;
  const float apart = std::sqrt(dx * dx + dz * dz);
  EXPECT_GE(apart, 2.0f);
  EXPECT_LE(apart, 4.0f);
  // The NPC answers with a talk chain of its own that reports nothing, and
  // its dialog aspect counts the avatar as a talker.
  const auto* answer = dynamic_cast<const CGdJobChainTalk*>(Npc().GetJobManager().GetCurrentJobChain());
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->GetPartner(), avatar.GetId());
  EXPECT_EQ(answer->GetSignalEvent(), 0u);
  EXPECT_EQ(JobOf(Npc()), kGdJobTalk);
  const auto* dialog = static_cast<const CGdAspectDialog*>(Npc().GetAspect(kGdAspectTypeDialog));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetParticipants(), (std::vector<uint32_t>{avatar.GetId()}));
  RunUntil("talking");
  EXPECT_EQ(Heard("dialog begin pl_Human npc_Bob"), 1u);
  session.Run(3);
  EXPECT_EQ(State(), "talking");
  EXPECT_EQ(Variable("answers"), 0);

  // Two answers before one evaluation take "no" once.
  session.At(Step() + 1, [](CLogCmdSender& c) {
    c.SendCmdDialogAnswer("txt_No", 2);
    c.SendCmdDialogAnswer("txt_No", 2);
  });
  session.Run(3);
  EXPECT_EQ(Heard("say npc_Bob txt_Pity A pity. 0 "), 1u);
  EXPECT_EQ(State(), "talking");

  session.At(Step() + 1, [](CLogCmdSender& c) { c.SendCmdDialogAnswer("txt_Yes", 1); });
  RunUntil("ending");
  EXPECT_EQ(Variable("answers"), 1);
  EXPECT_EQ(Heard("dialog end pl_Human npc_Bob"), 1u);

  // The interface closes the conversation: the game data ends the player's
  // talk, whose chain then tells the script it stopped.
  session.At(Step() + 1, [](CLogCmdSender& c) { c.SendCmdDialogEnd(); });
  session.Run(1);
  EXPECT_NE(std::find(commands.calls.begin(), commands.calls.end(),
                      "DoCmdDialogEnd " + std::to_string(Player().GetId())),
            commands.calls.end());
  EXPECT_EQ(ChainOf(avatar), kGdJobChainIdle);
  EXPECT_EQ(ChainOf(Npc()), kGdJobChainIdle);
  EXPECT_TRUE(dialog->GetParticipants().empty());
  RunUntil("idle");
  EXPECT_EQ(dialog->GetType(), 2u);
}

}  // namespace
