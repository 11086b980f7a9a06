/*
 * Maps each number a tooltip can show to one call of the shared attack functions. A getter makes
 * up to three choices: whose attack list to read, an equipment item's or a slot's; which attacks
 * count, melee, ranged or both; and whether all damage types are summed or just one. No state is
 * kept and no result is cached, so each call walks the list again. The duration texts are built on
 * the duration getters, so the text and the number cannot drift apart.
 */
#include "gui/GUIItemAttackGetters.h"

#include <vector>

#include "gui/GUIAttackStats.h"
#include "gui/GUITooltipText.h"
#include "res/GtAttack.h"
#include "res/ResAttackManager.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemSlot.h"

namespace {

// Which attacks a getter sums: melee, ranged or both.
struct SItemAttackPick {
  bool melee;
  bool ranged;
};
// The shared functions take melee and ranged as two neighbouring bools, which could be swapped
// without a compile error. These picks fix the order in one place: kItemRanged passes false, then
// true.
constexpr SItemAttackPick kItemBoth{true, true};
constexpr SItemAttackPick kItemMelee{true, false};
constexpr SItemAttackPick kItemRanged{false, true};

// Hands out a reference into the item's attack manager without copying, so it must not be kept
// beyond the item's life.
const GUIAttackList& ItemAttacks(const CResItemEquipment& item) { return item.GetAttackManager().GetAttacks(); }

}  // namespace

// The true asks for all damage types, and the 0 after it is then only a filler. It does not mean
// type 0: that is what GetItemDamageTypeMin(item, 0) asks for, by passing false.
float GetItemDamageMin(const CResItemEquipment& item) {
  return GetAttacksDamageMin(ItemAttacks(item), kItemBoth.melee, kItemBoth.ranged, true, 0);
}

// The slot's list is a temporary that lives until the call has returned, which is enough because
// the result is a plain number.
float GetItemSlotDamageMin(const CResItemSlot& slot) {
  return GetAttacksDamageMin(slot.GetAttacks(), kItemBoth.melee, kItemBoth.ranged, true, 0);
}

// False makes the last argument count, so only damage of the given type enters the sum.
float GetItemDamageTypeMin(const CResItemEquipment& item, uint32_t damageType) {
  return GetAttacksDamageMin(ItemAttacks(item), kItemBoth.melee, kItemBoth.ranged, false, damageType);
}

float GetItemSlotDamageTypeMin(const CResItemSlot& slot, uint32_t damageType) {
  return GetAttacksDamageMin(slot.GetAttacks(), kItemBoth.melee, kItemBoth.ranged, false, damageType);
}

// Uses the same pick and type arguments as GetItemDamageMin, so that both ends of a printed range
// cover the same attacks. Change the two together.
float GetItemDamageMax(const CResItemEquipment& item) {
  return GetAttacksDamageMax(ItemAttacks(item), kItemBoth.melee, kItemBoth.ranged, true, 0);
}

float GetItemSlotDamageMax(const CResItemSlot& slot) {
  return GetAttacksDamageMax(slot.GetAttacks(), kItemBoth.melee, kItemBoth.ranged, true, 0);
}

float GetItemDamageTypeMax(const CResItemEquipment& item, uint32_t damageType) {
  return GetAttacksDamageMax(ItemAttacks(item), kItemBoth.melee, kItemBoth.ranged, false, damageType);
}

float GetItemSlotDamageTypeMax(const CResItemSlot& slot, uint32_t damageType) {
  return GetAttacksDamageMax(slot.GetAttacks(), kItemBoth.melee, kItemBoth.ranged, false, damageType);
}

// For an item with a melee attack of minimum 3 and a ranged one of minimum 2, this gives 3,
// GetItemRangedDamageMin gives 2 and GetItemDamageMin gives their sum, 5.
float GetItemMeleeDamageMin(const CResItemEquipment& item) {
  return GetAttacksDamageMin(ItemAttacks(item), kItemMelee.melee, kItemMelee.ranged, true, 0);
}

float GetItemSlotMeleeDamageMin(const CResItemSlot& slot) {
  return GetAttacksDamageMin(slot.GetAttacks(), kItemMelee.melee, kItemMelee.ranged, true, 0);
}

float GetItemMeleeDamageTypeMin(const CResItemEquipment& item, uint32_t damageType) {
  return GetAttacksDamageMin(ItemAttacks(item), kItemMelee.melee, kItemMelee.ranged, false, damageType);
}

// Both filters apply together: an attack has to be melee, and only its damage of the given type is
// added.
float GetItemSlotMeleeDamageTypeMin(const CResItemSlot& slot, uint32_t damageType) {
  return GetAttacksDamageMin(slot.GetAttacks(), kItemMelee.melee, kItemMelee.ranged, false, damageType);
}

float GetItemMeleeDamageMax(const CResItemEquipment& item) {
  return GetAttacksDamageMax(ItemAttacks(item), kItemMelee.melee, kItemMelee.ranged, true, 0);
}

float GetItemSlotMeleeDamageMax(const CResItemSlot& slot) {
  return GetAttacksDamageMax(slot.GetAttacks(), kItemMelee.melee, kItemMelee.ranged, true, 0);
}

float GetItemMeleeDamageTypeMax(const CResItemEquipment& item, uint32_t damageType) {
  return GetAttacksDamageMax(ItemAttacks(item), kItemMelee.melee, kItemMelee.ranged, false, damageType);
}

float GetItemSlotMeleeDamageTypeMax(const CResItemSlot& slot, uint32_t damageType) {
  return GetAttacksDamageMax(slot.GetAttacks(), kItemMelee.melee, kItemMelee.ranged, false, damageType);
}

// An average, where the damage getters sum, so a second attack adds to the damage but need not
// lengthen this. A caller that divides damage by it must test for 0 first.
float GetItemMeleeDuration(const CResItemEquipment& item) {
  return GetAttacksDurationAverage(ItemAttacks(item), kItemMelee.melee, kItemMelee.ranged);
}

float GetItemSlotMeleeDuration(const CResItemSlot& slot) {
  return GetAttacksDurationAverage(slot.GetAttacks(), kItemMelee.melee, kItemMelee.ranged);
}

// Zero has no special case here, so a caller that wants no line for an item without melee attacks
// has to test the number itself.
std::u16string GetItemMeleeDurationText(const CResItemEquipment& item) {
  return FormatTooltipNumber(GetItemMeleeDuration(item));
}

std::u16string GetItemSlotMeleeDurationText(const CResItemSlot& slot) {
  return FormatTooltipNumber(GetItemSlotMeleeDuration(slot));
}

float GetItemRangedDamageMin(const CResItemEquipment& item) {
  return GetAttacksDamageMin(ItemAttacks(item), kItemRanged.melee, kItemRanged.ranged, true, 0);
}

float GetItemSlotRangedDamageMin(const CResItemSlot& slot) {
  return GetAttacksDamageMin(slot.GetAttacks(), kItemRanged.melee, kItemRanged.ranged, true, 0);
}

float GetItemRangedDamageTypeMin(const CResItemEquipment& item, uint32_t damageType) {
  return GetAttacksDamageMin(ItemAttacks(item), kItemRanged.melee, kItemRanged.ranged, false, damageType);
}

float GetItemSlotRangedDamageTypeMin(const CResItemSlot& slot, uint32_t damageType) {
  return GetAttacksDamageMin(slot.GetAttacks(), kItemRanged.melee, kItemRanged.ranged, false, damageType);
}

// Pairs with GetItemRangedDamageMin, and leaves out the melee attacks of an item that has both
// kinds.
float GetItemRangedDamageMax(const CResItemEquipment& item) {
  return GetAttacksDamageMax(ItemAttacks(item), kItemRanged.melee, kItemRanged.ranged, true, 0);
}

float GetItemSlotRangedDamageMax(const CResItemSlot& slot) {
  return GetAttacksDamageMax(slot.GetAttacks(), kItemRanged.melee, kItemRanged.ranged, true, 0);
}

float GetItemRangedDamageTypeMax(const CResItemEquipment& item, uint32_t damageType) {
  return GetAttacksDamageMax(ItemAttacks(item), kItemRanged.melee, kItemRanged.ranged, false, damageType);
}

float GetItemSlotRangedDamageTypeMax(const CResItemSlot& slot, uint32_t damageType) {
  return GetAttacksDamageMax(slot.GetAttacks(), kItemRanged.melee, kItemRanged.ranged, false, damageType);
}

// Kept apart from the melee duration, so that an item with both kinds of attack does not show one
// blended time.
float GetItemRangedDuration(const CResItemEquipment& item) {
  return GetAttacksDurationAverage(ItemAttacks(item), kItemRanged.melee, kItemRanged.ranged);
}

float GetItemSlotRangedDuration(const CResItemSlot& slot) {
  return GetAttacksDurationAverage(slot.GetAttacks(), kItemRanged.melee, kItemRanged.ranged);
}

std::u16string GetItemRangedDurationText(const CResItemEquipment& item) {
  return FormatTooltipNumber(GetItemRangedDuration(item));
}

// Reads the slot's attacks afresh through the number getter, so asking for both the number and the
// text fetches the list twice.
std::u16string GetItemSlotRangedDurationText(const CResItemSlot& slot) {
  return FormatTooltipNumber(GetItemSlotRangedDuration(slot));
}

// No melee or ranged pick is passed, as the shared function itself looks only at ranged attacks.
// Two of them with minimum ranges 2 and 3 give 5, not the smaller value.
float GetItemRangeMin(const CResItemEquipment& item) { return GetAttacksRangeMin(ItemAttacks(item)); }

float GetItemSlotRangeMin(const CResItemSlot& slot) { return GetAttacksRangeMin(slot.GetAttacks()); }

float GetItemRangeMax(const CResItemEquipment& item) { return GetAttacksRangeMax(ItemAttacks(item)); }

// Must follow the same rule as GetItemSlotRangeMin, since the two form one range.
float GetItemSlotRangeMax(const CResItemSlot& slot) { return GetAttacksRangeMax(slot.GetAttacks()); }
