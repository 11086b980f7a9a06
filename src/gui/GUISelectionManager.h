#pragma once
// Everything the local player has selected or stored: the active selection
// (slot 0), its inactive remainder (1), what lies under the cursor (2) and the
// ten control groups (3-12). The manager keeps the sets in line with the game
// data: it listens to every held entity and drops it when it dies, goes,
// changes owner or team, or (an own worker) is sent to work, and it tells its
// observers about every change.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdObjectListener.h"
#include "gui/GUISelection.h"

class CGUIDeadRPGFigureManager;
class IGUIOrderChecks;

class CGUISelectionManager : public CGdFigureListener,
                             public CGdBuildingListener,
                             public CGdObjectResourceListener,
                             public CGdIdAdministrationListener {
 public:
  // The block version Save writes.
  static constexpr uint8_t kBlockVersion = 2;

  CGUISelectionManager(CLogTypeBase* session, bool replay);
  ~CGUISelectionManager() override;
  CGUISelectionManager(const CGUISelectionManager&) = delete;
  CGUISelectionManager& operator=(const CGUISelectionManager&) = delete;

  CGUISelection* GetSelection(int32_t slot) const { return m_slots[static_cast<size_t>(slot)].get(); }
  CLogTypeBase* GetSession() const { return m_session; }
  bool IsReplay() const { return m_replay; }

  int32_t AddEntity(CGdEntity* entity, int32_t slot, int32_t force, int32_t setKind);
  int32_t AddEntityByRef(const SGdEntityRef& ref, int32_t slot, int32_t force, int32_t setKind);
  int32_t AddEntityAndNotify(CGdEntity* entity, int32_t slot);
  void RemoveEntity(const SGdEntityRef& ref, int32_t slot);
  void RemoveEntities(const GUIEntityRefSet& refs, int32_t slot);
  void ClearSelection(int32_t slot);
  void CopySelection(int32_t from, int32_t to, int32_t force, int32_t setKind);

  bool Contains(const SGdEntityRef& ref, int32_t slot) const { return GetSelection(slot)->Contains(ref); }
  bool ContainsAll(const GUIEntityRefSet& refs, int32_t slot) const;
  uint32_t CountSelectionsContaining(const SGdEntityRef& ref) const;
  bool SelectionsEqual(int32_t a, int32_t b) const;

  GUIEntityRefSet GetEntities(int32_t slot) const { return GetSelection(slot)->GetEntities(); }
  int32_t GetKind(int32_t slot) const { return GetSelection(slot)->GetKind(); }
  uint32_t CountOwnWorkers(int32_t slot) const { return GetSelection(slot)->CountOwnWorkers(); }

  void NotifySelectionChanged(int32_t slot);
  void AddListener(CGUISelectionListener* listener, const char* tag);
  void RemoveListener(CGUISelectionListener* listener);

  void SetGroupFlag(int32_t slot);
  uint32_t GetGroupFlag(int32_t slot) const { return m_groupFlags[static_cast<size_t>(slot)]; }

  void ForgetDeadFigures(int32_t slot);
  uint32_t CountDeadFigures(int32_t slot) const;
  CGUIDeadRPGFigureManager& GetDeadFigures() { return *m_dead; }

  // The interaction checks the loot kind asks (refusing until one is set).
  void SetOrderChecks(const IGUIOrderChecks* checks);
  const IGUIOrderChecks& GetOrderChecks() const { return *m_checks; }

  // The selection block of the interface state. Load throws a
  // std::runtime_error for an unknown version and a CBaseStreamException for
  // a block cut short, before any selection changes.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);

  // Game-data events. A building's owner change keeps the listener's default.
  using CGdBuildingListener::OnOwnerChanged;
  void OnOwnerChanged(CGdFigure* figure, uint32_t oldOwner) override;
  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnFigureDied(CGdFigure* figure, uint32_t deathKind) override;
  // The figure was handed a gathering or building job.
  void OnWorkCommand(CGdFigure* figure) override;
  void OnBuildingDying(CGdBuilding* building, uint32_t steps) override;
  void OnBuildingDestroyed(CGdBuilding* building) override;
  void OnObjectDestroyed(CGdObject* object) override;
  void OnObjectResourceDestroyed(CGdObjectResource* deposit) override;
  void OnTeamChanged(CGdEntity* entity, uint32_t oldTeam) override;

 private:
  struct SListener {
    CGUISelectionListener* listener;
    const char* tag;
  };
  template <class Fn>
  void Notify(Fn&& fn);
  void Listen(CGdEntity* entity);
  void Unlisten(CGdEntity* entity);
  // Per slot holding the entity: `before`, RemoveEntity, OnSelectionChanged.
  template <class Fn>
  void DropEverywhere(CGdEntity* entity, Fn&& before);
  CGdEntity* Lookup(const SGdEntityRef& ref) const;

  CLogTypeBase* m_session;
  bool m_replay;
  std::array<std::unique_ptr<CGUISelection>, kGUISlotCount> m_slots;
  std::array<uint32_t, kGUISlotCount> m_groupFlags{};
  std::vector<SListener> m_listeners;
  std::unique_ptr<CGUIDeadRPGFigureManager> m_dead;
  const IGUIOrderChecks* m_checks;
};
