#pragma once
// The ground goto followers. CGdPathFollowerGoto (kind 0) plans in two
// levels: a scheduled rect search gives the high-level way points, then the
// figure walks leg by leg, each leg an immediate cell search at most 20 m
// ahead; a cell search that fails walks to the node that came closest.
// CGdPathFollowerGotoSimple (kind 1) plans nothing and walks straight at its
// goal through everything.

#include <cstdint>
#include <memory>
#include <vector>

#include "path/GdPathFollowerBase.h"
#include "path/GdPathMachines.h"

class CGdPathFollowerGoto : public CGdPathFollowerBase {
 public:
  static constexpr uint8_t kVersion = 1;
  // The figure counts as there within this distance of its goal.
  static constexpr float kArrivalDistance = 0.25f;

  // Arrived at once within 0.25 m of the target; else the rect search starts.
  CGdPathFollowerGoto(CGdFigure* figure, const CGdTarget& target);
  // The base block, u8 version 1 (else std::runtime_error) and the pending
  // search (1 high level, 2 low level, 0 none).
  CGdPathFollowerGoto(CGdFigure* figure, CBaseStreamInputSeekable& in);

  uint32_t Update() override;
  float GetRemainingPathLength() override;
  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
  bool IsAtGoal() override;
  bool ResolveBlocker() override;
  bool IsTargetPassable() override;
  uint32_t StartHighLevelSearch() override;
  uint32_t StartLowLevelSearch() override;

  uint32_t WaitHighLevelSearch();
  uint32_t WaitLowLevelSearch();
  uint32_t FollowPath();
  bool HasHighLevelSearch() const { return m_highLevel != nullptr; }

 private:
  uint8_t PendingSearch() const;
  uint32_t ModeAfterLoad() const override { return PendingSearch(); }

  std::unique_ptr<CGdPathMachineRect> m_highLevel;
  std::unique_ptr<CGdPathMachineWalk> m_lowLevel;
};

class CGdPathFollowerGotoSimple : public CGdPathFollowerBase {
 public:
  static constexpr uint8_t kVersion = 1;

  CGdPathFollowerGotoSimple(CGdFigure* figure, const CGdTarget& target)
      : CGdPathFollowerBase(kGdPathFollowerGotoSimple, figure, target) {}
  // The base block and one byte not looked at.
  CGdPathFollowerGotoSimple(CGdFigure* figure, CBaseStreamInputSeekable& in);

  // One straight step towards the goal.
  uint32_t Update() override;
  float GetRemainingPathLength() override { return 0.0f; }
  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
};

// The length from the figure along the high-level points (to the goal when
// none are left).
float GdPathRemainingLength(const SGdPoint2& from, const std::deque<SGdPoint2>& points, const SGdPoint2& goal);

// A finished cell search without path: the cells from the start to the
// closed node of least cost (first of equal ones), without the start cell,
// when that node is better than the start; else empty.
template <class Machine>
std::vector<CGdGridVector2> GdPathBestNodeCells(const Machine& machine) {
  using Record = typename Machine::Record;
  const Record* best = nullptr;
  float bestF = 0.0f;
  machine.ForEachRecord([&](const Record& r) {
    if (r.state != kPathNodeClosed) return;
    const float f = r.h + r.g;
    if (!best || f < bestF) {
      best = &r;
      bestF = f;
    }
  });
  const CGdGridVector2 start = machine.GetGoal().start;
  const Record* s = machine.FindRecord(start);
  const float startF = s ? s->h + s->g : 0.0f;
  std::vector<CGdGridVector2> cells;
  if (!(bestF > 0.0f && startF > 0.0f) || !best) return cells;
  std::deque<CGdGridVector2> path{best->node};
  for (uint32_t guard = machine.GetStorage().GetRecordCount(); !(path.front() == start) && guard > 0; --guard) {
    const Record* r = machine.FindRecord(path.front());
    if (!r) break;
    path.push_front(r->parent);
  }
  if (!(path.front() == start)) return cells;
  path.pop_front();
  if (path.size() <= 1 || !(startF > bestF)) return cells;
  return std::vector<CGdGridVector2>(path.begin(), path.end());
}
