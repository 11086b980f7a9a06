#pragma once
// A chief's pool of figures: a persistent group of type 1 with the idle
// activity that holds every figure of the chief that is in no other group,
// and the transfers that build working groups from it (at random, by task,
// by special type, or by a composition of "AiGroups.xml"). A figure that
// leaves a working group comes back through its clan-member aspect.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/GdAspectClanMember.h"
#include "gd/entity/GdEntityRef.h"

class CAiGroup;
class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

class CAiGroupFactory : public CGdAspectClanMemberListener {
 public:
  static constexpr uint8_t kVersion = 1;

  // Creates and registers the pool group.
  explicit CAiGroupFactory(const SGdEntityRef& clan);
  // Savegames read the pool reference (version 1; another version throws
  // std::runtime_error naming it); maps read nothing.
  CAiGroupFactory(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Deletes the pool group, unless the registry shuts down.
  ~CAiGroupFactory() override;
  CAiGroupFactory(const CAiGroupFactory&) = delete;
  CAiGroupFactory& operator=(const CAiGroupFactory&) = delete;

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const;
  void WriteCrc(CBaseStreamOutput& out) const;
  void DumpDesync(CBaseStreamTextOutput& out) const;

  void OnGroupIdChanged(CGdAspectClanMember* aspect) override;

  CAiGroup* GetPool() const;
  uint32_t GetPoolSize() const;
  void AddToPool(uint32_t figureId);
  void RemoveFromPool(uint32_t figureId);

  int FillRandom(const SGdEntityRef& target, uint32_t count);
  int MoveRandom(const SGdEntityRef& target, uint32_t count);
  int FillByTask(const SGdEntityRef& target, uint32_t count);
  int FillByTaskThenRandom(const SGdEntityRef& target, uint32_t count);
  int MoveOneSpecial(const SGdEntityRef& target);
  int FillSpecialThenRandom(const SGdEntityRef& target, uint32_t count);
  uint32_t CountPoolByTask() const;
  // 0 for an unknown composition, or with "Stop" when a category falls
  // short or fewer than `size` were chosen (then nothing moves).
  int FillByComposition(const SGdEntityRef& target, uint32_t size, const std::string& composition, bool includeAll);
  uint32_t CollectByCategory(const std::string& category, uint32_t limit, std::vector<uint32_t>& out,
                             bool includeAll) const;
  int IsExcludedUnit(uint32_t figureId) const;

 private:
  // Out of the pool into the target; a figure the target refuses goes back
  // into the pool instead of being lost to every group.
  void Move(uint32_t figureId, const SGdEntityRef& target);

  SGdEntityRef m_pool;
};
