/*
 * Stores, checksums and answers questions about one slot whose item may be equipment, generic or
 * miscellaneous. The slot holds a type, an id, a generic item block and a count; the details come
 * from records looked up through small helpers that give null for the wrong type. An equipment
 * record answers first, then the generic item, and otherwise the result is zero, empty or false.
 * The type tests share one helper, the sort class is built on them, and SortBefore compares sort
 * classes first.
 */
#include "res/ResItemSlot.h"

#include <initializer_list>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemMisc.h"
#include "res/ResRead.h"
#include "res/ResRecordLookup.h"

namespace {

constexpr uint8_t kSlotVersion = 1;

bool In(uint32_t value, std::initializer_list<uint32_t> set) {
  for (uint32_t v : set) {
    if (v == value) return true;
  }
  return false;
}

}  // namespace

void CResItemSlot::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kSlotVersion) {
    throw ResVersionError("CResItemSlot::Load: unhandled version! (Version: ", version,
                          (" / Current: " + std::to_string(kSlotVersion) + ")").c_str());
  }
  // The parts are read into locals and assigned together at the end, so a read that throws leaves
  // the slot unchanged.
  const uint32_t type = StreamRead<uint8_t>(in);
  const uint32_t id = StreamRead<uint32_t>(in);
  CResGenericItemID generic;
  generic.Load(in);
  const uint16_t count = StreamRead<uint16_t>(in);
  *this = CResItemSlot(type, id, generic, count);
}

// Must match Load in order and widths: version byte, type byte, four id bytes, generic block, two
// count bytes.
void CResItemSlot::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kSlotVersion);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(ItemType));
  StreamWrite<uint32_t>(out, ItemID);
  GenericItem.Save(out);
  StreamWrite<uint16_t>(out, Count);
}

// The type goes in as four bytes here but as one in Save, and no version is added, so this is not
// the checksum of the saved bytes.
void CResItemSlot::WriteCrc(CBaseChecksum32& crc) const {
  StreamWrite<uint32_t>(crc, ItemType);
  StreamWrite<uint32_t>(crc, ItemID);
  GenericItem.WriteCrc(crc);
  StreamWrite<uint16_t>(crc, Count);
}

void CResItemSlot::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CResItemSlot #\n");
  out.Write("Crc: ");
  IntToString(out, crc.GetValue()).Write("\n");
  out.Write("ItemType: " + std::to_string(ItemType) + "\n");
  out.Write("Item: " + std::to_string(ItemID) + "\n");
  GenericItem.Dump(out);
  out.Write("Count: " + std::to_string(Count) + "\n");
  out.Write("# \\CResItemSlot #\n");
}

namespace {

// Null both for another type and for an id without a record, so callers need a single test.
const CResItemEquipment* Equipment(const CResItemSlot& s) {
  return s.ItemType == CResItemSlot::kEquipment ? ResFindItemEquipment(s.ItemID) : nullptr;
}

const CResItemMisc* Misc(const CResItemSlot& s) {
  return s.ItemType == CResItemSlot::kMisc ? ResFindItemMisc(s.ItemID) : nullptr;
}

// The base of a complete generic item.
const CResItemGenericBase* GenericBase(const CResItemSlot& s) {
  // An incomplete generic item gets no base, so the type tests answer false for it.
  if (s.ItemType != CResItemSlot::kGeneric || !s.GenericItem.IsComplete()) return nullptr;
  return ResFindItemGenericBase(s.GenericItem.BaseID);
}

// The type tests: an equipment type of the first set or a generic base type of the second.
bool TestTypes(const CResItemSlot& s, std::initializer_list<uint32_t> equipment,
               std::initializer_list<uint32_t> generic) {
  // The slot's type decides which lookup can succeed. The two numberings differ: generic base type
  // 3 makes IsArmor true, equipment type 3 does not.
  if (const CResItemEquipment* e = Equipment(s)) return In(e->GetEquipmentType(), equipment);
  if (const CResItemGenericBase* b = GenericBase(s)) return In(b->GetBaseType(), generic);
  return false;
}

}  // namespace

// Equipment without a record falls through to the last line and gives 0, because its type is not
// kGeneric.
int32_t CResItemSlot::GetArmourClassBonus() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetArmourClassBonus();
  return ItemType == kGeneric ? GenericItem.GetArmourClass() : 0;
}

int32_t CResItemSlot::GetHealthBonus() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetHealthBonus();
  return ItemType == kGeneric ? GenericItem.GetHealth() : 0;
}

int32_t CResItemSlot::GetManaBonus() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetManaBonus();
  return ItemType == kGeneric ? GenericItem.GetMana() : 0;
}

// Generic items give 0: CResMain::LoadItemSets puts set ids on equipment records.
uint32_t CResItemSlot::GetSetID() const {
  const CResItemEquipment* e = Equipment(*this);
  return e ? e->GetSetID() : 0;
}

uint16_t CResItemSlot::GetLevel() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetLevel();
  return ItemType == kGeneric ? GenericItem.Level : 0;
}

uint32_t CResItemSlot::GetValue() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetValue();
  if (const CResItemMisc* m = Misc(*this)) return m->GetValue();
  return ItemType == kGeneric ? GenericItem.GetValue() : 0;
}

uint32_t CResItemSlot::GetTradePrice() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetTradePrice();
  if (const CResItemMisc* m = Misc(*this)) return m->GetTradePrice();
  return ItemType == kGeneric ? GenericItem.GetTradePrice() : 0;
}

std::vector<uint32_t> CResItemSlot::GetAbilities() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetAbilities();
  return ItemType == kGeneric ? GenericItem.GetAbilities() : std::vector<uint32_t>();
}

std::vector<uint32_t> CResItemSlot::GetKinds() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetKinds();
  return ItemType == kGeneric ? GenericItem.GetKinds() : std::vector<uint32_t>();
}

std::vector<CGtAttack> CResItemSlot::GetAttacks() const {
  if (const CResItemEquipment* e = Equipment(*this)) return e->GetAttackManager().GetAttacks();
  return ItemType == kGeneric ? GenericItem.GetAttacks() : std::vector<CGtAttack>();
}

uint32_t CResItemSlot::GetEquipmentItemID() const {
  const CResItemEquipment* e = Equipment(*this);
  return e ? e->GetID() : 0;
}

bool CResItemSlot::IsArmor() const { return TestTypes(*this, {4}, {3, 4}); }
bool CResItemSlot::IsHeadItem() const { return TestTypes(*this, {1}, {5, 6}); }
bool CResItemSlot::IsShield() const { return TestTypes(*this, {8}, {9}); }
bool CResItemSlot::IsOneHanded() const { return TestTypes(*this, {5}, {1}); }
bool CResItemSlot::IsDualWield() const { return TestTypes(*this, {9}, {11}); }
bool CResItemSlot::IsTwoHanded() const { return TestTypes(*this, {6, 10}, {10, 12, 13, 14, 15, 16}); }
// Rod types are a subset of the two-handed ones: equipment 10 and bases 12 to 16 are in both
// lists. Unlike IsTwoHanded, this also needs a count.
bool CResItemSlot::IsRod() const { return Count != 0 && TestTypes(*this, {10}, {12, 13, 14, 15, 16}); }
bool CResItemSlot::IsRanged() const { return TestTypes(*this, {7}, {2}); }
bool CResItemSlot::IsNeck() const { return TestTypes(*this, {2}, {8}); }
bool CResItemSlot::IsRing() const { return TestTypes(*this, {3}, {7}); }
bool CResItemSlot::IsType11() const { return TestTypes(*this, {11}, {}); }
bool CResItemSlot::IsMeleeWeapon() const { return Count != 0 && TestTypes(*this, {5, 6, 9}, {1, 10, 11}); }

bool CResItemSlot::TestItemFlag() const {
  if (Count == 0) return false;
  // The mask depends on the sort of item: flags of 1 pass for equipment but fail for a generic
  // base, which needs bit 1.
  if (const CResItemEquipment* e = Equipment(*this)) return (e->GetFlags() & 1) != 0;
  if (const CResItemGenericBase* b = GenericBase(*this)) return (b->GetFlags() & 2) != 0;
  return false;
}

uint32_t CResItemSlot::GetSortClass() const {
  if (ItemType == kEquipment || ItemType == kGeneric) {
    if (IsArmor()) return 1;
    if (IsHeadItem()) return 2;
    if (IsShield()) return 3;
    if (IsOneHanded()) return 4;
    if (IsDualWield()) return 5;
    // A rod also passes the two-handed test, so it is held back here to reach class 8. With Count
    // 0 IsRod is false and the same item gets class 6.
    if (IsTwoHanded() && !IsRod()) return 6;
    if (IsRanged()) return 7;
    if (IsRod()) return 8;
    if (IsNeck()) return 9;
    if (IsRing()) return 10;
    // Equipment type 11, unlisted types and items without a record end here.
    return 11;
  }
  if (ItemType == kMisc) {
    const CResItemMisc* m = Misc(*this);
    return m && m->GetFlag() != 0 ? 100 : 101;
  }
  return kSortClassLast;
}

// Slots equal in class, level and value give false both ways, as a std::sort comparator needs.
// Within a class, level 12 precedes level 8 even if the latter is worth more.
bool CResItemSlot::SortBefore(const CResItemSlot& other) const {
  const uint32_t mine = GetSortClass();
  const uint32_t theirs = other.GetSortClass();
  if (mine != theirs) return mine < theirs;
  const uint16_t myLevel = GetLevel();
  const uint16_t theirLevel = other.GetLevel();
  if (myLevel != theirLevel) return theirLevel < myLevel;
  return other.GetValue() < GetValue();
}
