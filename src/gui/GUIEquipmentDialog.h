/*
 * Declares an inventory dialog that is also a campaign-data listener, so widget delegates and data
 * callbacks both change the same display. The selected member is the state that ties them
 * together: Container() derives the item container from it. Slots are addressed by a kind number,
 * and two widget maps lead from the widget under the mouse back to that kind.
 */
#pragma once
// One member of the party at a time (the avatar or a hero at positions 0 to
// 4): its seven equipment slots, a turning 3D preview, six party icons to
// switch members, and the character panel (name, level, statistics and the
// combat-mode button). Its selected member decides for whom the other item
// dialogs tint and compare; it shows the item on the mouse at the cursor
// and marks where a hovered or held item would go.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui/GUIInventoryDialogBase.h"
#include "rpg/RPGDataListener.h"

class CGUIEntityPreviewWidget;
class CUILabel;

class CGUIEquipmentDialog : public CGUIInventoryDialogBase, public CRPGDataListener {
 public:
  static constexpr const char* kName = "gui_equipment_dialog";
  static constexpr uint32_t kMembers = 6;
  // Both values have the same lower 24 bits and differ in the top byte alone, 0xFF for lit and
  // 0x00 for unlit.
  static constexpr uint32_t kLit = 0xFFFFFFFF;
  static constexpr uint32_t kUnlit = 0x00FFFFFF;
  static constexpr const char* kBlockedTexture = "addon2/gfx/ui/equipment/Blank_Equipment";

  CGUIEquipmentDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  ~CGUIEquipmentDialog() override;

  // The layout's figure preview, if it has one.
  CGUIEntityPreviewWidget* GetPreview() const { return m_preview; }

  void OnBroadcast(void* data) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  void OnVisibleChanged(int32_t visible) override;
  void GetItemTooltip(std::u16string& out, const CResItemSlot& slot, const CRPGFigureBase* figure, uint32_t coins,
                      float priceFactor, int32_t sellMode, int32_t buyMode, int32_t divideMode,
                      const CRPGData* data) override;
  void OnHeroAutoSkillChanged(uint8_t figureIndex) override;
  void OnAvatarLevelUp(uint16_t level) override;
  // The position counts heroes without the avatar, while the dialog's own methods take member
  // numbers that cover the avatar too; do not pass one for the other.
  void OnHeroAdded(CRPGData& data, uint16_t position) override;
  void OnHeroRemoved(CRPGData& data, uint16_t position) override;
  void OnSkillsChanged(uint8_t figureIndex, uint32_t skillId) override;
  void OnSlotChanged(uint32_t container, uint16_t slot) override;

  // A member number, below kMembers, and not a hero position.
  uint32_t GetSelectedMember() const { return m_selected; }
  uint32_t GetHighlightedSlotKind() const { return m_highlightedKind; }
  void SelectPartyMember(uint32_t member);
  bool SelectNextMember();
  bool SelectPreviousMember();
  void ShowMember(uint32_t member);
  using CGUIInventoryDialogBase::ClearItemSetHighlight;
  using CGUIInventoryDialogBase::HighlightItemSet;

  // Static, so the answer comes from the item alone and cannot depend on the selected member.
  static uint32_t GetTargetSlotKind(const CResItemSlot& item);
  void HighlightTargetSlot(uint32_t kind, int32_t force);
  void HighlightTargetSlotFor(const CResItemSlot& item, int32_t force);
  void ShowTargetSlotFor(const CResItemSlot& item, int32_t force);
  void ClearTargetSlotHighlight(int32_t force);
  void TintPartyIcons(const CResItemSlot& item);
  void ResetPartyIconTint();
  void CycleTargetSlotForward(const CResItemSlot& item);
  void CycleTargetSlotBack(const CResItemSlot& item);
  void ReturnMouseItem();
  bool IsMouseHoldingSpell() const;
  bool IsMouseEmpty() const;
  bool IsMouseHoldingItem() const;
  uint32_t GetMouseItemMiscFlag() const;
  void UpdateMouseItem(uint32_t member);
  // The dialog keeps ownership; callers borrow the label and must not delete it.
  CUILabel* GetMouseItemLabel() const { return m_mouseLabel; }

  // The character panel.
  void UpdateTitle();
  void UpdateStats();
  void UpdatePartyIconTooltips();
  void UpdateCombatModeButton();

  // Delegates.
  void OnSlotMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseEnter(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseLeave(CUIWidget* sender, const CUIMouseEvent* e);
  void OnPreviewMouseMove(CUIWidget* sender, const CUIMouseEvent* e);
  void OnPreviewMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCompanionClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnPartyIconClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCombatModeClick(CUIWidget* sender, const CUIMouseEvent* e);

 private:
  struct SPartyIcon {
    CUIWidget* button = nullptr;
    CUIWidget* back = nullptr;
  };
  void InitWidgets();
  void SetupPartyIcon(uint32_t member);
  // Six places are fixed while heroes come and go, so a number below kMembers can still name an
  // empty place.
  bool IsPresent(uint32_t member) const;
  bool IsIlwen() const;
  const CRPGFigureBase* ShownFigure() const;
  void UnlightBacks();
  void CreateEquippedItem(uint32_t kind, const CResItemSlot& item);
  void CreateBlockedSlot(uint32_t kind);
  // Gives back two widgets: the button as the result and its highlight through the reference,
  // which must therefore bind to a pointer variable of the caller.
  CUIButton* MakeSlotButton(uint32_t kind, CUIWidget*& highlight, bool textured);
  void ClearEquipmentSlots();
  void RebuildCompanions();
  // Member 0 gives container 11 and member 5 gives 16, so the cast to eight bits loses nothing
  // while m_selected stays below kMembers.
  uint8_t Container() const { return static_cast<uint8_t>(11 + m_selected); }

  // Both maps are keyed by widget address. An entry must go when its widget is destroyed, or a
  // later widget at the same address would be taken for the old slot.
  std::map<const CUIWidget*, uint32_t> m_slotKinds;
  std::map<const CUIWidget*, uint32_t> m_itemKinds;
  std::vector<CUIWidget*> m_slotButtons;  // kinds 1..7
  uint32_t m_selected = 0;
  // Null if the layout has no preview, so test it before use.
  CGUIEntityPreviewWidget* m_preview = nullptr;  // the layout's
  std::array<SPartyIcon, kMembers> m_icons{};
  CUIWidget* m_combatMode = nullptr;
  std::array<CUIWidget*, 7> m_backs{};
  CUIWidget* m_title = nullptr;
  std::array<CUIWidget*, 8> m_stats{};
  // 0 lies outside the slot kinds 1 to 7 and so can stand for no highlighted slot.
  uint32_t m_highlightedKind = 0;
  CUILabel* m_mouseLabel = nullptr;  // owned
  bool m_wideMarker = false;
  // Null at first: code that uses it must allow for no data being attached yet.
  CRPGData* m_listenedData = nullptr;
};
