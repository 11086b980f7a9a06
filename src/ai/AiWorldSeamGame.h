#pragma once
// What the computer player reads of the running game's deposits, areas and
// buildings, from their own classes: the seam every game's AI manager gets
// unless another is installed.

#include "ai/AiSeams.h"

class CAiWorldSeamGame : public IAiWorldSeam {
 public:
  std::vector<SAiDeposit> GetDeposits() const override;
  bool IsInNoBuildArea(float x, float z) const override;
  std::vector<SGdEntityRef> GetDefenseAreas(const std::string& name) const override;
  bool GetDefenseAreaValues(uint32_t areaId, int32_t& priority, uint32_t& troupsize) const override;
  bool GetRallyPoint(uint32_t buildingId, SAiPoint& point) const override;
  std::vector<SAiPoint> GetPositionPoints(uint32_t buildingId) const override;
};
