#pragma once
// The left page of the quest book: the local player's quests as a tree of
// acts, chapters and quests on two pages, those in progress and the solved
// ones, each split into main and side quests. A click on a quest shows its
// description on the right page and marks its targets on the minimap; a
// second click on it hides the description. Rebuilt on every state change.

#include <cstdint>
#include <map>
#include <string>

#include "gui/GUIIngameDialogs.h"
#include "rpg/RPGDataListener.h"

class CGUIQuestDescriptionDialog;
class CUIMouseEvent;
class CUIPushButton;
class CUIScrollView;

struct SQuestListEntry {
  uint32_t RootType = 0;  // 1 main quest tree, 0 side quest tree
  uint32_t QuestID = 0;
  uint32_t Depth = 0;
  uint32_t IsActive = 0;  // drawn highlighted
  uint8_t Order = 0;
  uint32_t ListState = 0;  // 1 the current page, 2 the solved page
  std::map<uint32_t, SQuestListEntry> Children;
  CUIWidget* Button = nullptr;
};

class CGUIQuestListDialog : public CGUIIngameLayoutDialog, public CRPGDataListener {
 public:
  using Tree = std::map<uint32_t, SQuestListEntry>;
  static constexpr const char* kName = "gui_quest_list_dialog";
  static constexpr float kRowWidth = 300.0f;
  static constexpr const char* kPageTexture = "base/gfx/ui/questbook/questbook_page_left_solved.tga";

  CGUIQuestListDialog(CGUIIngameDialogManager* manager, CGUIQuestDescriptionDialog* description,
                      CGUIGameWidget* gameWidget, bool wide = false);
  ~CGUIQuestListDialog() override;

  CGUIQuestDescriptionDialog* GetDescription() const { return m_description; }
  // The dialog manager's closing of the right page drops the selection.
  void DropSelectedEntry();
  void ClearSelection();
  uint32_t GetSelectedQuest() const { return m_selection.QuestID; }

  void OnEntryClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCurrentTabClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSolvedTabClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);

  void OnQuestChanged(uint32_t questId, uint32_t oldState, uint32_t newState) override;
  void OnKillCountChanged(uint32_t questId, const CResUnitID& unit, const SRPGKillCounter& counter) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  void OnVisibleChanged(int32_t visible) override;

  CUIScrollView* GetCurrentView() const { return m_currentView; }
  CUIScrollView* GetSolvedView() const { return m_solvedView; }
  // The entry button of the quest on either page; null when it is not listed.
  CUIWidget* FindQuestButton(uint32_t questId, bool solvedPage) const;

 private:
  void InitControls();
  void RebuildList(CUIScrollView* view, Tree& mainTree, Tree& sideTree, bool currentPage);
  void AddHeader(CUIScrollView* view, const char* name, const char* tag);
  void BuildEntries(CUIScrollView* view, Tree& set, float indent, bool currentPage);
  void ShowMarkers(uint32_t questId);
  void ClearDescription();

  CGUIQuestDescriptionDialog* m_description;  // not owned
  CUIScrollView* m_solvedView = nullptr;
  CUIScrollView* m_currentView = nullptr;
  CUIPushButton* m_currentTab = nullptr;
  CUIPushButton* m_solvedTab = nullptr;
  SQuestListEntry m_selection;
  Tree m_currentMain;
  Tree m_currentSide;
  Tree m_solvedMain;
  Tree m_solvedSide;
  CRPGData* m_registeredData = nullptr;
};
