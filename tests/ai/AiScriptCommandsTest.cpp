#include <gtest/gtest.h>

#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "gd/GdMain.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/AiTestKit.h"
#include "support/GdTestEntities.h"

namespace {

TEST(AiScriptCommandsTest, ScriptsReachTheTaggedClan) {
  CAiTestGame game;
  const uint8_t team = game.AddTeam("tm_A");
  CAiClan* clan = game.AddClan("scripted", team);
  CGdIdAdministration& registry = game.Main().GetIdAdministration();
  registry.AddScriptTag("npc_Clan", clan->GetId());
  CTestFigure* figure = game.AddFigure(0, team, 4, 5.0f, 5.0f);
  registry.AddScriptTag("gd_Fig", figure->GetId());
  clan->Activate();
  auto& calls = dynamic_cast<CAiTestChief*>(clan->GetConstruction())->calls;

  CGdCommandsScript::DoCmdScriptAiSetClanParameter("npc_Clan", CAiPersonality::kAttackFrequency, 9);
  EXPECT_EQ(clan->GetPersonality()->GetParameter(CAiPersonality::kAttackFrequency), 9);
  CGdCommandsScript::DoCmdScriptAiAddEnemy("npc_Clan", "gd_Fig");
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
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "techtree 14 1"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ranks"), 1);

  // Tags of no entity or of no clan change nothing.
  for (const char* bad : {"npc_Missing", "gd_Fig"}) {
    CGdCommandsScript::DoCmdScriptAiSetClanParameter(bad, CAiPersonality::kAttackFrequency, 1);
    CGdCommandsScript::DoCmdScriptAiDeActivateClan(bad);
  }
  EXPECT_EQ(clan->GetPersonality()->GetParameter(CAiPersonality::kAttackFrequency), 9);
  EXPECT_EQ(clan->GetActivationState(), CAiClan::kActive);

  CGdCommandsScript::DoCmdScriptAiDeActivateClan("npc_Clan");
  EXPECT_EQ(clan->GetActivationState(), CAiClan::kDeactivated);
  EXPECT_EQ(clan->GetMilitary(), nullptr);
  EXPECT_NE(clan->GetPersonality(), nullptr);
  EXPECT_FALSE(registry.HasListener(clan));
  game.Run(30);  // no think is left
  EXPECT_EQ(clan->GetSpreadcounter(), 0u);
}

}  // namespace
