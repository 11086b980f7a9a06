#pragma once
// The right page of the quest book: the selected quest's name, goal, the
// player's kill counters and required items with their progress, and its
// description, one row under the other in a scroll view. It reads the game
// data and the local player's quest table and changes nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIIngameDialogs.h"
#include "res/ResUnitID.h"

class CRPGData;
class CUIMouseEvent;
class CUIScrollView;

class CGUIQuestDescriptionDialog : public CGUIIngameLayoutDialog {
 public:
  static constexpr const char* kName = "gui_quest_description_dialog";
  static constexpr const char* kItemRowFile = "base\\ui\\controls\\gui_quest_item_condition_entry.xml";
  static constexpr float kWidth = 300.0f;
  static constexpr float kWideWidth = 225.0f;

  struct SQuestItemRow {
    uint32_t ItemID = 0;
    uint16_t Count = 0;
    CUIWidget* Label = nullptr;
  };
  struct SQuestKillRow {
    CResUnitID Unit;
    CUIWidget* Label = nullptr;
  };

  CGUIQuestDescriptionDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);

  // Fills the page unless that quest is shown already.
  void ShowQuest(int32_t questId);
  int32_t GetShownQuestID() const { return m_shownQuest; }
  // Empties the page; the visibility stays.
  void Clear();
  // Refreshes the kill rows when that quest is shown and the player knows it.
  void UpdateKillCounters(int32_t questId, const CRPGData& data);

  void OnBroadcast(void* data) override;
  // The dialog manager's closing of the page (it also drops the list's selection).
  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);

  CUIScrollView* GetContentView() const { return m_view; }
  const std::vector<SQuestItemRow>& GetItemRows() const { return m_itemRows; }
  const std::vector<SQuestKillRow>& GetKillRows() const { return m_killRows; }

  static std::u16string FormatKillCounter(const CResUnitID& unit, uint16_t current, uint16_t required,
                                          const CRPGData* data);
  // "name, shown/required": the required count once the quest is solved,
  // else what the inventory holds of the item, at most the required count.
  static std::u16string FormatItemCondition(uint32_t questState, uint32_t itemId, const CRPGData* data,
                                            uint16_t count);

 private:
  void InitControls();
  void ClearRows();
  void AddRow(CUIWidget* row);
  void AddTitle(const std::u16string& name);
  void AddGoalSection(const std::u16string& goal);
  void AddKillCounters(uint32_t questId, const CRPGData& data);
  void AddItemCondition(int32_t questId, uint32_t itemId, uint16_t count);
  void AddDescriptionSection(const std::u16string& description);
  // The known quest's state in the local player's table; 0 when unknown.
  uint32_t GetPlayerQuestState(int32_t questId) const;
  bool PlayerKnowsQuest(int32_t questId) const;

  CUIScrollView* m_view = nullptr;
  int32_t m_shownQuest = -1;
  float m_width;
  std::vector<SQuestItemRow> m_itemRows;
  std::vector<SQuestKillRow> m_killRows;
};
