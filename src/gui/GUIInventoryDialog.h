/*
 * A paged view over the shared slot-button base: the base makes the buttons and sends the item
 * commands, while this class keeps the current page and turns it into the slots to show. Changes
 * reach it from two sides, as mouse delegates of its own widgets and as callbacks from the game
 * data and the tutorial states. A slot number, a page and an anchor index are three different
 * numbers here, so conversions between them need care.
 */
#pragma once
// The party's shared inventory (container 2) in pages of twenty slots, five
// rows of four, beside the equipment dialog: the coins, page buttons, sort,
// and destroying the item on the mouse after a confirmation. Hovering an
// item marks where it would go in the equipment dialog.

#include <cstdint>
#include <map>

#include "gui/GUIInventoryDialogBase.h"
#include "gui/GUITutorialStates.h"
#include "rpg/RPGDataListener.h"

class CUIDialog;
enum EMessageBoxResult : int32_t;

class CGUIInventoryDialog : public CGUIInventoryDialogBase,
                            public CRPGDataListener,
                            public CGUITutorialStatesListener {
 public:
  static constexpr const char* kName = "gui_inventory_dialog";
  static constexpr const char* kDestroyLockState = kTutStateDisableDestroyItemBtn;
  static constexpr uint16_t kPageSlots = 20;
  // Pages count from 0, as m_page does, so this is the hundredth page. With twenty slots a page
  // the last slot is 99 * 20 + 19 = 1999, which fits the uint16_t slot numbers.
  static constexpr uint16_t kLastPage = 99;

  CGUIInventoryDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  ~CGUIInventoryDialog() override;

  void OnBroadcast(void* data) override;
  void OnVisibleChanged(int32_t visible) override;
  // The base calls this at the end of BuildSlotWidgets, but not when it finds no local player or
  // data, since it returns before that point.
  void OnSlotsBuilt() override;
  // BuildSlotWidgets fetches each button's text through this override, so whatever the text
  // depends on is read at the moment of that build.
  void GetItemTooltip(std::u16string& out, const CResItemSlot& slot, const CRPGFigureBase* figure, uint32_t coins,
                      float priceFactor, int32_t sellMode, int32_t buyMode, int32_t divideMode,
                      const CRPGData* data) override;
  void OnSlotChanged(uint32_t container, uint16_t slot) override;
  void OnInventorySorted() override;
  void OnTutorialStateSet(const std::string& name) override;
  void OnTutorialStateReset(const std::string& name) override;

  void BuildPage(uint32_t member, uint32_t rebuild);
  void UpdatePageControls();
  uint16_t GetPage() const { return m_page; }
  CUIDialog* GetConfirmation() const { return m_confirmation; }

  // Delegates.
  void OnAnchorMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseEnter(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseLeave(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseWheel(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDestroyClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDestroyConfirmed(CUIDialog* box, EMessageBoxResult result);
  void OnConfirmationClosed(CUIWidget* sender, const CUICloseEvent* e);
  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSortClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnFirstPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnPrevPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnNextPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLastPageClick(CUIWidget* sender, const CUIMouseEvent* e);

 private:
  void InitWidgets();
  // Keyed by slot number, the form that BuildSlotWidgets takes, and returned by value.
  SlotMap PageSlots(uint16_t page) const;
  void PageChanged();
  uint32_t Member() const;
  // The item of the button's slot on the shown page.
  CResItemSlot ItemOf(const CUIWidget* button) const;
  bool IsDestroyLocked() const;
  void UpdateDestroyButton();

  // Leads from an anchor widget to a number, the opposite way to the base's GetSlotAnchor.
  std::map<const CUIWidget*, uint16_t> m_anchorIndex;
  CUIWidget* m_pageLabel = nullptr;
  CUIWidget* m_goldLabel = nullptr;
  CUIWidget* m_firstPage = nullptr;
  CUIWidget* m_prevPage = nullptr;
  CUIWidget* m_nextPage = nullptr;
  CUIWidget* m_lastPage = nullptr;
  CUIWidget* m_destroy = nullptr;
  uint16_t m_page = 0;
  uint32_t m_lastCoins = 0;
  // Null at first, and GetConfirmation() hands it out as it is, so callers must accept null.
  CUIDialog* m_confirmation = nullptr;  // the desktop's
  CRPGData* m_listenedData = nullptr;
};
