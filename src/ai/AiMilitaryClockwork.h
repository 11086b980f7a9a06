#pragma once
// The military chief of a clan that does not build (profile AIType 1): like
// clockwork it makes units out of nothing at its production buildings every
// unit interval, drawn from its profile's unit set, and sends an attack
// group of a fixed size every attack interval. It guards defence zones like
// the other chiefs, but neither scouts nor answers the blackboard's alarms.

#include <cstdint>

#include "ai/AiMilitary.h"

class CAiMilitaryClockwork : public CAiMilitary {
 public:
  static constexpr uint8_t kClockworkVersion = 2;

  // The first spawn comes one unit interval after creation, the first
  // attack at the first decision.
  CAiMilitaryClockwork(const SGdEntityRef& clan, uint32_t category);
  // After the military block, in savegames, the clockwork block: version 2,
  // or version 1 with pairs that are skipped; another version throws
  // std::runtime_error naming it.
  CAiMilitaryClockwork(const SGdEntityRef& clan, uint32_t category, CBaseStreamInput& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load);

  void Decide() override;
  // The production buildings only change what may be spawned.
  void OnBuildingAdded(CGdBuilding& building) override;
  void OnBuildingRemoved(CGdBuilding& building) override;
  void OnBuildingUpgradeAdded(uint32_t upgrade) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;

  // Figures of the unit at one of the clan's finished buildings that
  // produce it (one per human player in co-op games), sent to its rally
  // point. Workers and units no building can make spawn nothing.
  void SpawnUnits(uint32_t unitId);

 private:
  void UpdatePossibleUnits();
};
