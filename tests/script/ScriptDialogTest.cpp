// The conversation actions and conditions: records and texts, what the
// actions hand on, and how the conditions find their player, latch its
// events, lose it and find it again, also across a savegame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gd/aspect/GdAspectDialog.h"
#include "gd/entity/GdPlayer.h"
#include "rpg/RPGPlugins.h"
#include "script/conditions/ScriptConditionDialog.h"
#include "support/ScriptTestRecords.h"

namespace {

TEST(ScriptDialogTest, EveryClassSavesLoadsAndPrintsAsWritten) {
  CScriptTestGame game;
  // Thirty characters is the longest text printed whole. The 31 letters of the second Say come out
  // shortened and followed by " (...)", while this one appears unchanged.
  const std::string text30(30, 'x');
  const CScriptTransition& t = ScriptTestTransition(game, R"(
t:AddAction(CScriptActionSetDialog("npc_Bob", CScriptActionSetDialog.Important))
t:AddAction(CScriptActionSay("npc_Bob", "txt_Hi", "Hello", 7))
t:AddAction(CScriptActionSay("npc_Bob", "txt_Long", ")" + std::string(31, 'a') + R"(", -1, 255))
t:AddAction(CScriptActionChoice("txt_Yes", ")" + text30 + R"(", 3))
t:AddAction(CScriptActionChoice("txt_No", "No", 4.9, 65280))
t:AddAction(CScriptActionDialogRequestEnd("pl_Human", "npc_Bob"))
t:AddAction(CScriptActionRequestDialogBegin("pl_Human", "npc_Bob"))
t:AddAction(CScriptActionShowChoices())
t:AddAction(CScriptActionDialogEnable("npc_Bob", 0))
t:AddCondition(CScriptConditionDialogSelected("pl_Human", "npc_bob", 12))
t:AddCondition(CScriptConditionDialogStarted("pl_Human", "Npc_Bob"))
t:AddCondition(CScriptConditionDialogStopped("pl_Human", "npc_Bob"))
)");
  // The expected texts also pin how arguments are converted: the answer id 4.9 is cut to 4, and a
  // colour left out becomes 16777215. Tags keep the letter case the script gave them.
  const char* const actions[] = {
      "SetDialog(Tag = 'npc_Bob', Type = 2)",
      "Say(Tag = 'npc_Bob', TextTag = 'txt_Hi', Text = 'Hello', AnswerID = 7, Color = 16777215)",
      "Say(Tag = 'npc_Bob', TextTag = 'txt_Long', Text = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa (...)', AnswerID = -1, "
      "Color = 255)",
      "Choice(TextTag = 'txt_Yes', Text = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx', AnswerID = 3 Color = 16777215)",
      "Choice(TextTag = 'txt_No', Text = 'No', AnswerID = 4 Color = 65280)",
      "DialogRequestEnd(Player = 'pl_Human', Tag = 'npc_Bob')",
      "DialogRequestBegin(Player = 'pl_Human', Tag = 'npc_Bob')",
      "ShowChoices()",
      "DialogEnable(Tag = 'npc_Bob', Enable = 0)",
  };
  // The count is asserted first so that the loop cannot ask for an action that is not there, and
  // an action missing from the table is noticed.
  ASSERT_EQ(t.GetActionCount(), std::size(actions));
  for (size_t i = 0; i < std::size(actions); ++i) {
    SCOPED_TRACE(actions[i]);
    EXPECT_EQ(ScriptTestText(t.GetAction(i)), actions[i]);
    ScriptTestRoundTrip(t.GetAction(i));
  }
  // ShowChoices: the base block and a version byte.
  EXPECT_EQ(ScriptTestRecord(t.GetAction(7)).size(), 4u + 5u + 1u);

  // Unlike the actions, the conditions hold the NPC's tag in capitals, whatever case the script
  // used; the player's tag stays as written.
  const char* const conditions[] = {
      "DialogSelected(Player = 'pl_Human', Tag = 'NPC_BOB', AnswerID = 12)",
      "DialogStarted(Player = 'pl_Human', Tag = 'NPC_BOB')",
      "DialogStopped(Player = 'pl_Human', Tag = 'NPC_BOB')",
  };
  ASSERT_EQ(t.GetConditionCount(), std::size(conditions));
  for (size_t i = 0; i < std::size(conditions); ++i) {
    SCOPED_TRACE(conditions[i]);
    EXPECT_EQ(ScriptTestText(t.GetCondition(i)), conditions[i]);
    ScriptTestRoundTrip(t.GetCondition(i));
  }
}

TEST(ScriptDialogTest, AnAnswerIdOutsideZeroTo9999IsTheBrokenOffAnswer) {
  CScriptTestGame game;
  const struct {
    int32_t given;
    int32_t held;
  } cases[] = {{-1, -1}, {-5, -1}, {10000, -1}, {9999, 9999}, {0, 0}};
  // Both ends of the range are covered: 0 and 9999 are kept, while -5 and 10000 turn into -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(CScriptConditionDialogSelected("pl_A", "npc", c.given).GetAnswerId(), c.held);
  }
  // A record keeps what it holds.
  const auto read = ScriptTestReadCondition(ScriptTestHandCondition(30, 0, [](CBaseStreamOutput& out) {
    // The fields have to be written in the order in which the condition reads them: answer id,
    // player tag, NPC tag and two more numbers.
    StreamWrite<int32_t>(out, 12345);
    StreamWriteString(out, "pl_A");
    StreamWriteString(out, "NPC");
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint32_t>(out, 0);
  }));
  // 12345 lies above 9999 and still survives, so the limit belongs to the constructor and is not
  // applied to a record that is read.
  EXPECT_EQ(dynamic_cast<const CScriptConditionDialog&>(*read).GetAnswerId(), 12345);
}

TEST(ScriptDialogTest, TheActionsHandTheirFieldsOnAndChangeDialogsThroughTheCommands) {
  CScriptTestGame game;
  CRecordingScriptListener listener;
  game.Script().AddListener(&listener, "test");
  CTestFigure* npc = game.Figure("npc_Bob");
  CScriptTransition& t = ScriptTestTransition(game, R"(
t:AddAction(CScriptActionSetDialog("npc_bob", CScriptActionSetDialog.Normal))
t:AddAction(CScriptActionSay("npc_Bob", "txt_Hi", "Hello", 7))
t:AddAction(CScriptActionChoice("txt_Yes", "Yes", 3, 255))
t:AddAction(CScriptActionShowChoices())
t:AddAction(CScriptActionDialogRequestEnd("pl_Human", "npc_Bob"))
t:AddAction(CScriptActionSetDialog("nobody", 1))
)");
  // The actions are executed directly, in the order they were added and without a game step, so no
  // machine or condition takes part. The const_cast is needed because GetAction gives const
  // access.
  for (size_t i = 0; i < t.GetActionCount(); ++i) const_cast<CScriptAction&>(t.GetAction(i)).Execute();
  // Neither SetDialog call appears among the broadcasts: the first changes the NPC's dialog
  // aspect, checked below, and the one for "nobody" finds no target and passes quietly.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"say npc_Bob txt_Hi Hello 7 16777215", "choice txt_Yes Yes 3 255",
                                                       "show choices", "dialog end pl_Human npc_Bob"}));
  const auto* dialog = static_cast<const CGdAspectDialog*>(npc->GetAspect(kGdAspectTypeDialog));
  ASSERT_NE(dialog, nullptr);
  // The script wrote "npc_bob" for the figure tagged "npc_Bob", so this also shows that the target
  // is found in another letter case.
  EXPECT_EQ(dialog->GetType(), 1u);

  CScriptTransition& off = ScriptTestTransition(game, "t:AddAction(CScriptActionDialogEnable('npc_Bob', 0))", "g");
  const_cast<CScriptAction&>(off.GetAction(0)).Execute();
  // `dialog` was fetched before the second transition ran: disabling changes the existing aspect
  // and keeps its type object in place.
  EXPECT_EQ(dialog->IsEnabled(), 0u);
  // `listener` was declared after `game` and is destroyed before it, so it has to be taken off the
  // list while it still exists.
  game.Script().RemoveListener(&listener);
}

// Waiting, attached, waiting again: the conditions follow their player.
TEST(ScriptDialogTest, AConditionBindsToThePlayerOfItsTagAndWaitsAgainWhenItGoes) {
  CScriptTestGame game;
  CRecordingScriptListener listener;
  game.Script().AddListener(&listener, "test");
  // These conditions belong to no transition and are built before there is any player, so they
  // start out waiting for their tag.
  CScriptConditionDialogStarted started("pl_Human", "npc_bob");
  CScriptConditionDialogSelected selected("pl_Human", "npc_Bob", 7);
  CScriptConditionDialogStarted otherCase("PL_HUMAN", "npc_Bob");
  EXPECT_TRUE(started.IsWaitingForPlayer());

  // Only a player takes the conditions; a figure under the tag does not.
  game.Figure("pl_Human");
  EXPECT_TRUE(started.IsWaitingForPlayer());
  // The figure has to give up the tag before a player can be registered under it.
  game.Registry().RemoveScriptTag("pl_Human");

  CGdPlayer* player = game.HumanPlayer("pl_Human");
  EXPECT_FALSE(started.IsWaitingForPlayer());
  EXPECT_EQ(started.GetPlayer(), player);
  EXPECT_EQ(selected.GetPlayer(), player);
  // The player's tag is compared with its letter case, so "PL_HUMAN" keeps waiting although
  // "pl_Human" is now there.
  EXPECT_TRUE(otherCase.IsWaitingForPlayer());

  // The NPC's tag in any letter case.
  player->NotifyDialogStarted("pl_Human", "NPC_BOB");
  EXPECT_EQ(listener.calls, std::vector<std::string>{"dialog begin pl_Human NPC_BOB"});
  EXPECT_EQ(started.IsFulfilled(), 1u);
  EXPECT_EQ(otherCase.IsFulfilled(), 0u);

  delete player;
  // Deleting the player sends its conditions back to waiting, so they do not keep a pointer to an
  // entity that is gone.
  EXPECT_TRUE(started.IsWaitingForPlayer());
  EXPECT_TRUE(selected.IsWaitingForPlayer());
  CGdPlayer* again = game.HumanPlayer("pl_Human");
  // The same condition object takes the new player under the old tag; nothing has to be built
  // again.
  EXPECT_EQ(selected.GetPlayer(), again);
  again->NotifyDialogAnswer("txt", 7);
  EXPECT_EQ(selected.IsFulfilled(), 1u);
  game.Script().RemoveListener(&listener);
}

TEST(ScriptDialogTest, AnEventSatisfiesOneEvaluationAndOnlyWhileItsStateIsCurrent) {
  CScriptTestGame game;
  CGdPlayer* player = game.HumanPlayer("pl_Human");
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("talk", 0)
local idle = m:AddState("idle")
local asked = m:AddState("asked")
idle:AddTransition("ask", asked):AddCondition(CScriptConditionValue("", "go", 1, CScriptConditionValue.Equal))
local yes = asked:AddTransition("yes", asked)
yes:AddCondition(CScriptConditionDialogSelected("pl_Human", "npc", 7))
yes:AddAction(CScriptActionValueModify("", "yes", 1, CScriptActionValueModify.Add))
)");
  // The machine's conditions were built before the player got its tag.
  game.Registry().RemoveScriptTag("pl_Human");
  // Registering the tag anew is what lets the waiting conditions take the player. The aspect
  // attaches itself to the entity it is given.
  new CGdAspectNPCTag(player, "pl_Human");
  // A variable that does not exist yet reads as 0, so the checks also work before the action has
  // first written "yes".
  auto value = [&](const char* name) {
    const CRPGScriptVariable* v = game.Script().GetMapVariables().FindVariable(name);
    return v ? v->GetIntegerValue() : 0;
  };
  game.Step();
  // Heard while "idle" is current: discarded when "asked" becomes current.
  player->NotifyDialogAnswer("txt", 7);
  // With "go" at 1 the next step enters "asked", and the step after it is the first that could
  // take "yes".
  game.Script().AddIntVariable("go", 1);
  game.Step();
  game.Step();
  EXPECT_EQ(value("yes"), 0);
  // Two answers before one evaluation count once.
  player->NotifyDialogAnswer("txt", 7);
  player->NotifyDialogAnswer("txt", 7);
  game.Step();
  game.Step();
  // The first step uses up the latched answer and the second finds nothing new, so the count is 1
  // and not 2.
  EXPECT_EQ(value("yes"), 1);
  // Answer 8 reaches the same player but does not match the 7 the condition asks for.
  player->NotifyDialogAnswer("txt", 8);
  game.Step();
  EXPECT_EQ(value("yes"), 1);
}

TEST(ScriptDialogTest, TheConditionsKeepTheirListsThroughASavegameAndLeaveThemWhenDeleted) {
  CScriptTestGame game;
  // A loaded player reads its role-playing record.
  CTestPluginScope rpg;
  rpg.Edit(&RPGRegisterPlugins);
  game.HumanPlayer("pl_Human");
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("talk", 0)
local s = m:AddState("s")
local t = s:AddTransition("t", s)
t:AddCondition(CScriptConditionDialogStopped("pl_Human", "npc"))
t:AddCondition(CScriptConditionDialogStarted("pl_Later", "npc"))
t:AddAction(CScriptActionValueModify("", "stopped", 1, CScriptActionValueModify.Add))
)");
  // The first is attached (the player's tag is registered again after the
  // machine was built), the second waits.
  CGdEntity* first = game.Registry().GetEntityByScriptTag("pl_Human");
  first->DeleteAspect(kGdAspectTypeNPCTag);
  // The old tag aspect is deleted first, so the entity has one tag aspect when the conditions
  // attach to it.
  new CGdAspectNPCTag(first, "pl_Human");
  const std::string path = game.Folder().Path() + "/talk.sav";
  game.Save(path);
  game.Load(path);

  // Everything is looked up again after the load; `first` and other pointers from before it are
  // not used any more.
  const CScriptTransition& t =
      game.Script().FindStateMachine("talk")->GetStates().begin()->second->GetTransition(0);
  const auto& stopped = dynamic_cast<const CScriptConditionDialog&>(t.GetCondition(0));
  const auto& later = dynamic_cast<const CScriptConditionDialog&>(t.GetCondition(1));
  auto* player = dynamic_cast<CGdPlayer*>(game.Registry().GetEntityByScriptTag("pl_Human"));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(stopped.GetPlayer(), player);
  EXPECT_FALSE(stopped.IsWaitingForPlayer());
  EXPECT_TRUE(later.IsWaitingForPlayer());
  player->NotifyDialogStopped("pl_Human", "NPC");
  // The script gave the tag as "npc", so the loaded condition still matches without regard to
  // letter case.
  EXPECT_EQ(stopped.PeekFulfilled(), 1u);

  // The loaded conditions leave both lists with their machine; the player
  // and the registry must not call them afterwards.
  game.Script().DeleteStateMachine("talk");
  // `stopped` now refers to a deleted condition. Only its address is compared here; neither it nor
  // `later` may be read from this point on.
  EXPECT_FALSE(player->GetPlayerListeners().Contains(&stopped));
  player->NotifyDialogStopped("pl_Human", "NPC");
  // There is nothing to compare: the notification above and this new tag would each call a deleted
  // condition if it were still on the player's or the registry's list.
  game.HumanPlayer("pl_Later");
}

}  // namespace
