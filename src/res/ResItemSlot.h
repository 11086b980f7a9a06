#pragma once
// One item of any sort with a count, as inventories, equipment, merchants,
// loot and quest rewards hold it. It answers every question about the item
// without the caller knowing its sort.

#include <cstdint>
#include <vector>

#include "res/GtAttack.h"
#include "res/ResGenericItemID.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CBaseChecksum32;

class CResItemSlot {
 public:
  enum EItemType : uint32_t { kEmpty = 0, kEquipment = 1, kGeneric = 2, kMisc = 3 };
  // Sort class of empty slots and unknown types: after everything.
  static constexpr uint32_t kSortClassLast = 0xFFFFFFFFu;

  CResItemSlot() = default;
  CResItemSlot(uint32_t itemType, uint32_t itemId, const CResGenericItemID& generic, uint16_t count)
      : ItemType(itemType), ItemID(itemId), GenericItem(generic), Count(count) {}
  explicit CResItemSlot(CBaseStreamInput& in) { Load(in); }

  void Clear() { *this = CResItemSlot(); }
  // Version 1 only; throws std::runtime_error on any other.
  void Load(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseChecksum32& crc) const;
  void Dump(CBaseStreamTextOutput& out) const;

  int32_t GetArmourClassBonus() const;
  int32_t GetHealthBonus() const;
  int32_t GetManaBonus() const;
  uint32_t GetSetID() const;
  uint16_t GetLevel() const;
  uint32_t GetValue() const;
  uint32_t GetTradePrice() const;
  // 64 bits: a value near the 32-bit top times a stack would wrap.
  uint64_t GetTotalValue() const { return uint64_t{GetValue()} * Count; }
  std::vector<uint32_t> GetAbilities() const;
  std::vector<uint32_t> GetKinds() const;
  std::vector<CGtAttack> GetAttacks() const;
  // The equipment record's id; 0 for other sorts and absent records.
  uint32_t GetEquipmentItemID() const;

  bool IsArmor() const;
  bool IsHeadItem() const;
  bool IsShield() const;
  bool IsOneHanded() const;
  bool IsDualWield() const;
  bool IsTwoHanded() const;
  bool IsRod() const;
  bool IsRod2() const { return IsRod(); }
  bool IsRanged() const;
  bool IsRanged2() const { return IsRanged(); }
  bool IsNeck() const;
  bool IsRing() const;
  bool IsType11() const;
  bool IsMeleeWeapon() const;
  bool TestItemFlag() const;

  uint32_t GetSortClass() const;
  // This slot comes first: lower sort class, then higher level, then higher value.
  bool SortBefore(const CResItemSlot& other) const;

  friend bool operator==(const CResItemSlot&, const CResItemSlot&) = default;

  uint32_t ItemType = kEmpty;
  uint32_t ItemID = 0;
  CResGenericItemID GenericItem;
  uint16_t Count = 0;
};

// No item: no type or no pieces. Inventories, aspects, visuals and the
// interface test emptiness this one way.
inline bool IsEmptyItemRef(const CResItemSlot& slot) { return slot.ItemType == 0 || slot.Count == 0; }
