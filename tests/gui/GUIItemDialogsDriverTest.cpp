// The item dialogs driven through the input of a running campaign game: the
// I key, dragging a sword onto the right hand, taking everything from a
// chest and buying from a merchant, each seen in the dialogs after the step.
#include <gtest/gtest.h>

#include "GUIItemDialogTest.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayer.h"
#include "gui/GUIEquipmentDialog.h"
#include "gui/GUIInventoryDialog.h"
#include "gui/GUILootDialog.h"
#include "gui/GUIMerchantDialog.h"
#include "rpg/RPGInventory.h"
#include "support/GdTestAspectRecord.h"
#include "support/GdTestCombat.h"
#include "ui/UIButton.h"

namespace {

using namespace guiitems;

class GUIItemDialogsDriverTest : public CGUIItemDialogTest {
 protected:
  void SetUp() override {
    CGUIItemDialogTest::SetUp();
    // Side by side: merchant, equipment, inventory; the loot over the equipment.
    folder.Tmp().WriteFile("base/ui/dialogs/gui_equipment_dialog.xml", EquipmentTestLayout(290));
    folder.Tmp().WriteFile("base/ui/dialogs/gui_inventory_dialog.xml", InventoryTestLayout(720));
    folder.Tmp().WriteFile("base/ui/dialogs/gui_merchant_dialog.xml", MerchantTestLayout());
    folder.Tmp().WriteFile("base/ui/dialogs/gui_loot_dialog.xml", LootTestLayout());
    StartCampaign();
  }
  void ClickOn(const CUIWidget& w) {
    const SUIRect& r = w.GetAbsoluteRect();
    Click(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static SUIPoint Centre(const CUIWidget& w) {
    const SUIRect& r = w.GetAbsoluteRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  CUIWidget& Inventory(const char* name) const {
    return *manager->GetInventoryDialog()->FindChild(std::string("gui_inventory_dialog_") + name);
  }
  CUIWidget& Equipment(const char* name) const {
    return *manager->GetEquipmentDialog()->FindChild(std::string("gui_equipment_dialog_") + name);
  }
};

TEST_F(GUIItemDialogsDriverTest, ASwordDraggedOntoTheRightHandALootedChestAndAPurchase) {
  CGUIInventoryDialog* inventory = manager->GetInventoryDialog();
  CGUIEquipmentDialog* equipment = manager->GetEquipmentDialog();
  data->SetItem(2, 0, guiitems::Equipment(kSetSword));
  data->AddCoins(100);
  ui.Input().Key(SDL_SCANCODE_I, true);
  Frame();
  ui.Input().Key(SDL_SCANCODE_I, false);
  Frames(3);
  ASSERT_TRUE(inventory->IsVisible());
  ASSERT_TRUE(equipment->IsVisible());
  ASSERT_EQ(inventory->GetSlotWidgets().count(0), 1u);
  Frames(4);
  EXPECT_EQ(WideToUtf8(Inventory("gold_amount_label").GetText()), "100");

  const std::string meleeBefore = WideToUtf8(Equipment("melee_damage_value_label").GetText());
  const SUIPoint from = Centre(*inventory->GetSlotWidgets().at(0).button);
  const SUIPoint to = Centre(Equipment("slot_right_hand_button"));
  Drag(1, from.x, from.y, to.x, to.y);
  Frames(9);
  EXPECT_EQ(Sent(4025).size(), 2u);
  EXPECT_EQ(data->GetAvatar().GetEquipment().GetSlot(6), guiitems::Equipment(kSetSword));
  ASSERT_EQ(equipment->GetSlotWidgets().count(6), 1u);
  EXPECT_EQ(equipment->GetSlotWidgets().at(6).button->GetParent(), &Equipment("slot_right_hand_button"));
  EXPECT_NE(WideToUtf8(Equipment("melee_damage_value_label").GetText()), meleeBefore);
  EXPECT_TRUE(inventory->GetSlotWidgets().empty());

  // A chest: take everything.
  CGdFigure* chest = GdTestCreateFighter(human->GetTeam(), 30.0f, 30.0f);
  auto* loot = new CGdAspectLoot(chest);
  loot->AddLootEntry({100, 1, kRing, 0, 0});
  loot->AddLootEntry({100, 3, kPotion, 0, 0});
  loot->CreateLoot(0);
  loot->SetCurrentLooter(human->GetId());
  human->SetCurrentLootTarget(chest->GetId());
  dynamic_cast<CGdPlayer*>(human)->NotifyLootOpened(chest->GetId());
  CGUILootDialog* lootDialog = manager->GetLootDialog();
  ASSERT_TRUE(lootDialog->IsVisible());
  ClickOn(*lootDialog->FindChild("gui_loot_dialog_loot_all_button"));
  Frames(9);
  EXPECT_FALSE(lootDialog->IsVisible());
  uint16_t count = 0;
  EXPECT_FALSE(data->GetInventory().GetItems().FindItemSlots(guiitems::Equipment(kRing), count).empty());

  // A merchant: one potion for its value, 10 coins, as the merchant aspect charges.
  CGdFigure* trader = GdTestCreateFighter(human->GetTeam(), 34.0f, 30.0f);
  GdTestLoadAspect(trader, MerchantRecord(1.0f, MerchantStock(3)), kGdModeMap);
  human->NotifyMerchantReached(trader->GetId());
  CGUIMerchantDialog* merchant = manager->GetMerchantDialog();
  ASSERT_TRUE(merchant->IsVisible());
  ASSERT_TRUE(inventory->IsVisible());
  Frames(4);
  EXPECT_EQ(WideToUtf8(Inventory("gold_amount_label").GetText()), "100");
  ClickOn(*merchant->GetSlotWidgets().at(0).button);
  Frames(9);
  EXPECT_EQ(Sent(4057).size(), 1u);
  EXPECT_EQ(WideToUtf8(Inventory("gold_amount_label").GetText()), "90");
}

}  // namespace
