/*
 * Forwards each lookup to the one CResMain instance, which must exist before the first call
 * because it is dereferenced unchecked. Tables reached as maps are searched through Find; other
 * records are fetched only after the matching exists call has said yes. Returned pointers refer to
 * the database's own records, so callers neither own nor free them.
 */
#include "rpg/RPGGameData.h"

#include "res/ResMain.h"

namespace {

const CResMain& Db() { return *CResMain::Instance(); }

// Searches without inserting, and returns the address of the value inside the table, not of a
// copy.
template <class Table, class Key>
const typename Table::mapped_type* Find(const Table& table, Key key) {
  const auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

const CResSkill* RPGFindSkill(uint32_t id) { return Find(Db().GetSkillTable(), id); }

bool RPGIsTopSkill(const CResSkill& /*skill*/) { return false; }

uint32_t RPGSkillFindBySpell(uint32_t spellId) { return Db().SkillFindBySpell(spellId); }

const CResUnitHero* RPGFindHero(uint32_t id) { return Db().UnitExistsHero(id) ? &Db().UnitGetHero(id) : nullptr; }

const CResUnitAvatar* RPGFindAvatar(uint32_t id) {
  return Db().UnitExistsAvatar(id) ? &Db().UnitGetAvatar(id) : nullptr;
}

const SResQuest* RPGFindQuest(uint32_t id) { return Db().FindQuest(id); }

const CResPlayerTemplate* RPGFindPlayerTemplate(uint32_t id) {
  return Find(Db().GetPlayerTemplateTable(), id);
}

const CResItemSet* RPGFindItemSet(uint32_t id) { return Db().ItemSetExists(id) ? &Db().ItemSetGet(id) : nullptr; }

uint32_t RPGBuildingFaction(uint32_t buildingId) {
  // The table is keyed by 16 bits. Without this test the cast would turn 0x10005 into 5 and answer
  // for another building.
  if (buildingId > 0xFFFF) return 0;
  const CResBuildingRTS* building = Find(Db().GetBuildingRTSTable(), static_cast<uint16_t>(buildingId));
  return building ? building->GetFraction() : 0;
}

uint32_t RPGBuildingOfUpgrade(uint32_t upgradeId) {
  if (upgradeId > 0xFFFF) return 0;
  const CResBuildingUpgrade* upgrade = Find(Db().GetBuildingUpgradeTable(), static_cast<uint16_t>(upgradeId));
  return upgrade ? upgrade->GetBuildingID() : 0;
}

// Two lookups in a row: the upgrade names a unit, and the unit's record holds the faction. A miss
// at either step gives 0.
uint32_t RPGUnitUpgradeFaction(uint32_t upgradeId) {
  if (upgradeId > 0xFFFF) return 0;
  const CResUnitUpgrade* upgrade = Find(Db().GetUnitUpgradeTable(), static_cast<uint16_t>(upgradeId));
  if (!upgrade) return 0;
  const CResUnitRTS* unit = Find(Db().GetUnitRTSTable(), upgrade->GetUnitID());
  return unit ? unit->GetFraction() : 0;
}

// The range test must come first, or a level such as 65537 would be cast to 1 and reported as
// present.
bool RPGXPTableHasLevel(uint32_t level) { return level <= 0xFFFF && Db().XPTableExists(static_cast<uint16_t>(level)); }

// The level is cast and fetched unchecked, so ask RPGXPTableHasLevel first.
uint32_t RPGXPNeeded(uint32_t level) { return Db().XPTableGet(static_cast<uint16_t>(level)).GetExperience(); }

uint32_t RPGXPCap() { return Db().XPTableGetMaxLevel().GetExperience(); }

// The draw goes through the caller's generator, so it can advance that generator's state.
CResGenericItemID RPGDrawGenericItem(uint16_t level, uint32_t kind, CGtRandom& random) {
  return Db().ItemGenericGetRandom(0, level, kind, random);
}

std::vector<SRPGSkillPlanEntry> RPGGetSkillPlan(const CResUnitHero& hero) {
  std::vector<SRPGSkillPlanEntry> plan;
  for (const auto& [skill, values] : hero.GetAutoSkills()) plan.push_back({skill, values.first});
  return plan;
}

// Only the spell ids are kept; the values stored beside them are dropped.
std::set<uint32_t> RPGGetQuickSlotTier(const CResUnitHero& hero, uint32_t tier) {
  std::set<uint32_t> spells;
  const auto it = hero.GetAutoSpells().find(tier);
  if (it != hero.GetAutoSpells().end()) {
    for (const auto& entry : it->second) spells.insert(entry.first);
  }
  return spells;
}

std::vector<uint32_t> RPGGetRequiredSkills(const CResItemSlot& /*item*/) { return {}; }
