#pragma once
// A building (category 2).

#include <cstdint>

#include "gd/entity/GdEntityPositioned.h"

class CGdAspectHealth;

class CGdBuilding : public CGdEntityPositioned {
 public:
  CGdBuilding(const CGeoVector3& position, float yaw) : CGdEntityPositioned(kGdCategoryBuilding, 0, position, yaw) {}
  CGdBuilding(const CGeoVector3& position, float yaw, const CGeoBox& box)
      : CGdEntityPositioned(kGdCategoryBuilding, 0, position, yaw, box) {}
  // The entity and positioned blocks of a building record; the class reads
  // its own block after them.
  CGdBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdEntityPositioned(kGdCategoryBuilding, 0, in, mode, load) {}

  // Flags: construction finished.
  static constexpr uint8_t kFlagComplete = 1;
  // Set when the building was made from an RTS building record (clear: an
  // NPC building record): a strategy building.
  static constexpr uint8_t kFlagRTSRecord = 2;

  uint8_t GetTeam() const override { return m_team; }
  void SetTeam(uint8_t team) override { m_team = team; }
  // The player entity that owns the building, 0 for none.
  uint32_t GetOwner() const override { return m_owner; }
  uint16_t GetLevel() const override { return m_level; }
  void SetLevel(uint16_t level) { m_level = level; }
  uint16_t GetTypeId() const { return m_typeId; }
  uint8_t GetBuildingFlags() const { return m_buildingFlags; }
  void SetBuildingFlags(uint8_t flags) { m_buildingFlags = flags; }
  bool IsComplete() const { return (m_buildingFlags & kFlagComplete) != 0; }
  bool IsRTSBuilding() const { return (m_buildingFlags & kFlagRTSRecord) != 0; }
  void SetType(uint16_t typeId, bool rtsRecord) {
    m_typeId = typeId;
    m_buildingFlags =
        static_cast<uint8_t>(rtsRecord ? m_buildingFlags | kFlagRTSRecord : m_buildingFlags & ~kFlagRTSRecord);
  }
  // The Health aspect, or null.
  CGdAspectHealth* GetAspectHealth() const;

  // Checks the building's locator points against the path grid and moves an
  // invalid rally point to a free spot.
  virtual bool ValidatePoints() { return true; }

  // Hands the building to another player (0: none). The full building also
  // moves its unit slots and upgrades between the players and tells its
  // listeners and the registry; here only the owner changes.
  virtual void SetOwner(uint32_t owner) { m_owner = owner; }
  // Recomputes the level and the level-dependent values for the owner.
  virtual void UpdateAttributes() {}

  // What players reach through the building's aspects; each acts on the
  // aspect of its type, which the caller has found on the building. Until
  // the aspects exist they do nothing and answer nothing.
  // Initial worker spawn (type 14): starts spawning the first workers.
  virtual void StartInitialWorkerSpawn() {}
  // Building upgrades (type 18): the player the research is for, whether it
  // holds a finished upgrade, and its current upgrade (0: none).
  virtual void SetBuildingUpgradePlayer(uint32_t /*player*/) {}
  virtual bool HasBuildingUpgrade(uint32_t /*upgrade*/) const { return false; }
  virtual uint16_t GetCurrentBuildingUpgrade() const { return 0; }
  // Unit upgrades (type 27): the player the research is for.
  virtual void SetUnitUpgradePlayer(uint32_t /*player*/) {}
  // Unit production (type 4): cancels, with refund, every queued unit whose
  // requirements name the building type (first list) or the building
  // upgrade (second list).
  virtual void CancelProductionRequiringBuildingType(uint16_t /*type*/) {}
  virtual void CancelProductionRequiringUpgrade(uint16_t /*upgrade*/) {}

 private:
  uint32_t m_owner = 0;
  uint8_t m_team = 255;
  uint16_t m_level = 0;
  uint16_t m_typeId = 0;
  uint8_t m_buildingFlags = 0;
};
