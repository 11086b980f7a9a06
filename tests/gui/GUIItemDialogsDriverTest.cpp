// The item dialogs driven through the input of a running campaign game: the
// I key, dragging a sword onto the right hand, taking everything from a
// chest and buying from a merchant, each seen in the dialogs after the step;
// the B key and a spell dragged into a quick slot of the selected avatar,
// seen on the action bar; and the same script giving the same commands in a
// second game.
#include <gtest/gtest.h>

#include "GUIItemDialogTest.h"
#include "base/StringConversion.h"
#include "content/GdTestGameData.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayer.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIActionButton.h"
#include "gui/GUIActionCastSpell.h"
#include "gui/GUIEquipmentDialog.h"
#include "gui/GUIGameControls.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIInventoryDialog.h"
#include "gui/GUILootDialog.h"
#include "gui/GUIMerchantDialog.h"
#include "gui/GUISpellbookDialog.h"
#include "rpg/RPGInventory.h"
#include "script/ScriptTutorialTable.h"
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
    folder.Tmp().WriteFile("base/ui/dialogs/gui_spellbook_dialog.xml", SpellbookTestLayout());
    StartCampaign();
  }
  void Key(SDL_Scancode key) {
    ui.Input().Key(key, true);
    Frame();
    ui.Input().Key(key, false);
    Frames(3);
  }
  void DragBetween(const CUIWidget& from, const CUIWidget& to) {
    const SUIPoint a = Centre(from), b = Centre(to);
    Drag(1, a.x, a.y, b.x, b.y);
  }
  void ItemScript();
  void SpellScript();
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

void GUIItemDialogsDriverTest::ItemScript() {
  CGUIInventoryDialog* inventory = manager->GetInventoryDialog();
  CGUIEquipmentDialog* equipment = manager->GetEquipmentDialog();
  data->SetItem(2, 0, guiitems::Equipment(kSetSword));
  data->AddCoins(100);
  Key(SDL_SCANCODE_I);
  ASSERT_TRUE(inventory->IsVisible());
  ASSERT_TRUE(equipment->IsVisible());
  ASSERT_EQ(inventory->GetSlotWidgets().count(0), 1u);
  Frames(4);
  EXPECT_EQ(WideToUtf8(Inventory("gold_amount_label").GetText()), "100");

  const std::string meleeBefore = WideToUtf8(Equipment("melee_damage_value_label").GetText());
  DragBetween(*inventory->GetSlotWidgets().at(0).button, Equipment("slot_right_hand_button"));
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

// With the avatar selected, a spell of its book dragged into quick slot 2
// goes there in the step and shows on the action bar at column 2.
// (The avatar is a plain figure of the test data made the party's avatar.)
void GUIItemDialogsDriverTest::SpellScript() {
  CGdFigure* avatar = GdTestCreateFighter(human->GetTeam(), 40.0f, 40.0f, gdtest::kUnitWolf, human->GetId());
  ASSERT_NE(avatar, nullptr);
  human->SetAvatarFigure(avatar->GetId());
  data->GetAvatar().GetSpellBook().SetSlot(0, gdtest::kSpellCast);
  controls->GetSelectionManager().AddEntityAndNotify(avatar, kGUISlotActive);
  Frames(2);
  CGUIActionBar* bar = widget->GetActionBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetButton(0, 2)->GetAction(), nullptr);

  // B toggles the character dialogs with the book: dialogs still open (after
  // the item script) close first.
  if (manager->GetEquipmentDialog()->IsVisible()) Key(SDL_SCANCODE_B);
  Key(SDL_SCANCODE_B);
  auto* book = dynamic_cast<CGUISpellbookDialog*>(widget->FindChild("gui_spellbook_dialog"));
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(book->IsVisible());
  CUIWidget* bookSlot = book->FindChild("gui_spellbook_dialog_spell_slot_00_button");
  CUIWidget* quickSlot = book->FindChild("gui_spellbook_dialog_mem_avatar_slot_2_button");
  ASSERT_EQ(bookSlot->GetChildren().size(), 1u);
  const size_t before = Sent(4025).size();
  DragBetween(*bookSlot->GetChildAt(0), *quickSlot);
  Frames(9);
  EXPECT_EQ(Sent(4025).size(), before + 2);
  EXPECT_EQ(data->GetAvatar().GetSpellMemory().GetSpell(2), gdtest::kSpellCast);
  EXPECT_EQ(quickSlot->GetChildren().size(), 1u);
  const auto* cast = dynamic_cast<const CGUIActionCastSpell*>(bar->GetButton(0, 2)->GetAction());
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->GetSpellID(), gdtest::kSpellCast);
}

TEST_F(GUIItemDialogsDriverTest, ASwordDraggedOntoTheRightHandALootedChestAndAPurchase) { ItemScript(); }

TEST_F(GUIItemDialogsDriverTest, ASpellDraggedIntoQuickSlotTwoOfTheSelectedAvatarShowsOnTheBarAtColumnTwo) {
  SpellScript();
}

// The pointer over an item of a set lights the shown members of the set in
// the equipment, inventory and merchant dialogs, and leaving clears them; a
// wheel notch over a ring moves the lit slot to the left ring (kind 3), and
// a right click then uses the ring on that slot.
TEST_F(GUIItemDialogsDriverTest, AHoveredSetItemLightsItsMembersInThreeDialogsAndARightClickUsesTheLitSlot) {
  data->SetItem(2, 0, guiitems::Equipment(kSetSword));
  data->SetItem(2, 1, guiitems::Equipment(kRing));
  data->GetAvatar().GetEquipment().SetSlot(1, guiitems::Equipment(kSetHelmet));
  CGdFigure* trader = GdTestCreateFighter(human->GetTeam(), 34.0f, 30.0f);
  GdTestLoadAspect(trader, MerchantRecord(1.0f, {guiitems::Equipment(kSetShield), guiitems::Equipment(kRing)}),
                   kGdModeMap);
  Key(SDL_SCANCODE_I);
  human->NotifyMerchantReached(trader->GetId());
  Frames(4);
  CGUIInventoryDialog* inventory = manager->GetInventoryDialog();
  CGUIEquipmentDialog* equipment = manager->GetEquipmentDialog();
  CGUIMerchantDialog* merchant = manager->GetMerchantDialog();
  ASSERT_TRUE(inventory->IsVisible());
  ASSERT_TRUE(merchant->IsVisible());
  const auto lit = [](const CGUIInventoryDialogBase& d, uint16_t slot) {
    return d.GetSlotWidgets().at(slot).highlight->GetBackgroundColor() == CGUIInventoryDialogBase::kHighlightOn;
  };
  ASSERT_EQ(equipment->GetSlotWidgets().count(1), 1u);
  ASSERT_EQ(merchant->GetSlotWidgets().count(1), 1u);
  const SUIPoint sword = Centre(*inventory->GetSlotWidgets().at(0).button);
  MoveTo(sword.x, sword.y);
  EXPECT_TRUE(lit(*inventory, 0));
  EXPECT_FALSE(lit(*inventory, 1));
  EXPECT_TRUE(lit(*equipment, 1));
  EXPECT_TRUE(lit(*merchant, 0));
  EXPECT_FALSE(lit(*merchant, 1));
  MoveTo(5.0f, 700.0f);
  EXPECT_FALSE(lit(*inventory, 0));
  EXPECT_FALSE(lit(*equipment, 1));
  EXPECT_FALSE(lit(*merchant, 0));

  const SUIPoint ring = Centre(*inventory->GetSlotWidgets().at(1).button);
  MoveTo(ring.x, ring.y);
  EXPECT_EQ(equipment->GetHighlightedSlotKind(), 4u);
  ui.Input().Wheel(-1);
  Frame();
  EXPECT_EQ(equipment->GetHighlightedSlotKind(), 3u);
  Click(3, ring.x, ring.y);
  ASSERT_EQ(Sent(4065).size(), 1u);
  EXPECT_EQ(Sent(4065)[0].bytes, Record({{0, 1}, {3, 2}, {2, 1}, {1, 2}}));
}

// The interface's commands are all a replay holds of it: the same script in
// a second game sends the same records.
TEST_F(GUIItemDialogsDriverTest, TheScriptSendsTheSameBytesInASecondGame) {
  ItemScript();
  SpellScript();
  const std::vector<SSent> first = sent;
  ASSERT_FALSE(HasFailure());
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
  sent.clear();
  // The game clock from where the first game began, so that the frames fall
  // on the same steps.
  env.Clock().time = 0.0f;
  StartCampaign();
  ASSERT_FALSE(HasFatalFailure());
  ItemScript();
  SpellScript();
  EXPECT_EQ(sent, first);
}

// The tutorial's question which inventory page is shown: the page the
// player turned to with the page buttons.
TEST_F(GUIItemDialogsDriverTest, TheTutorialsInventoryPageQuestionFollowsThePageButtons) {
  Key(SDL_SCANCODE_I);
  ASSERT_TRUE(manager->GetInventoryDialog()->IsVisible());
  const auto shown = [&](uint32_t page) {
    SScriptTutorialQuery q;
    q.hook = EScriptTutorialHook::InventoryPageSelected;
    q.a = page;
    return widget->AnswerTutorialQuery(q);
  };
  EXPECT_EQ(shown(0), 1u);
  EXPECT_EQ(shown(1), 0u);
  // The test layout stacks the dialog's small buttons in its corner: this
  // one moves below the slots, where a click finds it.
  Inventory("next_page_button").SetRect({100, 330, 120, 350}, 0);
  ClickOn(Inventory("next_page_button"));
  Frames(2);
  EXPECT_EQ(manager->GetInventoryDialog()->GetPage(), 1u);
  EXPECT_EQ(shown(0), 0u);
  EXPECT_EQ(shown(1), 1u);
}

}  // namespace
