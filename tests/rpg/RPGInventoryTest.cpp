/*
 * Checks the item containers: the plain numbered one, the mouse that holds one item or spell, the
 * equipment with its slot rules, and the CRPGInventory that combines containers with building
 * plans and unit upgrades. Stacking and counting tests compare slot numbers and counts before and
 * after a call. Equipment tests run on the game data fixture, because the item's data decides
 * where it may go. Storage tests compare saved bytes with blocks written by rpgbuild and load
 * older or refused versions.
 */
#include <gtest/gtest.h>

#include "RPGTestFixture.h"
#include "rpg/RPGInventory.h"
#include "support/RPGRecordWriter.h"

using namespace rpgtest;
using namespace rpgdata;

namespace {

using SlotList = std::vector<std::pair<uint16_t, CResItemSlot>>;

// Places stacks directly in the given slots, without AddItem's merging, so a case can start from
// gaps and partly filled stacks.
CRPGInventoryBase Inventory(const SlotList& slots) {
  CRPGInventoryBase items(kRPGContainerInventory);
  for (const auto& [n, item] : slots) items.SetSlot(n, item);
  return items;
}

// Reduces a container to the counts of its occupied slots. An emptied slot is missing from the map
// and not listed with 0, and the kind of item has to be checked separately.
std::map<uint16_t, uint16_t> Counts(const CRPGInventoryBase& items) {
  std::map<uint16_t, uint16_t> counts;
  for (const auto& [n, item] : items.GetAllSlots()) counts[n] = item.Count;
  return counts;
}

}  // namespace

// AddItem returns the slots it changed in the order it filled them, not by number, hence {3, 0} in
// the first case. The potion's limit of 20 governs topping up existing stacks; a stack that goes
// into a free slot may exceed it.
TEST(RPGInventoryBaseTest, AddingStacksOntoUnfilledStacksThenFreeSlots) {
  const CResItemSlot potion = Misc(kPotion, 1);
  struct Case {
    const char* name;
    SlotList before;
    uint16_t count;
    std::vector<uint16_t> changed;
    std::map<uint16_t, uint16_t> after;
  };
  const Case cases[] = {
      {"18 in slot 3 take 2, the rest goes to slot 0", {{3, Misc(kPotion, 18)}}, 5, {3, 0}, {{0, 3}, {3, 20}}},
      {"a new slot is not split", {}, 30, {0}, {{0, 30}}},
      {"a full stack is passed over", {{0, Misc(kPotion, 20)}, {1, Equipment(kSword)}, {2, Equipment(kRing)}},
       7, {3}, {{0, 20}, {1, 1}, {2, 1}, {3, 7}}},
      {"the first gap", {{0, Equipment(kSword)}, {2, Equipment(kRing)}}, 1, {1}, {{0, 1}, {1, 1}, {2, 1}}},
      {"nothing to add", {}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRPGInventoryBase items = Inventory(c.before);
    CResItemSlot item = potion;
    item.Count = c.count;
    EXPECT_EQ(items.AddItem(item), c.changed);
    EXPECT_EQ(Counts(items), c.after);
  }
}

TEST(RPGInventoryBaseTest, AFullInventoryTakesNothingInsteadOfWrappingOntoSlotZero) {
  CRPGInventoryBase items(kRPGContainerInventory);
  // Fills slots 0 to 0xFFFE. The number 0xFFFF stays unfilled, and the search must still answer
  // kNoSlot instead of handing it out.
  for (uint32_t n = 0; n < 0xFFFF; ++n) items.SetSlot(static_cast<uint16_t>(n), Equipment(kSword));
  EXPECT_EQ(items.FindSlotForItem(Misc(kPotion, 1)), CRPGInventoryBase::kNoSlot);
  EXPECT_TRUE(items.AddItem(Misc(kPotion, 1)).empty());
  EXPECT_EQ(items.GetSlot(0), Equipment(kSword));
}

TEST(RPGInventoryBaseTest, CountsOfSlots) {
  CRPGInventoryBase items = Inventory({{1, Misc(kPotion, 5)}, {2, Misc(kPotion, 2)}, {4, Misc(kPotion, 19)}});
  // The result is what remains in the slot, or, if too little was there, what could not be taken.
  // 5 less 3 leaves 2; asking for 3 of 2 returns the missing 1 and frees slot 2. A result other
  // than zero therefore does not tell the two apart.
  EXPECT_EQ(items.RemoveCount(1, 3), 2u);
  EXPECT_EQ(items.RemoveCount(2, 3), 1u);
  EXPECT_EQ(items.RemoveCount(7, 3), 0u);
  EXPECT_EQ(Counts(items), (std::map<uint16_t, uint16_t>{{1, 2}, {4, 19}}));

  uint16_t overflow = 99;
  // An empty slot takes nothing and leaves the overflow variable untouched, so a caller has to
  // initialise it.
  EXPECT_EQ(items.AddCount(7, 5, overflow), 0u);
  EXPECT_EQ(overflow, 99u);
  // 19 + 5 is 24: the slot is filled to 20 and 4 are reported as overflow.
  EXPECT_EQ(items.AddCount(4, 5, overflow), 20u);
  EXPECT_EQ(overflow, 4u);
  EXPECT_EQ(items.AddCount(1, 5, overflow), 7u);
  EXPECT_EQ(overflow, 0u);

  // AddToSlot does not compare the items: the slot keeps its own.
  EXPECT_EQ(items.AddToSlot(1, Equipment(kSword, 15)), 2u);
  EXPECT_EQ(items.GetSlot(1), Misc(kPotion, 20));
  // An empty slot accepts the whole stack, even 30, and nothing is returned.
  EXPECT_EQ(items.AddToSlot(9, Equipment(kSword, 30)), 0u);
  EXPECT_EQ(items.GetSlot(9).Count, 30u);

  uint16_t count = 25;
  // The count goes in as the amount wanted and comes out as the amount still missing. Slots 1 and
  // 4 hold 20 each, enough for 25, while 50 leaves 10 uncovered.
  EXPECT_EQ(items.FindItemSlots(Misc(kPotion, count), count), (std::vector<uint16_t>{1, 4}));
  EXPECT_EQ(count, 0u);
  count = 50;
  items.FindItemSlots(Misc(kPotion, count), count);
  EXPECT_EQ(count, 10u);
  // The second argument is not the last slot: 2 and 3 are both free, and the one slot found is 4.
  EXPECT_EQ(items.GetSlots(2, 3).size(), 1u);
}

// The return flag is 1 for an empty mouse and stays 1 when something is picked up. It drops to 0
// when one held thing replaces another, for items and spells alike, and emptying the mouse exactly
// sets it back to 1.
TEST(RPGInventoryBaseTest, TheMouseRemembersItsSource) {
  CRPGInventoryMouse mouse;
  EXPECT_TRUE(mouse.IsEmpty());
  mouse.SetSlot(0, Misc(kPotion, 2));
  mouse.SetSource(2, 7);
  EXPECT_EQ(mouse.GetReturnToSource(), 1u);
  EXPECT_EQ(mouse.RemoveCount(0, 3), 1u);  // more than held: the fields stay
  EXPECT_EQ(mouse.GetSourceSlot(), 7u);
  mouse.SetSlot(0, Misc(kPotion, 2));
  mouse.SetSlot(0, Misc(kPotion, 4));  // replacing what was held
  EXPECT_EQ(mouse.GetReturnToSource(), 0u);
  EXPECT_EQ(mouse.RemoveCount(0, 4), 0u);  // exactly emptied: everything cleared
  EXPECT_EQ(mouse.GetSourceSlot(), 0u);
  EXPECT_EQ(mouse.GetReturnToSource(), 1u);

  // The mouse counts as occupied while it holds a spell, even with no item in its slot.
  mouse.SetSpell(5);
  EXPECT_FALSE(mouse.IsEmpty());
  EXPECT_EQ(mouse.GetReturnToSource(), 1u);
  mouse.SetSpell(6);
  EXPECT_EQ(mouse.GetReturnToSource(), 0u);
  mouse.Clear();
  EXPECT_FALSE(mouse.HoldsSpell());
}

class RPGInventoryTest : public RPGGameDataTest {};

// A single item keeps its slot number, here 5. With several, the slots are renumbered from 0
// without gaps: 2, 4 and 9 become 0, 1 and 2, in item order and not in the order they lay.
TEST_F(RPGInventoryTest, SortingRenumbersByItemOrder) {
  CRPGInventoryBase one = Inventory({{5, Equipment(kSword)}});
  one.Sort();
  EXPECT_EQ(one.GetAllSlots().begin()->first, 5u);

  CRPGInventoryBase items = Inventory({{2, Misc(kPotion, 3)}, {4, Equipment(kSword)}, {9, Equipment(kArmour)}});
  items.Sort();
  EXPECT_EQ(items.GetAllSlots(),
            (CRPGInventoryBase::Slots{{0, Equipment(kArmour)}, {1, Equipment(kSword)}, {2, Misc(kPotion, 3)}}));
}

// CanEquip answers two questions: whether the slot takes the item at all, and which worn items
// would have to come off. A clash between the hands, slots 5 and 6, is no refusal; the call still
// returns true and lists the other hand. A second blade shares the hands with another such blade
// but not with a sword.
TEST_F(RPGInventoryTest, WhatAnEquipmentSlotTakesAndWhatComesOff) {
  struct Case {
    const char* name;
    SlotList worn;
    uint16_t slot;
    CResItemSlot item;
    bool allowed;
    std::vector<uint16_t> displaced;
  };
  const Case cases[] = {
      {"two-handed displaces a shield", {{5, Equipment(kShield)}}, 6, Equipment(kAxe), true, {5}},
      {"a shield beside a one-handed weapon", {{6, Equipment(kSword)}}, 5, Equipment(kShield), true, {}},
      {"a shield displaces a two-handed weapon", {{6, Equipment(kAxe)}}, 5, Equipment(kShield), true, {6}},
      {"a second blade displaces a sword", {{6, Equipment(kSword)}}, 5, Equipment(kDualBlade), true, {6}},
      {"two blades go together", {{6, Equipment(kDualBlade)}}, 5, Equipment(kDualBlade), true, {}},
      {"a sword displaces a second blade", {{5, Equipment(kDualBlade)}}, 6, Equipment(kSword), true, {5}},
      {"a rod displaces the second hand", {{5, Equipment(kBow)}}, 6, Equipment(kRod), true, {5}},
      {"armour into the armour slot", {}, 7, Equipment(kArmour), true, {}},
      {"armour not onto the head", {}, 1, Equipment(kArmour), false, {}},
      {"the own-slot item", {}, 8, Equipment(kOwnSlotItem), true, {}},
      {"no slot beyond 8", {}, 9, Equipment(kOwnSlotItem), false, {}},
      {"miscellaneous items nowhere", {}, 7, Misc(kPotion, 1), false, {}},
      {"an empty item anywhere", {}, 3, CResItemSlot(), true, {}},
      {"a generic shield", {{6, Equipment(kAxe)}}, 5, Generic(kGenericShieldBase), true, {6}},
      {"generic items not into 8", {}, 8, Generic(kGenericSwordBase), false, {}},
      {"an unknown item nowhere", {}, 6, Equipment(4711), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRPGEquipment equipment(kRPGContainerAvatarEquipment);
    for (const auto& [n, item] : c.worn) equipment.SetSlot(n, item);
    // A new list for each case, so entries from an earlier case cannot be counted again.
    CRPGEquipment::Displaced displaced;
    EXPECT_EQ(equipment.CanEquip(c.slot, c.item, displaced), c.allowed);
    std::vector<uint16_t> slots;
    for (const auto& entry : displaced) slots.push_back(entry.first);
    EXPECT_EQ(slots, c.displaced);
  }
}

// Rings try slot 4, then slot 3, and with both taken the answer is 4 again, an occupied slot. The
// dual blade goes to 6 first and to 5 once 6 is taken.
TEST_F(RPGInventoryTest, TheSlotAnItemGoesToByItself) {
  CRPGEquipment equipment(kRPGContainerAvatarEquipment);
  EXPECT_EQ(equipment.GetEquipSlotForItem(Equipment(kRing)), 4u);
  equipment.SetSlot(4, Equipment(kRing));
  EXPECT_EQ(equipment.GetEquipSlotForItem(Equipment(kRing)), 3u);
  equipment.SetSlot(3, Equipment(kRing));
  EXPECT_EQ(equipment.GetEquipSlotForItem(Equipment(kRing)), 4u);
  EXPECT_EQ(equipment.GetEquipSlotForItem(Equipment(kDualBlade)), 6u);
  equipment.SetSlot(6, Equipment(kDualBlade));
  EXPECT_EQ(equipment.GetEquipSlotForItem(Equipment(kDualBlade)), 5u);
  // The first pair names its type so that the list has one; the bare braces after it take theirs
  // from it. The answers hold although rings and a blade are already worn.
  for (auto [item, slot] : {std::pair{kAxe, 6}, {kRod, 6}, {kShield, 5}, {kBow, 5}, {kHelmet, 1}, {kArmour, 7},
                            {kOwnSlotItem, 8}, {kAmulet, 2}}) {
    EXPECT_EQ(equipment.GetEquipSlotForItem(Equipment(item)), slot) << item;
  }
  EXPECT_EQ(equipment.GetEquipSlotForItem(Misc(kPotion, 1)), CRPGEquipment::kNoSlot);
  // The container's general search finds no place in equipment, so AddItem adds nothing even for a
  // ring that has a slot of its own.
  EXPECT_EQ(equipment.FindSlotForItem(Equipment(kRing)), CRPGEquipment::kNoSlot);
  EXPECT_TRUE(equipment.AddItem(Equipment(kRing)).empty());

  // The bound ids are the kinds of the item; generic bases here list kind 3.
  EXPECT_EQ(equipment.FindSlotWithBoundId(3), CRPGEquipment::kNoSlot);
  // Replaces the dual blade worn in slot 6, which did not match kind 3.
  equipment.SetSlot(6, Generic(kGenericSwordBase));
  EXPECT_EQ(equipment.FindSlotWithBoundId(3), 6u);
}

TEST(RPGInventoryStorageTest, TheInventoryKeepsTheMouseAndReadsOlderVersions) {
  CRPGInventory inventory;
  // The accessors count their lists from 1 while the stored arrays count from 0: list 1 here is
  // lists[0] below, and upgrade list 2 is lists[1].
  inventory.GetBuildingPlans().GetBuildingPlans(1).push_back({10, 0});
  inventory.GetUnitUpgrades().GetUnitUpgrades(2).push_back(7);
  inventory.GetItems().SetSlot(3, Misc(kPotion, 4));
  inventory.GetMouseInventory().SetSlot(0, Equipment(kSword));
  inventory.GetMouseInventory().SetSource(12, 6);
  const std::string bytes = SaveBytes(inventory);

  rpgbuild::Inventory written;
  written.plans.lists[0] = {{10, 0}};
  written.upgrades.lists[1] = {7};
  // The last number of a stored item is its count, matching the 4 potions set above.
  written.items.slots = {{3, {1, 3, kPotion, {}, 4}}};
  written.mouse.slots = {{0, {1, 1, kSword, {}, 1}}};
  written.mouseState.sourceContainer = 12;
  written.mouseState.sourceSlot = 6;
  EXPECT_EQ(bytes, rpgbuild::Bytes(written));
  const CRPGInventory loaded = LoadFrom<CRPGInventory>(bytes);
  EXPECT_EQ(loaded.GetMouseInventory().GetHeldItem(), Equipment(kSword));
  EXPECT_EQ(loaded.GetMouseInventory().GetSourceContainer(), 12u);
  EXPECT_EQ(SaveBytes(loaded), bytes);
  EXPECT_EQ(CrcOf(loaded), CrcOf(inventory));
  EXPECT_EQ(DumpOf(loaded), DumpOf(inventory));
  const std::vector<std::string> dump = Lines(DumpOf(inventory));
  EXPECT_EQ(dump[0], "# CRPGInventory #");
  EXPECT_EQ(dump[2], "# CRPGBuildingPlan #");
  EXPECT_EQ(dump.back(), "# \\CRPGInventory #");

  // Unit upgrades entered the format with version 2 and the mouse with version 3, so version 1
  // yields neither and version 2 yields the upgrades alone.
  for (uint8_t version : {1, 2}) {
    SCOPED_TRACE(int(version));
    written.version = version;
    const CRPGInventory old = LoadFrom<CRPGInventory>(rpgbuild::Bytes(written));
    EXPECT_EQ(old.GetUnitUpgrades().GetUnitUpgrades(2).size(), version == 1 ? 0u : 1u);
    EXPECT_EQ(old.GetItems().GetSlot(3), Misc(kPotion, 4));
    EXPECT_TRUE(old.GetMouseInventory().IsEmpty());
  }
  written.version = 4;
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGInventory>(rpgbuild::Bytes(written)); }),
            "CRPGInventory::Load: wrong file version! (Version: 4)\n");
}

// Load adds to what the container already holds instead of clearing it first: the armour in slot 7
// survives, while the type changes from 0 to 14. Code that reuses a container for loading has to
// expect the old slots to remain.
TEST(RPGInventoryStorageTest, ContainersRefuseUnknownVersionsAndKeepPresentSlots) {
  rpgbuild::Equipment written;
  written.container.type = 14;
  written.container.slots = {{6, {1, 1, kSword, {}, 1}}, {6, {1, 1, kAxe, {}, 1}}};
  CRPGEquipment equipment(0);
  equipment.SetSlot(7, Equipment(kArmour));
  auto in = InputOf(rpgbuild::Bytes(written));
  equipment.Load(*in);
  EXPECT_EQ(equipment.GetType(), 14u);
  EXPECT_EQ(equipment.GetSlot(6), Equipment(kSword));  // a repeated number keeps the first
  EXPECT_EQ(equipment.GetSlot(7), Equipment(kArmour));
  const std::vector<std::string> dump = Lines(DumpOf(equipment));
  EXPECT_EQ(dump[0], "# CRPGEquipment #");
  EXPECT_EQ(dump[2], "# CRPGInventoryBase #");
  EXPECT_EQ(dump[4], "Type: 14");
  // The sword read from the block and the armour that was there before; the repeated slot 6 does
  // not count twice.
  EXPECT_EQ(dump[5], "Slots: 2");
  EXPECT_EQ(dump[6], "SlotID: 6");

  written.version = 2;
  // The extra 0u is the container type that the CRPGEquipment constructor needs.
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGEquipment>(rpgbuild::Bytes(written), 0u); }),
            "CRPGEquipment::Load: wrong file version! (Version: 2)\n");
  // The equipment block wraps a container block with a version of its own, so the outer one must
  // be valid again before the inner one can be refused.
  written.version = 1;
  written.container.version = 0;
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGEquipment>(rpgbuild::Bytes(written), 0u); }),
            "CRPGInventoryBase::Load: wrong file version! (Version: 0)\n");
}
