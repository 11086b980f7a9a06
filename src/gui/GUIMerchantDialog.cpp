/*
 * Shows one page of a merchant's goods or of the goods sold to it, and turns mouse actions on the
 * slots into buy and sell commands. m_merchant, m_tab and m_page decide what is on show: TradeList
 * reads the list from the merchant's aspect, PageSlots cuts the page out of it, and Refresh builds
 * the widgets. Code that changes one of the three has to call Refresh afterwards. Listener calls
 * from the player open the dialog and report stock changes, and hiding it sends the end of the
 * trade.
 */
#include "gui/GUIMerchantDialog.h"

#include "base/BaseFormat.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectMerchant.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIEquipmentDialog.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIItemTooltips.h"
#include "log/LogCmdSender.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"

namespace {

using MerchantMouse = CBaseDelegateImpl2<CGUIMerchantDialog, CUIWidget*, const CUIMouseEvent*>;


constexpr int32_t kTabPushed = 0;
constexpr int32_t kTabReleased = 1;

}  // namespace

CGUIMerchantDialog::CGUIMerchantDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIInventoryDialogBase(kName, manager, gameWidget, wide) {
  if (CGdPlayerBase* player = GetLocalPlayer()) {
    player->AddListener(this, "CGUIMerchantDialog::CGUIMerchantDialog()");
    // Kept so that the destructor can tell whether the local player is still the one this dialog
    // registered with.
    m_listenedPlayer = player;
  }
  InitControls();
}

CGUIMerchantDialog::~CGUIMerchantDialog() {
  // The pointer is only compared until it matches the current local player. OnPlayerDestroyed sets
  // it to null, so a destroyed player is not called here.
  if (m_listenedPlayer && GetLocalPlayer() == m_listenedPlayer) m_listenedPlayer->RemoveListener(this);
  ClearSlotWidgets();
}

void CGUIMerchantDialog::InitControls() {
  m_merchant = 0;
  m_page = 0;
  m_pageLabel = FindChild("gui_merchant_dialog_page_info_label");
  // The keep column names the member that stores the widget for UpdatePageLabel; null means that
  // only the click handler is needed.
  const struct {
    const char* name;
    void (CGUIMerchantDialog::*click)(CUIWidget*, const CUIMouseEvent*);
    CUIWidget** keep;
  } buttons[] = {
      {"gui_merchant_dialog_first_page_button", &CGUIMerchantDialog::OnFirstPageClick, &m_firstPage},
      {"gui_merchant_dialog_prev_page_button", &CGUIMerchantDialog::OnPrevPageClick, &m_prevPage},
      {"gui_merchant_dialog_next_page_button", &CGUIMerchantDialog::OnNextPageClick, &m_nextPage},
      {"gui_merchant_dialog_last_page_button", &CGUIMerchantDialog::OnLastPageClick, &m_lastPage},
      {"gui_merchant_dialog_close_button", &CGUIMerchantDialog::OnCloseClick, nullptr},
      {"gui_merchant_dialog_buy_button", &CGUIMerchantDialog::OnBuyTabClick, nullptr},
      {"gui_merchant_dialog_sell_button", &CGUIMerchantDialog::OnSellTabClick, nullptr},
  };
  for (const auto& b : buttons) {
    CUIWidget* w = FindChild(b.name);
    if (b.keep) *b.keep = w;
    if (w) w->SetRecord<kRecClick>(MerchantMouse(this, b.click));
  }
  // Looked up again because SetTab needs the push button type for SetState. The cast gives null
  // for a missing or different widget, which SetTab checks.
  m_buy = dynamic_cast<CUIPushButton*>(FindChild("gui_merchant_dialog_buy_button"));
  m_sell = dynamic_cast<CUIPushButton*>(FindChild("gui_merchant_dialog_sell_button"));
  // The name holds the row and column digits: row 2, column 3 is
  // "gui_merchant_dialog_slot_23_button" with index 2 * 4 + 3 = 11. The 5 by 4 grid has to match
  // kPageSlots.
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 4; ++column) {
      CUIWidget* slot = FindChild("gui_merchant_dialog_slot_" + std::to_string(row) + std::to_string(column) + "_button");
      m_slotIndex[slot] = static_cast<uint16_t>(row * 4 + column);
      AddSlotAnchor(slot);
      if (slot) slot->SetRecord<kRecMouseUp>(MerchantMouse(this, &CGUIMerchantDialog::OnNamedSlotMouseUp));
    }
  }
}

uint32_t CGUIMerchantDialog::Member() const { return m_manager ? m_manager->GetSelectedMember() : 0; }

// Each call reads the merchant's present goods. No player, no registry, merchant id 0, an unknown
// entity or one without the merchant aspect all give an empty list.
std::vector<CResItemSlot> CGUIMerchantDialog::TradeList() const {
  CGdPlayerBase* player = GetLocalPlayer();
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = player && registry && m_merchant ? registry->GetEntity(m_merchant) : nullptr;
  const auto* aspect =
      entity ? dynamic_cast<const CGdAspectMerchant*>(entity->GetAspect(kGdAspectTypeMerchant)) : nullptr;
  return aspect ? aspect->GetGoods(player->GetId(), m_tab == 1 ? 1 : 0) : std::vector<CResItemSlot>();
}

// The keys are positions in the whole list, not on the page: page 2 covers keys 40 to 59. That is
// why OnSlotClicked can send a key to the merchant unchanged. A page past the end gives an empty
// map.
CGUIInventoryDialogBase::SlotMap CGUIMerchantDialog::PageSlots() const {
  SlotMap slots;
  const std::vector<CResItemSlot> list = TradeList();
  const size_t first = size_t(m_page) * kPageSlots;
  for (size_t i = first; i < list.size() && i < first + kPageSlots; ++i) slots[static_cast<uint16_t>(i)] = list[i];
  return slots;
}

void CGUIMerchantDialog::Refresh(uint32_t member, uint32_t rebuild) {
  BuildSlotWidgets(member, PageSlots(), static_cast<uint16_t>(m_page * kPageSlots), rebuild != 0);
}

void CGUIMerchantDialog::UpdatePageLabel() {
  // m_page counts from 0, so the first page reads "1 / 10".
  if (m_pageLabel) m_pageLabel->SetText(FormatPositional(u"%1% / %2%", {m_page + 1, kPages}));
  EnableWidget(m_firstPage, m_page != 0);
  EnableWidget(m_prevPage, m_page != 0);
  EnableWidget(m_nextPage, m_page < kPages - 1);
  EnableWidget(m_lastPage, m_page < kPages - 1);
}

void CGUIMerchantDialog::PageChanged() {
  Refresh(Member(), 1);
  UpdatePageLabel();
}

void CGUIMerchantDialog::OnFirstPageClick(CUIWidget*, const CUIMouseEvent* e) {
  // The bound passed by the page buttons is the last page index, 9, not the number of pages.
  if (StepPageOnRelease(m_page, -2, kPages - 1, e)) PageChanged();
}

void CGUIMerchantDialog::OnPrevPageClick(CUIWidget*, const CUIMouseEvent* e) {
  if (StepPageOnRelease(m_page, -1, kPages - 1, e)) PageChanged();
}

void CGUIMerchantDialog::OnNextPageClick(CUIWidget*, const CUIMouseEvent* e) {
  if (StepPageOnRelease(m_page, 1, kPages - 1, e)) PageChanged();
}

void CGUIMerchantDialog::OnLastPageClick(CUIWidget*, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  // One page past what the next page button reaches.
  m_page = kPages;
  while (m_page > 0 && PageSlots().empty()) --m_page;
  PageChanged();
  // This has to follow PageChanged: UpdatePageLabel goes by the page number alone and would enable
  // the button again, for example on page 3, since 3 < 9.
  EnableWidget(m_lastPage, false);
}

void CGUIMerchantDialog::OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (m_manager) m_manager->OnMerchantClose(sender, e);
}

// Sets only the tab and the look of the two buttons; the caller refreshes the slots.
void CGUIMerchantDialog::SetTab(uint32_t tab) {
  m_tab = tab;
  if (m_buy) m_buy->SetState(tab == 1 ? kTabPushed : kTabReleased);
  if (m_sell) m_sell->SetState(tab == 1 ? kTabReleased : kTabPushed);
}

void CGUIMerchantDialog::OnBuyTabClick(CUIWidget*, const CUIMouseEvent*) {
  if (m_tab == 1) return;
  SetTab(1);
  Refresh(Member(), 1);
}

void CGUIMerchantDialog::OnSellTabClick(CUIWidget*, const CUIMouseEvent*) {
  if (m_tab == 0) return;
  SetTab(0);
  Refresh(Member(), 1);
}

// The one place where trades are sent. Mouse moves are accepted besides left releases because
// OnItemMouseLeave passes on the event of a drag. Any modifier key stops the trade.
void CGUIMerchantDialog::OnSlotClicked(uint16_t index, const CUIMouseEvent* e) {
  if (!e || (e->GetKind() != kUIEventLeftUp && e->GetKind() != kUIEventMouseMove) || e->GetModifiers() != 0) return;
  CLogCmdSender* sender = GetSender();
  const CRPGData* data = GetLocalData();
  if (!sender) return;
  // An item on the mouse decides for selling, whatever slot was hit. Without local data the mouse
  // counts as empty.
  if (data && !data->GetInventory().GetMouseInventory().IsEmpty()) {
    const CResItemSlot held = data->GetInventory().GetMouseInventory().GetHeldItem();
    sender->SendCmdMerchantSell(m_merchant, static_cast<uint8_t>(kMouseContainer), 0, held.Count);
  } else if (GetSlotWidgets().count(index) != 0) {
    // Only an index with a widget on the present page can be bought, so a click on an empty slot
    // sends nothing.
    sender->SendCmdMerchantBuy(m_merchant, index, 1, m_tab == 1 ? 1 : 0);
  }
}

// Handles the layout's own slot places, and only while an item is held, so that an item can also
// be sold on an empty place. Buying goes through the item buttons.
void CGUIMerchantDialog::OnNamedSlotMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e) || !IsMouseItemHeld()) return;
  const auto it = m_slotIndex.find(sender);
  // Place 7 on page 2 becomes list index 2 * 20 + 7 = 47.
  if (it != m_slotIndex.end()) OnSlotClicked(static_cast<uint16_t>(m_page * kPageSlots + it->second), e);
}

void CGUIMerchantDialog::OnSlotsBuilt() {
  for (const auto& [slot, widgets] : GetSlotWidgets()) {
    CUIButton* b = widgets.button;
    b->SetRecord<kRecMouseEnter>(MerchantMouse(this, &CGUIMerchantDialog::OnItemMouseEnter));
    b->SetRecord<kRecMouseLeave>(MerchantMouse(this, &CGUIMerchantDialog::OnItemMouseLeave));
    b->SetRecord<kRecMouseUp>(MerchantMouse(this, &CGUIMerchantDialog::OnItemMouseUp));
    b->SetRecord<kRecMouseWheel>(MerchantMouse(this, &CGUIMerchantDialog::OnItemMouseWheel));
  }
}

void CGUIMerchantDialog::OnItemMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  if (IsLeftRelease(e)) OnSlotClicked(GetSlotOfButton(sender), e);
}

void CGUIMerchantDialog::OnItemMouseLeave(CUIWidget* sender, const CUIMouseEvent* e) {
  // With an item on the mouse, leaving a slot neither buys nor clears the highlights.
  if (IsMouseItemHeld()) return;
  if (IsLeftButtonHeld(e)) {
    // Dragging an entry out of its slot buys one piece.
    OnSlotClicked(GetSlotOfButton(sender), e);
    return;
  }
  if (!m_manager) return;
  if (CGUIEquipmentDialog* equipment = m_manager->GetEquipmentDialog()) {
    equipment->ClearTargetSlotHighlight(0);
    equipment->ResetPartyIconTint();
  }
  m_manager->ClearItemSetHighlight();
}

void CGUIMerchantDialog::OnItemMouseEnter(CUIWidget* sender, const CUIMouseEvent*) {
  CGUIEquipmentDialog* equipment = m_manager ? m_manager->GetEquipmentDialog() : nullptr;
  if (!equipment) return;
  const uint16_t index = GetSlotOfButton(sender);
  const std::vector<CResItemSlot> list = TradeList();
  // The list is read anew and may have become shorter since the buttons were built, so the index
  // is checked again.
  if (index >= list.size()) return;
  const CResItemSlot& entry = list[index];
  // The target slot is shown even while an item is held; the party tint and the item set highlight
  // need a free mouse.
  if (!IsEmptyItemRef(entry)) equipment->ShowTargetSlotFor(entry, 0);
  if (!IsMouseItemHeld()) {
    equipment->TintPartyIcons(entry);
    m_manager->HighlightItemSet(entry);
  }
}

void CGUIMerchantDialog::OnItemMouseWheel(CUIWidget* sender, const CUIMouseEvent* e) {
  CGUIEquipmentDialog* equipment = m_manager ? m_manager->GetEquipmentDialog() : nullptr;
  const uint16_t index = GetSlotOfButton(sender);
  const std::vector<CResItemSlot> list = TradeList();
  if (!equipment || !e || index >= list.size()) return;
  if (e->GetWheel() <= 0) equipment->CycleTargetSlotForward(list[index]);
  else equipment->CycleTargetSlotBack(list[index]);
}

void CGUIMerchantDialog::GetItemTooltip(std::u16string& out, const CResItemSlot& slot, const CRPGFigureBase* figure,
                                        uint32_t coins, float priceFactor, int32_t sellMode, int32_t buyMode,
                                        int32_t divideMode, const CRPGData* data) {
  GetComparisonTooltip(out, slot, figure, coins, priceFactor, sellMode, buyMode, divideMode, data);
}

// Merchant, page and tab are set before any Refresh, since PageSlots reads all three. The dialog
// is shown only after its slots and label are filled.
void CGUIMerchantDialog::OnMerchantReached(CGdPlayerBase* player, uint32_t merchantId) {
  m_merchant = merchantId;
  m_page = 0;
  if (m_tab != 1) {
    SetTab(1);
    Refresh(Member(), 1);
  }
  if (!player || player != GetLocalPlayer()) return;
  Refresh(Member(), 1);
  UpdatePageLabel();
  if (!m_manager) return;
  m_manager->ShowMerchant(true);
  m_manager->RefreshEquipment();
  m_manager->RefreshInventory(1);
}

void CGUIMerchantDialog::OnMerchantStockChanged(CGdPlayerBase* player, uint32_t merchantId) {
  if (player && player == GetLocalPlayer() && merchantId == m_merchant) Refresh(Member(), 1);
}

void CGUIMerchantDialog::OnPlayerDestroyed(CGdPlayerBase* player) {
  if (!player) return;
  player->RemoveListener(this);
  // Keeps the destructor from using the player after its end.
  if (player == m_listenedPlayer) m_listenedPlayer = nullptr;
}

void CGUIMerchantDialog::OnVisibleChanged(int32_t visible) {
  if (!visible) {
    // A merchant id other than 0 means a trade is running. Clearing it after the command keeps a
    // second hide from ending the trade twice.
    if (m_merchant != 0) {
      if (CLogCmdSender* sender = GetSender()) sender->SendCmdMerchantEndTrade(m_merchant);
      m_merchant = 0;
      if (m_manager) {
        m_manager->RefreshEquipment();
        m_manager->RefreshInventory(1);
      }
    }
    if (CGUIEquipmentDialog* equipment = m_manager ? m_manager->GetEquipmentDialog() : nullptr) {
      equipment->ClearTargetSlotHighlight(0);
      equipment->ResetPartyIconTint();
    }
  }
  CGUIInventoryDialogBase::OnVisibleChanged(visible);
}
