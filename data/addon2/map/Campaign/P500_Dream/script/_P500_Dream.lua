-- The dev campaign's first map: the travel stones claimed at the start, the
-- tutorial's first texts, the hunt's kill count, victory and defeat.

local sPlayer = "pl_Human"
local sHunt = "qu_P500_Hunt"
local iWolf = 45
local iNpcKind = 1

-- The start: both stones are known, the quest giver waits to be spoken to.
-- The tutorial, one line at a time, each standing until it is done: the
-- greeting sends the player to the mentor; once the hunt is given, the next
-- line points at the quest book's button; once the book has been opened, the
-- last says how to hunt, until the hunt is solved.
local tStart = ScriptMain:CreateStateMachine("start", 0)
local sBegin = tStart:AddState("begin")
local sGreeted = tStart:AddState("greeted")
local sLearning = tStart:AddState("learning")
local sDone = tStart:AddState("done")
local tBegin = sBegin:AddTransition("claim", sGreeted)
tBegin:AddCondition(CScriptConditionUpdateInterval(1))
tBegin:AddAction(CScriptActionPlayerAddTravelStone(sPlayer, "ts_Dream_Camp"))
tBegin:AddAction(CScriptActionPlayerAddTravelStone(sPlayer, "ts_Dream_Ruins"))
tBegin:AddAction(CScriptActionSetDialog("npc_Mentor", CScriptActionSetDialog.Important))
tBegin:AddAction(CScriptActionTutorialSay(1, "TutP500Welcome", "Welcome to the valley. Click your avatar, then right-click the mentor beside you to speak to him.", CScriptActionTutorialSay.Action, 0))
local tGiven = sGreeted:AddTransition("hunt given", sLearning)
tGiven:AddCondition(CScriptConditionQuestState(sPlayer, sHunt, CScriptConditionQuestState.InProgress))
tGiven:AddAction(CScriptActionTutorialSetSolved(1))
tGiven:AddAction(CScriptActionTutorialSay(2, "TutP500QuestBook", "Your quests are in the quest book: press Q or click its button.", CScriptActionTutorialSay.Action, 0))
tGiven:AddAction(CScriptActionTutorialSetUIMarker(852, 0, 40, 40, "base/gfx/ui/tutorial/tutorial_marker.tga"))
local tLearned = sLearning:AddTransition("quest book", sDone)
tLearned:AddCondition(CScriptConditionTutorialQuestbookDialogVisible(0))
tLearned:AddAction(CScriptActionTutorialSetSolved(2))
tLearned:AddAction(CScriptActionTutorialResetUIMarker())
tLearned:AddAction(CScriptActionTutorialSay(3, "TutP500Hunt", "The wolves hunt as a pack: three at once are too many. Ask the mentor for help, then fight each wolf he calls.", CScriptActionTutorialSay.Action, 0))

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

-- The mentor's help, once asked for (mf_P500_Help): he calls the wolves to
-- the avatar one at a time, the next when the last lies dead, and tends the
-- avatar's wounds after each. The wolves not yet called keep out of the
-- fight (a pack joins a packmate's fight it sees), each until its call. A
-- hunter who goes for the pack unaided meets all three at once, and falls.
local tHelp = ScriptMain:CreateStateMachine("help", 0)
local sWaiting = tHelp:AddState("waiting")
local sCalled = { tHelp:AddState("wolf 1"), tHelp:AddState("wolf 2"), tHelp:AddState("wolf 3") }
local sCalledAll = tHelp:AddState("all called")
local tFirst = sWaiting:AddTransition("asked", sCalled[1])
tFirst:AddCondition(CScriptConditionValue("", "mf_P500_Help", 1, CScriptConditionValue.Equal))
tFirst:AddAction(CScriptActionCombatSwitch("cr_Wolf2", 0))
tFirst:AddAction(CScriptActionCombatSwitch("cr_Wolf3", 0))
tFirst:AddAction(CScriptActionAttack("cr_Wolf1", "pl_HumanAvatar", 1))
for iWolfNumber = 1, 3 do
  local sNext = iWolfNumber < 3 and sCalled[iWolfNumber + 1] or sCalledAll
  local tNext = sCalled[iWolfNumber]:AddTransition("slain", sNext)
  tNext:AddCondition(CScriptConditionNOT(CScriptConditionScriptTagAlive("cr_Wolf" .. iWolfNumber)))
  tNext:AddAction(CScriptActionHealthModify("pl_HumanAvatar", CScriptActionHealthModify.Assign, 100, CScriptActionHealthModify.Health))
  if iWolfNumber < 3 then
    local sWolf = "cr_Wolf" .. (iWolfNumber + 1)
    tNext:AddAction(CScriptActionCombatSwitch(sWolf, 1))
    tNext:AddAction(CScriptActionAttack(sWolf, "pl_HumanAvatar", 1))
  end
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
tSolve:AddAction(CScriptActionTutorialSetSolved(3))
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
