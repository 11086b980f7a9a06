/*
 * Fills the two action bars' lists from the current selection and the local party's records, and
 * keeps them current. Selection, hero and spell-slot events go through RebuildAll, which empties
 * and refills lists and then tells the listeners. RefreshLists instead drops actions whose Update
 * answers 0 and adds what is missing, without telling the listeners. Both ways end in a list's
 * Update(keep), which resolves player, selection and entities afresh and hands new actions to Add.
 * The lists own their actions as raw pointers, so these are deleted in Clear or
 * RemoveInvalidActions only.
 */
#include "gui/GUIActionMain.h"

#include <algorithm>

#include "base/Config.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIAction.h"
#include "gui/GUIActionAvatarHeroResurrect.h"
#include "gui/GUIActionBuildHouse.h"
#include "gui/GUIActionCastSpell.h"
#include "gui/GUIActionCnF.h"
#include "gui/GUIActionProduceUnit.h"
#include "gui/GUIActionUpgrade.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUIHelpers.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "res/ResUnitRTS.h"
#include "res/ResUnitUpgrade.h"
#include "rpg/RPGBuildingPlan.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"
#include "rpg/RPGSpellBase.h"

namespace {

constexpr uint32_t kQuickSlots = 8;
// Both ends are inclusive, so these are eight container ids, 19 to 26. OnSlotChanged ignores a
// change in any other container.
constexpr uint32_t kFirstSpellMemoryContainer = 19;
constexpr uint32_t kLastSpellMemoryContainer = 26;

// Id 0 stands for no entity. Callers must expect null for it, and also while the id administration
// does not exist.
CGdEntity* Entity(uint32_t id) {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  return ids && id != 0 ? ids->GetEntity(id) : nullptr;
}

CRPGData* RPGDataOf(const CGdPlayerBase& player) { return dynamic_cast<CRPGData*>(player.GetRPGData()); }

// The spell ids of quick slots 0-7 (0 for an empty slot).
std::vector<uint32_t> QuickSlots(const CRPGFigureBase* figure) {
  std::vector<uint32_t> slots(kQuickSlots, 0);
  if (!figure) return slots;
  for (uint16_t s = 0; s < kQuickSlots; ++s) slots[s] = figure->GetSpellMemory().GetSpell(s);
  return slots;
}

// Slot 0 is the avatar and slot n is hero position n - 1, so slot 3 reads position 2. HasHero is
// asked before GetHero, and an unoccupied position gives null.
const CRPGFigureBase* PartyFigure(CRPGData* rpg, uint32_t slot) {
  if (!rpg) return nullptr;
  if (slot == 0) return &rpg->GetAvatar();
  const uint16_t position = static_cast<uint16_t>(slot - 1);
  return rpg->HasHero(position) ? &rpg->GetHero(position) : nullptr;
}

// Existence is tested before SpellGet, so an empty quick slot (0) or an id without a record gives
// null and the caller skips it.
const CResSpell* FindSpell(uint32_t id) {
  return id != 0 && CResMain::Instance()->SpellExists(id) ? &CResMain::Instance()->SpellGet(id) : nullptr;
}

// An id missing from the table gets place 0, 0, so its action is still listed rather than dropped.
template <class Table, class Key>
std::pair<uint8_t, uint8_t> PlaceOf(const Table& table, Key id) {
  const auto it = table.find(id);
  return it == table.end() ? std::pair<uint8_t, uint8_t>{0, 0} : it->second.GetButtonPlace();
}

}  // namespace

bool IsResurrectionBuildingType(uint16_t type) {
  return type == 122 || type == 140 || type == 156 || type == 185 || type == 196 || type == 211;
}

uint32_t GetResourceWorkerColumn(uint32_t good) {
  switch (good) {
    case 1: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return 0;
  }
}

// ---- Lists ---------------------------------------------------------------------------

CGUIActionListsBase::~CGUIActionListsBase() { Clear(); }

// Entries copied out through GetEntries hold the same raw pointers. They dangle after this call,
// so a holder has to fetch the entries again.
void CGUIActionListsBase::Clear() {
  for (SGUIActionEntry& e : m_entries) delete e.Action;
  m_entries.clear();
}

// Calling Update is also what refreshes the surviving actions, so each listed action is updated
// exactly once here. Survivors move to a new vector as plain pointers, and the deleted ones vanish
// with the old vector.
void CGUIActionListsBase::RemoveInvalidActions() {
  std::vector<SGUIActionEntry> kept;
  kept.reserve(m_entries.size());
  for (SGUIActionEntry& e : m_entries) {
    if (e.Action->Update() == 0) {
      delete e.Action;
    } else {
      kept.push_back(e);
    }
  }
  m_entries = std::move(kept);
}

// The listed action is asked about the new one, so the listed type's IsEqual decides what counts
// as the same.
bool CGUIActionListsBase::Lists(const CGUIAction& action) const {
  for (const SGUIActionEntry& e : m_entries) {
    const CGUIAction* listed = e.Action;
    if (listed->IsEqual(action)) return true;
  }
  return false;
}

// A duplicate is destroyed with the unique_ptr on the early return. IsEqual sees the new action
// before its first Update, so a constructor must already set whatever IsEqual compares. The answer
// of Update is not looked at: an action answering 0 is appended all the same. With keep 0 the scan
// is skipped, because both Update overrides have emptied the list by then.
void CGUIActionListsBase::Add(int keep, uint32_t row, uint32_t column, std::unique_ptr<CGUIAction> action) {
  if (keep && Lists(*action)) return;
  action->Update();
  m_entries.push_back({row, column, action.release()});
}

CGdPlayerBase* CGUIActionListsBase::GetPlayer() const {
  const CLogCmdSender* sender = m_owner ? m_owner->GetCmdSender() : nullptr;
  const CGdEntity* local = sender ? sender->GetLocalPlayer() : nullptr;
  return local ? GdGetPlayerById(local->GetId()) : nullptr;
}

// The cases are tried in a fixed order and the first match ends the call: avatar, heroes, workers
// only, one own building. An avatar selected together with workers therefore shows its spells and
// no houses. With keep 1 nothing is removed here; that is the job of RemoveInvalidActions
// beforehand.
void CGUIActionActiveSelection::Update(int keep) {
  if (!keep) Clear();
  const CGdPlayerBase* player = GetPlayer();
  const CGUISelectionManager* selection = m_owner->GetSelectionManager();
  if (!player || !selection) return;
  CRPGData* rpg = RPGDataOf(*player);
  const GUIEntityRefSet selected = selection->GetEntities(kGUISlotActive);
  // Compares full references and not bare ids: the id is resolved to its entity first, and a
  // figure that does not exist counts as not selected.
  const auto holds = [&](uint32_t figureId) {
    const CGdEntity* figure = Entity(figureId);
    return figure && selected.count(figure->GetRef()) != 0;
  };
  if (holds(player->GetAvatarFigure())) {
    if (rpg) AddSpells(keep, rpg->GetAvatar(), Entity(player->GetAvatarFigure())->GetRef());
    return;
  }
  // With several heroes selected the lowest position wins. The return stands outside the inner
  // test, so a selected hero without a party record leaves the bar without new entries instead of
  // falling through to the later cases.
  for (uint16_t position = 0; position < 7; ++position) {
    if (!holds(player->GetHeroFigure(position))) continue;
    if (const CRPGFigureBase* hero = PartyFigure(rpg, position + 1u)) {
      AddSpells(keep, *hero, Entity(player->GetHeroFigure(position))->GetRef());
    }
    return;
  }
  const CGUISelection* active = selection->GetSelection(kGUISlotActive);
  if (!selected.empty() && active->IsAllOwnWorkers()) {
    if (rpg) AddBuildHouses(keep, *player, *rpg);
    return;
  }
  if (selected.size() == 1 && active->GetKind() == kGUIKindOwnBuilding) {
    const auto* building = dynamic_cast<const CGdBuilding*>(Entity(selected.begin()->id));
    if (!building) return;
    if (IsResurrectionBuildingType(building->GetTypeId())) {
      AddResurrectionBuildingActions(keep, building->GetTypeId(), building->GetRef(), rpg);
    } else {
      AddBuildingActions(keep, building->GetTypeId(), building->GetRef());
    }
  }
}

// The column is the quick slot itself, so empty slots leave gaps: spells in slots 0 and 3 take
// columns 0 and 3.
void CGUIActionActiveSelection::AddSpells(int keep, const CRPGFigureBase& figure, const SGdEntityRef& caster) {
  const std::vector<uint32_t> slots = QuickSlots(&figure);
  for (uint32_t slot = 0; slot < kQuickSlots; ++slot) {
    if (slots[slot] == 0) continue;
    Add(keep, 0, slot, std::make_unique<CGUIActionCastSpell>(m_owner, &figure, caster, slots[slot]));
  }
}

void CGUIActionActiveSelection::AddBuildHouses(int keep, const CGdPlayerBase& player, const CRPGData& rpg) {
  const uint32_t faction = player.GetFraction();
  if (faction != 1 && faction != 2 && faction != 3 && faction != 8 && faction != 9) return;
  const auto& table = CResMain::Instance()->GetBuildingRTSTable();
  for (const SRPGBuildingPlan& plan : rpg.GetInventory().GetBuildingPlans().GetBuildingPlans(faction)) {
    if (plan.BuildingID == 0) continue;
    const auto [row, column] = PlaceOf(table, static_cast<uint16_t>(plan.BuildingID));
    Add(keep, row, column, std::make_unique<CGUIActionBuildHouse>(m_owner, static_cast<uint16_t>(plan.BuildingID)));
  }
}

void CGUIActionActiveSelection::AddProduction(int keep, uint16_t type, const SGdEntityRef& building) {
  const CResMain* data = CResMain::Instance();
  for (uint32_t unit : data->BuildingGetRTS(type).GetProducibleUnits()) {
    const auto [row, column] = PlaceOf(data->GetUnitRTSTable(), unit);
    Add(keep, row, column, std::make_unique<CGUIActionProduceUnit>(m_owner, unit, building));
  }
}

// Works through goods 5, 4 and 1, which land in columns 3, 2 and 1 of row 1. The entries therefore
// stand in the list from right to left, while their columns fix the place on the bar.
void CGUIActionActiveSelection::AddResourceWorkers(int keep, uint16_t type, const SGdEntityRef& building) {
  for (uint32_t unit : CResMain::Instance()->BuildingGetRTS(type).GetProducibleUnits()) {
    if (!IsWorkerUnit(unit)) continue;
    for (uint32_t good : {5u, 4u, 1u}) {
      Add(keep, 1, GetResourceWorkerColumn(good),
          std::make_unique<CGUIActionProduceResourceWorker>(m_owner, unit, building, good));
    }
  }
}

void CGUIActionActiveSelection::AddUpgrades(int keep, uint16_t type, const SGdEntityRef& building) {
  for (const CResBuildingUpgrade& upgrade : CResMain::Instance()->BuildingGetRTS(type).GetUpgrades()) {
    const auto [row, column] = upgrade.GetButtonPlace();
    Add(keep, row, column, std::make_unique<CGUIActionUpgradeBuilding>(m_owner, upgrade.GetID(), building));
  }
}

// The table test comes first because the helpers below call BuildingGetRTS with this type without
// testing it again.
void CGUIActionActiveSelection::AddBuildingActions(int keep, uint16_t type, const SGdEntityRef& building) {
  const CResMain* data = CResMain::Instance();
  if (!data->GetBuildingRTSTable().count(type)) return;
  AddProduction(keep, type, building);
  if (CGdBuilding::IsSpecialBuildingType(type)) AddResourceWorkers(keep, type, building);
  AddUpgrades(keep, type, building);
  for (uint32_t id : data->BuildingGetRTS(type).GetUnitUpgrades()) {
    const auto [row, column] = PlaceOf(data->GetUnitUpgradeTable(), static_cast<uint16_t>(id));
    Add(keep, row, column, std::make_unique<CGUIActionUpgradeUnit>(m_owner, id, building));
  }
}

// The avatar's entry at column 0 is added even without role-playing data, while columns 1 to 7
// need a hero in position slot - 1. These entries precede the table test, so they do not depend on
// the type having a building record.
void CGUIActionActiveSelection::AddResurrectionBuildingActions(int keep, uint16_t type, const SGdEntityRef& building,
                                                               const CRPGData* rpg) {
  for (uint32_t slot = 0; slot < 8; ++slot) {
    if (slot != 0 && !(rpg && rpg->HasHero(static_cast<uint16_t>(slot - 1)))) continue;
    Add(keep, 0, slot, std::make_unique<CGUIActionAvatarHeroResurrect>(m_owner, slot, building));
  }
  if (!CResMain::Instance()->GetBuildingRTSTable().count(type)) return;
  AddUpgrades(keep, type, building);
  AddProduction(keep, type, building);
}

CGUIActionCnFActionList::CGUIActionCnFActionList(CGUIActionMain* owner, uint32_t index)
    : CGUIActionListsBase(owner),
      m_index(index),
      m_alwaysShowUntargetable(CConfig::Instance()->GetInt("gui", "always_show_untargetable_spells", 1)) {}

// Every entry goes in at place 0, 0, since the order of these lists comes from SortEntries. A
// caster without a figure has eight zero slots and so adds nothing.
template <class Test>
void CGUIActionCnFActionList::AddSpells(int keep, const SGUICnFCaster& caster, const SGdEntityRef& target, Test test) {
  for (uint32_t slot = 0; slot < caster.quickSlots.size(); ++slot) {
    const CResSpell* spell = FindSpell(caster.quickSlots[slot]);
    if (!spell || !test(spell->GetKind(), spell->GetTargetFlags())) continue;
    Add(keep, 0, 0,
        std::make_unique<CGUIActionCnFCastSpell>(m_owner, caster.figure, caster.own, target,
                                                 static_cast<uint16_t>(slot), spell->GetID()));
  }
}

// The sort is stable, so actions that IsLess ranks as equal stay in the order they were added.
// IsLess has to be a strict weak ordering, as the standard sort demands.
void CGUIActionCnFActionList::SortEntries() {
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const SGUIActionEntry& a, const SGUIActionEntry& b) { return a.Action->IsLess(*b.Action); });
}

void CGUIActionCnFActionList::AddFireBreathIfMounted(int keep, const CRPGData* rpg, const SGUICnFCaster& caster,
                                                     const SGdEntityRef& target) {
  // The avatar's list only, in single player, while the avatar rides.
  const CGtGameSettings* settings = GetGdGameSettings();
  if (m_index != 0 || !settings || settings->GetGameMode() != kGdGameModeSingle) return;
  if (!rpg || rpg->IsMounted() == 0) return;
  auto breath = std::make_unique<CGUIActionCnFFireBreath>(m_owner, caster.figure, caster.own, target,
                                                          kFireBreathSlot, kFireBreathSpell);
  // Tested whatever keep is, and before the spell record is looked up, so a breath already listed
  // ends the call early.
  if (Lists(*breath)) return;
  const CResSpell* spell = FindSpell(kFireBreathSpell);
  // The same pair, kind 1 and bit 0x01, that Update asks of a quick-slot spell against a hostile
  // figure.
  if (!spell || spell->GetKind() != 1 || (spell->GetTargetFlags() & 0x01) == 0) return;
  // A breath the avatar memorised is offered as that spell already.
  const CGUIActionCnFCastSpell memorised(m_owner, caster.figure, caster.own, target, kFireBreathSlot,
                                         kFireBreathSpell);
  if (keep && Lists(memorised)) return;
  Add(keep, 0, 0, std::move(breath));
}

// Index 0 is the avatar, 1 to 7 are hero positions 0 to 6, and 8 to 17 are the selection groups.
// The single selected entity is the target, and its kind decides which spells or orders are
// offered.
void CGUIActionCnFActionList::Update(int keep) {
  if (!keep) Clear();
  const CGdPlayerBase* player = GetPlayer();
  const CGUISelectionManager* selection = m_owner->GetSelectionManager();
  if (!player || !selection) return;
  CRPGData* rpg = RPGDataOf(*player);
  SGUICnFCaster caster;
  caster.figure = m_index < 8 ? PartyFigure(rpg, m_index) : nullptr;
  caster.quickSlots = QuickSlots(caster.figure);
  SGdEntityRef& own = caster.own;
  GUIEntityRefSet members;
  if (m_index < 8) {
    const uint32_t figureId =
        m_index == 0 ? player->GetAvatarFigure() : player->GetHeroFigure(static_cast<uint16_t>(m_index - 1));
    const CGdEntity* figure = Entity(figureId);
    // Clears even with keep 1: without its figure the list has nobody to act for, so the old
    // actions must not stay.
    if (!figure) {
      Clear();
      return;
    }
    own = figure->GetRef();
  } else {
    // Groups sit in selection slots 3 to 12: index 8 reads slot 3 and index 17 reads slot 12. An
    // empty group returns here, so from now on a non-empty members set means a group list and an
    // empty one a single figure.
    members = selection->GetEntities(static_cast<int32_t>(m_index - 5));
    if (members.empty()) {
      Clear();
      return;
    }
  }

  // A group gets one attack action carrying all its members, not one action per member.
  const auto attack = [&](const SGdEntityRef& target) {
    if (members.empty()) {
      Add(keep, 0, 0, std::make_unique<CGUIActionCnFAttack>(m_owner, own, target));
    } else {
      Add(keep, 0, 0,
          std::make_unique<CGUIActionCnFAttack>(m_owner, std::vector<SGdEntityRef>(members.begin(), members.end()),
                                                target));
    }
  };
  // Bit 0x80 marks the spells offered without a separate target; kind is ignored.
  const auto untargeted = [](uint32_t, uint8_t flags) { return (flags & 0x80) != 0; };
  const GUIEntityRefSet selected = selection->GetEntities(kGUISlotActive);
  if (selected.size() == 1) {
    const SGdEntityRef target = *selected.begin();
    switch (selection->GetKind(kGUISlotActive)) {
      case kGUIKindHostileFigure:
      case kGUIKindHostileBuilding: {
        // Bit 0x01 is asked for a figure and 0x02 for a building. A kind 1 spell with flags 0x03
        // is offered against both, one with 0x02 against buildings only.
        const uint8_t bit = selection->GetKind(kGUISlotActive) == kGUIKindHostileFigure ? 0x01 : 0x02;
        if (members.empty()) {
          AddFireBreathIfMounted(keep, rpg, caster, target);
          AddSpells(keep, caster, target,
                    [bit](uint32_t kind, uint8_t flags) { return kind == 1 && (flags & bit) != 0; });
        }
        attack(target);
        break;
      }
      case kGUIKindOwnFigure:
      case kGUIKindFriendlyFigure:
      case kGUIKindOwnPet:
        if (!members.empty()) break;
        // A figure that is itself the target also gets its 0x80 spells, whatever their kind.
        // Against another friendly figure only kind 2 with bit 0x01 passes, so a kind 1 spell with
        // flags 0x80 appears in the first case and not in the second.
        if (target == own) {
          AddSpells(keep, caster, own, [](uint32_t kind, uint8_t flags) {
            return (flags & 0x80) != 0 || (kind == 2 && (flags & 0x01) != 0);
          });
        } else {
          AddSpells(keep, caster, target,
                    [](uint32_t kind, uint8_t flags) { return kind == 2 && (flags & 0x01) != 0; });
          const auto* hero = dynamic_cast<const CGdFigure*>(Entity(target.id));
          // Only the avatar's list can summon, and only a player's own figure whose task is that
          // of a hero; friendly figures and pets are left out.
          if (m_index == 0 && selection->GetKind(kGUISlotActive) == kGUIKindOwnFigure && hero &&
              hero->GetTask() == CGdFigure::kTaskHero) {
            Add(keep, 0, 0,
                std::make_unique<CGUIActionCnFSummonHeroes>(m_owner, own, std::vector<SGdEntityRef>{target}));
          }
        }
        break;
      case kGUIKindOwnDeadHero:
      case kGUIKindFriendlyDeadHero:
        if (m_index < 8) {
          Add(keep, 0, 0, std::make_unique<CGUIActionCnFAvatarHeroResurrect>(m_owner, own, target));
        }
        break;
      default:
        break;
    }
  } else if (m_index < 8 && selected.count(own) != 0) {
    AddSpells(keep, caster, own, untargeted);
  } else {
    Clear();
  }
  // An empty selection has just gone through the Clear above, so the list is refilled from nothing
  // even with keep 1. Action pointers from before the call are then gone.
  if (selected.empty() && m_index < 8) AddSpells(keep, caster, own, untargeted);
  // Needed with keep 1 as well, since Add appends new actions behind the ones already sorted.
  SortEntries();
}

// ---- Main ----------------------------------------------------------------------------

CGUIActionMain::CGUIActionMain(CGUIGameWidget* gameWidget, CLogTypeBase* session, CGUISelectionManager* selection)
    : CGUIActionMain(session ? session->GetCmdSender() : nullptr, selection) {
  m_gameWidget = gameWidget;
  m_session = session;
}

// The lists are created empty; the first rebuild or refresh fills them. The data registered with
// is remembered, because the destructor must compare it with the current one before unregistering.
CGUIActionMain::CGUIActionMain(CLogCmdSender* sender, CGUISelectionManager* selection)
    : m_sender(sender),
      m_selection(selection),
      m_gdChecks(std::make_unique<CGUIGdOrderChecks>()),
      m_extendedTooltips(IsExtendedTooltipsEnabled() != 0) {
  m_listenedData = GetLocalRPGData();
  if (m_listenedData) m_listenedData->AddListener(this, "CGUIActionMain::CGUIActionMain");
  m_active = std::make_unique<CGUIActionActiveSelection>(this);
  for (uint32_t i = 0; i < kCnFListCount; ++i) m_cnf.push_back(std::make_unique<CGUIActionCnFActionList>(this, i));
}

CGUIActionMain::~CGUIActionMain() {
  // A local player that left the game took its data (and our registration) with it.
  if (m_listenedData && GetLocalRPGData() == m_listenedData) m_listenedData->RemoveListener(this);
}

CGUIGameControls* CGUIActionMain::GetControls() const {
  return m_gameWidget && m_gameWidget->GetControls() ? m_gameWidget->GetControls() : m_controls;
}

float CGUIActionMain::GetVisualStepTime() const {
  const CGUIGameControls* controls = GetControls();
  return controls ? controls->GetVisualWorld().GetStepTime() : 0.0f;
}

// The controls' checks win, so SetOrderChecks has no effect while there are controls. The last
// fallback is created in the constructor, which keeps the returned reference valid in every case.
const IGUIOrderChecks& CGUIActionMain::GetOrderChecks() const {
  if (const CGUIGameControls* controls = GetControls()) return controls->GetOrderChecks();
  return m_checks ? *m_checks : *m_gdChecks;
}

CRPGData* CGUIActionMain::GetLocalRPGData() const {
  const CGdEntity* local = m_sender ? m_sender->GetLocalPlayer() : nullptr;
  const CGdPlayerBase* player = local ? GdGetPlayerById(local->GetId()) : nullptr;
  return player ? RPGDataOf(*player) : nullptr;
}

// The tag is copied, and null becomes an empty string because std::string may not be built from
// null. Nothing stops a listener from being added twice; RemoveListener erases all its entries.
void CGUIActionMain::AddListener(CGUIActionMainListener* listener, const char* tag) {
  m_listeners.emplace_back(listener, tag ? tag : "");
}

void CGUIActionMain::RemoveListener(CGUIActionMainListener* listener) {
  std::erase_if(m_listeners, [listener](const auto& entry) { return entry.first == listener; });
}

void CGUIActionMain::NotifyListeners() {
  // Walks a copy, so a callback may add or remove listeners without upsetting the loop. One
  // removed during the round is still called from the copy and has to stay alive until the round
  // ends.
  const auto copy = m_listeners;
  for (const auto& [listener, tag] : copy) listener->OnActionsChanged();
}

// The setting is read first, as action tooltips ask for it. Invalid actions go before Update(1),
// because Add would otherwise find them listed and skip their replacements.
void CGUIActionMain::RefreshLists() {
  m_extendedTooltips = IsExtendedTooltipsEnabled() != 0;
  m_active->RemoveInvalidActions();
  m_active->Update(1);
  for (auto& list : m_cnf) {
    list->RemoveInvalidActions();
    list->Update(1);
  }
}

void CGUIActionMain::RebuildAll(bool active) {
  m_extendedTooltips = IsExtendedTooltipsEnabled() != 0;
  if (active) m_active->Update(0);
  for (auto& list : m_cnf) list->Update(0);
  NotifyListeners();
}

// The active list depends on the active slot alone, so a change in group slot 3 rebuilds just the
// command-and-fight lists. Hovering changes neither kind.
void CGUIActionMain::OnSelectionChanged(int32_t slot) {
  if (slot == kGUISlotHover) return;
  RebuildAll(slot == kGUISlotActive);
}

// Spell actions are created with a pointer to the hero's record, so all lists are built anew
// instead of being searched for the removed hero.
void CGUIActionMain::OnHeroRemoved(CRPGData& /*data*/, uint16_t /*position*/) { RebuildAll(true); }

void CGUIActionMain::OnSlotChanged(uint32_t container, uint16_t /*slot*/) {
  if (container < kFirstSpellMemoryContainer || container > kLastSpellMemoryContainer) return;
  RebuildAll(true);
}
