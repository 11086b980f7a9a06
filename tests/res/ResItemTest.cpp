/*
 * Checks item records, item slots and the figures computed for generic items. Record tests read
 * builder bytes back field by field; slot and generic item tests first put records into a
 * CTestRecordTables, because a slot or item id holds only numbers and looks its records up when
 * asked. The tables must therefore be filled before the queries and stay alive during them. A
 * generic item combines a base, a prefix and a suffix with a level, and the expected numbers are
 * worked out from the values in the filler functions below, so a change to a filler changes many
 * results.
 */
#include <gtest/gtest.h>

#include "base/BaseChecksum32.h"
#include "res/ResItemGenericGroup.h"
#include "res/ResItemSet.h"
#include "res/ResItemSlot.h"
#include "ResTestUtil.h"
#include "support/TestTextOutput.h"

using namespace resbuild;

namespace {

// The content bit is not in the record's bytes but is handed in by whoever reads them, so these
// classes need a lambda instead of the plain ReadAll.
template <class R>
R ReadWithContentBit(const std::string& bytes, uint8_t bit) {
  return ReadAll<R>(bytes, [bit](CBaseStreamInput& in) { return R(in, bit); });
}

// The proc spell 1 differs from the suffix's 77, so a test can tell whether the suffix replaced
// it. Weapon type 1 is a melee type.
Attack BaseAttack(uint32_t duration) {
  Attack a;
  a.fightDuration = duration;
  a.weaponType = 1;
  a.procSpell = 1;
  a.damage = {{1, 4.0f, 8.0f}, {2, 1.0f, 2.0f}};
  return a;
}

// The defaults give a level 1 item without value, enough for the tests that look only at the type.
ItemEquipment Equipment(uint32_t id, uint8_t type, uint16_t level = 1, uint32_t value = 0) {
  ItemEquipment e;
  e.id = id;
  e.equipmentType = type;
  e.level = level;
  e.value = value;
  return e;
}

// The scaling tests build on these numbers: record level 10, 50 percent at level 30, and per level
// 10 health, 5 mana and 2 armour class. The two attacks differ in duration, 2000 and 1000, to show
// which of them a prefix or suffix changes.
ItemGenericBase GenericBase(uint32_t id, uint8_t type) {
  ItemGenericBase b;
  b.id = id;
  b.groupId = 2;
  b.baseType = type;
  b.healthPerLevel = 10.0f;
  b.manaPerLevel = 5.0f;
  b.acPerLevel = 2.0f;
  b.recordLevel = 10;
  b.percentAt30 = 50;
  b.valueFactor = 3;
  b.priceFactor = 2;
  b.kinds = {5};
  b.attacks.attacks = {BaseAttack(2000), BaseAttack(1000)};
  return b;
}

// Raises armour class by half and health by a fifth. Speed, damage and mana are left out, so a
// test that needs them sets them itself. Group 2 is the group of GenericBase.
ItemGenericPrefix Prefix(uint32_t id) {
  ItemGenericPrefix p;
  p.id = id;
  p.acPercent = 50.0f;
  p.healthPercent = 20.0f;
  p.rating = 80.0f;
  p.groups = {2, 9};
  return p;
}

// The rating of 150 lies above 100 on purpose, since the value formula counts no more than 100.
// The extra damage has equal ends, so its scaled minimum and maximum are the same.
ItemGenericSuffix Suffix(uint32_t id) {
  ItemGenericSuffix s;
  s.id = id;
  s.rating = 150.0f;
  s.procSpell = 77;
  s.procChance = 12;
  s.procSpellPowerFactor = 0.5f;
  s.rodSpell = 88;
  s.rodSpellPower = 0.25f;
  s.extraDamage = {{5, 3.0f, 3.0f}};
  s.abilities = {61};
  return s;
}

// The plain item id is 0 because a generic slot is described by its four-part id.
CResItemSlot GenericSlot(uint32_t base, uint32_t prefix, uint32_t suffix, uint16_t level, uint16_t count = 1) {
  return CResItemSlot(CResItemSlot::kGeneric, 0, CResGenericItemID(base, prefix, suffix, level), count);
}

// The counterpart of GenericSlot: the plain id names the record and the generic id stays empty.
CResItemSlot EquipmentSlot(uint32_t id, uint16_t count = 1) {
  return CResItemSlot(CResItemSlot::kEquipment, id, CResGenericItemID(), count);
}

}  // namespace

// Covers each record class with its fields set away from their defaults. Where a class has two
// readable versions, the loop also checks what the older one leaves at zero.
TEST(CResItemRecords, EveryVersionReadsWhatTheBuilderWrote) {
  for (uint8_t version : {2, 3}) {
    ItemEquipment e = Equipment(501, 7, 12, 300);
    e.version = version;
    e.acBonus = 1;
    e.healthBonus = 2;
    e.manaBonus = 3;
    // Fields without a known meaning are still carried through and checked, so that the fields
    // after them stay in place.
    e.unnamedFloat = 0.5f;
    e.unnamedWord = 99;
    e.tradePrice = 40;
    e.flags = 1;
    e.names = {"icon", "n1", "n2", "n3"};
    e.abilities = {7};
    e.attacks.attacks = {BaseAttack(1500)};
    e.models = {{0, 1, 0, "bow", ""}};
    e.kinds = {3, 4};
    const std::string bytes = Bytes(e);
    const CResItemEquipment r = ReadAll<CResItemEquipment>(bytes);
    EXPECT_EQ(r.GetVersion(), version);
    EXPECT_EQ(r.GetID(), 501u);
    EXPECT_EQ(r.GetEquipmentType(), 7u);
    EXPECT_EQ(r.GetArmourClassBonus(), 1);
    EXPECT_EQ(r.GetHealthBonus(), 2);
    EXPECT_EQ(r.GetManaBonus(), 3);
    EXPECT_EQ(r.GetUnnamedFloat(), 0.5f);
    EXPECT_EQ(r.GetLevel(), 12);
    EXPECT_EQ(r.GetUnnamedWord(), 99u);
    EXPECT_EQ(r.GetValue(), 300u);
    EXPECT_EQ(r.GetTradePrice(), 40u);
    // Version 2 does not store the flags, so the 1 set above reads as 0.
    EXPECT_EQ(r.GetFlags(), version == 3 ? 1 : 0);
    EXPECT_EQ(r.GetIconName(), "icon");
    EXPECT_EQ(r.GetNameText(3), "n3");
    EXPECT_EQ(r.GetAbilities(), (std::vector<uint32_t>{7}));
    EXPECT_EQ(r.GetAttackManager().GetAttacks().size(), 1u);
    EXPECT_EQ(r.GetModels().GetMainName(), "bow");
    EXPECT_EQ(r.GetKinds(), (std::vector<uint32_t>{3, 4}));
    // The set id is not among the fields filled above, and a freshly read item belongs to no set.
    EXPECT_EQ(r.GetSetID(), 0u);
    ExpectEveryPrefixFails<CResItemEquipment>(bytes);
  }

  for (uint8_t version : {6, 7}) {
    ItemGenericBase b = GenericBase(3, 12);
    b.version = version;
    b.unnamedWord = 5;
    b.minimumLevel = 4;
    b.drawWeight = 60;
    b.flags = 3;
    b.names = {"rod", "a", "b", "c"};
    b.models = {{0, 1, 0, "rod_model", ""}};
    const std::string bytes = Bytes(b);
    // The bit 4 differs from the flags, 3, so the two cannot be confused in the checks.
    const CResItemGenericBase r = ReadWithContentBit<CResItemGenericBase>(bytes, 4);
    EXPECT_EQ(r.GetID(), 3u);
    EXPECT_EQ(r.GetGroupID(), 2u);
    EXPECT_EQ(r.GetBaseType(), 12u);
    EXPECT_EQ(r.GetHealthPerLevel(), 10.0f);
    EXPECT_EQ(r.GetManaPerLevel(), 5.0f);
    EXPECT_EQ(r.GetArmourClassPerLevel(), 2.0f);
    EXPECT_EQ(r.GetRecordLevel(), 10);
    EXPECT_EQ(r.GetUnnamedWord(), 5u);
    EXPECT_EQ(r.GetValueFactor(), 3u);
    EXPECT_EQ(r.GetPriceFactor(), 2u);
    EXPECT_EQ(r.GetPercentAtLevel30(), 50);
    EXPECT_EQ(r.GetMinimumLevel(), 4);
    EXPECT_EQ(r.GetDrawWeight(), 60);
    EXPECT_EQ(r.GetFlags(), version == 7 ? 3 : 0);  // version 6 can always be drawn
    EXPECT_EQ(r.GetContentBit(), 4);
    EXPECT_EQ(r.GetIconName(), "rod");
    EXPECT_EQ(r.GetAttackManager().GetAttacks().size(), 2u);
    EXPECT_EQ(r.GetModels().GetMainName(), "rod_model");
    EXPECT_EQ(r.GetKinds(), (std::vector<uint32_t>{5}));
    // This reader needs the content bit as well, so the check for shortened records gets its own
    // lambda; the value of the bit plays no part.
    ExpectEveryPrefixFails<CResItemGenericBase>(bytes, [](CBaseStreamInput& in) { return CResItemGenericBase(in, 1); });
  }

  ItemGenericPrefix p = Prefix(8);
  p.manaPercent = 3.0f;
  p.damagePercent = 4.0f;
  p.speedPercent = 5.0f;
  p.drawWeight = 7;
  p.flags = 1;
  p.name = "sharp";
  const CResItemGenericPrefix prefix = ReadWithContentBit<CResItemGenericPrefix>(Bytes(p), 2);
  EXPECT_EQ(prefix.GetID(), 8u);
  EXPECT_EQ(prefix.GetArmourClassPercent(), 50.0f);
  EXPECT_EQ(prefix.GetHealthPercent(), 20.0f);
  EXPECT_EQ(prefix.GetManaPercent(), 3.0f);
  EXPECT_EQ(prefix.GetDamagePercent(), 4.0f);
  EXPECT_EQ(prefix.GetSpeedPercent(), 5.0f);
  EXPECT_EQ(prefix.GetRating(), 80.0f);
  EXPECT_EQ(prefix.GetDrawWeight(), 7);
  EXPECT_EQ(prefix.GetFlags(), 1);
  EXPECT_EQ(prefix.GetContentBit(), 2);
  EXPECT_EQ(prefix.GetNameText(), "sharp");
  // The prefix lists groups 2 and 9, and a group outside the list does not fit.
  EXPECT_TRUE(prefix.FitsGroup(9));
  EXPECT_FALSE(prefix.FitsGroup(3));
  // The texts are not in the record; a pair of indices without a text gives an empty one instead
  // of failing.
  EXPECT_EQ(prefix.GetText(1, 2).Text, u"");
  CResItemGenericPrefix named = prefix;
  named.SetText(1, 2, {u"Sharp", 3});
  EXPECT_EQ(named.GetText(1, 2).Text, u"Sharp");
  EXPECT_EQ(named.GetText(1, 2).Value, 3);
  // Setting (1, 2) must not show up under the swapped pair (2, 1).
  EXPECT_EQ(named.GetText(2, 1).Value, 0);

  ItemGenericSuffix s = Suffix(9);
  s.drawWeight = 4;
  s.flags = 1;
  s.name = "of fire";
  // The filler leaves the groups empty, so they are set here for the FitsGroup check.
  s.groups = {2};
  const std::string suffixBytes = Bytes(s);
  const CResItemGenericSuffix suffix = ReadWithContentBit<CResItemGenericSuffix>(suffixBytes, 8);
  EXPECT_EQ(suffix.GetID(), 9u);
  EXPECT_EQ(suffix.GetRating(), 150.0f);
  EXPECT_EQ(suffix.GetProcSpell(), 77u);
  EXPECT_EQ(suffix.GetProcChance(), 12);
  EXPECT_EQ(suffix.GetProcSpellPowerFactor(), 0.5f);
  EXPECT_EQ(suffix.GetRodSpell(), 88u);
  EXPECT_EQ(suffix.GetRodSpellPower(), 0.25f);
  EXPECT_EQ(suffix.GetDrawWeight(), 4);
  EXPECT_EQ(suffix.GetFlags(), 1);
  EXPECT_EQ(suffix.GetContentBit(), 8);
  EXPECT_EQ(suffix.GetNameText(), "of fire");
  EXPECT_TRUE(suffix.FitsGroup(2));
  ASSERT_EQ(suffix.GetExtraDamage().size(), 1u);
  EXPECT_EQ(suffix.GetExtraDamage()[0].DamageType, 5u);
  EXPECT_EQ(suffix.GetAbilities(), (std::vector<uint32_t>{61}));
  ExpectEveryPrefixFails<CResItemGenericSuffix>(suffixBytes,
                                                [](CBaseStreamInput& in) { return CResItemGenericSuffix(in, 1); });

  const SResItemGenericGroup group = ReadAll<SResItemGenericGroup>(Bytes(ItemGenericGroup{6, 200, 30}));
  EXPECT_EQ(group.GetID(), 6u);
  EXPECT_EQ(group.Unnamed, 200u);
  EXPECT_EQ(group.GetWeight(), 30);

  ItemMisc m;
  m.id = 700;
  m.flag = 1;
  m.value = 25;
  m.tradePrice = 30;
  // The empty second name must still take its place, or the later names would move up by one.
  m.names = {"potion", "", "x", "y"};
  const CResItemMisc misc = ReadAll<CResItemMisc>(Bytes(m));
  EXPECT_EQ(misc.GetID(), 700u);
  EXPECT_EQ(misc.GetFlag(), 1u);
  EXPECT_EQ(misc.GetValue(), 25u);
  EXPECT_EQ(misc.GetTradePrice(), 30u);
  EXPECT_EQ(misc.GetIconName(), "potion");
  EXPECT_EQ(misc.GetNameText(2), "x");

  for (uint8_t version : {1, 2}) {
    ItemSet set;
    set.version = version;
    set.id = 40;
    set.ac = {2, 10};
    set.health = {3, 20};
    set.mana = {4, 30};
    set.procRequiredCount = 5;
    set.procSpell = 66;
    set.procChance = 9;
    set.procSpellPowerFactor = 1.5f;
    set.abilityBoni = {{100, 2}, {101, 3}};
    // 501 appears twice but counts once, as the members are held as a set.
    set.members = {501, 502, 501};
    const std::string bytes = Bytes(set);
    const CResItemSet r = ReadAll<CResItemSet>(bytes);
    EXPECT_EQ(r.GetVersion(), version);
    EXPECT_EQ(r.GetID(), 40u);
    EXPECT_EQ(r.GetArmourClassBonus().RequiredCount, 2);
    EXPECT_EQ(r.GetHealthBonus().Bonus, 20);
    EXPECT_EQ(r.GetManaBonus().Bonus, 30);
    // The proc bonus came with version 2, so a version 1 set gives zeros in all four fields,
    // although the builder struct has them filled.
    EXPECT_EQ(r.GetProcBonus().RequiredCount, version == 2 ? 5 : 0);
    EXPECT_EQ(r.GetProcBonus().ProcSpell, version == 2 ? 66u : 0u);
    EXPECT_EQ(r.GetProcBonus().ProcChance, version == 2 ? 9 : 0);
    EXPECT_EQ(r.GetProcBonus().ProcSpellPowerFactor, version == 2 ? 1.5f : 0.0f);
    EXPECT_EQ(r.GetAbilityBoni(), (std::map<uint32_t, uint8_t>{{100, 2}, {101, 3}}));
    EXPECT_EQ(r.GetMembers(), (std::set<uint32_t>{501, 502}));
    ExpectEveryPrefixFails<CResItemSet>(bytes);
  }
}

// Each message must name the class that refused the record, together with the version it found.
TEST(CResItemRecords, WrongVersionsNameTheirClass) {
  const std::string tail = " (Version: 9)";
  ItemEquipment e;
  e.version = 9;
  ExpectReadError<CResItemEquipment>(Bytes(e), "CResItemEquipment::CResItemEquipment: unhandled version" + tail);
  ItemMisc m;
  m.version = 9;
  ExpectReadError<CResItemMisc>(Bytes(m), "CResItemMisc::CResItemMisc: unhandled version" + tail);
  ItemSet set;
  set.version = 9;
  ExpectReadError<CResItemSet>(Bytes(set), "CResItemSet::CResItemSet: unhandled version" + tail);
  ItemGenericBase b;
  b.version = 9;
  ExpectRecordError([&] { ReadWithContentBit<CResItemGenericBase>(Bytes(b), 1); },
                    "CResItemGenericBase::CResItemGenericBase: unhandled version" + tail);
  ItemGenericPrefix p;
  // Prefix and suffix are tried with 6 and 8, so their messages are written out instead of using
  // the shared tail.
  p.version = 6;
  ExpectRecordError([&] { ReadWithContentBit<CResItemGenericPrefix>(Bytes(p), 1); },
                    "CResItemGenericPrefix::CResItemGenericPrefix: unhandled version (Version: 6)");
  ItemGenericSuffix s;
  s.version = 8;
  ExpectRecordError([&] { ReadWithContentBit<CResItemGenericSuffix>(Bytes(s), 1); },
                    "CResItemGenericSuffix::CResItemGenericSuffix: unhandled version (Version: 8)");
  ItemSlot slot;
  slot.version = 2;
  // The slot's message also names the version the reader expects.
  ExpectReadError<CResItemSlot>(Bytes(slot), "CResItemSlot::Load: unhandled version! (Version: 2 / Current: 1)");
}

TEST(CResItemSlot, TypeTestsAndSortClasses) {
  // One bit for each type test, so a whole row of answers compares as one number and an unexpected
  // extra answer fails as well as a missing one.
  enum : uint32_t {
    kArmor = 1 << 0, kHead = 1 << 1, kShield = 1 << 2, kOneHanded = 1 << 3, kDual = 1 << 4, kTwoHanded = 1 << 5,
    kRod = 1 << 6, kRanged = 1 << 7, kNeck = 1 << 8, kRing = 1 << 9, kType11 = 1 << 10, kMelee = 1 << 11,
  };
  // The order of the calls must match the order of the bits above: result i sets bit i.
  const auto tests = [](const CResItemSlot& s) {
    const bool results[] = {s.IsArmor(),  s.IsHeadItem(), s.IsShield(), s.IsOneHanded(), s.IsDualWield(), s.IsTwoHanded(),
                            s.IsRod(),    s.IsRanged(),   s.IsNeck(),   s.IsRing(),      s.IsType11(),    s.IsMeleeWeapon()};
    uint32_t bits = 0;
    for (size_t i = 0; i < std::size(results); ++i) bits |= results[i] ? 1u << i : 0u;
    // The second forms of the rod and ranged tests must agree with the first for every slot tried,
    // including those with a count of 0.
    EXPECT_EQ(s.IsRod2(), s.IsRod());
    EXPECT_EQ(s.IsRanged2(), s.IsRanged());
    return bits;
  };
  struct Case {
    uint8_t type;
    uint32_t bits;
    uint32_t sortClass;
  };
  // Melee is a bit on top of the way a weapon is held: type 5 is one-handed and melee, while type
  // 10 is two-handed and a rod. The sort class is a separate numbering and does not follow the
  // type.
  const Case equipmentCases[] = {
      {1, kHead, 2},   {2, kNeck, 9},           {3, kRing, 10},   {4, kArmor, 1},
      {5, kOneHanded | kMelee, 4},               {6, kTwoHanded | kMelee, 6},       {7, kRanged, 7},
      {8, kShield, 3}, {9, kDual | kMelee, 5},  {10, kTwoHanded | kRod, 8},        {11, kType11, 11},
  };
  // The generic types are numbered differently from the equipment types: 1 is a one-handed weapon
  // here and head gear there. Several types may share a class, such as 3 and 4 for armour, or 12
  // and 16 for rods.
  const Case genericCases[] = {
      {1, kOneHanded | kMelee, 4}, {2, kRanged, 7},  {3, kArmor, 1},  {4, kArmor, 1},  {5, kHead, 2},
      {6, kHead, 2},               {7, kRing, 10},   {8, kNeck, 9},   {9, kShield, 3}, {10, kTwoHanded | kMelee, 6},
      {11, kDual | kMelee, 5},     {12, kTwoHanded | kRod, 8},        {16, kTwoHanded | kRod, 8},
  };
  CTestRecordTables tables;
  // The equipment ids are 100 plus the type, so a failing id tells its type. Generic bases use the
  // type itself as id.
  for (const Case& c : equipmentCases) tables.Add(Equipment(100 + c.type, c.type));
  for (const Case& c : genericCases) tables.Add(GenericBase(c.type, c.type));
  tables.Add(Prefix(1));
  tables.Add(Suffix(1));

  for (const Case& c : equipmentCases) {
    SCOPED_TRACE(testing::Message() << "equipment type " << int(c.type));
    EXPECT_EQ(tests(EquipmentSlot(100 + c.type)), c.bits);
    EXPECT_EQ(EquipmentSlot(100 + c.type).GetSortClass(), c.sortClass);
    // Rods and melee weapons need a count; the other tests do not.
    EXPECT_EQ(tests(EquipmentSlot(100 + c.type, 0)), c.bits & ~(kRod | kMelee));
  }
  for (const Case& c : genericCases) {
    SCOPED_TRACE(testing::Message() << "generic base type " << int(c.type));
    // Prefix 1 and suffix 1 exist in the tables, so the item is complete and the base type
    // decides.
    EXPECT_EQ(tests(GenericSlot(c.type, 1, 1, 5)), c.bits);
    EXPECT_EQ(GenericSlot(c.type, 1, 1, 5).GetSortClass(), c.sortClass);
    // An incomplete generic item is nothing.
    EXPECT_EQ(tests(GenericSlot(c.type, 0, 1, 5)), 0u);
    // Class 11 is also where equipment of type 11 sorts.
    EXPECT_EQ(GenericSlot(c.type, 0, 1, 5).GetSortClass(), 11u);
  }
  // A rod without a count still counts as two-handed, and sorts with them.
  EXPECT_EQ(EquipmentSlot(110, 0).GetSortClass(), 6u);
}

TEST(CResItemSlot, SortOrderAndItemFlags) {
  CTestRecordTables tables;
  tables.Add(Equipment(1, 4, 1, 1));       // armour
  tables.Add(Equipment(2, 3, 5, 10));      // ring, level 5
  tables.Add(Equipment(3, 3, 7, 5));       // ring, level 7
  tables.Add(Equipment(4, 3, 5, 50));      // ring, level 5, worth more
  // Same class and level as item 2, so only the value can decide their order.
  tables.Add(Equipment(10, 3, 5, 0xC0000000u));  // a stored value near the top
  ItemEquipment flagged = Equipment(5, 2);
  // For equipment the flag that TestItemFlag reports is 1; for the generic base below it is 2.
  flagged.flags = 1;
  tables.Add(flagged);
  ItemMisc quest;
  quest.id = 6;
  quest.flag = 1;
  tables.Add(quest);
  ItemMisc potion;
  potion.id = 7;
  tables.Add(potion);
  ItemGenericBase flaggedBase = GenericBase(8, 7);
  flaggedBase.flags = 2;
  tables.Add(flaggedBase);
  ItemGenericBase oldBase = GenericBase(9, 7);
  oldBase.version = 6;
  oldBase.flags = 2;  // not stored in version 6
  tables.Add(oldBase);
  tables.Add(Prefix(1));
  tables.Add(Suffix(1));

  const CResItemSlot armour = EquipmentSlot(1);
  const CResItemSlot ring5 = EquipmentSlot(2);
  const CResItemSlot ring7 = EquipmentSlot(3);
  const CResItemSlot ring5rich = EquipmentSlot(4);
  const CResItemSlot questItem(CResItemSlot::kMisc, 6, {}, 1);
  const CResItemSlot potionItem(CResItemSlot::kMisc, 7, {}, 3);
  const CResItemSlot empty;
  // The class is compared before the level: armour is class 1 and a ring class 10, so the level 1
  // armour goes before the level 5 ring.
  EXPECT_TRUE(armour.SortBefore(ring5));
  EXPECT_FALSE(ring5.SortBefore(armour));
  EXPECT_TRUE(ring7.SortBefore(ring5));      // higher level first
  EXPECT_TRUE(ring5rich.SortBefore(ring5));  // then higher value
  // A slot never sorts before its equal, which std::sort requires of its comparison.
  EXPECT_FALSE(ring5.SortBefore(ring5));
  // Misc items come after all worn equipment, whose classes end at 11, and flagged ones come
  // before the others.
  EXPECT_EQ(questItem.GetSortClass(), 100u);
  EXPECT_EQ(potionItem.GetSortClass(), 101u);
  EXPECT_TRUE(questItem.SortBefore(potionItem));
  EXPECT_TRUE(potionItem.SortBefore(empty));
  // The largest value of a u32 puts empty slots at the end.
  EXPECT_EQ(empty.GetSortClass(), 0xFFFFFFFFu);
  // An unknown item type, here 7, sorts like an empty slot.
  EXPECT_EQ(CResItemSlot(7, 1, {}, 1).GetSortClass(), 0xFFFFFFFFu);

  EXPECT_TRUE(EquipmentSlot(5).TestItemFlag());
  // The record is flagged, but a slot with a count of 0 does not report it.
  EXPECT_FALSE(EquipmentSlot(5, 0).TestItemFlag());
  EXPECT_FALSE(EquipmentSlot(2).TestItemFlag());
  EXPECT_TRUE(GenericSlot(8, 1, 1, 3).TestItemFlag());
  EXPECT_FALSE(GenericSlot(9, 1, 1, 3).TestItemFlag());
  // A misc item has its own flag, which moves it to class 100 but does not count here.
  EXPECT_FALSE(questItem.TestItemFlag());

  // The potion's record has no value set, so a count of 3 still gives 0.
  EXPECT_EQ(potionItem.GetTotalValue(), 0u);
  EXPECT_EQ(ring5rich.GetValue(), 50u);
  EXPECT_EQ(CResItemSlot(CResItemSlot::kEquipment, 4, {}, 3).GetTotalValue(), 150u);
  // The product is about 2.1e14 and far beyond 32 bits, so the multiplication itself has to be
  // done in 64 bits.
  EXPECT_EQ(CResItemSlot(CResItemSlot::kEquipment, 10, {}, 0xFFFF).GetTotalValue(), uint64_t{0xC0000000u} * 0xFFFF);
  EXPECT_EQ(ring7.GetLevel(), 7);
  EXPECT_EQ(ring7.GetEquipmentItemID(), 3u);
  // A misc slot holds id 6, but that is no equipment id, so the answer is 0.
  EXPECT_EQ(questItem.GetEquipmentItemID(), 0u);
  // Items missing from the tables answer nothing.
  EXPECT_EQ(EquipmentSlot(999).GetValue(), 0u);
  // The id 999 has no record, so the type is unknown and each type test has to fail without
  // reading one.
  EXPECT_FALSE(EquipmentSlot(999).IsArmor());
}

// Follows the figures of a generic item as the level, the record level and the percentage change.
// The comments beside the expected values show the arithmetic with the filler's numbers.
TEST(CResGenericItemID, LevelScaling) {
  CTestRecordTables tables;
  tables.Add(GenericBase(1, 4));
  ItemGenericBase full = GenericBase(2, 4);
  // Differs from base 1 only in the percentage, which isolates its effect on the armour class.
  full.percentAt30 = 100;
  tables.Add(full);
  ItemGenericBase late = GenericBase(3, 1);
  // A record level of 30 leaves no span between it and level 30 over which the damage factor could
  // fall.
  late.recordLevel = 30;
  tables.Add(late);
  tables.Add(Prefix(1));
  tables.Add(Suffix(1));

  const CResGenericItemID level10(1, 1, 1, 10);
  EXPECT_EQ(level10.GetHealth(), 120);  // 10 x 10 x 1.2
  // 10 levels x 5; the prefix sets no mana percent, so nothing is added.
  EXPECT_EQ(level10.GetMana(), 50);
  // q = 66; 66 x 20 x 0.01 x 1.5 = 19.8
  EXPECT_EQ(level10.GetArmourClass(), 20);
  // The single-precision 0.01 makes 50 x 2 x 0.01 x 1.5 + 0.5 fall short of 2.
  EXPECT_EQ(CResGenericItemID(1, 1, 1, 1).GetArmourClass(), 1);
  // With 100 percent the percentage is 100 at every level: 2 x 10 x 1.5.
  EXPECT_EQ(CResGenericItemID(2, 1, 1, 10).GetArmourClass(), 30);
  // (33 div 10) x 3 x (80 x 100 + 1000) x 0.00025; the suffix rating counts as 100.
  EXPECT_EQ(level10.GetValue(), 20u);
  // (85 div 20) x 2 x 9000 x 0.00025
  EXPECT_EQ(level10.GetTradePrice(), 18u);
  // The same item at level 30. The factor of 9000 is that of level 10, so the growth comes from
  // the level table alone, from 33 to 3000.
  EXPECT_EQ(CResGenericItemID(1, 1, 1, 30).GetValue(), 2025u);  // (3000 div 10) x 3 x 9000 x 0.00025
  // The kinds are those of the base, while the abilities are those of the suffix.
  EXPECT_EQ(level10.GetKinds(), (std::vector<uint32_t>{5}));
  EXPECT_EQ(level10.GetAbilities(), (std::vector<uint32_t>{61}));

  // Damage factor: 1.0 at the record level, percent / 100 at level 30, and
  // percent / 100 everywhere for a record level of 30 or more.
  const auto firstDamage = [](const CResGenericItemID& id) {
    // An empty result gives -1, which matches no expected value, so a failed lookup ends in a
    // failed check instead of an access past the end.
    const std::vector<CGtAttack> attacks = id.GetAttacks();
    EXPECT_FALSE(attacks.empty());
    return attacks.empty() ? -1.0f : attacks[0].Damage[1].MinDamage;  // the base's first entry
  };
  EXPECT_EQ(firstDamage(CResGenericItemID(1, 1, 1, 10)), 40.0f);  // 10 x 4 x 1.0
  EXPECT_EQ(firstDamage(CResGenericItemID(1, 1, 1, 30)), 60.0f);  // 30 x 4 x 0.5
  EXPECT_EQ(firstDamage(CResGenericItemID(3, 1, 1, 10)), 20.0f);  // 10 x 4 x 0.5

  // Incomplete or unknown items answer nothing.
  for (const CResGenericItemID& id : {CResGenericItemID(1, 0, 1, 10), CResGenericItemID(1, 1, 0, 10),
                                      CResGenericItemID(0, 1, 1, 10), CResGenericItemID(1, 1, 99, 10)}) {
    // The four ids lack a prefix, a suffix and a base, and name a suffix 99 that is not in the
    // tables. One missing part is enough to make every figure zero.
    EXPECT_EQ(id.GetHealth(), 0);
    EXPECT_EQ(id.GetArmourClass(), 0);
    EXPECT_EQ(id.GetValue(), 0u);
    EXPECT_TRUE(id.GetAttacks().empty());
  }
  EXPECT_TRUE(CResGenericItemID(1, 0, 1, 10).GetKinds().empty());
  EXPECT_TRUE(CResGenericItemID(1, 1, 99, 10).GetAbilities().empty());
  // No published tables: nothing either.
  CResRecordLookup::SetCurrent(nullptr);
  // The same id gave 120 before, so nothing is cached in it and the tables are asked on each call.
  EXPECT_EQ(level10.GetHealth(), 0);
}

// The suffix and the prefix's speed change only the first attack, while the level and the prefix's
// damage percent scale both.
TEST(CResGenericItemID, AttacksTakeTheSuffixAndPrefix) {
  CTestRecordTables tables;
  tables.Add(GenericBase(1, 1));
  ItemGenericPrefix fast = Prefix(1);
  fast.speedPercent = 25.0f;
  fast.damagePercent = 10.0f;
  tables.Add(fast);
  // This prefix has neither speed nor damage percent and serves as the comparison at the end.
  tables.Add(Prefix(2));
  tables.Add(Suffix(1));

  const std::vector<CGtAttack> attacks = CResGenericItemID(1, 1, 1, 10).GetAttacks();
  ASSERT_EQ(attacks.size(), 2u);
  const CGtAttack& first = attacks[0];
  EXPECT_EQ(first.FightDuration, 1500u);  // 75 % of 2000
  EXPECT_EQ(attacks[1].FightDuration, 1000u);  // only the first attack changes
  ASSERT_EQ(first.Damage.size(), 3u);
  EXPECT_EQ(first.Damage[0].DamageType, 5u);  // the suffix's entry comes first
  EXPECT_EQ(first.Damage[1].DamageType, 1u);
  EXPECT_EQ(first.ProcSpell, 77u);
  EXPECT_EQ(first.ProcChance, 12);
  EXPECT_EQ(first.ProcSpellPowerFactor, 5.0f);  // 0.5 x level
  EXPECT_EQ(first.RodSpell, 88u);
  // 0.25 x level 10, scaled like the proc power above.
  EXPECT_EQ(first.RodSpellPower, 2.5f);
  // The second attack keeps the spell of the base.
  EXPECT_EQ(attacks[1].ProcSpell, 1u);
  // 10 x 3 x 1.0 = 30, then 110 %; 10 x 4 = 40 -> 44; 10 x 8 = 80 -> 88.
  EXPECT_FLOAT_EQ(first.Damage[0].MinDamage, 33.0f);
  // The comparison allows for rounding, since a factor of 1.1 has no exact form in binary.
  EXPECT_FLOAT_EQ(first.Damage[1].MinDamage, 44.0f);
  EXPECT_FLOAT_EQ(first.Damage[1].MaxDamage, 88.0f);
  // No suffix entry stands before the base's here, so entry 0 is the one with a minimum of 4: 10 x
  // 4 x 1.1 = 44.
  EXPECT_FLOAT_EQ(attacks[1].Damage[0].MinDamage, 44.0f);

  // 75 x 1000 x 0.0099999998 truncates to 749, which rounds to 700.
  ItemGenericBase slow = GenericBase(2, 1);
  // A single attack of 1000 is the case where the small error in the single-precision factor
  // shows: an exact 750 would have rounded to 800.
  slow.attacks.attacks = {BaseAttack(1000)};
  tables.Add(slow);
  EXPECT_EQ(CResGenericItemID(2, 1, 1, 10).GetAttacks()[0].FightDuration, 700u);
  // Without a speed percent the duration stays.
  EXPECT_EQ(CResGenericItemID(2, 2, 1, 10).GetAttacks()[0].FightDuration, 1000u);
}

// Saves a slot, compares the bytes with the builder's, then builds the checksum input by hand to
// pin down its order and widths.
TEST(CResItemSlot, StoredFormChecksumAndDump) {
  const CResItemSlot slot(CResItemSlot::kGeneric, 42, CResGenericItemID(1, 2, 3, 30), 4);
  CBaseMemoryStreamOutput out;
  slot.Save(out);
  ItemSlot expected;
  // 2 is the stored number of kGeneric.
  expected.itemType = 2;
  // The plain id is stored and read back even though the generic id describes the item.
  expected.itemId = 42;
  expected.generic = {1, 2, 3, 30};
  expected.count = 4;
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  EXPECT_EQ(bytes, Bytes(expected));
  // Reading the bytes back must give an equal slot, so saving loses nothing that the comparison
  // looks at.
  EXPECT_EQ(ReadAll<CResItemSlot>(bytes), slot);
  ExpectEveryPrefixFails<CResItemSlot>(bytes);

  // The checksum takes the type as a u32.
  CBaseChecksum32 crc;
  slot.WriteCrc(crc);
  CBaseMemoryStreamOutput fields;
  // The order is type, plain id, base, prefix and suffix as u32, then level and count as u16, 24
  // bytes in all. The version is not part of the sum.
  for (uint32_t v : {2u, 42u, 1u, 2u, 3u}) StreamWrite<uint32_t>(fields, v);
  StreamWrite<uint16_t>(fields, 30);
  StreamWrite<uint16_t>(fields, 4);
  EXPECT_EQ(crc.GetValue(), CBaseChecksum32::Compute(fields.GetData(), fields.GetSize()));

  CTestTextOutput text;
  slot.Dump(text);
  CBaseChecksum32 genericCrc;
  // The nested item prints a checksum of its own, so it is computed apart from the slot's.
  slot.GenericItem.WriteCrc(genericCrc);
  EXPECT_EQ(text.Text(), "# CResItemSlot #\nCrc: " + std::to_string(crc.GetValue()) +
                             "\nItemType: 2\nItem: 42\n# CResGenericItemID #\nCrc: " +
                             std::to_string(genericCrc.GetValue()) +
                             "\nID: 1\nPrefix: 2\nSuffix: 3\nLevel: 30\n# \\CResGenericItemID #\nCount: 4\n# "
                             "\\CResItemSlot #\n");

  // Levels past the value tables are refused.
  expected.generic.level = 31;
  // Level 30, used above, is the last one accepted.
  ExpectReadError<CResItemSlot>(Bytes(expected), "CResGenericItemID::Load: item level out of range (Level: 31)");

  CResItemSlot cleared = slot;
  // Clearing must reset every field that the comparison covers, so that the slot equals a newly
  // made one.
  cleared.Clear();
  EXPECT_EQ(cleared, CResItemSlot());
}
