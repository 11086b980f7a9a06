// A figure's live values from its record: what it wears, the item sets it
// completes and the skills it knows.
#include <map>

#include "res/ResItemSet.h"
#include "res/ResSkill.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGGameData.h"

namespace {

// The sum is formed in 64 bits and cut back to 16, so a negative amount lowers the field: 50 with
// -20 gives 30, while 5 with -10 wraps to 65531.
void Add(uint16_t& field, int64_t amount) { field = static_cast<uint16_t>(field + amount); }

bool IsMeleeWeaponType(uint8_t weaponType) {
  return weaponType == 1 || weaponType == 2 || weaponType == 5 || weaponType == 6 || weaponType == 7;
}

// The unarmed attack of a figure whose items give none.
CGtAttack DefaultAttack(float minDamage, float maxDamage) {
  CGtAttack attack;
  attack.FightDuration = 1200;
  attack.WeaponType = 6;
  attack.WeaponFlags = 9;
  attack.RightHanded = 1;
  attack.Damage.push_back({1, minDamage, maxDamage});
  return attack;
}

}  // namespace

// The order of the steps matters. Items come first, because the sets need the finished count per
// set and write their proc into attacks already collected. The unarmed attack is added after the
// sets, so it gets no set proc.
void CRPGFigureBase::GetFigureValues(SRPGFigureValues& values) const {
  values.Health = m_health;
  values.AC = m_ac;
  values.Mana = m_mana;

  std::map<uint32_t, uint32_t> setCounts;  // set id -> items worn
  for (const auto& [slot, item] : m_equipment.GetAllSlots()) {
    if (slot == CRPGInventoryBase::kNoSlot) continue;
    Add(values.ACBonus, item.GetArmourClassBonus());
    Add(values.HealthBonus, item.GetHealthBonus());
    Add(values.ManaBonus, item.GetManaBonus());
    for (CGtAttack& attack : item.GetAttacks()) {
      // The mark decides which attack can receive a set's proc below.
      if (slot == CRPGEquipment::kSlotWeaponHand && IsMeleeWeaponType(attack.WeaponType)) attack.RightHanded = 1;
      values.Attacks.push_back(attack);
    }
    for (uint32_t ability : item.GetAbilities()) values.Abilities.push_back(ability);
    // Set id 0 means the item belongs to no set.
    if (const uint32_t set = item.GetSetID()) ++setCounts[set];
  }

  for (const auto& [setId, worn] : setCounts) {
    const CResItemSet* set = RPGFindItemSet(setId);
    if (!set) continue;
    // Each bonus has its own threshold and is granted once: with a RequiredCount of 3, two worn
    // items give nothing, and three or four give the same bonus.
    if (worn >= set->GetArmourClassBonus().RequiredCount) Add(values.ACBonus, set->GetArmourClassBonus().Bonus);
    if (worn >= set->GetHealthBonus().RequiredCount) Add(values.HealthBonus, set->GetHealthBonus().Bonus);
    if (worn >= set->GetManaBonus().RequiredCount) Add(values.ManaBonus, set->GetManaBonus().Bonus);
    for (const auto& [ability, needed] : set->GetAbilityBoni()) {
      if (worn >= needed) values.Abilities.push_back(ability);
    }
    const SResItemSetProcBonus& proc = set->GetProcBonus();
    if (worn >= proc.RequiredCount) {
      // Only the first attack marked right-handed takes the proc. Sets are visited by ascending
      // id, so a later completed set overwrites the proc of an earlier one on that attack.
      for (CGtAttack& attack : values.Attacks) {
        if (attack.RightHanded == 0) continue;
        attack.ProcSpell = proc.ProcSpell;
        attack.ProcChance = proc.ProcChance;
        attack.ProcSpellPowerFactor = proc.ProcSpellPowerFactor;
        break;
      }
    }
  }

  if (values.Attacks.empty()) {
    // The heroes of positions 5 and 6 keep a fixed unarmed damage.
    const uint32_t container = m_equipment.GetType();
    if (container == 17 || container == 18) {
      values.Attacks.push_back(DefaultAttack(2.0f, 12.0f));
    } else {
      // Damage grows with the figure's own level: level 3 hits for 3 to 30.
      values.Attacks.push_back(DefaultAttack(static_cast<float>(m_level), static_cast<float>(m_level) * 10.0f));
    }
  }

  // Skills raise the plain fields, not the bonus fields that items and sets use. An id without a
  // record is skipped.
  for (uint32_t skillId : m_skills.GetSkills()) {
    const CResSkill* skill = RPGFindSkill(skillId);
    if (!skill) continue;
    Add(values.AC, skill->GetArmourClassBonus());
    Add(values.Health, skill->GetHealthBonus());
    Add(values.Mana, skill->GetManaBonus());
    for (uint32_t ability : skill->GetAbilities()) values.Abilities.push_back(ability);
  }
}
