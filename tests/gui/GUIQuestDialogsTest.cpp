// The quest book's two pages and the world map on a running campaign game:
// the quest tree of each page and its order, selecting a quest, the
// description's counters, and the world map's platforms, stone colours and
// travel command.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GUIItemDialogTest.h"
#include "GUIQuestDialogTest.h"
#include "base/StringConversion.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayer.h"
#include "gd/world/GdWorld.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIQuestDescriptionDialog.h"
#include "gui/GUIQuestListDialog.h"
#include "gui/GUITutorialWidget.h"
#include "gui/GUIWorldMapDialog.h"
#include "log/LogCommands.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"
#include "res/ResUnitID.h"
#include "rpg/RPGInventory.h"
#include "support/GdTestCombat.h"
#include "support/RPGRecordWriter.h"
#include "support/UiFontKit.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIEvent.h"
#include "ui/UIFont.h"
#include "ui/UILabelExt.h"
#include "ui/UIRichText.h"
#include "ui/UIScrollView.h"

namespace {

using namespace guiitems;
using namespace guiquests;

class GUIQuestDialogsTest : public CGUIItemDialogTest {
 protected:
  void SetUp() override {
    CGUIItemDialogTest::SetUp();
    folder.Tmp().WriteFile("base/ui/dialogs/gui_quest_list_dialog.xml", QuestListLayout());
    folder.Tmp().WriteFile("base/ui/dialogs/gui_quest_description_dialog.xml", QuestDescriptionLayout());
    folder.Tmp().WriteFile("base/ui/dialogs/gui_world_map_dialog.xml", WorldMapLayout());
    StartCampaign();
    if (HasFatalFailure()) return;
    list = manager->GetQuestListDialog();
    ASSERT_NE(list, nullptr);
    description = list->GetDescription();
    ASSERT_NE(description, nullptr);
    map = manager->GetWorldMapDialog();
    ASSERT_NE(map, nullptr);
  }
  // Replaces the player's quest table; the list follows the change report.
  void SetQuests(const std::vector<rpgbuild::QuestEntry>& entries) {
    rpgbuild::Quests quests;
    quests.entries = entries;
    CBaseMemoryStreamOutput out;
    rpgbuild::Write(out, quests);
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    data->GetQuests() = CRPGQuest();
    data->GetQuests().Load(in);
    list->OnQuestChanged(0, 0, 0);
  }
  // The texts of a page's rows, top to bottom.
  static std::vector<std::u16string> Rows(const CUIScrollView* view) {
    std::vector<std::u16string> rows;
    for (const CUIWidget* w : view->GetContent()->GetChildren()) rows.push_back(w->GetText());
    return rows;
  }
  static bool Holds(const std::u16string& text, const std::u16string& part) {
    return text.find(part) != std::u16string::npos;
  }
  static CUIMouseEvent LeftUp() { return CUIMouseEvent(kUIEventLeftUp, {}, {}, 0, 0, 0); }
  void ClickQuest(uint32_t id, bool solvedPage = false) {
    CUIWidget* button = list->FindQuestButton(id, solvedPage);
    ASSERT_NE(button, nullptr) << id;
    const CUIMouseEvent e = LeftUp();
    list->OnEntryClick(button, &e);
  }

  CQuestLookup quests;
  CGUIQuestListDialog* list = nullptr;
  CGUIQuestDescriptionDialog* description = nullptr;
  CGUIWorldMapDialog* map = nullptr;
};

TEST_F(GUIQuestDialogsTest, EachPageListsItsQuestsUnderTheirAncestorsSiblingsByOrder) {
  SetQuests({{1, 1, {}, {}}, {2, 1, {}, {}}, {3, 1, {}, {}}, {4, 1, {}, {}}, {5, 1, {}, {}}, {6, 2, {}, {}},
             {10, 1, {}, {}}});
  const std::vector<std::u16string> current = Rows(list->GetCurrentView());
  ASSERT_EQ(current.size(), 8u);
  EXPECT_TRUE(Holds(current[1], u"Awakening") && Holds(current[1], u"text-align:center"));
  EXPECT_TRUE(Holds(current[2], u"The Road"));
  // Orders 3, 1, 2 list 1, 2, 3; the first of them, a leaf without an earlier sibling, in white.
  EXPECT_TRUE(Holds(current[3], u"First") && Holds(current[3], u"#ffffffff"));
  EXPECT_TRUE(Holds(current[4], u"Second") && Holds(current[4], u"#ff000000"));
  EXPECT_TRUE(Holds(current[5], u"Third"));
  EXPECT_TRUE(Holds(current[7], u"Errand"));

  // The solved quest only on the solved page, with its ancestors, all in black.
  const std::vector<std::u16string> solved = Rows(list->GetSolvedView());
  ASSERT_EQ(solved.size(), 5u);
  EXPECT_TRUE(Holds(solved[1], u"Awakening") && Holds(solved[2], u"The Road"));
  EXPECT_TRUE(Holds(solved[3], u"Done") && Holds(solved[3], u"#ff000000"));
  EXPECT_EQ(list->FindQuestButton(6, false), nullptr);

  // A quest whose ancestors the player does not know is not listed.
  SetQuests({{3, 1, {}, {}}, {10, 1, {}, {}}});
  EXPECT_EQ(Rows(list->GetCurrentView()).size(), 3u);
}

TEST_F(GUIQuestDialogsTest, AQuestClickShowsItsDescriptionAndASecondClickHidesIt) {
  SetQuests({{1, 1, {}, {}}, {2, 1, {}, {}}, {3, 1, {}, {}}, {4, 1, {}, {}}, {5, 2, {}, {}}, {10, 1, {}, {}}});
  manager->ShowQuestDialogs(true);
  ClickQuest(4);
  EXPECT_EQ(description->GetShownQuestID(), 4);
  EXPECT_TRUE(description->IsVisibleInHierarchy());
  EXPECT_EQ(widget->GetMiniMap()->GetShownQuest(), 4u);
  const std::vector<std::u16string> page = Rows(description->GetContentView());
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page[0], u"First");

  ClickQuest(4);
  EXPECT_FALSE(description->IsVisibleInHierarchy());
  ClickQuest(3);
  EXPECT_EQ(description->GetShownQuestID(), 3);
  EXPECT_TRUE(description->IsVisibleInHierarchy());

  // The solved page empties and hides the description.
  const CUIMouseEvent e = LeftUp();
  list->OnSolvedTabClick(nullptr, &e);
  EXPECT_EQ(description->GetShownQuestID(), -1);
  EXPECT_FALSE(description->IsVisibleInHierarchy());
  ClickQuest(5, true);
  EXPECT_TRUE(description->IsVisibleInHierarchy());

  // A state change empties the page and takes the markers away; the selection goes.
  SetQuests({{1, 1, {}, {}}, {2, 1, {}, {}}, {3, 2, {}, {}}});
  EXPECT_EQ(description->GetShownQuestID(), -1);
  EXPECT_EQ(widget->GetMiniMap()->GetShownQuest(), 0xFFFFFFFFu);
  EXPECT_EQ(list->GetSelectedQuest(), 0u);

  // Escape closes the book.
  const CUIKeyboardEvent escape(0, 0, 48);
  EXPECT_EQ(list->OnKeyUp(&escape), 1);
  EXPECT_FALSE(list->IsVisibleInHierarchy());
}

TEST_F(GUIQuestDialogsTest, TheDescriptionCountsOwnedItemsUpToTheRequiredAndKills) {
  struct SCase {
    const char* what;
    uint16_t owned;
    uint8_t state;
    const char16_t* shown;
  };
  const SCase cases[] = {{"3 of 5 owned", 3, 1, u", 3/5"},
                         {"7 owned", 7, 1, u", 5/5"},
                         {"solved with 7 owned", 7, 2, u", 5/5"}};
  uint16_t held = 0;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owned > held) data->GetInventory().GetItems().AddItem(Misc(kPotion, uint16_t(c.owned - held)));
    held = c.owned;
    const std::u16string text = CGUIQuestDescriptionDialog::FormatItemCondition(c.state, kPotion, data, 5);
    EXPECT_TRUE(text.size() > 6 && text.substr(text.size() - 5) == c.shown) << WideToUtf8(text);
  }

  // A kill counter at 2 of 6; a report for the shown quest updates it, one for another does not.
  SetQuests({{10, 1, {}, {{gdtest::kUnitWolf, 0, 6, 2}}}, {1, 1, {}, {}}});
  description->ShowQuest(10);
  ASSERT_EQ(description->GetKillRows().size(), 1u);
  ASSERT_EQ(description->GetItemRows().size(), 1u);
  EXPECT_TRUE(Holds(description->GetKillRows()[0].Label->GetText(), u">2/6<"));
  rpgbuild::Quests next;
  next.entries = {{10, 1, {}, {{gdtest::kUnitWolf, 0, 6, 4}}}};
  CBaseMemoryStreamOutput out;
  rpgbuild::Write(out, next);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  data->GetQuests() = CRPGQuest();
  data->GetQuests().Load(in);
  const CResUnitID wolf(gdtest::kUnitWolf, 0);
  list->OnKillCountChanged(1, wolf, {});
  EXPECT_TRUE(Holds(description->GetKillRows()[0].Label->GetText(), u">2/6<"));
  list->OnKillCountChanged(10, wolf, {});
  EXPECT_TRUE(Holds(description->GetKillRows()[0].Label->GetText(), u">4/6<"));
  // Showing it again changes nothing; after Clear it fills again.
  CUIWidget* row = description->GetKillRows()[0].Label;
  description->ShowQuest(10);
  EXPECT_EQ(description->GetKillRows()[0].Label, row);
  description->Clear();
  EXPECT_TRUE(description->GetKillRows().empty());
  description->ShowQuest(10);
  EXPECT_EQ(description->GetKillRows().size(), 1u);
}

// The page reads the same texts in every state: the goal (second text) under
// the goal header, the description (third) last; no state swaps them.
TEST_F(GUIQuestDialogsTest, TheGoalAndDescriptionTextsDoNotDependOnTheQuestState) {
  for (const uint8_t state : {uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{99}}) {
    SCOPED_TRACE(int(state));
    SetQuests({{10, state, {}, {}}});
    description->Clear();
    description->ShowQuest(10);
    const std::vector<std::u16string> rows = Rows(description->GetContentView());
    ASSERT_GE(rows.size(), 6u);
    EXPECT_TRUE(Holds(rows[0], u"Errand"));
    EXPECT_TRUE(Holds(rows[3], u"Errand goal"));
    EXPECT_TRUE(Holds(rows.back(), u"Errand text"));
    for (size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_FALSE(Holds(rows[i], u"Errand text")) << i;
  }
}

// The kill counter's and the tutorial's markup keep their literal without a
// quote after "left": a rich-text label still shows all their words.
TEST_F(GUIQuestDialogsTest, TheUnquotedMarkupsStillShowTheirWords) {
  data->GetAvatar().SetName(u"Aria");
  const std::string bytes =
      UiWriteDft(UiLetterFont(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/[]"));
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  CUIFont font(in, "letters.dft");
  CUILabelExt label("markup", u"", SUIRect{0, 0, 900, 40}, nullptr);
  label.SetFont(&font);
  const std::pair<std::u16string, std::u16string> cases[] = {
      {CGUIQuestDescriptionDialog::FormatKillCounter(CResUnitID(0, CResUnitID::kKindAvatar), 2, 3, data),
       u"Aria2/3"},
      {CGUITutorialWidget::BuildText("NoSuchTag", "Press Q", 0xFF0A0BFF), u"[NoSuchTag]PressQ"},
  };
  for (const auto& [markup, words] : cases) {
    SCOPED_TRACE(WideToUtf8(markup));
    label.SetText(markup);
    CUIBatchRenderer drawn;
    label.GetRichText().Draw(drawn);
    EXPECT_EQ(UiGlyphText(UiDecodeGlyphs(drawn, font)), words);
  }
}

class GUIWorldMapTest : public GUIQuestDialogsTest {
 protected:
  std::string CurrentMap() const { return s->GetGdMain()->GetWorld()->GetMapName(); }
  void Claim(const std::string& mapName, const std::string& stone, uint32_t step) {
    data->AddTravelStone(StringToUpper(mapName), stone, stone + "_TAG", mapName == CurrentMap() ? "HERE" : "THERE",
                         step);
  }
  void GiveAvatar() {
    // Ten units and more from the map's figures of the other teams.
    CGdFigure* avatar = GdTestCreateFighter(human->GetTeam(), 30.0f, 20.0f, gdtest::kUnitWolf, human->GetId());
    ASSERT_NE(avatar, nullptr);
    human->SetAvatarFigure(avatar->GetId());
  }
  const SWorldMapStone* Shown(const std::string& stone) const {
    for (const SWorldMapStone& s : map->GetShownStones()) {
      if (s.StoneName == stone) return &s;
    }
    return nullptr;
  }
};

TEST_F(GUIWorldMapTest, PlatformsAndStonesGoByClaimStepAndTheCurrentMapOpens) {
  Claim("other.map", "B", 5);
  Claim(CurrentMap(), "Z", 7);
  Claim(CurrentMap(), "A", 9);
  Claim("other.map", "C", 3);
  map->RebuildPlatforms();
  // Each map's order is its first stone's in list order (by stone name): B at 5, A at 9.
  ASSERT_EQ(map->GetPlatforms().size(), 2u);
  EXPECT_EQ(map->GetPlatforms()[0].MapName, "OTHER.MAP");
  manager->ShowWorldMap(true);
  ASSERT_EQ(map->GetShownStones().size(), 2u);
  EXPECT_EQ(map->GetShownStones()[0].StoneName, "Z");
  EXPECT_EQ(map->GetShownStones()[1].StoneName, "A");
}

TEST_F(GUIWorldMapTest, OnlyAllowedStonesAreRedAndSendTheTravel) {
  GiveAvatar();
  if (HasFatalFailure()) return;
  Claim(CurrentMap(), "HOME", 1);
  Claim("other.map", "AWAY", 2);
  GetGdGameSettings()->SetPlatformTravelEnabled(0);
  map->RebuildPlatforms();
  manager->ShowWorldMap(true);
  const CUIMouseEvent e = LeftUp();
  // The other map's stone: grey, its tooltip, no command.
  map->OnPlatformSelected(map->GetPlatforms()[1].Button, CUIWidget::kSelectedOther);
  map->OnBroadcast(nullptr);
  const SWorldMapStone* away = Shown("AWAY");
  ASSERT_NE(away, nullptr);
  EXPECT_EQ(away->Button->GetFontColor(), CGUIWorldMapDialog::kRefusedColor);
  EXPECT_EQ(away->Button->GetTooltipText(), u"<span style=\"text-align:center;color:#ffffffff\">" +
                                                GetLocalizedText("WMTTTravelNotPossible") + u"</span>");
  sent.clear();
  map->OnStoneClick(away->Button, &e);
  EXPECT_EQ(Count(kLogCmdWorldMapTravel), 0u);

  // The current map's stone: red, no tooltip, the command, and the avatar selected.
  map->OnPlatformSelected(map->GetPlatforms()[0].Button, CUIWidget::kSelectedOther);
  map->OnBroadcast(nullptr);
  const SWorldMapStone* home = Shown("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->Button->GetFontColor(), CGUIWorldMapDialog::kAllowedColor);
  EXPECT_TRUE(home->Button->GetTooltipText().empty());
  map->OnStoneClick(home->Button, &e);
  ASSERT_EQ(Count(kLogCmdWorldMapTravel), 1u);
  Frames(2);
  EXPECT_EQ(controls->GetSelectionManager().GetEntities(0).size(), 1u);

  // With the flag on the other map's stone is red as well.
  GetGdGameSettings()->SetPlatformTravelEnabled(1);
  map->OnPlatformSelected(map->GetPlatforms()[1].Button, CUIWidget::kSelectedOther);
  map->OnBroadcast(nullptr);
  EXPECT_EQ(Shown("AWAY")->Button->GetFontColor(), CGUIWorldMapDialog::kAllowedColor);

  // Escape closes the map.
  const CUIKeyboardEvent escape(0, 0, 48);
  EXPECT_EQ(map->OnKeyUp(&escape), 1);
  EXPECT_FALSE(map->IsVisibleInHierarchy());
}

}  // namespace
