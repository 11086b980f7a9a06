#include "gui/GUIOrderChecks.h"

#include "gd/command/GdCommands.h"

const IGUIOrderChecks& GUIRefusingOrderChecks() {
  static const IGUIOrderChecks refusing;
  return refusing;
}

int CGUIGdOrderChecks::CheckCmdTalkTo(uint32_t player, uint32_t partner) const {
  return CGdCommands::CheckCmdTalkTo(player, partner);
}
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
