#pragma once
// Base of the player entities (category 7): human and computer players.

#include <cstdint>

#include "gd/entity/GdEntity.h"

class IGdRPGRecord;

class CGdPlayerBase : public CGdEntity {
 public:
  static constexpr uint32_t kTypeComputer = 2;

  CGdPlayerBase(uint32_t type, IGdRPGRecord* rpgData)
      : CGdEntity(kGdCategoryPlayer, 0), m_type(type), m_rpgData(rpgData) {}

  uint32_t GetType() const { return m_type; }
  uint8_t GetTeam() const override { return m_team; }
  void SetTeam(uint8_t team) override { m_team = team; }
  bool IsComputerPlayer() const { return m_type == kTypeComputer; }
  // The party's faction.
  uint32_t GetFraction() const { return m_fraction; }
  void SetFraction(uint32_t fraction) { m_fraction = fraction; }
  // The party's role-playing data, or null.
  IGdRPGRecord* GetRPGData() const { return m_rpgData; }

  // Figure counters. Increases have no bound (16 bits wrap); a decrease by
  // more than the count leaves 0, a decrease by 0 changes nothing.
  uint16_t GetWarriorCount() const { return m_warriorCount; }
  uint16_t GetWorkerCount() const { return m_workerCount; }
  uint16_t GetWarriorCountQueue() const { return m_warriorCountQueue; }
  uint16_t GetWorkerCountQueue() const { return m_workerCountQueue; }
  uint16_t GetWarriorLimit() const { return m_warriorLimit; }
  uint16_t GetWorkerLimit() const { return m_workerLimit; }
  uint16_t GetLimitedUnitCount() const { return m_limitedUnitCount; }
  uint32_t GetTitanActive() const { return m_titanActive; }
  void IncreaseWarriorCount(uint16_t n) { m_warriorCount = static_cast<uint16_t>(m_warriorCount + n); }
  void IncreaseWorkerCount(uint16_t n) { m_workerCount = static_cast<uint16_t>(m_workerCount + n); }
  void IncreaseWarriorCountQueue(uint16_t n) { m_warriorCountQueue = static_cast<uint16_t>(m_warriorCountQueue + n); }
  void IncreaseWorkerCountQueue(uint16_t n) { m_workerCountQueue = static_cast<uint16_t>(m_workerCountQueue + n); }
  void IncreaseWarriorLimit(uint16_t n) { m_warriorLimit = static_cast<uint16_t>(m_warriorLimit + n); }
  void IncreaseWorkerLimit(uint16_t n) { m_workerLimit = static_cast<uint16_t>(m_workerLimit + n); }
  void DecreaseWarriorCount(uint16_t n) { Decrease(m_warriorCount, n); }
  void DecreaseWorkerCount(uint16_t n) { Decrease(m_workerCount, n); }
  void DecreaseWarriorCountQueue(uint16_t n) { Decrease(m_warriorCountQueue, n); }
  void DecreaseWorkerCountQueue(uint16_t n) { Decrease(m_workerCountQueue, n); }
  void DecreaseWarriorLimit(uint16_t n) { Decrease(m_warriorLimit, n); }
  void DecreaseWorkerLimit(uint16_t n) { Decrease(m_workerLimit, n); }
  void SetTitanActive(uint32_t value) { m_titanActive = value; }
  // The warrior limit that production and healing respect: computer players
  // at most 100, others at most their population cap.
  virtual uint16_t GetWarriorLimitEffective() const {
    const uint16_t cap = IsComputerPlayer() ? 100 : ComputeWarriorLimitCap();
    return m_warriorLimit < cap ? m_warriorLimit : cap;
  }
  // The population cap of a party without its faction's headquarters; the
  // party's buildings and upgrades, which raise it, are not kept here yet.
  uint16_t ComputeWarriorLimitCap() const { return 30; }
  // The player's figures of the limited unit type (193); production allows three.
  void AddLimitedUnitCount(uint16_t n) { m_limitedUnitCount = static_cast<uint16_t>(m_limitedUnitCount + n); }
  void RemoveLimitedUnitCount(uint16_t n) { Decrease(m_limitedUnitCount, n); }
  bool IsLimitedUnitCountReached() const { return m_limitedUnitCount > 2; }

 private:
  static void Decrease(uint16_t& field, uint16_t n) {
    if (n == 0) return;
    field = field < n ? 0 : static_cast<uint16_t>(field - n);
  }

  uint32_t m_type;
  uint32_t m_fraction = 0;
  uint8_t m_team = 255;
  IGdRPGRecord* m_rpgData;  // not owned yet
  uint16_t m_warriorCount = 0;
  uint16_t m_workerCount = 0;
  uint16_t m_warriorCountQueue = 0;
  uint16_t m_workerCountQueue = 0;
  uint16_t m_warriorLimit = 0;
  uint16_t m_workerLimit = 0;
  uint16_t m_limitedUnitCount = 0;
  uint32_t m_titanActive = 0;
};
