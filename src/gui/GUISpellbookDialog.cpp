/*
 * Shows one party member's spell page and quick slots and turns mouse input on them into commands.
 * The layout's slot widgets are looked up once and serve as fixed anchors; the spell buttons are
 * children placed in them, thrown away and rebuilt from the figure's data. A click changes no slot
 * here: the handler maps the widget to a slot number and sends a command, and the buttons follow
 * when OnSlotChanged reports the new data. The current page is shared by the rebuild and by clicks
 * on bare slots, so both count from the same first slot.
 */
#include "gui/GUISpellbookDialog.h"

#include <string>

#include <boost/format.hpp>

#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIFigureStats.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "gui/GUISkillTreeDialog.h"
#include "gui/GUITooltipText.h"
#include "log/LogCmdSender.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "rpg/RPGData.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"
#include "ui/UIWidgetRecords.h"

namespace {

using SpellbookMouse = CBaseDelegateImpl2<CGUISpellbookDialog, CUIWidget*, const CUIMouseEvent*>;
using Handler = void (CGUISpellbookDialog::*)(CUIWidget*, const CUIMouseEvent*);

constexpr uint32_t kBookTooltipWhite = 0xFFFFFFFF;
constexpr uint32_t kStatMana = 8;

std::u16string BookTooltip(const char* tag) { return GetColoredTooltipText(GetLocalizedText(tag), kBookTooltipWhite); }

// A null widget is skipped, so callers can pass a FindChild result unchecked and a layout may lack
// the control.
void Bind(CUIWidget* w, int32_t record, CGUISpellbookDialog* dialog, Handler handler) {
  if (!w) return;
  SBaseDelegateBinding binding;
  SpellbookMouse(dialog, handler).GetBinding(binding);
  w->SetRecordBinding(record, binding);
}

// The widget's number in the map; false when it has none.
bool IndexOf(const std::map<CUIWidget*, uint16_t>& map, CUIWidget* w, uint16_t& index) {
  const auto it = map.find(w);
  if (it == map.end()) return false;
  index = it->second;
  return true;
}

}  // namespace

CGUISpellbookDialog::CGUISpellbookDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIInventoryDialogBase("gui_spellbook_dialog", manager, gameWidget, wide), m_wide(wide) {
  InitControls();
  // The data object is remembered rather than looked up again, so the destructor unregisters from
  // the very object registered with here. That object has to outlive the dialog.
  if (CRPGData* data = GetLocalData()) {
    data->AddListener(this, "CGUISpellbookDialog::CGUISpellbookDialog");
    m_listening = data;
  }
}

CGUISpellbookDialog::~CGUISpellbookDialog() {
  if (m_listening) m_listening->RemoveListener(this);
}

// Member 0 is the avatar and 1 to 5 are the heroes. A higher number or absent data gives null, on
// which both refreshes leave their slots empty.
const CRPGFigureBase* CGUISpellbookDialog::GetFigure(uint32_t member) const {
  const CRPGData* data = GetLocalData();
  return data && member <= 5 ? GetPartyMember(*data, member) : nullptr;
}

uint32_t CGUISpellbookDialog::GetSelectedMember() const { return m_manager ? m_manager->GetSelectedMember() : 0; }

void CGUISpellbookDialog::InitControls() {
  m_autoPanel = FindChild("gui_spellbook_autospell_hero");
  m_autoMemory = dynamic_cast<CUIButton*>(FindChild("gui_spellbook_autospell_hero_button"));
  if (m_autoMemory) {
    // Indices 0, 2 and 3 take the up, over and down pictures. UpdateAutoMemoryButton later
    // replaces the same three, so the two places must agree on the indices.
    m_autoMemory->SetTexture("base/gfx/ui/skilltree/skill_button_autoskill_up.tga", 0);
    m_autoMemory->SetTexture("base/gfx/ui/skilltree/skill_button_autoskill_over.tga", 2);
    m_autoMemory->SetTexture("base/gfx/ui/skilltree/skill_button_autoskill_down.tga", 3);
    m_autoMemory->SetTooltipText(BookTooltip("SplbAutoMemDesc"));
  }
  Bind(m_autoMemory, kRecClick, this, &CGUISpellbookDialog::OnAutoMemoryClick);
  m_pageLabel = FindChild("gui_spellbook_dialog_page_info_label");
  Bind(FindChild("gui_spellbook_dialog_close_button"), kRecClick, this, &CGUISpellbookDialog::OnCloseClick);
  m_prevPage = dynamic_cast<CUIButton*>(FindChild("gui_spellbook_dialog_prev_page_button"));
  if (m_prevPage) m_prevPage->SetTooltipText(BookTooltip("InvTTPrevPage"));
  Bind(m_prevPage, kRecClick, this, &CGUISpellbookDialog::OnPrevPageClick);
  m_nextPage = dynamic_cast<CUIButton*>(FindChild("gui_spellbook_dialog_next_page_button"));
  if (m_nextPage) m_nextPage->SetTooltipText(BookTooltip("InvTTNextPage"));
  Bind(m_nextPage, kRecClick, this, &CGUISpellbookDialog::OnNextPageClick);

  // Records each quick slot twice: in the map, which turns a clicked widget into its number, and
  // in the anchor list, which BuildButtons indexes by position. The layout must number its widgets
  // from 0 without gaps for position and number to agree.
  const auto quickSlots = [this](const char* kind, uint16_t count, std::map<CUIWidget*, uint16_t>& map,
                                 std::vector<CUIWidget*>& anchors) {
    for (uint16_t q = 0; q < count; ++q) {
      CUIWidget* w = FindChild(std::string("gui_spellbook_dialog_mem_") + kind + "_slot_" + std::to_string(q) +
                               "_button");
      if (!w) continue;
      Bind(w, kRecMouseUp, this, &CGUISpellbookDialog::OnMemorySlotMouseUp);
      map[w] = q;
      anchors.push_back(w);
    }
  };
  m_avatarMemoryPanel = FindChild("gui_spellbook_spell_mem_avatar");
  quickSlots("avatar", kAvatarQuickSlots, m_avatarQuickSlots, m_avatarAnchors);
  m_heroMemoryPanel = FindChild("gui_spellbook_spell_mem_hero");
  quickSlots("hero", kHeroQuickSlots, m_heroQuickSlots, m_heroAnchors);
  for (uint16_t row = 0; row < 4; ++row) {
    for (uint16_t column = 0; column < 4; ++column) {
      // The name carries row and column as two digits, while the map holds the running index: row
      // 2, column 3 is slot "23" in the name and 4 * 2 + 3 = 11 in the map.
      CUIWidget* w = FindChild("gui_spellbook_dialog_spell_slot_" + std::to_string(row) + std::to_string(column) +
                               "_button");
      if (!w) continue;
      Bind(w, kRecMouseUp, this, &CGUISpellbookDialog::OnBookSlotMouseUp);
      m_bookSlots[w] = static_cast<uint16_t>(4 * row + column);
      AddSlotAnchor(w);
    }
  }
}

// ---- Building the buttons -------------------------------------------------------

void CGUISpellbookDialog::ClearButtons(Entries& entries, std::map<CUIWidget*, uint16_t>& buttons) {
  // A button is taken off through its parent when it has one and deleted directly otherwise. Both
  // containers hold the same raw pointers, so they are emptied together; a key left in either
  // would point to a button that is gone.
  for (const auto& [slot, entry] : entries) {
    if (CUIWidget* anchor = entry.second->GetParent()) anchor->RemoveChild(entry.second, 1);
    else delete entry.second;
  }
  entries.clear();
  buttons.clear();
}

// The slot number `first` is the one shown by anchors[0]. With m_page at 2 it is 32, so the spell
// in slot 37 gets its button in anchors[5]. Both output containers must come in cleared, because
// writing over an old entry would lose the pointer to its button.
void CGUISpellbookDialog::BuildButtons(const std::map<uint16_t, uint32_t>& spells, uint16_t first,
                                       const std::vector<CUIWidget*>& anchors, float width, float height,
                                       const CRPGFigureBase* figure, uint32_t member, Entries& entries,
                                       std::map<CUIWidget*, uint16_t>& buttons) {
  const CRPGData* data = GetLocalData();
  // Level and mana feed the tooltips and are the same for the whole batch, so they are read once
  // before the loop. The texts keep these values until the next rebuild.
  const uint16_t level = data ? GetRPGFigureLevel(member, *data) : 0;
  const float mana = CGUIFigureStats(GetLocalPlayer(), member).GetStat(kStatMana);
  const CResMain& res = *CResMain::Instance();
  for (const auto& [slot, spellId] : spells) {
    // A slot that no anchor shows (a hero's quick slot from 3 on, saved by
    // another version) is left out rather than put into a foreign widget.
    const size_t anchor = static_cast<size_t>(slot) - first;
    // A slot below `first` has wrapped round to a huge anchor number in the unsigned subtraction,
    // so the range is checked before anchors is indexed.
    if (slot < first || anchor >= anchors.size()) {
      // The flag lasts as long as the dialog, so frequent rebuilds do not repeat the warning.
      if (!m_toldMissingAnchor) {
        CDbgLogger::Instance()->Log(kLogWarn, "GUI",
                                    "CGUISpellbookDialog: no slot widget for slot " + std::to_string(slot));
        m_toldMissingAnchor = true;
      }
      continue;
    }
    auto* button = new CUIButton("", u"", SUIRect{0, 0, width, height}, anchors[anchor]);
    button->SetTooltipDelay(0.0f);
    button->SetTooltipWidth(250.0f);
    button->SetBackgroundColor(kBookTooltipWhite);
    // A spell id unknown to the resources still gets a button, only without picture and tooltip,
    // so its slot can still be clicked and emptied.
    if (res.SpellExists(spellId)) {
      const CResSpell& spell = res.SpellGet(spellId);
      button->SetTexture(spell.GetInternalName(), 0);
      button->SetTooltipText(GetSpellTooltipText(spell, figure, static_cast<float>(level), level, mana, true, true));
    }
    entries[slot] = {spellId, button};
    // The mouse handlers get only the widget, so this reverse map is how they find the slot again.
    buttons[button] = slot;
  }
}

// New buttons come without handlers, so this has to run after each rebuild. It goes over both sets
// although only one was rebuilt; the other simply receives the same bindings again.
void CGUISpellbookDialog::OnSlotsBuilt() {
  for (const auto& [slot, entry] : m_memoryEntries) {
    Bind(entry.second, kRecMouseUp, this, &CGUISpellbookDialog::OnMemoryButtonMouseUp);
    Bind(entry.second, kRecMouseLeave, this, &CGUISpellbookDialog::OnMemoryButtonMouseLeave);
  }
  for (const auto& [slot, entry] : m_bookEntries) {
    Bind(entry.second, kRecMouseUp, this, &CGUISpellbookDialog::OnBookButtonMouseUp);
    Bind(entry.second, kRecMouseLeave, this, &CGUISpellbookDialog::OnBookButtonMouseLeave);
  }
}

void CGUISpellbookDialog::RefreshBook(uint32_t member) {
  // Clearing comes before the figure check, so a member without a figure shows an empty page and
  // not the buttons of the member shown before.
  ClearButtons(m_bookEntries, m_bookButtons);
  const CRPGFigureBase* figure = GetFigure(member);
  if (!figure) return;
  // Book slots are numbered through all pages: m_page 3 starts at 16 * 3 = 48 and takes slots 48
  // to 63.
  const uint16_t first = static_cast<uint16_t>(kSlotsPerPage * m_page);
  std::map<uint16_t, uint32_t> page;
  for (const auto& [slot, spell] : figure->GetSpellBook().GetSpells()) {
    if (slot >= first && slot < first + kSlotsPerPage) page[slot] = spell;
  }
  BuildButtons(page, first, GetSlotAnchors(), GetItemButtonWidth(), 50.0f, figure, member, m_bookEntries, m_bookButtons);
  OnSlotsBuilt();
}

void CGUISpellbookDialog::RefreshMemory(uint32_t member) {
  ClearButtons(m_memoryEntries, m_memoryButtons);
  const CRPGFigureBase* figure = GetFigure(member);
  if (!figure) return;
  // Quick slots have no pages, so the first slot is 0. The avatar and the heroes use different
  // anchor lists, and the wide layout gets buttons one unit lower.
  BuildButtons(figure->GetSpellMemory().GetSpells(), 0, member == 0 ? m_avatarAnchors : m_heroAnchors, 25.0f,
               m_wide ? 24.0f : 25.0f, figure, member, m_memoryEntries, m_memoryButtons);
  OnSlotsBuilt();
}

// ---- Showing ----------------------------------------------------------------------

void CGUISpellbookDialog::ShowMemberParts(uint32_t member) {
  if (m_avatarMemoryPanel) m_avatarMemoryPanel->SetVisible(member == 0 ? 1 : 0);
  if (m_heroMemoryPanel) m_heroMemoryPanel->SetVisible(member != 0 ? 1 : 0);
  if (m_autoPanel) m_autoPanel->SetVisible(member != 0 ? 1 : 0);
  RefreshBook(member);
  RefreshMemory(member);
}

void CGUISpellbookDialog::ShowMember(uint32_t member) {
  // Nothing is lost by skipping a hidden dialog, because OnVisibleChanged rebuilds everything for
  // the selected member when it shows again.
  if (IsVisibleInHierarchy()) ShowMemberParts(member);
}

void CGUISpellbookDialog::OnVisibleChanged(int32_t visible) {
  if (visible) {
    UpdatePageLabel();
    ShowMemberParts(GetSelectedMember());
  } else if (m_manager && m_manager->IsMouseHoldingSpell() &&
             m_manager->IsCharacterDialogVisible(CGUIIngameDialogManager::kEquipment)) {
    // Closed with the equipment dialog, whose hiding returns the mouse's item.
    m_manager->DropMouseItem();
  }
  CGUIInventoryDialogBase::OnVisibleChanged(visible);
}

// Containers 3 to 8 are the books and 19 to 24 the quick slots of members 0 to 5, the same
// numbering as in BookContainer and MemoryContainer. The reported member is not compared with the
// selected one, so a change to another member's slots also rebuilds the view, still from the
// selected member's data.
void CGUISpellbookDialog::OnSlotChanged(uint32_t container, uint16_t /*slot*/) {
  if (!IsVisibleInHierarchy()) return;
  const uint32_t member = GetSelectedMember();
  // A change of what the mouse holds does not tell which set the spell came from or went to, so
  // both are rebuilt.
  if (container == kMouseContainer) {
    RefreshBook(member);
    RefreshMemory(member);
  } else if (container >= 19 && container <= 24) {
    RefreshMemory(member);
  } else if (container >= 3 && container <= 8) {
    RefreshBook(member);
  }
}

void CGUISpellbookDialog::OnBroadcast(void* data) {
  UpdateAutoMemoryButton();
  CGUIInventoryDialogBase::OnBroadcast(data);
}

void CGUISpellbookDialog::UpdatePageLabel() {
  // The page counts from 0 and the label from 1: m_page 0 reads "1" and disables the back button,
  // m_page 9 reads "10" and disables the forward button.
  if (m_pageLabel) m_pageLabel->SetText(Utf8ToWide((boost::format("%1%") % (m_page + 1)).str()));
  if (m_prevPage) m_prevPage->SetEnabled(m_page != 0 ? 1 : 0);
  if (m_nextPage) m_nextPage->SetEnabled(m_page < kPages - 1 ? 1 : 0);
}

// Runs with each broadcast, which is how the button catches up with a changed selection or a
// switch made by OnAutoMemoryClick.
void CGUISpellbookDialog::UpdateAutoMemoryButton() {
  CRPGData* data = GetLocalData();
  if (!m_autoMemory || !data) return;
  const uint32_t member = GetSelectedMember();
  m_autoMemory->SetEnabled(CGUISkillTreeDialog::MayDistributeAutomatically(member, GetFigure(member)) ? 1 : 0);
  // FindHero counts heroes from 0, so member 3 is hero 2. The avatar has no hero entry and falls
  // to the "no_autoskill" pictures.
  const CRPGHero* hero = member >= 1 && member <= 5 ? data->FindHero(static_cast<uint16_t>(member - 1)) : nullptr;
  const std::string base = std::string("base/gfx/ui/skilltree/skill_button_") +
                           (hero && hero->GetAutoSpellMemory() != 0 ? "autoskill" : "no_autoskill");
  m_autoMemory->SetTexture(base + "_up.tga", 0);
  m_autoMemory->SetTexture(base + "_over.tga", 2);
  m_autoMemory->SetTexture(base + "_down.tga", 3);
}

// ---- Commands -----------------------------------------------------------------------

void CGUISpellbookDialog::SendSpellSlotClick(uint32_t container, uint16_t slot) {
  SendSlotClick(static_cast<uint8_t>(container), slot, 1, 0);
}

void CGUISpellbookDialog::SendClearQuickSlot(uint16_t slot) {
  // The container names the member as well as the kind of slot: for member 2 it is 19 + 2 = 21.
  if (CLogCmdSender* sender = GetSender()) sender->SendCmdSpellSlotSelect(static_cast<uint8_t>(MemoryContainer()), slot);
}

void CGUISpellbookDialog::OnMemorySlotMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  uint16_t q = 0;
  // Either map may hold the widget, but the container comes from the selected member, not from the
  // map that matched. This works because only that member's panel is visible.
  if (!IndexOf(m_avatarQuickSlots, sender, q) && !IndexOf(m_heroQuickSlots, sender, q)) return;
  if (IsLeftRelease(e)) SendSpellSlotClick(MemoryContainer(), q);
  else if (IsRightRelease(e)) SendClearQuickSlot(q);
}

void CGUISpellbookDialog::OnMemoryButtonMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  uint16_t q = 0;
  if (!IndexOf(m_memoryButtons, sender, q)) return;
  if (IsLeftRelease(e)) SendSpellSlotClick(MemoryContainer(), q);
  else if (IsRightRelease(e)) SendClearQuickSlot(q);
}

void CGUISpellbookDialog::OnMemoryButtonMouseLeave(CUIWidget* sender, const CUIMouseEvent* e) {
  uint16_t q = 0;
  // Leaving a button with the left button held starts a drag, sent as the same command as a click.
  // With something already on the mouse that command would put it down here, so the drag is
  // ignored.
  if (!IsLeftButtonHeld(e) || IsMouseItemHeld() || !IndexOf(m_memoryButtons, sender, q)) return;
  SendSpellSlotClick(MemoryContainer(), q);
}

void CGUISpellbookDialog::OnBookSlotMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  uint16_t index = 0;
  if (!IsLeftRelease(e) || !IndexOf(m_bookSlots, sender, index)) return;
  // The map holds the position on the page, so the page's first slot is added: position 5 with
  // m_page 2 sends slot 37.
  SendSpellSlotClick(BookContainer(), static_cast<uint16_t>(kSlotsPerPage * m_page + index));
}

void CGUISpellbookDialog::OnBookButtonMouseUp(CUIWidget* sender, const CUIMouseEvent* e) {
  uint16_t slot = 0;
  // Unlike the bare slots, spell buttons are mapped to the full slot number, so no page offset is
  // added.
  if (IsLeftRelease(e) && IndexOf(m_bookButtons, sender, slot)) SendSpellSlotClick(BookContainer(), slot);
}

void CGUISpellbookDialog::OnBookButtonMouseLeave(CUIWidget* sender, const CUIMouseEvent* e) {
  uint16_t slot = 0;
  if (!IsLeftButtonHeld(e) || IsMouseItemHeld() || !IndexOf(m_bookButtons, sender, slot)) return;
  SendSpellSlotClick(BookContainer(), slot);
}

void CGUISpellbookDialog::OnPrevPageClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  // The page is unsigned, so the zero check also keeps the decrement from wrapping round.
  if (!IsLeftRelease(e) || m_page == 0) return;
  --m_page;
  RefreshBook(GetSelectedMember());
  UpdatePageLabel();
}

void CGUISpellbookDialog::OnNextPageClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e) || m_page >= kPages - 1) return;
  // The page changes before the refresh because RefreshBook reads it. Quick slots do not depend on
  // the page and stay as they are.
  ++m_page;
  RefreshBook(GetSelectedMember());
  UpdatePageLabel();
}

void CGUISpellbookDialog::OnAutoMemoryClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  CLogCmdSender* sender = GetSender();
  const uint32_t member = GetSelectedMember();
  if (!sender || member == 0 || member > 5) return;
  const CRPGData* data = GetLocalData();
  const CRPGHero* hero = data ? data->FindHero(static_cast<uint16_t>(member - 1)) : nullptr;
  // Sends the opposite of the hero's present setting, or 0 when the hero is not found. The setting
  // itself is not changed here.
  sender->SendCmdSetHeroAutoSpellMemory(static_cast<uint8_t>(member),
                                        hero ? (hero->GetAutoSpellMemory() != 0 ? 0 : 1) : 0);
}

void CGUISpellbookDialog::OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (m_manager) m_manager->OnSpellBookClose(sender, e);
}
