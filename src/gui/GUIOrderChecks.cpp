/*
 * Answers the interface's questions about orders in two ways: one shared object of the base class
 * refuses them all, and CGUIGdOrderChecks hands each question to the game data's commands and
 * returns the result unaltered.
 */
#include "gui/GUIOrderChecks.h"

#include "gd/command/GdCommands.h"

const IGUIOrderChecks& GUIRefusingOrderChecks() {
  // Built once, on the first call, and kept until the program ends, so callers may hold on to the
  // reference.
  static const IGUIOrderChecks refusing;
  return refusing;
}

int CGUIGdOrderChecks::CheckCmdGroupGoto(const Ids& members, const Points& wayPoints) const {
  return CGdCommands::CheckCmdGroupGoto(members, wayPoints, 0, 1);
}
int CGUIGdOrderChecks::CheckCmdGroupAttack(const Ids& members, const CGdTarget& target) const {
  return CGdCommands::CheckCmdGroupAttack(members, target);
}
int CGUIGdOrderChecks::CheckCmdGroupCollectResource(const Ids& members, uint32_t deposit) const {
  return CGdCommands::CheckCmdGroupCollectResource(members, deposit);
}
bool CGUIGdOrderChecks::CheckCmdGroupStartWorkAtBuilding(uint32_t player, const Ids& members, uint32_t building) const {
  return CGdCommands::CheckCmdGroupStartWorkAtBuilding(player, members, building);
}
int CGUIGdOrderChecks::CheckCmdTalkTo(uint32_t player, uint32_t partner) const {
  return CGdCommands::CheckCmdTalkTo(player, partner);
}
// Refusal is kRefused here, which is 1, not 0 as in the int answers' defaults. Callers must
// compare with the codes, since a plain truth test would take a refusal for consent.
uint8_t CGUIGdOrderChecks::CheckCmdGroupLoot(uint32_t player, const Ids& members, uint32_t loot) const {
  return CGdCommands::CheckCmdGroupLootRequest(player, members, loot);
}
uint8_t CGUIGdOrderChecks::CheckCmdGroupSwitchLever(uint32_t player, const Ids& members, uint32_t lever) const {
  return CGdCommands::CheckCmdGroupSwitchLever(player, members, lever);
}
int CGUIGdOrderChecks::CheckCmdGroupWalkToPortal(const Ids& members, uint32_t portal) const {
  return CGdCommands::CheckCmdGroupWalkToPortal(members, portal);
}
int CGUIGdOrderChecks::CheckCmdGroupWalkToMerchant(const Ids& members, uint32_t merchant) const {
  return CGdCommands::CheckCmdGroupWalkToMerchant(members, merchant);
}
