#pragma once
// Item slot containers of the campaign: the party's inventory, the mouse slot
// (what the player drags: an item, or a spell taken from a spell slot, and
// where it came from) and the equipment a figure wears.

#include <cstdint>
#include <map>
#include <vector>

#include "res/ResItemSlot.h"

class CBaseChecksum32;
class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

// Container numbers.
enum ERPGContainer : uint32_t {
  kRPGContainerMouse = 1,
  kRPGContainerInventory = 2,
  kRPGContainerAvatarSpellBook = 3,  // 4 to 8: heroes at positions 0 to 4
  kRPGContainerAvatarEquipment = 11,  // 12 to 18: heroes at positions 0 to 6
  kRPGContainerAvatarSpellMemory = 19,  // 20 to 24: heroes at positions 0 to 4
};

// Empty: type 0 or count 0.
bool RPGIsEmptyItem(const CResItemSlot& item);
// Type, item id and generic id equal; counts are not compared.
bool RPGIsSameItem(const CResItemSlot& a, const CResItemSlot& b);

class CRPGInventoryBase {
 public:
  using Slots = std::map<uint16_t, CResItemSlot>;
  static constexpr uint16_t kNoSlot = 0xFFFF;
  // Counts added to an occupied slot stop here; a new slot takes any count.
  static constexpr uint16_t kStackLimit = 20;

  explicit CRPGInventoryBase(uint32_t type) : m_type(type) {}
  virtual ~CRPGInventoryBase() = default;
  CRPGInventoryBase(const CRPGInventoryBase&) = default;
  CRPGInventoryBase& operator=(const CRPGInventoryBase&) = default;

  // Stacks onto unfilled stacks of the same item, then into free slots;
  // answers the slots changed, in the order they were filled.
  virtual std::vector<uint16_t> AddItem(const CResItemSlot& item);
  // Base: types 0 to 3.
  virtual bool AcceptsItem(const CResItemSlot& item) const;
  virtual void RemoveSlot(uint16_t slot) { m_slots.erase(slot); }
  // Absent: 0; count above n: the new count; otherwise the slot is erased
  // and n - count answered (0 when exactly emptied).
  virtual uint16_t RemoveCount(uint16_t slot, uint16_t n);
  virtual void Dump(CBaseStreamTextOutput& out) const;
  // An unfilled stack of the same item, else the first free number; kNoSlot
  // when there is none.
  virtual uint16_t FindSlotForItem(const CResItemSlot& item) const;
  // Slots of the same item in ascending order until their counts cover the
  // count passed in; `count` comes back as what they do not cover.
  virtual std::vector<uint16_t> FindItemSlots(const CResItemSlot& item, uint16_t& count) const;
  virtual void WriteCrc(CBaseChecksum32& crc) const;
  // A copy; all fields 0 when absent.
  virtual CResItemSlot GetSlot(uint16_t slot) const;
  // Absent: 0 and `overflow` untouched; else adds up to the stack limit.
  virtual uint16_t AddCount(uint16_t slot, uint16_t n, uint16_t& overflow);
  // Version 1; present slot numbers keep their values. Throws
  // std::runtime_error on an unknown version.
  virtual void Load(CBaseStreamInput& in);
  virtual void Save(CBaseStreamOutput& out) const;
  // A copy of the item, whatever the slot held; type 0 erases the slot.
  virtual void SetSlot(uint16_t slot, const CResItemSlot& item);
  // Sorted by the item order and renumbered from 0; a single slot stays.
  virtual void Sort();
  // Adds the item's count onto the slot up to the stack limit (a new slot
  // takes all) and answers what did not fit. The slot's item is not compared.
  virtual uint16_t AddToSlot(uint16_t slot, const CResItemSlot& item);

  Slots GetSlots(uint16_t first, uint16_t count) const;
  const Slots& GetAllSlots() const { return m_slots; }
  uint32_t GetType() const { return m_type; }

 protected:
  void DumpSlots(CBaseStreamTextOutput& out) const;

 private:
  uint32_t m_type;
  Slots m_slots;
};

class CRPGInventoryMouse : public CRPGInventoryBase {
 public:
  static constexpr uint16_t kHeldSlot = 0;

  CRPGInventoryMouse() : CRPGInventoryBase(kRPGContainerMouse) {}

  bool AcceptsItem(const CResItemSlot& item) const override;
  // A result of 0 clears the whole mouse.
  uint16_t RemoveCount(uint16_t slot, uint16_t n) override;
  // Replacing something held ends its way back to the source.
  void SetSlot(uint16_t slot, const CResItemSlot& item) override;

  uint32_t GetSpell() const { return m_spellId; }
  // Replacing a held spell ends its way back to the source.
  void SetSpell(uint32_t spellId);
  uint32_t GetSourceContainer() const { return m_sourceContainer; }
  uint16_t GetSourceSlot() const { return m_sourceSlot; }
  void SetSource(uint32_t container, uint16_t slot) {
    m_sourceContainer = container;
    m_sourceSlot = slot;
  }
  uint32_t GetReturnToSource() const { return m_returnToSource; }
  void Clear();
  bool IsEmpty() const;
  bool HoldsSpell() const { return m_spellId != 0; }
  CResItemSlot GetHeldItem() const { return GetSlot(kHeldSlot); }

  // The held spell and source, stored after the container form.
  void LoadState(CBaseStreamInput& in);
  void SaveState(CBaseStreamOutput& out) const;

 private:
  uint32_t m_spellId = 0;
  uint32_t m_sourceContainer = 0;
  uint16_t m_sourceSlot = 0;
  uint32_t m_returnToSource = 1;
};

class CRPGEquipment : public CRPGInventoryBase {
 public:
  // Equipment slots.
  enum ESlot : uint16_t {
    kSlotHead = 1,
    kSlotNeck = 2,
    kSlotRing1 = 3,
    kSlotRing2 = 4,
    kSlotSecondHand = 5,
    kSlotWeaponHand = 6,
    kSlotArmour = 7,
    kSlotType11 = 8,
  };
  // Worn items that must come off for a new one, by slot.
  using Displaced = std::map<uint16_t, CResItemSlot>;

  explicit CRPGEquipment(uint32_t type) : CRPGInventoryBase(type) {}

  bool AcceptsItem(const CResItemSlot& item) const override;
  void Dump(CBaseStreamTextOutput& out) const override;
  uint16_t FindSlotForItem(const CResItemSlot& item) const override;
  void Load(CBaseStreamInput& in) override;
  void Save(CBaseStreamOutput& out) const override;

  // The slot the item goes to when equipped without a target; kNoSlot when none.
  uint16_t GetEquipSlotForItem(const CResItemSlot& item) const;
  // Whether the item may go into the slot; the worn items that must then come
  // off are entered into `displaced`.
  bool CanEquip(uint16_t slot, const CResItemSlot& item, Displaced& displaced) const;
  // The first slot (0 to 998) whose item's bound-id list holds the id; kNoSlot when none.
  uint16_t FindSlotWithBoundId(uint32_t id) const;
};
