#pragma once
// The first workers of a party around its main building (aspect type 14):
// when the party starts, they are placed on free spots near the building's
// spawn point and the aspect goes. Kept in map files and savegames.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CGdAspectInitialWorkerSpawn : public CGdAspect {
 public:
  static constexpr uint8_t kMapVersion = 3;
  static constexpr uint8_t kSaveVersion = 1;
  static constexpr uint16_t kDefaultAmount = 5;
  static constexpr float kSpawnRadius = 20.0f;

  CGdAspectInitialWorkerSpawn(CGdEntity* building, uint16_t workerAmount);
  // Maps: version 3 or 1 (u16 amount) or 2 (a u32, dropped, then the
  // amount); savegames: version 1. Another version throws std::runtime_error.
  CGdAspectInitialWorkerSpawn(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                              CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  uint16_t GetWorkerAmount() const { return m_workerAmount; }
  // Places the workers of the building type's faction for its owner (main
  // building 184 has none), then deletes the aspect: nothing of it may be
  // touched after.
  void Start();

  // The worker unit of a main building type, 0 for none.
  static uint32_t WorkerUnitOf(uint16_t buildingType);

 private:
  uint16_t m_workerAmount = 0;
};
