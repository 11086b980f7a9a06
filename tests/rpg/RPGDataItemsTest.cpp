/*
 * Exercises the item side of CRPGData: clicks, equipping, taking, returning and plain changes,
 * checked by the slots they leave and by the order of the notices they send. Containers go by
 * number: 1 is the mouse, 2 the inventory, 11 the avatar's equipment and 12 + p that of the hero
 * at position p. Tests prepare slots directly on the containers, which sends no notice, and then
 * act through the record, which does. Steps within a test build on each other, and Take() empties
 * the recorded list, so leftovers must be drained before a later check.
 */
#include <gtest/gtest.h>

#include "RPGTestFixture.h"
#include "rpg/RPGData.h"

using namespace rpgtest;
using namespace rpgdata;

class RPGDataItemsTest : public RPGGameDataTest {
 protected:
  RPGDataItemsTest() { data.AddListener(&listener, "test"); }
  // The listener is declared after the record and so destroyed before it; unregistering here keeps
  // the record from holding a pointer to a dead object.
  ~RPGDataItemsTest() override { data.RemoveListener(&listener); }

  CRPGInventoryBase& Items() { return data.GetInventory().GetItems(); }
  CRPGInventoryMouse& Mouse() { return data.GetInventory().GetMouseInventory(); }
  // Places an item on the mouse without a click. Clearing first matters: a SetSlot over a held
  // item counts as a replacement, after which the content no longer returns to its source.
  void Hold(const CResItemSlot& item, uint32_t container = 2, uint16_t slot = 9) {
    Mouse().Clear();
    Mouse().SetSlot(0, item);
    Mouse().SetSource(container, slot);
  }

  CRPGData data{kPlayerTemplate, 1};  // 5 potions in slot 0, the avatar at level 1 with a sword, Bran at 0
  CRecordingListener listener;
};

TEST_F(RPGDataItemsTest, TakingAndDroppingStacks) {
  Items().SetSlot(0, Misc(kPotion, 12));
  data.ClickContainerSlot(2, 0, 5, 1);  // nothing held: picks up 5, split or not
  EXPECT_EQ(Items().GetSlot(0).Count, 7u);
  EXPECT_EQ(Mouse().GetHeldItem(), Misc(kPotion, 5));
  EXPECT_EQ(Mouse().GetSourceContainer(), 2u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 0", "Slot 1 0"}));

  Items().SetSlot(0, Misc(kPotion, 12));
  Mouse().SetSlot(0, Misc(kPotion, 18));
  // With the same item on both sides, a last argument of 1 draws from the clicked stack, while 0
  // puts held pieces down. Stacks end at 20, so 18 held leaves room for 2 and the slot keeps 12 -
  // 2 = 10.
  data.ClickContainerSlot(2, 0, 5, 1);  // only 2 fit onto the mouse
  EXPECT_EQ(Items().GetSlot(0).Count, 10u);
  EXPECT_EQ(Mouse().GetHeldItem().Count, 20u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 1 0", "Slot 2 0"}));

  Items().SetSlot(0, Misc(kPotion, 10));
  Hold(Misc(kPotion, 15));
  // 10 + 15 exceeds the limit of 20, so 10 pieces go down and 5 stay held.
  data.ClickContainerSlot(2, 0, 15, 0);  // dropped onto the stack
  EXPECT_EQ(Items().GetSlot(0).Count, 20u);
  EXPECT_EQ(Mouse().GetHeldItem().Count, 5u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 0", "Slot 1 0"}));

  Hold(Misc(kPotion, 6));
  data.ClickContainerSlot(2, 3, 2, 0);  // put down 2 on an empty slot
  EXPECT_EQ(Items().GetSlot(3).Count, 2u);
  EXPECT_EQ(Mouse().GetHeldItem().Count, 4u);
  data.ClickContainerSlot(2, 4, 0, 0);  // a count of 0 moves nothing
  EXPECT_EQ(Items().GetSlot(4).ItemType, 0u);
  EXPECT_EQ(Mouse().GetHeldItem().Count, 4u);
}

TEST_F(RPGDataItemsTest, SwappingDifferentItems) {
  Items().SetSlot(0, Misc(kPotion, 5));
  Hold(Equipment(kRing));
  // The count covers the whole stack, so the slot becomes free for the ring. The potions then have
  // no source to return to, because the ring occupies it.
  data.ClickContainerSlot(2, 0, 5, 0);
  EXPECT_EQ(Items().GetSlot(0), Equipment(kRing));
  EXPECT_EQ(Mouse().GetHeldItem(), Misc(kPotion, 5));
  EXPECT_EQ(Mouse().GetReturnToSource(), 0u);

  // Taking part of another stack puts what was held into the inventory.
  Hold(Equipment(kAxe));
  Items().SetSlot(0, Misc(kPotion, 5));
  listener.Take();
  // Taking 2 of 5 leaves slot 0 occupied, so the axe cannot go there and lands in slot 1, the
  // first free one.
  data.ClickContainerSlot(2, 0, 2, 0);
  EXPECT_EQ(Items().GetSlot(1), Equipment(kAxe));
  EXPECT_EQ(Items().GetSlot(0).Count, 3u);
  EXPECT_EQ(Mouse().GetHeldItem(), Misc(kPotion, 2));
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 1", "Slot 2 0", "Slot 1 0"}));

  // A held spell keeps items where they are.
  Mouse().Clear();
  Mouse().SetSpell(kSpellBasic);
  data.ClickContainerSlot(2, 0, 3, 0);
  EXPECT_EQ(Items().GetSlot(0).Count, 3u);
  EXPECT_TRUE(listener.Take().empty());
}

TEST_F(RPGDataItemsTest, EquippingFromTheMouse) {
  Hold(Equipment(kRing, 3));
  // An equipment slot receives a single piece however many are held: 3 rings become 1 worn and 2
  // on the mouse.
  data.ClickContainerSlot(11, 4, 1, 0);
  EXPECT_EQ(data.GetAvatar().GetEquipment().GetSlot(4), Equipment(kRing));
  EXPECT_EQ(Mouse().GetHeldItem().Count, 2u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 1 0", "Slot 11 4", "AvatarEquipment 4"}));

  // Onto an occupied slot: the rest goes to the inventory, the old item onto the mouse.
  Hold(Equipment(kAxe, 3));
  // The mouse must be free for the sword coming off. One axe is worn and the other 2 go to
  // inventory slot 1, since slot 0 holds the starting potions.
  data.ClickContainerSlot(11, 6, 1, 0);
  EXPECT_EQ(data.GetAvatar().GetEquipment().GetSlot(6), Equipment(kAxe));
  EXPECT_EQ(Items().GetSlot(1), Equipment(kAxe, 2));
  EXPECT_EQ(Mouse().GetHeldItem(), Equipment(kSword));
  EXPECT_EQ(Mouse().GetSourceContainer(), 11u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 1", "Slot 1 0", "Slot 11 6", "AvatarEquipment 6"}));

  // A shield pushes the two-handed axe into the inventory first.
  Hold(Equipment(kShield));
  // The axe joins the 2 already in slot 1, making 3, and its removal is reported before the shield
  // appears.
  data.ClickContainerSlot(11, 5, 1, 0);
  EXPECT_EQ(data.GetAvatar().GetEquipment().GetSlot(6).ItemType, 0u);
  EXPECT_EQ(Items().GetSlot(1), Equipment(kAxe, 3));
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 1", "Slot 11 6", "AvatarEquipment 6", "Slot 1 0",
                                                         "Slot 11 5", "AvatarEquipment 5"}));

  // Taking off with an empty mouse; refusals change nothing.
  Mouse().Clear();
  data.ClickContainerSlot(11, 5, 1, 0);
  EXPECT_EQ(Mouse().GetHeldItem(), Equipment(kShield));
  Hold(Equipment(kHighSword));  // level 20
  data.ClickContainerSlot(11, 6, 1, 0);
  Hold(Equipment(kArmour));
  data.ClickContainerSlot(11, 1, 1, 0);
  data.ClickContainerSlot(17, 7, 1, 0);  // position 5: no mouse access
  data.ClickContainerSlot(12 + 3, 7, 1, 0);  // no hero at position 3
  EXPECT_EQ(Mouse().GetHeldItem(), Equipment(kArmour));
  EXPECT_EQ(data.GetAvatar().GetEquipment().GetSlot(1).ItemType, 0u);
}

TEST_F(RPGDataItemsTest, IlwensOutfitIsFixed) {
  data.AddHero(1, kHeroIlwen);
  const CRPGEquipment& outfit = data.FindHero(1)->GetEquipment();
  // CanUseItem takes a figure index, not a position: 0 is the avatar and p + 1 the hero at
  // position p, so Ilwen at position 1 is figure 2.
  EXPECT_FALSE(data.CanUseItem(2, Equipment(kArmour)));
  EXPECT_FALSE(data.CanUseItem(2, Equipment(kHelmet)));
  EXPECT_FALSE(data.CanUseItem(2, CResItemSlot()));
  EXPECT_TRUE(data.CanUseItem(2, Equipment(kIlwenArmour)));
  EXPECT_TRUE(data.CanUseItem(2, Equipment(kRing)));
  EXPECT_FALSE(data.CanUseItem(3, Equipment(kRing)));  // nobody at position 2
  EXPECT_TRUE(data.CanUseItem(1, Equipment(kArmour)));
  // An empty item asks whether the slot may be cleared: her slot 1 is locked even against that,
  // her weapon slot 6 is not.
  EXPECT_FALSE(data.MayChangeEquipSlot(1, 2, CResItemSlot()));
  EXPECT_TRUE(data.MayChangeEquipSlot(6, 2, CResItemSlot()));

  listener.Take();
  Mouse().Clear();
  data.ClickContainerSlot(13, 7, 1, 0);  // not even emptied
  Hold(Equipment(kIlwenArmour));
  data.ClickContainerSlot(13, 1, 1, 0);
  EXPECT_EQ(outfit.GetSlot(7), Equipment(kIlwenArmour));
  EXPECT_EQ(outfit.GetSlot(1).ItemType, 0u);
  EXPECT_TRUE(listener.Take().empty());
}

TEST_F(RPGDataItemsTest, EquippingStraightFromASlot) {
  Items().SetSlot(3, Equipment(kRing));
  // kNoSlot leaves the choice of slot to the record, which puts the ring into slot 4.
  data.EquipItem(0, CRPGEquipment::kNoSlot, 2, 3);
  EXPECT_EQ(data.GetAvatar().GetEquipment().GetSlot(4), Equipment(kRing));
  EXPECT_EQ(Items().GetSlot(3).ItemType, 0u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 3", "Slot 11 4", "AvatarEquipment 4"}));

  // The previous item takes the source slot.
  Items().SetSlot(3, Equipment(kAxe));
  data.EquipItem(0, 6, 2, 3);
  EXPECT_EQ(data.GetAvatar().GetEquipment().GetSlot(6), Equipment(kAxe));
  EXPECT_EQ(Items().GetSlot(3), Equipment(kSword));

  // From a stack on the mouse one piece is taken.
  Hold(Equipment(kShield, 2));
  // Figure 1 is Bran at position 0; one shield goes to him and the other stays on the mouse.
  data.EquipItem(1, 5, 1, 0);
  EXPECT_EQ(data.FindHero(0)->GetEquipment().GetSlot(5), Equipment(kShield));
  EXPECT_EQ(Mouse().GetHeldItem(), Equipment(kShield));

  listener.Take();
  // Figures 6 and 7 stand for positions 5 and 6, which the mouse cannot reach either.
  for (uint8_t figure : {6, 7}) data.EquipItem(figure, 5, 1, 0);
  data.EquipItem(2, 5, 1, 0);      // no hero at position 1
  data.EquipItem(0, 5, 11, 6);     // only the mouse and the inventory are sources
  data.EquipItem(0, 5, 2, 40);     // an empty slot
  EXPECT_TRUE(listener.Take().empty());
  EXPECT_EQ(Mouse().GetHeldItem(), Equipment(kShield));
}

TEST_F(RPGDataItemsTest, TheUsableItemLeavesItsWholeStackAndNothingElseIsTaken) {
  Items().SetSlot(4, Misc(CRPGData::kUsableMiscItem, 3));
  Items().SetSlot(5, Misc(kPotion, 2));
  Hold(Misc(CRPGData::kUsableMiscItem, 1));
  listener.Take();
  EXPECT_TRUE(data.TakeUsableItem(2, 4));
  EXPECT_EQ(Items().GetSlot(4).ItemType, 0u);
  EXPECT_TRUE(data.TakeUsableItem(1, 0));
  EXPECT_TRUE(Mouse().IsEmpty());
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 4", "Slot 1 0"}));

  Items().SetSlot(4, Misc(CRPGData::kUsableMiscItem, 1));
  data.GetAvatar().GetEquipment().SetSlot(4, Equipment(kRing));
  // Slot 4 holds a usable item throughout, so a call that searched for one instead of checking the
  // named slot would fail here. The pairs name potions, an empty slot, a worn ring and the
  // starting potions.
  for (const auto& [container, slot] : std::vector<std::pair<uint32_t, uint16_t>>{{2, 5}, {2, 6}, {11, 4}, {2, 0}}) {
    EXPECT_FALSE(data.TakeUsableItem(container, slot)) << container << " " << slot;
  }
  EXPECT_EQ(Items().GetSlot(5), Misc(kPotion, 2));
  EXPECT_TRUE(listener.Take().empty());
}

TEST_F(RPGDataItemsTest, ReturningTheMouseContent) {
  // Picked up, then the inventory sorted: the source slot now holds another item.
  Items().SetSlot(1, Equipment(kArmour));
  Items().SetSlot(2, Equipment(kRing));
  data.ClickContainerSlot(2, 0, 5, 0);
  EXPECT_EQ(Mouse().GetHeldItem(), Misc(kPotion, 5));
  // Sorting closes the gap left by the potions, so the armour moves into their source slot 0. The
  // potions must then go to slot 2, the first free one, instead of overwriting it.
  data.SortInventory();
  EXPECT_EQ(Items().GetSlot(0), Equipment(kArmour));
  listener.Take();
  data.ReturnMouseContent();
  EXPECT_EQ(Items().GetSlot(0), Equipment(kArmour));
  EXPECT_EQ(Items().GetSlot(2), Misc(kPotion, 5));
  EXPECT_TRUE(Mouse().IsEmpty());
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 2", "Slot 1 0"}));

  // Back onto its own stack; what does not fit there goes elsewhere.
  data.ClickContainerSlot(2, 2, 3, 0);
  Items().SetSlot(2, Misc(kPotion, 19));
  // The stack has grown to 19 while 3 pieces were held: 1 fits back and the other 2 open a new
  // stack in slot 3.
  data.ReturnMouseContent();
  EXPECT_EQ(Items().GetSlot(2).Count, 20u);
  EXPECT_EQ(Items().GetSlot(3), Misc(kPotion, 2));

  // Replaced on the way: into the inventory, stacking.
  Hold(Misc(kPotion, 1));
  Mouse().SetSlot(0, Misc(kPotion, 1));
  // Slot 9, the source given by Hold, is ignored after the replacement; the potion joins slot 3
  // instead, 2 + 1 = 3.
  data.ReturnMouseContent();
  EXPECT_EQ(Items().GetSlot(3), Misc(kPotion, 3));

  // An item taken off goes back onto its slot while that is free and fits.
  data.ClickContainerSlot(11, 6, 1, 0);
  listener.Take();
  data.ReturnMouseContent();
  EXPECT_EQ(data.GetAvatar().GetEquipment().GetSlot(6), Equipment(kSword));
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"AvatarEquipment 6", "Slot 11 6", "Slot 1 0"}));
  data.ReturnMouseContent();  // nothing held: only the notice
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 1 0"}));
}

TEST_F(RPGDataItemsTest, PlainChangesAndWhatCommandsMayName) {
  EXPECT_FALSE(data.AddItem(CResItemSlot()));
  EXPECT_FALSE(data.AddItem(CResItemSlot(4, 1, CResGenericItemID(), 1)));
  // Slot 0 already holds 5 potions, so 15 of the 17 fill it to 20 and 2 start slot 1.
  EXPECT_TRUE(data.AddItem(Misc(kPotion, 17)));
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 0", "Slot 2 1"}));
  // Equipment is out of reach for RemoveItems and SetItem: the sword stays and no notice is sent.
  // Reading it with GetItemSlot does work, as checked below.
  data.RemoveItems(11, 6, 1);
  data.SetItem(11, 6, CResItemSlot());
  EXPECT_EQ(data.GetAvatar().GetEquipment().GetSlot(6), Equipment(kSword));
  data.RemoveItems(2, 1, 2);
  data.SetItem(1, 0, Equipment(kRing));
  data.NotifyItemReceived(1, kRing, 1, CResGenericItemID());
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 2 1", "Slot 1 0", "ItemReceived 1 4 1"}));
  data.ClearMouseInventory();
  EXPECT_TRUE(Mouse().IsEmpty());

  EXPECT_EQ(data.GetItemSlot(11, 6), Equipment(kSword));
  EXPECT_EQ(data.GetItemSlot(14, 6), CResItemSlot());  // nobody at position 2
  EXPECT_EQ(data.GetItemSlot(30, 6), CResItemSlot());
  EXPECT_EQ(&data.GetItemContainer(1), &Mouse());
  EXPECT_EQ(&data.GetItemContainer(7), &Items());
  struct Case {
    uint32_t container;
    uint16_t slot;
    bool valid;
  };
  // The mouse has the single slot 0, and equipment ends at slot 8. Containers 3 and 19 are the
  // avatar's spell book and quick slots; 4 + p and 20 + p are the heroes'. A hero's containers are
  // valid just while somebody stands at that position, so 12, 4 and 20 pass for Bran, while 13 and
  // 5 fail.
  for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{2, 500, true}, Case{11, 8, true}, Case{11, 9, false},
                        Case{12, 1, true}, Case{13, 1, false}, Case{3, 77, true}, Case{4, 0, true}, Case{5, 0, false},
                        Case{19, 2, true}, Case{20, 2, true}, Case{25, 0, false}, Case{0, 0, false}}) {
    EXPECT_EQ(data.IsContainerSlotValid(c.container, c.slot), c.valid) << c.container << " " << c.slot;
  }
  EXPECT_TRUE(data.IsItemContainerValid(12));
  EXPECT_FALSE(data.IsItemContainerValid(13));
}

TEST(RPGDataRulesTest, RequiredSkillsAllOrAnyOf) {
  CRPGSkillManager skills;
  skills.AddSkill(1, false);
  // The last argument chooses between any one skill (true) and all of them (false). An empty list
  // is met even when all are required.
  EXPECT_TRUE(CRPGData::HasRequiredSkills(skills, {}, false));
  EXPECT_TRUE(CRPGData::HasRequiredSkills(skills, {1, 2}, true));
  EXPECT_FALSE(CRPGData::HasRequiredSkills(skills, {1, 2}, false));
  EXPECT_FALSE(CRPGData::HasRequiredSkills(skills, {3}, true));
}

using RPGDataItemsDeathTest = RPGDataItemsTest;

TEST_F(RPGDataItemsDeathTest, CharacterEquipmentOutsideTheMouseContainersIsACallersError) {
  EXPECT_EQ(&data.GetCharEquipment(12), &data.FindHero(0)->GetEquipment());
  // Unlike GetItemSlot, which answers a bad container with an empty item, this call ends the
  // process. EXPECT_DEATH runs it in a child process, so the record here survives for the next
  // check.
  EXPECT_DEATH(data.GetCharEquipment(17), "CRPGData::GetCharEquipment: ");
  EXPECT_DEATH(data.GetCharEquipment(13), "CRPGData::GetCharEquipment: ");
}

namespace rpgdata {
namespace {

TEST_F(RPGDataItemsTest, TheSimulationFindsABoundIdInAFiguresEquipment) {
  // Generic bases here list kind 3 as their bound id.
  EXPECT_EQ(data.FindEquipmentSlot(0, 3), -1);
  // The lookup matches the bound id, not the item's own id, and returns the slot number, or -1
  // when nothing matches.
  data.FindEquipment(kRPGContainerAvatarEquipment)->SetSlot(6, Generic(kGenericSwordBase));
  EXPECT_EQ(data.FindEquipmentSlot(0, 3), 6);
  EXPECT_EQ(data.FindEquipmentSlot(1, 3), -1) << "Bran's equipment";
  EXPECT_EQ(data.FindEquipmentSlot(9, 3), -1) << "no such figure";
}

}  // namespace
}  // namespace rpgdata
