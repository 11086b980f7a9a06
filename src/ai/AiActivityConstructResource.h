#pragma once
// Construction of a gathering building: grid cells on the good's smoothed
// deposit field, near deposits, not too far from home and away from the
// clan's (and in shared games its friends') gathering buildings of that
// type are ranked once; sites are drawn from the best ranks. A site in
// hostile territory is reported for attack while the group waits.

#include <cstdint>
#include <map>
#include <vector>

#include "ai/AiActivityConstruct.h"

class CAiActivityConstructBuildingResource : public CAiActivityConstructBuilding {
 public:
  static constexpr uint8_t kResourceVersion = 3;
  // PlaceBuilding: the plan gathers no good that the map has.
  static constexpr int kNoGood = 4;

  CAiActivityConstructBuildingResource(const SGdEntityRef& clan, uint32_t planId, uint32_t goHome);
  // Versions 1 to 3; another throws std::runtime_error naming it.
  explicit CAiActivityConstructBuildingResource(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  int PlaceBuilding(uint32_t sector) override;

  struct SCell {
    uint32_t i = 0;
    uint32_t j = 0;
  };
  const std::map<float, SCell>& GetRanking() const { return m_ranking; }
  const SAiPoint& GetSiteTarget() const { return m_siteTarget; }

 private:
  // Cells of the clan's (and friends') gathering buildings of the good.
  std::vector<SCell> ExistingSites(uint32_t good, bool shared) const;
  void BuildRanking(uint32_t good, const std::vector<SCell>& existing, const SAiPoint& home, bool shared);
  void DrawSite(uint32_t sector);
  int PlaceAtSite(const SAiPoint& home);

  std::vector<uint32_t> m_extraValues;
  std::map<float, SCell> m_ranking;
  SAiPoint m_siteTarget;
  float m_siteRotation = 0.0f;
  uint32_t m_max = 0;
};
