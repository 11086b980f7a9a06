#pragma once
// A patrol (type 15): a route through the entrances of the clan's important
// buildings (drop-offs, headquarters, role-7 buildings) in the group's
// sector, and the point patrolled now, moved on whenever idle members stand
// far from it. It gives the group no orders. Nothing makes a new one; it
// comes from stored group records.

#include <cstdint>
#include <vector>

#include "ai/AiActivity.h"

class CAiActivityPatrol : public CAiActivity {
 public:
  static constexpr uint8_t kBlockVersion = 1;

  CAiActivityPatrol(const SGdEntityRef& clan, uint32_t goHome);
  // Version 1 only; another throws std::runtime_error naming it (the rest
  // of the group record would be misread).
  explicit CAiActivityPatrol(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const override;
  // 1 without a group; without a route, gathers (go-home) or fails.
  int Update(uint32_t sector, const SGdEntityRef& group) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  // Both rebuild the route and mark it changed for good.
  void OnBuildingAdded(CGdBuilding& building, uint32_t sector) override;
  void OnBuildingRemoved(CGdBuilding& building, uint32_t sector) override;

  // Points at least 40 m apart, each put before its nearest neighbour.
  void BuildRoute(uint32_t sector);
  const std::vector<SAiPoint>& GetRoute() const { return m_route; }
  const SAiPoint& GetCurrentPoint() const { return m_currentPoint; }
  uint32_t GetRouteChanged() const { return m_routeChanged; }
  uint32_t GetGoHome() const { return m_goHome; }

 private:
  void MoveOn();

  std::vector<SAiPoint> m_route;
  SAiPoint m_currentPoint;  // not stored
  uint32_t m_routeChanged = 0;
  uint32_t m_goHome = 0;
};
