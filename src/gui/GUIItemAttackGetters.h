#pragma once
// The numbers the item tooltips print of an item's attacks: damage sums
// (all damage types or one), the average fight duration and its text, and
// the ranged attacks' ranges. The equipment getters read the item's own
// attack list; the slot getters a copy of the slot's item's list (a generic
// item's combined from its base, prefix and suffix).

#include <cstdint>
#include <string>

class CResItemEquipment;
class CResItemSlot;

float GetItemDamageMin(const CResItemEquipment& item);
float GetItemSlotDamageMin(const CResItemSlot& slot);
float GetItemDamageTypeMin(const CResItemEquipment& item, uint32_t damageType);
float GetItemSlotDamageTypeMin(const CResItemSlot& slot, uint32_t damageType);
float GetItemDamageMax(const CResItemEquipment& item);
float GetItemSlotDamageMax(const CResItemSlot& slot);
float GetItemDamageTypeMax(const CResItemEquipment& item, uint32_t damageType);
float GetItemSlotDamageTypeMax(const CResItemSlot& slot, uint32_t damageType);
float GetItemMeleeDamageMin(const CResItemEquipment& item);
float GetItemSlotMeleeDamageMin(const CResItemSlot& slot);
float GetItemMeleeDamageTypeMin(const CResItemEquipment& item, uint32_t damageType);
float GetItemSlotMeleeDamageTypeMin(const CResItemSlot& slot, uint32_t damageType);
float GetItemMeleeDamageMax(const CResItemEquipment& item);
float GetItemSlotMeleeDamageMax(const CResItemSlot& slot);
float GetItemMeleeDamageTypeMax(const CResItemEquipment& item, uint32_t damageType);
float GetItemSlotMeleeDamageTypeMax(const CResItemSlot& slot, uint32_t damageType);
// Seconds; 0 without such an attack.
float GetItemMeleeDuration(const CResItemEquipment& item);
float GetItemSlotMeleeDuration(const CResItemSlot& slot);
std::u16string GetItemMeleeDurationText(const CResItemEquipment& item);
std::u16string GetItemSlotMeleeDurationText(const CResItemSlot& slot);
float GetItemRangedDamageMin(const CResItemEquipment& item);
float GetItemSlotRangedDamageMin(const CResItemSlot& slot);
float GetItemRangedDamageTypeMin(const CResItemEquipment& item, uint32_t damageType);
float GetItemSlotRangedDamageTypeMin(const CResItemSlot& slot, uint32_t damageType);
float GetItemRangedDamageMax(const CResItemEquipment& item);
float GetItemSlotRangedDamageMax(const CResItemSlot& slot);
float GetItemRangedDamageTypeMax(const CResItemEquipment& item, uint32_t damageType);
float GetItemSlotRangedDamageTypeMax(const CResItemSlot& slot, uint32_t damageType);
// Seconds; 0 without such an attack.
float GetItemRangedDuration(const CResItemEquipment& item);
float GetItemSlotRangedDuration(const CResItemSlot& slot);
std::u16string GetItemRangedDurationText(const CResItemEquipment& item);
std::u16string GetItemSlotRangedDurationText(const CResItemSlot& slot);
// Sums over the ranged attacks.
float GetItemRangeMin(const CResItemEquipment& item);
float GetItemSlotRangeMin(const CResItemSlot& slot);
float GetItemRangeMax(const CResItemEquipment& item);
float GetItemSlotRangeMax(const CResItemSlot& slot);
