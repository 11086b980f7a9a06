#pragma once
// The base of a clan's chiefs (construction and military): the hooks
// through which the clan drives them, one decision per think cycle,
// notifications of figures, buildings and upgrades, and their checksum, dump
// and savegame record. Chiefs are made by AiCreateMilitary through the
// game's chief factory (CAiMain), where later chiefs plug in.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ai/AiGroup.h"
#include "ai/AiGroupFactory.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamInputSeekable;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdBuilding;
class CGdFigure;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

class CAiChiefBase : public CAiGroupListener {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr uint32_t kCategoryConstruction = 0;
  static constexpr uint32_t kCategoryMilitary = 1;
  static constexpr uint32_t kCategoryClockwork = 3;

  // A new chief with a new pool group.
  CAiChiefBase(const SGdEntityRef& clan, uint32_t category);
  // The factory's block, then in savegames the group list (version 2;
  // another version throws std::runtime_error naming it).
  CAiChiefBase(const SGdEntityRef& clan, uint32_t category, CBaseStreamInput& in, uint32_t mode,
               CGdListenerLoadSaveLoad* load);
  // Deletes the chief's groups and its pool.
  ~CAiChiefBase() override;
  CAiChiefBase(const CAiChiefBase&) = delete;
  CAiChiefBase& operator=(const CAiChiefBase&) = delete;

  void OnGroupDeleted(CAiGroup* group) override;
  virtual void Decide() = 0;
  // Hands a living figure to the pool.
  virtual void OnFigureAdded(CGdFigure& figure);
  virtual void OnFigureRemoved(CGdFigure& /*figure*/) {}
  virtual void OnBuildingAdded(CGdBuilding& /*building*/) {}
  virtual void OnBuildingRemoved(CGdBuilding& /*building*/) {}
  virtual void OnBuildingUpgradeAdded(uint32_t /*upgrade*/) {}
  virtual void OnBuildingDamaged(CGdBuilding& /*building*/) {}
  // One of the clan's buildings was finished.
  virtual void OnBuildingDone(CGdBuilding& /*building*/) {}
  virtual void WriteCrc(CBaseStreamOutput& out) const;
  virtual void DumpDesync(CBaseStreamTextOutput& out) const;
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const;
  virtual uint32_t ReleaseReservedGoods(uint32_t /*good*/, uint32_t /*amount*/, uint32_t /*flag*/,
                                        uint32_t /*value*/) {
    return 0;
  }
  virtual void ResetRanks() {}
  virtual void AddToTechtree(uint32_t /*id*/, uint32_t /*upgrade*/) {}
  virtual void OnSavegameLoaded() {}
  virtual void DecideResourceGroups() {}
  // The goods the chief has not reserved (construction chief); the stock
  // otherwise.
  virtual uint32_t GetFreeGoodAmount(uint32_t /*good*/, uint32_t stock) const { return stock; }

  uint32_t GetCategory() const { return m_category; }
  const SGdEntityRef& GetClan() const { return m_clan; }
  CAiGroupFactory& GetFactory() { return *m_factory; }
  const std::multimap<int32_t, SGdEntityRef>& GetGroups() const { return m_groups; }
  // Enters a group the chief made and listens to it.
  void RegisterGroup(CAiGroup& group, const char* tag);

 protected:
  SGdEntityRef m_clan;
  uint32_t m_category;
  std::unique_ptr<CAiGroupFactory> m_factory;
  std::multimap<int32_t, SGdEntityRef> m_groups;
};

// The chief of the kind for the clan: 0 construction, 1 military by game
// mode, 3 clockwork; null for a kind the game's chief factory cannot make
// (see CAiMain::SetChiefFactory).
std::unique_ptr<CAiChiefBase> AiCreateMilitary(uint32_t kind, const SGdEntityRef& clan);
// The same from a savegame record of the clan.
std::unique_ptr<CAiChiefBase> AiCreateMilitaryFromStream(uint32_t kind, const SGdEntityRef& clan,
                                                         CBaseStreamInputSeekable& in, uint32_t mode,
                                                         CGdListenerLoadSaveLoad* load);

// Makes the chiefs of a game; tests and later chiefs install their own.
class IAiChiefFactory {
 public:
  virtual ~IAiChiefFactory() = default;
  virtual std::unique_ptr<CAiChiefBase> Create(uint32_t kind, const SGdEntityRef& clan) = 0;
  // Reads a chief's record; a kind it cannot make throws std::runtime_error,
  // since the rest of the clan record could not be found.
  virtual std::unique_ptr<CAiChiefBase> Load(uint32_t kind, const SGdEntityRef& clan, CBaseStreamInputSeekable& in,
                                             uint32_t mode, CGdListenerLoadSaveLoad* load) = 0;
};
