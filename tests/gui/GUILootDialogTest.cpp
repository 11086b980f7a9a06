// The loot dialog on a running campaign game: its size variants, the slots it
// shows, taking one slot or all, the game's reports, and the close command.
#include "gui/GUILootDialog.h"

#include <gtest/gtest.h>

#include <map>

#include "GUIItemDialogTest.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayer.h"
#include "rpg/RPGInventory.h"
#include "support/GdTestCombat.h"
#include "ui/UIButton.h"

namespace {

using namespace guiitems;

// Drives the real dialog through a running campaign. Chest builds a figure with loot in chosen
// slots, Open links it with the player and sends the opening report that makes the dialog appear,
// and the tests then click in the dialog and compare the commands sent. A command takes effect
// only as frames run, so checks on its outcome come after Frames.
class GUILootDialogTest : public CGUIItemDialogTest {
 protected:
  void SetUp() override {
    CGUIItemDialogTest::SetUp();
    // The layout has to be on disk before the campaign starts, since the dialog is fetched from
    // the manager right after.
    folder.Tmp().WriteFile("base/ui/dialogs/gui_loot_dialog.xml", LootTestLayout());
    StartCampaign();
    // A fatal assertion inside StartCampaign leaves only that function, so without this check
    // SetUp would go on with a campaign that never started.
    if (HasFatalFailure()) return;
    d = manager->GetLootDialog();
    ASSERT_NE(d, nullptr);
    player = dynamic_cast<CGdPlayer*>(human);
    ASSERT_NE(player, nullptr);
  }
  // A corpse whose loot holds the items in the given slots (the loot
  // numbers what it draws from 0: the rows between are drawn and dropped).
  CGdFigure* Chest(const std::map<uint16_t, CResItemSlot>& items, float x = 30.0f) {
    CGdFigure* chest = GdTestCreateFighter(human->GetTeam(), x, 30.0f);
    auto* loot = new CGdAspectLoot(chest);
    // The map is sorted, so its last key is the highest slot: items in 0 and 3 give four rows. An
    // empty map has no last element and is handled apart.
    const uint16_t count = items.empty() ? 0 : uint16_t(items.rbegin()->first + 1);
    for (uint16_t n = 0; n < count; ++n) {
      const auto it = items.find(n);
      const CResItemSlot item = it == items.end() ? Misc(kPotion) : it->second;
      loot->AddLootEntry({100, uint8_t(item.ItemType), item.ItemID, 0, 0});
    }
    loot->CreateLoot(0);
    for (uint16_t n = 0; n < count; ++n) {
      // Gaps are removed only after the loot is created, because the remaining slots keep their
      // numbers: 0 and 3 stay 0 and 3.
      if (items.count(n) == 0) loot->RemoveLootSlot(n);
    }
    return chest;
  }
  // Expects a figure made by Chest, which carries the loot aspect. Both ends of the link are set,
  // looter on the chest and target on the player, before the report goes out.
  void Open(CGdFigure* chest) {
    auto* loot = dynamic_cast<CGdAspectLoot*>(chest->GetAspect(kGdAspectTypeLoot));
    loot->SetCurrentLooter(human->GetId());
    human->SetCurrentLootTarget(chest->GetId());
    player->NotifyLootOpened(chest->GetId());
  }
  static CUIMouseEvent LeftUp() { return CUIMouseEvent(kUIEventLeftUp, {}, {}, 0, 0, 0); }

  CGUILootDialog* d = nullptr;
  CGdPlayer* player = nullptr;
};

// Variant 3 takes its missing width and height from variant 2, but its missing texture stays
// empty.
TEST_F(GUILootDialogTest, TheSizeFollowsTheHighestSlotAndVariantsInheritMissingSizes) {
  EXPECT_EQ(d->GetSizeVariant(3).bottom, d->GetSizeVariant(2).bottom);
  EXPECT_EQ(d->GetSizeVariant(3).right, d->GetSizeVariant(2).right);
  EXPECT_EQ(d->GetSizeTexture(3), "");
  struct SCase {
    const char* what;
    std::map<uint16_t, CResItemSlot> items;
    float height;
    const char* texture;
    std::vector<uint16_t> anchors;
  };
  // The highest filled slot decides the size, not the number of items: slot 1 alone gives loot_2
  // and a height of 160, so the bottom edge is 120 + 160 = 280. The empty chest stands between two
  // others, so the one dialog has to shrink and then grow again.
  const SCase cases[] = {
      {"slots 0 and 3", {{0, Equipment(kRing)}, {3, Misc(kPotion)}}, 280, "loot_4", {0, 3}},
      {"empty", {}, 100, "loot_1", {}},
      {"slot 1", {{1, Equipment(kRing)}}, 160, "loot_2", {1}},
  };
  float x = 20.0f;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CGdFigure* chest = Chest(c.items, x += 4.0f);
    Open(chest);
    EXPECT_TRUE(d->IsVisible());
    EXPECT_EQ(d->GetLootEntity(), chest->GetId());
    EXPECT_EQ(d->GetRect().top, 120.0f);
    EXPECT_EQ(d->GetRect().bottom, 120.0f + c.height);
    EXPECT_EQ(d->GetStateTexture(0) ? d->GetStateTexture(0)->imageName : "", c.texture);
    // Fatal, because the loop below looks the slots up with at().
    ASSERT_EQ(d->GetSlotWidgets().size(), c.anchors.size());
    for (uint16_t a : c.anchors) {
      EXPECT_EQ(d->GetSlotWidgets().at(a).button->GetParent(), d->GetSlotAnchor(a));
      EXPECT_EQ(d->GetSlotWidgets().at(a).button->GetClickSound(), CGUILootDialog::kTakeSound);
    }
    d->Close();
  }
}

TEST_F(GUILootDialogTest, ASlotPastTheFiveButtonsGetsNoButtonAndOneLogLine) {
  const auto lines = [] {
    size_t n = 0;
    for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
      n += CDbgLogger::Instance()->GetHistoryLine(i).find("gui_loot_dialog: no slot anchor for slot 5") !=
                   std::string::npos
               ? 1
               : 0;
    }
    return n;
  };
  // The log history is shared by the whole process, so the test compares against a count taken
  // beforehand.
  const size_t before = lines();
  CGdFigure* chest = Chest({{1, Equipment(kRing)}, {5, Misc(kPotion)}});
  // The second opening meets the same missing anchor but must not log it again. Slot 1 keeps its
  // button both times.
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    Open(chest);
    ASSERT_TRUE(d->IsVisible());
    EXPECT_EQ(d->GetSlotWidgets().size(), 1u);
    EXPECT_EQ(d->GetSlotWidgets().at(1).button->GetParent(), d->GetSlotAnchor(1));
    d->Close();
  }
  EXPECT_EQ(lines(), before + 1);
}

TEST_F(GUILootDialogTest, TakesSendTheirCommandsAndOnlyTheShownContainersReportRebuilds) {
  CGdFigure* chest = Chest({{0, Equipment(kRing)}, {3, Misc(kPotion, 1)}});
  const uint32_t id = chest->GetId();  // the game deletes the emptied chest
  Open(chest);
  const CUIMouseEvent left = LeftUp();
  const CUIMouseEvent right(kUIEventRightUp, {}, {}, 0, 0, 0);
  CUIButton* ring = d->GetSlotWidgets().at(0).button;
  // Releasing the right button over an item takes nothing.
  d->OnItemClick(d->GetSlotWidgets().at(3).button, &right);
  EXPECT_TRUE(Sent(4030).empty());
  d->OnItemClick(d->GetSlotWidgets().at(3).button, &left);
  ASSERT_EQ(Sent(4030).size(), 1u);
  // Chest, slot and a last field that is 0 for a single slot; taking everything sends slot 0 and a
  // 1 there.
  EXPECT_EQ(Sent(4030)[0].bytes, Record({{chest->GetId(), 4}, {3, 2}, {0, 4}}));

  // A team mate's take from another container leaves the shown slots.
  player->NotifyLootTakeResult(chest->GetId() + 1000, 1);
  // The same button pointer shows that the slots were not rebuilt, which would have made a new
  // one.
  EXPECT_EQ(d->GetSlotWidgets().at(0).button, ring);
  EXPECT_EQ(d->GetSlotWidgets().count(3), 1u);
  Frames(9);  // the take runs
  EXPECT_EQ(d->GetSlotWidgets().count(3), 0u);
  EXPECT_EQ(d->GetSlotWidgets().count(0), 1u);

  // Taking the rest empties the chest: the game closes it and no close command goes out.
  d->OnTakeAllClick(nullptr, &left);
  Frames(9);
  EXPECT_FALSE(d->IsVisible());
  EXPECT_TRUE(Sent(4029).empty());
  EXPECT_EQ(Sent(4030).back().bytes, Record({{id, 4}, {0, 2}, {1, 4}}));
  const CRPGInventoryBase& items = data->GetInventory().GetItems();
  uint16_t count = 0;
  EXPECT_FALSE(items.FindItemSlots(Equipment(kRing), count).empty());
  EXPECT_FALSE(items.FindItemSlots(Misc(kPotion), count).empty());
}

TEST_F(GUILootDialogTest, OpeningDuringAConversationClosesAtOnceAndTheCloseButtonSendsTheClose) {
  CGdFigure* chest = Chest({{0, Equipment(kRing)}});
  // While dialogs are suspended the opening is answered with a close command for that chest, so
  // the game does not keep it open behind a hidden dialog.
  manager->SuspendDialogs();
  Open(chest);
  EXPECT_FALSE(d->IsVisible());
  ASSERT_EQ(Sent(4029).size(), 1u);
  EXPECT_EQ(Sent(4029)[0].bytes, Record({{chest->GetId(), 4}}));
  manager->ResumeDialogs();
  // Lets the first close command run before the same chest is opened again.
  Frames(9);
  Open(chest);
  EXPECT_TRUE(d->IsVisible());
  const CUIMouseEvent left = LeftUp();
  d->OnCloseClick(nullptr, &left);
  EXPECT_FALSE(d->IsVisible());
  EXPECT_EQ(Sent(4029).size(), 2u);
}

}  // namespace
