#pragma once
// Numbers the interface shows about a figure: health, mana and armour class
// split into base, buff, equipment, current and maximum, and the damage,
// attack time and range of its melee and ranged attacks. Computed afresh on
// every call from the live figure, a unit record or a party member's
// campaign data.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIAttackStats.h"

class CGdEntityPositioned;
class CGdPlayerBase;
class CResUnitRTS;

enum EGUIStatKind : uint32_t {
  kStatHealthBase = 0,
  kStatHealthBuff = 1,
  kStatHealthEquip = 2,
  kStatHealthCurrent = 3,
  kStatHealthMax = 4,
  kStatManaBase = 5,
  kStatManaBuff = 6,
  kStatManaEquip = 7,
  kStatManaCurrent = 8,
  kStatManaMax = 9,
  kStatManaReserved = 10,
  kStatACBase = 11,
  kStatACBuff = 12,
  kStatACEquip = 13,
  kStatACCurrent = 14,
  kStatACMax = 15,
  kStatMeleeDamageMin = 16,
  kStatMeleeDamageMax = 17,
  kStatMeleeAttackTime = 34,
  kStatRangedDamageMin = 35,
  kStatRangedDamageMax = 36,
  kStatRangedAttackTime = 53,
  kStatRangeMin = 54,
  kStatRangeMax = 55,
};

// The kind of one damage type's melee or ranged minimum or maximum; 0xFFFFFFFF
// (yielding 0) for a type outside 1-8.
uint32_t GetDamageStatKind(uint32_t damageType, bool ranged, bool maximum);

// A right-handed and a left-handed attack of the melee weapon types 1, 2, 5-7.
bool IsDualWielding(const GUIAttackList& attacks);
// Kinds 16-55 over the list; 0 for any other.
float GetAttackStat(uint32_t kind, const GUIAttackList& attacks);
// Every kind for a figure in the world; 0 for null.
float GetEntityStat(uint32_t kind, const CGdEntityPositioned* figure);
float GetUnitRecordStat(uint32_t kind, const CResUnitRTS& unit);

class CGUIStatsBase {
 public:
  virtual ~CGUIStatsBase() = default;
};

// A party member: slot 0 the avatar, 1-7 the hero at position slot - 1.
class CGUIFigureStats : public CGUIStatsBase {
 public:
  CGUIFigureStats(const CGdPlayerBase* player, uint32_t partySlot) : m_player(player), m_slot(partySlot) {}

  float GetStat(uint32_t kind) const;
  float GetHealthCurrent() const { return GetStat(kStatHealthCurrent); }
  float GetHealthMax() const { return GetStat(kStatHealthMax); }
  float GetManaCurrent() const { return GetStat(kStatManaCurrent); }
  float GetManaMax(uint32_t withReserved) const {
    return GetStat(kStatManaMax) + (withReserved ? GetStat(kStatManaReserved) : 0.0f);
  }
  float GetACMax() const { return GetStat(kStatACMax); }
  std::u16string GetMeleeAttackTimeText() const;
  std::u16string GetRangedAttackTimeText() const;

 private:
  const CGdPlayerBase* m_player;
  uint32_t m_slot;
};

// Figure getters in the named form the tooltips use.
float GetFigureHealth(const CGdEntityPositioned* figure);
float GetFigureHealthMax(const CGdEntityPositioned* figure);
float GetFigureMana(const CGdEntityPositioned* figure);
// With the flag the reserved mana is added (each rounded first).
float GetFigureManaMax(const CGdEntityPositioned* figure, uint32_t withReserved);
float GetFigureArmorClass(const CGdEntityPositioned* figure);
float GetFigureArmorClassMax(const CGdEntityPositioned* figure);
float GetFigureMeleeDamageTotal(const CGdEntityPositioned* figure);
float GetFigureRangedDamageTotal(const CGdEntityPositioned* figure);
// Of one damage type 1-8; 0 for any other.
float GetFigureMeleeDamageMin(const CGdEntityPositioned* figure, uint32_t damageType);
float GetFigureMeleeDamageMax(const CGdEntityPositioned* figure, uint32_t damageType);
float GetFigureRangedDamageMin(const CGdEntityPositioned* figure, uint32_t damageType);
float GetFigureRangedDamageMax(const CGdEntityPositioned* figure, uint32_t damageType);
std::u16string GetFigureMeleeDurationText(const CGdEntityPositioned* figure);
std::u16string GetFigureRangedDurationText(const CGdEntityPositioned* figure);
float GetFigureRangeMin(const CGdEntityPositioned* figure);
float GetFigureRangeMax(const CGdEntityPositioned* figure);

// Unit-record getters over the record's attack list.
float GetUnitMeleeDamageTotal(const CResUnitRTS& unit);
float GetUnitMeleeDamageMin(const CResUnitRTS& unit, uint32_t damageType);
float GetUnitMeleeDamageMax(const CResUnitRTS& unit, uint32_t damageType);
std::u16string GetUnitMeleeDurationText(const CResUnitRTS& unit);
float GetUnitRangedDamageTotal(const CResUnitRTS& unit);
float GetUnitRangedDamageMin(const CResUnitRTS& unit, uint32_t damageType);
float GetUnitRangedDamageMax(const CResUnitRTS& unit, uint32_t damageType);
std::u16string GetUnitRangedDurationText(const CResUnitRTS& unit);
float GetUnitRangeMin(const CResUnitRTS& unit);
float GetUnitRangeMax(const CResUnitRTS& unit);
