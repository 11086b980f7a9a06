#pragma once
// A small scripted map for conversation, cut-scene and effect tests: the
// human player "pl_Human" and the NPC "npc_Bob" with its dialog script
// ("dialog\NPC_BOB.lua": greet, offer two answers, end on answer 1), and a
// map script with a cut scene of two spoken lines and a round of effects,
// sounds, fog-of-war circles and quest states every 25 steps. Variables
// count what happened: "talks", "answers", "scenes", "effects".
//
// The player's conversation events stand in for the talk chain and for
// commands 4035 and 4034: the game data handles them by these same calls.
// Header only: the shared test kit does not link the script runtime.

#include <string>

#include "gd/entity/GdPlayer.h"
#include "script/ScriptMain.h"
#include "support/ScriptTestGame.h"

class CScriptDialogMap {
 public:
  static constexpr const char* kMap = "maps\\talk\\talk.map";

  static constexpr const char* kDialogScript = R"(
local m = ScriptMain:CreateStateMachine("npc_Bob_Dialog", 0)
local idle = m:AddState("idle")
local talking = m:AddState("talking")
local ending = m:AddState("ending")
local begin = idle:AddTransition("begin", talking)
begin:AddCondition(CScriptConditionDialogStarted("pl_Human", "npc_Bob"))
begin:AddAction(CScriptActionSay("npc_Bob", "txt_Hello", "Hello, traveller.", 0))
begin:AddAction(CScriptActionSay("npc_Bob", "txt_Ask", "Will you help us?", 9))
begin:AddAction(CScriptActionChoice("txt_Yes", "Yes.", 1))
begin:AddAction(CScriptActionChoice("txt_No", "No.", 2))
begin:AddAction(CScriptActionShowChoices())
begin:AddAction(CScriptActionValueModify("", "talks", 1, CScriptActionValueModify.Add))
local yes = talking:AddTransition("yes", ending)
yes:AddCondition(CScriptConditionDialogSelected("pl_Human", "npc_Bob", 1))
yes:AddAction(CScriptActionSay("npc_Bob", "txt_Thanks", "Thank you!", 0, 65280))
yes:AddAction(CScriptActionSetQuestState("pl_Human", "qu_Help", 1, 0))
yes:AddAction(CScriptActionDialogRequestEnd("pl_Human", "npc_Bob"))
yes:AddAction(CScriptActionValueModify("", "answers", 1, CScriptActionValueModify.Add))
local no = talking:AddTransition("no", talking)
no:AddCondition(CScriptConditionDialogSelected("pl_Human", "npc_Bob", 2))
no:AddAction(CScriptActionSay("npc_Bob", "txt_Pity", "A pity.", 0))
no:AddAction(CScriptActionShowChoices())
local done = ending:AddTransition("done", idle)
done:AddCondition(CScriptConditionDialogStopped("pl_Human", "npc_Bob"))
done:AddAction(CScriptActionSetDialog("npc_Bob", CScriptActionSetDialog.Important))
)";

  static constexpr const char* kMapScript = R"(
local c = ScriptMain:CreateStateMachine("cutscene", 0)
local wait = c:AddState("wait")
local first = c:AddState("first")
local second = c:AddState("second")
local start = wait:AddTransition("start", first)
start:AddCondition(CScriptConditionUpdateInterval(40))
start:AddAction(CScriptActionCutSceneBegin("music.mp3"))
start:AddAction(CScriptActionSetStillCamera(10, 5, 10, 20, 0, 20))
start:AddAction(CScriptActionCutSceneSay("txt_Line1", "npc_Bob", "Long ago...", 1))
local next = first:AddTransition("next", second)
next:AddCondition(CScriptConditionCutSceneSayEnded())
next:AddAction(CScriptActionCutSceneSay("txt_Line2", "npc_Bob", "...it began.", 255, 0))
next:AddAction(CScriptActionCutSceneOutCry("txt_Shout", "npc_Bob", "Hey!", 255, 4, "shout"))
local stop = second:AddTransition("stop", wait)
stop:AddCondition(CScriptConditionCutSceneSayEnded())
stop:AddAction(CScriptActionStopStillCamera())
stop:AddAction(CScriptActionCutSceneEnd())
stop:AddAction(CScriptActionValueModify("", "scenes", 1, CScriptActionValueModify.Add))

local e = ScriptMain:CreateStateMachine("effects", 0)
local s = e:AddState("s")
local round = s:AddTransition("round", s)
round:AddCondition(CScriptConditionUpdateInterval(25))
round:AddAction(CScriptActionStartEffect("npc_Bob", "fx\\glow.xml"))
round:AddAction(CScriptActionStartSound("sfx\\bell.wav", 0))
round:AddAction(CScriptActionStartSound("sfx\\wind.wav", 1, 2, 3, 4, 50, 1))
round:AddAction(CScriptActionFOWDiscover(3, "npc_Bob", 12, 4, 0))
round:AddAction(CScriptActionMinimapAlert("npc_Bob", 3))
round:AddAction(CScriptActionStartVisualTimer(30))
round:AddAction(CScriptActionDisplayVisualText("Hurry!"))
round:AddAction(CScriptActionStopEffect("npc_Bob"))
round:AddAction(CScriptActionFOWCover(3))
round:AddAction(CScriptActionSetQuestState("pl_Human", "qu_Help", 2, 0))
round:AddAction(CScriptActionValueModify("", "effects", 1, CScriptActionValueModify.Add))
)";

  // Writes the map's scripts below the game's folder, makes the NPC, runs
  // the map's scripts as the world does after a map, then makes the player.
  explicit CScriptDialogMap(CScriptTestGame& game) : m_game(game) {
    CScriptMapWriter map = game.MapWriter(kMap);
#ifdef MB2_DATA_DIR
    map.CopyBaseLibrary(kTestBaseLibrary);
#endif
    map.WriteMapScript(kMapScript);
    map.WriteDialogScript("NPC_BOB", kDialogScript);
    m_npc = game.Figure("npc_Bob", 20.0f, 20.0f);
    game.Script().PostScriptLoad("maps\\talk\\talk");
    game.Script().CreateDeclaredVariables();
    // As at game start: the scripts exist before the players get their tags.
    m_player = game.HumanPlayer("pl_Human");
  }

  CGdPlayer& Player() { return *m_player; }
  CTestFigure& Npc() { return *m_npc; }

  // The conversation's events as the talk chain and the commands give them.
  void Started() { m_player->NotifyDialogStarted("pl_Human", "npc_Bob"); }
  void Answer(uint32_t id) { m_player->NotifyDialogAnswer("txt", id); }
  void Stopped() { m_player->NotifyDialogStopped("pl_Human", "npc_Bob"); }

  int32_t Variable(const char* name) {
    const CRPGScriptVariable* v = m_game.Script().GetMapVariables().FindVariable(name);
    return v ? v->GetIntegerValue() : 0;
  }

 private:
  CScriptTestGame& m_game;
  CGdPlayer* m_player = nullptr;
  CTestFigure* m_npc = nullptr;
};
