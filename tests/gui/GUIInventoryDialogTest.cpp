// The inventory dialog on a running campaign game: pages and their buttons,
// the destroy button's locks and confirmation, sorting, and rebuilding only
// for changes on the shown page.
#include "gui/GUIInventoryDialog.h"

#include <gtest/gtest.h>

#include "GUIItemDialogTest.h"
#include "base/StringConversion.h"
#include "rpg/RPGInventory.h"
#include "ui/UIButton.h"
#include "ui/UIMessageBoxDialog.h"
#include "script/ScriptTutorialTable.h"

namespace {

using namespace guiitems;

// The layout file is written before StartCampaign, because the dialog comes from the dialog
// manager of the game that call starts. The tests work on data, the player's own record, and then
// read the dialog's widgets or the commands sent.
class GUIInventoryDialogTest : public CGUIItemDialogTest {
 protected:
  void SetUp() override {
    CGUIItemDialogTest::SetUp();
    folder.Tmp().WriteFile("base/ui/dialogs/gui_inventory_dialog.xml", InventoryTestLayout());
    StartCampaign();
    // A failed ASSERT in StartCampaign leaves only that function, so without this check manager
    // could still be null in the next line.
    if (HasFatalFailure()) return;
    d = manager->GetInventoryDialog();
    ASSERT_NE(d, nullptr);
    // Slot 43, row 4 and column 3, is the last one in the test layout, so finding it shows that
    // the whole grid was loaded.
    ASSERT_NE(d->FindChild("gui_inventory_dialog_slot_43_button"), nullptr);
  }
  // Takes the part of the name after the dialog's prefix. The result of the search is dereferenced
  // unchecked, so the name must exist in InventoryTestLayout.
  CUIWidget& W(const char* name) const { return *d->FindChild(std::string("gui_inventory_dialog_") + name); }
  std::string Page() const { return WideToUtf8(W("page_info_label").GetText()); }
  // Calls the handler directly, with no widget and no pointer position. A disabled button does not
  // stop it, so the tests also see the limits the handlers keep themselves.
  void Left(void (CGUIInventoryDialog::*click)(CUIWidget*, const CUIMouseEvent*)) {
    const CUIMouseEvent e(kUIEventLeftUp, {}, {}, 0, 0, 0);
    (d->*click)(nullptr, &e);
  }
  void Open() {
    manager->ToggleInventory();
    ASSERT_TRUE(d->IsVisible());
  }

  CGUIInventoryDialog* d = nullptr;
};

TEST_F(GUIInventoryDialogTest, TheLastPageIsTheLastOccupiedOneAndThePageButtonsStopAtTheEnds) {
  Open();
  Left(&CGUIInventoryDialog::OnLastPageClick);
  EXPECT_EQ(Page(), "1");
  EXPECT_FALSE(W("last_page_button").IsEnabled());
  EXPECT_FALSE(W("prev_page_button").IsEnabled());

  // A page has 20 slots: 41 / 20 = 2 puts the ring on page 3, and 1990 / 20 = 99 puts the potions
  // on page 100.
  data->SetItem(2, 41, Equipment(kRing));
  data->SetItem(2, 1990, Misc(kPotion, 3));
  Left(&CGUIInventoryDialog::OnLastPageClick);
  EXPECT_EQ(Page(), "100");
  ASSERT_EQ(d->GetSlotWidgets().count(1990), 1u);  // the 100th page holds slots 1980 to 1999
  EXPECT_EQ(WideToUtf8(d->GetSlotWidgets().at(1990).button->GetText()), "3");
  // 1990 is slot 10 of its page (1990 - 1980), which is row 2, column 2 in rows of four, hence the
  // anchor 22.
  EXPECT_EQ(d->GetSlotWidgets().at(1990).button->GetParent(), d->FindChild("gui_inventory_dialog_slot_22_button"));
  EXPECT_FALSE(W("next_page_button").IsEnabled());
  EXPECT_FALSE(W("last_page_button").IsEnabled());
  // The button is disabled by now, but the handler still runs here and must stay on page 100 by
  // itself.
  Left(&CGUIInventoryDialog::OnNextPageClick);
  EXPECT_EQ(Page(), "100");
  Left(&CGUIInventoryDialog::OnPrevPageClick);
  EXPECT_EQ(Page(), "99");
  EXPECT_TRUE(d->GetSlotWidgets().empty());
  Left(&CGUIInventoryDialog::OnFirstPageClick);
  EXPECT_EQ(Page(), "1");
  Left(&CGUIInventoryDialog::OnNextPageClick);
  Left(&CGUIInventoryDialog::OnNextPageClick);
  EXPECT_EQ(Page(), "3");
  ASSERT_EQ(d->GetSlotWidgets().count(41), 1u);
  // The tutorial's question names the shown page from 0.
  SScriptTutorialQuery q;
  q.hook = EScriptTutorialHook::InventoryPageSelected;
  q.a = 2;
  EXPECT_EQ(widget->AnswerTutorialQuery(q), 1u);
  q.a = 3;
  EXPECT_EQ(widget->AnswerTutorialQuery(q), 0u);
}

TEST_F(GUIInventoryDialogTest, OnlyAChangeOnTheShownPageRebuildsIt) {
  data->SetItem(2, 0, Equipment(kRing));
  Open();
  // Widget ids are never given twice; a new button may take a freed one's
  // address.
  const int32_t ring = d->GetSlotWidgets().at(0).button->GetId();
  // Slot 45 belongs to page 3 while page 1 is shown, so the ring's button must survive with its
  // id.
  data->SetItem(2, 45, Misc(kPotion));
  EXPECT_EQ(d->GetSlotWidgets().at(0).button->GetId(), ring);
  EXPECT_EQ(d->GetSlotWidgets().size(), 1u);
  // Slot 3 is on the shown page. The rebuild replaces every button there, so even the untouched
  // ring gets a new id.
  data->SetItem(2, 3, Misc(kPotion));
  EXPECT_EQ(d->GetSlotWidgets().size(), 2u);
  EXPECT_NE(d->GetSlotWidgets().at(0).button->GetId(), ring);
}

TEST_F(GUIInventoryDialogTest, TheDestroyButtonFollowsTheMouseItemAndTheTutorialAndConfirmsFirst) {
  Open();
  // One state of the mouse: the item held in its slot 0, a spell id where 0 means none, and
  // whether the tutorial lock is set.
  struct SCase {
    const char* what;
    CResItemSlot held;
    uint32_t spell;
    bool locked;
    bool enabled;
  };
  const SCase cases[] = {
      {"an empty mouse", {}, 0, false, false},
      {"a ring", Equipment(kRing), 0, false, true},
      {"a spell", {}, 1000, false, false},
      {"a flagged miscellaneous item", Misc(kKeepsake), 0, false, false},
      {"the tutorial's lock", Equipment(kRing), 0, true, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CRPGInventoryMouse& mouse = data->GetInventory().GetMouseInventory();
    mouse.Clear();
    if (c.spell) mouse.SetSpell(c.spell);
    if (c.locked) manager->GetTutorialStates().SetState(CGUIInventoryDialog::kDestroyLockState);
    // The item goes in last, so the button is read with the spell and the lock of the case already
    // in place.
    data->SetItem(1, 0, c.held);
    EXPECT_EQ(W("delete_button").IsEnabled(), c.enabled);
    manager->GetTutorialStates().ResetState(CGUIInventoryDialog::kDestroyLockState);
  }
  EXPECT_TRUE(W("delete_button").IsEnabled());  // the reset gives it back with a ring held

  // OK sends the destroy command; hiding the inventory closes an open box.
  Left(&CGUIInventoryDialog::OnDestroyClick);
  auto* box = dynamic_cast<CUIMessageBoxDialog*>(d->GetConfirmation());
  ASSERT_NE(box, nullptr);
  box->Close(EMessageBoxResult(0));
  Frame();
  EXPECT_EQ(d->GetConfirmation(), nullptr);
  ASSERT_EQ(Sent(4049).size(), 1u);
  EXPECT_EQ(Sent(4049)[0].bytes, Record({}));
  Left(&CGUIInventoryDialog::OnDestroyClick);
  ASSERT_NE(d->GetConfirmation(), nullptr);
  // The second box gets no answer. Hiding the dialog must remove it and its modal layer without a
  // second destroy command, so the count stays at 1.
  manager->ToggleInventory();
  Frame();
  EXPECT_EQ(d->GetConfirmation(), nullptr);
  EXPECT_TRUE(ui.Desktop().GetModalLayers().empty());
  EXPECT_EQ(Sent(4049).size(), 1u);

  // The inventory is hidden at this point, and the sort handler still sends its command, a record
  // with nothing but the player's id.
  Left(&CGUIInventoryDialog::OnSortClick);
  ASSERT_EQ(Sent(4061).size(), 1u);
  EXPECT_EQ(Sent(4061)[0].bytes, Record({}));
}

}  // namespace
