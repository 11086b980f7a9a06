// The item dialogs' base on a running campaign game: the item buttons (count,
// red tint, set marker, size), the set highlight, slots without an anchor,
// and the two item commands' records; the item dialogs' open and close
// sounds.
#include "gui/GUIInventoryDialogBase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "GUIItemDialogTest.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayer.h"
#include "gui/GUIEquipmentDialog.h"
#include "gui/GUIInventoryDialog.h"
#include "gui/GUILootDialog.h"
#include "gui/GUIMerchantDialog.h"
#include "res/ResMain.h"
#include "snd/SndMain.h"
#include "snd/SndSampleCache.h"
#include "support/GdTestCombat.h"
#include "support/SndTestCapture.h"
#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIToolkit.h"

namespace {

using namespace guiitems;

// A dialog with four anchors in a row.
class CTestItemDialog : public CGUIInventoryDialogBase {
 public:
  CTestItemDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
      : CGUIInventoryDialogBase("gui_test_item_dialog", manager, gameWidget, wide) {
    for (int i = 0; i < 4; ++i) {
      auto* anchor = new CUIWidget("anchor", u"", SUIRect{float(60 * i), 0, float(60 * i + 50), 50}, nullptr);
      AddChild(anchor);
      AddSlotAnchor(anchor);
    }
  }
  void OnSlotsBuilt() override { ++built; }
  int built = 0;
};

class GUIInventoryDialogBaseTest : public CGUIItemDialogTest {
 protected:
  void SetUp() override {
    CGUIItemDialogTest::SetUp();
    StartCampaign();
  }
  CUIButton* Button(const CGUIInventoryDialogBase& d, uint16_t slot) const {
    auto it = d.GetSlotWidgets().find(slot);
    return it == d.GetSlotWidgets().end() ? nullptr : it->second.button;
  }
};

TEST_F(GUIInventoryDialogBaseTest, ButtonsShowCountTintSetMarkerAndTheirSize) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "4:3");
    CTestItemDialog d(manager, widget, wide);
    const CGUIInventoryDialogBase::SlotMap slots = {
        {0, Equipment(kSetSword)}, {1, Misc(kPotion, 20)}, {2, Equipment(kHighAxe)}, {3, Generic(0)}};
    d.BuildSlotWidgets(0, slots, 0, true);
    ASSERT_EQ(d.GetSlotWidgets().size(), 4u);
    EXPECT_EQ(d.built, 1);
    struct SCase {
      uint16_t slot;
      const char* text;
      uint32_t tint;
      size_t markers;
    };
    const SCase cases[] = {{0, "", 0xFFFFFFFF, 1}, {1, "20", 0xFFFFFFFF, 0}, {2, "", 0xFFFF0000, 0}, {3, "", 0xFFFFFFFF, 0}};
    for (const SCase& c : cases) {
      SCOPED_TRACE(c.slot);
      CUIButton* b = Button(d, c.slot);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetParent(), d.GetSlotAnchor(c.slot));
      EXPECT_EQ(WideToUtf8(b->GetText()), c.text);
      EXPECT_EQ(b->GetFontColor(), 0xFF00FF00u);
      EXPECT_EQ(b->GetBackgroundColor(), c.tint);
      EXPECT_EQ(b->GetRect().right, wide ? 37.5f : 50.0f);
      EXPECT_EQ(b->GetRect().bottom, 50.0f);
      EXPECT_EQ(b->GetTooltipWidth(), 350.0f);
      EXPECT_FALSE(b->GetTooltipText().empty());
      const CUIWidget* highlight = d.GetSlotWidgets().at(c.slot).highlight;
      EXPECT_EQ(highlight->GetBackgroundColor(), 0x00FFFFFFu);
      EXPECT_EQ(highlight->GetChildren().size(), c.markers);
      EXPECT_EQ(d.GetSlotOfButton(b), c.slot);
    }
    EXPECT_EQ(d.GetSlotWidgets().at(0).button->GetStateTexture(0)->imageName, "gfx/icons/items/sword");

    // Another member (an empty hero position) re-tints without new buttons.
    CUIButton* sword = Button(d, 0);
    d.BuildSlotWidgets(1, slots, 0, false);
    EXPECT_EQ(Button(d, 0), sword);
    EXPECT_EQ(sword->GetBackgroundColor(), 0xFFFF0000u);
    EXPECT_EQ(Button(d, 1)->GetBackgroundColor(), 0xFFFFFFFFu);  // anyone can use a potion
  }
}

TEST_F(GUIInventoryDialogBaseTest, ASetLightsItsShownMembersOnlyAndSlotsWithoutAnAnchorGetNoButton) {
  CTestItemDialog d(manager, widget, false);
  d.BuildSlotWidgets(0, {{4, Equipment(kSetSword)}, {5, Equipment(kRing)}, {7, Equipment(kSetHelmet)},
                         {9, Equipment(kSetShield)}},
                     4, true);
  // Slot 9 lies past the four anchors: no button, and the others stand.
  EXPECT_EQ(d.GetSlotWidgets().size(), 3u);
  EXPECT_EQ(Button(d, 9), nullptr);
  d.HighlightItemSet(CResMain::Instance()->ItemSetGet(kItemSet));
  EXPECT_EQ(d.GetSlotWidgets().at(4).highlight->GetBackgroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(d.GetSlotWidgets().at(5).highlight->GetBackgroundColor(), 0x00FFFFFFu);
  EXPECT_EQ(d.GetSlotWidgets().at(7).highlight->GetBackgroundColor(), 0xFFFFFFFFu);
  d.ClearItemSetHighlight();
  EXPECT_EQ(d.GetSlotWidgets().at(4).highlight->GetBackgroundColor(), 0x00FFFFFFu);

  // Without rebuild a slot no longer given keeps its button; with it, it goes.
  d.BuildSlotWidgets(0, {{4, Equipment(kSetSword)}}, 4, false);
  EXPECT_EQ(d.GetSlotWidgets().size(), 3u);
  d.BuildSlotWidgets(0, {{4, Equipment(kSetSword)}}, 4, true);
  EXPECT_EQ(d.GetSlotWidgets().size(), 1u);
  EXPECT_TRUE(d.GetSlotAnchor(3)->GetChildren().empty());
}

TEST_F(GUIInventoryDialogBaseTest, SlotClicksAndUsesSendTheirRecords) {
  CTestItemDialog d(manager, widget, false);
  const CUIMouseEvent plain(kUIEventLeftUp, {}, {}, 0, 0, 0);
  const CUIMouseEvent shifted(kUIEventLeftUp, {}, {}, 0, kUIModRightShift, 0);
  d.SendSlotClick(2, 41, CGUIInventoryDialogBase::GetPickCount(&plain), CGUIInventoryDialogBase::IsSplitClick(&plain));
  d.SendSlotClick(12, 6, CGUIInventoryDialogBase::GetPickCount(&shifted),
                  CGUIInventoryDialogBase::IsSplitClick(&shifted));
  d.UseItem(3, 2, 41, false);
  d.UseItem(0, 2, 41, true);  // nothing lit: target 0
  // The item that releases a spell is used like any other: the game data act on it in the step.
  d.UseItem(0, 1, 0, false);
  const std::vector<SSent> clicks = Sent(4025);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].bytes, Record({{2, 1}, {41, 2}, {9999, 2}, {0, 4}}));
  EXPECT_EQ(clicks[1].bytes, Record({{12, 1}, {6, 2}, {1, 2}, {1, 4}}));
  const std::vector<SSent> uses = Sent(4065);
  ASSERT_EQ(uses.size(), 3u);
  EXPECT_EQ(uses[0].bytes, Record({{3, 1}, {0xFFFF, 2}, {2, 1}, {41, 2}}));
  EXPECT_EQ(uses[1].bytes, Record({{0, 1}, {0, 2}, {2, 1}, {41, 2}}));
  EXPECT_EQ(uses[2].bytes, Record({{0, 1}, {0xFFFF, 2}, {1, 1}, {0, 2}}));
  EXPECT_EQ(CGUIInventoryDialogBase::ToEquipmentSlot(7), 7);
  EXPECT_EQ(CGUIInventoryDialogBase::ToEquipmentSlot(8), 0);
}

// The open and close sounds, in a game whose desktop has a sound system:
// every item dialog plays the default pair when it is shown and hidden, the
// loot dialog the corpse pair for a figure's loot and the object pair
// otherwise. A sound's plays are read from the sample cache, which counts
// each request of a file.
class GUIItemDialogSoundsTest : public CGUIItemDialogTest {
 protected:
  static constexpr const char* kDefaultOpen = "base/sound/07_ui/ui_default_open.wav";
  static constexpr const char* kDefaultClose = "base/sound/07_ui/ui_default_close.wav";
  static constexpr const char* kCorpseOpen = "base/sound/07_ui/ui_loot_corpse_open.wav";
  static constexpr const char* kCorpseClose = "base/sound/07_ui/ui_loot_corpse_close.wav";
  static constexpr const char* kObjectOpen = "base/sound/07_ui/ui_loot_object_open.wav";
  static constexpr const char* kObjectClose = "base/sound/07_ui/ui_loot_object_close.wav";

  void SetUp() override {
    // The toolkit starts again with the sound system, which the game widget
    // and the dialogs find through the desktop.
    ShutdownUIToolkit();
    InitUIToolkit(1024, 768, false, "", &localization, &rig.Sound(), nullptr);
    CGUIItemDialogTest::SetUp();
    int hz = 300;
    for (const char* file : {kDefaultOpen, kDefaultClose, kCorpseOpen, kCorpseClose, kObjectOpen, kObjectClose}) {
      std::ifstream in(rig.Tone("tone.wav", hz += 50, 50), std::ios::binary);
      folder.WriteFile(file, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    folder.WriteFile("base/ui/dialogs/gui_spellbook_dialog.xml", SpellbookTestLayout());
    folder.WriteFile("base/ui/dialogs/gui_loot_dialog.xml", LootTestLayout());
    StartCampaign();
  }
  void TearDown() override {
    CGUIItemDialogTest::TearDown();
    // The desktop lets the sound system go before the rig does.
    ShutdownUIToolkit();
    InitUIToolkit(1024, 768, false, "", &localization, nullptr, nullptr);
  }
  // Requests of the file so far: a cached file counts 2 at its first play
  // and one more at each further one.
  int32_t Plays(const char* file) {
    const int32_t uses = rig.Sound().GetSampleCache().GetUseCount(file);
    return uses < 0 ? 0 : uses - 1;
  }

  CTestSoundRig rig;
  CUiFakeLocalization localization;
};

TEST_F(GUIItemDialogSoundsTest, EachItemDialogPlaysItsOpenAndCloseSound) {
  struct SCase {
    const char* name;
    CUIWidget* dialog;
  };
  const SCase cases[] = {{"equipment", manager->GetEquipmentDialog()},
                         {"inventory", manager->GetInventoryDialog()},
                         {"merchant", manager->GetMerchantDialog()},
                         {"skill tree", widget->FindChild("gui_skill_tree_dialog")},
                         {"spell book", widget->FindChild("gui_spellbook_dialog")}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.dialog, nullptr);
    ASSERT_FALSE(c.dialog->IsVisible());
    const int32_t opened = Plays(kDefaultOpen), closed = Plays(kDefaultClose);
    c.dialog->SetVisible(1);
    EXPECT_EQ(Plays(kDefaultOpen), opened + 1);
    EXPECT_EQ(Plays(kDefaultClose), closed);
    c.dialog->SetVisible(0);
    EXPECT_EQ(Plays(kDefaultOpen), opened + 1);
    EXPECT_EQ(Plays(kDefaultClose), closed + 1);
  }
}

TEST_F(GUIItemDialogSoundsTest, TheLootDialogSoundsLikeACorpseForAFigureAndLikeAnObjectOtherwise) {
  CGUILootDialog* loot = manager->GetLootDialog();
  // Shown with no container: an object.
  loot->SetVisible(1);
  loot->SetVisible(0);
  EXPECT_EQ(Plays(kObjectOpen), 1);
  EXPECT_EQ(Plays(kObjectClose), 1);

  CGdFigure* body = GdTestCreateFighter(human->GetTeam(), 30.0f, 30.0f);
  auto* aspect = new CGdAspectLoot(body);
  aspect->AddLootEntry({100, 1, guiitems::kRing, 0, 0});
  aspect->CreateLoot(0);
  aspect->SetCurrentLooter(human->GetId());
  human->SetCurrentLootTarget(body->GetId());
  dynamic_cast<CGdPlayer*>(human)->NotifyLootOpened(body->GetId());
  ASSERT_TRUE(loot->IsVisible());
  EXPECT_EQ(Plays(kCorpseOpen), 1);
  loot->Close();
  EXPECT_FALSE(loot->IsVisible());
  EXPECT_EQ(Plays(kCorpseClose), 1);
  EXPECT_EQ(Plays(kObjectOpen), 1);
  EXPECT_EQ(Plays(kObjectClose), 1);
  EXPECT_EQ(Plays(kDefaultOpen), 0);
}

}  // namespace
