// The spell book over a running game: pages of sixteen spells, the quick
// slots of the avatar and of a hero, the commands of clicks, right clicks
// and drags, and what closing the book does with a spell on the mouse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUIItemDialogTest.h"
#include "content/GdTestGameData.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUISpellbookDialog.h"
#include "rpg/RPGData.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"

namespace {

// SetUp writes the layouts, starts the game and fetches the dialog; the tests then set slots in
// the RPG data and call the dialog's handlers directly, reading the commands from sent.
class GUISpellbookDialogTest : public CGUIRunningGameTest {
 protected:
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    folder.WriteFile("base/ui/dialogs/gui_spellbook_dialog.xml", SpellbookTestLayout());
    // The second file serves the wide form of the dialog, which the last test builds itself.
    folder.WriteFile("base/ui/dialogs/gui_spellbook_dialog_01.xml", SpellbookTestLayout());
    StartGame();
    data = widget->GetLocalRPGData();
    ASSERT_NE(data, nullptr);
    dialogs = widget->GetIngameDialogManager();
    dialog = dynamic_cast<CGUISpellbookDialog*>(widget->FindChild("gui_spellbook_dialog"));
    ASSERT_NE(dialog, nullptr);
  }
  // ToggleSpellBook flips the book, so one that was open is closed by the first call and opened by
  // the second. Either way it ends up freshly opened and filled from the slots set just before.
  void Show(uint32_t member) {
    dialogs->SelectPartyMember(member);
    dialogs->ToggleSpellBook();
    if (!dialog->IsVisible()) dialogs->ToggleSpellBook();
    ASSERT_TRUE(dialog->IsVisible());
  }
  CUIWidget* Find(const std::string& name) { return widget->FindChild(name); }
  // The spell buttons inside the widget (a slot holds at most one).
  static size_t Buttons(const CUIWidget* slot) { return slot ? slot->GetChildren().size() : 0; }
  size_t BookButtons() {
    size_t n = 0;
    for (int i = 0; i < 16; ++i) {
      // Slots are named by row and column of a 4 x 4 grid: i = 6 gives 12.
      n += Buttons(Find("gui_spellbook_dialog_spell_slot_" + std::to_string(i / 4) + std::to_string(i % 4) + "_button"));
    }
    return n;
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const SSent& c : sent) ids.push_back(c.id);
    return ids;
  }

  CRPGData* data = nullptr;
  CGUIIngameDialogManager* dialogs = nullptr;
  CGUISpellbookDialog* dialog = nullptr;
  const CUIMouseEvent leftUp{kUIEventLeftUp, {}, {}, 0, 0, 0};
  const CUIMouseEvent rightUp{kUIEventRightUp, {}, {}, 0, 0, 0};
};

TEST_F(GUISpellbookDialogTest, TwentySpellsFillOnePageAndFourOfTheNextAndThePagesStopAtTen) {
  for (uint16_t slot = 0; slot < 20; ++slot) data->GetAvatar().GetSpellBook().SetSlot(slot, gdtest::kSpellCast);
  Show(0);
  EXPECT_EQ(BookButtons(), 16u);
  EXPECT_EQ(Find("gui_spellbook_dialog_page_info_label")->GetText(), u"1");
  EXPECT_FALSE(Find("gui_spellbook_dialog_prev_page_button")->IsEnabled());
  dialog->OnNextPageClick(nullptr, &leftUp);
  EXPECT_EQ(BookButtons(), 4u);
  // Book slot 19 is the last one filled: 19 - 16 = 3 is row 0, column 3, and the next place, 10,
  // stays empty.
  EXPECT_EQ(Buttons(Find("gui_spellbook_dialog_spell_slot_03_button")), 1u);
  EXPECT_EQ(Buttons(Find("gui_spellbook_dialog_spell_slot_10_button")), 0u);
  // Pages count from 0 and the label from 1. From page 1, twelve more clicks would reach 13, but
  // the dialog stays at 9.
  for (int i = 0; i < 12; ++i) dialog->OnNextPageClick(nullptr, &leftUp);
  EXPECT_EQ(dialog->GetPage(), 9u);
  EXPECT_EQ(Find("gui_spellbook_dialog_page_info_label")->GetText(), u"10");
  EXPECT_FALSE(Find("gui_spellbook_dialog_next_page_button")->IsEnabled());
  EXPECT_EQ(BookButtons(), 0u);
  // A click on an empty book slot of the page names the slot of the book.
  sent.clear();
  dialog->OnBookSlotMouseUp(Find("gui_spellbook_dialog_spell_slot_12_button"), &leftUp);
  dialog->OnBookSlotMouseUp(Find("gui_spellbook_dialog_spell_slot_12_button"), &rightUp);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 4025u);
  // Container 3, slot 9 x 16 + 6 (row 1, column 2) = 150, one piece, no split.
  EXPECT_EQ(sent[0].bytes.substr(4), std::string("\x03\x96\x00\x01\x00\0\0\0\0", 9));
}

TEST_F(GUISpellbookDialogTest, ARightClickEmptiesAQuickSlotInTheStepAndTheBookIgnoresIt) {
  data->GetAvatar().GetSpellMemory().SetSlot(2, gdtest::kSpellCast);
  data->GetAvatar().GetSpellBook().SetSlot(0, gdtest::kSpellCast);
  Show(0);
  CUIWidget* slot2 = Find("gui_spellbook_dialog_mem_avatar_slot_2_button");
  ASSERT_EQ(Buttons(slot2), 1u);
  sent.clear();
  // The spell button is the slot widget's child. The book ignores its right click, so the 4032
  // from the quick slot is the sole command.
  dialog->OnBookButtonMouseUp(Find("gui_spellbook_dialog_spell_slot_00_button")->GetChildAt(0), &rightUp);
  dialog->OnMemoryButtonMouseUp(slot2->GetChildAt(0), &rightUp);
  ASSERT_EQ(Ids(), (std::vector<uint32_t>{4032}));
  EXPECT_EQ(sent[0].bytes.substr(4), std::string("\x13\x02\x00", 3));
  // The click only asks; the slot is emptied when a step runs the command, and the open book then
  // drops the button without being shown again.
  Frames(30);
  EXPECT_EQ(data->GetAvatar().GetSpellMemory().GetSpell(2), 0u);
  EXPECT_EQ(Buttons(slot2), 0u);
}

TEST_F(GUISpellbookDialogTest, DraggingOutPicksUpOnlyWithAnEmptyMouseAndClosingDropsAHeldSpell) {
  data->GetAvatar().GetSpellMemory().SetSlot(1, gdtest::kSpellCast);
  Show(0);
  CUIWidget* button = Find("gui_spellbook_dialog_mem_avatar_slot_1_button")->GetChildAt(0);
  ASSERT_NE(button, nullptr);
  // The two events differ in the fourth argument alone: 1 with the button held, 0 without.
  const CUIMouseEvent leaveHeld(kUIEventMouseMove, {}, {}, 1, 0, 0);
  const CUIMouseEvent leaveFree(kUIEventMouseMove, {}, {}, 0, 0, 0);
  sent.clear();
  dialog->OnMemoryButtonMouseLeave(button, &leaveFree);
  EXPECT_TRUE(sent.empty());
  dialog->OnMemoryButtonMouseLeave(button, &leaveHeld);
  ASSERT_EQ(Ids(), (std::vector<uint32_t>{4025}));
  // The pickup has to be carried out before the next part, which depends on a spell being on the
  // mouse.
  Frames(30);
  ASSERT_TRUE(data->GetInventory().GetMouseInventory().HoldsSpell());
  // With the spell on the mouse, a drag out of another slot does nothing.
  data->GetAvatar().GetSpellMemory().SetSlot(3, gdtest::kSpellCast);
  // The slot was set directly in the data, so its button is there only after a refresh.
  dialogs->RefreshSpellBook();
  CUIWidget* other = Find("gui_spellbook_dialog_mem_avatar_slot_3_button")->GetChildAt(0);
  ASSERT_NE(other, nullptr);
  sent.clear();
  dialog->OnMemoryButtonMouseLeave(other, &leaveHeld);
  EXPECT_TRUE(sent.empty());
  // The book has been open since Show, so this toggle closes it, and with the refused drag having
  // sent nothing, 4031 stands alone.
  dialogs->ToggleSpellBook();
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{4031}));
}

TEST_F(GUISpellbookDialogTest, AHeroShowsThreeQuickSlotsAndTheAutomaticPanelAndSlotsWithoutAWidgetGetNoButton) {
  data->AddHero(0, gdtest::kUnitHero);
  CRPGHero& hero = *data->FindHero(0);
  hero.GetSpellMemory().SetSlot(0, gdtest::kSpellCast);
  hero.GetSpellMemory().SetSlot(5, gdtest::kSpellCast);  // beyond a hero's three
  // The avatar gets a spell too, so that the empty avatar slots checked later show they were
  // cleared for the hero, not that there was nothing to show.
  data->GetAvatar().GetSpellMemory().SetSlot(0, gdtest::kSpellCast);
  Show(0);
  EXPECT_TRUE(Find("gui_spellbook_spell_mem_avatar")->IsVisible());
  EXPECT_FALSE(Find("gui_spellbook_spell_mem_hero")->IsVisible());
  EXPECT_FALSE(Find("gui_spellbook_autospell_hero")->IsVisible());
  dialog->OnBroadcast(nullptr);
  EXPECT_FALSE(Find("gui_spellbook_autospell_hero_button")->IsEnabled());
  const SUIRect r = Find("gui_spellbook_dialog_mem_avatar_slot_0_button")->GetChildAt(0)->GetRect();
  EXPECT_EQ(r.right - r.left, 25.0f);
  EXPECT_EQ(r.bottom - r.top, 25.0f);

  // The book is still open, and selecting a member refills it in place.
  dialogs->SelectPartyMember(1);
  EXPECT_FALSE(Find("gui_spellbook_spell_mem_avatar")->IsVisible());
  EXPECT_TRUE(Find("gui_spellbook_spell_mem_hero")->IsVisible());
  EXPECT_TRUE(Find("gui_spellbook_autospell_hero")->IsVisible());
  EXPECT_EQ(Buttons(Find("gui_spellbook_dialog_mem_hero_slot_0_button")), 1u);
  for (int q = 1; q < 3; ++q) {
    EXPECT_EQ(Buttons(Find("gui_spellbook_dialog_mem_hero_slot_" + std::to_string(q) + "_button")), 0u);
  }
  for (int q = 0; q < 8; ++q) {
    EXPECT_EQ(Buttons(Find("gui_spellbook_dialog_mem_avatar_slot_" + std::to_string(q) + "_button")), 0u);
  }
  // The automatic panel's button flips the hero's automatic spell memory
  // (hero position 1, the new flag); a right click does nothing.
  for (uint32_t on : {0u, 1u}) {
    SCOPED_TRACE(on);
    // Setting the flag anew in each pass makes it independent of the command sent before: 0 must
    // ask for 1, and 1 for 0.
    data->SetHeroAutoSpellMemory(1, on);
    sent.clear();
    dialog->OnAutoMemoryClick(Find("gui_spellbook_autospell_hero_button"), &leftUp);
    dialog->OnAutoMemoryClick(Find("gui_spellbook_autospell_hero_button"), &rightUp);
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{4063}));
    EXPECT_EQ(sent[0].bytes.substr(4), std::string(on ? "\x01\0\0\0\0" : "\x01\x01\0\0\0", 5));
  }

  // The wide layout's quick-slot buttons are 25 x 24.
  auto* wide = new CGUISpellbookDialog(dialogs, widget, true);
  widget->AddChild(wide);
  dialogs->SelectPartyMember(0);
  wide->SetVisible(1);
  // Both books use the same widget names, so the search starts at the wide one; Find would search
  // the whole game widget.
  CUIWidget* slot = wide->FindChild("gui_spellbook_dialog_mem_avatar_slot_0_button");
  ASSERT_EQ(Buttons(slot), 1u);
  const SUIRect w = slot->GetChildAt(0)->GetRect();
  EXPECT_EQ(w.right - w.left, 25.0f);
  EXPECT_EQ(w.bottom - w.top, 24.0f);
  widget->RemoveChild(wide, 1);
}

}  // namespace
