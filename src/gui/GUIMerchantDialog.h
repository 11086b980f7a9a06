#pragma once
// The trading window of a merchant one of the player's figures has reached:
// the merchant's stock (buy tab) or what the player sold it since the trade
// began (sell tab), twenty entries a page. A click buys one piece onto the
// mouse, a click with an item on the mouse sells that stack; hiding the
// dialog ends the trade. Trades are commands; the merchant aspect decides.

#include <cstdint>
#include <map>
#include <vector>

#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIInventoryDialogBase.h"

class CUIPushButton;

class CGUIMerchantDialog : public CGUIInventoryDialogBase, public CGdPlayerBaseListener {
 public:
  static constexpr const char* kName = "gui_merchant_dialog";
  static constexpr uint16_t kPageSlots = 20;
  static constexpr uint16_t kPages = 10;

  CGUIMerchantDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  ~CGUIMerchantDialog() override;

  void OnVisibleChanged(int32_t visible) override;
  void OnSlotsBuilt() override;
  int32_t IsSellMode() override { return 1; }
  int32_t IsDivideMode() override { return m_tab == 0 ? 1 : 0; }
  void GetItemTooltip(std::u16string& out, const CResItemSlot& slot, const CRPGFigureBase* figure, uint32_t coins,
                      float priceFactor, int32_t sellMode, int32_t buyMode, int32_t divideMode,
                      const CRPGData* data) override;
  void OnPlayerDestroyed(CGdPlayerBase* player) override;
  void OnMerchantReached(CGdPlayerBase* player, uint32_t merchantId) override;
  void OnMerchantStockChanged(CGdPlayerBase* player, uint32_t merchantId) override;

  void Refresh(uint32_t member, uint32_t rebuild);
  void UpdatePageLabel();
  uint32_t GetMerchantId() const { return m_merchant; }
  uint32_t GetTab() const { return m_tab; }

  void OnFirstPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnPrevPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnNextPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLastPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnBuyTabClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSellTabClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnNamedSlotMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseEnter(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseLeave(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemMouseWheel(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSlotClicked(uint16_t index, const CUIMouseEvent* e);

 private:
  void InitControls();
  std::vector<CResItemSlot> TradeList() const;
  SlotMap PageSlots() const;
  void SetTab(uint32_t tab);
  void PageChanged();
  uint32_t Member() const;

  std::map<const CUIWidget*, uint16_t> m_slotIndex;
  CUIWidget* m_pageLabel = nullptr;
  CUIPushButton* m_buy = nullptr;
  CUIPushButton* m_sell = nullptr;
  CUIWidget* m_firstPage = nullptr;
  CUIWidget* m_prevPage = nullptr;
  CUIWidget* m_nextPage = nullptr;
  CUIWidget* m_lastPage = nullptr;
  uint16_t m_page = 0;
  uint32_t m_merchant = 0;
  uint32_t m_tab = 1;
  CGdPlayerBase* m_listenedPlayer = nullptr;
};
