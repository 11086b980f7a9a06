/*
 * Owns the nine in-game dialogs and decides which are on screen together. They form a character, a
 * quest and a world map group; showing or toggling one open as a group closes the other two and
 * the loot dialog and hides the merchant. m_characterCompanion and m_questCompanion remember which
 * side dialog belongs to the main one. The equipment dialog holds the selected party member and
 * the mouse item, so queries and refreshes go through it. SuspendDialogs closes everything and
 * sets m_suppressed until ResumeDialogs.
 */
#include "gui/GUIIngameDialogManager.h"

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectMerchant.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIEquipmentDialog.h"
#include "gui/GUISkillTreeDialog.h"
#include "gui/GUISpellbookDialog.h"
#include "gui/GUIInventoryDialog.h"
#include "gui/GUILootDialog.h"
#include "gui/GUIMerchantDialog.h"
#include "gui/GUIQuestDescriptionDialog.h"
#include "gui/GUIQuestListDialog.h"
#include "gui/GUIWorldMapDialog.h"
#include "res/ResItemSlot.h"
#include "res/ResItemMisc.h"
#include "res/ResItemSet.h"
#include "res/ResMain.h"
#include "res/ResRecordLookup.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventory.h"
#include "ui/UIEvent.h"

namespace {

void Hide(CUIWidget* w) {
  if (w) w->SetVisible(0);
}

void SetShown(CUIWidget* w, bool show) {
  if (w) w->SetVisible(show ? 1 : 0);
}

// Toggles and answers the new state.
bool Toggle(CUIWidget* w) {
  // A missing dialog counts as closed, so the callers take their closing path.
  if (!w) return false;
  w->SetVisible(w->IsVisible() ? 0 : 1);
  return w->IsVisible();
}

// Asks for visibility in the hierarchy, whereas Toggle and the loot and merchant queries ask the
// widget itself. The answers can differ while a parent is hidden.
bool IsShown(const CUIWidget* w) { return w && w->IsVisibleInHierarchy(); }

// The buttons act on the release of the left button; a null event counts as no release.
bool IsLeftRelease(const CUIMouseEvent* e) { return e && e->GetKind() == kUIEventLeftUp; }

// Without a game widget the dialog is not added to a parent, and the manager still owns it.
template <class T>
T* Adopt(CGUIGameWidget* gameWidget, T* dialog) {
  if (gameWidget) gameWidget->AddChild(dialog);
  return dialog;
}

}  // namespace

CGUIIngameDialogManager::CGUIIngameDialogManager(CGUIGameWidget* gameWidget, bool wide) : m_gameWidget(gameWidget) {
  // The creation order is the order of the game widget's children.
  m_equipment = Adopt(gameWidget, new CGUIEquipmentDialog(this, gameWidget, wide));
  m_spellBook = Adopt(gameWidget, new CGUISpellbookDialog(this, gameWidget, wide));
  m_inventory = Adopt(gameWidget, new CGUIInventoryDialog(this, gameWidget, wide));
  m_skillTree = Adopt(gameWidget, new CGUISkillTreeDialog(this, gameWidget, wide));
  m_loot = Adopt(gameWidget, new CGUILootDialog(this, gameWidget, wide));
  m_merchant = Adopt(gameWidget, new CGUIMerchantDialog(this, gameWidget, wide));
  // Has to exist before the quest list, whose constructor takes it.
  m_questDescription = Adopt(gameWidget, new CGUIQuestDescriptionDialog(this, gameWidget, wide));
  m_questList = Adopt(gameWidget, new CGUIQuestListDialog(this, m_questDescription, gameWidget, wide));
  m_worldMap = Adopt(gameWidget, new CGUIWorldMapDialog(this, gameWidget, wide));
  // The position in these lists is the index used by the single-dialog methods, and the companion
  // constants index m_character directly. A new order here needs the constants changed with it.
  m_character = {m_equipment, m_inventory, m_skillTree, m_spellBook, m_loot, m_merchant};
  m_quest = {m_questList, m_questDescription};
  m_worldMapList = {m_worldMap};
}

// Falls back to the manager's own states when there is no game widget or it has none, so the
// reference returned is valid as long as its owner lives.
CGUITutorialStates& CGUIIngameDialogManager::GetTutorialStates() {
  CGUITutorialStates* states = m_gameWidget ? m_gameWidget->GetTutorialStates() : nullptr;
  return states ? *states : m_ownTutorialStates;
}

CGUIIngameDialogManager::~CGUIIngameDialogManager() {
  for (std::vector<CUIWidget*>* list : {&m_character, &m_quest, &m_worldMapList}) {
    for (CUIWidget* dialog : *list) {
      // Flag 0 takes the dialog off the game widget without deleting it, which leaves the delete
      // below as the single one. The three lists hold each dialog once.
      if (m_gameWidget) m_gameWidget->RemoveChild(dialog, 0);
      delete dialog;
    }
    list->clear();
  }
}

// ---- Queries ----------------------------------------------------------------

bool CGUIIngameDialogManager::IsCharacterDialogVisible(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(m_character.size()) && IsShown(m_character[index]);
}

bool CGUIIngameDialogManager::IsQuestDialogVisible(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(m_quest.size()) && IsShown(m_quest[index]);
}

// The world map group has one dialog, so 0 is its single index.
bool CGUIIngameDialogManager::IsWorldMapDialogVisible(int32_t index) const {
  return index == 0 && IsShown(m_worldMap);
}

bool CGUIIngameDialogManager::IsLootDialogVisible() const { return m_loot && m_loot->IsVisible(); }

// Needs a merchant id as well as a visible dialog; a visible dialog without a merchant does not
// count as open.
bool CGUIIngameDialogManager::IsMerchantOpen() const {
  return m_merchant && m_merchant->GetMerchantId() != 0 && m_merchant->IsVisible();
}

// The factor comes from the merchant's entity, looked up by id on each call, so no pointer to an
// entity is kept. Where a step finds nothing (no merchant, registry, entity or aspect) the factor
// is 1.0, which leaves prices unchanged.
float CGUIIngameDialogManager::GetMerchantPriceFactor() const {
  if (!m_merchant || m_merchant->GetMerchantId() == 0) return 1.0f;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = registry ? registry->GetEntity(m_merchant->GetMerchantId()) : nullptr;
  const auto* aspect = entity ? dynamic_cast<const CGdAspectMerchant*>(entity->GetAspect(kGdAspectTypeMerchant))
                              : nullptr;
  return aspect ? aspect->GetPriceFactor() : 1.0f;
}

uint32_t CGUIIngameDialogManager::GetSelectedMember() const {
  return m_equipment ? m_equipment->GetSelectedMember() : 0;
}

uint32_t CGUIIngameDialogManager::GetHighlightedSlotKind() const {
  return m_equipment ? m_equipment->GetHighlightedSlotKind() : 0;
}

// The mouse queries are the equipment dialog's; the manager passes them on.
bool CGUIIngameDialogManager::IsMouseItemEmpty() const { return !m_equipment || m_equipment->IsMouseEmpty(); }

bool CGUIIngameDialogManager::IsMouseHoldingSpell() const {
  return m_equipment && m_equipment->IsMouseHoldingSpell();
}

bool CGUIIngameDialogManager::IsMouseHoldingItem() const { return m_equipment && m_equipment->IsMouseHoldingItem(); }

uint32_t CGUIIngameDialogManager::GetMouseItemFlag() const {
  return m_equipment ? m_equipment->GetMouseItemMiscFlag() : 0;
}

// ---- The selected party member ----------------------------------------------

void CGUIIngameDialogManager::SelectPartyMember(uint32_t member) {
  if (!m_equipment) return;
  // Must come first: the refreshes below read the selected member back from the equipment dialog
  // and would otherwise show the previous one.
  m_equipment->SelectPartyMember(member);
  RefreshSkillTree();
  RefreshSpellBook();
  RefreshInventory(1);
  RefreshMerchant(1);
}

void CGUIIngameDialogManager::RefreshEquipment() {
  if (m_equipment) m_equipment->ShowMember(GetSelectedMember());
}
void CGUIIngameDialogManager::RefreshSkillTree() {
  if (m_skillTree) m_skillTree->ShowMember(GetSelectedMember());
}
void CGUIIngameDialogManager::RefreshSpellBook() {
  if (m_spellBook) m_spellBook->ShowMember(GetSelectedMember());
}
void CGUIIngameDialogManager::RefreshInventory(uint32_t flag) {
  if (m_inventory) m_inventory->BuildPage(GetSelectedMember(), flag);
}
void CGUIIngameDialogManager::RefreshMerchant(uint32_t flag) {
  if (m_merchant) m_merchant->Refresh(GetSelectedMember(), flag);
}

void CGUIIngameDialogManager::DropMouseItem() {
  if (m_equipment) m_equipment->ReturnMouseItem();
}

void CGUIIngameDialogManager::ClearItemSetHighlight() {
  for (CGUIInventoryDialogBase* d : {static_cast<CGUIInventoryDialogBase*>(m_equipment),
                                     static_cast<CGUIInventoryDialogBase*>(m_inventory),
                                     static_cast<CGUIInventoryDialogBase*>(m_merchant)}) {
    if (d) d->ClearItemSetHighlight();
  }
}

void CGUIIngameDialogManager::HighlightItemSet(const CResItemSlot& slot) {
  // Cleared before the early returns, so that moving to an empty slot or to an item without a set
  // also removes the old highlight.
  ClearItemSetHighlight();
  if (IsEmptyItemRef(slot)) return;
  const uint32_t set = slot.GetSetID();
  if (set == 0 || !CResMain::HasInstance() || !CResMain::Instance()->ItemSetExists(set)) return;
  const CResItemSet& record = CResMain::Instance()->ItemSetGet(set);
  // The casts give the list one element type. The loot dialog takes no part in set highlighting.
  for (CGUIInventoryDialogBase* d : {static_cast<CGUIInventoryDialogBase*>(m_equipment),
                                     static_cast<CGUIInventoryDialogBase*>(m_inventory),
                                     static_cast<CGUIInventoryDialogBase*>(m_merchant)}) {
    if (d) d->HighlightItemSet(record);
  }
}

// ---- Building blocks ----------------------------------------------------------

void CGUIIngameDialogManager::HideMerchant() { Hide(m_merchant); }

// Closes the group and forgets the companion, so opening the equipment dialog later starts without
// one.
void CGUIIngameDialogManager::CloseCharacterGroup() {
  Hide(m_equipment);
  // The companion is an index into m_character, so kCompanionNone has to be ruled out first, and
  // the value is reset after its use.
  if (m_characterCompanion != kCompanionNone) Hide(m_character[m_characterCompanion]);
  m_characterCompanion = kCompanionNone;
  Hide(m_spellBook);
  Hide(m_skillTree);
  Hide(m_inventory);
  HideMerchant();
}

// Unlike the character group, this keeps m_questCompanion: a description that was open comes back
// with the list.
void CGUIIngameDialogManager::CloseQuestGroup() {
  Hide(m_questList);
  if (m_questCompanion != kQuestDescriptionClosed) Hide(m_questDescription);
  HideMerchant();
}

void CGUIIngameDialogManager::CloseWorldMap() {
  Hide(m_worldMap);
  HideMerchant();
}

// Goes through the dialog's own Close instead of just hiding it, and does so while it is visible,
// so Close is not repeated on a closed dialog.
void CGUIIngameDialogManager::CloseLoot() {
  if (m_loot && m_loot->IsVisible()) m_loot->Close();
}

// ---- Showing, hiding, toggling ------------------------------------------------

void CGUIIngameDialogManager::ShowCharacterDialogs(bool show) {
  // Calls into the other group with false, whose closing branch does not call back, so the two
  // methods cannot recurse endlessly.
  if (show) {
    ShowQuestDialogs(false);
    CloseWorldMap();
  }
  if (Allowed(show)) SetShown(m_equipment, show);
  // The companion follows the equipment dialog and is then forgotten. Since the spell book and
  // skill tree are hidden right after, showing the group leaves the equipment dialog, with the
  // inventory if that was the companion or was already open.
  if (m_characterCompanion != kCompanionNone && Allowed(show)) SetShown(m_character[m_characterCompanion], show);
  m_characterCompanion = kCompanionNone;
  Hide(m_spellBook);
  Hide(m_skillTree);
  if (!show) Hide(m_inventory);
  if (show) CloseLoot();
  HideMerchant();
}

void CGUIIngameDialogManager::ShowSkillTree(bool show) {
  ShowCharacterDialogs(show);
  // Both this and the companion come after the group call, which hides the skill tree and resets
  // the companion.
  if (Allowed(show)) SetShown(m_skillTree, show);
  m_characterCompanion = show ? kSkillTree : kCompanionNone;
}

void CGUIIngameDialogManager::ShowMerchant(bool show) {
  // While dialogs are suppressed a request to show is handled as one to hide.
  if (!show || m_suppressed) {
    HideMerchant();
    return;
  }
  CloseQuestGroup();
  CloseWorldMap();
  Hide(m_skillTree);
  Hide(m_spellBook);
  SetShown(m_equipment, true);
  SetShown(m_inventory, true);
  // The inventory is opened for trading and not recorded as companion, so the next opening of the
  // equipment dialog does not bring it back.
  m_characterCompanion = kCompanionNone;
  CloseLoot();
  // Last on purpose: CloseQuestGroup and CloseWorldMap hide the merchant as well.
  SetShown(m_merchant, true);
}

void CGUIIngameDialogManager::ShowQuestDialogs(bool show) {
  if (show) {
    CloseCharacterGroup();
    CloseWorldMap();
  }
  if (Allowed(show)) SetShown(m_questList, show);
  // The description is touched if it was left open, and m_questCompanion stays as it is, so hiding
  // and showing the list restores the pair.
  if (m_questCompanion != kQuestDescriptionClosed && Allowed(show)) SetShown(m_questDescription, show);
  if (show) CloseLoot();
  HideMerchant();
}

void CGUIIngameDialogManager::ShowQuestDescription(bool show) {
  if (Allowed(show)) SetShown(m_questDescription, show);
  // Recorded even when Allowed refuses to show it, so the description can appear with the list
  // later.
  m_questCompanion = show ? kQuestDescriptionOpen : kQuestDescriptionClosed;
}

void CGUIIngameDialogManager::ShowWorldMap(bool show) {
  if (show) {
    // Besides hiding the dialogs, this forgets the character companion, while the quest companion
    // is kept.
    ShowCharacterDialogs(false);
    ShowQuestDialogs(false);
  }
  if (Allowed(show)) SetShown(m_worldMap, show);
  if (show) CloseLoot();
  HideMerchant();
}

void CGUIIngameDialogManager::ToggleCharacterDialogs() {
  // The equipment dialog decides the direction; the rest follows its new state.
  const bool visible = Toggle(m_equipment);
  Hide(m_spellBook);
  Hide(m_skillTree);
  Hide(m_inventory);
  if (visible) {
    CloseQuestGroup();
    CloseWorldMap();
  }
  if (m_characterCompanion != kCompanionNone) {
    // The three possible companions were hidden above, so this toggle turns the remembered one on.
    // With the skill tree as companion, one call opens equipment and skill tree and the next
    // closes both.
    if (visible) Toggle(m_character[m_characterCompanion]);
    else Hide(m_character[m_characterCompanion]);
  }
  if (visible) CloseLoot();
  HideMerchant();
}

// The key follows the equipment dialog and not the companion's own state. If equipment and
// inventory are open, the skill tree key closes both; pressed again, it opens equipment with the
// skill tree. m_characterCompanion is left alone, as it belongs to the buttons.
void CGUIIngameDialogManager::ToggleCompanionKey(int32_t companion) {
  const bool visible = Toggle(m_equipment);
  for (int32_t c : {kInventory, kSkillTree, kSpellBook}) {
    if (c == companion) SetShown(m_character[c], visible);
    else Hide(m_character[c]);
  }
  if (visible) {
    CloseQuestGroup();
    CloseWorldMap();
    CloseLoot();
  }
  HideMerchant();
}

void CGUIIngameDialogManager::ToggleInventory() { ToggleCompanionKey(kInventory); }
void CGUIIngameDialogManager::ToggleSkillTree() { ToggleCompanionKey(kSkillTree); }
void CGUIIngameDialogManager::ToggleSpellBook() { ToggleCompanionKey(kSpellBook); }

void CGUIIngameDialogManager::ToggleQuestList() {
  const bool visible = Toggle(m_questList);
  if (visible) {
    CloseCharacterGroup();
    CloseWorldMap();
  }
  // The description follows the list if it was left open. While suppressed it may be hidden but
  // not shown.
  if (m_questCompanion != kQuestDescriptionClosed && (!visible || m_suppressed == 0))
    SetShown(m_questDescription, visible);
  if (visible) CloseLoot();
  HideMerchant();
}

void CGUIIngameDialogManager::ToggleWorldMap() {
  const bool visible = Toggle(m_worldMap);
  if (visible) {
    CloseCharacterGroup();
    CloseQuestGroup();
    CloseLoot();
  }
  HideMerchant();
}

void CGUIIngameDialogManager::SuspendDialogs() {
  m_suppressed = 1;
  // The marker is read here and cleared at the end, so it counts for one suspension: set, it gives
  // no conversation view; the next suspension without it gives 1.
  m_conversationView = m_cutSceneStartMarker == 0 ? 1 : 0;
  CloseCharacterGroup();
  CloseQuestGroup();
  CloseWorldMap();
  if (m_loot && m_loot->IsVisible()) m_loot->Close();
  m_cutSceneStartMarker = 0;
}

// Lifts the block and reopens nothing; the dialogs closed by SuspendDialogs stay closed until they
// are asked for.
void CGUIIngameDialogManager::ResumeDialogs() {
  m_suppressed = 0;
  m_conversationView = 0;
}

// ---- Single entries -------------------------------------------------------------

namespace {

// Changes one dialog without closing other groups or updating the companions. An index outside the
// list is ignored.
void ShowEntry(const std::vector<CUIWidget*>& list, int32_t index, bool show, bool suppressed) {
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return;
  // Suppression blocks showing, while hiding still goes through.
  if (show && suppressed) return;
  SetShown(list[index], show);
}

void ToggleEntry(const std::vector<CUIWidget*>& list, int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(list.size())) Toggle(list[index]);
}

}  // namespace

void CGUIIngameDialogManager::ShowCharacterDialog(int32_t index, bool show) {
  ShowEntry(m_character, index, show, m_suppressed != 0);
}
void CGUIIngameDialogManager::ToggleCharacterDialog(int32_t index) { ToggleEntry(m_character, index); }
void CGUIIngameDialogManager::ShowQuestDialog(int32_t index, bool show) {
  ShowEntry(m_quest, index, show, m_suppressed != 0);
}
void CGUIIngameDialogManager::ToggleQuestDialog(int32_t index) { ToggleEntry(m_quest, index); }
void CGUIIngameDialogManager::ShowWorldMapDialog(int32_t index, bool show) {
  ShowEntry(m_worldMapList, index, show, m_suppressed != 0);
}
void CGUIIngameDialogManager::ToggleWorldMapDialog(int32_t index) { ToggleEntry(m_worldMapList, index); }

// ---- Delegates ----------------------------------------------------------------------

void CGUIIngameDialogManager::CompanionButton(int32_t companion) {
  // The other two side dialogs go first, so that at most one of the three is open after a click.
  for (int32_t c : {kInventory, kSkillTree, kSpellBook}) {
    if (c != companion) Hide(m_character[c]);
  }
  const bool visible = Toggle(m_character[companion]);
  // Pressing the button of the open companion closes it and leaves none, so it does not return
  // with the equipment dialog.
  m_characterCompanion = visible ? companion : kCompanionNone;
  HideMerchant();
}

int32_t CGUIIngameDialogManager::OnInventoryButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (IsLeftRelease(e)) CompanionButton(kInventory);
  return 1;
}
int32_t CGUIIngameDialogManager::OnSkillTreeButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (IsLeftRelease(e)) CompanionButton(kSkillTree);
  return 1;
}
int32_t CGUIIngameDialogManager::OnSpellBookButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (IsLeftRelease(e)) CompanionButton(kSpellBook);
  return 1;
}
int32_t CGUIIngameDialogManager::OnInventoryClose(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return 1;
  Hide(m_inventory);
  m_characterCompanion = kCompanionNone;
  // The merchant goes with the inventory, beside which ShowMerchant opens it; the skill tree and
  // spell book handlers leave it alone.
  HideMerchant();
  return 1;
}
int32_t CGUIIngameDialogManager::OnSkillTreeClose(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return 1;
  Hide(m_skillTree);
  m_characterCompanion = kCompanionNone;
  return 1;
}
int32_t CGUIIngameDialogManager::OnSpellBookClose(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return 1;
  Hide(m_spellBook);
  m_characterCompanion = kCompanionNone;
  return 1;
}
int32_t CGUIIngameDialogManager::OnQuestDescriptionClose(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return 1;
  // Drops the list's selection, so no entry stays marked for a description that is closed.
  if (m_questList) m_questList->DropSelectedEntry();
  Hide(m_questDescription);
  // Without this the next opening of the quest list would bring the description back.
  m_questCompanion = kQuestDescriptionClosed;
  return 1;
}
int32_t CGUIIngameDialogManager::OnMerchantClose(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Equipment and inventory, which ShowMerchant opened along with it, stay open.
  HideMerchant();
  return 1;
}
