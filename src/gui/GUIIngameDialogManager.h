#pragma once
// Owns the nine role-playing dialogs of a running game and decides which of
// them may be open together: the character group (equipment with one
// companion, loot, merchant), the quest group (list and description) and the
// world map, at most one group at a time, none during cut-scenes and
// conversations.

#include <cstdint>
#include <vector>

#include "gui/GUITutorialStates.h"

class CGUIEquipmentDialog;
class CGUIGameWidget;
class CGUIInventoryDialog;
class CGUILootDialog;
class CGUIMerchantDialog;
class CGUIQuestDescriptionDialog;
class CGUIQuestListDialog;
class CGUISkillTreeDialog;
class CGUISpellbookDialog;
class CGUIWorldMapDialog;
class CUIMouseEvent;
class CUIWidget;
class CResItemSlot;

class CGUIIngameDialogManager {
 public:
  // Character list indices; kCompanionNone doubles as the loot dialog's.
  enum : int32_t { kEquipment = 0, kInventory = 1, kSkillTree = 2, kSpellBook = 3, kCompanionNone = 4, kLoot = 4,
                   kMerchant = 5 };
  enum : int32_t { kQuestList = 0, kQuestDescription = 1, kQuestDescriptionOpen = 1, kQuestDescriptionClosed = 2 };

  // Builds the dialogs as children of the game widget ("_01" layouts when wide).
  CGUIIngameDialogManager(CGUIGameWidget* gameWidget, bool wide);
  virtual ~CGUIIngameDialogManager();
  CGUIIngameDialogManager(const CGUIIngameDialogManager&) = delete;
  CGUIIngameDialogManager& operator=(const CGUIIngameDialogManager&) = delete;

  // Queries.
  bool IsCharacterDialogVisible(int32_t index) const;
  bool IsQuestDialogVisible(int32_t index) const;
  bool IsWorldMapDialogVisible(int32_t index) const;
  bool IsLootDialogVisible() const;
  bool IsMerchantOpen() const;
  float GetMerchantPriceFactor() const;
  CGUIEquipmentDialog* GetEquipmentDialog() const { return m_equipment; }
  CGUIInventoryDialog* GetInventoryDialog() const { return m_inventory; }
  CGUILootDialog* GetLootDialog() const { return m_loot; }
  CGUIMerchantDialog* GetMerchantDialog() const { return m_merchant; }
  CGUIQuestListDialog* GetQuestListDialog() const { return m_questList; }
  CGUIWorldMapDialog* GetWorldMapDialog() const { return m_worldMap; }
  uint32_t GetSelectedMember() const;
  uint32_t GetHighlightedSlotKind() const;
  bool IsMouseItemEmpty() const;
  bool IsMouseHoldingSpell() const;
  bool IsMouseHoldingItem() const;
  // The record flag of a miscellaneous item held by the mouse; 0 for none,
  // another kind of item, or an id the database does not know.
  uint32_t GetMouseItemFlag() const;
  int32_t GetCompanionIndex() const { return m_characterCompanion; }
  bool IsSuppressed() const { return m_suppressed != 0; }
  // The tutorial's states the dialogs follow: the game widget's, or the
  // manager's own when it runs without a game (dialog tests).
  CGUITutorialStates& GetTutorialStates();
  // The item buttons' width, set by the item dialogs from the wide-screen flag.
  float GetItemButtonWidth() const { return m_itemButtonWidth; }
  void SetItemButtonWidth(float width) { m_itemButtonWidth = width; }

  // The equipment dialog and those that follow its party member.
  void SelectPartyMember(uint32_t member);
  void RefreshEquipment();
  void RefreshSkillTree();
  void RefreshSpellBook();
  void RefreshInventory(uint32_t flag);
  void RefreshMerchant(uint32_t flag);
  void DropMouseItem();
  void ClearItemSetHighlight();
  void HighlightItemSet(const CResItemSlot& slot);

  // Showing, hiding and toggling.
  void ShowCharacterDialogs(bool show);
  void ShowSkillTree(bool show);
  void ShowMerchant(bool show);
  void ShowQuestDialogs(bool show);
  void ShowQuestDescription(bool show);
  void ShowWorldMap(bool show);
  void ToggleCharacterDialogs();
  void ToggleInventory();
  void ToggleSkillTree();
  void ToggleSpellBook();
  void ToggleQuestList();
  void ToggleWorldMap();
  // Cut-scenes and conversations.
  void SuspendDialogs();
  void ResumeDialogs();
  // Set by the game widget when a cut-scene begins, just before it suspends.
  void SetCutSceneStartMarker() { m_cutSceneStartMarker = 1; }
  // 1 while a conversation holds the dialogs back; the visual main reads it.
  uint8_t GetConversationView() const { return m_conversationView; }

  // Without callers of their own: one entry of a list.
  void ShowCharacterDialog(int32_t index, bool show);
  void ToggleCharacterDialog(int32_t index);
  void ShowQuestDialog(int32_t index, bool show);
  void ToggleQuestDialog(int32_t index);
  void ShowWorldMapDialog(int32_t index, bool show);
  void ToggleWorldMapDialog(int32_t index);

  // The dialogs' click delegates; all but OnMerchantClose act on a left-button release only.
  int32_t OnInventoryButton(CUIWidget* sender, const CUIMouseEvent* e);
  int32_t OnSkillTreeButton(CUIWidget* sender, const CUIMouseEvent* e);
  int32_t OnSpellBookButton(CUIWidget* sender, const CUIMouseEvent* e);
  int32_t OnInventoryClose(CUIWidget* sender, const CUIMouseEvent* e);
  int32_t OnSkillTreeClose(CUIWidget* sender, const CUIMouseEvent* e);
  int32_t OnSpellBookClose(CUIWidget* sender, const CUIMouseEvent* e);
  int32_t OnQuestDescriptionClose(CUIWidget* sender, const CUIMouseEvent* e);
  int32_t OnMerchantClose(CUIWidget* sender, const CUIMouseEvent* e);

 private:
  bool Allowed(bool show) const { return !show || m_suppressed == 0; }
  void CompanionButton(int32_t companion);
  void CloseCharacterGroup();
  void CloseQuestGroup();
  void CloseWorldMap();
  void CloseLoot();
  void HideMerchant();
  void ToggleCompanionKey(int32_t companion);

  CGUIGameWidget* m_gameWidget;  // not owned
  CGUIEquipmentDialog* m_equipment = nullptr;
  CGUIInventoryDialog* m_inventory = nullptr;
  CGUISkillTreeDialog* m_skillTree = nullptr;
  CGUISpellbookDialog* m_spellBook = nullptr;
  CGUILootDialog* m_loot = nullptr;
  CGUIMerchantDialog* m_merchant = nullptr;
  int32_t m_characterCompanion = kCompanionNone;
  std::vector<CUIWidget*> m_character;  // owned
  CGUIQuestListDialog* m_questList = nullptr;
  CGUIQuestDescriptionDialog* m_questDescription = nullptr;
  int32_t m_questCompanion = kQuestDescriptionClosed;
  std::vector<CUIWidget*> m_quest;  // owned
  CGUIWorldMapDialog* m_worldMap = nullptr;
  int32_t m_worldMapCompanion = 1;
  std::vector<CUIWidget*> m_worldMapList;  // owned
  int32_t m_suppressed = 0;
  uint8_t m_conversationView = 0;
  uint8_t m_cutSceneStartMarker = 0;
  float m_itemButtonWidth = 50.0f;
  CGUITutorialStates m_ownTutorialStates;
};
