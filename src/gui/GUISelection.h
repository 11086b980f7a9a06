#pragma once
// One selection set of the local player (the active selection, its inactive
// remainder, the hover set or a control group): entity references in a fixed
// order plus a selection kind, the priority class that decides which
// entities may share the set.

#include <cstdint>
#include <set>
#include <vector>

#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGdEntity;
class CGdFigure;
class CGUISelectionManager;
class CLogTypeBase;

// Kinds from the local player's point of view; a higher kind wins.
enum EGUISelectionKind : int32_t {
  kGUIKindOther = 1,
  kGUIKindDeposit = 2,
  kGUIKindPortal = 3,
  kGUIKindLootRefused = 4,
  kGUIKindLoot = 5,
  kGUIKindHostileBuilding = 6,
  kGUIKindHostileFigure = 7,
  kGUIKindNeutralBuilding = 8,
  kGUIKindNeutralFigure = 9,
  kGUIKindFriendlyBuilding = 10,
  kGUIKindFriendlyDeadHero = 11,
  kGUIKindFriendlyFigure = 12,
  kGUIKindOwnBuilding = 13,
  kGUIKindOwnPet = 14,
  kGUIKindOwnDeadHero = 15,
  kGUIKindOwnFigure = 16,
};

enum EGUISelectionSlot : int32_t {
  kGUISlotActive = 0,
  kGUISlotInactive = 1,
  kGUISlotHover = 2,
  kGUISlotFirstGroup = 3,
  kGUISlotLastGroup = 12,
  kGUISlotCount = 13,
};

inline bool IsGUIGroupSlot(int32_t slot) { return slot >= kGUISlotFirstGroup && slot <= kGUISlotLastGroup; }

// Ascending by category, then sub-category, then id.
struct SGUIEntityRefLess {
  bool operator()(const SGdEntityRef& a, const SGdEntityRef& b) const {
    if (a.category != b.category) return a.category < b.category;
    if (a.subCategory != b.subCategory) return a.subCategory < b.subCategory;
    return a.id < b.id;
  }
};
using GUIEntityRefSet = std::set<SGdEntityRef, SGUIEntityRefLess>;

// Three u32 (category, sub-category, id), little-endian.
void WriteEntityRef(CBaseStreamOutput& out, const SGdEntityRef& ref);
SGdEntityRef ReadEntityRef(CBaseStreamInput& in);

// Observers of the selection manager; every operation is empty by default.
class CGUISelectionListener {
 public:
  virtual ~CGUISelectionListener() = default;
  virtual void OnEntityAdded(CGdEntity* /*entity*/, int32_t /*slot*/) {}
  virtual void OnEntityRemoved(CGdEntity* /*entity*/, int32_t /*slot*/) {}
  virtual void OnFigureDied(CGdFigure* /*figure*/, int32_t /*slot*/) {}
  virtual void OnFigureDestroyed(CGdFigure* /*figure*/, int32_t /*slot*/) {}
  virtual void OnOwnerChanged(CGdFigure* /*figure*/, int32_t /*slot*/, uint32_t /*oldOwner*/) {}
  virtual void OnWorkStarted(CGdFigure* /*figure*/, int32_t /*slot*/) {}
  virtual void OnTeamChanged(CGdEntity* /*entity*/, int32_t /*slot*/) {}
  virtual void OnEntityRestored(CGdEntity* /*entity*/, int32_t /*slot*/) {}
  virtual void OnSelectionChanged(int32_t /*slot*/) {}
};

class CGUISelection {
 public:
  CGUISelection(int32_t slot, CLogTypeBase* session, int32_t defaultKind, CGUISelectionManager* manager);
  virtual ~CGUISelection() = default;
  CGUISelection(const CGUISelection&) = delete;
  CGUISelection& operator=(const CGUISelection&) = delete;

  // 1 when inserted.
  virtual int32_t AddEntity(const SGdEntityRef& ref, int32_t force, int32_t setKind);
  // As AddEntity, and an invisible entity that is no friend of the local
  // player is refused.
  virtual int32_t AddEntityChecked(CGdEntity* entity, int32_t force, int32_t setKind);
  // 1 when it was there; an emptied set takes its default kind.
  virtual int32_t RemoveEntity(const SGdEntityRef& ref);

  int32_t GetKind() const { return m_kind; }
  void SetKind(int32_t kind) { m_kind = kind; }
  int32_t GetDefaultKind() const { return m_defaultKind; }
  int32_t GetIndex() const { return m_slot; }
  uint32_t GetCount() const { return static_cast<uint32_t>(m_entities.size()); }
  GUIEntityRefSet GetEntities() const { return m_entities; }
  const GUIEntityRefSet& Entities() const { return m_entities; }
  const std::vector<uint32_t>& GetEntityIds();
  bool Contains(const SGdEntityRef& ref) const { return m_entities.count(ref) != 0; }

  int32_t GetEntityKind(const SGdEntityRef& ref) const;

  bool HasOwnWorker() const;
  bool IsAllOwnWorkers() const;
  uint32_t CountOwnWorkers() const;

  void CollectBelowKind(GUIEntityRefSet& out) const;
  void CollectAllButBest(GUIEntityRefSet& out) const;

  // The selection less the refs as the game's command group; its number.
  uint16_t MakeCommandGroupExcept(const GUIEntityRefSet& except);
  uint16_t MakeCommandGroup();

 private:
  bool IsOwnFigureOfTask(const SGdEntityRef& ref, uint32_t task) const;

  int32_t m_slot;
  CLogTypeBase* m_session;
  int32_t m_defaultKind;
  int32_t m_kind = kGUIKindOther;
  GUIEntityRefSet m_entities;
  CGUISelectionManager* m_manager;
  std::vector<uint32_t> m_ids;
};

// The local player of the session, or null.
CGdEntity* GUIGetLocalPlayer(const CLogTypeBase* session);
// The kind of an entity for a session (the loot test asks about slot 0's ids).
int32_t GUIGetEntityKind(const CLogTypeBase* session, const CGdEntity& entity, const CGUISelectionManager* manager);
