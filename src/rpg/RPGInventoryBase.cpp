/*
 * Keeps items in an ordered map from slot number to stack, where a missing number is an empty
 * slot. The base container merges equal items up to kStackLimit, fills gaps, and saves and
 * checksums its slots in ascending order. The mouse container adds a held spell and the source of
 * what it holds, stored apart from its slots by SaveState. Equipment chooses slots by the kind of
 * item instead, and CanEquip reports what would have to come off without moving anything itself.
 */
#include "rpg/RPGInventoryBase.h"

#include <algorithm>
#include <string>
#include <utility>

#include "rpg/RPGStream.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResRecordLookup.h"

namespace {

constexpr uint8_t kContainerVersion = 1;
constexpr uint8_t kEquipmentVersion = 1;
constexpr uint8_t kMouseVersion = 1;
// u16 slot number, then the item slot: version, type, id, generic id (14), count.
constexpr uint32_t kStoredSlotBytes = 2 + 1 + 1 + 4 + 14 + 2;

bool In(uint32_t value, std::initializer_list<uint32_t> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

}  // namespace

bool RPGIsEmptyItem(const CResItemSlot& item) { return IsEmptyItemRef(item); }

// Count is left out, so two stacks of different size still count as the same item and can be
// merged.
bool RPGIsSameItem(const CResItemSlot& a, const CResItemSlot& b) {
  return a.ItemType == b.ItemType && a.ItemID == b.ItemID && a.GenericItem == b.GenericItem;
}

// --- CRPGInventoryBase ---------------------------------------------------------

std::vector<uint16_t> CRPGInventoryBase::AddItem(const CResItemSlot& item) {
  std::vector<uint16_t> changed;
  CResItemSlot rest = item;
  // Each pass either tops up a stack and carries the remainder on, or puts the whole rest in a
  // free slot. What finds no slot is dropped from the result: the caller gets the changed slots,
  // not the amount left over.
  while (rest.Count != 0) {
    const uint16_t slot = FindSlotForItem(rest);
    if (slot == kNoSlot) break;
    rest.Count = AddToSlot(slot, rest);
    changed.push_back(slot);
  }
  return changed;
}

// Type 0 passes as well, the type for which SetSlot clears a slot.
bool CRPGInventoryBase::AcceptsItem(const CResItemSlot& item) const { return item.ItemType <= 3; }

// The result has two meanings. From a stack of 10, removing 4 returns the 6 that remain; removing
// 10 erases the slot and returns 0; removing 15 erases it and returns 5, the part that could not
// be taken. A missing slot also returns 0.
uint16_t CRPGInventoryBase::RemoveCount(uint16_t slot, uint16_t n) {
  const auto it = m_slots.find(slot);
  if (it == m_slots.end()) return 0;
  const uint16_t count = it->second.Count;
  if (count > n) {
    it->second.Count = static_cast<uint16_t>(count - n);
    return it->second.Count;
  }
  m_slots.erase(it);
  return static_cast<uint16_t>(n - count);
}

// A stack of the same item with room left is preferred over a free slot, even one with a lower
// number.
uint16_t CRPGInventoryBase::FindSlotForItem(const CResItemSlot& item) const {
  if (m_slots.empty()) return 0;
  for (const auto& [number, value] : m_slots) {
    if (number != kNoSlot && RPGIsSameItem(value, item) && value.Count < kStackLimit) return number;
  }
  // Looks for the first gap in the ascending numbers. Starting at -1 lets slot 0 count as a gap:
  // with slots 2 and 3 in use the answer is 0, with 0, 1 and 3 it is 2.
  int32_t previous = -1;
  for (const auto& entry : m_slots) {
    if (entry.first - previous > 1) return static_cast<uint16_t>(previous + 1);
    previous = entry.first;
  }
  // After 0xFFFF the number would wrap to 0 and merge into that slot: full.
  return previous >= 0xFFFE ? kNoSlot : static_cast<uint16_t>(previous + 1);
}

// Collects slots in ascending order until they cover item.Count, and sets count to the part still
// uncovered. Asking for 30 with stacks of 20 and 15 returns both slots and a count of 0; asking
// for 40 returns both and a count of 5. Nothing is removed.
std::vector<uint16_t> CRPGInventoryBase::FindItemSlots(const CResItemSlot& item, uint16_t& count) const {
  std::vector<uint16_t> found;
  uint16_t rest = item.Count;
  for (const auto& [number, value] : m_slots) {
    if (rest == 0) break;
    if (!RPGIsSameItem(value, item)) continue;
    found.push_back(number);
    if (rest <= value.Count) {
      rest = 0;
      break;
    }
    rest = static_cast<uint16_t>(rest - value.Count);
  }
  count = rest;
  return found;
}

void CRPGInventoryBase::WriteCrc(CBaseChecksum32& crc) const {
  StreamWrite<uint8_t>(crc, static_cast<uint8_t>(m_type));
  for (const auto& [number, value] : m_slots) {
    StreamWrite<uint16_t>(crc, number);
    value.WriteCrc(crc);
  }
}

// A missing slot yields a default item, so callers can test the result without checking first that
// the slot exists.
CResItemSlot CRPGInventoryBase::GetSlot(uint16_t slot) const {
  const auto it = m_slots.find(slot);
  return it == m_slots.end() ? CResItemSlot() : it->second;
}

// Unlike AddToSlot, this never creates a slot: a missing one returns 0 and leaves overflow as the
// caller passed it. Otherwise the new count is returned and overflow holds what went beyond
// kStackLimit.
uint16_t CRPGInventoryBase::AddCount(uint16_t slot, uint16_t n, uint16_t& overflow) {
  const auto it = m_slots.find(slot);
  if (it == m_slots.end()) return 0;
  // Added in 32 bits, since two 16-bit counts could wrap and slip under the limit test.
  const uint32_t sum = uint32_t(it->second.Count) + n;
  if (sum > kStackLimit) {
    it->second.Count = kStackLimit;
    overflow = static_cast<uint16_t>(sum - kStackLimit);
    return kStackLimit;
  }
  it->second.Count = static_cast<uint16_t>(sum);
  overflow = 0;
  return it->second.Count;
}

void CRPGInventoryBase::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kContainerVersion) throw RPGVersionError("CRPGInventoryBase::Load", version);
  const uint8_t type = StreamRead<uint8_t>(in);
  const uint16_t count = RPGReadCount(in, kStoredSlotBytes);
  // Slots are read into a local map, so an exception halfway leaves the container as it was.
  Slots loaded;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t number = StreamRead<uint16_t>(in);
    // When a slot number occurs twice in the stream, emplace keeps the first entry.
    loaded.emplace(number, CResItemSlot(in));
  }
  m_type = type;
  m_slots.merge(loaded);
}

void CRPGInventoryBase::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kContainerVersion);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_slots.size()));
  for (const auto& [number, value] : m_slots) {
    StreamWrite<uint16_t>(out, number);
    value.Save(out);
  }
}

// An item of type 0 erases the entry rather than storing it, which keeps missing and empty slots
// the same thing.
void CRPGInventoryBase::SetSlot(uint16_t slot, const CResItemSlot& item) {
  if (item.ItemType != 0) {
    m_slots[slot] = item;
  } else {
    m_slots.erase(slot);
  }
}

void CRPGInventoryBase::Sort() {
  if (m_slots.size() < 2) return;
  std::vector<CResItemSlot> items;
  items.reserve(m_slots.size());
  for (const auto& entry : m_slots) items.push_back(entry.second);
  // Stable, so that equal items keep their order on every peer.
  std::stable_sort(items.begin(), items.end(),
                   [](const CResItemSlot& a, const CResItemSlot& b) { return a.SortBefore(b); });
  // Slots are renumbered from 0 without gaps, so items in 3, 7 and 9 end up in 0, 1 and 2. Slot
  // numbers remembered from before the sort no longer fit.
  m_slots.clear();
  for (size_t i = 0; i < items.size(); ++i) m_slots.emplace(static_cast<uint16_t>(i), items[i]);
}

// Returns the part that did not fit. The items are not compared here: only the count is added to
// an occupied slot, so the caller must pick one that holds the same item, as FindSlotForItem does.
uint16_t CRPGInventoryBase::AddToSlot(uint16_t slot, const CResItemSlot& item) {
  if (item.Count == 0) return 0;
  const auto it = m_slots.find(slot);
  if (it == m_slots.end()) {
    m_slots.emplace(slot, item);
    return 0;
  }
  const uint32_t sum = uint32_t(it->second.Count) + item.Count;
  if (sum > kStackLimit) {
    it->second.Count = kStackLimit;
    return static_cast<uint16_t>(sum - kStackLimit);
  }
  it->second.Count = static_cast<uint16_t>(sum);
  return 0;
}

CRPGInventoryBase::Slots CRPGInventoryBase::GetSlots(uint16_t first, uint16_t count) const {
  // Kept in 32 bits so that a range at the top does not wrap: first 65530 with count 10 ends at
  // 65540 and still covers 65530 to 65535.
  const uint32_t end = uint32_t(first) + count;
  Slots slots;
  for (auto it = m_slots.lower_bound(first); it != m_slots.end() && it->first < end; ++it) slots.insert(*it);
  return slots;
}

void CRPGInventoryBase::Dump(CBaseStreamTextOutput& out) const { DumpSlots(out); }

void CRPGInventoryBase::DumpSlots(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGInventoryBase #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  RPGDumpUInt(out, "Type: ", m_type);
  RPGDumpUInt(out, "Slots: ", static_cast<uint32_t>(m_slots.size()));
  for (const auto& [number, value] : m_slots) {
    RPGDumpUInt(out, "SlotID: ", number);
    RPGDumpUInt(out, "ItemType: ", value.ItemType);
    RPGDumpUInt(out, "Item: ", value.ItemID);
    value.GenericItem.Dump(out);
    RPGDumpUInt(out, "Count: ", value.Count);
  }
  out.Write("# \\CRPGInventoryBase #\n");
}

// --- CRPGInventoryMouse --------------------------------------------------------

bool CRPGInventoryMouse::AcceptsItem(const CResItemSlot& /*item*/) const { return true; }

uint16_t CRPGInventoryMouse::RemoveCount(uint16_t slot, uint16_t n) {
  const uint16_t result = CRPGInventoryBase::RemoveCount(slot, n);
  // A result of 0 means nothing remains in the slot, so the spell and the source are reset along
  // with it.
  if (result == 0) Clear();
  return result;
}

void CRPGInventoryMouse::SetSlot(uint16_t slot, const CResItemSlot& item) {
  // Tested before the new item is stored, while the slot still shows the old one. Replacing a held
  // item sets the flag to 0, and it stays so on further calls until Clear sets it to 1 again.
  if (!RPGIsEmptyItem(GetSlot(slot))) m_returnToSource = 0;
  CRPGInventoryBase::SetSlot(slot, item);
}

void CRPGInventoryMouse::SetSpell(uint32_t spellId) {
  // Same rule as for items: replacing a spell that is already held sets the flag to 0.
  if (m_spellId != 0) m_returnToSource = 0;
  m_spellId = spellId;
}

void CRPGInventoryMouse::Clear() {
  CRPGInventoryBase::RemoveSlot(kHeldSlot);
  m_spellId = 0;
  m_sourceContainer = 0;
  m_sourceSlot = 0;
  m_returnToSource = 1;
}

bool CRPGInventoryMouse::IsEmpty() const { return m_spellId == 0 && RPGIsEmptyItem(GetSlot(kHeldSlot)); }

void CRPGInventoryMouse::LoadState(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kMouseVersion) throw RPGVersionError("CRPGInventoryMouse::LoadState", version);
  const uint32_t spell = StreamRead<uint32_t>(in);
  const uint32_t container = StreamRead<uint32_t>(in);
  const uint16_t slot = StreamRead<uint16_t>(in);
  const uint32_t returnToSource = StreamRead<uint32_t>(in);
  // Members are assigned only after every field has been read, so a failed read changes none of
  // them.
  m_spellId = spell;
  m_sourceContainer = container;
  m_sourceSlot = slot;
  m_returnToSource = returnToSource;
}

void CRPGInventoryMouse::SaveState(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kMouseVersion);
  StreamWrite<uint32_t>(out, m_spellId);
  StreamWrite<uint32_t>(out, m_sourceContainer);
  StreamWrite<uint16_t>(out, m_sourceSlot);
  StreamWrite<uint32_t>(out, m_returnToSource);
}

// --- CRPGEquipment -------------------------------------------------------------

bool CRPGEquipment::AcceptsItem(const CResItemSlot& /*item*/) const { return false; }

// Equipment has no generally free slots; GetEquipSlotForItem chooses by the item's kind.
uint16_t CRPGEquipment::FindSlotForItem(const CResItemSlot& /*item*/) const { return kNoSlot; }

void CRPGEquipment::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGEquipment #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  DumpSlots(out);
  out.Write("# \\CRPGEquipment #\n");
}

void CRPGEquipment::Load(CBaseStreamInput& in) {
  CRPGInventoryBase::Load(in);
  // The equipment version follows the slots instead of leading them, matching Save.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kEquipmentVersion) throw RPGVersionError("CRPGEquipment::Load", version);
}

void CRPGEquipment::Save(CBaseStreamOutput& out) const {
  CRPGInventoryBase::Save(out);
  StreamWrite<uint8_t>(out, kEquipmentVersion);
}

// The tests run in order and the first match decides. An item that fits two slots takes the empty
// one, weapon hand before second hand and ring 2 before ring 1. With both filled it gets the first
// choice again, so the caller must deal with the item already there.
uint16_t CRPGEquipment::GetEquipSlotForItem(const CResItemSlot& item) const {
  if (item.IsOneHanded() || item.IsTwoHanded() || item.IsRod()) return kSlotWeaponHand;
  if (item.IsShield() || item.IsRanged()) return kSlotSecondHand;
  if (item.IsHeadItem()) return kSlotHead;
  if (item.IsArmor()) return kSlotArmour;
  if (item.IsType11()) return kSlotType11;
  if (item.IsNeck()) return kSlotNeck;
  if (item.IsDualWield()) {
    if (RPGIsEmptyItem(GetSlot(kSlotWeaponHand))) return kSlotWeaponHand;
    return RPGIsEmptyItem(GetSlot(kSlotSecondHand)) ? kSlotSecondHand : kSlotWeaponHand;
  }
  if (item.IsRing()) {
    if (RPGIsEmptyItem(GetSlot(kSlotRing2))) return kSlotRing2;
    return RPGIsEmptyItem(GetSlot(kSlotRing1)) ? kSlotRing1 : kSlotRing2;
  }
  return kNoSlot;
}

// Tells whether the item may go into the slot, and adds to displaced the items in the other hand
// that cannot stay beside it. Entries are added only on paths that return true. The item already
// in the target slot is not listed.
bool CRPGEquipment::CanEquip(uint16_t slot, const CResItemSlot& item, Displaced& displaced) const {
  // Putting nothing into a slot is allowed for any slot number.
  if (RPGIsEmptyItem(item)) return true;
  // The item's kind: an equipment record's type, or a generic base's kind
  // (the same kinds under other numbers).
  bool generic = false;
  uint32_t kind = 0;
  if (item.ItemType == CResItemSlot::kEquipment) {
    const CResItemEquipment* record = ResFindItemEquipment(item.ItemID);
    if (!record) return false;
    kind = record->GetEquipmentType();
  } else if (item.ItemType == CResItemSlot::kGeneric) {
    const CResItemGenericBase* base = ResFindItemGenericBase(item.GenericItem.BaseID);
    if (!base) return false;
    kind = base->GetBaseType();
    generic = true;
  } else {
    return false;
  }
  // Takes both lists because the two numberings differ: kind 9 is matched by the first list for
  // equipment records and by the second for generic bases.
  auto is = [&](std::initializer_list<uint32_t> equipmentTypes, std::initializer_list<uint32_t> baseKinds) {
    return generic ? In(kind, baseKinds) : In(kind, equipmentTypes);
  };
  auto displace = [&](uint16_t from) { displaced[from] = GetSlot(from); };
  switch (slot) {
    case kSlotHead: return is({1}, {5, 6});
    case kSlotNeck: return is({2}, {8});
    case kSlotRing1:
    case kSlotRing2: return is({3}, {7});
    case kSlotSecondHand:
      if (is({7, 8}, {2, 9})) {
        // Only a two-handed weapon has to give way here; any other weapon stays.
        if (GetSlot(kSlotWeaponHand).IsTwoHanded()) displace(kSlotWeaponHand);
        return true;
      }
      if (is({9}, {11})) {
        const CResItemSlot weapon = GetSlot(kSlotWeaponHand);
        // A dual-wield item in the second hand tolerates only another dual-wield item, or nothing,
        // in the weapon hand.
        if (!RPGIsEmptyItem(weapon) && !weapon.IsDualWield()) displace(kSlotWeaponHand);
        return true;
      }
      return false;
    case kSlotWeaponHand:
      if (is({5}, {1})) {
        if (GetSlot(kSlotSecondHand).IsDualWield()) displace(kSlotSecondHand);
        return true;
      }
      if (is({6, 10}, {10, 12, 13, 14, 15, 16})) {
        // These kinds need the second hand free, so whatever it holds is displaced.
        if (!RPGIsEmptyItem(GetSlot(kSlotSecondHand))) displace(kSlotSecondHand);
        return true;
      }
      return is({9}, {11});
    case kSlotArmour: return is({4}, {3, 4});
    // Generic bases are shut out explicitly, because their kind 11 is another kind, accepted in
    // the two hand slots above.
    case kSlotType11: return !generic && kind == 11;
    default: return false;
  }
}

uint16_t CRPGEquipment::FindSlotWithBoundId(uint32_t id) const {
  for (const auto& [number, value] : GetAllSlots()) {
    // Slots come in ascending order, so the search can stop at the first number above 998. If
    // several slots match, the lowest is returned.
    if (number > 998) break;
    const std::vector<uint32_t> bound = value.GetKinds();
    if (std::find(bound.begin(), bound.end(), id) != bound.end()) return number;
  }
  return kNoSlot;
}
