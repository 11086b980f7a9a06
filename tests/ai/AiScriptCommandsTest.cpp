/*
 * Checks the way from a script to a clan: a script action passes its fields to a command, the
 * command resolves the tag to a clan, and the clan changes its personality, its tech tree or its
 * activation state. The first test calls the commands directly, the other two go through
 * CScriptActionAiClan. Calls that reach the construction chief are read from the list kept by the
 * test chief, so they must be read while the clan is still active.
 */
#include <gtest/gtest.h>

#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "gd/GdMain.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/entity/GdIdAdministration.h"
#include "script/actions/ScriptActionAiClan.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

// An active clan tagged "npc_Clan" and a figure tagged "gd_Fig".
struct SScriptedClanWorld {
  // The clan is activated last, when the team, the figure and both tags exist. Passing false
  // leaves it inactive for the test that starts it by script.
  explicit SScriptedClanWorld(bool active = true) {
    const uint8_t team = game.AddTeam("tm_A");
    clan = game.AddClan("scripted", team);
    CGdIdAdministration& tags = game.Main().GetIdAdministration();
    tags.AddScriptTag("npc_Clan", clan->GetId());
    figure = game.AddFigure(0, team, 4, 5.0f, 5.0f);
    tags.AddScriptTag("gd_Fig", figure->GetId());
    if (active) clan->Activate();
  }
  CAiTestGame game;
  CAiClan* clan = nullptr;
  CTestFigure* figure = nullptr;
};

TEST(AiScriptCommandsTest, ScriptsReachTheTaggedClan) {
  SScriptedClanWorld w;
  CAiClan* clan = w.clan;
  CTestFigure* figure = w.figure;
  CGdIdAdministration& registry = w.game.Main().GetIdAdministration();
  // The cast to the test chief gives access to its list of calls, in which each call is one line
  // of text.
  auto& calls = dynamic_cast<CAiTestChief*>(clan->GetConstruction())->calls;

  CGdCommandsScript::DoCmdScriptAiSetClanParameter("npc_Clan", CAiPersonality::kAttackFrequency, 9);
  EXPECT_EQ(clan->GetPersonality()->GetParameter(CAiPersonality::kAttackFrequency), 9);
  CGdCommandsScript::DoCmdScriptAiAddEnemy("npc_Clan", "gd_Fig");
  // No entity has this tag, so the list below holds the figure alone.
  CGdCommandsScript::DoCmdScriptAiAddEnemy("npc_Clan", "gd_Nobody");
  ASSERT_EQ(clan->GetPersonality()->GetEnemies().size(), 1u);
  EXPECT_EQ(clan->GetPersonality()->GetEnemies()[0].Enemy, figure->GetRef());
  CGdCommandsScript::DoCmdScriptAiRemoveEnemy("npc_Clan", "gd_Fig");
  EXPECT_TRUE(clan->GetPersonality()->GetEnemies().empty());
  CGdCommandsScript::DoCmdScriptAiAddEnemy("npc_Clan", "gd_Fig");
  CGdCommandsScript::DoCmdScriptAiClearEnemyList("npc_Clan");
  EXPECT_TRUE(clan->GetPersonality()->GetEnemies().empty());
  CGdCommandsScript::DoCmdScriptAiAddToTechtree("npc_Clan", 14, 1);
  CGdCommandsScript::DoCmdScriptAiFullTechtree("npc_Clan");
  // The id and the flag arrive unchanged and exactly once.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "techtree 14 1"), 1);
  // Enabling the full tech tree reaches the chief as a single "ranks" call.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ranks"), 1);

  // Tags of no entity or of no clan change nothing.
  for (const char* bad : {"npc_Missing", "gd_Fig"}) {
    // The value 1 differs from the 9 set above, so a command that hit the clan by mistake would
    // show.
    CGdCommandsScript::DoCmdScriptAiSetClanParameter(bad, CAiPersonality::kAttackFrequency, 1);
    CGdCommandsScript::DoCmdScriptAiDeActivateClan(bad);
  }
  EXPECT_EQ(clan->GetPersonality()->GetParameter(CAiPersonality::kAttackFrequency), 9);
  EXPECT_EQ(clan->GetActivationState(), CAiClan::kActive);

  CGdCommandsScript::DoCmdScriptAiDeActivateClan("npc_Clan");
  EXPECT_EQ(clan->GetActivationState(), CAiClan::kDeactivated);
  EXPECT_EQ(clan->GetMilitary(), nullptr);
  // Deactivation drops the military chief but keeps the personality, which is why parameters can
  // still be set on an inactive clan.
  EXPECT_NE(clan->GetPersonality(), nullptr);
  EXPECT_FALSE(registry.HasListener(clan));
  // The clan was deactivated before the game ever ran, so a single think would lift the counter
  // above 0. The activation test runs just as long and expects exactly that.
  w.game.Run(30);  // no think is left
  EXPECT_EQ(clan->GetSpreadcounter(), 0u);
}

TEST(AiScriptCommandsTest, ClanActionsOfScriptsHandTheirFieldsToTheCommands) {
  SScriptedClanWorld w;
  CAiClan* clan = w.clan;
  auto& calls = dynamic_cast<CAiTestChief*>(clan->GetConstruction())->calls;

  // The specialised parameter actions set 0 to 4, the generic one any.
  CScriptActionAiClan(kScriptActionAiSetClanParameterTroupsize, "npc_Clan", "", 0, 7).Execute();
  CScriptActionAiClan(kScriptActionAiSetClanParameterLevel, "npc_Clan", "", 0, 12).Execute();
  CScriptActionAiClan(kScriptActionAiSetClanParameterGeneric, "npc_Clan", "", CAiPersonality::kAttackFrequency, 4)
      .Execute();
  EXPECT_EQ(clan->GetPersonality()->GetParameter(1), 7);
  EXPECT_EQ(clan->GetPersonality()->GetParameter(4), 12);
  EXPECT_EQ(clan->GetPersonality()->GetParameter(CAiPersonality::kAttackFrequency), 4);

  CScriptActionAiClan(kScriptActionAiAddEnemy, "npc_Clan", "gd_Fig", 0, 0).Execute();
  // Adding the same enemy twice leaves one entry, so one removal empties the list.
  CScriptActionAiClan(kScriptActionAiAddEnemy, "npc_Clan", "gd_Fig", 0, 0).Execute();
  EXPECT_EQ(clan->GetPersonality()->GetEnemies().size(), 1u);
  CScriptActionAiClan(kScriptActionAiRemoveEnemy, "npc_Clan", "gd_Fig", 0, 0).Execute();
  EXPECT_TRUE(clan->GetPersonality()->GetEnemies().empty());
  // Here the two numbers are the tech tree id and the upgrade flag.
  CScriptActionAiClan(kScriptActionAiAddToTechtree, "npc_Clan", "", 14, 1).Execute();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "techtree 14 1"), 1);

  CScriptActionAiClan(kScriptActionAiDeActivateClan, "npc_Clan", "", 0, 0).Execute();
  EXPECT_EQ(clan->GetActivationState(), CAiClan::kDeactivated);
  // Inactive: the tech tree is not reached, parameters are still stored.
  CScriptActionAiClan(kScriptActionAiFullTechtree, "npc_Clan", "", 0, 0).Execute();
  CScriptActionAiClan(kScriptActionAiSetClanParameterAttackFrequency, "npc_Clan", "", 0, 2).Execute();
  EXPECT_EQ(clan->GetPersonality()->GetParameter(CAiPersonality::kAttackFrequency), 2);
}

TEST(AiScriptCommandsTest, ActivateClanStartsAnInactiveClan) {
  SScriptedClanWorld w(false);
  ASSERT_NE(w.clan->GetActivationState(), CAiClan::kActive);
  // The tag of a figure resolves to an entity that is not a clan, so nothing is started.
  CScriptActionAiClan(kScriptActionActivateClan, "gd_Fig", "", 0, 0).Execute();
  EXPECT_NE(w.clan->GetActivationState(), CAiClan::kActive);
  CScriptActionAiClan(kScriptActionActivateClan, "npc_Clan", "", 0, 0).Execute();
  EXPECT_EQ(w.clan->GetActivationState(), CAiClan::kActive);
  w.game.Run(30);
  EXPECT_GT(w.clan->GetSpreadcounter(), 0u);
}

}  // namespace
