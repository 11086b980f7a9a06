#pragma once
// Observer of a party's role-playing record: told synchronously of every
// change that dialogs, the HUD, the avatar's visual and the simulation's
// role-playing link follow. Every operation is empty by default. An observer
// unregisters (CRPGData::RemoveListener) before it is destroyed.

#include <cstdint>

class CRPGData;
class CResGenericItemID;
class CResUnitID;

struct SRPGKillCounter {
  uint16_t Target = 0;
  uint16_t Count = 0;
  friend bool operator==(const SRPGKillCounter&, const SRPGKillCounter&) = default;
};

class CRPGDataListener {
 public:
  virtual ~CRPGDataListener() = default;

  // Figure index: 0 the avatar, position + 1 a hero.
  virtual void OnHeroAutoSkillChanged(uint8_t /*figureIndex*/) {}
  virtual void OnAutoSpellMemoryChanged(uint8_t /*figureIndex*/) {}
  virtual void OnAvatarLevelUp(uint16_t /*level*/) {}
  virtual void OnAvatarEquipmentChanged(uint16_t /*equipmentSlot*/, CRPGData& /*data*/) {}
  virtual void OnEquipmentChanged(uint16_t /*heroPosition*/, uint16_t /*equipmentSlot*/, CRPGData& /*data*/) {}
  virtual void OnHeroAdded(CRPGData& /*data*/, uint16_t /*position*/) {}
  virtual void OnHeroLevelsRaised(uint16_t /*minimumLevel*/) {}
  virtual void OnHeroRemoved(CRPGData& /*data*/, uint16_t /*position*/) {}
  virtual void OnItemReceived(CRPGData& /*data*/, uint32_t /*type*/, uint32_t /*itemId*/, uint32_t /*count*/,
                              const CResGenericItemID& /*generic*/) {}
  virtual void OnCombatModeChanged(uint8_t /*figureIndex*/) {}
  virtual void OnPartyFollowChanged(uint32_t /*partyFollow*/) {}
  // Spells removed and added, 0 for none.
  virtual void OnSpellMemoryChanged(uint8_t /*figureIndex*/, uint32_t /*removed*/, uint32_t /*added*/) {}
  virtual void OnQuestChanged(uint32_t /*questId*/, uint32_t /*oldState*/, uint32_t /*newState*/) {}
  // The unit counted: a quest may count several units to equal values.
  virtual void OnKillCountChanged(uint32_t /*questId*/, const CResUnitID& /*unit*/,
                                  const SRPGKillCounter& /*counter*/) {}
  virtual void OnSkillsChanged(uint8_t /*figureIndex*/, uint32_t /*skillId*/) {}
  // Slot 0xFFFF: the slot is not named.
  virtual void OnSlotChanged(uint32_t /*container*/, uint16_t /*slot*/) {}
  virtual void OnExperienceChanged(uint32_t /*added*/) {}
  virtual void OnInventorySorted() {}
  virtual void OnMounted(CRPGData& /*data*/, uint32_t /*mountId*/) {}
  virtual void OnDismounted(CRPGData& /*data*/) {}
};
