-- The dev campaign's first map: the travel stones claimed at the start, the
-- tutorial's first texts, the hunt's kill count, victory and defeat.

local sPlayer = "pl_Human"
local sHunt = "qu_P500_Hunt"
local iWolf = 45
local iNpcKind = 1

-- The start: both stones are known, the quest giver waits to be spoken to,
-- the tutorial greets the player and points at the quest book's button.
local tStart = ScriptMain:CreateStateMachine("start", 0)
local sBegin = tStart:AddState("begin")
local sLearning = tStart:AddState("learning")
local sDone = tStart:AddState("done")
local tBegin = sBegin:AddTransition("claim", sLearning)
tBegin:AddCondition(CScriptConditionUpdateInterval(1))
tBegin:AddAction(CScriptActionPlayerAddTravelStone(sPlayer, "ts_Dream_Camp"))
tBegin:AddAction(CScriptActionPlayerAddTravelStone(sPlayer, "ts_Dream_Ruins"))
tBegin:AddAction(CScriptActionSetDialog("npc_Mentor", CScriptActionSetDialog.Important))
tBegin:AddAction(CScriptActionTutorialSay(1, "TutP500Welcome", "Welcome to the valley. Speak to the mentor beside you.", CScriptActionTutorialSay.Info, 0))
tBegin:AddAction(CScriptActionTutorialSay(2, "TutP500QuestBook", "Open the quest book: press Q or click its button.", CScriptActionTutorialSay.Action, 0))
tBegin:AddAction(CScriptActionTutorialSetUIMarker(852, 0, 40, 40, "base/gfx/ui/tutorial/tutorial_marker.tga"))
local tLearned = sLearning:AddTransition("quest book", sDone)
tLearned:AddCondition(CScriptConditionTutorialQuestbookDialogVisible(0))
tLearned:AddAction(CScriptActionTutorialSetSolved(2))
tLearned:AddAction(CScriptActionTutorialResetUIMarker())

-- Each wolf counts once, when it lies dead while the hunt runs (a wolf slain
-- before the hunt was given counts when it is).
for iWolfNumber = 1, 3 do
  local sWolf = "cr_Wolf" .. iWolfNumber
  local tWolf = ScriptMain:CreateStateMachine("hunt_" .. sWolf, 0)
  local sAlive = tWolf:AddState("alive")
  local sCounted = tWolf:AddState("counted")
  local tDead = sAlive:AddTransition("dead", sCounted)
  tDead:AddCondition(CScriptConditionAND(
      CScriptConditionQuestState(sPlayer, sHunt, CScriptConditionQuestState.InProgress),
      CScriptConditionNOT(CScriptConditionScriptTagAlive(sWolf))))
  tDead:AddAction(CScriptActionPlayerKillCountInc(sPlayer, iWolf, iNpcKind))
  tDead:AddAction(CScriptActionValueModify("", "mf_P500_Wolves", 1, CScriptActionValueModify.Add))
end

-- Three wolves: the hunt is solved, and once its notice has had its six
-- seconds the campaign ends; the credits follow.
local tEnd = ScriptMain:CreateStateMachine("victory", 0)
local sHunting = tEnd:AddState("hunting")
local sSolved = tEnd:AddState("solved")
local sOver = tEnd:AddState("over")
local tSolve = sHunting:AddTransition("solve", sSolved)
tSolve:AddCondition(CScriptConditionValue("", "mf_P500_Wolves", 3, CScriptConditionValue.Equal))
tSolve:AddAction(CScriptActionSetQuestState(sPlayer, sHunt, 2, 0))
tSolve:AddAction(CScriptActionTimeStampSet("mf_P500_Solved"))
local tFinish = sSolved:AddTransition("finish", sOver)
tFinish:AddCondition(CScriptConditionTimeElapsed("mf_P500_Solved", 60))
tFinish:AddAction(CScriptActionEndGame())

-- The avatar's death ends the game.
local tDefeat = ScriptMain:CreateStateMachine("defeat", 0)
local sLiving = tDefeat:AddState("living")
local sDead = tDefeat:AddState("dead")
local tDeath = sLiving:AddTransition("death", sDead)
tDeath:AddCondition(CScriptConditionScriptTagAvatarAlive(sPlayer))
tDeath:AddAction(CScriptActionPlayerGameOver(sPlayer, "pl_HumanAvatar", "TxtP500GameOver"))
