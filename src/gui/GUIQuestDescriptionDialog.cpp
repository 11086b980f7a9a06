/*
 * Fills a scroll view with the rows of one quest: title, goal, kill counters, item conditions and
 * description. ShowQuest builds the rows when the quest changes, joining the quest's record with
 * the local player's entry for it. The item and kill lists keep pointers to the labels whose
 * numbers can change, so that OnBroadcast and UpdateKillCounters rewrite texts without building
 * rows again. ClearRows empties these lists together with the view, as the pointers must not
 * outlive the rows.
 */
#include "gui/GUIQuestDescriptionDialog.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "base/BaseFormat.h"
#include "base/DbgLogger.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "res/ResItemMisc.h"
#include "res/ResItemSlot.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventory.h"
#include "ui/BaseDelegate.h"
#include "ui/UICanvas.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UILabelExt.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScrollView.h"
#include "ui/UIWidgetRecords.h"

namespace {

constexpr uint32_t kQuestDescWhite = 0xFFFFFFFF;
constexpr uint32_t kQuestDescHeaderColor = 0xFFFFBB00;
constexpr const char16_t* kQuestDescBlackMarkup = u"<body><span style=\"color:#ff000000\">%1%</span></body>";

// Negative ids stand for no quest and are turned away before the cast, which would make -1 into
// 4294967295. Null means that the player has no entry, whether or not the quest exists.
const SRPGQuestEntry* QuestDescFindPlayerQuest(const CRPGData* data, int32_t questId) {
  if (!data || questId < 0) return nullptr;
  const auto& entries = data->GetQuests().GetEntries();
  const auto it = entries.find(static_cast<uint32_t>(questId));
  return it == entries.end() ? nullptr : &it->second;
}

CUILabel* QuestDescHeaderLabel(const std::string& name, float width, const std::u16string& text) {
  auto* label = new CUILabel(name, text, SUIRect{0, 0, width, 40}, nullptr);
  label->SetFontByName("Large");
  label->SetFontColor(kQuestDescHeaderColor);
  // The selected state gets the same colour, so a header looks no different when its row is
  // selected.
  label->SetStateFontColor(CUIWidget::kSelected, kQuestDescHeaderColor);
  label->SetTextAlignVert(CUIWidget::kAlignBottom, 0);
  return label;
}

CUILabelExt* QuestDescMarkupLabel(const std::string& name, float width, const std::u16string& markup) {
  auto* label = new CUILabelExt(name, u"", SUIRect{0, 0, width, 20}, nullptr);
  label->SetFontByName("Medium");
  label->SetText(markup);
  return label;
}

}  // namespace

// The width is settled before any row exists, and every row is built to it.
CGUIQuestDescriptionDialog::CGUIQuestDescriptionDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget,
                                                       bool wide)
    : CGUIIngameLayoutDialog(kName, manager, gameWidget, wide), m_width(wide ? kWideWidth : kWidth) {
  InitControls();
}

// Either control may be missing from the layout. Without the view an error is logged and AddRow
// has nowhere to put rows.
void CGUIQuestDescriptionDialog::InitControls() {
  if (CUIWidget* close = FindChild("gui_quest_desc_close_button")) {
    close->SetRecord<kRecClick>(CBaseDelegateImpl2<CGUIQuestDescriptionDialog, CUIWidget*, const CUIMouseEvent*>(
        this, &CGUIQuestDescriptionDialog::OnCloseClick));
  }
  m_view = dynamic_cast<CUIScrollView*>(FindChild("gui_quest_description_scroll_view"));
  if (m_view) {
    m_view->SetLayout(new CUILayoutList(0, -1));
    m_view->SetClickSelectionState(CUIWidget::kNotSelected);
  } else {
    CDbgLogger::Instance()->Log(kLogError, "GUI", "gui_quest_description_dialog: the scroll view is missing");
  }
  // Matches no real quest, so the first ShowQuest with a valid id builds its rows.
  m_shownQuest = -1;
}

// The dialog does not hide itself; closing is left to the manager.
void CGUIQuestDescriptionDialog::OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (m_manager) m_manager->OnQuestDescriptionClose(sender, e);
}

// Gives 0 for a quest the player has no entry for, which an entry may hold as well;
// PlayerKnowsQuest tells the two apart.
uint32_t CGUIQuestDescriptionDialog::GetPlayerQuestState(int32_t questId) const {
  const SRPGQuestEntry* entry = QuestDescFindPlayerQuest(GetLocalData(), questId);
  return entry ? entry->State : 0;
}

bool CGUIQuestDescriptionDialog::PlayerKnowsQuest(int32_t questId) const {
  return QuestDescFindPlayerQuest(GetLocalData(), questId) != nullptr;
}

void CGUIQuestDescriptionDialog::ClearRows() {
  if (m_view) m_view->RemoveAllChildren(1);
  m_itemRows.clear();
  m_killRows.clear();
}

// Takes the row over: it goes to the view or, without one, is deleted.
void CGUIQuestDescriptionDialog::AddRow(CUIWidget* row) {
  if (m_view) {
    m_view->AddChild(row);
  } else {
    delete row;
  }
}

// Asking for the quest already shown returns at once and refreshes nothing; a full rebuild needs
// Clear first. The id is noted even when no such quest exists, so repeated calls log the error
// once, and the title, goal and description rows are then built with empty texts.
void CGUIQuestDescriptionDialog::ShowQuest(int32_t questId) {
  if (questId == m_shownQuest) return;
  m_shownQuest = questId;
  ClearRows();
  const SResQuest* quest = questId >= 0 ? ResFindQuest(static_cast<uint32_t>(questId)) : nullptr;
  if (!quest) {
    CDbgLogger::Instance()->Log(kLogError, "GUI",
                                FormatPositional("CGUIQuestDescriptionDialog::ShowQuest: no quest %1%", {questId}));
  }
  AddTitle(quest ? quest->GetText1() : std::u16string());
  AddGoalSection(quest ? quest->GetText2() : std::u16string());
  const CRPGData* data = GetLocalData();
  // Progress is shown only for a quest the player has. Kill counters come from the player's entry
  // alone, while item conditions need the quest's record as well.
  if (data && PlayerKnowsQuest(questId)) {
    AddKillCounters(static_cast<uint32_t>(questId), *data);
    if (quest) {
      for (const SResQuestItemCount& c : quest->GetItemConditions()) AddItemCondition(questId, c.ItemID, c.Count);
    }
  }
  AddDescriptionSection(quest ? quest->GetText3() : std::u16string());
}

// Resetting the id matters as much as removing the rows: otherwise ShowQuest with the same quest
// would return early and leave the view empty.
void CGUIQuestDescriptionDialog::Clear() {
  m_shownQuest = -1;
  ClearRows();
}

void CGUIQuestDescriptionDialog::AddTitle(const std::u16string& name) {
  auto* label = new CUILabel("gui_quest_description_title_label", name, SUIRect{0, 0, m_width, 40}, nullptr);
  label->SetFontByName("Large");
  label->SetFontColor(kQuestDescWhite);
  label->SetStateFontColor(kSelected, kQuestDescWhite);
  label->SetTextAlignVert(kAlignCenter, 0);
  AddRow(label);
}

void CGUIQuestDescriptionDialog::AddGoalSection(const std::u16string& goal) {
  AddRow(QuestDescHeaderLabel("gui_quest_goal_title_label", m_width, GetLocalizedText("QstDscGoal")));
  // An empty label 10 high serves as the gap between header and text.
  AddRow(new CUILabel("gui_quest_goal_title_empty", u"", SUIRect{0, 0, m_width, 10}, nullptr));
  AddRow(QuestDescMarkupLabel("gui_quest_goal_descripton_label", m_width, FormatPositional(kQuestDescBlackMarkup, {goal})));
}

void CGUIQuestDescriptionDialog::AddKillCounters(uint32_t questId, const CRPGData& data) {
  const SRPGQuestEntry* entry = QuestDescFindPlayerQuest(&data, static_cast<int32_t>(questId));
  if (!entry) return;
  // Rows are made in the order of the entry's counters, and UpdateKillCounters relies on that
  // order to pair them again.
  for (const auto& [unit, counter] : entry->KillCounters) {
    CUILabelExt* label = QuestDescMarkupLabel("gui_quest_description_kill_counter_label", m_width,
                                     FormatKillCounter(unit, counter.Count, counter.Target, &data));
    m_killRows.push_back({unit, label});
    AddRow(label);
  }
}

void CGUIQuestDescriptionDialog::AddItemCondition(int32_t questId, uint32_t itemId, uint16_t count) {
  const CResItemMisc* item = ResFindItemMisc(itemId);
  auto* row = new CUIWidget("gui_quest_item_condition_entry", u"", SUIRect{0, 0, m_width, 40}, nullptr);
  // A row layout that is missing or broken must not stop the dialog: the error is logged and the
  // row goes on without an icon, with a text label made below.
  try {
    CUILayoutFile file(kItemRowFile, false, "GUI");
    row->ReadXmlAttributes(file.Root());
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->Log(kLogError, "GUI", std::string("A quest's item row stays plain: ") + e.what());
  }
  CUIWidget* icon = row->FindChild("gui_quest_item_icon");
  if (icon && item) icon->SetTexture(item->GetIconName(), 0);
  CUIWidget* text = row->FindChild("gui_quest_item_text");
  if (!text) text = new CUILabel("gui_quest_item_text", u"", SUIRect{0, 0, m_width, 40}, row);
  text->SetText(FormatItemCondition(GetPlayerQuestState(questId), itemId, GetLocalData(), count));
  // Item and count are kept with the label, so OnBroadcast can format the text again without
  // looking up the quest.
  m_itemRows.push_back({itemId, count, text});
  AddRow(row);
}

void CGUIQuestDescriptionDialog::AddDescriptionSection(const std::u16string& description) {
  CUILabel* header = QuestDescHeaderLabel("gui_quest_description_description_label", m_width, GetLocalizedText("QstDscDsc"));
  header->SetTextAlignHoriz(kAlignCenter, 0);
  AddRow(header);
  AddRow(new CUILabel("gui_quest_desc_title_empty", u"", SUIRect{0, 0, m_width, 10}, nullptr));
  AddRow(QuestDescMarkupLabel("gui_quest_description_description_label", m_width, FormatPositional(kQuestDescBlackMarkup, {description})));
}

// Three kills of five read "3/5". The current count is shown as given and not cut to the required
// one, unlike the item counts in FormatItemCondition.
std::u16string CGUIQuestDescriptionDialog::FormatKillCounter(const CResUnitID& unit, uint16_t current,
                                                            uint16_t required, const CRPGData* data) {
  // The markup's literal as the game has it: no quote after "left".
  return u"<body bgcolor=\"#888888\">" +
         FormatPositional(u"<p style=\"text-align:left><span style=\"color:#ff000000\">%1% </span><span "
                          u"style=\"text-align:center;color:#ffffffff\">%2%/%3%</span></p>",
                          {GetUnitDisplayName(unit, data), current, required}) +
         u"</body>";
}

std::u16string CGUIQuestDescriptionDialog::FormatItemCondition(uint32_t questState, uint32_t itemId,
                                                              const CRPGData* data, uint16_t count) {
  const CResItemMisc* item = ResFindItemMisc(itemId);
  uint16_t shown = count;
  // A completed quest shows the full count, such as 5/5, without a look at the inventory, where
  // the items need no longer be.
  if (questState != CRPGQuest::kStateCompleted) {
    uint32_t owned = 0;
    if (data) {
      const CRPGInventoryBase& items = data->GetInventory().GetItems();
      uint16_t left = count;
      for (uint16_t slot : items.FindItemSlots(CResItemSlot(CResItemSlot::kMisc, itemId, {}, count), left)) {
        // Summed in 32 bits, as several 16-bit stacks together could wrap a 16-bit sum.
        owned += items.GetSlot(slot).Count;
      }
    }
    // Never shows more than is asked for: of 5 wanted, stacks of 3 and 4 make 7 owned and read
    // 5/5, while a single stack of 2 reads 2/5. The result is at most count, so the cast loses
    // nothing.
    shown = static_cast<uint16_t>(std::min<uint32_t>(count, owned));
  }
  return FormatPositional(u"%1%, %2%/%3%", {item ? item->GetName() : std::u16string(), shown, count});
}

// Rewrites the item texts only while the dialog is visible and the player has the quest; with no
// quest shown the id is -1 and the lookup fails. The base class gets the broadcast in every case.
// Kill counters are not touched here but through UpdateKillCounters.
void CGUIQuestDescriptionDialog::OnBroadcast(void* data) {
  const CRPGData* rpg = GetLocalData();
  if (rpg && IsVisible() && PlayerKnowsQuest(m_shownQuest)) {
    const uint32_t state = GetPlayerQuestState(m_shownQuest);
    for (SQuestItemRow& row : m_itemRows) row.Label->SetText(FormatItemCondition(state, row.ItemID, rpg, row.Count));
  }
  CGUIIngameLayoutDialog::OnBroadcast(data);
}

void CGUIQuestDescriptionDialog::UpdateKillCounters(int32_t questId, const CRPGData& data) {
  // Counters of other quests are ignored, since the rows belong to the shown one.
  if (questId != m_shownQuest) return;
  const SRPGQuestEntry* entry = QuestDescFindPlayerQuest(&data, questId);
  if (!entry) return;
  auto row = m_killRows.begin();
  // Pairs counters and rows by position, without comparing units, and stops at the shorter of the
  // two, so it neither adds nor removes rows. Each text is written whole, unit name included, so a
  // name always stands beside its own numbers.
  for (auto counter = entry->KillCounters.begin(); counter != entry->KillCounters.end() && row != m_killRows.end();
       ++counter, ++row) {
    row->Label->SetText(FormatKillCounter(counter->first, counter->second.Count, counter->second.Target, &data));
  }
}
