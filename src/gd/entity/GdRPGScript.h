#pragma once
// What the mission scripts' commands change and ask of a player's
// role-playing record: CP, experience, avatar spells, items given, taken and
// searched, heroes, building plans, unit upgrades, kill counts, quest states
// and the campaign-avatar flag. Coins go through IGdRPGInteraction. The
// role-playing subsystem implements it beside IGdRPGRecord; the core reaches
// it with GdRPGScript.

#include <cstdint>
#include <string>

class CGdPlayerBase;
class CResGenericItemID;
class CResUnitID;

class IGdRPGScript {
 public:
  static constexpr uint16_t kNoHero = 0xFFFF;

  virtual ~IGdRPGScript() = default;

  virtual uint32_t GetCP() const = 0;
  virtual uint32_t AddCP(uint32_t n) = 0;
  virtual void AddXP(uint32_t amount) = 0;
  // The spell book gains the spell; the record's listeners hear of it.
  virtual void AddAvatarSpell(uint32_t spellId) = 0;
  // Adds a slot of the item to the inventory and announces the receipt.
  virtual void GiveItem(uint32_t kind, uint32_t item, const CResGenericItemID& generic, uint16_t count) = 0;
  // Empties the inventory's stacks of the item in their order until the
  // count is taken; a stack larger than the rest loses only the rest.
  virtual void TakeItems(uint32_t kind, uint32_t item, uint32_t count) = 0;
  // The count of the item is found over the inventory, then the mouse, then
  // (flags) the avatar's equipment and that of heroes 0 to 4.
  virtual bool HasItems(uint32_t kind, uint32_t item, uint32_t count, bool alsoEquipment, bool alsoHeroes) const = 0;
  // An equipment item (kind 1) worn by the hero of the tag (any letter case),
  // or by the avatar when no hero has it.
  virtual bool HasItemEquipped(const std::string& heroTag, uint32_t item) const = 0;
  // The position of the hero whose tag matches in any letter case; kNoHero.
  virtual uint16_t GetHeroPositionByTag(const std::string& tag) const = 0;
  // The position of the hero whose name (a narrow script text) matches in
  // any letter case; kNoHero.
  virtual uint16_t FindHeroByName(const std::string& name) const = 0;
  virtual bool HasHeroWithTemplate(uint32_t heroUnitId) const = 0;
  // kNoHero: the first free position of the hero's group.
  virtual void AddHero(uint16_t position, uint32_t heroUnitId) = 0;
  virtual void RemoveHero(uint16_t position) = 0;
  virtual void AddBuildingPlan(uint16_t building, uint32_t upgrade) = 0;
  virtual void AddUnitUpgrade(uint32_t upgrade) = 0;
  virtual void IncrementKillCount(const CResUnitID& unit) = 0;
  // The quest's state, with the record's product bits.
  virtual void SetQuest(uint32_t questId, uint32_t state) = 0;
  virtual void SetSurianWithAvatar(uint32_t value) = 0;
};

// The script part of the player's record, or null.
IGdRPGScript* GdRPGScript(const CGdPlayerBase* player);
