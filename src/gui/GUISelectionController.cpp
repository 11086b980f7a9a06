/*
 * Turns clicks, hovers, rectangle drags and detail view clicks into the contents of the manager's
 * slots, and keeps rings, health bars, labels and rally flags in the visual world in step. Mouse
 * handlers read picks and modifiers and pass refs to methods such as SetSelection, ToggleEntities
 * or AddOwnFigures, which change slots through m_manager, notify its listeners and mark what came
 * and went. Removal generally precedes unmarking, because the bar and label of a sole active
 * entity resist being switched off while it is in its slot. The default controller supplies the
 * ring table and reacts to the manager's events.
 */
#include "gui/GUISelectionController.h"

#include <algorithm>
#include <deque>
#include <set>

#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/world/GdSpatialQuery.h"
#include "gui/GUIEntityTexts.h"
#include "base/BaseFormat.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionManager.h"
#include "log/LogTypeBase.h"
#include "ui/UIEvent.h"

namespace {
// Each mask joins the left and right key, so a test against 0 accepts either one.
constexpr uint32_t kCtrl = kUIModLeftCtrl | kUIModRightCtrl;
constexpr uint32_t kShift = kUIModLeftShift | kUIModRightShift;
constexpr float kClickSize = 10.0f;

bool IsLootContainer(const CGdEntity& e) {
  if (!e.HasAspect(kGdAspectTypeLoot)) return false;
  const uint32_t c = e.GetCategory();
  // A living figure with the loot aspect is no container and stays selectable; a dead one is.
  return c == kGdCategoryObject || (c == kGdCategoryFigure && !e.IsAlive());
}
// Deposits, loot containers and portals are acted on, never selected.
bool IsActedOnOnly(const CGdEntity& e) {
  return e.GetCategory() == kGdCategoryObjectResource || IsLootContainer(e) || e.HasAspect(kGdAspectTypePortal);
}
bool Contains(const GUIEntityRefList& list, const SGdEntityRef& ref) {
  return std::find(list.begin(), list.end(), ref) != list.end();
}
GUIEntityRefSet SetOf(const GUIEntityRefList& list) { return GUIEntityRefSet(list.begin(), list.end()); }
}  // namespace

CGUISelectionControllerBase::CGUISelectionControllerBase(CGUIGameControls* controls, CGUISelectionManager* manager)
    : m_controls(controls), m_manager(manager) {
  // With 1, bars of selected entities follow the mouse; with 0, they are switched on when an
  // entity enters the active slot. Without a config the member keeps its initial value.
  if (CConfig* config = CConfig::Instance()) {
    m_mouseOverHealthBars = static_cast<int32_t>(config->GetInt("gui", "mouseover_healthbars", 1));
  }
}

// Null for a ref whose id now belongs to another category. The casts to CGdFigure in this class
// rely on that together with a test of ref.category.
CGdEntity* CGUISelectionControllerBase::Lookup(const SGdEntityRef& ref) const {
  CLogTypeBase* s = m_controls->GetSession();
  if (s == nullptr || s->GetGdMain() == nullptr) return nullptr;
  CGdEntity* e = s->GetGdMain()->GetIdAdministration().GetEntityByRef(ref);
  return e != nullptr && e->GetCategory() == ref.category ? e : nullptr;
}

GUIEntityRefList CGUISelectionControllerBase::RefsOf(const GUIPickList& picks) const {
  GUIEntityRefList refs;
  for (const SGUIPick& p : picks) {
    if (p.entity != nullptr) refs.push_back(p.entity->GetRef());
  }
  return refs;
}

// Returns a copy, so callers can move refs between the two slots while walking it.
GUIEntityRefSet CGUISelectionControllerBase::Union01() const {
  GUIEntityRefSet u = m_manager->GetSelection(kGUISlotActive)->Entities();
  const GUIEntityRefSet& inactive = m_manager->GetSelection(kGUISlotInactive)->Entities();
  u.insert(inactive.begin(), inactive.end());
  return u;
}

// ---- priority and slots ---------------------------------------------------------

void CGUISelectionControllerBase::FilterByPriority(GUIEntityRefList& candidates) const {
  // Dead refs go first; otherwise they would rank as kind 1 and could be kept.
  std::erase_if(candidates, [this](const SGdEntityRef& r) { return Lookup(r) == nullptr; });
  const CGUISelection* probe = m_manager->GetSelection(kGUISlotActive);
  std::vector<int32_t> kinds;
  int32_t best = kGUIKindOther;
  for (const SGdEntityRef& r : candidates) {
    kinds.push_back(probe->GetEntityKind(r));
    best = std::max(best, kinds.back());
  }
  GUIEntityRefList kept;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (kinds[i] != best) continue;
    kept.push_back(candidates[i]);
    // Only own figures may come as a group. Kinds 13, 16, 16 keep both figures; kinds 7, 13, 13
    // keep just the first 13, so the order of the candidates decides between equals.
    if (best != kGUIKindOwnFigure) break;
  }
  candidates = std::move(kept);
}

void CGUISelectionControllerBase::SetSelection(GUIEntityRefList candidates, size_t limit, int32_t slot, int32_t flag,
                                               int32_t flag2) {
  // Filtering before trimming matters: with a limit of 1 the survivor is one of the best kind, not
  // simply the first candidate.
  FilterByPriority(candidates);
  if (candidates.size() > limit) candidates.resize(limit);
  // Deposits, loot and portals are acted on, never selected: a click on one
  // leaves the selection as it is instead of emptying it.
  if (slot != kGUISlotHover && !candidates.empty() &&
      std::all_of(candidates.begin(), candidates.end(), [this](const SGdEntityRef& r) {
        const CGdEntity* e = Lookup(r);
        return e != nullptr && IsActedOnOnly(*e);
      })) {
    // all_of is true for an empty list, hence the emptiness test before it: a list with no
    // candidates must go on and empty the slot.
    return;
  }
  if (slot == kGUISlotHover) {
    // Hovering over selected entities adds nothing to the hover slot for them; they are tracked in
    // m_healthBarSet instead. With A and B active and A under the mouse, A enters the set and
    // shows its label, while B leaves it and is asked to hide its own.
    GUIEntityRefSet others;
    for (const SGdEntityRef& r : Union01()) {
      if (Contains(candidates, r)) {
        m_healthBarSet.insert(r);
      } else {
        m_healthBarSet.erase(r);
        others.insert(r);
      }
    }
    if (m_mouseOverHealthBars == 1) {
      SetHealthBars(m_healthBarSet, 1, 0);
      SetHealthBars(others, 0, 0);
    }
    SetNameLabels(m_healthBarSet, 1, 0);
    SetNameLabels(others, 0, 0);
  } else {
    // The refs are copied first because Unmark needs them after the slots are cleared. A real
    // selection also ends any split into active and inactive parts.
    const GUIEntityRefSet hover = m_manager->GetEntities(kGUISlotHover);
    const GUIEntityRefSet inactive = m_manager->GetEntities(kGUISlotInactive);
    m_manager->ClearSelection(kGUISlotHover);
    m_manager->ClearSelection(kGUISlotInactive);
    Unmark(hover, true);
    Unmark(inactive, false);
  }
  CGUISelection* target = m_manager->GetSelection(slot);
  // GetEntities returns a copy, so RemoveEntity inside the loop does not disturb the iteration.
  for (const SGdEntityRef& r : target->GetEntities()) {
    if (Contains(candidates, r)) {
      const CGdEntity* e = Lookup(r);
      if (slot == kGUISlotHover && e != nullptr && e->HasAspect(kGdAspectTypeLoot)) {
        const int32_t kind = target->GetEntityKind(r);
        // The loot verdict depends on the active members, so it can flip while the mouse rests on
        // the same container. The slot's kind and ring follow it here, since the entity is neither
        // removed nor added again.
        if ((target->GetKind() == kGUIKindLootRefused && kind == kGUIKindLoot) ||
            (target->GetKind() == kGUIKindLoot && kind == kGUIKindLootRefused)) {
          target->SetKind(kind);
          SetMarks({r}, GetMarkKind(kGUISlotHover, kind));
        }
      }
      continue;
    }
    m_manager->RemoveEntity(r, slot);
    // A former entity leaves with its ring, bar and label, whatever the
    // slot: a new pick must not leave the old selection looking selected.
    Unmark({r}, slot != kGUISlotInactive);
  }
  GUIEntityRefSet added;
  // While hovering, a non-zero flag blocks additions only; the former entities have already left
  // the slot above.
  if (!(slot == kGUISlotHover && (flag != 0 || flag2 != 0))) {
    for (const SGdEntityRef& r : candidates) {
      const CGdEntity* e = Lookup(r);
      if (e == nullptr || target->Contains(r)) continue;
      const bool actedOn = IsActedOnOnly(*e);
      if (slot != kGUISlotHover && actedOn) continue;
      // Selected entities stay out of the hover slot, because leaving it would run Unmark and
      // strip their selection ring.
      if (slot == kGUISlotHover && !actedOn &&
          (m_manager->Contains(r, kGUISlotActive) || m_manager->Contains(r, kGUISlotInactive))) {
        continue;
      }
      if (m_manager->AddEntityByRef(r, slot, 0, 1) != 0) added.insert(r);
    }
  }
  // The ring is chosen after the additions, since they may have raised the target's kind.
  SetMarks(added, GetMarkKind(slot, target->GetKind()));
  if ((m_mouseOverHealthBars == 0 && slot == kGUISlotActive) || slot == kGUISlotHover) {
    SetHealthBars(added, 1, 0);
    SetNameLabels(added, 1, 0);
  }
  if (slot == kGUISlotActive) SetRallyPointMarkers(added, 1);
  // Additions can raise the kind above older members, which are dropped here. Below kind 16 only
  // one entity may stay: two own buildings with ids 4 and 9 leave 9.
  if (target->GetCount() > 1) {
    GUIEntityRefSet below;
    target->CollectBelowKind(below);
    m_manager->RemoveEntities(below, slot);
    Unmark(below);
    if (target->GetKind() < kGUIKindOwnFigure) {
      GUIEntityRefSet rest;
      target->CollectAllButBest(rest);
      m_manager->RemoveEntities(rest, slot);
      Unmark(rest);
    }
  }
  // Sent last, so that listeners find the slot in its final state.
  m_manager->NotifySelectionChanged(slot);
}

// An empty slot causes no notification, but the hovered members' labels, and with option 1 their
// bars, are switched off whatever the slot.
void CGUISelectionControllerBase::ClearSlot(int32_t slot) {
  CGUISelection* s = m_manager->GetSelection(slot);
  if (s->GetCount() != 0) {
    const GUIEntityRefSet former = s->GetEntities();
    // Clearing comes before Unmark. While a sole active entity is still in its slot, SetHealthBars
    // and SetNameLabels ignore a plain request to switch off, and its bar and label would stay.
    m_manager->ClearSelection(slot);
    m_manager->NotifySelectionChanged(slot);
    Unmark(former);
  }
  SetNameLabels(m_healthBarSet, 0, 0);
  if (m_mouseOverHealthBars == 1) {
    SetHealthBars(m_healthBarSet, 0, 0);
    m_healthBarSet.clear();
  }
}

void CGUISelectionControllerBase::ToggleEntities(const GUIEntityRefList& refs, int32_t slot) {
  ClearSlot(kGUISlotInactive);
  if (slot != kGUISlotHover) {
    const GUIEntityRefSet hover = m_manager->GetEntities(kGUISlotHover);
    m_manager->ClearSelection(kGUISlotHover);
    Unmark(hover);
  }
  CGUISelection* target = m_manager->GetSelection(slot);
  // A copy, because it may become `removed` after the slot itself has changed.
  const GUIEntityRefSet current = target->GetEntities();
  GUIEntityRefSet added;
  GUIEntityRefSet removed;
  // True when refs begin with the whole current selection in set order. With A and B selected,
  // refs A, B, C remove A and B and do not add C. The size test also keeps std::equal from reading
  // past the end of refs.
  const bool prefix = !current.empty() && refs.size() >= current.size() &&
                      std::equal(current.begin(), current.end(), refs.begin());
  if (prefix) {
    removed = current;
  } else if (std::all_of(refs.begin(), refs.end(), [target](const SGdEntityRef& r) { return target->Contains(r); })) {
    // Every ref is already selected, so they all go. Empty refs also end up here and remove
    // nothing.
    removed = SetOf(refs);
  } else {
    // In a mixed list the members already selected stay and only the missing ones are added.
    for (const SGdEntityRef& r : refs) {
      if (!target->Contains(r) && m_manager->AddEntityByRef(r, slot, 0, 1) != 0) added.insert(r);
    }
  }
  m_manager->RemoveEntities(removed, slot);
  SetMarks(added, GetMarkKind(slot, target->GetKind()));
  if ((m_mouseOverHealthBars == 0 && slot == kGUISlotActive) || slot == kGUISlotHover) {
    SetHealthBars(added, 1, 0);
    SetNameLabels(added, 1, 0);
  }
  if (slot == kGUISlotActive) SetRallyPointMarkers(added, 1);
  Unmark(removed);
  if (target->GetCount() > 1) {
    GUIEntityRefSet below;
    target->CollectBelowKind(below);
    // Unmarking before removal works here because the slot still holds more than one entity, so
    // the exception for a sole active one does not apply.
    Unmark(below);
    m_manager->RemoveEntities(below, slot);
    if (target->GetKind() < kGUIKindOwnFigure) {
      GUIEntityRefSet rest;
      target->CollectAllButBest(rest);
      Unmark(rest);
      m_manager->RemoveEntities(rest, slot);
    }
  }
  m_manager->NotifySelectionChanged(slot);
}

// Entities in both the old and new selection keep their marks untouched. Refs named here are not
// taken out of the inactive slot, which is why Update empties that slot before calling.
void CGUISelectionControllerBase::ReplaceSelection(const GUIEntityRefList& refs) {
  GUIEntityRefSet removedActive;
  GUIEntityRefSet removedInactive;
  for (const SGdEntityRef& r : m_manager->GetEntities(kGUISlotInactive)) {
    if (!Contains(refs, r)) {
      m_manager->RemoveEntity(r, kGUISlotInactive);
      removedInactive.insert(r);
    }
  }
  for (const SGdEntityRef& r : m_manager->GetEntities(kGUISlotActive)) {
    if (!Contains(refs, r)) {
      m_manager->RemoveEntity(r, kGUISlotActive);
      removedActive.insert(r);
    }
  }
  GUIEntityRefSet added;
  for (const SGdEntityRef& r : refs) {
    if (!m_manager->Contains(r, kGUISlotActive) && m_manager->AddEntityByRef(r, kGUISlotActive, 0, 1) != 0) {
      added.insert(r);
    }
  }
  m_manager->NotifySelectionChanged(kGUISlotActive);
  // Uses the slot's kind after the additions, so it must follow the loop above.
  SetMarks(added, GetMarkKind(kGUISlotActive, m_manager->GetKind(kGUISlotActive)));
  if (m_mouseOverHealthBars != 1) SetHealthBars(added, 1, 0);
  SetRallyPointMarkers(added, 1);
  Unmark(removedActive);
  Unmark(removedInactive, false);
}

// Gives each addition the ring of own entities without asking for its kind, and does not prune
// lower kinds afterwards. When nothing was added, listeners and marks are left alone.
void CGUISelectionControllerBase::AddToActive(const GUIEntityRefList& refs) {
  GUIEntityRefSet added;
  for (const SGdEntityRef& r : refs) {
    if (!m_manager->Contains(r, kGUISlotActive) && m_manager->AddEntityByRef(r, kGUISlotActive, 0, 1) != 0) {
      added.insert(r);
    }
  }
  if (added.empty()) return;
  m_manager->NotifySelectionChanged(kGUISlotActive);
  SetMarks(added, kMarkActiveOwn);
  if (m_mouseOverHealthBars != 1) SetHealthBars(added, 1, 0);
}

void CGUISelectionControllerBase::AddOwnFigures(const GUIEntityRefList& refs) {
  const CGdEntity* player = m_controls->GetLocalPlayer();
  if (player == nullptr) return;
  // A selection of a lower kind, such as a building (13), is given up first, so that the figures
  // do not share the slot with it.
  if (m_manager->GetKind(kGUISlotActive) < kGUIKindOwnFigure) {
    const GUIEntityRefSet former = m_manager->GetEntities(kGUISlotActive);
    m_manager->ClearSelection(kGUISlotActive);
    Unmark(former);
  }
  GUIEntityRefSet added;
  bool any = false;
  for (const SGdEntityRef& r : refs) {
    if (m_manager->Contains(r, kGUISlotActive)) continue;
    // Set for any ref not yet active, even one refused below, so the notification can go out
    // without an addition.
    any = true;
    CGdEntity* e = Lookup(r);
    // Foreign, dead and vanished figures in a rectangle are passed over one by one; the rest still
    // join.
    if (e == nullptr || r.category != kGdCategoryFigure || !e->IsAlive() || e->GetOwner() != player->GetId()) {
      continue;
    }
    if (m_manager->AddEntity(e, kGUISlotActive, 0, 1) != 0) added.insert(r);
  }
  if (!any) return;
  m_manager->NotifySelectionChanged(kGUISlotActive);
  SetMarks(added, kMarkActiveOwn);
  if (m_mouseOverHealthBars != 1) SetHealthBars(added, 1, 0);
  SetNameLabels(added, 1, 0);
}

// The given figures serve only as samples and may belong to anyone. The result comes from the
// entities in view and holds own figures only, each once.
GUIEntityRefList CGUISelectionControllerBase::OwnFiguresOfUnitTypes(const GUIEntityRefList& figures) const {
  struct SUnit {
    uint32_t id;
    uint32_t kind;
  };
  std::vector<SUnit> units;
  for (const SGdEntityRef& r : figures) {
    const CGdEntity* e = Lookup(r);
    if (e == nullptr || r.category != kGdCategoryFigure) continue;
    const auto* f = static_cast<const CGdFigure*>(e);
    units.push_back({f->GetUnitId(), f->GetUnitKind()});
  }
  const CGdEntity* player = m_controls->GetLocalPlayer();
  GUIEntityRefList out;
  if (player == nullptr) return out;
  for (const SGUIPick& p : m_controls->PickEntitiesInView()) {
    const CGdEntity* e = p.entity;
    if (e->GetCategory() != kGdCategoryFigure || e->GetOwner() != player->GetId()) continue;
    const auto* f = static_cast<const CGdFigure*>(e);
    const bool match = std::any_of(units.begin(), units.end(), [f](const SUnit& u) {
      // Kinds 1 and 2 need the same unit id as well. Kind 3 matches any figure of kind 3, and kind
      // 4 takes kinds 3 and 4, so the match is one-sided: a sample of kind 4 brings in kind 3, but
      // not the reverse.
      switch (u.kind) {
        case 1:
        case 2:
          return f->GetUnitKind() == u.kind && f->GetUnitId() == u.id;
        case 3:
          return f->GetUnitKind() == 3;
        case 4:
          return f->GetUnitKind() == 4 || f->GetUnitKind() == 3;
        default:
          return false;
      }
    });
    if (match && !Contains(out, e->GetRef())) out.push_back(e->GetRef());
  }
  return out;
}

// ---- detail view ----------------------------------------------------------------

void CGUISelectionControllerBase::MoveBetweenSlots(const SGdEntityRef& ref, int32_t from, int32_t to) {
  // Neither marks nor notifies; callers finish with MarkDetailViewParts once all moves are done.
  m_manager->RemoveEntity(ref, from);
  m_manager->AddEntityByRef(ref, to, 0, 1);
}

// Repaints both slots whole, since the moves before it do not record which refs changed sides.
void CGUISelectionControllerBase::MarkDetailViewParts() {
  m_manager->NotifySelectionChanged(kGUISlotActive);
  const GUIEntityRefSet active = m_manager->GetEntities(kGUISlotActive);
  SetMarks(active, kMarkActiveOwn);
  if (m_mouseOverHealthBars != 1) SetHealthBars(active, 1, 0);
  SetMarks(m_manager->GetEntities(kGUISlotInactive), kMarkInactive);
}

void CGUISelectionControllerBase::OnDetailViewClick(const GUIEntityRefList& clicked, int32_t mouseKind,
                                                    uint32_t modifiers) {
  // Refs of entities that have gone since the view listed them are dropped, so the actions below
  // see only ones that resolve.
  GUIEntityRefList refs;
  for (const SGdEntityRef& r : clicked) {
    if (Lookup(r) != nullptr) refs.push_back(r);
  }
  if (mouseKind == kUIEventLeftDown) {
    // A plain click needs no modifier at all. Among the others the order decides: Shift with Ctrl
    // held acts as Shift.
    if (modifiers == 0) {
      ActivateClicked(refs);
    } else if ((modifiers & kShift) != 0) {
      ToggleActive(refs);
    } else if ((modifiers & kCtrl) != 0) {
      ActivateUnitType(refs);
    } else if ((modifiers & (kUIModLeftAlt | kUIModRightAlt)) != 0) {
      RemoveClicked(refs);
    }
  } else if (mouseKind == kUIEventDoubleLeft && modifiers == 0) {
    ActivateUnitType(refs);
  }
}

void CGUISelectionControllerBase::ActivateClicked(const GUIEntityRefList& refs) {
  const GUIEntityRefSet all = Union01();
  // Clicking exactly the active part brings everything back. With A active and B, C inactive, a
  // click on A activates all three, while a click on B leaves B active and A, C inactive.
  if (m_manager->GetEntities(kGUISlotActive) == SetOf(refs)) {
    for (const SGdEntityRef& r : all) {
      if (m_manager->Contains(r, kGUISlotInactive)) MoveBetweenSlots(r, kGUISlotInactive, kGUISlotActive);
    }
  } else {
    for (const SGdEntityRef& r : all) {
      if (Contains(refs, r)) {
        if (m_manager->Contains(r, kGUISlotInactive)) MoveBetweenSlots(r, kGUISlotInactive, kGUISlotActive);
      } else if (m_manager->Contains(r, kGUISlotActive)) {
        MoveBetweenSlots(r, kGUISlotActive, kGUISlotInactive);
      }
    }
  }
  MarkDetailViewParts();
}

void CGUISelectionControllerBase::ActivateUnitType(const GUIEntityRefList& refs) {
  if (refs.empty() || refs.front().category != kGdCategoryFigure) return;
  // The first ref alone sets the type. The cast before the null test is harmless, as a null
  // pointer stays null.
  const auto* first = static_cast<const CGdFigure*>(Lookup(refs.front()));
  if (first == nullptr) return;
  const auto sameType = [this, first](const SGdEntityRef& r) {
    const CGdEntity* e = Lookup(r);
    if (e == nullptr || r.category != kGdCategoryFigure) return false;
    const auto* f = static_cast<const CGdFigure*>(e);
    return f->GetUnitId() == first->GetUnitId() && f->GetUnitKind() == first->GetUnitKind();
  };
  const GUIEntityRefSet active = m_manager->GetEntities(kGUISlotActive);
  const GUIEntityRefSet inactive = m_manager->GetEntities(kGUISlotInactive);
  // True when the active part already is exactly this type, so a second click on it returns every
  // entity to the active slot.
  const bool typeIsActive = std::all_of(active.begin(), active.end(), sameType) &&
                            std::none_of(inactive.begin(), inactive.end(), sameType);
  // Must be taken before the slots are cleared; both are rebuilt from it.
  const GUIEntityRefSet all = Union01();
  m_manager->ClearSelection(kGUISlotActive);
  m_manager->ClearSelection(kGUISlotInactive);
  for (const SGdEntityRef& r : all) {
    m_manager->AddEntityByRef(r, typeIsActive || sameType(r) ? kGUISlotActive : kGUISlotInactive, 0, 1);
  }
  MarkDetailViewParts();
}

void CGUISelectionControllerBase::ToggleActive(const GUIEntityRefList& refs) {
  // With a split, refs that are all active become inactive, otherwise the inactive ones among them
  // become active. Without a split, the refs stay active and the others become inactive.
  if (m_manager->GetSelection(kGUISlotInactive)->GetCount() != 0) {
    if (m_manager->ContainsAll(SetOf(refs), kGUISlotActive)) {
      for (const SGdEntityRef& r : refs) MoveBetweenSlots(r, kGUISlotActive, kGUISlotInactive);
    } else {
      for (const SGdEntityRef& r : refs) {
        if (m_manager->Contains(r, kGUISlotInactive)) MoveBetweenSlots(r, kGUISlotInactive, kGUISlotActive);
      }
    }
  } else {
    for (const SGdEntityRef& r : m_manager->GetEntities(kGUISlotActive)) {
      if (!Contains(refs, r)) MoveBetweenSlots(r, kGUISlotActive, kGUISlotInactive);
    }
  }
  // The active slot must not stay empty beside an inactive part. With A active and B inactive,
  // Shift on A empties the active slot, so both return to it.
  if (m_manager->GetSelection(kGUISlotActive)->GetCount() == 0) {
    for (const SGdEntityRef& r : m_manager->GetEntities(kGUISlotInactive)) {
      MoveBetweenSlots(r, kGUISlotInactive, kGUISlotActive);
    }
  }
  MarkDetailViewParts();
}

void CGUISelectionControllerBase::RemoveClicked(const GUIEntityRefList& refs) {
  GUIEntityRefSet removed;
  // Refs that are not all active are removed from the inactive slot only; active ones among them
  // stay.
  if (m_manager->ContainsAll(SetOf(refs), kGUISlotActive)) {
    removed = SetOf(refs);
    m_manager->RemoveEntities(removed, kGUISlotActive);
  } else {
    for (const SGdEntityRef& r : refs) {
      if (m_manager->Contains(r, kGUISlotInactive)) removed.insert(r);
    }
    m_manager->RemoveEntities(removed, kGUISlotInactive);
  }
  // When the last active entity was removed, the inactive remainder takes its place.
  if (m_manager->GetSelection(kGUISlotActive)->GetCount() == 0 &&
      m_manager->GetSelection(kGUISlotInactive)->GetCount() != 0) {
    const GUIEntityRefSet rest = m_manager->GetEntities(kGUISlotInactive);
    for (const SGdEntityRef& r : rest) m_manager->AddEntityByRef(r, kGUISlotActive, 0, 1);
    m_manager->ClearSelection(kGUISlotInactive);
    m_manager->NotifySelectionChanged(kGUISlotInactive);
  }
  Unmark(removed);
  MarkDetailViewParts();
}

// ---- input --------------------------------------------------------------------------

void CGUISelectionControllerBase::OnClick(const CUIMouseEvent* e, int32_t slot) {
  const GUIPickList& picks = m_controls->GetPickedEntities();
  const uint32_t mods = e->GetModifiers();
  if (picks.empty()) {
    // A click on nothing clears the slot, but with Shift held a miss keeps the selection.
    if ((mods & kShift) == 0) ClearSelection(slot);
    return;
  }
  const CGdEntity* player = m_controls->GetLocalPlayer();
  if (player == nullptr) return;
  const CGdEntity* first = picks.front().entity;
  const bool ownFigure = first->GetCategory() == kGdCategoryFigure && first->GetOwner() == player->GetId();
  // Tested first, because the branches for Shift alone and Ctrl alone would also accept both keys.
  if ((mods & kShift) != 0 && (mods & kCtrl) != 0) {
    if (!ownFigure) return;
    const GUIEntityRefList same = OwnFiguresOfUnitTypes({first->GetRef()});
    // Must precede Union01, so that a selection of another kind does not count as already
    // selected.
    if (m_manager->GetKind(kGUISlotActive) != kGUIKindOwnFigure && !same.empty()) ClearSlot(kGUISlotActive);
    const GUIEntityRefSet u = Union01();
    GUIEntityRefList fresh;
    for (const SGdEntityRef& r : same) {
      if (u.count(r) == 0) fresh.push_back(r);
    }
    if (!fresh.empty()) {
      ClearSlot(kGUISlotHover);
      AddToActive(fresh);
    } else {
      // Nothing new is in view, so the click deselects: without an inactive part the union equals
      // the active slot, which is the case in ToggleEntities that removes everything.
      ToggleEntities(GUIEntityRefList(u.begin(), u.end()), slot);
    }
  } else if ((mods & kShift) != 0) {
    if (ownFigure) ToggleEntities({first->GetRef()}, slot);
  } else if ((mods & kCtrl) != 0) {
    if (!ownFigure) return;
    const GUIEntityRefList same = OwnFiguresOfUnitTypes({first->GetRef()});
    SetSelection(same, same.size(), slot, 0, 0);
  } else {
    // Any picked entity is passed on here; SetSelection itself leaves the selection alone for
    // deposits, loot and portals.
    SetSelection({first->GetRef()}, 1, slot, 0, 0);
  }
}

void CGUISelectionControllerBase::OnDoubleClick(const CUIMouseEvent* e, int32_t slot) {
  const GUIPickList& picks = m_controls->GetPickedEntities();
  const CGdEntity* player = m_controls->GetLocalPlayer();
  if (picks.empty() || player == nullptr || picks.front().entity->GetCategory() != kGdCategoryFigure) return;
  const CGdEntity* first = picks.front().entity;
  const uint32_t mods = e->GetModifiers();
  if (mods == 0) {
    if (first->GetOwner() != player->GetId()) return;
    const GUIEntityRefList same = OwnFiguresOfUnitTypes({first->GetRef()});
    SetSelection(same, same.size(), slot, 0, 0);
  } else if ((mods & kShift) != 0 && (mods & ~(kShift | kCtrl)) == 0) {
    // Reached with Shift, with or without Ctrl, but no other modifier. The clicked figure may be
    // foreign, since only own figures come back.
    const GUIEntityRefList same = OwnFiguresOfUnitTypes({first->GetRef()});
    const GUIEntityRefSet u = Union01();
    GUIEntityRefList fresh;
    for (const SGdEntityRef& r : same) {
      if (u.count(r) == 0) fresh.push_back(r);
    }
    if (!fresh.empty()) {
      AddToActive(fresh);
    } else {
      ToggleEntities(GUIEntityRefList(u.begin(), u.end()), slot);
    }
  }
}

void CGUISelectionControllerBase::OnHover(int32_t slot, int32_t overWidget, int32_t flag, int32_t flag2) {
  const GUIPickList& picks = m_controls->GetPickedEntities();
  // An entity with this spell counts as nothing under the mouse, whoever owns it.
  if (picks.empty() || overWidget != 0 || picks.front().entity->HasSpell(449)) {
    ClearSelection(slot);
    return;
  }
  SetSelection({picks.front().entity->GetRef()}, 1, slot, flag, flag2);
}

void CGUISelectionControllerBase::OnRectangleDrag(const SGUIScreenRect& rect, int32_t slot) {
  GUIPickList picks;
  // Both sides must exceed 10, otherwise the rectangle counts as a click at its centre: one from
  // (0, 0) to (8, 40) picks at (4, 20).
  if (rect.right - rect.left > kClickSize && rect.bottom - rect.top > kClickSize) {
    picks = m_controls->PickEntitiesInRect(rect);
  } else {
    picks = m_controls->PickEntitiesAt((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
  }
  if (picks.empty()) {
    ClearSelection(slot);
    return;
  }
  const GUIEntityRefList refs = RefsOf(picks);
  // The limit equals the list's size, so only the priority filter reduces it.
  SetSelection(refs, refs.size(), slot, 0, 0);
}

void CGUISelectionControllerBase::OnRectangleRelease(const SGUIScreenRect& rect, const CUIMouseEvent* e, int32_t slot) {
  if (e->GetKind() != kUIEventLeftUp) return;
  const uint32_t mods = e->GetModifiers();
  // Without modifiers the release repeats the drag with the final rectangle.
  if (mods == 0) {
    OnRectangleDrag(rect, slot);
    return;
  }
  GUIPickList picks;
  if (rect.right - rect.left > kClickSize && rect.bottom - rect.top > kClickSize) {
    picks = m_controls->PickEntitiesInRect(rect);
  } else {
    picks = m_controls->PickEntitiesAt((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
  }
  const GUIEntityRefList refs = RefsOf(picks);
  if ((mods & kShift) != 0 && (mods & kCtrl) != 0) {
    // The hover slot goes first in all three branches. Its entities may be the ones about to be
    // selected, and unmarking them later would erase their new rings.
    ClearSlot(kGUISlotHover);
    AddOwnFigures(OwnFiguresOfUnitTypes(refs));
  } else if ((mods & kCtrl) != 0) {
    ClearSlot(kGUISlotHover);
    // Ctrl alone replaces the selection, even when no matching figure is found; with Shift the
    // figures are added to it.
    ClearSlot(kGUISlotActive);
    AddOwnFigures(OwnFiguresOfUnitTypes(refs));
  } else if ((mods & kShift) != 0) {
    ClearSlot(kGUISlotHover);
    AddOwnFigures(refs);
  }
}

// ---- frame and marks -------------------------------------------------------------

void CGUISelectionControllerBase::Update() {
  const GUIEntityRefSet active = m_manager->GetEntities(kGUISlotActive);
  const GUIEntityRefSet inactive = m_manager->GetEntities(kGUISlotInactive);
  // A sole active entity gets its bar and label switched on at every update. With two or more, or
  // while marks are hidden, they are switched off.
  if (active.size() == 1 && m_marksHidden == 0) {
    SetNameLabels(active, 1, 0);
    SetHealthBars(active, 1, 0);
  } else if (active.size() >= 2 || m_marksHidden != 0) {
    SetNameLabels(active, 0, 1);
    SetHealthBars(active, 0, 1);
  }
  SetNameLabels(inactive, 0, 1);
  SetHealthBars(inactive, 0, 1);
  // The active part can run empty while inactive entities remain; these then become the selection.
  // The inactive slot is cleared first, so that none is in both and its unmarking does not erase
  // the new rings.
  if (active.empty() && !inactive.empty()) {
    ClearSlot(kGUISlotInactive);
    ReplaceSelection(GUIEntityRefList(inactive.begin(), inactive.end()));
  }
}

void CGUISelectionControllerBase::SetMarksHidden(int32_t hidden) {
  m_marksHidden = hidden;
  const GUIEntityRefSet active = m_manager->GetEntities(kGUISlotActive);
  const GUIEntityRefSet hover = m_manager->GetEntities(kGUISlotHover);
  const GUIEntityRefSet inactive = m_manager->GetEntities(kGUISlotInactive);
  if (hidden != 0) {
    for (const GUIEntityRefSet* s : {&active, &hover}) {
      SetMarks(*s, 0);
      SetHealthBars(*s, 0, 1);
      SetNameLabels(*s, 0, 1);
    }
    // Only the ring has to go here, as Update already keeps bars and labels of inactive entities
    // off.
    SetMarks(inactive, 0);
    return;
  }
  // The rings were set to 0 while hidden, so they are derived again from the slots' present kinds.
  SetMarks(active, GetMarkKind(kGUISlotActive, m_manager->GetKind(kGUISlotActive)));
  if (m_mouseOverHealthBars != 1) SetHealthBars(active, 1, 0);
  SetNameLabels(active, 1, 0);
  SetMarks(hover, GetMarkKind(kGUISlotHover, m_manager->GetKind(kGUISlotHover)));
  SetHealthBars(hover, 1, 0);
  SetNameLabels(hover, 1, 0);
  SetMarks(inactive, kMarkInactive);
}

void CGUISelectionControllerBase::UpdateWaypointMarkers() {
  if (m_waypointMarkersWanted == 0) return;
  IGUIVisualWorld& world = m_controls->GetVisualWorld();
  // Points shown earlier are taken away when the marks are hidden or the selection is no longer
  // one of own figures.
  if (m_marksHidden != 0 || m_manager->GetKind(kGUISlotActive) != kGUIKindOwnFigure) {
    world.ClearWaypoints();
    return;
  }
  std::vector<SGdPoint2> points;
  for (const SGdEntityRef& r : m_manager->GetSelection(kGUISlotActive)->Entities()) {
    const CGdEntity* e = Lookup(r);
    if (e == nullptr || r.category != kGdCategoryFigure) continue;
    const CGdJobChain* chain = static_cast<const CGdFigure*>(e)->GetJobManager().GetCurrentJobChain();
    // The type test is what makes the cast to CGdJobChainGoto below valid.
    if (chain == nullptr || chain->GetType() != kGdJobChainGoto) continue;
    // The points still ahead (a patrol's all): those passed are off the map.
    std::vector<SGdPoint2> ahead;
    static_cast<const CGdJobChainGoto*>(chain)->GetWayPoints().GetRemainingWayPoints(ahead);
    for (const SGdPoint2& p : ahead) {
      // A point that occurs twice is shown once: A, B, A gives A, B.
      if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
    }
    // The first figure on such a job chain speaks for the group. If there is none, an empty list
    // is passed on.
    break;
  }
  world.ShowWaypoints(points);
}

void CGUISelectionControllerBase::Unmark(const GUIEntityRefSet& refs, bool rally) {
  // For entities that have left the active slot, call this after the removal, as the off requests
  // below pass flag2 as 0 and spare a sole active entity.
  if (refs.empty()) return;
  SetMarks(refs, 0);
  SetHealthBars(refs, 0, 0);
  SetNameLabels(refs, 0, 0);
  if (rally) SetRallyPointMarkers(refs, 0);
}

void CGUISelectionControllerBase::SetMarks(const GUIEntityRefSet& refs, uint32_t kind) {
  if (refs.empty()) return;
  std::vector<SGUISelectionMark> marks;
  std::vector<SGUIFieldLabel> fields;
  for (const SGdEntityRef& r : refs) {
    marks.push_back({kind, r});
    if (r.category == kGdCategoryObjectResource) {
      // The amount label of a hovered deposit's whole field; others hide theirs.
      SGUIFieldLabel label;
      label.ref = r;
      // Read from the hover slot and not from `kind`, so a deposit must have left that slot before
      // its ring is cleared, or its label would stay.
      label.shown = m_manager->Contains(r, kGUISlotHover) ? 1 : 0;
      const auto* deposit = dynamic_cast<const CGdObjectResource*>(Lookup(r));
      uint32_t total = 0;
      if (deposit != nullptr) label.deposits = CollectConnectedDeposits(*deposit, total);
      // Empty when the deposit is gone or its good forms no field; the label then covers the ref
      // alone and is hidden.
      if (label.deposits.empty()) {
        label.deposits = {r};
        label.shown = 0;
      } else {
        // The pointer cannot be null here, since only an existing deposit yields a filled list.
        // Two deposits of 120 and 80 show the good's name followed by 200.
        label.text = FormatPositional(u"%1% %2%", {GetResourceName(deposit->GetGood()), total});
      }
      fields.push_back(label);
    }
  }
  m_controls->GetVisualWorld().SetSelectionMarks(marks);
  if (!fields.empty()) m_controls->GetVisualWorld().SetFieldLabels(fields);
}

// Walks breadth-first from deposit to deposit of the same good, searching a circle of radius 15
// around each. With deposits at 0, 12 and 24 on a line, the last is reached through the middle
// one. `total` is set afresh, not added to.
GUIEntityRefList CollectConnectedDeposits(const CGdObjectResource& start, uint32_t& total) {
  constexpr float kFieldRadius = 15.0f;
  constexpr uint32_t kNoFieldGood = 2;
  total = 0;
  const uint32_t good = start.GetGood();
  // Not even the start is returned for this good, and total stays 0.
  if (good == kNoFieldGood) return {};
  GUIEntityRefList field;
  std::set<uint32_t> visited;
  std::deque<uint32_t> frontier;
  // The start lies in its own search circle, so it is entered before the loop; otherwise it would
  // be counted twice.
  visited.insert(start.GetId());
  field.push_back(start.GetRef());
  total += start.GetResourceAmountCurrent();
  frontier.push_back(start.GetId());
  const CGdIdAdministration* ids = GetGdIdAdministration();
  while (!frontier.empty()) {
    const uint32_t id = frontier.front();
    frontier.pop_front();
    // Without the id administration only the start can be resolved, so the walk ends with its
    // direct neighbours.
    const CGdEntity* at = ids != nullptr ? ids->GetEntity(id) : (id == start.GetId() ? &start : nullptr);
    if (at == nullptr || at->GetCategory() != kGdCategoryObjectResource) continue;
    CGdSpatialQuery query;
    query.QueryCircleAt(static_cast<const CGdEntityPositioned*>(at)->GetPosition(), kFieldRadius,
                        SGdCategoryMask::Of(kGdCategoryObjectResource));
    while (CGdEntityPositioned* e = query.Next()) {
      const auto* other = dynamic_cast<const CGdObjectResource*>(e);
      // The insertion comes last, so only deposits of this good are recorded. When it fails, the
      // deposit was counted before, which also ends the walk on circular chains.
      if (other == nullptr || other->GetGood() != good || !visited.insert(other->GetId()).second) continue;
      field.push_back(other->GetRef());
      total += other->GetResourceAmountCurrent();
      frontier.push_back(other->GetId());
    }
  }
  return field;
}

// The one entity of the active slot keeps its bar and label while the marks show.
static bool IsSingleActive(const CGUISelectionManager& manager, const GUIEntityRefSet& refs) {
  const CGUISelection* active = manager.GetSelection(kGUISlotActive);
  // Both sets must hold exactly this one entity; a larger selection gives none of its members the
  // exception.
  return refs.size() == 1 && active->GetCount() == 1 && active->Contains(*refs.begin());
}

// A request to switch off is ignored for the sole active entity, so that moving the mouse away
// does not strip its bar. A non-zero flag2 or hidden marks override this.
void CGUISelectionControllerBase::SetHealthBars(const GUIEntityRefSet& refs, int32_t on, int32_t flag2) {
  if (refs.empty()) return;
  if (on == 0 && flag2 == 0 && m_marksHidden == 0 && IsSingleActive(*m_manager, refs)) return;
  std::vector<SGUIHealthBar> bars;
  for (const SGdEntityRef& r : refs) bars.push_back({static_cast<uint32_t>(on), r});
  m_controls->GetVisualWorld().SetHealthBars(bars);
}

void CGUISelectionControllerBase::SetNameLabels(const GUIEntityRefSet& refs, int32_t on, int32_t flag2) {
  if (refs.empty()) return;
  if (on == 0 && flag2 == 0 && m_marksHidden == 0 && IsSingleActive(*m_manager, refs)) return;
  std::vector<SGUINameLabel> labels;
  const CGdEntity* player = m_controls->GetLocalPlayer();
  for (const SGdEntityRef& r : refs) {
    SGUINameLabel label;
    label.ref = r;
    // Text and colour are filled in only for a single ref; for several, each label carries just
    // its ref. Deposits are left out because SetMarks gives them a field label.
    if (refs.size() == 1 && on != 0 && player != nullptr && r.category != kGdCategoryObjectResource) {
      label.shown = 1;
      label.text = GetEntityLabelText(r, *player);
      label.colour = GetEntityLabelColour(r, *player);
    }
    labels.push_back(label);
  }
  m_controls->GetVisualWorld().SetNameLabels(labels);
}

void CGUISelectionControllerBase::SetRallyPointMarkers(const GUIEntityRefSet& refs, int32_t on) {
  const CGdEntity* player = m_controls->GetLocalPlayer();
  if (player == nullptr) return;
  for (const SGdEntityRef& r : refs) {
    if (r.category != kGdCategoryBuilding) continue;
    const CGdEntity* e = Lookup(r);
    if (e == nullptr || e->GetOwner() != player->GetId()) continue;
    // Switching off skips the aspect test, so a building that has lost its rally point still loses
    // the flag.
    if (on == 0 || e->HasAspect(kGdAspectTypeRallyPoint)) m_controls->GetVisualWorld().SetRallyFlag(r, on != 0);
  }
}

// ---- the default controller ------------------------------------------------------

CGUISelectionControllerDefault::CGUISelectionControllerDefault(CGUIGameControls* controls,
                                                               CGUISelectionManager* manager)
    : CGUISelectionControllerBase(controls, manager) {
  if (CConfig* config = CConfig::Instance()) {
    m_frontFactor = config->GetFloat("gui_internal", "internal_frontfactor", 1.0f);
    m_backFactor = config->GetFloat("gui_internal", "internal_backfactor", 10.0f);
    m_sideFactor = config->GetFloat("gui_internal", "internal_sidefactor", 3.0f);
    m_rankCap = config->GetFloat("gui_internal", "internal_rank_cap", 60.0f);
    m_tolerance = config->GetFloat("gui_internal", "internal_tolerance", 3.0f);
    m_offset = config->GetFloat("gui_internal", "internal_offset", 5.0f);
  }
  // The destructor undoes this registration through m_manager, so the manager must outlive the
  // controller.
  manager->AddListener(this, "CGUISelectionControllerDefault::CGUISelectionControllerDefault");
}

CGUISelectionControllerDefault::~CGUISelectionControllerDefault() { m_manager->RemoveListener(this); }

// The inactive part goes along with the active one; otherwise Update would find the active slot
// empty and promote the remainder, undoing the clear.
void CGUISelectionControllerDefault::ClearSelection(int32_t slot) {
  if (slot == kGUISlotActive) ClearSlot(kGUISlotInactive);
  ClearSlot(slot);
}

// The same kind gives different rings by slot: a hostile figure (7) gets 8 when active and 6 when
// hovered. 0 means no ring and is the result for any other slot, so inactive entities get
// kMarkInactive straight from the callers.
uint32_t CGUISelectionControllerDefault::GetMarkKind(int32_t slot, int32_t kind) const {
  if (slot == kGUISlotActive) {
    if (kind == 6 || kind == 7) return 8;
    if (kind >= 8 && kind <= 12) return 12;
    if (kind >= 13 && kind <= 16) return kMarkActiveOwn;
  } else if (slot == kGUISlotHover) {
    if (kind == 2 || kind == 3 || (kind >= 8 && kind <= 12)) return 10;
    // Refused loot (4) shares the ring of hostile entities, while permitted loot (5) shares the
    // one for own entities below.
    if (kind == 4 || kind == 6 || kind == 7) return 6;
    if (kind == 5 || (kind >= 13 && kind <= 16)) return 1;
  }
  return 0;
}

void CGUISelectionControllerDefault::OnFigureDied(CGdFigure* figure, int32_t /*slot*/) {
  const GUIEntityRefSet one{figure->GetRef()};
  SetMarks(one, 0);
  SetHealthBars(one, 0, 0);
  // The 1 forces the label off even if the figure is still the sole active one.
  SetNameLabels(one, 0, 1);
}

void CGUISelectionControllerDefault::OnOwnerChanged(CGdFigure* figure, int32_t /*slot*/, uint32_t /*oldOwner*/) {
  // Rally flags belong to buildings only, so there is none to remove for a figure.
  Unmark({figure->GetRef()}, false);
}

void CGUISelectionControllerDefault::OnTeamChanged(CGdEntity* entity, int32_t /*slot*/) {
  Unmark({entity->GetRef()}, false);
}

void CGUISelectionControllerDefault::OnWorkStarted(CGdFigure* figure, int32_t /*slot*/) {
  // Both requests pass flag2 as 1, so bar and label go even for a sole active figure that is still
  // in its slot.
  const GUIEntityRefSet one{figure->GetRef()};
  SetMarks(one, 0);
  SetHealthBars(one, 0, 1);
  SetNameLabels(one, 0, 1);
}

void CGUISelectionControllerDefault::OnEntityRestored(CGdEntity* /*entity*/, int32_t slot) {
  const GUIEntityRefSet u = Union01();
  // With nothing selected, a restored entity does not start a selection.
  if (u.empty()) return;
  const GUIEntityRefSet members = m_manager->GetEntities(slot);
  GUIEntityRefList missing;
  bool holdsOthers = true;
  for (const SGdEntityRef& r : members) {
    if (u.count(r) == 0) missing.push_back(r);
  }
  // U must hold every other ref of the slot: at most the restored one is missing.
  holdsOthers = missing.size() <= 1;
  if (holdsOthers && !missing.empty()) AddToActive(missing);
}
