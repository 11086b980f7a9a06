#pragma once
// Gathering: keeps a group of workers collecting one good from deposits near
// the clan's drop-off buildings for it, spread over those buildings by how
// many groups already use each. Deposits in hostile territory are reported
// for attack while the group waits; without any usable deposit the good is
// marked unavailable and the group ends.

#include <cstdint>
#include <vector>

#include "ai/AiActivity.h"

class CAiActivityGatherRessource : public CAiActivity {
 public:
  static constexpr uint8_t kBlockVersion = 4;

  CAiActivityGatherRessource(const SGdEntityRef& clan, uint32_t good);
  // Versions 1 to 4 (fields a version lacks are 0); another throws
  // std::runtime_error naming it, since the group record would be misread.
  explicit CAiActivityGatherRessource(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const override;
  int Update(uint32_t sector, const SGdEntityRef& group) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  uint32_t GetObjectType() const override { return m_resourceType; }
  // A new drop-off may be nearer: search again.
  void OnBuildingAdded(CGdBuilding& building, uint32_t sector) override;
  void OnBuildingRemoved(CGdBuilding& building, uint32_t sector) override;

  uint32_t GetIdResourceUsed() const { return m_idResourceUsed; }
  uint32_t GetIdBuildingUsed() const { return m_idBuildingUsed; }
  uint32_t GetIdResourceFound() const { return m_idResourceFound; }
  const SAiPoint& GetStartPosition() const { return m_startPosition; }

  // The deposit for the next order, or 0; registers the group at the chosen
  // drop-off building.
  uint32_t FindResource(uint32_t sector, const SGdEntityRef& group);
  bool IsResourceUsable(uint32_t sector, uint32_t depositId) const;
  // Members, in order, that are alive and idle.
  std::vector<uint32_t> CollectIdleFigures(const SGdEntityRef& group) const;

 private:
  struct SCandidate {
    float key = 0.0f;
    uint32_t deposit = 0;
    uint32_t building = 0;
    SAiPoint point;
    SAiPoint depositAt;
  };
  uint32_t PickNearestCandidate(const std::vector<SCandidate>& candidates, const SGdEntityRef& group);
  void SetUsedBuilding(uint32_t building, const SGdEntityRef& group);
  void MarkGoodUnavailable() const;
  void WriteFields(CBaseStreamOutput& out) const;

  uint32_t m_resourceType = 0;
  uint32_t m_idResourceUsed = 0;
  uint32_t m_idBuildingUsed = 0;
  uint32_t m_idResourceFound = 0;
  SAiPoint m_startPosition;
};
