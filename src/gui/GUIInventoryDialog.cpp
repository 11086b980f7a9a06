/*
 * Shows one page of the local player's inventory on a grid of five rows by four columns. Clicks,
 * drags, sorting and destroying leave the inventory data alone here; they are passed on as
 * requests, and the listener calls for slot changes and sorting rebuild the page afterwards. The
 * page in m_page selects the slots, and together with an anchor's cell index it gives the slot
 * number of a click. Hovering over or holding an item also marks target slots and party icons in
 * the equipment dialog, reached through the manager. Rebuilding is skipped while hidden and made
 * up when the dialog is shown.
 */
#include "gui/GUIInventoryDialog.h"

#include "base/BaseFormat.h"
#include "gui/GUIEquipmentDialog.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIItemTooltips.h"
#include "gui/GUILocalization.h"
#include "log/LogCmdSender.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventory.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

using InventoryMouse = CBaseDelegateImpl2<CGUIInventoryDialog, CUIWidget*, const CUIMouseEvent*>;


}  // namespace

CGUIInventoryDialog::CGUIInventoryDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIInventoryDialogBase(kName, manager, gameWidget, wide) {
  InitWidgets();
  // The pointer is kept so that the destructor unregisters from the very object registered with
  // here, whatever GetLocalData returns by then.
  m_listenedData = GetLocalData();
  if (m_listenedData) m_listenedData->AddListener(this, "CGUIInventoryDialog::CGUIInventoryDialog");
  if (m_manager) m_manager->GetTutorialStates().AddListener(this, "CGUIInventoryDialog::CGUIInventoryDialog()");
}

CGUIInventoryDialog::~CGUIInventoryDialog() {
  if (m_listenedData) m_listenedData->RemoveListener(this);
  if (m_manager) m_manager->GetTutorialStates().RemoveListener(this);
  ClearSlotWidgets();
}

void CGUIInventoryDialog::InitWidgets() {
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 4; ++column) {
      CUIWidget* anchor =
          FindChild("gui_inventory_dialog_slot_" + std::to_string(row) + std::to_string(column) + "_button");
      // Cells are numbered row by row: the anchor named with "32" is row 3, column 2 and gets
      // index 3 * 4 + 2 = 14. OnAnchorMouseUp adds this index to the first slot of the page.
      m_anchorIndex[anchor] = static_cast<uint16_t>(row * 4 + column);
      AddSlotAnchor(anchor);
      if (anchor) anchor->SetRecord<kRecMouseUp>(InventoryMouse(this, &CGUIInventoryDialog::OnAnchorMouseUp));
    }
  }
  const struct {
    const char* name;
    const char* tooltip;
    void (CGUIInventoryDialog::*click)(CUIWidget*, const CUIMouseEvent*);
    CUIWidget** keep;
  } buttons[] = {
      {"gui_inventory_dialog_delete_button", "InvTTDestroy", &CGUIInventoryDialog::OnDestroyClick, &m_destroy},
      {"gui_inventory_dialog_close_button", nullptr, &CGUIInventoryDialog::OnCloseClick, nullptr},
      {"gui_inventory_dialog_sort_button", "InvTTSort", &CGUIInventoryDialog::OnSortClick, nullptr},
      {"gui_inventory_dialog_first_page_button", "InvTTFirstPage", &CGUIInventoryDialog::OnFirstPageClick,
       &m_firstPage},
      {"gui_inventory_dialog_prev_page_button", "InvTTPrevPage", &CGUIInventoryDialog::OnPrevPageClick, &m_prevPage},
      {"gui_inventory_dialog_next_page_button", "InvTTNextPage", &CGUIInventoryDialog::OnNextPageClick, &m_nextPage},
      {"gui_inventory_dialog_last_page_button", "InvTTLastPage", &CGUIInventoryDialog::OnLastPageClick, &m_lastPage},
  };
  for (const auto& b : buttons) {
    CUIWidget* w = FindChild(b.name);
    // The kept pointer is written even when the layout lacks the button, so the member is then
    // null rather than unset.
    if (b.keep) *b.keep = w;
    if (!w) continue;
    if (b.tooltip) w->SetTooltipText(GetColoredTooltipText(GetLocalizedText(b.tooltip), 0xFFFFFFFF));
    w->SetRecord<kRecClick>(InventoryMouse(this, b.click));
  }
  m_pageLabel = FindChild("gui_inventory_dialog_page_info_label");
  m_goldLabel = FindChild("gui_inventory_dialog_gold_amount_label");
  // Has to follow the loop above, which fills m_destroy.
  UpdateDestroyButton();
  m_lastCoins = 0;
  m_confirmation = nullptr;
}

uint32_t CGUIInventoryDialog::Member() const { return m_manager ? m_manager->GetSelectedMember() : 0; }

// Collects the occupied slots from page * kPageSlots onwards, kPageSlots of them at most. Without
// local data the map is empty, which OnLastPageClick treats like a page without items.
CGUIInventoryDialogBase::SlotMap CGUIInventoryDialog::PageSlots(uint16_t page) const {
  const CRPGData* data = GetLocalData();
  if (!data) return {};
  const auto slots = data->GetInventory().GetItems().GetSlots(static_cast<uint16_t>(page * kPageSlots), kPageSlots);
  return SlotMap(slots.begin(), slots.end());
}

// Fills the grid from the current page; without a local player the existing widgets stay as they
// are. A nonzero rebuild is passed on as true, and every caller here asks for it.
void CGUIInventoryDialog::BuildPage(uint32_t member, uint32_t rebuild) {
  if (!GetLocalPlayer()) return;
  BuildSlotWidgets(member, PageSlots(m_page), static_cast<uint16_t>(m_page * kPageSlots), rebuild != 0);
}

void CGUIInventoryDialog::UpdatePageControls() {
  // Pages count from zero but are shown from one, so m_page 0 reads "1".
  if (m_pageLabel) m_pageLabel->SetText(FormatPositional(u"%1%", {m_page + 1}));
  EnableWidget(m_firstPage, m_page != 0);
  EnableWidget(m_prevPage, m_page != 0);
  EnableWidget(m_nextPage, m_page < kLastPage - 1);
  EnableWidget(m_lastPage, m_page < kLastPage - 1);
}

void CGUIInventoryDialog::PageChanged() {
  BuildPage(Member(), 1);
  UpdatePageControls();
}

void CGUIInventoryDialog::OnFirstPageClick(CUIWidget*, const CUIMouseEvent* e) {
  // The step helper changes m_page itself, so the page is rebuilt only when it reports a change.
  if (StepPageOnRelease(m_page, -2, kLastPage - 1, e)) PageChanged();
}

void CGUIInventoryDialog::OnPrevPageClick(CUIWidget*, const CUIMouseEvent* e) {
  if (StepPageOnRelease(m_page, -1, kLastPage - 1, e)) PageChanged();
}

void CGUIInventoryDialog::OnNextPageClick(CUIWidget*, const CUIMouseEvent* e) {
  if (StepPageOnRelease(m_page, 1, kLastPage - 1, e)) PageChanged();
}

void CGUIInventoryDialog::OnLastPageClick(CUIWidget*, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  m_page = kLastPage;
  if (!GetLocalPlayer()) return;
  while (m_page >= 1 && PageSlots(m_page).empty()) --m_page;
  PageChanged();
  // Must come after PageChanged, whose UpdatePageControls enables this button again when the last
  // filled page lies below the limit.
  EnableWidget(m_lastPage, false);
}

// Attaches the mouse handlers to the item buttons. They belong to the button widgets, so newly
// built ones need them again.
void CGUIInventoryDialog::OnSlotsBuilt() {
  for (const auto& [slot, widgets] : GetSlotWidgets()) {
    CUIButton* b = widgets.button;
    b->SetRecord<kRecMouseUp>(InventoryMouse(this, &CGUIInventoryDialog::OnItemMouseUp));
    b->SetRecord<kRecMouseEnter>(InventoryMouse(this, &CGUIInventoryDialog::OnItemMouseEnter));
    b->SetRecord<kRecMouseLeave>(InventoryMouse(this, &CGUIInventoryDialog::OnItemMouseLeave));
    b->SetRecord<kRecMouseWheel>(InventoryMouse(this, &CGUIInventoryDialog::OnItemMouseWheel));
  }
}

// Reads the item from the inventory at the moment of the call, so a button needs no copy that
// could go stale. Without local data the result is a default slot.
CResItemSlot CGUIInventoryDialog::ItemOf(const CUIWidget* button) const {
  const CRPGData* data = GetLocalData();
  return data ? data->GetInventory().GetItems().GetSlot(GetSlotOfButton(button)) : CResItemSlot();
}

void CGUIInventoryDialog::OnAnchorMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  // An anchor only takes an item put down on it; with nothing held the click has no meaning here.
  if (!IsLeftRelease(e) || !IsMouseItemHeld()) return;
  const auto it = m_anchorIndex.find(sender);
  if (it == m_anchorIndex.end()) return;
  // The anchor index is relative to the page: on page 2, index 7 stands for slot 2 * kPageSlots +
  // 7.
  SendSlotClick(kInventoryContainer, static_cast<uint16_t>(m_page * kPageSlots + it->second), GetPickCount(e),
                IsSplitClick(e));
}

void CGUIInventoryDialog::OnItemMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  const uint16_t slot = GetSlotOfButton(sender);
  if (IsLeftRelease(e)) {
    SendSlotClick(kInventoryContainer, slot, GetPickCount(e), IsSplitClick(e));
  } else if (IsRightRelease(e)) {
    UseItem(static_cast<uint8_t>(Member()), kInventoryContainer, slot, true);
  }
}

void CGUIInventoryDialog::OnItemMouseEnter(CUIWidget* sender, const CUIMouseEvent*) {
  CGUIEquipmentDialog* equipment = m_manager ? m_manager->GetEquipmentDialog() : nullptr;
  if (!equipment) return;
  const CResItemSlot item = ItemOf(sender);
  if (!IsEmptyItemRef(item)) equipment->ShowTargetSlotFor(item, 0);
  // While an item is held, the party icons keep the tint OnSlotChanged gave them for that item, so
  // hovering must not replace it.
  if (!IsMouseItemHeld()) {
    equipment->TintPartyIcons(item);
    m_manager->HighlightItemSet(item);
  }
}

void CGUIInventoryDialog::OnItemMouseLeave(CUIWidget* sender, const CUIMouseEvent* e) {
  // The marks then belong to the held item and have to outlast the pointer leaving this button.
  if (IsMouseItemHeld()) return;
  if (IsLeftButtonHeld(e)) {
    // Dragging an item out of its slot picks it up.
    SendSlotClick(kInventoryContainer, GetSlotOfButton(sender), GetPickCount(e), IsSplitClick(e));
    return;
  }
  if (!m_manager) return;
  if (CGUIEquipmentDialog* equipment = m_manager->GetEquipmentDialog()) {
    equipment->ClearTargetSlotHighlight(0);
    equipment->ResetPartyIconTint();
  }
  m_manager->ClearItemSetHighlight();
}

void CGUIInventoryDialog::OnItemMouseWheel(CUIWidget* sender, const CUIMouseEvent* e) {
  CGUIEquipmentDialog* equipment = m_manager ? m_manager->GetEquipmentDialog() : nullptr;
  const CResItemSlot item = ItemOf(sender);
  if (!equipment || !e || IsEmptyItemRef(item)) return;
  // A wheel value of zero counts as forward too.
  if (e->GetWheel() <= 0) equipment->CycleTargetSlotForward(item);
  else equipment->CycleTargetSlotBack(item);
}

void CGUIInventoryDialog::GetItemTooltip(std::u16string& out, const CResItemSlot& slot, const CRPGFigureBase* figure,
                                         uint32_t coins, float priceFactor, int32_t sellMode, int32_t buyMode,
                                         int32_t divideMode, const CRPGData* data) {
  GetComparisonTooltip(out, slot, figure, coins, priceFactor, sellMode, buyMode, divideMode, data);
}

bool CGUIInventoryDialog::IsDestroyLocked() const {
  return m_manager && m_manager->GetTutorialStates().IsStateSet(kDestroyLockState);
}

void CGUIInventoryDialog::UpdateDestroyButton() {
  const bool holdsItem = m_manager && m_manager->IsMouseHoldingItem();
  // Three conditions must hold: an item on the mouse, no tutorial lock, and a record flag of 0.
  // The first is false without a manager, so the later use of m_manager is not reached with null.
  EnableWidget(m_destroy, holdsItem && !IsDestroyLocked() && m_manager->GetMouseItemFlag() == 0);
}

void CGUIInventoryDialog::OnDestroyClick(CUIWidget*, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e) || !IsMouseItemHeld()) return;
  using Result = CBaseDelegateImpl2<CGUIInventoryDialog, CUIDialog*, EMessageBoxResult>;
  auto* box = new CUIMessageBoxDialog(CUIDesktop::Instance(), GetLocalizedText("MBDeleteItemCaption"),
                                      GetLocalizedText("MBDeleteItemText"), 3, 0,
                                      Result(this, &CGUIInventoryDialog::OnDestroyConfirmed));
  box->SetModal(1);
  using Close = CBaseDelegateImpl2<CGUIInventoryDialog, CUIWidget*, const CUICloseEvent*>;
  // The close record clears m_confirmation, so the pointer does not outlive the box when the
  // player closes it.
  box->SetRecord<kRecClose>(Close(this, &CGUIInventoryDialog::OnConfirmationClosed));
  m_confirmation = box;
}

void CGUIInventoryDialog::OnDestroyConfirmed(CUIDialog*, EMessageBoxResult result) {
  // The held item is tested again, because it may have left the mouse while the box was open. Any
  // result other than 0 leaves it alone.
  if (result != 0 || !IsMouseItemHeld()) return;
  if (CLogCmdSender* sender = GetSender()) sender->SendCmdInventoryClose();
}

void CGUIInventoryDialog::OnConfirmationClosed(CUIWidget* sender, const CUICloseEvent*) {
  // The comparison matters because hiding the dialog posts a close event and forgets the box at
  // once. A late close from that box must not clear the pointer to a newer one.
  if (sender == m_confirmation) m_confirmation = nullptr;
}

void CGUIInventoryDialog::OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (m_manager) m_manager->OnInventoryClose(sender, e);
}

void CGUIInventoryDialog::OnSortClick(CUIWidget*, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  // Nothing is redrawn here; the page follows once OnInventorySorted reports the new order.
  if (CLogCmdSender* sender = GetSender()) sender->SendCmdSortInventory();
}

void CGUIInventoryDialog::OnTutorialStateSet(const std::string& name) {
  if (name == kDestroyLockState) EnableWidget(m_destroy, false);
}

void CGUIInventoryDialog::OnTutorialStateReset(const std::string& name) {
  if (name == kDestroyLockState) EnableWidget(m_destroy, m_manager && m_manager->IsMouseHoldingItem());
}

void CGUIInventoryDialog::OnSlotChanged(uint32_t container, uint16_t slot) {
  // Runs for every change, even while hidden, because the button depends on what the mouse holds
  // and not on the visible page.
  UpdateDestroyButton();
  // Slots of other pages need no rebuild. The range is half open: page 1 covers kPageSlots up to,
  // but not including, 2 * kPageSlots.
  if (IsVisible() && container == kInventoryContainer && slot >= m_page * kPageSlots &&
      slot < m_page * kPageSlots + kPageSlots) {
    BuildPage(Member(), 1);
  }
  CGUIEquipmentDialog* equipment = m_manager ? m_manager->GetEquipmentDialog() : nullptr;
  const CRPGData* data = GetLocalData();
  if (!equipment || !data) return;
  const CRPGInventoryMouse& mouse = data->GetInventory().GetMouseInventory();
  if (container == kMouseContainer) {
    // Putting the item down removes its marks; picking one up, or swapping it, sets them for the
    // item now held.
    if (mouse.IsEmpty()) {
      equipment->ResetPartyIconTint();
      equipment->ClearTargetSlotHighlight(0);
    } else {
      equipment->ShowTargetSlotFor(mouse.GetHeldItem(), 1);
      equipment->TintPartyIcons(mouse.GetHeldItem());
    }
  }
  // The item button still under the pointer after a rebuild keeps its marks.
  for (const auto& [number, widgets] : GetSlotWidgets()) {
    if (!widgets.button->IsMouseOver()) continue;
    const CResItemSlot item = data->GetInventory().GetItems().GetSlot(number);
    if (!IsEmptyItemRef(item)) equipment->ShowTargetSlotFor(item, 0);
    if (mouse.IsEmpty()) equipment->TintPartyIcons(item);
    // The pointer is over one button at most, so the search ends at the first match.
    break;
  }
}

void CGUIInventoryDialog::OnInventorySorted() {
  if (IsVisible()) BuildPage(Member(), 1);
}

void CGUIInventoryDialog::OnBroadcast(void* data) {
  if (IsVisibleInHierarchy()) {
    const uint32_t coins = GetCoins(GetLocalPlayer());
    // Comparing with the last amount limits the merchant refresh to real changes instead of
    // running it on every broadcast.
    if (coins != m_lastCoins) {
      // The merchant's price colours follow the coins.
      if (m_manager) m_manager->RefreshMerchant(0);
      m_lastCoins = coins;
    }
    if (m_goldLabel) m_goldLabel->SetText(FormatPositional(u"%1%", {coins}));
  }
  CGUIInventoryDialogBase::OnBroadcast(data);
}

void CGUIInventoryDialog::OnVisibleChanged(int32_t visible) {
  if (visible) {
    // Slot changes and sorting that arrived while hidden did not rebuild the page, so it is built
    // afresh on showing.
    BuildPage(Member(), 1);
    UpdatePageControls();
  } else {
    if (m_manager) {
      if (CGUIEquipmentDialog* equipment = m_manager->GetEquipmentDialog()) {
        equipment->ClearTargetSlotHighlight(0);
        equipment->ResetPartyIconTint();
      }
    }
    if (m_confirmation) {
      // The box is closed through the event queue rather than deleted here. The pointer is dropped
      // right away, so a second hiding does not post another close for it.
      if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(m_confirmation));
      m_confirmation = nullptr;
    }
  }
  CGUIInventoryDialogBase::OnVisibleChanged(visible);
}
