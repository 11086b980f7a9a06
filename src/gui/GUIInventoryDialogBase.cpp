/*
 * Turns a map of slot numbers and items into buttons on the screen. BuildSlotWidgets finds or
 * creates a button under each slot's anchor, fills it, and enters it into two maps, slot to
 * widgets and button to slot, so that a mouse delegate can get from the clicked widget back to its
 * slot. The anchors must therefore be added before the first build. The highlight and clearing
 * methods walk the same slot map. Clicks leave as commands through SendSlotClick and UseItem,
 * which change neither map.
 */
#include "gui/GUIInventoryDialogBase.h"

#include "base/BaseFormat.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIItemTooltips.h"
#include "log/LogCmdSender.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemMisc.h"
#include "res/ResItemSet.h"
#include "res/ResRecordLookup.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"

namespace {

constexpr float kItemButtonHeight = 50.0f;

// Covers the full button area with an inactive one, so that an overlay lying on a button leaves
// the mouse to the button.
void AddItemPassThrough(CUIWidget& w, float width) { w.AddInactiveArea({0, 0, width, kItemButtonHeight}); }

}  // namespace

CGUIInventoryDialogBase::CGUIInventoryDialogBase(const std::string& name, CGUIIngameDialogManager* manager,
                                                 CGUIGameWidget* gameWidget, bool wide)
    : CUIScreenLayer(name, u"", SUIRect{0, 0, 1024, 768}, nullptr), m_manager(manager), m_gameWidget(gameWidget) {
  // The dialog's name doubles as its layout's file name, so renaming a dialog means renaming its
  // layout too.
  const std::string layout = "base\\ui\\dialogs\\" + name + ".xml";
  if (CFsFileSystem::Instance()->FileExists(layout)) {
    CUILayoutFile file(layout, wide, "GUI");
    ReadXmlAttributes(file.Root());
  }
  // The width is kept in the manager and shared by its dialogs, so the dialog built last decides
  // it and all should be built with the same wide flag. 37.5 is 50 * 3 / 4: stretched from 4:3 to
  // 16:9, a factor of 4 / 3, it looks 50 wide again, which makes the button square.
  if (m_manager) m_manager->SetItemButtonWidth(wide ? 37.5f : 50.0f);
  // While this constructor runs, virtual calls stop at this class, so a derived dialog's
  // OnVisibleChanged does not hear of this hiding. m_built has to be set after it.
  SetVisible(0);
  m_built = true;
}

CGUIInventoryDialogBase::~CGUIInventoryDialogBase() = default;

float CGUIInventoryDialogBase::GetItemButtonWidth() const {
  return m_manager ? m_manager->GetItemButtonWidth() : 50.0f;
}

CGdPlayerBase* CGUIInventoryDialogBase::GetLocalPlayer() const {
  return m_gameWidget ? m_gameWidget->GetLocalPlayer() : nullptr;
}

CRPGData* CGUIInventoryDialogBase::GetLocalData() const {
  return m_gameWidget ? m_gameWidget->GetLocalRPGData() : nullptr;
}

CLogCmdSender* CGUIInventoryDialogBase::GetSender() const {
  CLogCmdSender* sender = m_gameWidget ? m_gameWidget->GetCmdSender() : nullptr;
  return sender && sender->GetLocalPlayer() ? sender : nullptr;
}

// The sound comes from a virtual method, so a dialog can choose its own; an override that leaves
// the string empty makes the dialog silent.
void CGUIInventoryDialogBase::OnVisibleChanged(int32_t visible) {
  std::string sound;
  if (m_built) GetOpenCloseSound(sound, visible);
  if (CUIDesktop* desktop = CUIDesktop::Instance(); desktop && !sound.empty()) desktop->PlayUISound(sound, 1);
  CUIScreenLayer::OnVisibleChanged(visible);
}

void CGUIInventoryDialogBase::GetOpenCloseSound(std::string& out, int32_t visible) {
  out = visible ? "base/sound/07_ui/ui_default_open.wav" : "base/sound/07_ui/ui_default_close.wav";
}

void CGUIInventoryDialogBase::GetItemTooltip(std::u16string& out, const CResItemSlot& slot,
                                             const CRPGFigureBase* figure, uint32_t coins, float priceFactor,
                                             int32_t sellMode, int32_t buyMode, int32_t divideMode,
                                             const CRPGData* data) {
  const SGUIPriceArgs price{coins, priceFactor, sellMode != 0, buyMode != 0, divideMode != 0};
  out = GetItemTooltipText(slot, figure, price, data);
}

// The price arguments serve both results, so the text has the same price settings whether or not a
// worn item is compared.
void CGUIInventoryDialogBase::GetComparisonTooltip(std::u16string& out, const CResItemSlot& slot,
                                                   const CRPGFigureBase* figure, uint32_t coins, float priceFactor,
                                                   int32_t sellMode, int32_t buyMode, int32_t divideMode,
                                                   const CRPGData* data) {
  // Cleared before the early return, so that a held item yields an empty text and not what the
  // caller's string held before.
  out.clear();
  if (IsMouseItemHeld()) return;
  const uint32_t kind = m_manager ? m_manager->GetHighlightedSlotKind() : 0;
  if (kind != 0 && figure) {
    const CResItemSlot worn = figure->GetEquipment().GetSlot(ToEquipmentSlot(kind));
    if (!IsEmptyItemRef(worn)) {
      const SGUIPriceArgs price{coins, priceFactor, sellMode != 0, buyMode != 0, divideMode != 0};
      out = GetItemSlotTooltipText(worn, slot, figure, price, data);
      return;
    }
  }
  // The qualified name bypasses virtual dispatch. An override of GetItemTooltip may call this
  // method, and a plain call here would then lead back into that override without end.
  CGUIInventoryDialogBase::GetItemTooltip(out, slot, figure, coins, priceFactor, sellMode, buyMode, divideMode, data);
}

// Any step other than -2 and -1 counts as one page forward; there is no step for jumping to the
// last page. With highest 99, page 98 goes to 99 and page 99 stays; page 0 stays on -1, where a
// plain subtraction would wrap to 65535.
uint16_t CGUIInventoryDialogBase::StepPage(uint16_t page, int32_t step, uint16_t highest) {
  if (step == -2) return 0;
  if (step == -1) return page == 0 ? page : static_cast<uint16_t>(page - 1);
  return page < highest ? static_cast<uint16_t>(page + 1) : page;
}

// `page` is written only when the result is true, so a caller can rebuild on true and do nothing
// otherwise. On page 0 both -2 and -1 return false even for a proper left release.
bool CGUIInventoryDialogBase::StepPageOnRelease(uint16_t& page, int32_t step, uint16_t highest,
                                                const CUIMouseEvent* e) {
  const uint16_t next = StepPage(page, step, highest);
  if (!IsLeftRelease(e) || next == page) return false;
  page = next;
  return true;
}

// The type is tested along with the number because misc items use the same ItemID field for
// another table, where an equal number means a different item. Highlights add up: an earlier set
// stays lit until ClearItemSetHighlight runs.
void CGUIInventoryDialogBase::HighlightItemSet(const CResItemSet& set) {
  for (auto& [number, entry] : m_slots) {
    if (entry.item.ItemType == CResItemSlot::kEquipment && set.GetMembers().count(entry.item.ItemID) != 0 &&
        entry.highlight) {
      entry.highlight->SetBackgroundColor(kHighlightOn);
    }
  }
}

// Only the colour changes, to white with zero alpha. The highlight widgets stay in place, ready to
// be lit again without a rebuild.
void CGUIInventoryDialogBase::ClearItemSetHighlight() {
  for (auto& [number, entry] : m_slots) {
    if (entry.highlight) entry.highlight->SetBackgroundColor(kHighlightOff);
  }
}

// The widgets nest as button, highlight, set marker, so the marker is drawn as part of the
// highlight's subtree. The highlight is also handed out through the reference, because the caller
// files it beside the button for later recolouring.
CUIButton* CGUIInventoryDialogBase::CreateItemButton(CUIWidget* parent, const CResItemSlot& slot,
                                                     CUIWidget*& highlight, float markerWidth) {
  const float width = GetItemButtonWidth();
  auto* button = new CUIButton("", u"", SUIRect{0, 0, width, kItemButtonHeight}, parent);
  highlight = new CUIWidget("", u"", SUIRect{0, 0, width, kItemButtonHeight}, nullptr);
  highlight->SetBackgroundColor(kHighlightOff);
  highlight->SetTexture(kHighlightTexture, 0);
  AddItemPassThrough(*highlight, width);
  button->AddChild(highlight);
  if (slot.GetSetID() != 0) {
    auto* marker = new CUIWidget("", u"", SUIRect{0, 0, markerWidth, kItemButtonHeight}, nullptr);
    marker->SetBackgroundColor(0xFFFFFFFF);
    marker->SetTexture(kSetMarkerTexture, 0);
    AddItemPassThrough(*marker, markerWidth);
    highlight->AddChild(marker);
  }
  return button;
}

// Writes both directions together, which keeps the two maps in step. A null button gets no reverse
// entry.
void CGUIInventoryDialogBase::EnterSlot(uint16_t slot, const SItemSlotWidgets& widgets) {
  m_slots[slot] = widgets;
  if (widgets.button) m_buttons[widgets.button] = slot;
}

// Forgets the widgets without removing or deleting them; used alone, it leaves the buttons under
// their anchors. ClearSlotWidgets disposes of them first.
void CGUIInventoryDialogBase::EraseSlotEntries() {
  m_slots.clear();
  m_buttons.clear();
}

void CGUIInventoryDialogBase::BuildSlotWidgets(uint32_t member, const SlotMap& slots, uint16_t firstSlot,
                                               bool rebuild) {
  // Cleared before the player and data are checked, so a rebuild without them leaves the dialog
  // empty instead of showing old items. Showing another range of slots needs rebuild: slot 20 with
  // first slot 20 uses anchor 0, just as slot 0 does with first slot 0, and the old button would
  // still be there.
  if (rebuild) ClearSlotWidgets();
  CGdPlayerBase* player = GetLocalPlayer();
  CRPGData* data = GetLocalData();
  if (!player || !data) return;
  const uint32_t coins = GetCoins(player);
  const float factor = m_manager ? m_manager->GetMerchantPriceFactor() : 1.0f;
  const int32_t buyMode = m_manager && m_manager->IsMerchantOpen() ? 1 : 0;
  const int32_t sellMode = IsSellMode();
  const int32_t divideMode = IsDivideMode();
  const CRPGFigureBase* figure = GetPartyFigure(*data, member);
  // Only the slots in the map are visited. Without rebuild, a slot that is missing from it keeps
  // its former button and item.
  for (const auto& [number, item] : slots) {
    const bool usable = CanFigureUseItem(item, figure);
    std::u16string tooltip;
    GetItemTooltip(tooltip, item, figure, coins, factor, sellMode, buyMode, divideMode, data);
    SItemSlotWidgets widgets;
    auto existing = m_slots.find(number);
    if (rebuild || existing == m_slots.end()) {
      // Slots that no anchor holds (loot slots from 5, a page's stray slot)
      // get no button rather than one under a missing parent.
      const uint32_t index = static_cast<uint16_t>(number - firstSlot);
      // Slot 27 with first slot 20 gives anchor 7. A slot below the first wraps around in 16 bits,
      // 3 - 5 becoming 65534, so that case is tested by itself and does not depend on how many
      // anchors there are. A null anchor counts as missing.
      if (number < firstSlot || index >= m_anchors.size() || !m_anchors[index]) {
        // Logged once in the dialog's life, since each further build would repeat the same
        // warning.
        if (!m_anchorMissLogged) {
          m_anchorMissLogged = true;
          CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "%s: no slot anchor for slot %u (first slot %u)",
                                               GetName().c_str(), unsigned(number), unsigned(firstSlot));
        }
        continue;
      }
      widgets.button = CreateItemButton(m_anchors[index], item, widgets.highlight, GetItemButtonWidth());
    } else {
      widgets.button = existing->second.button;
      widgets.highlight = existing->second.highlight;
    }
    CUIButton& b = *widgets.button;
    b.SetTooltipDelay(0);
    b.SetTooltipWidth(350);
    b.SetFontByName("Large");
    b.SetBackgroundColor(usable ? kUsableColor : kUnusableColor);
    b.SetTexture(GetItemIconTexture(item), 0);
    b.SetTooltipText(tooltip);
    b.SetFontColor(0xFF00FF00);
    b.SetTextAlignHoriz(CUIWidget::kAlignRight, 0);
    b.SetTextAlignVert(CUIWidget::kAlignBottom, 0);
    if (item.Count > 1) b.SetText(FormatPositional(u"%1%", {item.Count}));
    widgets.item = item;
    EnterSlot(number, widgets);
  }
  // Comes after the loop, so an override can walk GetSlotWidgets() and find the entries of this
  // build in place.
  OnSlotsBuilt();
}

// A button with a parent is removed through it, so that the parent keeps no pointer to a dead
// child; only one without a parent is deleted directly. Highlights and markers are not handled
// separately, being children of the button. The maps are emptied last because the loop still reads
// them.
void CGUIInventoryDialogBase::ClearSlotWidgets() {
  for (auto& [number, entry] : m_slots) {
    if (!entry.button) continue;
    if (CUIWidget* parent = entry.button->GetParent()) parent->RemoveChild(entry.button, 1);
    else delete entry.button;
  }
  EraseSlotEntries();
}

// An unknown button gives 0, the same answer as for slot 0, so pass only buttons that a build has
// entered.
uint16_t CGUIInventoryDialogBase::GetSlotOfButton(const CUIWidget* button) const {
  const auto it = m_buttons.find(button);
  return it == m_buttons.end() ? 0 : it->second;
}

CUIWidget* CGUIInventoryDialogBase::GetSlotAnchor(uint16_t index) const {
  return index < m_anchors.size() ? m_anchors[index] : nullptr;
}

// A generic item's icon comes from its base alone, so prefix and suffix do not alter it. An empty
// slot, an unknown type or a missing resource gives an empty name.
std::string CGUIInventoryDialogBase::GetItemIconTexture(const CResItemSlot& slot) {
  if (IsEmptyItemRef(slot)) return {};
  switch (slot.ItemType) {
    case CResItemSlot::kEquipment: {
      const CResItemEquipment* item = ResFindItemEquipment(slot.ItemID);
      return item ? item->GetIconName() : std::string();
    }
    case CResItemSlot::kGeneric: {
      const CResItemGenericBase* base = ResFindItemGenericBase(slot.GenericItem.BaseID);
      return base ? base->GetIconName() : std::string();
    }
    case CResItemSlot::kMisc: {
      const CResItemMisc* item = ResFindItemMisc(slot.ItemID);
      return item ? item->GetIconName() : std::string();
    }
    default: return {};
  }
}

bool CGUIInventoryDialogBase::IsMouseItemHeld() const {
  const CRPGData* data = GetLocalData();
  return data && !data->GetInventory().GetMouseInventory().IsEmpty();
}

uint16_t CGUIInventoryDialogBase::GetPickCount(const CUIMouseEvent* e) { return IsSplitClick(e) ? 1 : kWholeStack; }

bool CGUIInventoryDialogBase::IsLeftRelease(const CUIMouseEvent* e) { return e && e->GetKind() == kUIEventLeftUp; }
bool CGUIInventoryDialogBase::IsRightRelease(const CUIMouseEvent* e) { return e && e->GetKind() == kUIEventRightUp; }
// Tests the mask of held buttons and not the event's kind, so it can also hold for an event that
// is itself no click.
bool CGUIInventoryDialogBase::IsLeftButtonHeld(const CUIMouseEvent* e) { return e && (e->GetButtons() & 1) != 0; }

bool CGUIInventoryDialogBase::IsSplitClick(const CUIMouseEvent* e) {
  return e && (e->GetModifiers() & (kUIModLeftShift | kUIModRightShift)) != 0;
}

// A player whose data are not of the role-playing kind fails the cast and counts as having no
// coins.
uint32_t CGUIInventoryDialogBase::GetCoins(const CGdPlayerBase* player) {
  const auto* data = player ? dynamic_cast<const CRPGData*>(player->GetRPGData()) : nullptr;
  return data ? data->GetCoins() : 0;
}

// Without a sender the click is dropped silently; nothing is queued for later.
void CGUIInventoryDialogBase::SendSlotClick(uint8_t container, uint16_t slot, uint16_t count, uint32_t split) {
  if (CLogCmdSender* sender = GetSender()) sender->SendCmdContainerSlotAction(container, slot, count, split);
}

// With useHighlightedSlot the lit kind goes out as it is, without ToEquipmentSlot: kind 3 sends 3,
// and no manager sends 0. Otherwise 0xFFFF leaves the equipment slot open.
void CGUIInventoryDialogBase::UseItem(uint8_t member, uint8_t container, uint16_t slot, bool useHighlightedSlot) {
  CLogCmdSender* sender = GetSender();
  if (!sender) return;
  // Every use, also of the item that releases a spell, is a command: the
  // game data act on it inside the step on every peer alike.
  const uint16_t target = useHighlightedSlot
                              ? static_cast<uint16_t>(m_manager ? m_manager->GetHighlightedSlotKind() : 0)
                              : kAnyEquipmentSlot;
  sender->SendCmdMoveEquipment(member, target, container, slot);
}
