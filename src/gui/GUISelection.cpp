/*
 * Ranks entities by what they are to the local player and keeps the ref sets that are ordered by
 * that rank. GUIGetEntityKind computes the kind from ownership, relation, life and aspects; the
 * add methods compare it with the set's m_kind, refusing a lower one unless forced. A higher
 * newcomer raises m_kind but leaves the lower members in place, so callers afterwards remove what
 * CollectBelowKind and CollectAllButBest gather. Refs are resolved through the session at the time
 * of asking, so a member's kind can change while it sits in the set.
 */
#include "gui/GUISelection.h"

#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogGroups.h"
#include "log/LogTypeBase.h"

namespace {

// The entity a ref names, when its category still matches.
CGdEntity* LookupRef(const CLogTypeBase* session, const SGdEntityRef& ref) {
  if (session == nullptr || session->GetGdMain() == nullptr) return nullptr;
  CGdEntity* e = session->GetGdMain()->GetIdAdministration().GetEntityByRef(ref);
  // The id may resolve to an entity of another category. The match makes the later casts to
  // CGdFigure valid, since they rest on ref.category alone.
  return e != nullptr && e->GetCategory() == ref.category ? e : nullptr;
}

std::vector<uint32_t> IdsOf(const GUIEntityRefSet& refs) {
  std::vector<uint32_t> ids;
  ids.reserve(refs.size());
  for (const SGdEntityRef& r : refs) ids.push_back(r.id);
  return ids;
}

// The answer depends on who is in the active slot, so the same container can be kind 5 for one
// selection and 4 for another. Without a manager the member list is empty.
int32_t LootKind(const CLogTypeBase* session, const CGdEntity& player, const CGdEntity& entity,
                 const CGUISelectionManager* manager) {
  const IGUIOrderChecks& checks = manager != nullptr ? manager->GetOrderChecks() : GUIRefusingOrderChecks();
  std::vector<uint32_t> members;
  if (manager != nullptr) members = IdsOf(manager->GetSelection(kGUISlotActive)->Entities());
  (void)session;
  return checks.CheckCmdGroupLoot(player.GetId(), members, entity.GetId()) == IGUIOrderChecks::kRefused
             ? kGUIKindLootRefused
             : kGUIKindLoot;
}

}  // namespace

void WriteEntityRef(CBaseStreamOutput& out, const SGdEntityRef& ref) {
  StreamWriteRun(out, ref.category, ref.subCategory, ref.id);
}

SGdEntityRef ReadEntityRef(CBaseStreamInput& in) {
  SGdEntityRef r;
  // Three separate statements fix the read order; as arguments of one call they could be evaluated
  // in any order.
  r.category = StreamRead<uint32_t>(in);
  r.subCategory = StreamRead<uint32_t>(in);
  r.id = StreamRead<uint32_t>(in);
  return r;
}

CGdEntity* GUIGetLocalPlayer(const CLogTypeBase* session) {
  if (session == nullptr || session->GetCmdSender() == nullptr) return nullptr;
  return session->GetCmdSender()->GetLocalPlayer();
}

// Without a local player everything is kind 1. Ownership is tested before friendship, so an own
// entity never lands in a friendly class.
int32_t GUIGetEntityKind(const CLogTypeBase* session, const CGdEntity& entity, const CGUISelectionManager* manager) {
  const CGdEntity* player = GUIGetLocalPlayer(session);
  if (player == nullptr) return kGUIKindOther;
  const bool own = entity.GetOwner() == player->GetId();
  switch (entity.GetCategory()) {
    case kGdCategoryFigure: {
      const auto& figure = static_cast<const CGdFigure&>(entity);
      const bool pet = figure.HasAspect(kGdAspectTypePet);
      if (figure.IsAlive()) {
        if (own) return pet ? kGUIKindOwnPet : kGUIKindOwnFigure;
        if (IsFriendlyTo(*player, entity)) return kGUIKindFriendlyFigure;
        if (IsNeutralTo(*player, entity)) return kGUIKindNeutralFigure;
        return kGUIKindHostileFigure;
      }
      // Loot comes before the hero test: an own dead hero with the loot aspect is kind 4 or 5, not
      // 15.
      if (figure.HasAspect(kGdAspectTypeLoot)) return LootKind(session, *player, entity, manager);
      const bool hero = figure.GetTask() == CGdFigure::kTaskHero || figure.GetTask() == CGdFigure::kTaskAvatar;
      if (hero && own) return kGUIKindOwnDeadHero;
      if (hero && IsFriendlyTo(*player, entity)) return kGUIKindFriendlyDeadHero;
      if (pet) return own ? kGUIKindOwnPet : kGUIKindOther;
      return kGUIKindOther;
    }
    case kGdCategoryBuilding:
      if (own) return kGUIKindOwnBuilding;
      if (IsFriendlyTo(*player, entity)) return kGUIKindFriendlyBuilding;
      if (IsNeutralTo(*player, entity)) return kGUIKindNeutralBuilding;
      return kGUIKindHostileBuilding;
    case kGdCategoryObjectResource:
      return kGUIKindDeposit;
    default:
      if (entity.HasAspect(kGdAspectTypePortal)) return kGUIKindPortal;
      if (entity.HasAspect(kGdAspectTypeLoot)) return LootKind(session, *player, entity, manager);
      return kGUIKindOther;
  }
}

CGUISelection::CGUISelection(int32_t slot, CLogTypeBase* session, int32_t defaultKind, CGUISelectionManager* manager)
    : m_slot(slot), m_session(session), m_defaultKind(defaultKind), m_manager(manager) {}

// A ref that no longer resolves counts as kind 1, so CollectBelowKind gathers it from any set of a
// higher kind.
int32_t CGUISelection::GetEntityKind(const SGdEntityRef& ref) const {
  const CGdEntity* e = LookupRef(m_session, ref);
  return e != nullptr ? GUIGetEntityKind(m_session, *e, m_manager) : kGUIKindOther;
}

// A set of kind 13 refuses a hostile figure (7) unless forced. It takes an own figure (16) and,
// with setKind, becomes kind 16 while its buildings stay in until the caller removes them.
int32_t CGUISelection::AddEntity(const SGdEntityRef& ref, int32_t force, int32_t setKind) {
  const int32_t k = GetEntityKind(ref);
  if (k < m_kind && force == 0) return 0;
  if (setKind != 0) m_kind = k;
  return m_entities.insert(ref).second ? 1 : 0;
}

int32_t CGUISelection::AddEntityChecked(CGdEntity* entity, int32_t force, int32_t setKind) {
  const SGdEntityRef& ref = entity->GetRef();
  const int32_t k = GUIGetEntityKind(m_session, *entity, m_manager);
  if (k < m_kind && force == 0) return 0;
  if (setKind != 0) m_kind = k;
  if (m_entities.count(ref) != 0) return 0;
  // Only a friend of the local player gets in with this spell; without a local player nobody does.
  if (entity->HasSpell(449)) {
    const CGdEntity* player = GUIGetLocalPlayer(m_session);
    if (player == nullptr || !IsFriendlyTo(*player, *entity)) return 0;
  }
  m_entities.insert(ref);
  return 1;
}

int32_t CGUISelection::RemoveEntity(const SGdEntityRef& ref) {
  const int32_t removed = m_entities.erase(ref) != 0 ? 1 : 0;
  // Without the reset, a set emptied at kind 16 would go on refusing buildings of kind 13.
  if (m_entities.empty()) m_kind = m_defaultKind;
  return removed;
}

// The reference is to m_ids, which the next call refills. Ids follow the set's order, so they
// ascend only within one category and sub-category.
const std::vector<uint32_t>& CGUISelection::GetEntityIds() {
  m_ids = IdsOf(m_entities);
  return m_ids;
}

bool CGUISelection::IsOwnFigureOfTask(const SGdEntityRef& ref, uint32_t task) const {
  const CGdEntity* player = GUIGetLocalPlayer(m_session);
  if (player == nullptr || ref.category != kGdCategoryFigure) return false;
  const CGdEntity* e = LookupRef(m_session, ref);
  return e != nullptr && e->GetOwner() == player->GetId() && static_cast<const CGdFigure*>(e)->GetTask() == task;
}

bool CGUISelection::HasOwnWorker() const { return CountOwnWorkers() != 0; }

bool CGUISelection::IsAllOwnWorkers() const {
  // The test for emptiness is needed because 0 workers of 0 members would compare equal. A stale
  // ref counts as a member but not as a worker, which makes the answer false.
  return !m_entities.empty() && CountOwnWorkers() == m_entities.size();
}

uint32_t CGUISelection::CountOwnWorkers() const {
  uint32_t n = 0;
  for (const SGdEntityRef& r : m_entities) n += IsOwnFigureOfTask(r, CGdFigure::kTaskWorker) ? 1 : 0;
  return n;
}

// Adds to `out` without clearing it and leaves the set alone; the caller does the removing.
void CGUISelection::CollectBelowKind(GUIEntityRefSet& out) const {
  for (const SGdEntityRef& r : m_entities) {
    if (GetEntityKind(r) < m_kind) out.insert(r);
  }
}

// Keeps the highest kind and, among equals, the highest id: two own buildings with ids 4 and 9 put
// 4 into `out`.
void CGUISelection::CollectAllButBest(GUIEntityRefSet& out) const {
  if (m_entities.empty()) return;
  SGdEntityRef best = *m_entities.begin();
  int32_t bestKind = GetEntityKind(best);
  for (const SGdEntityRef& r : m_entities) {
    const int32_t k = GetEntityKind(r);
    if (k > bestKind || (k == bestKind && r.id > best.id)) {
      best = r;
      bestKind = k;
    }
  }
  for (const SGdEntityRef& r : m_entities) {
    if (r.id != best.id) out.insert(r);
  }
}

// The session and its groups must exist. An empty remainder is still passed on, as an empty id
// list.
uint16_t CGUISelection::MakeCommandGroupExcept(const GUIEntityRefSet& except) {
  CLogGroups* groups = m_session->GetGroups();
  groups->Reset();
  std::vector<uint32_t> ids;
  for (const SGdEntityRef& r : m_entities) {
    if (except.count(r) == 0) ids.push_back(r.id);
  }
  return groups->SetGroupEntities(ids);
}

uint16_t CGUISelection::MakeCommandGroup() { return MakeCommandGroupExcept({}); }
