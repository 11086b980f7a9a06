/*
 * Shows one party member's worn equipment, title, stats and combat mode, and turns mouse input
 * into requests to change them. The member index m_selected, 0 for the avatar and hero position
 * plus one otherwise, decides whose data the panel reads from GetLocalData(). Clicks do not edit
 * the equipment here: they go out through the command sender or the base class, and OnSlotChanged
 * then rebuilds the slot buttons or the cursor label from the data. InitWidgets has to run before
 * the other methods, since they work on the widget pointers it looks up by name. A widget missing
 * from the layout stays null and is skipped.
 */
#include "gui/GUIEquipmentDialog.h"

#include "base/BaseFormat.h"
#include "dsp/DspTexture.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIFigureStats.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIItemTooltips.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMouseTool.h"
#include "gui/GUIPortraitManager.h"
#include "log/LogCmdSender.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemMisc.h"
#include "res/ResMain.h"
#include "res/ResRecordLookup.h"
#include "res/ResSpell.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDisplayServices.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"

namespace {

using EquipmentMouse = CBaseDelegateImpl2<CGUIEquipmentDialog, CUIWidget*, const CUIMouseEvent*>;


// The hero with this NPC tag gets blocked buttons for slot kinds 1 and 7, and HighlightTargetSlot
// leaves those two unlit.
constexpr const char* kFixedOutfitHeroTag = "HeroIlwen";
// Replaces the plain 0xFFFFFFFF background on a party icon or cursor label when the figure cannot
// use the item.
constexpr uint32_t kIconUnusable = 0xFFFF0000;

// One row per slot kind; the button widget is the anchor that item buttons are later parented to,
// and the tooltip is a localization tag rather than display text.
struct SEquipmentSlotName {
  const char* button;
  const char* back;
  const char* tooltip;
};
// The row position is the slot kind minus one, so kind 5, the left hand, is row 4. The same kinds
// index the figure's equipment and m_backs, so reordering rows would put items on the wrong slots.
constexpr SEquipmentSlotName kEquipmentSlots[7] = {
    {"gui_equipment_dialog_slot_head_button", "gui_equipment_dialog_slot_head_back", "EqmtTTSlotHead"},
    {"gui_equipment_dialog_slot_neck_button", "gui_equipment_dialog_slot_neck_back", "EqmtTTSlotNeck"},
    {"gui_equipment_dialog_slot_left_ring_button", "gui_equipment_dialog_slot_left_ring_back", "EqmtTTSlotLRing"},
    {"gui_equipment_dialog_slot_right_ring_button", "gui_equipment_dialog_slot_right_ring_back", "EqmtTTSlotRRing"},
    {"gui_equipment_dialog_slot_left_hand_button", "gui_equipment_dialog_slot_left_hand_back", "EqmtTTSlotLHand"},
    {"gui_equipment_dialog_slot_right_hand_button", "gui_equipment_dialog_slot_right_hand_back", "EqmtTTSlotRHand"},
    {"gui_equipment_dialog_slot_armor_button", "gui_equipment_dialog_slot_armor_back", "EqmtTTSlotArmor"},
};
// The order must match the texts array in UpdateStats, and the first three entries must also match
// statTips in InitWidgets.
constexpr const char* kPanelStatLabels[8] = {
    "gui_equipment_dialog_health",
    "gui_equipment_dialog_mana",
    "gui_equipment_dialog_armorclass",
    "gui_equipment_dialog_melee_damage_value_label",
    "gui_equipment_dialog_melee_speed_value_label",
    "gui_equipment_dialog_range_damage_value_label",
    "gui_equipment_dialog_range_speed_value_label",
    "gui_equipment_dialog_range_range_value_label",
};

// Zero stands both for an item that is not generic and for a base id the resources do not know, so
// callers need no separate lookup check.
uint32_t ItemGenericKind(const CResItemSlot& item) {
  if (item.ItemType != CResItemSlot::kGeneric) return 0;
  const CResItemGenericBase* base = ResFindItemGenericBase(item.GenericItem.BaseID);
  return base ? base->GetBaseType() : 0;
}

// The counterpart of ItemGenericKind for finished equipment, with the same zero answer for a wrong
// item type or an unknown id.
uint32_t ItemEquipmentType(const CResItemSlot& item) {
  if (item.ItemType != CResItemSlot::kEquipment) return 0;
  const CResItemEquipment* e = ResFindItemEquipment(item.ItemID);
  return e ? e->GetEquipmentType() : 0;
}

// Finished and generic items number their types separately, so each test checks one value from
// either scheme. A ring is type 3 or kind 7.
bool IsRingItem(const CResItemSlot& item) { return ItemEquipmentType(item) == 3 || ItemGenericKind(item) == 7; }
// A dual item, type 9 or kind 11, can go in slot 5 or 6; GetTargetSlotKind on its own answers 6
// for it.
bool IsDualItem(const CResItemSlot& item) { return ItemEquipmentType(item) == 9 || ItemGenericKind(item) == 11; }

// A value of the panel: whole numbers cut toward zero.
int64_t PanelWhole(float v) { return static_cast<int64_t>(v); }

// Equal bounds collapse to one number: 5 and 5 give "5", while 5 and 9.8 give "5-9" because
// PanelWhole drops the fraction.
std::u16string PanelRange(float lo, float hi) {
  return lo == hi ? FormatPositional(u"%1%", {PanelWhole(lo)}) : FormatPositional(u"%1%-%2%", {PanelWhole(lo), PanelWhole(hi)});
}

}  // namespace

// InitWidgets comes first because it nulls m_mouseLabel, which UpdateMouseItem tests before
// deleting an old label. The data object is remembered in m_listenedData so that the destructor
// unregisters from the same object, whatever GetLocalData() returns by then.
CGUIEquipmentDialog::CGUIEquipmentDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIInventoryDialogBase(kName, manager, gameWidget, wide), m_wideMarker(wide) {
  InitWidgets();
  m_listenedData = GetLocalData();
  if (m_listenedData) m_listenedData->AddListener(this, "CGUIEquipmentDialog::CGUIEquipmentDialog");
  UpdateMouseItem(0);
}

CGUIEquipmentDialog::~CGUIEquipmentDialog() {
  if (m_listenedData) m_listenedData->RemoveListener(this);
  // The cursor label has no parent widget, so the dialog owns it. It is detached first so that the
  // desktop is not left with a pointer to a deleted widget.
  if (m_mouseLabel) {
    if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->DetachFromCursor(m_mouseLabel);
    delete m_mouseLabel;
  }
  ClearSlotWidgets();
}

void CGUIEquipmentDialog::InitWidgets() {
  for (uint32_t kind = 1; kind <= 7; ++kind) {
    const SEquipmentSlotName& n = kEquipmentSlots[kind - 1];
    CUIWidget* button = FindChild(n.button);
    // A null button is pushed too, which keeps index kind - 1 aligned for MakeSlotButton.
    m_slotButtons.push_back(button);
    AddSlotAnchor(button);
    m_backs[kind - 1] = FindChild(n.back);
    if (m_backs[kind - 1]) m_backs[kind - 1]->SetBackgroundColor(kUnlit);
    if (!button) continue;
    button->SetTooltipText(GetColoredTooltipText(GetLocalizedText(n.tooltip), 0xFFFFFFFF));
    button->SetRecord<kRecMouseUp>(EquipmentMouse(this, &CGUIEquipmentDialog::OnSlotMouseUp));
    // Lets OnSlotMouseUp get from the clicked widget back to its slot kind.
    m_slotKinds[button] = kind;
  }
  if (CUIWidget* close = FindChild("gui_equipment_dialog_close_button")) {
    close->SetRecord<kRecClick>(EquipmentMouse(this, &CGUIEquipmentDialog::OnCloseClick));
  }
  const std::pair<const char*, const char*> companions[] = {{"gui_equipment_dialog_inventory_button", "EqmtTTInv"},
                                                           {"gui_equipment_dialog_skilltree_button", "EqmtTTSkl"},
                                                           {"gui_equipment_dialog_spellbook_button", "EqmtTTSpl"}};
  // The three buttons share one handler, which tells them apart by widget name, so a renamed
  // button must be renamed in OnCompanionClick as well.
  for (const auto& [name, tag] : companions) {
    if (CUIWidget* w = FindChild(name)) {
      w->SetTooltipText(GetColoredTooltipText(GetLocalizedText(tag), 0xFFFFFFFF));
      w->SetRecord<kRecClick>(EquipmentMouse(this, &CGUIEquipmentDialog::OnCompanionClick));
    }
  }
  m_combatMode = FindChild("gui_equipment_dialog_primaryranged_btn");
  if (m_combatMode) m_combatMode->SetRecord<kRecClick>(EquipmentMouse(this, &CGUIEquipmentDialog::OnCombatModeClick));
  // Member 0 uses the avatar widget and the others are numbered by member: m = 2 looks up
  // "gui_equipment_dialog_icon_hero_2_button" and the same name with "_back".
  for (uint32_t m = 0; m < kMembers; ++m) {
    const std::string base =
        m == 0 ? "gui_equipment_dialog_icon_avatar_button" : "gui_equipment_dialog_icon_hero_" + std::to_string(m) + "_button";
    m_icons[m].button = FindChild(base);
    m_icons[m].back = FindChild(base + "_back");
    // The avatar starts lit because m_selected is set to 0 below.
    if (m_icons[m].back) m_icons[m].back->SetBackgroundColor(m == 0 ? kLit : kUnlit);
    // Needs the button and back pointers of this member, so it follows their lookup.
    SetupPartyIcon(m);
  }
  // The cast gives null both for a missing child and for one of another widget class; later uses
  // test for it.
  m_preview = dynamic_cast<CGUIEntityPreviewWidget*>(FindChild("gui_equipment_dialog_character_preview"));
  if (m_preview) {
    m_preview->SetRecord<kRecMouseMove>(EquipmentMouse(this, &CGUIEquipmentDialog::OnPreviewMouseMove));
    m_preview->SetRecord<kRecMouseUp>(EquipmentMouse(this, &CGUIEquipmentDialog::OnPreviewMouseUp));
    m_preview->SetRenderKind(2);
  }
  m_title = FindChild("gui_equipment_dialog_avatar_hero_title_label");
  for (size_t i = 0; i < m_stats.size(); ++i) m_stats[i] = FindChild(kPanelStatLabels[i]);
  const char* statTips[3] = {"EqmtTTHealth", "EqmtTTMana", "EqmtTTAC"};
  for (size_t i = 0; i < 3; ++i) {
    if (m_stats[i]) m_stats[i]->SetTooltipText(GetColoredTooltipText(GetLocalizedText(statTips[i]), 0xFFFFFFFF));
  }
  m_mouseLabel = nullptr;
  m_selected = 0;
}

bool CGUIEquipmentDialog::IsPresent(uint32_t member) const {
  // The avatar counts as present even without data. For heroes the range check comes before the
  // cast, and member m maps to hero position m - 1.
  if (member == 0) return true;
  const CRPGData* data = GetLocalData();
  return data && member < kMembers && data->HasHero(static_cast<uint16_t>(member - 1));
}

// Runs for each member at construction and again from OnHeroAdded. The click handler is set even
// for an absent hero, while the portrait needs a present one and the back is hidden without one.
void CGUIEquipmentDialog::SetupPartyIcon(uint32_t member) {
  SPartyIcon& icon = m_icons[member];
  if (icon.button) icon.button->SetRecord<kRecMouseUp>(EquipmentMouse(this, &CGUIEquipmentDialog::OnPartyIconClick));
  const bool present = IsPresent(member);
  IGUIPortraitManager* portraits = m_gameWidget ? m_gameWidget->GetPortraitManager() : nullptr;
  CDspTexture* texture = nullptr;
  float uv[4] = {};
  // The lookup fills texture and uv through its arguments, so the texture is tested after the call
  // as well as the result.
  if (present && icon.button && portraits && portraits->GetPartyPortrait(member, texture, uv) && texture) {
    GUIShowPortraitCell(*icon.button, texture, uv);
  }
  if (icon.back) icon.back->SetVisible(present ? 1 : 0);
}

const CRPGFigureBase* CGUIEquipmentDialog::ShownFigure() const {
  const CRPGData* data = GetLocalData();
  return data ? GetPartyFigure(*data, m_selected) : nullptr;
}

bool CGUIEquipmentDialog::IsIlwen() const {
  const CRPGData* data = GetLocalData();
  // Testing m_selected against 0 first keeps the avatar from turning into hero position 65535 when
  // one is subtracted.
  const CRPGHero* hero = data && m_selected != 0 ? data->FindHero(static_cast<uint16_t>(m_selected - 1)) : nullptr;
  return hero && hero->GetNPCTag() == kFixedOutfitHeroTag;
}

void CGUIEquipmentDialog::RebuildCompanions() {
  // Called after highlight or member changes so that the inventory and merchant views are
  // refreshed along with this panel.
  if (!m_manager) return;
  m_manager->RefreshInventory(0);
  m_manager->RefreshMerchant(0);
}

void CGUIEquipmentDialog::UnlightBacks() {
  for (CUIWidget* back : m_backs) {
    if (back) back->SetBackgroundColor(kUnlit);
  }
}

// ---- members ----------------------------------------------------------------------

void CGUIEquipmentDialog::SelectPartyMember(uint32_t member) {
  // Choosing the current member again does nothing, so a redraw of the same member has to go
  // through ShowMember, as OnSlotChanged does. The range test also guards the m_icons accesses
  // below.
  if (member == m_selected || member >= kMembers) return;
  if (GetLocalPlayer()) {
    // While something is on the cursor the lit slots stay, as they belong to the held item and not
    // to the member.
    if (IsMouseEmpty()) {
      m_highlightedKind = 0;
      UnlightBacks();
    }
    RebuildCompanions();
  }
  // Must come before m_selected changes, since it still names the previous member.
  if (m_icons[m_selected].back) m_icons[m_selected].back->SetBackgroundColor(kUnlit);
  if (m_icons[member].back) m_icons[member].back->SetBackgroundColor(kLit);
  // The title, the stats, the combat button and, through IsIlwen and ShownFigure, the slot buttons
  // all read m_selected, so it is set before they are rebuilt.
  m_selected = member;
  UpdateTitle();
  UpdateStats();
  ShowMember(member);
  UpdateMouseItem(member);
  if (m_manager) {
    m_manager->RefreshSkillTree();
    m_manager->RefreshSpellBook();
    RebuildCompanions();
  }
  // A spell belongs to the figure whose book it came from.
  if (IsMouseHoldingSpell()) ReturnMouseItem();
  UpdateCombatModeButton();
}

bool CGUIEquipmentDialog::SelectNextMember() {
  // Returning false tells the cycling methods that the end of the party is reached; there is no
  // wrap to the avatar. With members 0, 1 and 3 present, a call from 1 skips 2 and selects 3.
  if (m_selected >= kMembers - 1) return false;
  for (uint32_t m = m_selected + 1; m < kMembers; ++m) {
    if (IsPresent(m)) {
      SelectPartyMember(m);
      return true;
    }
  }
  return false;
}

bool CGUIEquipmentDialog::SelectPreviousMember() {
  if (m_selected == 0) return false;
  // The test happens before the decrement, so starting at 2 visits 1 and then 0 and stops without
  // the unsigned index wrapping. Member 0 is present by definition, so a start above 0 finds
  // someone.
  for (uint32_t m = m_selected; m-- > 0;) {
    if (IsPresent(m)) {
      SelectPartyMember(m);
      return true;
    }
  }
  return false;
}

void CGUIEquipmentDialog::ClearEquipmentSlots() {
  // m_itemKinds is keyed by the addresses of the slot buttons, so it is emptied together with
  // them; a leftover key could otherwise match a later button at the same address.
  if (m_preview) m_preview->Clear();
  ClearSlotWidgets();
  m_itemKinds.clear();
}

void CGUIEquipmentDialog::ShowMember(uint32_t member) {
  // Rebuilds the slots from nothing, so without a player, data or figure the panel is left empty.
  // Callers pass the value already in m_selected, because IsIlwen and the item tooltips use that
  // and not the argument.
  ClearEquipmentSlots();
  const CRPGData* data = GetLocalData();
  if (!GetLocalPlayer() || !data) return;
  const CRPGFigureBase* figure = GetPartyFigure(*data, member);
  if (!figure || (member != 0 && !IsPresent(member))) {
    if (m_preview) m_preview->Clear();
    return;
  }
  const bool ilwen = IsIlwen();
  for (uint32_t kind : {7u, 1u, 2u, 3u, 4u, 5u, 6u}) {
    // The blocked kinds do not look at the equipment at all; the figure's slots 1 and 7 still
    // reach the preview below.
    if (ilwen && (kind == 7 || kind == 1)) {
      CreateBlockedSlot(kind);
    } else {
      CreateEquippedItem(kind, figure->GetEquipment().GetSlot(static_cast<uint16_t>(kind)));
    }
  }
  // The preview takes slots 0 to 8, two more than the seven that have buttons, and gets the
  // occupied ones under their slot numbers.
  std::map<uint16_t, CResItemSlot> slots;
  for (uint16_t s = 0; s <= 8; ++s) {
    const CResItemSlot item = figure->GetEquipment().GetSlot(s);
    if (!IsEmptyItemRef(item)) slots[s] = item;
  }
  if (m_preview) m_preview->SetFigure(slots, figure->GetHead(), figure->IsFemale(), 1);
}

// Builds the clickable item button inside the slot's anchor, with a highlight overlay as its
// child. On a missing anchor it returns null and leaves highlight as the caller set it, so callers
// must test the result before using either.
CUIButton* CGUIEquipmentDialog::MakeSlotButton(uint32_t kind, CUIWidget*& highlight, bool textured) {
  CUIWidget* anchor = m_slotButtons[kind - 1];
  if (!anchor) return nullptr;
  const float width = GetItemButtonWidth();
  auto* button = new CUIButton("", u"", SUIRect{0, 0, width, 50}, anchor);
  button->SetTooltipDelay(0);
  button->SetTooltipWidth(350);
  button->SetBackgroundColor(0xFFFFFFFF);
  button->SetFontByName("Small");
  button->SetTextAlignHoriz(CUIWidget::kAlignLeft, 0);
  button->SetTextAlignVert(CUIWidget::kAlignTop, 0);
  button->SetRecord<kRecMouseUp>(EquipmentMouse(this, &CGUIEquipmentDialog::OnItemMouseUp));
  button->SetRecord<kRecMouseEnter>(EquipmentMouse(this, &CGUIEquipmentDialog::OnItemMouseEnter));
  button->SetRecord<kRecMouseLeave>(EquipmentMouse(this, &CGUIEquipmentDialog::OnItemMouseLeave));
  highlight = new CUIWidget("", u"", SUIRect{0, 0, width, 50}, nullptr);
  highlight->SetBackgroundColor(kHighlightOff);
  if (textured) highlight->SetTexture(kHighlightTexture, 0);
  // The inactive area covers the full overlay, so that it does not take mouse input meant for the
  // button beneath.
  highlight->AddInactiveArea({0, 0, width, 50});
  button->AddChild(highlight);
  // The item handlers ignore a widget that is not in this map.
  m_itemKinds[button] = kind;
  return button;
}

void CGUIEquipmentDialog::CreateEquippedItem(uint32_t kind, const CResItemSlot& item) {
  // An empty slot gets no item button, which leaves the anchor uncovered to receive clicks in
  // OnSlotMouseUp.
  if (item.ItemType != CResItemSlot::kEquipment && item.ItemType != CResItemSlot::kGeneric) return;
  CUIWidget* highlight = nullptr;
  CUIButton* button = MakeSlotButton(kind, highlight, true);
  if (!button) return;
  const CRPGData* data = GetLocalData();
  // Without a manager the price factor is 1 and the merchant counts as closed.
  const SGUIPriceArgs price{GetCoins(GetLocalPlayer()), m_manager ? m_manager->GetMerchantPriceFactor() : 1.0f, false,
                            m_manager && m_manager->IsMerchantOpen(), false};
  button->SetTooltipText(GetItemTooltipText(item, ShownFigure(), price, data));
  button->SetTexture(GetItemIconTexture(item), 0);
  // Only items of a set carry the marker. It is parented to the highlight, which is a child of the
  // button, so the three form one tree.
  if (item.GetSetID() != 0) {
    const float width = m_wideMarker ? 37.5f : 50.0f;
    auto* marker = new CUIWidget("", u"", SUIRect{0, 0, width, 50}, nullptr);
    marker->SetBackgroundColor(0xFFFFFFFF);
    marker->SetTexture(kSetMarkerTexture, 0);
    marker->AddInactiveArea({0, 0, width, 50});
    highlight->AddChild(marker);
  }
  // Files the widgets under the slot kind, where OnItemMouseEnter finds the item again.
  EnterSlot(static_cast<uint16_t>(kind), {item, button, highlight});
}

void CGUIEquipmentDialog::CreateBlockedSlot(uint32_t kind) {
  CUIWidget* highlight = nullptr;
  CUIButton* button = MakeSlotButton(kind, highlight, false);
  if (!button) return;
  // The entry holds a default item, and no tooltip is set, since the slot stands for no real piece
  // of equipment.
  button->SetTexture(kBlockedTexture, 0);
  EnterSlot(static_cast<uint16_t>(kind), {CResItemSlot(), button, highlight});
}

// ---- target slots -------------------------------------------------------------------

uint32_t CGUIEquipmentDialog::GetTargetSlotKind(const CResItemSlot& item) {
  // Gives the preferred slot kind, or 0 for none. Rings answer 4 and the cycling methods reach 3
  // from there. Type 11 answers 8, which has no button, so highlighting it lights nothing.
  if (item.ItemType == CResItemSlot::kEquipment) {
    switch (const uint32_t type = ItemEquipmentType(item)) {
      case 1: return 1;
      case 2: return 2;
      case 3: return 4;
      case 4: return 7;
      case 7:
      case 8: return 5;
      case 11: return 8;
      // Of the types up to 10, this leaves 5, 6, 9 and 10 for slot 6; type 0, meaning unknown, and
      // types above 11 get no slot.
      default: return type >= 1 && type <= 10 ? 6 : 0;
    }
  }
  // The generic kinds follow their own numbering: kind 3 is worn in slot 7, whereas equipment type
  // 3 is a ring.
  switch (ItemGenericKind(item)) {
    case 5:
    case 6: return 1;
    case 8: return 2;
    case 7: return 4;
    case 3:
    case 4: return 7;
    case 2:
    case 9: return 5;
    case 1:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: return 6;
    default: return 0;
  }
}

void CGUIEquipmentDialog::HighlightTargetSlot(uint32_t kind, int32_t force) {
  if (!GetLocalPlayer()) return;
  // Without force this acts only for a new kind and an empty cursor, which spares the companions a
  // rebuild when the same slot is asked for again.
  if (!((kind != m_highlightedKind && IsMouseEmpty()) || force)) return;
  // Resets m_highlightedKind to 0 when the cursor is empty, so it has to run before the new kind
  // is stored.
  ClearTargetSlotHighlight(0);
  m_highlightedKind = kind;
  const bool ilwen = IsIlwen();
  // The range test lets kinds 0 and 8 pass through without touching m_backs.
  auto light = [this](uint32_t k) {
    if (k >= 1 && k <= 7 && m_backs[k - 1]) m_backs[k - 1]->SetBackgroundColor(kLit);
  };
  // Both ring backs light up for either ring slot, but m_highlightedKind keeps the exact one, 3 or
  // 4, for the cycling methods.
  if (kind == 3 || kind == 4) {
    light(3);
    light(4);
  } else if (!(ilwen && (kind == 1 || kind == 7))) {
    light(kind);
  }
  RebuildCompanions();
}

void CGUIEquipmentDialog::HighlightTargetSlotFor(const CResItemSlot& item, int32_t force) {
  // A dual item lights both hand backs directly, whatever the cursor holds, and leaves
  // m_highlightedKind as it is.
  if (IsDualItem(item)) {
    if (m_backs[4]) m_backs[4]->SetBackgroundColor(kLit);
    if (m_backs[5]) m_backs[5]->SetBackgroundColor(kLit);
    return;
  }
  HighlightTargetSlot(GetTargetSlotKind(item), force);
}

void CGUIEquipmentDialog::ShowTargetSlotFor(const CResItemSlot& item, int32_t force) {
  // HighlightTargetSlot clears without force, which does nothing while an item is held, so a
  // forced change has to unlight the old slots here first.
  ClearTargetSlotHighlight(force);
  HighlightTargetSlotFor(item, force);
}

void CGUIEquipmentDialog::ClearTargetSlotHighlight(int32_t force) {
  // With an item held, the lights go out only on force; the companions are refreshed in either
  // case.
  if (IsMouseEmpty() || force) {
    m_highlightedKind = 0;
    UnlightBacks();
  }
  if (GetLocalPlayer()) RebuildCompanions();
}

void CGUIEquipmentDialog::ResetPartyIconTint() {
  for (const SPartyIcon& icon : m_icons) {
    if (icon.button) icon.button->SetBackgroundColor(0xFFFFFFFF);
  }
}

void CGUIEquipmentDialog::TintPartyIcons(const CResItemSlot& item) {
  // Resetting first leaves the icons plain if there is no data to judge by.
  ResetPartyIconTint();
  const CRPGData* data = GetLocalData();
  if (!data) return;
  for (uint32_t m = 0; m < kMembers; ++m) {
    if (!m_icons[m].button) continue;
    // An absent hero counts as able.
    const bool able = !IsPresent(m) || CanFigureUseItem(item, GetPartyFigure(*data, m));
    m_icons[m].button->SetBackgroundColor(able ? 0xFFFFFFFF : kIconUnusable);
  }
}

void CGUIEquipmentDialog::CycleTargetSlotForward(const CResItemSlot& item) {
  // A ring tries both slots before the party moves on. With 4 highlighted, one call goes to 3, and
  // the next selects the following present member and starts at 4 again. At the last member the
  // highlight stays put.
  if (m_highlightedKind == 4 && IsRingItem(item)) {
    HighlightTargetSlot(3, 0);
  } else if (m_highlightedKind == 6 && IsDualItem(item)) {
    HighlightTargetSlot(5, 0);
  } else if (SelectNextMember()) {
    // An unforced HighlightTargetSlot ignores a kind equal to m_highlightedKind, so this must be 0
    // by the time the new member's slot is lit.
    if (IsMouseEmpty()) {
      m_highlightedKind = 0;
      UnlightBacks();
    }
    RebuildCompanions();
    HighlightTargetSlotFor(item, 0);
  }
}

void CGUIEquipmentDialog::CycleTargetSlotBack(const CResItemSlot& item) {
  // Runs the pair the other way, from 3 to 4, then steps to the previous member, where the item's
  // preferred slot is lit and not the last one of the forward order.
  if (m_highlightedKind == 3 && IsRingItem(item)) {
    HighlightTargetSlot(4, 0);
  } else if (m_highlightedKind == 5 && IsDualItem(item)) {
    HighlightTargetSlot(6, 0);
  } else if (SelectPreviousMember()) {
    if (IsMouseEmpty()) {
      m_highlightedKind = 0;
      UnlightBacks();
    }
    RebuildCompanions();
    HighlightTargetSlotFor(item, 0);
  }
}

// ---- the mouse ---------------------------------------------------------------------------

void CGUIEquipmentDialog::ReturnMouseItem() {
  // Only sends the request; the label stays until UpdateMouseItem finds the mouse inventory empty.
  if (CLogCmdSender* sender = GetSender()) sender->SendCmdReturnCursorItem();
}

bool CGUIEquipmentDialog::IsMouseHoldingSpell() const {
  const CRPGData* data = GetLocalData();
  return data && data->GetInventory().GetMouseInventory().HoldsSpell();
}

bool CGUIEquipmentDialog::IsMouseEmpty() const {
  const CRPGData* data = GetLocalData();
  // A missing player or missing data reads as empty, so code that gets past !IsMouseEmpty() can
  // rely on both being there.
  return !GetLocalPlayer() || !data || data->GetInventory().GetMouseInventory().IsEmpty();
}

bool CGUIEquipmentDialog::IsMouseHoldingItem() const { return !IsMouseEmpty() && !IsMouseHoldingSpell(); }

uint32_t CGUIEquipmentDialog::GetMouseItemMiscFlag() const {
  // This test also proves that the data pointer is not null, which the next line dereferences
  // unchecked.
  if (!IsMouseHoldingItem()) return 0;
  const CResItemSlot held = GetLocalData()->GetInventory().GetMouseInventory().GetHeldItem();
  if (held.ItemType != CResItemSlot::kMisc) return 0;
  // The held item comes from a savegame or a peer's command: an unknown id
  // answers no flag rather than ending the game.
  const CResItemMisc* misc = ResFindItemMisc(held.ItemID);
  return misc ? misc->GetFlag() : 0;
}

void CGUIEquipmentDialog::UpdateMouseItem(uint32_t member) {
  // Rebuilds the cursor label from the mouse inventory. The member decides whether the item is
  // tinted as unusable and whose tooltip applies, so SelectPartyMember calls this again with its
  // new member.
  const CRPGData* data = GetLocalData();
  if (!GetLocalPlayer() || !data) return;
  CUIDesktop* desktop = CUIDesktop::Instance();
  // Detaching precedes deletion, and the pointer is nulled so that a second drop does nothing.
  const auto drop = [&] {
    if (!m_mouseLabel) return;
    if (desktop) desktop->DetachFromCursor(m_mouseLabel);
    delete m_mouseLabel;
    m_mouseLabel = nullptr;
  };
  const CRPGInventoryMouse& mouse = data->GetInventory().GetMouseInventory();
  if (mouse.IsEmpty()) {
    drop();
    return;
  }
  // No build or spell target is chosen while something rides on the cursor.
  if (CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr) controls->ResetMouseTool();
  std::string texture;
  std::u16string tooltip;
  bool usable = true;
  uint16_t count = 0;
  bool marker = false;
  if (mouse.HoldsSpell()) {
    // A spell id the resources do not know still gets a label, only without a texture being looked
    // up. Spells have no count, set marker or usability test here.
    if (CResMain::HasInstance() && CResMain::Instance()->SpellExists(mouse.GetSpell())) {
      texture = CResMain::Instance()->SpellGet(mouse.GetSpell()).GetInternalName();
    }
  } else {
    const CResItemSlot item = mouse.GetHeldItem();
    // An item type outside the known range removes the label altogether.
    if (item.ItemType < CResItemSlot::kEquipment || item.ItemType > CResItemSlot::kMisc) {
      drop();
      return;
    }
    const CRPGFigureBase* figure = GetPartyFigure(*data, member);
    usable = CanFigureUseItem(item, figure);
    const SGUIPriceArgs price{GetCoins(GetLocalPlayer()), m_manager ? m_manager->GetMerchantPriceFactor() : 1.0f,
                              false, m_manager && m_manager->IsMerchantOpen(), false};
    tooltip = GetItemTooltipText(item, figure, price, data);
    texture = GetItemIconTexture(item);
    count = item.Count;
    marker = item.GetSetID() != 0;
  }
  // The old label goes just before its replacement is made, so at most one is attached to the
  // cursor.
  drop();
  const float width = GetItemButtonWidth();
  m_mouseLabel = new CUILabel("", u"", SUIRect{0, 0, width, 50}, nullptr);
  m_mouseLabel->SetTextAlignHoriz(CUIWidget::kAlignRight, 0);
  m_mouseLabel->SetTextAlignVert(CUIWidget::kAlignBottom, 0);
  m_mouseLabel->SetFontColor(0xFF00FF00);
  m_mouseLabel->SetBackgroundColor(usable ? 0xFFFFFFFF : kIconUnusable);
  m_mouseLabel->SetTexture(texture, 0);
  m_mouseLabel->SetTooltipText(tooltip);
  if (marker) {
    const float markerWidth = m_wideMarker ? 37.5f : 50.0f;
    auto* set = new CUIWidget("", u"", SUIRect{0, 0, markerWidth, 50}, nullptr);
    set->SetTexture(kSetMarkerTexture, 0);
    set->AddInactiveArea({0, 0, markerWidth, 50});
    m_mouseLabel->AddChild(set);
  }
  // A stack of 5 shows "5" in the lower right corner; a single item shows no number.
  if (count > 1) m_mouseLabel->SetText(FormatPositional(u"%1%", {count}));
  if (desktop) desktop->AttachToCursor(m_mouseLabel, 17);
}

// ---- the character panel -------------------------------------------------------------

void CGUIEquipmentDialog::UpdateTitle() {
  const CRPGData* data = GetLocalData();
  if (!GetLocalPlayer() || !data || !m_title) return;
  std::u16string name;
  uint16_t level = 0;
  // The avatar is read directly, while a hero goes through IsPresent first, which is what allows
  // FindHero to be dereferenced. A level 12 figure reads as its name followed by "(12)".
  if (m_selected == 0) {
    name = data->GetAvatar().GetName();
    level = data->GetAvatar().GetLevel();
  } else if (IsPresent(m_selected)) {
    name = GetPartyMemberName(m_selected, *data);
    level = data->FindHero(static_cast<uint16_t>(m_selected - 1))->GetLevel();
  }
  m_title->SetText(FormatPositional(u"%1% (%2%)", {name, level}));
}

void CGUIEquipmentDialog::UpdateStats() {
  CGdPlayerBase* player = GetLocalPlayer();
  if (!player) return;
  const CGUIFigureStats stats(player, m_selected);
  const auto s = [&stats](uint32_t kind) { return stats.GetStat(kind); };
  // Each text goes to the label at the same index in kPanelStatLabels. Numbers are cut to whole
  // values, so 99.9 health shows as 99; the two attack times arrive as finished text.
  const std::u16string texts[8] = {
      FormatPositional(u"%1% / %2%", {PanelWhole(stats.GetHealthCurrent()), PanelWhole(stats.GetHealthMax())}),
      FormatPositional(u"%1% / %2%", {PanelWhole(stats.GetManaCurrent()), PanelWhole(stats.GetManaMax(1))}),
      FormatPositional(u"%1%", {PanelWhole(stats.GetACMax())}),
      PanelRange(s(16), s(17)),
      stats.GetMeleeAttackTimeText(),
      PanelRange(s(35), s(36)),
      stats.GetRangedAttackTimeText(),
      PanelRange(s(54), s(55)),
  };
  for (size_t i = 0; i < m_stats.size(); ++i) {
    if (m_stats[i]) m_stats[i]->SetText(texts[i]);
  }
}

void CGUIEquipmentDialog::UpdatePartyIconTooltips() {
  const CRPGData* data = GetLocalData();
  if (!GetLocalPlayer() || !data) return;
  for (uint32_t m = 0; m < kMembers; ++m) {
    if (!m_icons[m].button) continue;
    m_icons[m].button->SetTooltipText(
        FormatPositional(u"<body><span style=\"color:#ffffffff>%1% %2% %3%</span></body>",
                         {GetPartyMemberName(m, *data), GetLocalizedText("EqmtTTFigLvl"), GetRPGFigureLevel(m, *data)}));
  }
}

// Weapons are tested in a fixed order, ranged, then rod, then melee, and the first match decides
// the button. OnCombatModeClick tests rod before melee too, so the button and its click concern
// the same mode.
void CGUIEquipmentDialog::UpdateCombatModeButton() {
  const CRPGData* data = GetLocalData();
  if (!GetLocalPlayer() || !data || !m_combatMode) return;
  const uint8_t m = static_cast<uint8_t>(m_selected);
  const std::string dir = "base/gfx/ui/equipment/";
  // Texture slot 0 is the normal face, 2 the hover face and 3 the pressed face; slot 1 is the
  // disabled face used further down.
  const auto set = [&](const char* up, const char* over, const char* down, const char* tag) {
    m_combatMode->SetEnabled(1);
    m_combatMode->SetTexture(dir + up, 0);
    m_combatMode->SetTexture(dir + over, 2);
    m_combatMode->SetTexture(dir + down, 3);
    m_combatMode->SetTooltipText(GetColoredTooltipText(GetLocalizedText(tag), 0xFFFFFFFF));
  };
  const auto offensive = [&](const char* tag) {
    set("equi_button_range_melee_up.tga", "equi_button_range_melee_over.tga", "equi_button_range_melee_down.tga", tag);
  };
  const auto passive = [&](const char* tag) {
    set("equi_button_range_pasive_up.tga", "equi_button_range_pasive_over.tga", "equi_button_range_pasive_down.tga", tag);
  };
  // A ranged weapon has a fixed defensive stance, so the button explains it in the tooltip but
  // stays disabled.
  if (data->HasRangedWeapon(m)) {
    m_combatMode->SetEnabled(0);
    m_combatMode->SetTexture(dir + "equi_button_range_pasive_disabeld.tga", 1);
    m_combatMode->SetTooltipText(GetColoredTooltipText(GetLocalizedText("EqmtTTRangedDefensive"), 0xFFFFFFFF));
  } else if (data->HasRod(m)) {
    // Rods and melee weapons use separate flags with opposite defaults: a zero offensive flag
    // shows a rod as defensive, while a zero defensive flag shows a melee weapon as offensive.
    if (data->GetFigureOffensiveMode(m) != 0) offensive("EqmtTTWandOffensive");
    else passive("EqmtTTWandDefensive");
  } else if (data->HasMeleeWeapon(m)) {
    if (data->GetFigureDefensiveMode(m) != 0) passive("EqmtTTMeleeDefensive");
    else offensive("EqmtTTMeleeOffensive");
  } else {
    m_combatMode->SetEnabled(0);
    m_combatMode->SetTexture(dir + "equi_button_range_disabled.tga", 1);
    m_combatMode->SetTooltipText(u"");
  }
}

void CGUIEquipmentDialog::OnCombatModeClick(CUIWidget*, const CUIMouseEvent*) {
  const CRPGData* data = GetLocalData();
  CLogCmdSender* sender = GetSender();
  if (!data || !sender) return;
  const uint8_t m = static_cast<uint8_t>(m_selected);
  // Sends the opposite of the current flag, with mode 1 for a rod's offensive flag and 2 for a
  // melee weapon's defensive flag. An offensive flag of 0 is thus sent as 1. The button face is
  // not changed here; OnBroadcast refreshes it.
  if (data->HasRod(m)) {
    sender->SendCmdSetCombatMode(m, 1, data->GetFigureOffensiveMode(m) == 0 ? 1 : 0);
  } else if (data->HasMeleeWeapon(m)) {
    sender->SendCmdSetCombatMode(m, 2, data->GetFigureDefensiveMode(m) == 0 ? 1 : 0);
  }
}

// ---- delegates -------------------------------------------------------------------------------

void CGUIEquipmentDialog::OnSlotMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  // Handles the bare slot behind the item buttons, so it matters only when something is held to be
  // put there. The event sets the count and the split.
  const auto it = m_slotKinds.find(sender);
  if (!IsLeftRelease(e) || IsMouseEmpty() || it == m_slotKinds.end()) return;
  SendSlotClick(Container(), ToEquipmentSlot(it->second), GetPickCount(e), IsSplitClick(e));
}

void CGUIEquipmentDialog::OnItemMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  // Works with an empty or a full cursor, unlike OnSlotMouseUp, and asks for a count of one
  // without a split.
  const auto it = m_itemKinds.find(sender);
  if (!IsLeftRelease(e) || it == m_itemKinds.end()) return;
  SendSlotClick(Container(), ToEquipmentSlot(it->second), 1, 0);
}

void CGUIEquipmentDialog::OnItemMouseEnter(CUIWidget* sender, const CUIMouseEvent*) {
  const auto it = m_itemKinds.find(sender);
  // Set highlighting is left alone while the cursor holds something. A button without a slot entry
  // passes a default item.
  if (!IsMouseEmpty() || it == m_itemKinds.end() || !m_manager) return;
  const auto entry = GetSlotWidgets().find(static_cast<uint16_t>(it->second));
  m_manager->HighlightItemSet(entry == GetSlotWidgets().end() ? CResItemSlot() : entry->second.item);
}

void CGUIEquipmentDialog::OnItemMouseLeave(CUIWidget* sender, const CUIMouseEvent* e) {
  const auto it = m_itemKinds.find(sender);
  if (!IsMouseEmpty() || it == m_itemKinds.end()) return;
  // Leaving with the left button down counts as a drag; otherwise it just ends the set highlight
  // started on entering.
  if (IsLeftButtonHeld(e)) {
    // Dragging a worn item out of its slot picks it up.
    SendSlotClick(Container(), ToEquipmentSlot(it->second), GetPickCount(e), IsSplitClick(e));
  } else if (m_manager) {
    m_manager->ClearItemSetHighlight();
  }
}

void CGUIEquipmentDialog::OnPreviewMouseMove(CUIWidget*, const CUIMouseEvent* e) {
  // Requires the left button alone and an empty cursor, so carrying an item across the figure does
  // not turn it. A movement of 10 gives a rotation of 20.
  if (e && e->GetButtons() == 1 && IsMouseEmpty() && m_preview) m_preview->Rotate(2.0f * e->GetDX());
}

void CGUIEquipmentDialog::OnPreviewMouseUp(CUIWidget*, const CUIMouseEvent* e) {
  // Releasing a held item over the figure uses it on the member shown.
  if (IsLeftRelease(e) && !IsMouseEmpty()) UseItem(static_cast<uint8_t>(m_selected), kMouseContainer, 0, false);
}

void CGUIEquipmentDialog::OnCloseClick(CUIWidget*, const CUIMouseEvent* e) {
  if (IsLeftRelease(e) && m_manager) m_manager->ShowCharacterDialogs(false);
}

void CGUIEquipmentDialog::OnCompanionClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (!m_manager || !sender) return;
  const std::string& name = sender->GetName();
  // The last branch takes whatever name is left, which is the spellbook because InitWidgets gives
  // this handler to three buttons.
  if (name == "gui_equipment_dialog_inventory_button") m_manager->OnInventoryButton(sender, e);
  else if (name == "gui_equipment_dialog_skilltree_button") m_manager->OnSkillTreeButton(sender, e);
  else m_manager->OnSpellBookButton(sender, e);
}

void CGUIEquipmentDialog::OnPartyIconClick(CUIWidget* sender, const CUIMouseEvent* e) {
  for (uint32_t m = 0; m < kMembers; ++m) {
    if (m_icons[m].button != sender) continue;
    if (IsLeftRelease(e)) {
      // The selection goes through the manager when there is one, with the direct call as the
      // fallback. A right click uses the held item on that member without selecting it.
      if (m_manager) m_manager->SelectPartyMember(m);
      else SelectPartyMember(m);
    } else if (IsRightRelease(e) && !IsMouseEmpty()) {
      UseItem(static_cast<uint8_t>(m), kMouseContainer, 0, false);
    }
    return;
  }
}

int32_t CGUIEquipmentDialog::OnKeyUp(const CUIKeyboardEvent* e) {
  if (!e || e->GetKey() != 48) return CGUIInventoryDialogBase::OnKeyUp(e);
  // With something held, the key returns it and keeps the dialogs open, so closing them takes
  // another press once the cursor is empty.
  if (IsMouseEmpty()) {
    if (m_manager) m_manager->ShowCharacterDialogs(false);
  } else {
    ReturnMouseItem();
  }
  return 1;
}

void CGUIEquipmentDialog::GetItemTooltip(std::u16string& out, const CResItemSlot& slot, const CRPGFigureBase* figure,
                                         uint32_t coins, float priceFactor, int32_t sellMode, int32_t buyMode,
                                         int32_t divideMode, const CRPGData* data) {
  // The text is cleared before the test, so a held item yields an empty tooltip and not the
  // caller's old text.
  out.clear();
  if (!IsMouseEmpty()) return;
  CGUIInventoryDialogBase::GetItemTooltip(out, slot, figure, coins, priceFactor, sellMode, buyMode, divideMode, data);
}

// ---- notifications -------------------------------------------------------------------------------

void CGUIEquipmentDialog::OnHeroAutoSkillChanged(uint8_t figureIndex) {
  if (figureIndex == m_selected && m_manager) m_manager->RefreshSkillTree();
}

void CGUIEquipmentDialog::OnAvatarLevelUp(uint16_t) {
  UpdateTitle();
  UpdateStats();
  if (m_manager) m_manager->RefreshSkillTree();
}

void CGUIEquipmentDialog::OnHeroAdded(CRPGData&, uint16_t position) {
  // Hero positions 0 to 4 belong to members 1 to 5, hence the added one.
  if (position <= 4) SetupPartyIcon(position + 1u);
}

void CGUIEquipmentDialog::OnHeroRemoved(CRPGData&, uint16_t position) {
  if (position > 4) return;
  if (m_icons[position + 1].back) m_icons[position + 1].back->SetVisible(0);
  // The removed hero can no longer be shown, so the panel falls back to the avatar, who is present
  // by definition.
  if (m_selected == position + 1u) SelectPartyMember(0);
}

void CGUIEquipmentDialog::OnSkillsChanged(uint8_t figureIndex, uint32_t) {
  if (figureIndex <= 5 && figureIndex == m_selected && m_manager) m_manager->RefreshSkillTree();
}

void CGUIEquipmentDialog::OnSlotChanged(uint32_t container, uint16_t) {
  // Equipment containers are numbered 11 plus the member, up to 16: with member 2 shown, only
  // container 13 rebuilds the slots. A change on the cursor rebuilds the label instead.
  if (container == kMouseContainer) {
    UpdateMouseItem(m_selected);
    if (m_manager) m_manager->ClearItemSetHighlight();
  } else if (container == 11u + m_selected && container <= 16) {
    ShowMember(m_selected);
  }
  // Runs for each change, including those in containers that match neither branch.
  UpdateStats();
}

void CGUIEquipmentDialog::OnBroadcast(void* data) {
  // A hidden panel skips the refresh, and OnVisibleChanged brings the title, stats and slots up to
  // date on showing. The base class gets the broadcast either way.
  if (IsVisibleInHierarchy()) {
    UpdateTitle();
    UpdateStats();
    UpdatePartyIconTooltips();
    UpdateCombatModeButton();
  }
  CGUIInventoryDialogBase::OnBroadcast(data);
}

void CGUIEquipmentDialog::OnVisibleChanged(int32_t visible) {
  if (visible) {
    if (m_gameWidget) {
      // Ends a camera drag that was under way when the dialog appeared.
      if (CGUIMouseTool* tool = m_gameWidget->GetCurrentMouseTool()) tool->StopCameraDrag();
    }
    UpdateTitle();
    UpdateStats();
    ShowMember(m_selected);
  } else {
    // Hiding the dialog gives back what the cursor holds, so nothing stays on it without the
    // panel.
    ReturnMouseItem();
  }
  CGUIInventoryDialogBase::OnVisibleChanged(visible);
}
