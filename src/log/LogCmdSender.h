#pragma once
// The only way the interface of a running game changes the game: each send
// turns an order into its command record and hands it to the step trigger,
// which schedules it for a coming step. Nothing runs here; every peer runs
// the command later through the command receiver.
//
// Where a record names the issuing player or its global player, the sender
// fills it from the bound local player. While no player is bound such sends
// send nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "base/BaseMemoryStream.h"
#include "gd/entity/GdEntityListener.h"
#include "log/LogCommands.h"

class CGdMain;
class CLogTriggerBase;

class CLogCmdSender : public virtual CGdEntityListener {
 public:
  CLogCmdSender(CLogTriggerBase* trigger, CGdMain* main);
  ~CLogCmdSender() override;
  CLogCmdSender(const CLogCmdSender&) = delete;
  CLogCmdSender& operator=(const CLogCmdSender&) = delete;

  // Binds the player and listens for its end. A player bound before is not
  // forgotten as a listener subject until it goes.
  void SetLocalPlayer(CGdEntity* player);
  CGdEntity* GetLocalPlayer() const { return m_player; }
  void OnEntityDestroyed(CGdEntity* entity) override;

  // Writes the record and hands it to the trigger.
  template <class T>
  void Send(const T& record);
  // Hears every record handed to the trigger, in order (interface tests
  // compare the command streams of two runs).
  using SendObserver = std::function<void(uint32_t id, const CBaseMemoryStreamOutput& record)>;
  void SetSendObserver(SendObserver observer) { m_sendObserver = std::move(observer); }

  // --- group orders and membership ----------------------------------------
  void SendCmdGroupCollectResource(uint16_t group, uint32_t deposit);
  // Nothing for an empty list.
  void SendCmdGroupAddEntities(uint16_t group, const SLogIdList& ids);
  void SendCmdGroupRemoveEntities(uint16_t group, const SLogIdList& ids);
  void SendCmdGroupDelete(uint16_t group);
  void SendCmdGroupGoto(uint16_t group, const SLogPointList& wayPoints, uint8_t mode, uint32_t option,
                        uint32_t extra);
  void SendCmdGroupBuildHouse(uint16_t group, uint16_t buildingType, const CGeoVector3& position, float rotation);
  void SendCmdGroupStartWorkAtBuilding(uint16_t group, uint32_t building);
  // The target's position is taken now: a figure, object or deposit gives
  // where it stands at the moment of the order.
  void SendCmdGroupAttack(uint16_t group, const CGdTarget& target, uint8_t attackFlag);
  void SendCmdGroupFollow(uint16_t group, uint32_t figure);
  void SendCmdGroupKill(uint16_t group);
  void SendCmdGroupStop(uint16_t group);
  void SendCmdGroupHoldPosition(uint16_t group);
  void SendCmdGroupLoot(uint16_t group, uint32_t container);
  void SendCmdGroupSwitchLever(uint16_t group, uint32_t lever);
  void SendCmdGroupWalkToPortal(uint16_t group, uint32_t portal);
  void SendCmdGroupWalkToMerchant(uint16_t group, uint32_t merchant);
  // --- single figures and buildings ---------------------------------------
  void SendCmdKillBuilding(uint32_t building);
  void SendCmdCastSpell(uint32_t caster, uint32_t spell, const CGdTarget& target, uint32_t checkFlag);
  void SendCmdResurrectHero(uint32_t building, uint16_t heroIndex);
  void SendCmdProduceUnit(const CResUnitID& unit, const CGdEntity& building, uint8_t queueValue);
  void SendCmdFigureStop(uint32_t figure);
  void SendCmdCancelUnitProduction(const CGdEntity& building, uint8_t queueIndex);
  void SendCmdSetRallyPoint(uint32_t building, float x, float y, uint32_t all);
  void SendCmdBuildingUpgrade(uint32_t building, uint16_t upgrade);
  void SendCmdCancelBuildingUpgrade(uint32_t building);
  void SendCmdResurrectAvatar(uint32_t building);
  void SendCmdCastResurrect(uint32_t caster, uint32_t figure);
  void SendCmdSummonHeroes(uint32_t caster, uint32_t target);
  void SendCmdUnitUpgrade(uint32_t building, uint32_t upgrade);
  void SendCmdCancelUnitUpgrade(uint32_t building);
  void SendCmdKillFigure(uint32_t figure);
  // --- role-playing data ----------------------------------------------------
  void SendCmdContainerSlotAction(uint8_t container, uint16_t slot, uint16_t count, uint32_t partFlag);
  void SendCmdLearnSkill(uint8_t figure, uint32_t skill);
  void SendCmdReturnCursorItem();
  void SendCmdSpellSlotSelect(uint8_t container, uint16_t slot);
  void SendCmdSetHeroFlagA(uint8_t hero, uint32_t flag);
  void SendCmdReturnCursorItemAlt();
  void SendCmdInventoryClose();
  void SendCmdSetCombatMode(uint8_t figure, uint8_t kind, uint32_t value);
  void SendCmdSortInventory();
  void SendCmdSetPartyFollow(uint32_t value);
  void SendCmdSetHeroAutoSpellMemory(uint8_t hero, uint32_t flag);
  void SendCmdSetAvatarBehaviour(uint8_t option);
  void SendCmdMoveEquipment(uint8_t figure, uint16_t slot, uint8_t sourceContainer, uint16_t sourceSlot);
  void SendCmdDragonToggle(uint8_t dragonFlag, uint32_t mount);
  // --- dialogue, loot and trade ---------------------------------------------
  void SendCmdTalkTo(uint32_t npc);
  void SendCmdLootClose(uint32_t container);
  void SendCmdLootTake(uint32_t container, uint16_t slot, uint32_t all);
  void SendCmdDialogEnd();
  void SendCmdDialogAnswer(const std::string& tag, uint32_t answer);
  void SendCmdMerchantSell(uint32_t merchant, uint8_t container, uint16_t slot, uint16_t count);
  void SendCmdMerchantBuy(uint32_t merchant, uint16_t stockIndex, uint16_t count, uint32_t standardStock);
  void SendCmdMerchantEndTrade(uint32_t merchant);
  // --- avatar and travel ------------------------------------------------------
  void SendCmdEnterThirdPerson();
  void SendCmdLeaveThirdPerson();
  void SendCmdChangeMap(uint32_t portal);
  void SendCmdWorldMapTravel(const std::string& mapName, const std::string& stoneName);
  void SendCmdTutorialAnswer(const std::string& key, uint32_t value);
  void SendCmdThirdPersonMove(uint32_t figure, float x, float y, float yaw);
  void SendCmdThirdPersonControl(uint32_t figure, uint32_t control);
  // --- session and debug ---------------------------------------------------------
  void SendCmdActivateCheat(uint8_t code, uint8_t flag, float x, float y, uint32_t amount, uint32_t spare);
  // The script console's changes to script state (4043): 2 sets a quest's
  // state (quest, state) for the sender's own player, 5 a state machine's
  // current state (machine, state). Nothing in co-operative and versus games.
  void SendCmdScriptCheat(uint8_t code, uint32_t value, const std::string& text1, const std::string& text2);
  void SendCmdDesyncDump(uint32_t globalPlayer, uint16_t mask);
  void SendCmdPlaceUnit(const CResUnitID& unit, float x, float y, const std::string& ownerTag,
                        const std::string& teamName, uint16_t level, uint32_t count);
  void SendCmdSkipCutscene();
  void SendCmdPlayerLeft(uint32_t player);
  void SendCmdPlayerQuit();
  void SendCmdSetDifficulty(uint8_t difficulty);

  // --- console entries ("CLogSender" in the script console) -------------------
  // The cheats send nothing in co-operative and versus games.
  void SendConsoleCmdAddMoney(uint32_t amount);
  void SendConsoleCmdGiveGood(uint32_t amount);
  void SendConsoleCmdGodMode(uint8_t flag);
  void SendConsoleCmdNoManaUsage(uint8_t flag);
  // Stores the number in the local path grid's revision field; nothing in
  // network games, where it would make this peer's paths differ.
  void SendConsoleCmdSetPathRevs(uint32_t number);
  void SendConsoleCmdAddXP(uint32_t /*number*/) {}
  void SendConsoleCmdArenaStart() {}
  void SendConsoleCmdArenaClearAllUnits() {}
  void SendConsoleCmdScriptSetVar(const std::string& /*a*/, const std::string& /*b*/) {}
  void SendConsoleCmdScriptSetPlatformVar(const std::string& /*a*/, const std::string& /*b*/) {}
  void SendConsoleCmdScriptSetQuestState(const std::string& /*a*/, const std::string& /*b*/) {}
  void SendConsoleCmdScriptReset() {}

  // Whether the session is networked (the path-revision entry needs it).
  void SetNetworked(bool networked) { m_networked = networked; }

 private:
  void Dispatch(uint32_t id, const CBaseMemoryStreamOutput& record);
  bool CheatsAllowed() const;
  // The bound player's entity id and global player; false while unbound.
  bool Player(uint32_t& id) const;
  bool GlobalPlayer(uint32_t& number) const;

  CGdEntity* m_player = nullptr;
  CLogTriggerBase* m_trigger;
  SendObserver m_sendObserver;
  CGdMain* m_main;
  bool m_networked = false;
};

template <class T>
void CLogCmdSender::Send(const T& record) {
  CBaseMemoryStreamOutput out(0);
  LogCmdWrite(out, record);
  Dispatch(T::kId, out);
}
