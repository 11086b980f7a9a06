/*
 * Keeps thirteen sets of entity refs in step with the game data, with one subscription per entity
 * however many sets it is in. AddEntity filters by category, life and replay, subscribes when the
 * first slot takes the entity and tells the listeners; RemoveEntity does the reverse and
 * unsubscribes with the last slot. The game-data events lead back to RemoveEntity for the slots
 * affected. OnSelectionChanged is a separate call that closes a batch of changes. Save and Load
 * carry the slots other than the hover slot, five group flags and the dead figures.
 */
#include "gui/GUISelectionManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gui/GUIDeadRPGFigureManager.h"
#include "gui/GUIOrderChecks.h"
#include "log/LogTypeBase.h"

namespace {
// Indexed by slot. A shorter list would still compile and leave the missing slots at kind 0, so it
// has to grow with kGUISlotCount.
constexpr int32_t kDefaultKinds[kGUISlotCount] = {6, 16, 2, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
// The slots whose flags are stored, in stream order: the third flag word of a block belongs to
// slot 7. Another order or count changes the block format.
constexpr int32_t kFlaggedGroups[5] = {3, 5, 7, 9, 11};
// Unit {1689, 1} sets its control group's flag.
constexpr uint32_t kFlagUnitId = 1689;
constexpr uint32_t kFlagUnitKind = 1;
constexpr uint32_t kRefBytes = 12;

CGdIdAdministration* IdsOf(CLogTypeBase* session) {
  return session != nullptr && session->GetGdMain() != nullptr ? &session->GetGdMain()->GetIdAdministration()
                                                              : nullptr;
}
}  // namespace

CGUISelectionManager::CGUISelectionManager(CLogTypeBase* session, bool replay)
    : m_session(session), m_replay(replay), m_checks(&GUIRefusingOrderChecks()) {
  if (CGdIdAdministration* ids = IdsOf(m_session)) {
    ids->AddListener(this, "CGUISelectionManager::CGUISelectionManager()");
  }
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    m_slots[static_cast<size_t>(s)] = std::make_unique<CGUISelection>(s, session, kDefaultKinds[s], this);
  }
  // GetDeadFigures has nothing to dereference until here, so a slot's constructor may keep the
  // manager pointer but must not ask for dead figures.
  m_dead = std::make_unique<CGUIDeadRPGFigureManager>(this, session);
}

CGUISelectionManager::~CGUISelectionManager() {
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    // Entities are released before any slot goes, because RemoveEntity asks every slot whether it
    // holds the ref and would meet a null pointer. Listeners still registered are told of these
    // removals, so they must be alive.
    for (const SGdEntityRef& r : GetSelection(s)->GetEntities()) RemoveEntity(r, s);
  }
  for (auto& slot : m_slots) slot.reset();
  if (CGdIdAdministration* ids = IdsOf(m_session)) ids->RemoveListener(this);
  m_dead.reset();
}

// Only the pointer is kept, so the checks must outlive the manager or be replaced. Null brings
// back the refusing checks, which lets GetOrderChecks dereference without a test.
void CGUISelectionManager::SetOrderChecks(const IGUIOrderChecks* checks) {
  m_checks = checks != nullptr ? checks : &GUIRefusingOrderChecks();
}

CGdEntity* CGUISelectionManager::Lookup(const SGdEntityRef& ref) const {
  CGdIdAdministration* ids = IdsOf(m_session);
  CGdEntity* e = ids != nullptr ? ids->GetEntityByRef(ref) : nullptr;
  return e != nullptr && e->GetCategory() == ref.category ? e : nullptr;
}

// Walks a copy but asks the live list before each call, so a listener removed by an earlier
// callback in the same round is skipped instead of being called through a stale pointer. One added
// during the round hears only later rounds.
template <class Fn>
void CGUISelectionManager::Notify(Fn&& fn) {
  // A listener may leave while it is told.
  const std::vector<SListener> copy = m_listeners;
  for (const SListener& l : copy) {
    if (std::any_of(m_listeners.begin(), m_listeners.end(),
                    [&l](const SListener& x) { return x.listener == l.listener; })) {
      fn(*l.listener);
    }
  }
}

// Duplicates are not filtered: a listener added twice is told twice, and one RemoveListener drops
// both entries. The tag is kept as a pointer, so its text must live as long as the entry.
void CGUISelectionManager::AddListener(CGUISelectionListener* listener, const char* tag) {
  m_listeners.push_back({listener, tag});
}

void CGUISelectionManager::RemoveListener(CGUISelectionListener* listener) {
  std::erase_if(m_listeners, [listener](const SListener& l) { return l.listener == listener; });
}

// AddEntity, RemoveEntity and ClearSelection do not call this themselves; the caller does so once
// its batch is complete.
void CGUISelectionManager::NotifySelectionChanged(int32_t slot) {
  Notify([slot](CGUISelectionListener& l) { l.OnSelectionChanged(slot); });
}

// Entities of the object category are objects of the class the game's
// plug-ins register for it; a selection block names any entity, so the class
// is checked rather than taken from the category.
void CGUISelectionManager::Listen(CGdEntity* entity) {
  static const char* const kTag = "CGUISelectionManager::AddEntity";
  switch (entity->GetCategory()) {
    case kGdCategoryFigure:
      static_cast<CGdFigure*>(entity)->AddListener(static_cast<CGdFigureListener*>(this), kTag);
      break;
    case kGdCategoryBuilding:
      static_cast<CGdBuilding*>(entity)->AddListener(static_cast<CGdBuildingListener*>(this), kTag);
      break;
    case kGdCategoryObjectResource:
      static_cast<CGdObjectResource*>(entity)->AddListener(static_cast<CGdObjectResourceListener*>(this), kTag);
      break;
    case kGdCategoryObject:
      if (auto* object = dynamic_cast<CGdObject*>(entity)) object->AddListener(static_cast<CGdObjectListener*>(this), kTag);
      break;
    default:
      break;
  }
}

// Mirrors Listen case by case. A category added to one must be added to the other, or the entity
// would keep a pointer to the manager after leaving its last slot.
void CGUISelectionManager::Unlisten(CGdEntity* entity) {
  switch (entity->GetCategory()) {
    case kGdCategoryFigure:
      static_cast<CGdFigure*>(entity)->RemoveListener(static_cast<CGdFigureListener*>(this));
      break;
    case kGdCategoryBuilding:
      static_cast<CGdBuilding*>(entity)->RemoveListener(static_cast<CGdBuildingListener*>(this));
      break;
    case kGdCategoryObjectResource:
      static_cast<CGdObjectResource*>(entity)->RemoveListener(static_cast<CGdObjectResourceListener*>(this));
      break;
    case kGdCategoryObject:
      if (auto* object = dynamic_cast<CGdObject*>(entity)) object->RemoveListener(static_cast<CGdObjectListener*>(this));
      break;
    default:
      break;
  }
}

int32_t CGUISelectionManager::AddEntity(CGdEntity* entity, int32_t slot, int32_t force, int32_t setKind) {
  if (entity == nullptr || slot < 0 || slot >= kGUISlotCount) return 0;
  if (IsGUIGroupSlot(slot) && m_replay) return 0;
  switch (entity->GetCategory()) {
    case kGdCategoryFigure: {
      auto* figure = static_cast<CGdFigure*>(entity);
      // The flag is raised before the alive check, and removing the unit later does not lower it.
      if (IsGUIGroupSlot(slot) && figure->GetUnitId() == kFlagUnitId && figure->GetUnitKind() == kFlagUnitKind) {
        SetGroupFlag(slot);
      }
      if (!figure->IsAlive()) {
        // A dead hero or avatar may enter the active slot or the hover slot, another corpse only
        // the hover slot and only with a loot aspect. The control groups take no dead figure: a
        // dead hero offered to slot 3 gives 0.
        const bool hero = figure->GetTask() == CGdFigure::kTaskHero || figure->GetTask() == CGdFigure::kTaskAvatar;
        const bool ok = (slot == kGUISlotActive && hero) ||
                        (slot == kGUISlotHover && (hero || figure->HasAspect(kGdAspectTypeLoot)));
        if (!ok) return 0;
      }
      break;
    }
    case kGdCategoryBuilding:
      if (!entity->IsAlive()) return 0;
      break;
    case kGdCategoryObject:
    case kGdCategoryObjectResource:
      break;
    default:
      return 0;
  }
  const int32_t added = GetSelection(slot)->AddEntityChecked(entity, force, setKind);
  if (added == 0) return 0;
  // Counted after the add, so 1 means no other slot held the entity before. A figure in slot 0
  // that also joins slot 3 counts 2 and is not subscribed a second time.
  if (CountSelectionsContaining(entity->GetRef()) == 1) Listen(entity);
  Notify([entity, slot](CGUISelectionListener& l) { l.OnEntityAdded(entity, slot); });
  return added;
}

int32_t CGUISelectionManager::AddEntityByRef(const SGdEntityRef& ref, int32_t slot, int32_t force, int32_t setKind) {
  return AddEntity(Lookup(ref), slot, force, setKind);
}

int32_t CGUISelectionManager::AddEntityAndNotify(CGdEntity* entity, int32_t slot) {
  const int32_t added = AddEntity(entity, slot, 0, 1);
  if (added != 0) Notify([entity, slot](CGUISelectionListener& l) { l.OnEntityRestored(entity, slot); });
  // Sent even when the entity was refused, whereas OnEntityRestored follows only a successful add.
  NotifySelectionChanged(slot);
  return added;
}

void CGUISelectionManager::RemoveEntity(const SGdEntityRef& ref, int32_t slot) {
  CGdEntity* entity = Lookup(ref);
  // Counted before the removal, so 1 means the last slot is letting go. The count does not tell
  // which slot that is, so call this only for a ref that the given slot holds.
  if (entity != nullptr && CountSelectionsContaining(ref) == 1) Unlisten(entity);
  CGUISelection* s = GetSelection(slot);
  s->RemoveEntity(ref);
  if (entity != nullptr) Notify([entity, slot](CGUISelectionListener& l) { l.OnEntityRemoved(entity, slot); });
  if (s->GetCount() == 0) s->SetKind(s->GetDefaultKind());
}

void CGUISelectionManager::RemoveEntities(const GUIEntityRefSet& refs, int32_t slot) {
  // The set passed in must not be the slot's own live set, which shrinks while this loop runs.
  for (const SGdEntityRef& r : refs) RemoveEntity(r, slot);
}

void CGUISelectionManager::ClearSelection(int32_t slot) {
  CGUISelection* s = GetSelection(slot);
  for (const SGdEntityRef& r : s->GetEntities()) RemoveEntity(r, slot);
  // Needed for a slot that was already empty, where the loop never reaches the reset in
  // RemoveEntity.
  s->SetKind(s->GetDefaultKind());
}

void CGUISelectionManager::CopySelection(int32_t from, int32_t to, int32_t force, int32_t setKind) {
  if (IsGUIGroupSlot(to) && m_replay) return;
  CGUISelection* target = GetSelection(to);
  // Adds to what the target already holds; a caller that wants an exact copy clears the target
  // first, as StoreGroup does.
  for (const SGdEntityRef& r : GetSelection(from)->GetEntities()) target->AddEntity(r, force, setKind);
}

bool CGUISelectionManager::ContainsAll(const GUIEntityRefSet& refs, int32_t slot) const {
  // Without this an empty set would count as contained, since all_of is true over nothing.
  if (refs.empty()) return false;
  const CGUISelection* s = GetSelection(slot);
  return std::all_of(refs.begin(), refs.end(), [s](const SGdEntityRef& r) { return s->Contains(r); });
}

uint32_t CGUISelectionManager::CountSelectionsContaining(const SGdEntityRef& ref) const {
  uint32_t n = 0;
  for (const auto& s : m_slots) n += s->Contains(ref) ? 1 : 0;
  return n;
}

bool CGUISelectionManager::SelectionsEqual(int32_t a, int32_t b) const {
  return GetSelection(a)->Entities() == GetSelection(b)->Entities();
}

void CGUISelectionManager::SetGroupFlag(int32_t slot) {
  if (IsGUIGroupSlot(slot)) m_groupFlags[static_cast<size_t>(slot)] = 1;
}

void CGUISelectionManager::ForgetDeadFigures(int32_t slot) { m_dead->ForgetSlot(slot); }
uint32_t CGUISelectionManager::CountDeadFigures(int32_t slot) const { return m_dead->CountSlot(slot); }

// ---- game-data events --------------------------------------------------------

template <class Fn>
void CGUISelectionManager::DropEverywhere(CGdEntity* entity, Fn&& before) {
  const SGdEntityRef ref = entity->GetRef();
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    if (!Contains(ref, s)) continue;
    // Runs while the slot still holds the entity, so listeners can see the selection it is about
    // to leave. The last RemoveEntity also unsubscribes the manager, possibly from inside the
    // entity's own callback.
    before(s);
    RemoveEntity(ref, s);
    NotifySelectionChanged(s);
  }
}

void CGUISelectionManager::OnOwnerChanged(CGdFigure* figure, uint32_t oldOwner) {
  DropEverywhere(figure, [&](int32_t s) {
    Notify([&](CGUISelectionListener& l) { l.OnOwnerChanged(figure, s, oldOwner); });
  });
}

void CGUISelectionManager::OnFigureDestroyed(CGdFigure* figure) {
  DropEverywhere(figure,
                 [&](int32_t s) { Notify([&](CGUISelectionListener& l) { l.OnFigureDestroyed(figure, s); }); });
}

void CGUISelectionManager::OnFigureDied(CGdFigure* figure, uint32_t /*deathKind*/) {
  const SGdEntityRef ref = figure->GetRef();
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    // The hover slot keeps the corpse.
    if (s == kGUISlotHover || !Contains(ref, s)) continue;
    // With two figures in slot 0, the first to die is removed and recorded; when the second dies
    // the count is 1 and it stays. Its control groups still drop it, as the loop goes on.
    if (s == kGUISlotActive && GetSelection(0)->GetCount() == 1 && GetSelection(1)->GetCount() == 0) {
      // The one selected figure stays selected as a corpse (a hero to be revived).
      GetSelection(0)->SetKind(GetSelection(0)->GetEntityKind(ref));
      NotifySelectionChanged(0);
      continue;
    }
    Notify([&](CGUISelectionListener& l) { l.OnFigureDied(figure, s); });
    RemoveEntity(ref, s);
    // Recorded before the change is announced, so a listener that asks CountDeadFigures in
    // OnSelectionChanged already gets the new number.
    m_dead->AddDeadFigure(figure, s);
    NotifySelectionChanged(s);
  }
}

void CGUISelectionManager::OnWorkCommand(CGdFigure* figure) {
  const CGdEntity* player = GUIGetLocalPlayer(m_session);
  if (player == nullptr || figure->GetOwner() != player->GetId()) return;
  for (int32_t s : {kGUISlotActive, kGUISlotInactive}) {
    if (!Contains(figure->GetRef(), s)) continue;
    Notify([&](CGUISelectionListener& l) { l.OnWorkStarted(figure, s); });
    RemoveEntity(figure->GetRef(), s);
    NotifySelectionChanged(s);
    // Stops at the first slot that held the worker; control groups are not touched.
    return;
  }
}

void CGUISelectionManager::OnBuildingDying(CGdBuilding* building, uint32_t /*steps*/) {
  DropEverywhere(building, [](int32_t) {});
}
void CGUISelectionManager::OnBuildingDestroyed(CGdBuilding* building) { DropEverywhere(building, [](int32_t) {}); }
void CGUISelectionManager::OnObjectDestroyed(CGdObject* object) { DropEverywhere(object, [](int32_t) {}); }
void CGUISelectionManager::OnObjectResourceDestroyed(CGdObjectResource* deposit) {
  DropEverywhere(deposit, [](int32_t) {});
}

void CGUISelectionManager::OnTeamChanged(CGdEntity* entity, uint32_t /*oldTeam*/) {
  DropEverywhere(entity, [&](int32_t s) { Notify([&](CGUISelectionListener& l) { l.OnTeamChanged(entity, s); }); });
}

// ---- the stored block --------------------------------------------------------

void CGUISelectionManager::Save(CBaseStreamOutput& out) const {
  // Kinds are not stored, since Load adds with setKind 1. With all slots empty the part before the
  // dead figures takes 69 bytes: 1 for the version, 20 for five flags and 48 for twelve counts.
  StreamWrite<uint8_t>(out, kBlockVersion);
  for (int32_t g : kFlaggedGroups) StreamWrite<uint32_t>(out, m_groupFlags[static_cast<size_t>(g)]);
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    if (s == kGUISlotHover) continue;
    const GUIEntityRefSet& refs = GetSelection(s)->Entities();
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(refs.size()));
    for (const SGdEntityRef& r : refs) WriteEntityRef(out, r);
  }
  m_dead->Save(out);
}

void CGUISelectionManager::Load(CBaseStreamInput& in) {
  // Everything is read before anything changes, so that a damaged block
  // leaves the selections as they were.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > kBlockVersion) {
    throw std::runtime_error("CGUISelectionManager::Load: unknown selection block version " +
                             std::to_string(version));
  }
  std::array<uint32_t, 5> flags{};
  // Version 0 holds the slots alone, version 1 adds the dead figures behind them and version 2
  // puts the flags in front.
  if (version == 2) {
    for (uint32_t& f : flags) f = StreamRead<uint32_t>(in);
  }
  std::array<std::vector<SGdEntityRef>, kGUISlotCount> stored;
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    if (s == kGUISlotHover) continue;
    const uint32_t count = StreamReadCount(in, kRefBytes);
    auto& refs = stored[static_cast<size_t>(s)];
    refs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) refs.push_back(ReadEntityRef(in));
  }
  std::vector<SGUIDeadFigure> dead;
  if (version != 0) dead = CGUIDeadRPGFigureManager::Read(in);

  for (size_t i = 0; i < flags.size(); ++i) {
    // Flags are set before the entities are added, because AddEntity may raise one again: a stored
    // 0 for slot 3 becomes 1 if the flag unit is among its members. Older blocks leave the flags
    // alone.
    if (version == 2) m_groupFlags[static_cast<size_t>(kFlaggedGroups[i])] = flags[i];
  }
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    if (s == kGUISlotHover) continue;
    for (const SGdEntityRef& r : stored[static_cast<size_t>(s)]) {
      // A ref that names no entity (or one of another category) is skipped.
      if (CGdEntity* e = Lookup(r)) AddEntity(e, s, 0, 1);
    }
    NotifySelectionChanged(s);
  }
  m_dead->Apply(dead);
}
