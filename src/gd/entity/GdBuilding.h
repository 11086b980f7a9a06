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

  // Set when the building was made from an RTS building record (clear: an
  // NPC building record).
  static constexpr uint8_t kFlagRTSRecord = 2;

  uint8_t GetTeam() const override { return m_team; }
  void SetTeam(uint8_t team) override { m_team = team; }
  uint16_t GetLevel() const override { return m_level; }
  void SetLevel(uint16_t level) { m_level = level; }
  uint16_t GetTypeId() const { return m_typeId; }
  uint8_t GetBuildingFlags() const { return m_buildingFlags; }
  bool IsRTSBuilding() const { return (m_buildingFlags & kFlagRTSRecord) != 0; }
  void SetType(uint16_t typeId, bool rtsRecord) {
    m_typeId = typeId;
    m_buildingFlags = static_cast<uint8_t>(rtsRecord ? m_buildingFlags | kFlagRTSRecord
                                                     : m_buildingFlags & ~kFlagRTSRecord);
  }
  // The Health aspect, or null.
  CGdAspectHealth* GetAspectHealth() const;

  // Checks the building's locator points against the path grid and moves an
  // invalid rally point to a free spot.
  virtual bool ValidatePoints() { return true; }

 private:
  uint8_t m_team = 255;
  uint16_t m_level = 0;
  uint16_t m_typeId = 0;
  uint8_t m_buildingFlags = 0;
};
