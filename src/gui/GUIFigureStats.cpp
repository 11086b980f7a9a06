/*
 * Turns a numeric stat kind into a value for display, read from a live entity, a party member's
 * campaign data or a unit record. Kinds up to kStatACMax are attributes, which each source answers
 * in its own way; later kinds are worked out from an attack list by GetAttackStat, which all three
 * sources share. CGUIFigureStats tries the live figure first and falls back to campaign data. The
 * free functions at the end fix a kind and forward it. A missing source gives 0 instead of an
 * error.
 */
#include "gui/GUIFigureStats.h"

#include <cmath>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUITooltipText.h"
#include "res/GtAttack.h"
#include "res/ResUnitRTS.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"

namespace {

// Lies above kStatRangeMax, so GetAttackStat answers 0 for it. An unknown damage type therefore
// reads as 0 damage without a check in the callers.
constexpr uint32_t kNoKind = 0xFFFFFFFFu;

// Rows of the per-type kinds: melee max, melee min, ranged max, ranged min.
struct STypeRow {
  uint32_t type;
  uint32_t kinds[4];
};
// Read in both directions: GetDamageStatKind goes from type to kind, GetAttackStat from kind back
// to type. The numbers must stay equal to the stat kinds, and each kind may appear once.
constexpr STypeRow kTypeRows[] = {
    {7, {18, 19, 37, 38}}, {8, {20, 21, 39, 40}}, {4, {22, 23, 41, 42}}, {5, {24, 25, 43, 44}},
    {2, {26, 27, 45, 46}}, {1, {28, 29, 47, 48}}, {3, {30, 31, 49, 50}}, {6, {32, 33, 51, 52}},
};

// Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
float Round(float v) { return std::floor(v + 0.5f); }

bool IsMeleeWeaponType(uint8_t t) { return t == 1 || t == 2 || (t >= 5 && t <= 7); }

// Attribute kinds 0-15 of an aspect: which aspect and which of its values.
float AttributeStat(uint32_t kind, const CGdEntityPositioned& figure) {
  // Kinds 0 to 4 are health, 5 to 10 mana and 11 to 15 armor class. Subtracting the group's first
  // kind gives a column with the same meaning in each group: kind 8 is mana column 3, the current
  // value.
  const uint16_t type = kind <= 4 ? kGdAspectTypeHealth : kind <= 10 ? kGdAspectTypeMana : kGdAspectTypeArmorClass;
  const auto* aspect = dynamic_cast<const CGdAspectAttributesBase*>(figure.GetAspect(type));
  if (!aspect) return 0.0f;
  const uint32_t column = kind <= 4 ? kind : kind <= 10 ? kind - 5 : kind - 11;
  // Mana has one kind more than the other groups; it has no column in the switch and must be
  // answered before it.
  if (kind == kStatManaReserved) {
    const auto* mana = dynamic_cast<const CGdAspectMana*>(aspect);
    return mana ? Round(mana->GetReservedPet()) : 0.0f;
  }
  switch (column) {
    case 0: return Round(aspect->GetBase());
    case 1: return Round(aspect->GetBuff());
    case 2: return Round(aspect->GetEquip());
    case 3: return Round(aspect->GetCurrent());
    default: return Round(aspect->GetMaximum());
  }
}

// Attribute kinds from campaign data alone: base, equipment and their sum.
float RecordStat(uint32_t kind, const SRPGFigureValues& v) {
  // Campaign data holds no current or buff values, so those kinds fall to the default 0. With
  // Health 100 and HealthBonus 20 the maximum is 120, while the current kind gives 0.
  switch (kind) {
    case kStatHealthBase: return v.Health;
    case kStatHealthEquip: return v.HealthBonus;
    case kStatHealthMax: return static_cast<float>(v.Health + v.HealthBonus);
    case kStatManaBase: return v.Mana;
    case kStatManaEquip: return v.ManaBonus;
    case kStatManaMax: return static_cast<float>(v.Mana + v.ManaBonus);
    case kStatACBase: return v.AC;
    case kStatACEquip: return v.ACBonus;
    case kStatACMax: return static_cast<float>(v.AC + v.ACBonus);
    default: return 0.0f;
  }
}

const GUIAttackList* FigureAttacks(const CGdEntityPositioned& entity) {
  // The const is cast away to reach the attack manager, and the list goes back as const so that
  // callers just read it. An entity that is not a CGdFigure gives null.
  auto* figure = dynamic_cast<CGdFigure*>(const_cast<CGdEntityPositioned*>(&entity));
  return figure ? &figure->GetAttackManager().GetAttacks() : nullptr;
}

}  // namespace

uint32_t GetDamageStatKind(uint32_t damageType, bool ranged, bool maximum) {
  for (const STypeRow& row : kTypeRows) {
    // Maximum comes before minimum in each pair. Type 7, ranged, minimum picks column 2 + 1 = 3,
    // which is kind 38.
    if (row.type == damageType) return row.kinds[(ranged ? 2 : 0) + (maximum ? 0 : 1)];
  }
  return kNoKind;
}

// Judged by the attacks, not by equipment: it takes at least one melee attack from each hand. Two
// right-handed ones give false, and ranged weapon types are skipped.
bool IsDualWielding(const GUIAttackList& attacks) {
  bool right = false;
  bool left = false;
  for (const CGtAttack& a : attacks) {
    if (!IsMeleeWeaponType(a.WeaponType)) continue;
    (a.RightHanded ? right : left) = true;
  }
  return right && left;
}

float GetAttackStat(uint32_t kind, const GUIAttackList& attacks) {
  // Also catches the attribute kinds and the no-kind value of GetDamageStatKind.
  if (kind < kStatMeleeDamageMin || kind > kStatRangeMax) return 0.0f;
  if (kind == kStatRangeMin) return GetAttacksRangeMin(attacks);
  if (kind == kStatRangeMax) return GetAttacksRangeMax(attacks);
  const bool dual = IsDualWielding(attacks);
  // Dual wielding shortens the shown time by a fifth: an average of 10 becomes 8.
  if (kind == kStatMeleeAttackTime) return GetAttacksDurationAverage(attacks, true, false) * (dual ? 0.8f : 1.0f);
  if (kind == kStatRangedAttackTime) return GetAttacksDurationAverage(attacks, false, true);
  // Relies on the order of the kinds: the ranged damage kinds must all follow the melee ones.
  // Attack times and ranges have already returned above.
  const bool ranged = kind >= kStatRangedDamageMin;
  bool maximum = false;
  bool allTypes = false;
  // No table row has type 9, so it matches no listed type; it stays in place for the all-types
  // totals.
  uint32_t type = 9;
  if (kind == kStatMeleeDamageMin || kind == kStatRangedDamageMin || kind == kStatMeleeDamageMax ||
      kind == kStatRangedDamageMax) {
    allTypes = true;
    maximum = kind == kStatMeleeDamageMax || kind == kStatRangedDamageMax;
  } else {
    // Finds type and bound from the kind. Kind 22 sits in the row of type 4 at column 0, an even
    // column, so it is a maximum.
    for (const STypeRow& row : kTypeRows) {
      for (uint32_t column = 0; column < 4; ++column) {
        if (row.kinds[column] == kind) {
          type = row.type;
          maximum = column % 2 == 0;
        }
      }
    }
  }
  const float sum = maximum ? GetAttacksDamageMax(attacks, !ranged, ranged, allTypes, type)
                            : GetAttacksDamageMin(attacks, !ranged, ranged, allTypes, type);
  // For a dual wielder the melee total and type 1 are halved, 40 becoming 20. Other types and all
  // ranged values keep the full sum.
  const bool halved = dual && !ranged && (allTypes || type == 1);
  return halved ? sum * 0.5f : sum;
}

float GetEntityStat(uint32_t kind, const CGdEntityPositioned* figure) {
  if (!figure) return 0.0f;
  // Attributes need just an aspect, so any positioned entity can answer them; the attack kinds
  // below need a CGdFigure.
  if (kind <= kStatACMax) return AttributeStat(kind, *figure);
  const GUIAttackList* attacks = FigureAttacks(*figure);
  return attacks ? GetAttackStat(kind, *attacks) : 0.0f;
}

// The tests climb through the kind order, and each relies on the ones before it. A record has one
// number per group, so current and maximum health are the same here.
float GetUnitRecordStat(uint32_t kind, const CResUnitRTS& unit) {
  if (kind <= kStatHealthMax) return unit.GetHealth();
  if (kind < kStatManaReserved) return unit.GetMana();
  if (kind == kStatManaReserved) return 0.0f;
  if (kind <= kStatACMax) return unit.GetAC();
  return GetAttackStat(kind, unit.GetAttackManager().GetAttacks());
}

float CGUIFigureStats::GetStat(uint32_t kind) const {
  // Slot 0 is the avatar and slot n the hero at position n - 1, so slot 3 asks for position 2.
  if (!m_player || m_slot > 7) return 0.0f;
  const CGdIdAdministration* ids = GetGdIdAdministration();
  const uint32_t figureId = m_slot == 0 ? m_player->GetAvatarFigure() : m_player->GetHeroFigure(uint16_t(m_slot - 1));
  // dynamic_cast passes null through, so a missing id administration, a figure id of 0 and an
  // entity of another type all lead to the campaign data below.
  const auto* figure = dynamic_cast<const CGdEntityPositioned*>(ids && figureId ? ids->GetEntity(figureId) : nullptr);
  if (figure) return GetEntityStat(kind, figure);
  // Not in the world: the member's campaign data.
  auto* rpg = dynamic_cast<CRPGData*>(m_player->GetRPGData());
  if (!rpg) return 0.0f;
  SRPGFigureValues values;
  if (m_slot == 0) {
    rpg->GetAvatar().GetFigureValues(values);
  } else {
    const uint16_t position = static_cast<uint16_t>(m_slot - 1);
    // An empty hero place must be caught before GetHero is called for it.
    if (!rpg->HasHero(position)) return 0.0f;
    rpg->GetHero(position).GetFigureValues(values);
  }
  // Same split as in GetEntityStat, but the attacks come from the campaign values, so damage and
  // attack times work without an entity.
  return kind <= kStatACMax ? RecordStat(kind, values) : GetAttackStat(kind, values.Attacks);
}

std::u16string CGUIFigureStats::GetMeleeAttackTimeText() const {
  return FormatTooltipNumber(GetStat(kStatMeleeAttackTime));
}

std::u16string CGUIFigureStats::GetRangedAttackTimeText() const {
  return FormatTooltipNumber(GetStat(kStatRangedAttackTime));
}

// Null is allowed in this whole group: GetEntityStat turns it into 0.
float GetFigureHealth(const CGdEntityPositioned* f) { return GetEntityStat(kStatHealthCurrent, f); }
float GetFigureHealthMax(const CGdEntityPositioned* f) { return GetEntityStat(kStatHealthMax, f); }
float GetFigureMana(const CGdEntityPositioned* f) { return GetEntityStat(kStatManaCurrent, f); }
// Any nonzero withReserved adds the reserved part: a maximum of 80 with 20 reserved gives 100.
// Both parts are rounded before they are added.
float GetFigureManaMax(const CGdEntityPositioned* f, uint32_t withReserved) {
  return GetEntityStat(kStatManaMax, f) + (withReserved ? GetEntityStat(kStatManaReserved, f) : 0.0f);
}
float GetFigureArmorClass(const CGdEntityPositioned* f) { return GetEntityStat(kStatACCurrent, f); }
float GetFigureArmorClassMax(const CGdEntityPositioned* f) { return GetEntityStat(kStatACMax, f); }
// The total is the maximum over all damage types, already halved for a dual wielder.
float GetFigureMeleeDamageTotal(const CGdEntityPositioned* f) { return GetEntityStat(kStatMeleeDamageMax, f); }
float GetFigureRangedDamageTotal(const CGdEntityPositioned* f) { return GetEntityStat(kStatRangedDamageMax, f); }
float GetFigureMeleeDamageMin(const CGdEntityPositioned* f, uint32_t t) {
  return GetEntityStat(GetDamageStatKind(t, false, false), f);
}
float GetFigureMeleeDamageMax(const CGdEntityPositioned* f, uint32_t t) {
  return GetEntityStat(GetDamageStatKind(t, false, true), f);
}
float GetFigureRangedDamageMin(const CGdEntityPositioned* f, uint32_t t) {
  return GetEntityStat(GetDamageStatKind(t, true, false), f);
}
float GetFigureRangedDamageMax(const CGdEntityPositioned* f, uint32_t t) {
  return GetEntityStat(GetDamageStatKind(t, true, true), f);
}
// The text includes the dual-wield factor, which the ranged one below never gets.
std::u16string GetFigureMeleeDurationText(const CGdEntityPositioned* f) {
  return FormatTooltipNumber(GetEntityStat(kStatMeleeAttackTime, f));
}
std::u16string GetFigureRangedDurationText(const CGdEntityPositioned* f) {
  return FormatTooltipNumber(GetEntityStat(kStatRangedAttackTime, f));
}
float GetFigureRangeMin(const CGdEntityPositioned* f) { return GetEntityStat(kStatRangeMin, f); }
float GetFigureRangeMax(const CGdEntityPositioned* f) { return GetEntityStat(kStatRangeMax, f); }

float GetUnitMeleeDamageTotal(const CResUnitRTS& u) { return GetUnitRecordStat(kStatMeleeDamageMax, u); }
float GetUnitMeleeDamageMin(const CResUnitRTS& u, uint32_t t) {
  return GetUnitRecordStat(GetDamageStatKind(t, false, false), u);
}
float GetUnitMeleeDamageMax(const CResUnitRTS& u, uint32_t t) {
  return GetUnitRecordStat(GetDamageStatKind(t, false, true), u);
}
std::u16string GetUnitMeleeDurationText(const CResUnitRTS& u) {
  return FormatTooltipNumber(GetUnitRecordStat(kStatMeleeAttackTime, u));
}
float GetUnitRangedDamageTotal(const CResUnitRTS& u) { return GetUnitRecordStat(kStatRangedDamageMax, u); }
float GetUnitRangedDamageMin(const CResUnitRTS& u, uint32_t t) {
  return GetUnitRecordStat(GetDamageStatKind(t, true, false), u);
}
// The type makes a round trip: type 5 becomes kind 43 here, and GetAttackStat turns 43 back into
// type 5, ranged, maximum.
float GetUnitRangedDamageMax(const CResUnitRTS& u, uint32_t t) {
  return GetUnitRecordStat(GetDamageStatKind(t, true, true), u);
}
std::u16string GetUnitRangedDurationText(const CResUnitRTS& u) {
  return FormatTooltipNumber(GetUnitRecordStat(kStatRangedAttackTime, u));
}
float GetUnitRangeMin(const CResUnitRTS& u) { return GetUnitRecordStat(kStatRangeMin, u); }
float GetUnitRangeMax(const CResUnitRTS& u) { return GetUnitRecordStat(kStatRangeMax, u); }
