#pragma once
// A group of a computer clan's figures (entity category 14) with one
// activity. Every 10 steps its trigger runs the activity; a finished or
// failed activity dissolves the group and its figures go back to their
// chief's pool. The chiefs create groups and listen to them.

#include <cstdint>
#include <memory>
#include <vector>

#include "gd/core/GdListenerList.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityListener.h"
#include "gd/entity/GdFigureListener.h"

class CAiActivity;
class CAiGroup;
struct SGdPlugins;

class CAiGroupListener : public virtual CGdEntityListener {
 public:
  virtual void OnGroupDeleted(CAiGroup* /*group*/) {}
  virtual void OnGroupActivityChanged(CAiGroup* /*group*/, uint32_t /*oldType*/, uint32_t /*oldObject*/,
                                      uint32_t /*newType*/, uint32_t /*newObject*/) {}
};

class CAiGroup : public CGdEntity, public CGdFigureListener {
 public:
  static constexpr uint32_t kTriggerUpdate = 14;
  static constexpr uint32_t kPeriod = 10;
  static constexpr uint8_t kVersion = 3;
  static constexpr uint32_t kTypePool = 1;
  static constexpr uint32_t kTypeGather = 2;
  static constexpr uint32_t kTypeConstruction = 3;
  static constexpr uint32_t kTypeMilitary = 4;

  // A new group owning the activity, scheduled for its first update in 10
  // steps; the creator registers it.
  CAiGroup(std::unique_ptr<CAiActivity> activity, const SGdEntityRef& clan, uint32_t type, uint32_t size);
  // The entity record, and in savegames the group block (versions 1 and 3;
  // another version, or an activity type without a class, throws
  // std::runtime_error). A map record (the entity alone) gets the idle
  // activity.
  CAiGroup(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CAiGroup() override;

  int Trigger(uint32_t id) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  CGdTarget GetTarget() const override;

  void OnOwnerChanged(CGdFigure* figure, uint32_t oldOwner) override;
  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnFigureDied(CGdFigure* figure, uint32_t deathKind) override;

  // Silent when refused: unregistered, dead, a member already, or a walking
  // figure outside the clan's home sector or the group's sector (except for
  // the pool).
  void AddFigure(uint32_t id);
  // May delete the group (the last member of a group that is not
  // persistent): callers must not use it afterwards.
  void RemoveFigure(uint32_t id);
  // 0 when the group is locked (the caller keeps the activity).
  int SetActivity(std::unique_ptr<CAiActivity>& activity, uint32_t type);
  uint32_t GetRandomFigure() const;
  uint32_t GetCommonSector() const;
  uint32_t GetFirstFigure() const { return m_figures.empty() ? 0 : m_figures.front(); }
  // Deletes the group unless it is persistent.
  void Release();
  void SetGroupType(uint32_t type);

  void AddGroupListener(CAiGroupListener* listener, const char* tag);
  void RemoveGroupListener(CAiGroupListener* listener);
  bool HasGroupListener(const CAiGroupListener* listener) const { return m_listeners.Contains(listener); }

  const std::vector<uint32_t>& GetFigures() const { return m_figures; }
  bool HasFigure(uint32_t id) const;
  CAiActivity* GetActivity() const { return m_activity.get(); }
  const SGdEntityRef& GetClan() const { return m_clan; }
  uint32_t GetGroupType() const { return m_groupType; }
  uint32_t GetPersistent() const { return m_persistent; }
  uint32_t GetLockChange() const { return m_lockChange; }
  uint8_t GetBiggestRadiusType() const { return m_biggestRadiusType; }
  uint32_t GetSizeGroup() const { return m_sizeGroup; }
  uint32_t GetHasOnlyFlying() const { return m_hasOnlyFlying; }

 private:
  void Refresh();
  void Forget(CGdFigure& figure);
  void RemoveFromResourceBuildings();
  uint32_t ClanId() const { return m_clan.id; }

  std::vector<uint32_t> m_figures;
  std::unique_ptr<CAiActivity> m_activity;
  SGdEntityRef m_clan;
  CGdListenerList<CAiGroupListener> m_listeners;
  uint32_t m_groupType = 0;
  uint32_t m_persistent = 0;
  uint32_t m_lockChange = 0;
  uint8_t m_biggestRadiusType = 1;
  uint32_t m_sizeGroup = 0;
  uint32_t m_hasOnlyFlying = 0;
};

// The group the reference's id names, or null.
CAiGroup* AiGetGroup(const SGdEntityRef& ref);
// A new registered group.
CAiGroup* AiCreateGroup(std::unique_ptr<CAiActivity> activity, const SGdEntityRef& clan, uint32_t type,
                        uint32_t size);
// Registers the group class (category 14).
void AiRegisterGroupClass(SGdPlugins& plugins);
