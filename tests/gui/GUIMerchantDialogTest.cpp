// The merchant dialog on a running campaign game: pages of the stock, tabs,
// buying and selling clicks, and the end of the trade.
#include "gui/GUIMerchantDialog.h"

#include <gtest/gtest.h>

#include "GUIItemDialogTest.h"
#include "base/StringConversion.h"
#include "gd/entity/GdFigure.h"
#include "support/GdTestAspectRecord.h"
#include "support/GdTestCombat.h"
#include "ui/UIButton.h"

namespace {

using namespace guiitems;

// Runs the dialog inside a started campaign. The layout file is written before the campaign
// starts, and the dialog is fetched from the manager only afterwards.
class GUIMerchantDialogTest : public CGUIItemDialogTest {
 protected:
  void SetUp() override {
    CGUIItemDialogTest::SetUp();
    folder.Tmp().WriteFile("base/ui/dialogs/gui_merchant_dialog.xml", MerchantTestLayout());
    StartCampaign();
    // A fatal assertion inside StartCampaign() leaves only that function, so SetUp has to stop
    // here itself before it uses the manager.
    if (HasFatalFailure()) return;
    d = manager->GetMerchantDialog();
    ASSERT_NE(d, nullptr);
  }
  uint32_t Merchant(size_t entries, float x = 30.0f) {
    CGdFigure* merchant = GdTestCreateFighter(human->GetTeam(), x, 30.0f);
    GdTestLoadAspect(merchant, MerchantRecord(1.0f, MerchantStock(entries)), kGdModeMap);
    return merchant->GetId();
  }
  // Opens the dialog by the notice that the human has reached the merchant. It has to be visible
  // at once, with no frame run in between.
  void Trade(uint32_t merchant) {
    human->NotifyMerchantReached(merchant);
    ASSERT_TRUE(d->IsVisible());
  }
  std::string Page() const {
    return WideToUtf8(d->FindChild("gui_merchant_dialog_page_info_label")->GetText());
  }
  // Calls the handler directly with a left button release and a null widget, so it suits only
  // handlers that do not need their sender.
  void Left(void (CGUIMerchantDialog::*click)(CUIWidget*, const CUIMouseEvent*)) {
    const CUIMouseEvent e(kUIEventLeftUp, {}, {}, 0, 0, 0);
    (d->*click)(nullptr, &e);
  }
  bool Enabled(const char* button) const {
    return d->FindChild(std::string("gui_merchant_dialog_") + button + "_button")->IsEnabled();
  }

  CGUIMerchantDialog* d = nullptr;
};

// A page holds 20 entries. 45 entries fill 0-19, 20-39 and 40-44, so the last page is the third.
// With 230 the jump ends at page 11 with 200-219, and entries 220-229 stay out of its reach.
TEST_F(GUIMerchantDialogTest, TheLastPageIsTheLastFilledOneUpToOnePastTheTen) {
  struct SCase {
    size_t entries;
    const char* last;
    std::vector<uint16_t> shown;  // first and last index shown there
  };
  const SCase cases[] = {{0, "1 / 10", {}}, {45, "3 / 10", {40, 44}}, {230, "11 / 10", {200, 219}}};
  float x = 20.0f;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.entries);
    Trade(Merchant(c.entries, x += 4.0f));
    EXPECT_EQ(Page(), "1 / 10");
    EXPECT_EQ(d->GetTab(), 1u);
    Left(&CGUIMerchantDialog::OnLastPageClick);
    EXPECT_EQ(Page(), c.last);
    EXPECT_FALSE(Enabled("last_page"));
    // The empty stock has no first and last index, so reading c.shown[0] has to wait for this
    // check.
    if (c.shown.empty()) {
      EXPECT_TRUE(d->GetSlotWidgets().empty());
    } else {
      EXPECT_EQ(d->GetSlotWidgets().begin()->first, c.shown[0]);
      EXPECT_EQ(d->GetSlotWidgets().rbegin()->first, c.shown[1]);
      // Widgets are keyed by stock index but anchors by place on the page: entry 40 on page 3 sits
      // in anchor 0.
      EXPECT_EQ(d->GetSlotWidgets().begin()->second.button->GetParent(), d->GetSlotAnchor(0));
    }
    manager->ShowMerchant(false);
  }
  // Next stops at the tenth page, empty or not.
  Trade(Merchant(45));
  // Nine clicks lead from page 1 to page 10 and the other three change nothing, although only
  // three pages are filled.
  for (int i = 0; i < 12; ++i) Left(&CGUIMerchantDialog::OnNextPageClick);
  EXPECT_EQ(Page(), "10 / 10");
  EXPECT_FALSE(Enabled("next_page"));
}

TEST_F(GUIMerchantDialogTest, ClicksBuyOnePieceOrSellTheHeldStackAndRightClicksAndModifiersDoNothing) {
  const uint32_t merchant = Merchant(45);
  Trade(merchant);
  CUIButton* entry = d->GetSlotWidgets().at(1).button;  // two potions
  const CUIMouseEvent left(kUIEventLeftUp, {}, {}, 0, 0, 0);
  const CUIMouseEvent right(kUIEventRightUp, {}, {}, 0, 0, 0);
  const CUIMouseEvent shifted(kUIEventLeftUp, {}, {}, 0, kUIModLeftShift, 0);
  d->OnItemMouseUp(entry, &right);
  d->OnItemMouseUp(entry, &shifted);
  d->OnNamedSlotMouseUp(d->GetSlotAnchor(7), &left);  // an empty slot with an empty mouse
  EXPECT_TRUE(Sent(4057).empty() && Sent(4054).empty());
  d->OnItemMouseUp(entry, &left);
  ASSERT_EQ(Sent(4057).size(), 1u);
  // The entry holds two potions, yet no 2 appears in the record: a click asks for one piece.
  EXPECT_EQ(Sent(4057)[0].bytes, Record({{merchant, 4}, {1, 2}, {1, 2}, {1, 4}}));

  // With a stack of seven held, a click on an empty slot and one on a stock entry both sell.
  data->SetItem(1, 0, Misc(kPotion, 7));
  d->OnNamedSlotMouseUp(d->GetSlotAnchor(0), &left);
  d->OnItemMouseUp(entry, &left);
  const std::vector<SSent> sales = Sent(4054);
  ASSERT_EQ(sales.size(), 2u);
  EXPECT_EQ(sales[0].bytes, Record({{merchant, 4}, {1, 1}, {0, 2}, {7, 2}}));
  // The click sends a command and leaves the held stack in place, so the second sale repeats the
  // first byte for byte.
  EXPECT_EQ(sales[1].bytes, sales[0].bytes);
  EXPECT_EQ(Sent(4057).size(), 1u);
}

TEST_F(GUIMerchantDialogTest, TabsKeepThePageEachTradeStartsOnTheBuyTabAndHidingEndsTheTradeOnce) {
  const uint32_t merchant = Merchant(45);
  Trade(merchant);
  Left(&CGUIMerchantDialog::OnNextPageClick);
  Left(&CGUIMerchantDialog::OnSellTabClick);
  EXPECT_EQ(d->GetTab(), 0u);
  EXPECT_EQ(Page(), "2 / 10");
  EXPECT_TRUE(d->GetSlotWidgets().empty());  // nothing sold yet
  EXPECT_EQ(dynamic_cast<CUIPushButton*>(d->FindChild("gui_merchant_dialog_sell_button"))->GetState(), 0);
  Left(&CGUIMerchantDialog::OnBuyTabClick);
  EXPECT_EQ(d->GetSlotWidgets().begin()->first, 20);
  // Leaves the dialog on the sell tab and page 2, so the checks after reopening prove that both
  // are reset.
  Left(&CGUIMerchantDialog::OnSellTabClick);

  // Three ways of hiding in a row, but only the first ends a running trade and sends the command.
  manager->ShowMerchant(false);
  manager->ShowMerchant(false);
  d->SetVisible(0);
  ASSERT_EQ(Sent(4058).size(), 1u);
  EXPECT_EQ(Sent(4058)[0].bytes, Record({{merchant, 4}}));
  Trade(merchant);
  EXPECT_EQ(d->GetTab(), 1u);
  EXPECT_EQ(Page(), "1 / 10");
  EXPECT_EQ(d->GetSlotWidgets().size(), 20u);
}

}  // namespace
