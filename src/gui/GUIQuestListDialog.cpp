/*
 * Turns the local player's quest table into the rows of two pages and keeps the description page
 * and the minimap markers in step with clicks. RebuildList enters the quests of a page's state,
 * with their ancestors, into a main and a side tree, and BuildEntries makes the rows from them.
 * Each entry keeps its row's button, so a click is resolved by searching the trees for the sender.
 * The selection is a copy that holds such a button pointer, so it has to be dropped before a
 * rebuild. Listener calls from the quest data trigger the rebuilds; the tabs just switch between
 * pages already filled.
 */
#include "gui/GUIQuestListDialog.h"

#include <algorithm>
#include <vector>

#include "base/BaseFormat.h"
#include "base/Config.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIQuestDescriptionDialog.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"
#include "rpg/RPGData.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UILabelExt.h"
#include "ui/UIScrollView.h"
#include "ui/UIWidgetRecords.h"

namespace {

constexpr int32_t kQuestListEscapeKey = 48;

using QuestListClick = CBaseDelegateImpl2<CGUIQuestListDialog, CUIWidget*, const CUIMouseEvent*>;
using Tree = CGUIQuestListDialog::Tree;

constexpr uint32_t kQuestListHeaderColor = 0xFFFFBB00;
// Passed to ShowMarkers in place of a quest id when no quest is to be marked.
constexpr uint32_t kQuestListNoMarkers = 0xFFFFFFFF;
constexpr float kQuestListChildIndent = 15.0f;
constexpr const char16_t* kQuestListBlack = u"<body><span style=\"color:#ff000000\">%1%</span></body>";
constexpr const char16_t* kQuestListWhiteText = u"<body><span style=\"color:#ffffffff\">%1%</span></body>";
constexpr const char16_t* kQuestListActMarkup =
    u"<body><p style=\"text-align:center\"><span style=\"color:#ff000000\">%1%</span></p></body>";

// Searches depth first through all levels. The pointer stays good while further quests are
// entered, because std::map does not move its nodes on insertion.
SQuestListEntry* QuestListFindEntryNode(Tree& tree, uint32_t questId) {
  for (auto& [id, entry] : tree) {
    if (id == questId) return &entry;
    if (SQuestListEntry* found = QuestListFindEntryNode(entry.Children, questId)) return found;
  }
  return nullptr;
}

const SQuestListEntry* QuestListFindEntryByButton(const Tree& tree, const CUIWidget* button) {
  for (const auto& [id, entry] : tree) {
    if (entry.Button == button) return &entry;
    if (const SQuestListEntry* found = QuestListFindEntryByButton(entry.Children, button)) return found;
  }
  return nullptr;
}

// Counts up from 0, so a quest without a parent has depth 0; in the main tree that is an act, 1 a
// chapter, and 2 or more the quests below.
uint32_t QuestListDepthOf(const SResQuest& quest) {
  uint32_t depth = 0;
  quest.CountAncestors(depth);
  return depth;
}

// Enters the quest, after its ancestors, into the tree; false when the player
// does not know it or one of its ancestors, or its tree is of the other type.
bool QuestListInsertQuest(uint32_t questId, uint32_t listState, const CRPGQuest::Entries& known, Tree& tree,
                 uint32_t rootType, uint32_t guard = 0) {
  // The guard bounds the climb through the parents: records whose parents form a loop would
  // otherwise recurse without end.
  if (known.count(questId) == 0 || guard > SResQuest::kMaxAncestors) return false;
  const SResQuest* quest = ResFindQuest(questId);
  if (!quest) return false;
  // An ancestor gets the page's list state too, whatever its own state in the player's table is.
  // The button stays null until BuildEntries makes the row.
  const SQuestListEntry entry{quest->GetGroup(), questId, QuestListDepthOf(*quest), 0, quest->GetBookFlag(), listState, {},
                              nullptr};
  if (quest->GetParentID() == 0) {
    if (quest->GetGroup() != rootType) return false;
    // emplace leaves an existing entry alone, so a quest that came in earlier as somebody's
    // ancestor keeps the children it has gathered since.
    tree.emplace(questId, entry);
    return true;
  }
  // The tests run on the way up to the root and the insertions on the way back down. A quest
  // refused at any ancestor therefore leaves no partial branch behind, and the parent is in the
  // tree before its child looks for it.
  if (!QuestListInsertQuest(quest->GetParentID(), listState, known, tree, rootType, guard + 1)) return false;
  SQuestListEntry* parent = QuestListFindEntryNode(tree, quest->GetParentID());
  if (!parent) return false;
  parent->Children.emplace(questId, entry);
  return true;
}

// Siblings share the set; the parent is the quest's record's.
bool QuestListHasEarlierSibling(const Tree& set, const SQuestListEntry& entry) {
  // The comparison is strict, so siblings that share the lowest order all count as first.
  return std::any_of(set.begin(), set.end(),
                     [&entry](const auto& other) { return other.second.Order < entry.Order; });
}

// Decides which rows are highlighted. A side quest qualifies at depth 0 or 1, a main quest from
// depth 2 on, and both must be childless and first among their siblings. Side quests at the root
// with orders 3, 3 and 5 and no children give marks 1, 1 and 0. If a quest with the lowest order
// has children, it blocks its later siblings without being marked itself.
void QuestListComputeMarks(Tree& set) {
  for (auto& [id, entry] : set) {
    const bool leaf = entry.Children.empty();
    if (entry.Depth < 2) {
      entry.IsActive = !QuestListHasEarlierSibling(set, entry) && entry.RootType == 0 && leaf ? 1 : 0;
    } else if (entry.RootType != 0) {
      entry.IsActive = leaf && !QuestListHasEarlierSibling(set, entry) ? 1 : 0;
    }
    QuestListComputeMarks(entry.Children);
  }
}

std::u16string QuestListQuestName(uint32_t questId) {
  const SResQuest* quest = ResFindQuest(questId);
  return quest ? quest->GetText1() : std::u16string();
}

bool QuestListDebugPrefixes() {
  return IsDebugModeEnabled() && CConfig::Instance()->GetInt("gui", "debugmode", 0) != 0;
}

}  // namespace

CGUIQuestListDialog::CGUIQuestListDialog(CGUIIngameDialogManager* manager, CGUIQuestDescriptionDialog* description,
                                         CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameLayoutDialog(kName, manager, gameWidget, wide), m_description(description) {
  // The data object is remembered because the destructor must unregister from the same one, while
  // the other methods ask for the local data anew on each call.
  m_registeredData = GetLocalData();
  if (m_registeredData) m_registeredData->AddListener(this, "CGUIQuestListDialog::CGUIQuestListDialog()");
  InitControls();
}

CGUIQuestListDialog::~CGUIQuestListDialog() {
  if (m_registeredData) m_registeredData->RemoveListener(this);
}

void CGUIQuestListDialog::InitControls() {
  const auto click = [this](CUIWidget* w, void (CGUIQuestListDialog::*handler)(CUIWidget*, const CUIMouseEvent*)) {
    // A control that the layout lacks comes as null and is passed over; the same holds for the
    // tabs and views below.
    if (w) w->SetRecord<kRecClick>(QuestListClick(this, handler));
  };
  click(FindChild("gui_quest_list_close_button"), &CGUIQuestListDialog::OnCloseClick);
  m_currentTab = dynamic_cast<CUIPushButton*>(FindChild("gui_quest_list_current_quests_button"));
  m_solvedTab = dynamic_cast<CUIPushButton*>(FindChild("gui_quest_list_solved_quests_button"));
  click(m_currentTab, &CGUIQuestListDialog::OnCurrentTabClick);
  click(m_solvedTab, &CGUIQuestListDialog::OnSolvedTabClick);
  // State 0 goes to the tab of the visible page and 1 to the other, as in the two tab handlers.
  if (m_currentTab) m_currentTab->SetState(0);
  if (m_solvedTab) m_solvedTab->SetState(1);
  m_solvedView = dynamic_cast<CUIScrollView*>(FindChild("gui_quest_list_solved_quests_scroll_view"));
  m_currentView = dynamic_cast<CUIScrollView*>(FindChild("gui_quest_list_current_quests_scroll_view"));
  for (CUIScrollView* view : {m_solvedView, m_currentView}) {
    if (!view) continue;
    view->SetLayout(new CUILayoutList(0, -1));
    view->SetClickSelectionState(kSelected);
  }
  if (m_solvedView) m_solvedView->SetVisible(0);
  if (m_currentView) m_currentView->SetVisible(1);
  RebuildList(m_currentView, m_currentMain, m_currentSide, true);
  RebuildList(m_solvedView, m_solvedMain, m_solvedSide, false);
}

void CGUIQuestListDialog::AddHeader(CUIScrollView* view, const char* name, const char* tag) {
  auto* label = new CUILabel(name, GetLocalizedText(tag), SUIRect{0, 0, kRowWidth, 60}, nullptr);
  label->SetFontByName("Large");
  label->SetFontColor(kQuestListHeaderColor);
  label->SetStateFontColor(kSelected, kQuestListHeaderColor);
  label->SetTextAlignVert(kAlignCenter, 0);
  // The views select what is clicked, so the header's selected colours are set equal to its normal
  // ones and a click on it changes nothing visible.
  label->SetStateBackgroundColor(kSelected, label->GetBackgroundColor());
  view->AddChild(label);
}

void CGUIQuestListDialog::RebuildList(CUIScrollView* view, Tree& mainTree, Tree& sideTree, bool currentPage) {
  // The rows and the trees go together, since the entries point at the row buttons. The trees are
  // emptied even when there is no view or no data to fill them from.
  if (view) view->RemoveAllChildren(1);
  mainTree.clear();
  sideTree.clear();
  const CRPGData* data = GetLocalData();
  if (!data || !view) return;
  AddHeader(view, "gui_quest_list_main_quest_lbl", "QstLstMainQst");
  const CRPGQuest::Entries known = data->GetQuests().GetEntries();
  const uint32_t wanted = currentPage ? CRPGQuest::kStateActive : CRPGQuest::kStateCompleted;
  for (const auto& [id, entry] : known) {
    // The state picks the quests that start a branch; their ancestors come in through
    // QuestListInsertQuest in any state. An act still in progress thus appears on the solved page
    // once one of its quests is solved.
    if (entry.State != wanted) continue;
    const SResQuest* quest = ResFindQuest(id);
    if (!quest) continue;
    if (quest->GetGroup() == 1) QuestListInsertQuest(id, wanted, known, mainTree, 1);
    if (quest->GetGroup() == 0) QuestListInsertQuest(id, wanted, known, sideTree, 0);
  }
  // Marks depend on children and siblings, so they wait until the tree is complete. The solved
  // page is not marked, and its entries keep the 0 they were created with.
  if (currentPage) QuestListComputeMarks(mainTree);
  BuildEntries(view, mainTree, 0, currentPage);
  AddHeader(view, "gui_quest_list_side_quest_lbl", "QstLstSideQst");
  if (currentPage) QuestListComputeMarks(sideTree);
  BuildEntries(view, sideTree, 0, currentPage);
}

// Adds each row before the rows of its children. Starting at indent 0, the main tree puts acts and
// chapters at 0, quests at 15 and their children at 30; the side tree goes 0, 15 and so on.
void CGUIQuestListDialog::BuildEntries(CUIScrollView* view, Tree& set, float indent, bool currentPage) {
  std::vector<SQuestListEntry*> sorted;
  for (auto& [id, entry] : set) sorted.push_back(&entry);
  // The map runs by quest id and the sort is stable, so equal orders stay in id order: quests 12,
  // 15 and 20 with orders 2, 1 and 2 come out as 15, 12, 20.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SQuestListEntry* a, const SQuestListEntry* b) { return a->Order < b->Order; });
  const bool debug = QuestListDebugPrefixes();
  for (SQuestListEntry* entry : sorted) {
    std::u16string prefix;
    // Quest 42 on the current page gets "(P 42) " before its name, on the solved page "(S 42) ".
    if (debug) prefix = FormatPositional(u"(%1% %2%) ", {entry->ListState == 1 ? "P" : "S", entry->QuestID});
    auto* button = new CUIButtonExt("gui_quest_list_current_quest_entry_btn", u"",
                                    SUIRect{indent, 0, kRowWidth, 20}, nullptr);
    button->SetRecord<kRecClick>(QuestListClick(this, &CGUIQuestListDialog::OnEntryClick));
    const std::u16string name = QuestListQuestName(entry->QuestID);
    const bool main = entry->RootType != 0;
    const char16_t* colour = entry->IsActive && (currentPage || !main) ? kQuestListWhiteText : kQuestListBlack;
    if (main && entry->Depth == 0) {
      button->SetFontByName("Large");
      button->SetText(FormatPositional(kQuestListActMarkup, {GetLocalizedText("QstLstAct") + u" " + name}));
    } else if (main && entry->Depth == 1) {
      // Acts and chapters are drawn black without the debug prefix, whatever their mark says.
      button->SetText(FormatPositional(kQuestListBlack, {GetLocalizedText("QstLstChapter") + u" " + name}));
    } else if ((main && entry->Depth <= 3) || (!main && entry->Depth <= 1)) {
      button->SetText(FormatPositional(colour, {prefix + name}));
    } else {
      // Levels below the named ones keep a clickable row but show no name, just the prefix if
      // there is one.
      button->SetText(prefix);
    }
    entry->Button = button;
    view->AddChild(button);
    // An act's chapters stand at the act's own indent.
    BuildEntries(view, entry->Children, main && entry->Depth == 0 ? indent : indent + kQuestListChildIndent, currentPage);
  }
}

CUIWidget* CGUIQuestListDialog::FindQuestButton(uint32_t questId, bool solvedPage) const {
  for (const Tree* tree : {solvedPage ? &m_solvedMain : &m_currentMain, solvedPage ? &m_solvedSide : &m_currentSide}) {
    // The cast is there because the search takes a mutable tree; nothing is changed through it.
    const SQuestListEntry* entry = QuestListFindEntryNode(const_cast<Tree&>(*tree), questId);
    if (entry) return entry->Button;
  }
  return nullptr;
}

void CGUIQuestListDialog::ShowMarkers(uint32_t questId) {
  CGUIMiniMap* map = m_gameWidget ? m_gameWidget->GetMiniMap() : nullptr;
  if (map) map->ShowQuestMarkers(questId);
}

void CGUIQuestListDialog::OnEntryClick(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  const SQuestListEntry* found = nullptr;
  for (const Tree* tree : {&m_currentMain, &m_currentSide, &m_solvedMain, &m_solvedSide}) {
    if ((found = QuestListFindEntryByButton(*tree, sender)) != nullptr) break;
  }
  if (!found) return;
  // The copy lets the selection stand apart from the tree; the subtree that came along with it is
  // not needed.
  m_selection = *found;
  m_selection.Children.clear();
  // Has to be worked out before ShowQuest changes the shown quest, or the clicked quest would look
  // as if it had been open already. With quest 42 open and visible, a click on 42 gives false and
  // hides the page, while a click on 57 gives true.
  const bool show = !(m_description && m_description->GetShownQuestID() == static_cast<int32_t>(found->QuestID) &&
                      m_description->IsVisibleInHierarchy());
  if (m_description) m_description->ShowQuest(static_cast<int32_t>(m_selection.QuestID));
  ShowMarkers(m_selection.QuestID);
  if (m_manager) m_manager->ShowQuestDescription(show);
}

void CGUIQuestListDialog::ClearSelection() {
  ShowMarkers(kQuestListNoMarkers);
  DropSelectedEntry();
}

// Leaves the minimap markers as they are, unlike ClearSelection.
void CGUIQuestListDialog::DropSelectedEntry() {
  if (m_selection.Button) m_selection.Button->SetSelectionState(kNotSelected);
  // A default entry has quest id 0, which OnVisibleChanged takes as no selection.
  m_selection = SQuestListEntry{};
}

void CGUIQuestListDialog::ClearDescription() {
  if (m_description) m_description->Clear();
  if (m_manager) m_manager->ShowQuestDescription(false);
}

void CGUIQuestListDialog::OnCurrentTabClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Tested before the visibility is switched, so a click on the tab of the page already shown
  // keeps the description open.
  if (m_currentView && !m_currentView->IsVisible()) ClearDescription();
  SetTexture(kPageTexture, 0);
  if (m_solvedView) m_solvedView->SetVisible(0);
  if (m_currentView) m_currentView->SetVisible(1);
  if (m_currentTab) m_currentTab->SetState(0);
  if (m_solvedTab) m_solvedTab->SetState(1);
}

void CGUIQuestListDialog::OnSolvedTabClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_solvedView && !m_solvedView->IsVisible()) ClearDescription();
  SetTexture(kPageTexture, 0);
  if (m_currentView) m_currentView->SetVisible(0);
  if (m_solvedView) m_solvedView->SetVisible(1);
  if (m_solvedTab) m_solvedTab->SetState(0);
  if (m_currentTab) m_currentTab->SetState(1);
}

void CGUIQuestListDialog::OnCloseClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_manager) m_manager->ShowQuestDialogs(false);
}

void CGUIQuestListDialog::OnQuestChanged(uint32_t /*questId*/, uint32_t /*oldState*/, uint32_t /*newState*/) {
  // Must come before the rebuild: dropping the selection calls into its button, and the rebuild
  // takes that button out of the view.
  ClearSelection();
  RebuildList(m_currentView, m_currentMain, m_currentSide, true);
  RebuildList(m_solvedView, m_solvedMain, m_solvedSide, false);
  if (m_description) m_description->Clear();
}

// The list rows show no counters, so the description page is refreshed alone and the trees and the
// selection stay.
void CGUIQuestListDialog::OnKillCountChanged(uint32_t questId, const CResUnitID& /*unit*/,
                                             const SRPGKillCounter& /*counter*/) {
  const CRPGData* data = GetLocalData();
  if (data && m_description) m_description->UpdateKillCounters(static_cast<int32_t>(questId), *data);
}

int32_t CGUIQuestListDialog::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kQuestListEscapeKey) return 0;
  if (m_manager) m_manager->ShowQuestDialogs(false);
  return 1;
}

void CGUIQuestListDialog::OnVisibleChanged(int32_t visible) {
  CGUIIngameLayoutDialog::OnVisibleChanged(visible);
  if (!visible) {
    // The selection survives hiding, so its markers can be put back when the dialog is shown
    // again.
    ShowMarkers(kQuestListNoMarkers);
  } else if (m_selection.QuestID != 0) {
    ShowMarkers(m_selection.QuestID);
  }
}
