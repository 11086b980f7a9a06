#pragma once
// What the computer player reads of the running game's deposits, areas and
// buildings, from their own classes: the seam every game's AI manager gets
// unless another is installed.

#include "ai/AiSeams.h"
#include "path/AiPathGoalRectWeight.h"

class CAiClan;

// The path grid's rect weight over a clan's influence maps. The grid gives a
// rect's cell bounds as (x0, y0, x1, y1); the clan takes them as (y0, x1,
// y1, x0), the corners (r3, r0) and (r1, r2).
class CAiPathGoalRectWeightClan : public CAiPathGoalRectWeight {
 public:
  explicit CAiPathGoalRectWeightClan(const CAiClan& clan) : m_clan(clan) {}
  float GetCost(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const override;

 private:
  const CAiClan& m_clan;
};

class CAiWorldSeamGame : public IAiWorldSeam {
 public:
  std::vector<SAiDeposit> GetDeposits() const override;
  bool IsInNoBuildArea(float x, float z) const override;
  std::vector<SGdEntityRef> GetDefenseAreas(const std::string& name) const override;
  bool GetDefenseAreaValues(uint32_t areaId, int32_t& priority, uint32_t& troupsize) const override;
  bool HasScriptVariable(const std::string& name) const override;
  // The path grid's computer-player search, its rects weighted by the clan's
  // influence maps; without a grid or clan, the straight line.
  std::vector<SAiPoint> FindAiPath(const SAiPoint& from, const SAiPoint& to, uint32_t clanId) const override;
  bool GetRallyPoint(uint32_t buildingId, SAiPoint& point) const override;
  std::vector<SAiPoint> GetPositionPoints(uint32_t buildingId) const override;
  bool FindDeposit(uint32_t id, SAiDeposit& deposit) const override;
  bool GetDeliveryPoint(uint32_t buildingId, uint8_t sizeClass, uint32_t sector, SAiPoint& point) const override;
};
