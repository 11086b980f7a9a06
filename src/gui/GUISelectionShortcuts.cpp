// The selection controller's shortcuts: hot keys, control groups, the next
// enemy, the army and idle-worker buttons, the building shortcuts and the
// selections the HUD sends. Like the rest of the controller they only move
// entities between the selection manager's slots; no command is sent.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIGameControls.h"
#include "gui/GUISelectionController.h"
#include "gui/GUISelectionManager.h"
#include "log/LogTypeBase.h"
#include "res/GtAttack.h"
#include "res/ResFactionTables.h"
#include "ui/UIEvent.h"

namespace {

constexpr uint32_t kCtrlBits = kUIModLeftCtrl | kUIModRightCtrl;
constexpr uint32_t kShiftBits = kUIModLeftShift | kUIModRightShift;
// The range covers eight keys: 36 stands for the avatar and 37 to 43 for hero positions 0 to 6,
// which matches kHeroPositions.
constexpr int32_t kKeyF1 = 36;
constexpr int32_t kKeyF8 = 43;
constexpr int32_t kKeyTab = 49;
constexpr int32_t kKeySpace = 50;
constexpr int32_t kKeyArmyOnScreen = 64;
constexpr int32_t kKeyArmy = 66;
constexpr int32_t kKeyGroupMembers = 69;
constexpr uint32_t kSpellInvisible = 449;
constexpr float kEnemySearchRadius = 160.0f;
constexpr uint32_t kHeroPositions = 7;

constexpr int32_t kEventBuildingFirst = 0x1000003;
constexpr int32_t kEventBuildingLast = 0x100000c;
constexpr int32_t kEventPartyAll = 0x100000e;
constexpr int32_t kEventPartyHeroes = 0x100000f;
constexpr int32_t kEventPartyOther = 0x1000010;
constexpr int32_t kEventGroupButton = 0x1000011;

// True for exactly one Shift key and no other modifier; both Shift keys together fail. The HUD
// handlers test kShiftBits with a mask instead, which accepts either key along with anything else.
bool IsShiftOnly(uint32_t m) { return m == kUIModLeftShift || m == kUIModRightShift; }
bool IsCtrlOnly(uint32_t m) { return m == kUIModLeftCtrl || m == kUIModRightCtrl; }

// The five building roles of the shortcuts, in the order of the remembered ids.
uint16_t RoleType(size_t role, uint32_t faction) {
  // The index is also the position in m_roleBuildings, so the order must stay. The default case
  // answers for role 4 and for anything above it; callers keep the index in range.
  switch (role) {
    case 0: return GetFactionTypeId09(faction);
    case 1: return GetFactionTypeId04(faction);
    case 2: return GetFactionTypeId13(faction);
    case 3: return GetFactionTypeId06(faction);
    default: return GetFactionTypeId08(faction);
  }
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
float Nearest(float v) { return std::floor(v + 0.5f); }

float AspectSum(const CGdEntity& e, uint16_t type) {
  const auto* aspect = dynamic_cast<const CGdAspectAttributesBase*>(e.GetAspect(type));
  // Base and equipment are rounded separately, so 10.4 and 5.4 give 15 although their sum is 15.8.
  // An entity without the aspect counts as 0.
  return aspect ? Nearest(aspect->GetBase()) + Nearest(aspect->GetEquip()) : 0.0f;
}

// Every handed type is also a melee type, while 9 is melee without counting for either hand. A
// type in neither the melee nor the ranged list, such as 8, adds nothing to a figure's score.
bool IsMeleeType(uint8_t t) { return t == 1 || t == 2 || t == 5 || t == 6 || t == 7 || t == 9; }
bool IsRangedType(uint8_t t) { return t == 3 || t == 4 || t == 10; }
bool IsHandedType(uint8_t t) { return t == 1 || t == 2 || (t >= 5 && t <= 7); }

}  // namespace

// Null without a local player or when that entity is no CGdPlayerBase, so callers test the result
// before use.
CGdPlayerBase* CGUISelectionControllerDefault::GetLocalPlayerData() const {
  return dynamic_cast<CGdPlayerBase*>(m_controls->GetLocalPlayer());
}

GUIEntityRefList CGUISelectionControllerDefault::Alive(const GUIEntityRefList& refs) const {
  GUIEntityRefList out;
  for (const SGdEntityRef& r : refs) {
    // Keeps the refs that Lookup still resolves, in their order. IsAlive is not asked, so this
    // test alone does not weed out corpses.
    if (Lookup(r) != nullptr) out.push_back(r);
  }
  return out;
}

// ---- groups and single figures --------------------------------------------------------

void CGUISelectionControllerDefault::StoreGroup(int32_t group) {
  // The group's remembered dead belong to its former members and go with them. Clearing must come
  // before the copy, which only adds, and listeners hear of the finished group once.
  m_manager->ForgetDeadFigures(group);
  m_manager->ClearSelection(group);
  m_manager->CopySelection(kGUISlotActive, group, 1, 1);
  m_manager->NotifySelectionChanged(group);
}

void CGUISelectionControllerDefault::ClearGroup(int32_t group) {
  m_manager->ForgetDeadFigures(group);
  m_manager->ClearSelection(group);
  m_manager->NotifySelectionChanged(group);
}

// Makes either the given refs or, with copyGroup, the content of a group the active selection, and
// empties the inactive and hover slots. With copyGroup the refs are not read; ping names what
// flashes on the minimap in both cases.
void CGUISelectionControllerDefault::Recall(const GUIEntityRefList& refs, const GUIEntityRefList& ping, bool copyGroup,
                                            int32_t group) {
  // Taken before the slot is cleared, because afterwards nothing would tell which entities still
  // carry marks, bars, labels and rally markers.
  const GUIEntityRefSet former = m_manager->GetEntities(kGUISlotActive);
  SetMarks(former, 0);
  SetHealthBars(former, 0, 1);
  SetNameLabels(former, 0, 1);
  SetRallyPointMarkers(former, 0);
  m_manager->ClearSelection(kGUISlotActive);
  if (copyGroup) {
    m_manager->CopySelection(group, kGUISlotActive, 1, 1);
  } else {
    for (const SGdEntityRef& r : refs) {
      if (CGdEntity* e = Lookup(r)) m_manager->AddEntity(e, kGUISlotActive, 1, 1);
    }
  }
  m_controls->PingEntitiesOnMiniMap(ping);
  for (int32_t slot : {kGUISlotInactive, kGUISlotHover}) {
    const GUIEntityRefSet refsOfSlot = m_manager->GetEntities(slot);
    SetMarks(refsOfSlot, 0);
    SetHealthBars(refsOfSlot, 0, 0);
    SetNameLabels(refsOfSlot, 0, 0);
    m_manager->ClearSelection(slot);
  }
  // Read back from the slot instead of using refs, since AddEntity may have refused some of them
  // and those must not be marked.
  const GUIEntityRefSet now = m_manager->GetEntities(kGUISlotActive);
  SetMarks(now, kMarkActiveOwn);
  if (m_mouseOverHealthBars != 1) SetHealthBars(now, 1, 0);
  // Comes last, so that listeners find all three slots in their final state.
  m_manager->NotifySelectionChanged(kGUISlotActive);
}

// ---- keys -----------------------------------------------------------------------------------

void CGUISelectionControllerDefault::OnKey(const CUIKeyboardEvent* e, int32_t thirdPerson) {
  if (e == nullptr || m_controls->IsPaused()) return;
  CGdPlayerBase* player = GetLocalPlayerData();
  if (player == nullptr) return;
  const int32_t key = e->GetKey();
  const uint32_t mods = e->GetModifiers();

  if (key >= 0 && key <= 9) {
    // Keys 1 to 9 lead to slots 3 to 11 and key 0 to slot 12, following the order of the keys on
    // the keyboard.
    const int32_t group = key == 0 ? kGUISlotLastGroup : kGUISlotFirstGroup + key - 1;
    if (IsCtrlOnly(mods)) {
      // Only a non-empty selection of own figures can be stored; with anything else selected the
      // group keeps its members.
      if (m_manager->GetKind(kGUISlotActive) == kGUIKindOwnFigure &&
          m_manager->GetSelection(kGUISlotActive)->GetCount() != 0) {
        StoreGroup(group);
      }
    } else if (IsShiftOnly(mods)) {
      const GUIEntityRefSet members = m_manager->GetEntities(group);
      ToggleEntities(GUIEntityRefList(members.begin(), members.end()), kGUISlotActive);
    } else if (m_manager->GetSelection(group)->GetCount() != 0) {
      // Reached with any remaining modifiers too, such as both Ctrl keys at once. An empty group
      // does not get here and leaves the current selection standing.
      const GUIEntityRefSet members = m_manager->GetEntities(group);
      const GUIEntityRefList list(members.begin(), members.end());
      // The list serves only the ping, as the members come from copying the group slot.
      Recall(list, list, true, group);
    }
    return;
  }
  if (key >= kKeyF1 && key <= kKeyF8) {
    // Key 38 gives hero position 1, because 38 - 36 - 1 = 1. An id of 0 stands for an unfilled
    // position and ends in the null return below.
    const uint32_t id = key == kKeyF1 ? player->GetAvatarFigure()
                                      : player->GetHeroFigure(static_cast<uint16_t>(key - kKeyF1 - 1));
    CGdEntity* figure = id != 0 ? m_controls->GetSession()->GetGdMain()->GetIdAdministration().GetEntity(id) : nullptr;
    if (figure == nullptr) return;
    const GUIEntityRefList one{figure->GetRef()};
    if (IsShiftOnly(mods)) {
      ToggleEntities(one, kGUISlotActive);
    } else {
      // No alive test is made here, and AddEntity's check on dead figures lets a fallen hero or
      // avatar into the active slot.
      Recall(one, one, false, 0);
    }
    return;
  }
  if (key == kKeyTab || key == kKeySpace) {
    // Space does not leave a hostile selection unless it is a single dead figure, so it cannot
    // turn away from a living enemy. Tab has no such condition, and neither key is held back when
    // the selection is of another kind.
    if (key == kKeySpace && m_manager->GetKind(kGUISlotActive) == kGUIKindHostileFigure) {
      const GUIEntityRefSet active = m_manager->GetEntities(kGUISlotActive);
      const CGdEntity* only = active.size() == 1 ? Lookup(*active.begin()) : nullptr;
      const bool oneDeadFigure = only != nullptr && only->GetCategory() == kGdCategoryFigure && !only->IsAlive();
      if (!oneDeadFigure) return;
    }
    if ((mods & kCtrlBits) != 0) {
      RestartNextEnemy(thirdPerson);
    } else {
      SelectNextEnemy(thirdPerson);
    }
    return;
  }
  if (key == kKeyArmyOnScreen || key == kKeyArmy || key == kKeyGroupMembers) {
    const GUIEntityRefList set = key == kKeyArmyOnScreen ? GetOwnMilitaryOnScreen()
                                 : key == kKeyArmy       ? GetOwnMilitary()
                                                         : GetAllGroupMembers();
    // An empty result leaves the present selection alone instead of replacing it with nothing.
    if (set.empty()) return;
    // Modifiers must be none at all or a single Shift; any other combination does nothing.
    if (mods == 0) {
      ClearSlot(kGUISlotInactive);
      ReplaceSelection(set);
    } else if (IsShiftOnly(mods)) {
      ToggleEntities(set, kGUISlotActive);
    }
  }
}

// ---- army and group members -----------------------------------------------------------------

bool CGUISelectionControllerDefault::IsOwnMilitary(const CGdEntity& e, uint32_t player) const {
  // The category is tested first, since it is what permits the cast to CGdFigure below. Heroes
  // count as military; workers, pets and the dead do not.
  if (e.GetCategory() != kGdCategoryFigure || e.GetOwner() != player || !e.IsAlive()) return false;
  const auto& figure = static_cast<const CGdFigure&>(e);
  return figure.GetTask() != CGdFigure::kTaskWorker && !e.HasAspect(kGdAspectTypePet);
}

GUIEntityRefList CGUISelectionControllerDefault::GetOwnMilitaryOnScreen() const {
  GUIEntityRefList out;
  const CGdEntity* player = m_controls->GetLocalPlayer();
  if (player == nullptr) return out;
  for (const SGUIPick& p : m_controls->PickEntitiesInView()) {
    if (p.entity != nullptr && IsOwnMilitary(*p.entity, player->GetId())) out.push_back(p.entity->GetRef());
  }
  return out;
}

GUIEntityRefList CGUISelectionControllerDefault::GetOwnMilitary() const {
  GUIEntityRefList out;
  const CGdEntity* player = m_controls->GetLocalPlayer();
  CLogTypeBase* session = m_controls->GetSession();
  if (player == nullptr || session == nullptr || session->GetGdMain() == nullptr) return out;
  // Walks all figures of the game, so unlike the on-screen variant it does not depend on the
  // camera.
  CGdEntityIterator it(session->GetGdMain()->GetIdAdministration(), kGdCategoryFigure);
  while (CGdEntity* e = it.Next()) {
    if (IsOwnMilitary(*e, player->GetId())) out.push_back(e->GetRef());
  }
  return out;
}

GUIEntityRefList CGUISelectionControllerDefault::GetAllGroupMembers() const {
  if (m_controls->GetLocalPlayer() == nullptr) return {};
  // A set, so that a figure belonging to several groups is listed once; this matters for
  // ToggleEntities, which would otherwise be handed it twice.
  GUIEntityRefSet all;
  for (int32_t slot = kGUISlotFirstGroup; slot <= kGUISlotLastGroup; ++slot) {
    const GUIEntityRefSet& members = m_manager->GetSelection(slot)->Entities();
    all.insert(members.begin(), members.end());
  }
  return GUIEntityRefList(all.begin(), all.end());
}

// ---- HUD events ---------------------------------------------------------------------------

void CGUISelectionControllerDefault::OnPartyEvent(int32_t code, const GUIEntityRefList& eventRefs, int32_t mouseKind,
                                                  uint32_t modifiers, int32_t group) {
  // The refs come with the event and may name entities that are gone by now.
  const GUIEntityRefList refs = Alive(eventRefs);
  if (code == kEventGroupButton) {
    if (mouseKind != kUIEventLeftDown || group < kGUISlotFirstGroup || group > kGUISlotLastGroup) return;
    const CGUISelection* active = m_manager->GetSelection(kGUISlotActive);
    const bool same = m_manager->SelectionsEqual(kGUISlotActive, group);
    // Stores a differing selection of own figures, and clears the group when nothing is selected
    // or both sets are equal. With A and B selected, the first click stores them and a second
    // finds the sets equal and empties the group. An enemy or a building in the active slot
    // changes nothing.
    if (active->GetCount() != 0 && active->GetKind() == kGUIKindOwnFigure && !same) {
      StoreGroup(group);
    } else if (active->GetCount() == 0 || same) {
      ClearGroup(group);
    }
    return;
  }
  if (code != kEventPartyAll && code != kEventPartyHeroes && code != kEventPartyOther) return;
  if (mouseKind == kUIEventLeftDown && modifiers == 0) {
    ClearSlot(kGUISlotInactive);
    ReplaceSelection(refs);
  } else if ((mouseKind == kUIEventLeftDown && (modifiers & kCtrlBits) != 0) || mouseKind == kUIEventDoubleLeft) {
    ClearSlot(kGUISlotInactive);
    CGdPlayerBase* player = GetLocalPlayerData();
    // The third party code has no fixed membership to collect, so such a click ends after clearing
    // the inactive slot.
    if (player == nullptr || code == kEventPartyOther) return;
    const CGdIdAdministration& ids = m_controls->GetSession()->GetGdMain()->GetIdAdministration();
    GUIEntityRefList party;
    // The avatar leads the list and joins only for the first code; the heroes follow in the order
    // of their positions, with unfilled ones left out. Their being alive is not tested.
    if (code == kEventPartyAll && player->GetAvatarFigure() != 0) {
      if (const CGdEntity* avatar = ids.GetEntity(player->GetAvatarFigure())) party.push_back(avatar->GetRef());
    }
    for (uint32_t i = 0; i < kHeroPositions; ++i) {
      const uint32_t id = player->GetHeroFigure(static_cast<uint16_t>(i));
      if (id == 0) continue;
      if (const CGdEntity* hero = ids.GetEntity(id)) party.push_back(hero->GetRef());
    }
    ReplaceSelection(party);
  } else if (mouseKind == kUIEventLeftDown && (modifiers & kShiftBits) != 0) {
    // Ctrl and Shift together have already gone to the branch above, so here Ctrl is up.
    ClearSlot(kGUISlotInactive);
    ToggleEntities(refs, kGUISlotActive);
  }
}

void CGUISelectionControllerDefault::OnSelectionEvent(const GUIEntityRefList& refs) {
  ClearSlot(kGUISlotInactive);
  ClearSlot(kGUISlotHover);
  ReplaceSelection(Alive(refs));
}

void CGUISelectionControllerDefault::SelectArmy(int32_t mouseKind, uint32_t modifiers) {
  GUIEntityRefList army;
  if (mouseKind == kUIEventLeftDown) {
    army = GetOwnMilitaryOnScreen();
  } else if (mouseKind == kUIEventRightDown) {
    army = GetOwnMilitary();
  }
  // Also the way out for mouse kinds other than the two handled, since they leave the list empty.
  if (army.empty()) return;
  if (modifiers == 0) {
    ClearSlot(kGUISlotInactive);
    // Unlike the army keys, the branch after this one accepts Shift in any combination; Ctrl alone
    // does nothing.
    ReplaceSelection(army);
  } else if ((modifiers & kShiftBits) != 0) {
    ToggleEntities(army, kGUISlotActive);
  }
}

void CGUISelectionControllerDefault::SelectIdleWorker(float x, float z) {
  const CGdEntity* player = m_controls->GetLocalPlayer();
  if (player == nullptr) return;
  GUIEntityRefList list;
  std::vector<uint32_t> excluded;
  const CGUISelection* active = m_manager->GetSelection(kGUISlotActive);
  // Repeated use gathers workers: a selection made up only of own workers is kept and excluded
  // from the search, so the next nearest one joins it. After W1 the second press selects W1 and
  // W2. Any other selection is replaced by a single worker.
  if (active->GetCount() != 0 && active->IsAllOwnWorkers()) {
    for (const SGdEntityRef& r : active->Entities()) {
      list.push_back(r);
      excluded.push_back(r.id);
    }
  }
  const CGdFigure* worker =
      CGdFigureToolBox::FindNearestWorker(SGdPoint2{x, z}, player->GetId(), excluded, true, 9999.0f);
  // With no further worker found, the selection stays as it was.
  if (worker == nullptr) return;
  list.push_back(worker->GetRef());
  ReplaceSelection(list);
}

// ---- building shortcuts -------------------------------------------------------------------

void CGUISelectionControllerDefault::OnBuildingRoleEvent(int32_t code) {
  CGdPlayerBase* player = GetLocalPlayerData();
  if (player == nullptr || code < kEventBuildingFirst || code > kEventBuildingLast) return;
  // The ten codes form five pairs, the even offset selecting and the odd one moving the camera.
  // Code 0x1000007 has offset 4, so role 2 is selected; 0x1000008 has offset 5 and moves the
  // camera for the same role.
  const auto role = static_cast<size_t>((code - kEventBuildingFirst) / 2);
  const bool select = (code - kEventBuildingFirst) % 2 == 0;
  SelectBuildingOfRole(RoleType(role, player->GetFraction()), select, !select, *player);
}

void CGUISelectionControllerDefault::SelectBuildingOfRole(uint16_t type, bool select, bool camera,
                                                           const CGdPlayerBase& player) {
  if (type == 0 || (!select && !camera)) return;
  // The size serves as "not found". The role is looked up again from the type because it indexes
  // the remembered ids; if two roles shared a type, the first would be used.
  size_t role = m_roleBuildings.size();
  for (size_t i = 0; i < m_roleBuildings.size(); ++i) {
    if (RoleType(i, player.GetFraction()) == type) {
      role = i;
      break;
    }
  }
  if (role == m_roleBuildings.size()) return;
  CGdIdAdministration& ids = m_controls->GetSession()->GetGdMain()->GetIdAdministration();
  auto matches = [&](const CGdEntity* e) {
    if (e == nullptr || e->GetCategory() != kGdCategoryBuilding || e->GetOwner() != player.GetId()) return false;
    const auto* b = static_cast<const CGdBuilding*>(e);
    return b->GetTypeId() == type && (b->GetBuildingFlags() & 1) != 0;
  };
  CGdEntity* remembered = m_roleBuildings[role] != 0 ? ids.GetEntity(m_roleBuildings[role]) : nullptr;
  if (remembered != nullptr && remembered->GetCategory() != kGdCategoryBuilding) remembered = nullptr;
  std::vector<CGdEntity*> buildings;  // ascending ids: the iterator's order
  CGdEntityIterator it(ids, kGdCategoryBuilding);
  while (CGdEntity* e = it.Next()) {
    if (matches(e)) buildings.push_back(e);
  }
  // Ends here without a match, even if a building is remembered; the front() calls below rely on
  // at least one entry.
  if (buildings.empty()) return;
  if (select) {
    const CGUISelection* active = m_manager->GetSelection(kGUISlotActive);
    CGdEntity* chosen = nullptr;
    // With one own building selected, each use steps to the next matching one and wraps at the
    // end: for ids 4, 9 and 12, 9 leads to 12 and 12 back to 4.
    if (active->GetKind() == kGUIKindOwnBuilding && active->GetCount() == 1) {
      CGdEntity* current = Lookup(*active->Entities().begin());
      if (!matches(current)) current = buildings.front();
      const auto at = std::find(buildings.begin(), buildings.end(), current);
      chosen = (at == buildings.end() || at + 1 == buildings.end()) ? buildings.front() : *(at + 1);
    } else {
      // Coming from any other selection, it returns to the building last selected for this role,
      // or takes the lowest id if none is remembered.
      chosen = remembered != nullptr ? remembered : buildings.front();
    }
    ReplaceSelection({chosen->GetRef()});
    m_controls->PingEntitiesOnMiniMap({chosen->GetRef()});
  } else {
    // Neither the selection nor the remembered id changes on this path.
    m_controls->JumpCameraToEntity((remembered != nullptr ? remembered : buildings.front())->GetRef(), 0);
  }
}

// Remembers an own building as its role's latest whenever it enters the active slot, whether by a
// shortcut or a click. The id is stored instead of a pointer, so a building that has since gone is
// looked up afresh when needed.
void CGUISelectionControllerDefault::OnEntityAdded(CGdEntity* entity, int32_t slot) {
  if (slot != kGUISlotActive || entity == nullptr || entity->GetCategory() != kGdCategoryBuilding) return;
  const CGdPlayerBase* player = GetLocalPlayerData();
  if (player == nullptr || entity->GetOwner() != player->GetId()) return;
  const uint16_t type = static_cast<const CGdBuilding*>(entity)->GetTypeId();
  for (size_t i = 0; i < m_roleBuildings.size(); ++i) {
    if (RoleType(i, player->GetFraction()) == type) {
      m_roleBuildings[i] = entity->GetId();
      return;
    }
  }
}

// ---- next enemy -------------------------------------------------------------------------

float CGUISelectionControllerDefault::GetFigureScore(CGdFigure& figure) {
  const std::vector<CGtAttack>& attacks = figure.GetAttackManager().GetAttacks();
  bool right = false;
  bool left = false;
  for (const CGtAttack& a : attacks) {
    // The conditional picks which variable is set. A figure counts as dual only with at least one
    // handed attack on each side.
    if (IsHandedType(a.WeaponType)) (a.RightHanded ? right : left) = true;
  }
  const bool dual = right && left;
  // Damage is added up over the attacks while time is averaged. Two attacks of 2 to 4 and 6 to 8
  // damage with durations of 1500 and 500 give 3 + 7 = 10 damage and a time of 1.0. Without a
  // matching attack both are 0.
  auto sums = [&attacks](bool (*kind)(uint8_t), float& damage, float& time) {
    float total = 0.0f;
    float duration = 0.0f;
    uint32_t count = 0;
    for (const CGtAttack& a : attacks) {
      if (!kind(a.WeaponType)) continue;
      // A damage entry's value: the middle of its range.
      for (const SGtAttackDamage& d : a.Damage) total += (d.MinDamage + d.MaxDamage) * 0.5f;
      duration += static_cast<float>(a.FightDuration) * 0.001f;
      ++count;
    }
    damage = Nearest(total);
    time = count != 0 ? duration / static_cast<float>(count) : 0.0f;
  };
  float meleeDamage = 0, meleeTime = 0, rangedDamage = 0, rangedTime = 0;
  sums(&IsMeleeType, meleeDamage, meleeTime);
  sums(&IsRangedType, rangedDamage, rangedTime);
  // Two weapons share the summed damage: 10 damage at time 1.0 becomes 5 at 0.8.
  if (dual) {
    meleeDamage *= 0.5f;
    meleeTime *= 0.8f;
  }
  // A level-0 figure is rated as level 1 rather than dividing by zero.
  const float level = static_cast<float>(std::max<uint16_t>(figure.GetLevel(), 1));
  const float armour = AspectSum(figure, kGdAspectTypeArmorClass);
  const float health = AspectSum(figure, kGdAspectTypeHealth);
  // Armour and health scale only the ranged part. At level 2, melee 1.0 x 30 gives 30 / 60 = 0.5;
  // armour 20 and health 100 give 1 x 0.5, which halves a ranged 1.0 x 60 / 60, so the score is
  // 1.0.
  return meleeTime * meleeDamage / (30.0f * level) +
         (armour / (10.0f * level)) * (health / (100.0f * level)) * (rangedTime * rangedDamage / (30.0f * level));
}

float CGUISelectionControllerDefault::GetDirectionalDistance(const CGdEntity& figure, const CGdEntity* avatar,
                                                              float lookX, float lookZ) const {
  // Without an avatar every figure gets the same distance, and the sort then keeps the order of
  // the picks.
  if (avatar == nullptr) return 0.0f;
  const CGeoVector3& f = static_cast<const CGdEntityPositioned&>(figure).GetPosition();
  const CGeoVector3& a = static_cast<const CGdEntityPositioned*>(avatar)->GetPosition();
  const float dx = f.x - a.x;
  const float dz = f.z - a.z;
  // Splits the offset on the ground into d along the look vector and p across it, which needs that
  // vector to have length 1 or 0. With look (1, 0), an offset of (3, 4) gives 4 x side + 3 x front
  // and (-3, 4) gives 4 x side + 3 x back. A zero vector leaves the plain distance times the side
  // factor.
  const float d = dx * lookX + dz * lookZ;
  const float px = dx - d * lookX;
  const float pz = dz - d * lookZ;
  const float p = std::sqrt(px * px + pz * pz);
  return d >= 0.0f ? p * m_sideFactor + d * m_frontFactor : p * m_sideFactor - d * m_backFactor;
}

// Mode 0 ranks enemies by level and score, any other mode by weighted distance from the avatar.
// Both orders put the preferred enemy last, because SelectNextEnemy reads from the back.
void CGUISelectionControllerDefault::BuildEnemyCandidates(int32_t mode) {
  m_enemyCandidates.clear();
  m_lastEnemy = 0;
  CGdPlayerBase* player = GetLocalPlayerData();
  if (player == nullptr) return;
  const CGdIdAdministration& ids = m_controls->GetSession()->GetGdMain()->GetIdAdministration();
  const CGdEntity* avatar = player->GetAvatarFigure() != 0 ? ids.GetEntity(player->GetAvatarFigure()) : nullptr;
  // The distance code casts the avatar to a positioned entity, so anything but a figure is treated
  // as no avatar.
  if (avatar != nullptr && avatar->GetCategory() != kGdCategoryFigure) avatar = nullptr;
  float lookX = 0.0f;
  float lookZ = 0.0f;
  if (IGUICamera* camera = m_controls->GetCurrentCamera()) {
    const CGeoVector3 position = camera->GetPosition();
    const CGeoVector3 target = camera->GetLookAtPoint();
    lookX = position.x - target.x;
    lookZ = position.z - target.z;
    const float length = std::sqrt(lookX * lookX + lookZ * lookZ);
    // A camera exactly above its look-at point has no direction on the ground; the vector then
    // stays zero instead of being divided by zero.
    if (length > 0.0f) {
      lookX /= length;
      lookZ /= length;
    }
  }
  const IGUIVisualWorld& world = m_controls->GetVisualWorld();
  for (const SGUIPick& pick : m_controls->PickEntitiesAroundCamera(kEnemySearchRadius)) {
    CGdEntity* e = pick.entity;
    if (e == nullptr || e->GetCategory() != kGdCategoryFigure || !e->IsAlive()) continue;
    const CGeoVector3& at = static_cast<const CGdEntityPositioned*>(e)->GetPosition();
    if (world.GetFogOfWarFlagsAt(at.x, at.z) == 0) continue;
    if (!IsHostileTo(*player, *e) || e->HasSpell(kSpellInvisible)) continue;
    auto& figure = static_cast<CGdFigure&>(*e);
    const float score = mode == 0 ? GetFigureScore(figure) : GetDirectionalDistance(*e, avatar, lookX, lookZ);
    m_enemyCandidates.push_back({e->GetRef(), figure.GetLevel(), score});
  }
  if (mode != 0) {
    std::erase_if(m_enemyCandidates, [this](const SEnemyCandidate& c) { return c.score >= m_rankCap; });
    float best = FLT_MAX;
    for (const SEnemyCandidate& c : m_enemyCandidates) best = std::min(best, c.score);
    // Keeps only enemies not much farther than the nearest. With a tolerance of 1.5, an offset of
    // 10 and a best score of 20, those above 40 are dropped. An empty list leaves best at FLT_MAX,
    // which then has nothing to act on.
    const float limit = m_tolerance * best + m_offset;
    std::erase_if(m_enemyCandidates, [limit](const SEnemyCandidate& c) { return c.score > limit; });
    std::stable_sort(m_enemyCandidates.begin(), m_enemyCandidates.end(),
                     [](const SEnemyCandidate& a, const SEnemyCandidate& b) { return a.score > b.score; });
  } else {
    std::stable_sort(m_enemyCandidates.begin(), m_enemyCandidates.end(),
                     [](const SEnemyCandidate& a, const SEnemyCandidate& b) {
                       // Ends on the id, so equal level and score still give the same order
                       // whatever order the picks arrive in.
                       if (a.level != b.level) return a.level < b.level;
                       if (a.score != b.score) return a.score < b.score;
                       return a.ref.id < b.ref.id;
                     });
  }
  const bool anyUnvisited = std::any_of(m_enemyCandidates.begin(), m_enemyCandidates.end(),
                                        [this](const SEnemyCandidate& c) { return !m_visitedEnemies.count(c.ref.id); });
  // Once every candidate has had its turn, the round starts over; an empty list clears the record
  // too.
  if (!anyUnvisited) m_visitedEnemies.clear();
}

void CGUISelectionControllerDefault::SelectNextEnemy(int32_t mode) {
  BuildEnemyCandidates(mode);
  const SEnemyCandidate* next = nullptr;
  // Candidates A, B, C are chosen as C, B, A and then C again. Since a fully visited list has just
  // been reset, next stays null only when there are no candidates.
  for (auto it = m_enemyCandidates.rbegin(); it != m_enemyCandidates.rend(); ++it) {
    if (m_visitedEnemies.count(it->ref.id) == 0) {
      next = &*it;
      break;
    }
  }
  if (next == nullptr) return;
  const SGdEntityRef ref = next->ref;
  // RemoveEntity expects the slot to hold the ref, hence the test before it.
  if (m_manager->Contains(ref, kGUISlotHover)) m_manager->RemoveEntity(ref, kGUISlotHover);
  // Must be set before the selection changes, because OnSelectionChanged compares against it.
  // Otherwise the record would be cleared at each step and the choice would swing between the two
  // best enemies.
  m_lastEnemy = ref.id;
  ReplaceSelection({ref});
  // Inserted after the replacement, so that a clearing triggered by the change cannot take this
  // entry with it.
  m_visitedEnemies.insert(ref.id);
}

void CGUISelectionControllerDefault::RestartNextEnemy(int32_t mode) {
  m_visitedEnemies.clear();
  SelectNextEnemy(mode);
}

void CGUISelectionControllerDefault::OnNextEnemyButton(int32_t mouseKind, uint32_t modifiers, int32_t thirdPerson) {
  if (mouseKind == kUIEventLeftDown) {
    // Emptying the record makes the search begin again with the preferred enemy.
    if ((modifiers & kCtrlBits) != 0) m_visitedEnemies.clear();
    SelectNextEnemy(thirdPerson);
  } else if (mouseKind == kUIEventRightDown) {
    if (m_manager->GetKind(kGUISlotActive) == kGUIKindHostileFigure) {
      const GUIEntityRefSet active = m_manager->GetEntities(kGUISlotActive);
      // The right button leaves a hostile selection only if its first entity is a dead figure;
      // unlike the Space key it does not ask for that entity to be the only one.
      const CGdEntity* first = active.empty() ? nullptr : Lookup(*active.begin());
      if (first == nullptr || first->GetCategory() != kGdCategoryFigure || first->IsAlive()) return;
    }
    SelectNextEnemy(thirdPerson);
  }
}

void CGUISelectionControllerDefault::OnSelectionChanged(int32_t slot) {
  if (slot != kGUISlotActive) return;
  const CGUISelection* active = m_manager->GetSelection(kGUISlotActive);
  // The round lasts as long as the active slot holds just the enemy chosen last; any other
  // selection ends it, and the next search starts from the top. The count is tested before begin()
  // is dereferenced.
  const bool lastEnemyAlone = active->GetKind() == kGUIKindHostileFigure && active->GetCount() == 1 &&
                              active->Entities().begin()->id == m_lastEnemy;
  if (!lastEnemyAlone) m_visitedEnemies.clear();
}
