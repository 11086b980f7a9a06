#pragma once
// Stand-ins for the nine role-playing dialogs of a running game, until the
// dialogs themselves come: empty widgets (or their layout's widgets, when the
// game folder has the layout) with the operations the dialog manager calls.
// They start hidden; the manager decides when they show.

#include <cstdint>
#include <string>

#include "ui/UIWidget.h"

class CGUIGameWidget;
class CGUIIngameDialogManager;

class CGUIIngameStandInDialog : public CUIWidget {
 public:
  // The layout "base\ui\dialogs\<name>.xml" (its "_01" twin when wide) when
  // it exists, else an empty full-screen widget of that name.
  CGUIIngameStandInDialog(const std::string& name, CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget,
                          bool wide);

  // What the item dialogs do with item sets; the stand-ins only count.
  void ClearItemSetHighlight() { ++m_setHighlightClears; }
  void HighlightItemSet(uint32_t setId) { m_highlightedSet = setId; }
  uint32_t GetHighlightedSet() const { return m_highlightedSet; }
  uint32_t GetSetHighlightClears() const { return m_setHighlightClears; }

 protected:
  CGUIIngameDialogManager* m_manager;  // not owned
  CGUIGameWidget* m_gameWidget;        // not owned

 private:
  uint32_t m_highlightedSet = 0;
  uint32_t m_setHighlightClears = 0;
};

class CGUIEquipmentDialog : public CGUIIngameStandInDialog {
 public:
  CGUIEquipmentDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  // 0 the avatar, 1-7 the heroes.
  void SelectPartyMember(uint32_t member);
  uint32_t GetSelectedMember() const { return m_selected; }
  void ShowMember(uint32_t member) { m_shownMember = member; }
  uint32_t GetShownMember() const { return m_shownMember; }
  uint32_t GetHighlightedSlotKind() const { return 0; }
  bool IsMouseHoldingSpell() const { return false; }
  // With a local player: the command that puts the mouse item back.
  void ReturnMouseItem();

 private:
  uint32_t m_selected = 0;
  uint32_t m_shownMember = 0;
};

class CGUIInventoryDialog : public CGUIIngameStandInDialog {
 public:
  CGUIInventoryDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  void BuildPage(uint32_t member, uint32_t flag);
};

class CGUILootDialog : public CGUIIngameStandInDialog {
 public:
  CGUILootDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  // Sends the loot-close command for the open container and hides.
  void Close();
  void SetContainer(uint32_t id) { m_container = id; }
  uint32_t GetCloseCount() const { return m_closeCount; }

 private:
  uint32_t m_container = 0;
  uint32_t m_closeCount = 0;
};

class CGUIMerchantDialog : public CGUIIngameStandInDialog {
 public:
  CGUIMerchantDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  uint32_t GetMerchantId() const { return m_merchant; }
  void SetMerchantId(uint32_t id) { m_merchant = id; }
  void Refresh(uint32_t /*member*/, uint32_t /*flag*/) {}

 private:
  uint32_t m_merchant = 0;
};

class CGUIQuestDescriptionDialog : public CGUIIngameStandInDialog {
 public:
  CGUIQuestDescriptionDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
};

class CGUIQuestListDialog : public CGUIIngameStandInDialog {
 public:
  CGUIQuestListDialog(CGUIIngameDialogManager* manager, CGUIQuestDescriptionDialog* description,
                      CGUIGameWidget* gameWidget, bool wide = false);
  void DropSelectedEntry() { m_selectedEntry = -1; }
  int32_t GetSelectedEntry() const { return m_selectedEntry; }
  void SelectEntry(int32_t entry) { m_selectedEntry = entry; }
  CGUIQuestDescriptionDialog* GetDescription() const { return m_description; }

 private:
  CGUIQuestDescriptionDialog* m_description;  // not owned
  int32_t m_selectedEntry = -1;
};

class CGUIWorldMapDialog : public CGUIIngameStandInDialog {
 public:
  CGUIWorldMapDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
};
