#pragma once
// Repair: the group's workers keep working at one damaged building of the
// clan; once it is whole again, or gone, they walk home.

#include <cstdint>

#include "ai/AiActivity.h"

class CAiActivityRepairBuilding : public CAiActivity {
 public:
  static constexpr uint8_t kBlockVersion = 1;

  CAiActivityRepairBuilding(const SGdEntityRef& clan, const SGdEntityRef& building, uint32_t goHome);
  // Version 1; another throws std::runtime_error naming it.
  explicit CAiActivityRepairBuilding(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const override;
  int Update(uint32_t sector, const SGdEntityRef& group) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  uint32_t GetObjectType() const override { return m_building.id; }

  const SGdEntityRef& GetBuilding() const { return m_building; }
  uint32_t GetGoHome() const { return m_goHome; }

 private:
  SGdEntityRef m_building;
  uint32_t m_goHome = 1;
};

// Sends the group's living members that are not building already to work
// at the building.
void AiSendGroupToWorkAt(const SGdEntityRef& clan, const SGdEntityRef& group, uint32_t building);
