/*
 * Turns orders from the interface into command records and passes them on for a later step,
 * changing no game data itself. A SendCmd method fills a record, Send writes it to a memory
 * stream, and Dispatch checks its size before handing it to the observer and the trigger. Sends
 * that act for the local player take its number from m_player and quietly stop while there is
 * none, so SetLocalPlayer has to come first. Records that name only a caster, building or figure
 * skip that lookup.
 */
#include "log/LogCmdSender.h"

#include "base/DbgLogger.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogMessages.h"
#include "log/LogTrigger.h"

// Neither pointer is owned and each may be null: without a trigger a record reaches only the
// observer, and without the main object CheatsAllowed answers no.
CLogCmdSender::CLogCmdSender(CLogTriggerBase* trigger, CGdMain* main) : m_trigger(trigger), m_main(main) {}

CLogCmdSender::~CLogCmdSender() {
  // A player that outlives the sender would otherwise still call back into an object that is gone.
  if (m_player) m_player->RemoveListener(this);
}

void CLogCmdSender::SetLocalPlayer(CGdEntity* player) {
  m_player = player;
  if (player) player->AddListener(this, "CLogCmdSender::SetLocalPlayer()");
}

// Clears m_player so that no later send reads the id of a dead entity; Player and GlobalPlayer
// then answer false until SetLocalPlayer binds another. A notice for a different entity changes
// nothing.
void CLogCmdSender::OnEntityDestroyed(CGdEntity* entity) {
  if (entity != m_player) return;
  m_player->RemoveListener(this);
  m_player = nullptr;
}

void CLogCmdSender::Dispatch(uint32_t id, const CBaseMemoryStreamOutput& record) {
  // A longer record would reach the other peers without its bytes.
  if (record.GetSize() > kLogMaxRecordSize) {
    // The refusal shows only in the log, since the sends return nothing and neither the observer
    // nor the trigger is called. A record of exactly kLogMaxRecordSize bytes still passes.
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "CLogCmdSender: command %u refused, record of %u bytes",
                                         id, record.GetSize());
    return;
  }
  // The observer comes first, so it has the record before SendCommand acts on it, and hears it
  // even without a trigger.
  if (m_sendObserver) m_sendObserver(id, record);
  if (m_trigger) m_trigger->SendCommand(id, record);
}

bool CLogCmdSender::Player(uint32_t& id) const {
  if (!m_player) return false;
  id = m_player->GetId();
  return true;
}

bool CLogCmdSender::GlobalPlayer(uint32_t& number) const {
  // The cast gives null for a null m_player too, so one test covers both an unbound sender and a
  // bound entity that is not a CGdPlayerBase. In the second case Player still succeeds.
  const auto* player = dynamic_cast<const CGdPlayerBase*>(m_player);
  if (!player) return false;
  number = player->GetGlobalPlayer();
  return true;
}

// Only the two named modes are shut out, so a mode added later allows cheats until it is listed
// here and in Check of LogCmdValidator.cpp, which makes the same test on the sender's mode.
bool CLogCmdSender::CheatsAllowed() const {
  if (!m_main) return false;
  const uint32_t mode = m_main->GetGameSettings().GetGameMode();
  return mode != kGdGameModeCoop && mode != kGdGameModeVersus;
}

// Orders that begin with the player's entity id or global player.
#define LOG_SEND_PLAYER(Type, ...)   \
  uint32_t p = 0;                    \
  if (!Player(p)) return;            \
  Send(Type{p, __VA_ARGS__})
// These macros declare a local variable and may return from the method around them, so each fits
// only once in a scope and not behind an if without braces. Their arguments follow the record's
// field order, which can differ from the order of the method's parameters.
#define LOG_SEND_PLAYER_ONLY(Type) \
  uint32_t p = 0;                  \
  if (!Player(p)) return;          \
  Send(Type{p})
// Puts in the global player, not the entity id the other two macros use. Both are plain uint32_t,
// so the compiler does not notice when a record gets the wrong one.
#define LOG_SEND_GLOBAL(Type, ...) \
  uint32_t g = 0;                  \
  if (!GlobalPlayer(g)) return;    \
  Send(Type{g, __VA_ARGS__})

void CLogCmdSender::SendCmdGroupCollectResource(uint16_t group, uint32_t deposit) {
  LOG_SEND_PLAYER(SLogCmdGroupCollectResource, group, deposit);
}
void CLogCmdSender::SendCmdGroupAddEntities(uint16_t group, const SLogIdList& ids) {
  if (ids.empty()) return;
  LOG_SEND_GLOBAL(SLogCmdGroupAddEntities, group, ids);
}
void CLogCmdSender::SendCmdGroupRemoveEntities(uint16_t group, const SLogIdList& ids) {
  if (ids.empty()) return;
  LOG_SEND_GLOBAL(SLogCmdGroupRemoveEntities, group, ids);
}
void CLogCmdSender::SendCmdGroupDelete(uint16_t group) { LOG_SEND_GLOBAL(SLogCmdGroupDelete, group); }
void CLogCmdSender::SendCmdGroupGoto(uint16_t group, const SLogPointList& wayPoints, uint8_t mode, uint32_t option,
                                     uint32_t extra) {
  LOG_SEND_PLAYER(SLogCmdGroupGoto, group, wayPoints, mode, option, extra);
}
void CLogCmdSender::SendCmdGroupBuildHouse(uint16_t group, uint16_t buildingType, const CGeoVector3& position,
                                           float rotation) {
  // The building type is the second parameter but the last field of the record.
  LOG_SEND_GLOBAL(SLogCmdGroupBuildHouse, group, position, rotation, buildingType);
}
void CLogCmdSender::SendCmdGroupStartWorkAtBuilding(uint16_t group, uint32_t building) {
  LOG_SEND_GLOBAL(SLogCmdGroupStartWorkAtBuilding, group, building);
}
// For the three categories tested below, the caller's position is replaced by the entity's current
// one; other targets keep theirs. The position travels in the record, so all peers get the same
// numbers even if the target has moved before the step runs.
void CLogCmdSender::SendCmdGroupAttack(uint16_t group, const CGdTarget& target, uint8_t attackFlag) {
  CGdTarget t = target;
  const uint32_t c = t.ref.category;
  if (c == kGdCategoryFigure || c == kGdCategoryObject || c == kGdCategoryObjectResource) {
    CGdIdAdministration* registry = GetGdIdAdministration();
    // Without a registry, or when the id yields no positioned entity, the order still goes out
    // with the caller's x and y.
    if (const auto* e = registry ? dynamic_cast<const CGdEntityPositioned*>(registry->GetEntity(t.ref.id)) : nullptr) {
      t.x = e->GetPosition().x;
      // The target's position is flat: its y takes the entity's z, and the entity's own y is
      // dropped. An entity at (12, 3, 40) gives x 12 and y 40.
      t.y = e->GetPosition().z;
    }
  }
  LOG_SEND_GLOBAL(SLogCmdGroupAttack, group, t, attackFlag);
}
void CLogCmdSender::SendCmdGroupFollow(uint16_t group, uint32_t figure) {
  LOG_SEND_PLAYER(SLogCmdGroupFollow, group, figure);
}
void CLogCmdSender::SendCmdGroupKill(uint16_t group) { LOG_SEND_PLAYER(SLogCmdGroupKill, group); }
void CLogCmdSender::SendCmdGroupStop(uint16_t group) { LOG_SEND_PLAYER(SLogCmdGroupStop, group); }
void CLogCmdSender::SendCmdGroupHoldPosition(uint16_t group) { LOG_SEND_PLAYER(SLogCmdGroupHoldPosition, group); }
void CLogCmdSender::SendCmdGroupLoot(uint16_t group, uint32_t container) {
  LOG_SEND_PLAYER(SLogCmdGroupLoot, group, container);
}
void CLogCmdSender::SendCmdGroupSwitchLever(uint16_t group, uint32_t lever) {
  LOG_SEND_PLAYER(SLogCmdGroupSwitchLever, group, lever);
}
void CLogCmdSender::SendCmdGroupWalkToPortal(uint16_t group, uint32_t portal) {
  LOG_SEND_PLAYER(SLogCmdGroupWalkToPortal, group, portal);
}
void CLogCmdSender::SendCmdGroupWalkToMerchant(uint16_t group, uint32_t merchant) {
  LOG_SEND_PLAYER(SLogCmdGroupWalkToMerchant, group, merchant);
}

void CLogCmdSender::SendCmdKillBuilding(uint32_t building) { LOG_SEND_PLAYER(SLogCmdKillBuilding, building); }
// The record holds no issuing player, so it goes out even while none is bound. The command acts
// for the caster's owner, and LogValidateCommand refuses it unless that owner is the sender's
// player.
void CLogCmdSender::SendCmdCastSpell(uint32_t caster, uint32_t spell, const CGdTarget& target, uint32_t checkFlag) {
  Send(SLogCmdCastSpell{caster, spell, target, checkFlag});
}
void CLogCmdSender::SendCmdResurrectHero(uint32_t building, uint16_t heroIndex) {
  LOG_SEND_PLAYER(SLogCmdResurrectHero, building, heroIndex);
}
// The entity is needed only for its id, which goes into the record ahead of the unit. The
// building's owner acts, so no bound player is needed.
void CLogCmdSender::SendCmdProduceUnit(const CResUnitID& unit, const CGdEntity& building, uint8_t queueValue) {
  Send(SLogCmdProduceUnit{building.GetId(), unit, queueValue});
}
void CLogCmdSender::SendCmdFigureStop(uint32_t figure) { LOG_SEND_PLAYER(SLogCmdFigureStop, figure); }
void CLogCmdSender::SendCmdCancelUnitProduction(const CGdEntity& building, uint8_t queueIndex) {
  LOG_SEND_PLAYER(SLogCmdCancelUnitProduction, building.GetId(), queueIndex);
}
void CLogCmdSender::SendCmdSetRallyPoint(uint32_t building, float x, float y, uint32_t all) {
  LOG_SEND_PLAYER(SLogCmdSetRallyPoint, building, x, y, all);
}
void CLogCmdSender::SendCmdBuildingUpgrade(uint32_t building, uint16_t upgrade) {
  Send(SLogCmdBuildingUpgrade{building, upgrade});
}
void CLogCmdSender::SendCmdCancelBuildingUpgrade(uint32_t building) { Send(SLogCmdCancelBuildingUpgrade{building}); }
void CLogCmdSender::SendCmdResurrectAvatar(uint32_t building) { LOG_SEND_PLAYER(SLogCmdResurrectAvatar, building); }
void CLogCmdSender::SendCmdCastResurrect(uint32_t caster, uint32_t figure) {
  Send(SLogCmdCastResurrect{caster, figure});
}
void CLogCmdSender::SendCmdSummonHeroes(uint32_t caster, uint32_t target) {
  Send(SLogCmdSummonHeroes{caster, target});
}
void CLogCmdSender::SendCmdUnitUpgrade(uint32_t building, uint32_t upgrade) {
  Send(SLogCmdUnitUpgrade{building, upgrade});
}
void CLogCmdSender::SendCmdCancelUnitUpgrade(uint32_t building) { Send(SLogCmdCancelUnitUpgrade{building}); }
void CLogCmdSender::SendCmdKillFigure(uint32_t figure) { LOG_SEND_PLAYER(SLogCmdKillFigure, figure); }

void CLogCmdSender::SendCmdContainerSlotAction(uint8_t container, uint16_t slot, uint16_t count, uint32_t partFlag) {
  LOG_SEND_PLAYER(SLogCmdContainerSlotAction, container, slot, count, partFlag);
}
void CLogCmdSender::SendCmdLearnSkill(uint8_t figure, uint32_t skill) {
  LOG_SEND_PLAYER(SLogCmdLearnSkill, figure, skill);
}
void CLogCmdSender::SendCmdReturnCursorItem() { LOG_SEND_PLAYER_ONLY(SLogCmdReturnCursorItem); }
void CLogCmdSender::SendCmdSpellSlotSelect(uint8_t container, uint16_t slot) {
  LOG_SEND_PLAYER(SLogCmdSpellSlotSelect, container, slot);
}
void CLogCmdSender::SendCmdSetHeroFlagA(uint8_t hero, uint32_t flag) { LOG_SEND_PLAYER(SLogCmdSetHeroFlagA, hero, flag); }
void CLogCmdSender::SendCmdReturnCursorItemAlt() { LOG_SEND_PLAYER_ONLY(SLogCmdReturnCursorItemAlt); }
void CLogCmdSender::SendCmdInventoryClose() { LOG_SEND_PLAYER_ONLY(SLogCmdInventoryClose); }
void CLogCmdSender::SendCmdSetCombatMode(uint8_t figure, uint8_t kind, uint32_t value) {
  LOG_SEND_PLAYER(SLogCmdSetCombatMode, figure, kind, value);
}
void CLogCmdSender::SendCmdSortInventory() { LOG_SEND_PLAYER_ONLY(SLogCmdSortInventory); }
void CLogCmdSender::SendCmdSetPartyFollow(uint32_t value) { LOG_SEND_PLAYER(SLogCmdSetPartyFollow, value); }
void CLogCmdSender::SendCmdSetHeroAutoSpellMemory(uint8_t hero, uint32_t flag) {
  LOG_SEND_PLAYER(SLogCmdSetHeroAutoSpellMemory, hero, flag);
}
void CLogCmdSender::SendCmdSetAvatarBehaviour(uint8_t option) { LOG_SEND_PLAYER(SLogCmdSetAvatarBehaviour, option); }
void CLogCmdSender::SendCmdMoveEquipment(uint8_t figure, uint16_t slot, uint8_t sourceContainer, uint16_t sourceSlot) {
  LOG_SEND_PLAYER(SLogCmdMoveEquipment, figure, slot, sourceContainer, sourceSlot);
}
void CLogCmdSender::SendCmdDragonToggle(uint8_t dragonFlag, uint32_t mount) {
  LOG_SEND_PLAYER(SLogCmdDragonToggle, dragonFlag, mount);
}

void CLogCmdSender::SendCmdTalkTo(uint32_t npc) { LOG_SEND_PLAYER(SLogCmdTalkTo, npc); }
void CLogCmdSender::SendCmdLootClose(uint32_t container) { LOG_SEND_PLAYER(SLogCmdLootClose, container); }
void CLogCmdSender::SendCmdLootTake(uint32_t container, uint16_t slot, uint32_t all) {
  LOG_SEND_PLAYER(SLogCmdLootTake, container, slot, all);
}
void CLogCmdSender::SendCmdDialogEnd() { LOG_SEND_PLAYER_ONLY(SLogCmdDialogEnd); }
void CLogCmdSender::SendCmdDialogAnswer(const std::string& tag, uint32_t answer) {
  LOG_SEND_PLAYER(SLogCmdDialogAnswer, tag, answer);
}
void CLogCmdSender::SendCmdMerchantSell(uint32_t merchant, uint8_t container, uint16_t slot, uint16_t count) {
  LOG_SEND_PLAYER(SLogCmdMerchantSell, merchant, container, slot, count);
}
void CLogCmdSender::SendCmdMerchantBuy(uint32_t merchant, uint16_t stockIndex, uint16_t count,
                                       uint32_t standardStock) {
  LOG_SEND_PLAYER(SLogCmdMerchantBuy, merchant, stockIndex, count, standardStock);
}
void CLogCmdSender::SendCmdMerchantEndTrade(uint32_t merchant) { LOG_SEND_PLAYER(SLogCmdMerchantEndTrade, merchant); }

// Entering and leaving share one command, with 1 to enter and 0 to leave.
void CLogCmdSender::SendCmdEnterThirdPerson() { LOG_SEND_PLAYER(SLogCmdSetThirdPersonView, 1u); }
void CLogCmdSender::SendCmdLeaveThirdPerson() { LOG_SEND_PLAYER(SLogCmdSetThirdPersonView, 0u); }
void CLogCmdSender::SendCmdChangeMap(uint32_t portal) { LOG_SEND_PLAYER(SLogCmdChangeMap, portal); }
void CLogCmdSender::SendCmdWorldMapTravel(const std::string& mapName, const std::string& stoneName) {
  LOG_SEND_PLAYER(SLogCmdWorldMapTravel, mapName, stoneName);
}
void CLogCmdSender::SendCmdTutorialAnswer(const std::string& key, uint32_t value) {
  LOG_SEND_PLAYER(SLogCmdTutorialAnswer, key, value);
}
void CLogCmdSender::SendCmdThirdPersonMove(uint32_t figure, float x, float y, float yaw) {
  Send(SLogCmdThirdPersonMove{figure, x, y, yaw});
}
void CLogCmdSender::SendCmdThirdPersonControl(uint32_t figure, uint32_t control) {
  Send(SLogCmdThirdPersonControl{figure, control});
}

// Does not ask the game mode itself: the console entries below ask CheatsAllowed before calling
// it, and LogValidateCommand refuses the record in co-operative and versus games.
void CLogCmdSender::SendCmdActivateCheat(uint8_t code, uint8_t flag, float x, float y, uint32_t amount,
                                         uint32_t spare) {
  LOG_SEND_PLAYER(SLogCmdActivateCheat, code, flag, x, y, amount, spare);
}
void CLogCmdSender::SendCmdScriptCheat(uint8_t code, uint32_t value, const std::string& text1,
                                       const std::string& text2) {
  if (!CheatsAllowed()) return;
  // The value goes in after four fixed fields' worth of code, flag and position: code 5 with value
  // 3 sends 5, 0, 0, 0, 3, 0 and then the two texts.
  LOG_SEND_PLAYER(SLogCmdScriptCheat, code, 0, 0.0f, 0.0f, value, 0, text1, text2);
}
// The global player comes from the caller and not from m_player, because the record may name
// another player. LogValidateCommand accepts it only from the host.
void CLogCmdSender::SendCmdDesyncDump(uint32_t globalPlayer, uint16_t mask) {
  Send(SLogCmdDesyncDump{globalPlayer, mask});
}
void CLogCmdSender::SendCmdPlaceUnit(const CResUnitID& unit, float x, float y, const std::string& ownerTag,
                                     const std::string& teamName, uint16_t level, uint32_t count) {
  Send(SLogCmdPlaceUnit{unit, x, y, ownerTag, teamName, level, count});
}
void CLogCmdSender::SendCmdSkipCutscene() { Send(SLogCmdSkipCutscene{}); }
void CLogCmdSender::SendCmdPlayerLeft(uint32_t player) { Send(SLogCmdPlayerLeft{player}); }
void CLogCmdSender::SendCmdPlayerQuit() { LOG_SEND_PLAYER_ONLY(SLogCmdPlayerQuit); }
void CLogCmdSender::SendCmdSetDifficulty(uint8_t difficulty) { Send(SLogCmdSetDifficulty{difficulty}); }

// An amount of 500 sends code 6, flag 0, position 0, 0, amount 500 and spare 0. The entries below
// differ in the code and in whether the amount or the flag carries the value.
void CLogCmdSender::SendConsoleCmdAddMoney(uint32_t amount) {
  if (CheatsAllowed()) SendCmdActivateCheat(6, 0, 0.0f, 0.0f, amount, 0);
}
void CLogCmdSender::SendConsoleCmdGiveGood(uint32_t amount) {
  if (CheatsAllowed()) SendCmdActivateCheat(1, 0, 0.0f, 0.0f, amount, 0);
}
void CLogCmdSender::SendConsoleCmdGodMode(uint8_t flag) {
  if (CheatsAllowed()) SendCmdActivateCheat(2, flag, 0.0f, 0.0f, 0, 0);
}
void CLogCmdSender::SendConsoleCmdNoManaUsage(uint8_t flag) {
  if (CheatsAllowed()) SendCmdActivateCheat(3, flag, 0.0f, 0.0f, 0, 0);
}
void CLogCmdSender::SendConsoleCmdSetPathRevs(uint32_t /*number*/) {
  // Nothing in the game reads the path grid's first field, whose meaning no
  // one gives, so the number is kept nowhere; in network games the entry
  // must never change anything, since it acts on this peer alone.
  if (m_networked) return;
}
